#pragma once
// The file rules of saving a report from the report window, apart from the browser.
// User-interface thread only (the picture copy may ask questions).
#include <QString>

namespace kelpo {

// The file to write for the name chosen in the save dialog: the name as it is when its
// extension (Latin letters compared without case) is html or htm, the name + ".html" when it
// has none; empty for any other extension, which the caller refuses.
QString ReportSaveTarget(const QString& chosen);

// The picture type of a link: the text after its last "." with Latin letters upper-cased.
QString PictureType(const QString& link);
// Whether pictures of this type are downloaded beside a saved foreign report.
bool IsSavedPictureType(const QString& type);

// The saved text of a foreign report, four lines: html up to its body start tag, that tag
// (as "<BODY" + its attributes + ">") followed by a UTF-8 content-type line, bodyHtml,
// "</BODY></HTML>".
QString ForeignReportHtml(const QString& html, const QString& bodyHtml);

// html with every declared character set made utf-8, for text written as UTF-8.
QString WithUtf8Charset(const QString& html);

// Writes text as UTF-8, replacing the file. False when it cannot be written.
bool WriteReportText(const QString& path, const QString& text);

enum class ReplaceAnswer { Replace, Keep, StopAll };
// Asks before an existing file is replaced by a picture of the report.
ReplaceAnswer AskReplacePicture(const QString& path);

// Asks once before the pictures named in existing (files of folder) are replaced; true when
// there are none or the user agrees.
bool AskReplacePictures(const QString& folder, const QStringList& existing);

// Copies the pictures (*.jpg, *.png, *.gif, *.tiff) of fromFolder into toFolder, asking before
// it replaces a file. Names of the pictures that could not be copied, empty when all were.
QStringList CopyReportPictures(const QString& fromFolder, const QString& toFolder);

}  // namespace kelpo
