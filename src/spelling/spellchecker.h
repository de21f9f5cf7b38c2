#pragma once
// The program's spell checker (the main window's SpellChecker): Russian and English Hunspell
// dictionaries and the user dictionary Dictionary/User.dic of the program folder, loaded on a
// thread of their own; check as you type in the editors attached to it; the spelling dialog.
//
// Until the dictionaries are loaded nothing is marked; the marks appear once they are. The
// checker reads no global state: its owner passes SpellAsYouType to SetCheckAsYouType.
//
// User-interface thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <memory>

#include "spelling/spelleditorlink.h"

class QWidget;

namespace kelpo {

class TSpellDictionaries;
class TSpellLoader;

class TSpellChecker : public QObject {
  Q_OBJECT
 public:
  // The first checker made becomes the program's (SpellChecker()) until it is destroyed.
  explicit TSpellChecker(QObject* owner = nullptr);
  // Stops and joins the loading thread and removes its marks and menus from the editors.
  ~TSpellChecker() override;

  // Starts loading the dictionaries from the program folder, unless started already.
  void LoadDictionaries();
  bool DictionariesLoaded() const { return FLoaded; }
  // Blocks until the dictionaries are loaded (starting the load when needed).
  void waitForDictionaries();
  // The dictionary files that could not be read (once loaded); words of their language are
  // not checked.
  QStringList missingDictionaries() const;

  bool CheckAsYouType() const { return FCheckAsYouType; }
  // Switching on loads the dictionaries when they are not loaded yet.
  void SetCheckAsYouType(bool on);

  // Check as you type and the context menu for a QLineEdit, QTextEdit or QPlainTextEdit;
  // false for any other widget. Attaching twice does nothing more. The editor may be
  // destroyed at any time.
  bool attach(QWidget* editor);
  void detach(QWidget* editor);
  bool isAttached(const QWidget* editor) const { return link(editor) != nullptr; }
  // The ranges of the editor's text marked as misspelt now; empty for an editor not attached.
  QList<TSpellRange> misspelledRanges(const QWidget* editor) const;

  // False for words that are never checked (SpellWordScript), for words ignored or added,
  // and while the dictionaries are not loaded.
  bool isMisspelled(const QString& word);
  // Dictionary 0 is the English one, 1 the Russian one (the full system's settings switch them
  // one by one); a word of a switched-off dictionary's script counts as correct. Both on at first.
  void SetDictionaryEnabled(int index, bool on);
  bool DictionaryEnabled(int index) const { return index >= 0 && index < 2 && FEnabled[index]; }
  QStringList suggestions(const QString& word);
  // "Пропустить все": the word is accepted until the program ends.
  void ignoreAll(const QString& word);

  // Adds the word to the user dictionary: appends it as a line of Dictionary/User.dic (UTF-8)
  // and accepts it at once. A file that cannot be opened or written is reported with an
  // input/output error and the word is not accepted. False then, or for a word that is empty
  // or holds blanks.
  bool SpellCheckerAddWord(const QString& word);

  // The spelling dialog over the editor's text, from its cursor position on; when the end of
  // the text is reached it goes on from the start up to where it began. Ends with a message
  // unless the user cancels; missing dictionaries are named before it opens.
  void checkSpelling(QWidget* editor);

 signals:
  void dictionariesLoaded();

 private:
  void adoptDictionaries();
  void refreshAll();
  TSpellEditorLink* link(const QWidget* editor) const;

  std::unique_ptr<TSpellLoader> FLoader;
  std::shared_ptr<TSpellDictionaries> FDictionaries;
  bool FLoaded = false;
  bool FEnabled[2] = {true, true};
  bool FCheckAsYouType = false;
  QSet<QString> FIgnored;
  QStringList FAddedBeforeLoad;  // added while loading: the loader may have read the file before
  QList<QPointer<TSpellEditorLink>> FLinks;
};

// The program's spell checker, or null while there is none.
TSpellChecker* SpellChecker();

}  // namespace kelpo
