/*
 * A stay-on-top character picker. The large table lists, 15 to a row, every code the cell font has
 * a glyph for, and the recent row holds up to 15 inserted codes. Selecting a cell in either table
 * chooses a code, shown as a glyph and as a number. Inserting records the code in the recent row,
 * puts it on the clipboard and types it into the focused editor of the owner's window. Closing
 * forgets the choice unless something has been inserted. ShowSymbolForm keeps one instance in
 * SymbolForm, which the destructor resets.
 */
#include "controls/symbolform.h"

#include <algorithm>
#include <functional>

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kelpo {

TSymbolForm* SymbolForm = nullptr;

namespace {

// The cell size in pixels; the width is also each column's minimum size.
constexpr int kCellWidth = 27;
constexpr int kCellHeight = 25;

QFont arial(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// char16_t keeps only the low 16 bits of the code, so only codes from 1 to 65535 give their own
// character; for example, 0x41 gives "A".
QString charText(int code) { return QString(QChar(char16_t(code))); }

// The font the editors draw with: Arial, which fontconfig resolves to its metric twin.
QFont cellFont() { return QFont(QStringLiteral("Arial"), 14); }

// Codes 1-65535 that the font really has a glyph for; surrogate halves and control
// characters cannot be typed as text and are left out.
std::vector<int> drawableCharacters(const QFont& font) {
  // All 65535 codes are checked against the raw font each time a form is built.
  const QRawFont raw = QRawFont::fromFont(font);
  std::vector<int> codes;
  for (int code = 1; code <= 0xFFFF; ++code) {
    const QChar ch{char16_t(code)};
    if (ch.isSurrogate() || ch.category() == QChar::Other_Control) continue;
    if (raw.supportsCharacter(uint(code))) codes.push_back(code);
  }
  return codes;
}

QTableWidget* characterTable(const QString& name, int rows, QWidget* parent) {
  auto* table = new QTableWidget(rows, TSymbolForm::kColumns, parent);
  table->setObjectName(name);
  table->setFont(cellFont());
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setDefaultSectionSize(kCellWidth);
  table->horizontalHeader()->setMinimumSectionSize(kCellWidth);
  table->verticalHeader()->setDefaultSectionSize(kCellHeight);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setShowGrid(true);
  return table;
}

QTableWidgetItem* characterItem(int code) {
  auto* item = new QTableWidgetItem(charText(code));
  item->setTextAlignment(Qt::AlignCenter);
  // The code is also stored under UserRole, next to its text.
  item->setData(Qt::UserRole, code);
  return item;
}

}  // namespace

TSymbolForm::TSymbolForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      owner_(owner) {
  setObjectName(QStringLiteral("SymbolForm"));
  setWindowTitle(QStringLiteral("Таблица символов"));
  setFont(arial(13));

  ar1 = drawableCharacters(cellFont());
  const int count = int(ar1.size());
  // For example, 100 codes give 7 rows: 6 full rows and 10 cells in the last. With 90 codes there
  // is an empty seventh row. Cells past the last code have no item.
  Grid = characterTable(QStringLiteral("Grid"), count / kColumns + 1, this);
  // The code at index i goes to row i / 15, column i % 15; gridCode reverses this mapping.
  for (int i = 0; i < count; ++i) Grid->setItem(i / kColumns, i % kColumns, characterItem(ar1[size_t(i)]));

  auto* Panel4 = new QLabel(QStringLiteral("Ранее использовавшиеся символы"), this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setFixedHeight(25);
  Panel4->setAlignment(Qt::AlignCenter);

  DrawGrid1 = characterTable(QStringLiteral("DrawGrid1"), 1, this);
  DrawGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  DrawGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Exactly one row high: the cell height plus the frame on both sides.
  DrawGrid1->setFixedHeight(kCellHeight + 2 * DrawGrid1->frameWidth());

  auto* Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(41);
  Panel2 = new QLabel(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFont(arial(24, true));
  Panel2->setTextFormat(Qt::PlainText);
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setFixedWidth(41);
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel3 = new QLabel(Panel1);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setAlignment(Qt::AlignCenter);
  Panel3->setFixedWidth(60);
  Panel3->setFrameShape(QFrame::StyledPanel);
  cxButton1 = new QPushButton(QStringLiteral("Вставить"), Panel1);
  cxButton1->setObjectName(QStringLiteral("cxButton1"));
  cxButton2 = new QPushButton(QStringLiteral("Закрыть"), Panel1);
  cxButton2->setObjectName(QStringLiteral("cxButton2"));

  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(4, 4, 4, 4);
  bar->addWidget(Panel2);
  bar->addWidget(Panel3);
  bar->addStretch();
  bar->addWidget(cxButton1);
  bar->addWidget(cxButton2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Grid, 1);
  layout->addWidget(Panel4);
  layout->addWidget(DrawGrid1);
  layout->addWidget(Panel1);
  resize(447, 352);

  // Choosing follows the selection (clicks and arrow keys), not the current cell, which a view
  // sets by itself when it gets the focus.
  connect(Grid, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(Grid); });
  connect(Grid, &QTableWidget::cellDoubleClicked, this, &TSymbolForm::GridDblClick);
  connect(DrawGrid1, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(DrawGrid1); });
  connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this, &TSymbolForm::DrawGrid1DblClick);
  connect(cxButton1, &QPushButton::clicked, this, &TSymbolForm::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TSymbolForm::cxButton2Click);
}

// The global is cleared only if it points to this form.
TSymbolForm::~TSymbolForm() {
  if (SymbolForm == this) SymbolForm = nullptr;
}

// For example, row 2, column 3 gives index 33. An index past the list, or a cell out of range,
// gives 0, which callers treat as an empty cell.
int TSymbolForm::gridCode(int row, int column) const {
  if (row < 0 || column < 0 || column >= kColumns) return 0;
  const size_t index = size_t(row) * kColumns + size_t(column);
  return index < ar1.size() ? ar1[index] : 0;
}

void TSymbolForm::selectionChanged(QTableWidget* table) {
  const QModelIndexList selected = table->selectionModel()->selectedIndexes();
  // An empty selection, such as after clearSelection, chooses nothing.
  if (selected.isEmpty()) return;
  if (table == Grid)
    GridSelectCell(selected.first().row(), selected.first().column());
  else
    DrawGrid1SelectCell(selected.first().row(), selected.first().column());
}

void TSymbolForm::GridSelectCell(int row, int column) { choose(gridCode(row, column)); }

void TSymbolForm::DrawGrid1SelectCell(int row, int column) {
  // An empty place in the recent row holds 0, which choose ignores.
  if (row == 0 && column >= 0 && column < kColumns) choose(ar[size_t(column)]);
}

void TSymbolForm::GridDblClick(int row, int column) {
  // The emptiness check comes first, so double-clicking an empty cell neither chooses nor inserts.
  if (gridCode(row, column) == 0) return;
  GridSelectCell(row, column);
  cxButton1Click();
}

void TSymbolForm::DrawGrid1DblClick(int row, int column) {
  if (row != 0 || column < 0 || column >= kColumns || ar[size_t(column)] == 0) return;
  DrawGrid1SelectCell(row, column);
  cxButton1Click();
}

void TSymbolForm::choose(int code) {
  // The same low 16 bits that charText keeps: 0 and 65536 are both ignored.
  if ((code & 0xFFFF) == 0) return;
  curi = code;
  Panel2->setText(charText(code));
  Panel3->setText(QString::number(code));
}

// A code already in the row is ignored, and its place is kept. Otherwise it fills the first empty
// place. When the row is full, the oldest code is dropped; for example, c0..c14 plus x gives
// c1..c14, x.
void TSymbolForm::remember(int code) {
  if (std::find(ar.begin(), ar.end(), code) != ar.end()) return;
  auto empty = std::find(ar.begin(), ar.end(), 0);
  if (empty != ar.end()) {
    *empty = code;
    return;
  }
  std::rotate(ar.begin(), ar.begin() + 1, ar.end());
  ar.back() = code;
}

void TSymbolForm::fillRecentRow() {
  for (int column = 0; column < kColumns; ++column) {
    const int code = ar[size_t(column)];
    // takeItem returns null for a cell that already has no item, and deleting null does nothing.
    if (code == 0)
      delete DrawGrid1->takeItem(0, column);
    else
      DrawGrid1->setItem(0, column, characterItem(code));
  }
}

// The owner's top-level window still reports its focus widget while this tool window is active.
// Without an owner there is no target.
QWidget* TSymbolForm::target() const { return owner_ ? owner_->window()->focusWidget() : nullptr; }

void TSymbolForm::cxButton1Click() {
  if (curi == 0) return;
  // The code is remembered and Ok1 is set even when no editor takes the text.
  remember(curi);
  fillRecentRow();
  Ok1 = true;

  // Typing into the editor directly keeps it a user edit (its change signals fire as for a
  // paste) without handing the focus back and forth.
  QWidget* ACtrl = target();
  const QString text = charText(curi);
  std::function<void()> insert;
  if (auto* line = qobject_cast<QLineEdit*>(ACtrl); line && !line->isReadOnly())
    insert = [line, text] { line->insert(text); };
  else if (auto* memo = qobject_cast<QTextEdit*>(ACtrl); memo && !memo->isReadOnly())
    insert = [memo, text] { memo->insertPlainText(text); };
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(ACtrl); plain && !plain->isReadOnly())
    insert = [plain, text] { plain->insertPlainText(text); };
  // With no editable target, the clipboard keeps what it had.
  if (!insert) return;
  QGuiApplication::clipboard()->setText(text);
  insert();
}

void TSymbolForm::cxButton2Click() {
  // With the choice reset, closeEvent clears the labels and both selections.
  curi = 0;
  close();
}

void TSymbolForm::closeEvent(QCloseEvent* event) {
  // A choice survives closing only if some insert has happened on this form, because Ok1 stays set
  // once raised.
  if (curi != 0 && !Ok1) curi = 0;
  if (curi == 0) {
    // Show no choice that "Вставить" would not insert; the next click chooses anew.
    Panel2->clear();
    Panel3->clear();
    Grid->clearSelection();
    DrawGrid1->clearSelection();
  }
  event->accept();
}

void TSymbolForm::keyPressEvent(QKeyEvent* event) {
  // Esc acts like the close button, and other keys go to the base class.
  if (event->key() == Qt::Key_Escape) {
    cxButton2Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

TSymbolForm* ShowSymbolForm(QWidget* mainWindow) {
  // On later calls mainWindow is ignored: the existing form keeps its owner and position.
  if (!SymbolForm) {
    SymbolForm = new TSymbolForm(mainWindow);
    // For example, with the frame centred at (500,400) and the 447 by 352 form centred at
    // (223,175), the form's top-left goes to (277,225).
    if (mainWindow) SymbolForm->move(mainWindow->window()->frameGeometry().center() - SymbolForm->rect().center());
  }
  SymbolForm->show();
  SymbolForm->raise();
  SymbolForm->activateWindow();
  return SymbolForm;
}

}  // namespace kelpo
