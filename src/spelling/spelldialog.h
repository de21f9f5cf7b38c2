#pragma once
// The spelling dialog: walks an editor's text from its cursor position, shows each misspelt
// word in its context with the suggestions, and skips, ignores, adds or replaces it. When the
// end is reached it goes on from the start of the text up to where it began.
#include <QDialog>

#include "spelling/spelleditortext.h"
#include "spelling/spellwords.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kelpo {

class TSpellChecker;

class TSpellDialog : public QDialog {
  Q_OBJECT
 public:
  // editor: a QLineEdit, QTextEdit or QPlainTextEdit; the dictionaries are loaded already.
  TSpellDialog(TSpellChecker& checker, QWidget* editor);

  // Moves to the next misspelt word and shows it; at the end of the walk closes the dialog
  // (accepted) and returns false.
  bool findNext();
  // The walk reached its end (not cancelled).
  bool completed() const { return FCompleted; }
  const TSpellWord& current() const { return FCurrent; }

 private:
  void skip();
  void skipAll();
  void addWord();
  void replace();
  void replaceAll();
  void showCurrent();
  void finish();
  // Keeps the start of the walk in place across a change of delta characters at pos.
  void shift(int pos, int delta);

  TSpellChecker& FChecker;
  TSpellEditorText FText;
  TSpellWord FCurrent;
  int FStart = 0;        // where the walk began
  int FNext = 0;         // where the search for the next word starts
  bool FWrapped = false; // the walk went on from the start of the text
  bool FCompleted = false;

  QTextEdit* FContext;
  QLineEdit* FReplacement;
  QListWidget* FSuggestions;
  QPushButton* FSkip;
  QPushButton* FSkipAll;
  QPushButton* FAdd;
  QPushButton* FReplace;
  QPushButton* FReplaceAll;
  QPushButton* FCancel;
};

}  // namespace kelpo
