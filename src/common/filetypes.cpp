/*
 * Maps file-type codes and extensions through the FileTypes table using Latin-only case changes,
 * so Cyrillic letters in an extension never match a row.
 */
#include "common/filetypes.h"

namespace kelpo {
namespace {

QString mapLatin(const QString& text, char from, char to) {
  QString result = text;
  const int shift = to - from;
  for (QChar& c : result)
    if (c >= QLatin1Char(from) && c < QLatin1Char(char(from + 26))) c = QChar(c.unicode() + shift);
  return result;
}

// Blanks and control characters at both ends, as the original trimming treated them.
QString trimLowChars(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= ' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ') --end;
  return text.mid(begin, end - begin);
}

}  // namespace

QString UpperLatin(const QString& text) { return mapLatin(text, 'a', 'A'); }
QString LowerLatin(const QString& text) { return mapLatin(text, 'A', 'a'); }

QString FileTypeExt(int code) {
  for (const TFileType& type : FileTypes)
    if (type.ID == code) return UpperLatin(type.Ext);
  return {};
}

int FileTypeByExt(const QString& ext) {
  QString key = ext;
  key.remove(QLatin1Char('.'));
  // Dots go first, then case, then trimming: " .jpg " gives "JPG" and code 1.
  key = trimLowChars(UpperLatin(key));
  for (const TFileType& type : FileTypes)
    if (key == type.Ext) return type.ID;
  return 0;
}

}  // namespace kelpo
