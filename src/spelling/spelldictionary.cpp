/*
 * Wraps one Hunspell instance and converts words between QString and the dictionary's byte
 * encoding. Load checks that both files are readable before building Hunspell. The constructor
 * then makes a Qt encoder and decoder from the encoding Hunspell reports, and a dictionary whose
 * encoding Qt cannot handle is discarded. spell, suggest and add each encode the word first and
 * skip Hunspell when that fails.
 */
#include "spelling/spelldictionary.h"

#include <hunspell.hxx>

#include <QFile>
#include <QFileInfo>

namespace kelpo {
namespace {

// Hunspell's names for encodings ("ISO8859-1", "microsoft-cp1251") in the spelling Qt knows.
QByteArray encodingName(const std::string& hunspellName) {
  QByteArray name = QByteArray::fromStdString(hunspellName).trimmed();
  // "ISO8859-1" becomes "ISO-8859-1": a hyphen goes in after the first three characters.
  if (name.startsWith("ISO8859")) name.insert(3, '-');
  // "microsoft-cp1251" keeps what follows its 12-character prefix, giving "windows-1251".
  if (name.startsWith("microsoft-cp")) name = "windows-" + name.mid(12);
  return name;
}

}  // namespace

std::unique_ptr<TSpellDictionary> TSpellDictionary::Load(const QString& affPath, const QString& dicPath) {
  // Readability is checked before Hunspell is built, so a missing or unreadable file gives null
  // rather than a dictionary.
  if (!QFileInfo(affPath).isReadable() || !QFileInfo(dicPath).isReadable()) return nullptr;
  auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                             QFile::encodeName(dicPath).constData());
  std::unique_ptr<TSpellDictionary> dictionary(new TSpellDictionary(std::move(hunspell)));
  // An encoding name Qt does not know leaves the converters invalid. The dictionary, and the
  // Hunspell object with it, is then destroyed and null returned.
  if (!dictionary->FEncoder.isValid() || !dictionary->FDecoder.isValid()) return nullptr;
  return dictionary;
}

TSpellDictionary::TSpellDictionary(std::unique_ptr<Hunspell> hunspell)
    : FHunspell(std::move(hunspell)) {
  // Hunspell reports "ISO8859-1" when the .aff file has no SET line.
  const QByteArray encoding = encodingName(FHunspell->get_dict_encoding());
  FEncoder = QStringEncoder(encoding.constData(), QStringConverter::Flag::Stateless);
  FDecoder = QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
}

TSpellDictionary::~TSpellDictionary() = default;

std::optional<std::string> TSpellDictionary::encode(const QString& word) {
  // Resetting clears any error left by an earlier word, so hasError below reflects this word only.
  FEncoder.resetState();
  const QByteArray bytes = FEncoder.encode(word);
  // A letter the encoding cannot hold sets the error, and the word is then neither checked,
  // suggested for, nor added.
  if (FEncoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

QString TSpellDictionary::decode(const std::string& bytes) {
  FDecoder.resetState();
  return FDecoder.decode(QByteArray::fromStdString(bytes));
}

bool TSpellDictionary::spell(const QString& word) {
  const auto bytes = encode(word);
  // A word that cannot be encoded counts as misspelt here, unlike a word with no dictionary, which
  // TSpellDictionaries treats as correct.
  return bytes && FHunspell->spell(*bytes);
}

QStringList TSpellDictionary::suggest(const QString& word) {
  QStringList result;
  if (const auto bytes = encode(word)) {
    // Suggestions come back in the dictionary's encoding and are decoded one by one, in Hunspell's
    // order.
    for (const std::string& s : FHunspell->suggest(*bytes)) result.append(decode(s));
  }
  return result;
}

void TSpellDictionary::add(const QString& word) {
  if (const auto bytes = encode(word)) FHunspell->add(*bytes);
}

}  // namespace kelpo
