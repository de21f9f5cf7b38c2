/*
 * Walks the misspelt words of one editor from where the walk starts to the end of the text, then
 * from the start of the text back to that place, stopping at each word for the user. findNext
 * scans from FNext. Each button moves FNext past the current word, changes the text or the
 * checker, and calls findNext again. Changes before FStart move it through shift, so the wrapped
 * pass still ends where the walk began. finish closes the dialog when the walk ends or the editor
 * is gone.
 */
#include "spelling/spelldialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "spelling/spellchecker.h"

namespace kelpo {
namespace {

constexpr int kContextChars = 60;  // characters of context on each side of the word

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // Without auto-default, a focused button does not take Enter, so Enter stays with Replace.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TSpellDialog::TSpellDialog(TSpellChecker& checker, QWidget* editor)
    : QDialog(editor ? editor->window() : nullptr), FChecker(checker), FText(editor) {
  setObjectName(QStringLiteral("SpellDialog"));
  setWindowTitle(QStringLiteral("Орфография"));

  FContext = new QTextEdit(this);
  FContext->setObjectName(QStringLiteral("NotInDictionaryEdit"));
  FContext->setReadOnly(true);
  FContext->setFixedHeight(FContext->fontMetrics().lineSpacing() * 4);
  FReplacement = new QLineEdit(this);
  FReplacement->setObjectName(QStringLiteral("ChangeToEdit"));
  FSuggestions = new QListWidget(this);
  FSuggestions->setObjectName(QStringLiteral("SuggestionsList"));
  FSkip = button(QStringLiteral("Пропустить"), "SkipButton", this);
  FSkipAll = button(QStringLiteral("Пропустить все"), "SkipAllButton", this);
  FAdd = button(QStringLiteral("Добавить"), "AddButton", this);
  FReplace = button(QStringLiteral("Заменить"), "ReplaceButton", this);
  FReplaceAll = button(QStringLiteral("Заменить все"), "ReplaceAllButton", this);
  FCancel = button(QStringLiteral("Отмена"), "CancelButton", this);
  FReplace->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Нет в словаре:"), this), 0, 0);
  grid->addWidget(FContext, 1, 0, 3, 1);
  grid->addWidget(FSkip, 1, 1);
  grid->addWidget(FSkipAll, 2, 1);
  grid->addWidget(FAdd, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Заменить на:"), this), 4, 0);
  grid->addWidget(FReplacement, 5, 0);
  grid->addWidget(new QLabel(QStringLiteral("Варианты:"), this), 6, 0);
  grid->addWidget(FSuggestions, 7, 0, 3, 1);
  grid->addWidget(FReplace, 7, 1);
  grid->addWidget(FReplaceAll, 8, 1);
  grid->addWidget(FCancel, 10, 1);
  grid->setRowStretch(9, 1);

  connect(FSkip, &QPushButton::clicked, this, &TSpellDialog::skip);
  connect(FSkipAll, &QPushButton::clicked, this, &TSpellDialog::skipAll);
  connect(FAdd, &QPushButton::clicked, this, &TSpellDialog::addWord);
  connect(FReplace, &QPushButton::clicked, this, &TSpellDialog::replace);
  connect(FReplaceAll, &QPushButton::clicked, this, &TSpellDialog::replaceAll);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FSuggestions, &QListWidget::currentTextChanged, FReplacement, &QLineEdit::setText);
  // A double-clicked item is already current, so the edit holds its text when replace runs.
  connect(FSuggestions, &QListWidget::itemDoubleClicked, this, &TSpellDialog::replace);
  connect(FReplacement, &QLineEdit::textChanged, this, [this](const QString& text) {
    const bool editable = !FText.isReadOnly() && !text.isEmpty();
    FReplace->setEnabled(editable);
    FReplaceAll->setEnabled(editable);
  });

  // The walk begins at the start of the word the cursor is in.
  const QString text = FText.text();
  const int cursor = FText.cursorPosition();
  const TSpellWord here = SpellWordAt(text, cursor);
  // A cursor inside a word starts the walk at that word's start; otherwise the walk starts at the
  // cursor itself.
  FStart = FNext = here.Length > 0 ? here.Start : cursor;
}

bool TSpellDialog::findNext() {
  while (FText.isValid()) {
    // The text is read again on each pass, since replacements change it. Example: with FStart 50
    // in 200 characters, the first pass takes words starting at 50 to 199 and the wrapped pass
    // takes those starting at 0 to 49.
    const QString text = FText.text();
    const int limit = FWrapped ? FStart : int(text.size());
    for (const TSpellWord& w : SpellWords(text)) {
      if (w.Start < FNext) continue;
      if (w.Start >= limit) break;
      if (FChecker.isMisspelled(w.Text)) {
        FCurrent = w;
        showCurrent();
        return true;
      }
    }
    // A walk begun at 0 covered everything in its first pass, so no second pass runs.
    if (FWrapped || FStart == 0) break;
    FWrapped = true;
    FNext = 0;
  }
  finish();
  return false;
}

void TSpellDialog::finish() {
  FCurrent = {};
  // A destroyed editor ends the walk as rejected, so no completion message shows.
  FCompleted = FText.isValid();
  if (FCompleted) {
    accept();
  } else {
    reject();
  }
}

void TSpellDialog::showCurrent() {
  const QString text = FText.text();
  FText.select(FCurrent.Start, FCurrent.Length);

  // The word in its line, cut to some characters around it.
  int from = qMax(0, FCurrent.Start - kContextChars);
  // Example: for a word at 100–105 between line breaks at 80 and 130, from is 40 and is raised to
  // 81; to is 165 and is cut to 130.
  const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), qMax(0, FCurrent.Start - 1))) + 1;
  if (FCurrent.Start > 0 && lineStart > from) from = lineStart;
  int to = qMin(int(text.size()), FCurrent.End() + kContextChars);
  const int lineEnd = int(text.indexOf(QLatin1Char('\n'), FCurrent.End()));
  if (lineEnd >= 0 && lineEnd < to) to = lineEnd;
  FContext->clear();
  QTextCursor cursor(FContext->document());
  QTextCharFormat plain;
  QTextCharFormat marked;
  marked.setForeground(Qt::red);
  marked.setFontWeight(QFont::Bold);
  cursor.insertText(text.mid(from, FCurrent.Start - from), plain);
  cursor.insertText(FCurrent.Text, marked);
  cursor.insertText(text.mid(FCurrent.End(), to - FCurrent.End()), plain);

  const QStringList suggestions = FChecker.suggestions(FCurrent.Text);
  FSuggestions->clear();
  FSuggestions->addItems(suggestions);
  // Without suggestions, the word itself is offered. Otherwise row 0 becomes current, and
  // currentTextChanged copies it into the edit.
  if (suggestions.isEmpty()) {
    FReplacement->setText(FCurrent.Text);
  } else {
    FSuggestions->setCurrentRow(0);
  }
  FReplacement->setFocus();
  FReplacement->selectAll();
}

void TSpellDialog::shift(int pos, int delta) {
  // Only changes before FStart move it. Example: "adress"→"address" at 10 with FStart 50 makes
  // FStart 51.
  if (pos < FStart) FStart += delta;
}

void TSpellDialog::skip() {
  FNext = FCurrent.End();
  findNext();
}

void TSpellDialog::skipAll() {
  FChecker.ignoreAll(FCurrent.Text);
  skip();
}

void TSpellDialog::addWord() {
  // When the checker refuses the word, the dialog stays on it.
  if (FChecker.SpellCheckerAddWord(FCurrent.Text)) skip();
}

void TSpellDialog::replace() {
  const QString with = FReplacement->text();
  // An empty replacement, or one the editor refuses, leaves the dialog on the word.
  if (with.isEmpty() || !FText.replace(FCurrent.Start, FCurrent.Length, with)) return;
  shift(FCurrent.Start, int(with.size()) - FCurrent.Length);
  // The search goes on after the inserted text, so the replacement is not checked again.
  FNext = FCurrent.Start + int(with.size());
  findNext();
}

void TSpellDialog::replaceAll() {
  const QString with = FReplacement->text();
  if (with.isEmpty()) return;
  const int delta = int(with.size()) - FCurrent.Length;
  int current = FCurrent.Start;
  // From the end, so that the places of the words still to replace stay valid.
  const QList<TSpellWord> words = SpellWords(FText.text());
  for (auto it = words.crbegin(); it != words.crend(); ++it) {
    // Every occurrence with exactly this text is replaced, including those already passed; one the
    // editor refuses is skipped.
    if (it->Text != FCurrent.Text || !FText.replace(it->Start, it->Length, with)) continue;
    shift(it->Start, delta);
    // Example: "adress" at 10, 30 and 50, current 30, replaced by "address" (delta 1). The words
    // at 50 and 30 do not move current, the one at 10 makes it 31, and FNext becomes 38.
    if (it->Start < current) current += delta;
  }
  FNext = current + int(with.size());
  findNext();
}

}  // namespace kelpo
