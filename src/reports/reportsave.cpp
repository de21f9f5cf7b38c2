/*
 * Holds the file rules of saving a report apart from the browser: the target name, the picture
 * type tests, a foreign report's text rewritten with utf-8 as its character set, an atomic UTF-8
 * write, and the copy of the report's pictures. CopyReportPictures asks through AskReplacePicture
 * before each existing file. It copies through copyReplacing, which writes a hidden part file and
 * renames it over the target.
 */
#include "reports/reportsave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>

#include "common/fileprocs.h"
#include "common/filetypes.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

const char* const kPictureMasks[] = {"*.jpg", "*.png", "*.gif", "*.tiff"};

QString inFolder(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Copies beside target first and renames the copy over it, so that a copy that fails leaves
// the picture that was there.
bool copyReplacing(const QString& source, const QString& target) {
  const QFileInfo info(target);
  // The part file sits in the target's own folder, so the final rename stays within that folder. A
  // leftover part file is removed first because QFile::copy does not overwrite an existing file.
  const QString part = inFolder(info.path(), QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
  QFile::remove(part);
  if (!QFile::copy(source, part)) {
    QFile::remove(part);
    return false;
  }
  // ::rename replaces an existing target in one step, whereas QFile::rename refuses an existing
  // name.
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(part);
    return false;
  }
  return true;
}

}  // namespace

QString ReportSaveTarget(const QString& chosen) {
  const QFileInfo info(chosen);
  QString name = info.fileName();
  // "name." has no extension; the dot is not kept before the one that is added.
  while (name.endsWith(QLatin1Char('.'))) name.chop(1);
  // Examples: "report." gives "report.html", "A.HTM" stays as it is, "a.txt" gives empty, and a
  // name of dots only gives empty.
  if (name.isEmpty()) return QString();
  const QString ext = LowerLatin(QFileInfo(name).suffix());
  if (ext.isEmpty()) name += QStringLiteral(".html");
  else if (ext != QLatin1String("html") && ext != QLatin1String("htm")) return QString();
  return inFolder(info.path(), name);
}

QString PictureType(const QString& link) {
  const qsizetype dot = link.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : UpperLatin(link.mid(dot + 1));
}

bool IsSavedPictureType(const QString& type) {
  // Only these exact upper-case names count: "JPEG" or "TIFF" do not.
  return type == QLatin1String("GIF") || type == QLatin1String("JPG") || type == QLatin1String("PNG") ||
         type == QLatin1String("TIF");
}

QString ForeignReportHtml(const QString& html, const QString& bodyHtml) {
  static const QRegularExpression bodyTag(QStringLiteral("<body(\\s[^>]*)?>"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = bodyTag.match(html);
  // Without a body tag, head and attributes are empty, so the text starts with a line break and
  // "<BODY>". Whatever followed the original body tag is dropped in favour of bodyHtml.
  const QString head = m.hasMatch() ? html.left(m.capturedStart()) : QString();
  const QString attributes = m.hasMatch() ? m.captured(1) : QString();
  const QString crlf = QStringLiteral("\r\n");
  return WithUtf8Charset(head) + crlf + QStringLiteral("<BODY") + attributes +
         QStringLiteral("><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />") + crlf +
         bodyHtml + crlf + QStringLiteral("</BODY></HTML>") + crlf;
}

QString WithUtf8Charset(const QString& html) {
  static const QRegularExpression charset(QStringLiteral("(<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?)([-\\w:.]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  QString result = html;
  // Only the name after "charset=" changes, because the first group keeps the rest. For example,
  // content="text/html; charset=koi8-r" ends in charset=utf-8.
  return result.replace(charset, QStringLiteral("\\1utf-8"));
}

bool WriteReportText(const QString& path, const QString& text) {
  QSaveFile file(path);
  // Unbuffered: a write that fails (a full disk) must fail before the commit takes the file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    // errno is kept across cancelWriting, so the caller can still name the cause of the failed
    // write.
    const int cause = errno;
    file.cancelWriting();
    errno = cause;
    return false;
  }
  return file.commit();
}

ReplaceAnswer AskReplacePicture(const QString& path) {
  const QFileInfo info(path);
  const int answer = MessageDlg(QStringLiteral("Файл «%1» уже есть в папке «%2».\rЗаменить его?")
                                    .arg(info.fileName(), QDir::toNativeSeparators(info.path())),
                                MsgType::Confirmation, mbYes | mbNo | mbCancel, mbNo);
  if (answer == mbYes) return ReplaceAnswer::Replace;
  // No is the default; any answer other than Yes or No stops all copying.
  return answer == mbNo ? ReplaceAnswer::Keep : ReplaceAnswer::StopAll;
}

bool AskReplacePictures(const QString& folder, const QStringList& existing) {
  if (existing.isEmpty()) return true;
  const QString text = existing.size() == 1
                           ? QStringLiteral("Файл «%1» уже есть в папке «%2».\rЗаменить его?")
                           : QStringLiteral("Файлы «%1» уже есть в папке «%2».\rЗаменить их?");
  // Names are joined as «a.png», «b.gif» inside the text's quotes; No is the default.
  return MessageDlg(text.arg(existing.join(QStringLiteral("», «")), QDir::toNativeSeparators(QDir::cleanPath(folder))),
                    MsgType::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

QStringList CopyReportPictures(const QString& fromFolder, const QString& toFolder) {
  QStringList failed;
  // Copying a folder onto itself copies nothing. canonicalFilePath is empty for a missing folder,
  // so two missing folders also count as the same.
  if (QFileInfo(fromFolder).canonicalFilePath() == QFileInfo(toFolder).canonicalFilePath()) return failed;
  for (const char* mask : kPictureMasks) {
    for (const QString& source : FindFiles(fromFolder, QLatin1String(mask))) {
      const QString name = QFileInfo(source).fileName();
      const QString target = inFolder(toFolder, name);
      if (QFileInfo::exists(target)) {
        const ReplaceAnswer answer = AskReplacePicture(target);
        // Stopping returns the failures so far; the remaining pictures are neither copied nor
        // listed.
        if (answer == ReplaceAnswer::StopAll) return failed;
        if (answer == ReplaceAnswer::Keep) continue;
      }
      if (!copyReplacing(source, target)) failed << name;
    }
  }
  return failed;
}

}  // namespace kelpo
