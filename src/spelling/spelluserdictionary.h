#pragma once
// The user dictionary file Dictionary/User.dic: one word a line, written in UTF-8. Lines in
// the Windows Cyrillic code page (a file carried over from the Windows program) are read too.
// Every member of a shared installation adds to it, so it is trusted only as the program
// folder's owner's regular file (never through a link) and read only up to kMaxSize.
#include <QString>
#include <QStringList>

namespace kelpo {

class TSpellUserDictionary {
 public:
  // The file's path in the program folder.
  static QString Path();
  // About 300,000 words; the rest of a larger file is not read, and nothing is added to it.
  static constexpr qint64 kMaxSize = 5 * 1024 * 1024;
  // The words of the first kMaxSize bytes of the file (*cut tells whether there was more);
  // empty when it does not exist, cannot be read, is a link or not the program folder owner's.
  static QStringList Read(const QString& path, bool* cut = nullptr);
  // Appends word as a line of its own (a last line without a line break is closed first) and
  // creates the file and its folder when needed. False when it cannot be opened or written, is
  // not the program folder owner's regular file, or has reached kMaxSize (*full is then set).
  static bool Append(const QString& path, const QString& word, bool* full = nullptr);
  // The words beyond kMaxSize are not used: said once per program run, the first time asked.
  static QString CutNotice(const QString& path);
};

}  // namespace kelpo
