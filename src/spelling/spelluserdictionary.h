#pragma once
// The user dictionary file Dictionary/User.dic: one word a line, written in UTF-8. Lines in
// the Windows Cyrillic code page (a file carried over from the Windows program) are read too.
#include <QString>
#include <QStringList>

namespace kelpo {

class TSpellUserDictionary {
 public:
  // The file's path in the program folder.
  static QString Path();
  // The words of the file; empty when it does not exist or cannot be read.
  static QStringList Read(const QString& path);
  // Appends word as a line of its own (a last line without a line break is closed first) and
  // creates the file and its folder when needed. False when it cannot be opened or written.
  static bool Append(const QString& path, const QString& word);
};

}  // namespace kelpo
