/*
 * Keeps the dictionaries, the editor links, the ignored words and which dictionaries are enabled,
 * and redraws the marks of every attached editor when any of these changes. The load runs on a
 * TSpellLoader thread whose callback posts adoptDictionaries back here. adoptDictionaries takes
 * the result once, adds the words added meanwhile and calls refreshAll. waitForDictionaries blocks
 * for the same result when the spelling dialog needs it at once.
 */
#include "spelling/spellchecker.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

#include "common/programfolder.h"
#include "spelling/spelldialog.h"
#include "spelling/spelldictionaries.h"
#include "spelling/spelllinelink.h"
#include "spelling/spellloader.h"
#include "spelling/spelltextlink.h"
#include "spelling/spelluserdictionary.h"
#include "spelling/spellwords.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {
TSpellChecker* g_checker = nullptr;

// Restores the cursor however the wait ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

TSpellChecker* SpellChecker() { return g_checker; }

TSpellChecker::TSpellChecker(QObject* owner) : QObject(owner) {
  setObjectName(QStringLiteral("SpellChecker"));
  if (!g_checker) g_checker = this;
}

TSpellChecker::~TSpellChecker() {
  if (g_checker == this) g_checker = nullptr;
  FLoader.reset();
  // A link already destroyed reads as null here, and deleting null does nothing.
  for (const auto& l : FLinks) delete l.data();
}

void TSpellChecker::LoadDictionaries() {
  // FLoader is kept after loading, so no call starts a second load.
  if (FLoader) return;
  // The loader's thread only posts: adoptDictionaries runs here, on this object's thread.
  FLoader = std::make_unique<TSpellLoader>([this] {
    QMetaObject::invokeMethod(this, &TSpellChecker::adoptDictionaries, Qt::QueuedConnection);
  });
  FLoader->start(ProgramFolder() + QStringLiteral("Dictionary"), TSpellUserDictionary::Path());
}

void TSpellChecker::waitForDictionaries() {
  if (FLoaded) return;
  LoadDictionaries();
  {
    WaitCursor cursor;
    FLoader->wait();
  }
  // The posted call has not run yet, so the result is taken here. When the posted call comes,
  // FLoaded makes it return at once.
  adoptDictionaries();
}

void TSpellChecker::adoptDictionaries() {
  if (FLoaded || !FLoader || !FLoader->ready()) return;
  FDictionaries = FLoader->wait();
  // The result may be null; FLoaded is set either way, so a failed load is never retried.
  FLoaded = true;
  if (FDictionaries) {
    for (const QString& word : FAddedBeforeLoad) FDictionaries->addWord(word);
  }
  // After a failed load the queued words are dropped from memory; they are still in the user
  // dictionary file.
  FAddedBeforeLoad.clear();
  // No box here: the hand-over comes at any moment. The spelling dialog, which the user asks
  // for, names the missing files.
  if (!missingDictionaries().isEmpty())
    qWarning("Spelling dictionaries not loaded: %s", qPrintable(missingDictionaries().join(QStringLiteral(", "))));
  refreshAll();
  emit dictionariesLoaded();
}

QStringList TSpellChecker::missingDictionaries() const {
  if (!FLoaded) return {};
  return FDictionaries ? FDictionaries->missingFiles() : QStringList{QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("Dictionary"))};
}

void TSpellChecker::SetCheckAsYouType(bool on) {
  if (on) LoadDictionaries();
  // The load starts even when the setting stays the same; marks are redrawn only on a change.
  if (FCheckAsYouType == on) return;
  FCheckAsYouType = on;
  refreshAll();
}

TSpellEditorLink* TSpellChecker::link(const QWidget* editor) const {
  for (const auto& l : FLinks) {
    if (l && l->editor() == editor) return l;
  }
  return nullptr;
}

bool TSpellChecker::attach(QWidget* editor) {
  if (!editor || !TSpellEditorText::Supports(editor)) return false;
  if (link(editor)) return true;
  // Links whose object is gone are pruned first. A QLineEdit gets the line link and every other
  // supported editor gets the text link; the checker deletes them in detach or in its destructor.
  FLinks.removeAll(nullptr);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    FLinks.append(new TSpellLineLink(*this, line));
  } else {
    FLinks.append(new TSpellTextLink(*this, editor));
  }
  return true;
}

void TSpellChecker::detach(QWidget* editor) {
  if (TSpellEditorLink* l = link(editor)) {
    FLinks.removeAll(l);
    delete l;
  }
}

QList<TSpellRange> TSpellChecker::misspelledRanges(const QWidget* editor) const {
  const TSpellEditorLink* l = link(editor);
  return l ? l->ranges() : QList<TSpellRange>();
}

void TSpellChecker::refreshAll() {
  FLinks.removeAll(nullptr);
  for (const auto& l : FLinks) l->refresh();
}

bool TSpellChecker::isMisspelled(const QString& word) {
  const TSpellScript script = SpellWordScript(word);
  if (script == TSpellScript::None || !FDictionaries || FIgnored.contains(word)) return false;
  // Slot 0 switches Latin words and slot 1 Cyrillic ones. Ignored words match with letter case
  // included.
  if ((script == TSpellScript::Latin && !FEnabled[0]) || (script == TSpellScript::Cyrillic && !FEnabled[1])) return false;
  return !FDictionaries->isCorrect(word, script);
}

void TSpellChecker::SetDictionaryEnabled(int index, bool on) {
  if (index < 0 || index > 1 || FEnabled[index] == on) return;
  FEnabled[index] = on;
  refreshAll();
}

QStringList TSpellChecker::suggestions(const QString& word) {
  return FDictionaries ? FDictionaries->suggest(word, SpellWordScript(word)) : QStringList();
}

void TSpellChecker::ignoreAll(const QString& word) {
  FIgnored.insert(word);
  refreshAll();
}

bool TSpellChecker::SpellCheckerAddWord(const QString& word) {
  const QString w = word.trimmed();
  // Example: " слово " is trimmed and accepted, while "two words" is refused without any message.
  if (w.isEmpty() || std::any_of(w.begin(), w.end(), [](QChar c) { return c.isSpace(); })) return false;
  const QString path = TSpellUserDictionary::Path();
  bool full = false;
  if (!TSpellUserDictionary::Append(path, w, &full)) {
    // With full set, only the cut notice is shown, and only when it is not empty; otherwise the
    // failure is reported as an input/output error.
    const QString notice = full ? TSpellUserDictionary::CutNotice(path) : QString();
    if (!full) ShowError(QStringLiteral("Ошибка ввода/вывода: ") + QDir::toNativeSeparators(path));
    else if (!notice.isEmpty()) ShowWarning(notice);
    return false;
  }
  // When loaded, the word joins the dictionaries now. While still loading, it waits in
  // FAddedBeforeLoad. When loaded with nothing, it is only in the file.
  if (FDictionaries) {
    FDictionaries->addWord(w);
  } else if (!FLoaded) {
    FAddedBeforeLoad.append(w);
  }
  refreshAll();
  return true;
}

void TSpellChecker::checkSpelling(QWidget* editor) {
  if (!TSpellEditorText::Supports(editor)) return;
  waitForDictionaries();
  if (const QStringList missing = missingDictionaries(); !missing.isEmpty()) {
    ShowWarning(QStringLiteral("Не удалось загрузить словарь проверки орфографии:\r") + missing.join(QLatin1Char('\r')));
  }
  if (FDictionaries && FDictionaries->userDictionaryCut())
    if (const QString notice = TSpellUserDictionary::CutNotice(TSpellUserDictionary::Path()); !notice.isEmpty())
      ShowWarning(notice);
  TSpellDialog dialog(*this, editor);
  // When nothing is misspelt, the dialog never opens and finish has already marked it completed,
  // so only the message appears.
  if (dialog.findNext()) dialog.exec();
  if (dialog.completed()) ShowInformation(QStringLiteral("Проверка орфографии завершена."));
}

}  // namespace kelpo
