#pragma once
// The symbol picker: every character the editors' font can draw, inserted into the text
// editor that has the focus in the owner's window, with a row of the last fifteen inserted.
#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kelpo {

class TSymbolForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 15;

  // A stay-on-top tool window owned by (and freed with) owner's window, whose focused text
  // editor receives the characters.
  explicit TSymbolForm(QWidget* owner);
  ~TSymbolForm() override;

  // Character codes the font has glyphs for, ascending (no control characters).
  const std::vector<int>& Characters() const { return ar1; }
  // Recently inserted codes, oldest first; 0 is an empty place.
  const std::array<int, kColumns>& Recent() const { return ar; }
  // The chosen code, 0 for none.
  int Chosen() const { return curi; }

 public slots:
  // A cell of the character table or of the recent row chosen; an empty cell changes nothing.
  void GridSelectCell(int row, int column);
  void DrawGrid1SelectCell(int row, int column);
  // Double click: chooses the cell and inserts it; an empty cell does nothing.
  void GridDblClick(int row, int column);
  void DrawGrid1DblClick(int row, int column);
  // Inserts the chosen character (nothing when none is chosen): keeps it in the recent row,
  // puts it on the clipboard and types it at the caret of the owner window's focused line
  // editor or memo, replacing the selection. Another focused control (or a read-only
  // editor) gets nothing and the clipboard is left alone.
  void cxButton1Click();
  // Forgets the choice and closes (hides) the window; also the Esc key.
  void cxButton2Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int gridCode(int row, int column) const;
  void selectionChanged(QTableWidget* table);
  void choose(int code);
  void remember(int code);
  void fillRecentRow();
  QWidget* target() const;

  QTableWidget* Grid;
  QTableWidget* DrawGrid1;
  QLabel* Panel2;
  QLabel* Panel3;
  QPushButton* cxButton1;
  QPushButton* cxButton2;
  QWidget* owner_;

  std::vector<int> ar1;
  std::array<int, kColumns> ar{};
  int curi = 0;
  bool Ok1 = false;
};

// The picker, created by the first ShowSymbolForm and kept until its owner window is freed;
// null before that and after.
extern TSymbolForm* SymbolForm;

// Shows the picker for mainWindow without being modal, creating it (centred on mainWindow)
// on first use; later calls show the same window with its recent row.
TSymbolForm* ShowSymbolForm(QWidget* mainWindow);

}  // namespace kelpo
