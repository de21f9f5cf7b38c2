/*
 * Builds the set of dictionaries from a folder and the user's word file, and sends each word to
 * the dictionary of its script. Load fills the Russian and English dictionaries through one local
 * helper, records each pair that cannot be read, then feeds the user's words in through addWord.
 * isCorrect, suggest and addWord all pick their dictionary through forScript.
 */
#include "spelling/spelldictionaries.h"

#include <QDir>

#include "spelling/spelluserdictionary.h"

namespace kelpo {

std::shared_ptr<TSpellDictionaries> TSpellDictionaries::Load(const QString& folder, const QString& userDictionary,
                                                             const std::atomic<bool>& cancelled) {
  auto result = std::make_shared<TSpellDictionaries>();
  const QDir dir(folder);
  // When a pair fails to load, into is left null and the native-form .dic path is listed as
  // missing, even when it was the .aff file that could not be read.
  const auto load = [&](const QString& name, std::unique_ptr<TSpellDictionary>& into) {
    const QString aff = dir.filePath(name + QStringLiteral(".aff"));
    const QString dic = dir.filePath(name + QStringLiteral(".dic"));
    into = TSpellDictionary::Load(aff, dic);
    if (!into) result->FMissing << QDir::toNativeSeparators(dic);
  };
  load(QStringLiteral("ru_RU"), result->FRussian);
  // Cancellation is checked only between pairs, so a cancel during a load still waits for that
  // pair to finish.
  if (cancelled) return nullptr;
  load(QStringLiteral("en_US"), result->FEnglish);
  if (cancelled) return nullptr;
  // User words are added after both dictionaries exist because addWord picks the dictionary by the
  // word's script. A word whose script has no loaded dictionary is dropped.
  for (const QString& word : TSpellUserDictionary::Read(userDictionary, &result->FUserCut)) result->addWord(word);
  return result;
}

TSpellDictionary* TSpellDictionaries::forScript(TSpellScript script) const {
  switch (script) {
    case TSpellScript::Cyrillic: return FRussian.get();
    case TSpellScript::Latin: return FEnglish.get();
    case TSpellScript::None: break;
  }
  return nullptr;
}

bool TSpellDictionaries::isCorrect(const QString& word, TSpellScript script) {
  TSpellDictionary* dictionary = forScript(script);
  // A null dictionary (script None, or a file missing) lets the word pass, since nothing can be
  // said about it.
  return !dictionary || dictionary->spell(word);
}

QStringList TSpellDictionaries::suggest(const QString& word, TSpellScript script) {
  TSpellDictionary* dictionary = forScript(script);
  return dictionary ? dictionary->suggest(word) : QStringList();
}

void TSpellDictionaries::addWord(const QString& word) {
  if (TSpellDictionary* dictionary = forScript(SpellWordScript(word))) dictionary->add(word);
}

}  // namespace kelpo
