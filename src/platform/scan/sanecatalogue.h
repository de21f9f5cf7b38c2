#pragma once
// Russian titles of SANE options and groups, read from the sane-backends message catalogue
// (a gettext .mo file) whatever the process's locale is.
#include <QHash>
#include <QString>

namespace kelpo {

// The Russian text of a backend's English title; the title itself when the catalogue lacks it.
QString SaneTranslate(const char* text);

// Reads a gettext catalogue file; exposed for the tests. Empty when the file is not one.
QHash<QByteArray, QString> ReadMoCatalogue(const QString& path);

}  // namespace kelpo
