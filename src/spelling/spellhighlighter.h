#pragma once
// Check as you type in a multi-line editor: marks the misspelt words of each paragraph with a
// red wavy underline. The marks are layout formats only; the document's text and formats (what
// the editor saves) are never changed.
#include <QSyntaxHighlighter>

namespace kelpo {

class TSpellChecker;

class TSpellHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  TSpellHighlighter(TSpellChecker& checker, QObject* owner);

  // The format of a mark; ranges() of the text link recognise marks by it.
  static QTextCharFormat MarkFormat();
  static bool IsMark(const QTextCharFormat& format);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  TSpellChecker& FChecker;
};

}  // namespace kelpo
