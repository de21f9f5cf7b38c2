#pragma once
// The incremental search of one grid column: typing into the grid moves to the first row whose
// text in that column begins with what was typed (letter case ignored, Cyrillic too), and the
// matched part of that cell is drawn highlighted. More characters extend the text, Backspace
// shortens it; a character that would match nothing is not taken. Esc, a move by keys, a
// click, Enter or leaving the grid ends the search. Rows not fetched yet are searched too: the
// dataset fetches further portions as needed, under the wait window.
//
// User-interface thread only; owned by the grid.
#include <QObject>
#include <QString>

class QModelIndex;

namespace kelpo {

class TGridView;

class TIncrementalSearch : public QObject {
  Q_OBJECT
 public:
  TIncrementalSearch(TGridView* grid, int column);

  // The text typed so far; empty while no search runs.
  QString Text() const { return FText; }
  // The searched column of the grid.
  int Column() const { return FColumn; }
  // The part of the cell's text drawn highlighted: its matched beginning on the found row,
  // else empty.
  QString HighlightedPart(const QModelIndex& index) const;
  // Searches for text from the first row on; moves there and returns the row, or -1 (no move).
  int Find(const QString& text);
  void EndSearch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int FindRow(const QString& text);
  bool KeyPress(int key, Qt::KeyboardModifiers modifiers, const QString& typed);

  TGridView* FGrid;
  int FColumn;
  QString FText;
  int FRow = -1;  // the row found for FText
};

}  // namespace kelpo
