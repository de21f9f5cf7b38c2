#pragma once
// One Hunspell dictionary (an .aff and a .dic file). Words are converted to and from the
// dictionary's own encoding (the SET line of its .aff file: UTF-8, KOI8-R, ...).
//
// Not thread-safe: one thread at a time (the loader builds it, the user-interface thread
// uses it afterwards).
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class Hunspell;

namespace kelpo {

class TSpellDictionary {
 public:
  // Null when a file is missing or unreadable, or its encoding is unknown.
  static std::unique_ptr<TSpellDictionary> Load(const QString& affPath, const QString& dicPath);
  ~TSpellDictionary();

  bool spell(const QString& word);
  QStringList suggest(const QString& word);
  // Accepts the word from now on (in memory; the caller keeps the user dictionary file).
  void add(const QString& word);

 private:
  explicit TSpellDictionary(std::unique_ptr<Hunspell> hunspell);
  // nullopt when the word has a letter the dictionary's encoding cannot hold.
  std::optional<std::string> encode(const QString& word);
  QString decode(const std::string& bytes);

  std::unique_ptr<Hunspell> FHunspell;
  QStringEncoder FEncoder;
  QStringDecoder FDecoder;
};

}  // namespace kelpo
