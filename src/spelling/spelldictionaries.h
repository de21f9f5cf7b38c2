#pragma once
// The dictionaries the spell checker works with: Russian and English from Dictionary/ of the
// program folder, plus the user's own words. Built by the loader's thread, used afterwards by
// the user-interface thread only.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "spelling/spelldictionary.h"
#include "spelling/spellwords.h"

namespace kelpo {

class TSpellDictionaries {
 public:
  // Reads folder/ru_RU.{aff,dic}, folder/en_US.{aff,dic} and the user dictionary file.
  // cancelled is polled between the files; a cancelled load returns null.
  static std::shared_ptr<TSpellDictionaries> Load(const QString& folder, const QString& userDictionary,
                                                   const std::atomic<bool>& cancelled);

  // word must be of script (SpellWordScript). A word of a language whose dictionary is
  // missing counts as correct: nothing can be said about it.
  bool isCorrect(const QString& word, TSpellScript script);
  QStringList suggest(const QString& word, TSpellScript script);
  // Accepts the word from now on, in memory.
  void addWord(const QString& word);
  // The dictionary files that could not be read.
  const QStringList& missingFiles() const { return FMissing; }
  // The user dictionary was longer than its bound: its rest was not read.
  bool userDictionaryCut() const { return FUserCut; }

 private:
  TSpellDictionary* forScript(TSpellScript script) const;

  std::unique_ptr<TSpellDictionary> FRussian;
  std::unique_ptr<TSpellDictionary> FEnglish;
  QStringList FMissing;
  bool FUserCut = false;
};

}  // namespace kelpo
