/*
 * Drives the symbol picker with real mouse and key events, over a window holding a line editor, a
 * memo and a button. The fixture opens the picker with ShowSymbolForm and finds its character grid
 * and recent-characters row by object name. Helpers click cells by list index, press the insert
 * button, and read the clipboard and the recent row. The tests cover the characters listed,
 * insertion into whichever control has focus, the recent row's order and limit, empty cells,
 * closing and reopening, and the picker's lifetime.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/symbolform.h"

namespace kelpo {
namespace {

// U+00A9, which the Panel3 label shows in decimal as 169.
constexpr int kCopyright = 0xA9;

// A stand-in for the main window: a line editor, a memo and a button, the line editor focused;
// the picker opened over it.
class SymbolPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    edit = new QLineEdit(QStringLiteral("Фонд 12, опись 3"), &window);
    memo = new QTextEdit(&window);
    memo->setPlainText(QStringLiteral("первая\nвторая"));
    button = new QPushButton(QStringLiteral("Кнопка"), &window);
    layout->addWidget(edit);
    layout->addWidget(memo);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    edit->setFocus();
    // Seeds the clipboard with known text, so tests can tell whether an insert wrote to it or left
    // it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    picker = ShowSymbolForm(&window);
    grid = picker->findChild<QTableWidget*>(QStringLiteral("Grid"));
    recent = picker->findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(recent, nullptr);
  }

  // Scrolls first so the cell's centre lies inside the viewport where the click lands. With twice
  // set, the plain click is followed by the sequence Qt produces for a double click.
  static void clickCell(QTableWidget* table, int row, int column, bool twice = false) {
    table->scrollTo(table->model()->index(row, column));
    const QPoint at = table->visualRect(table->model()->index(row, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    if (!twice) return;
    // The second press of a double click arrives as a press and a double-click event.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
  }
  // Looks up code in the picker's sorted list and clicks its cell; the grid lays the list out row
  // by row, so index i sits at row i / kColumns, column i % kColumns.
  void clickCharacter(int code) {
    const auto& codes = picker->Characters();
    const auto found = std::find(codes.begin(), codes.end(), code);
    ASSERT_NE(found, codes.end()) << code;
    const int index = int(found - codes.begin());
    clickCell(grid, index / TSymbolForm::kColumns, index % TSymbolForm::kColumns);
  }
  void clickInsert() {
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cxButton1")), Qt::LeftButton);
  }
  QString clipboard() const { return QGuiApplication::clipboard()->text(); }
  std::vector<int> recentCodes() const { return {picker->Recent().begin(), picker->Recent().end()}; }
  // The expected recent row: the given codes from the left, then zeros up to kColumns, with zero
  // marking an empty place.
  static std::vector<int> row(std::initializer_list<int> codes) {
    std::vector<int> result(codes);
    result.resize(TSymbolForm::kColumns, 0);
    return result;
  }

  // Parent of every control the fixture makes; its destruction after each test also ends the
  // picker, as the lifetime test checks.
  QWidget window;
  QLineEdit* edit = nullptr;
  QTextEdit* memo = nullptr;
  QPushButton* button = nullptr;
  TSymbolForm* picker = nullptr;
  QTableWidget* grid = nullptr;
  QTableWidget* recent = nullptr;
};

TEST_F(SymbolPicker, ListsTheCharactersTheEditorsFontHas) {
  const auto& codes = picker->Characters();
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  for (int code : {int('A'), int('&'), kCopyright, 0x416 /* Ж */, 0x2116 /* № */})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  for (int code : {0, 0x0D, 0x4E00 /* CJK, not in the font */, 0xD800})
    EXPECT_EQ(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  // With size / kColumns + 1 rows, the last cell of the last row always lies past the final
  // character, whether or not the count divides evenly; the empty-cell test clicks there.
  EXPECT_EQ(grid->rowCount(), int(codes.size()) / TSymbolForm::kColumns + 1);
  EXPECT_EQ(grid->item(0, 0)->text(), QString(QChar(char16_t(codes[0]))));
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Таблица символов"));
}

TEST_F(SymbolPicker, InsertsAtTheCaretOfTheFocusedLineEditorReplacingTheSelection) {
  // The insert must replace the selected "12" at positions 5 and 6 and leave the caret at 6, just
  // after the ©.
  edit->setSelection(5, 2);  // "12"
  clickCharacter(kCopyright);
  EXPECT_EQ(picker->Chosen(), kCopyright);
  EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("Panel2"))->text(), QStringLiteral("©"));
  EXPECT_EQ(picker->findChild<QLabel*>(QStringLiteral("Panel3"))->text(), QStringLiteral("169"));
  clickInsert();

  EXPECT_EQ(edit->text(), QStringLiteral("Фонд ©, опись 3"));
  EXPECT_EQ(edit->cursorPosition(), 6);
  EXPECT_EQ(clipboard(), QStringLiteral("©"));
  EXPECT_EQ(recentCodes(), row({kCopyright}));
  EXPECT_EQ(recent->item(0, 0)->text(), QStringLiteral("©"));
  EXPECT_TRUE(picker->isVisible());
}

TEST_F(SymbolPicker, InsertsIntoTheFocusedMemoByDoubleClick) {
  memo->setFocus();
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(6);  // end of the first line
  memo->setTextCursor(cursor);
  const auto& codes = picker->Characters();
  const int index = int(std::find(codes.begin(), codes.end(), kCopyright) - codes.begin());
  // A double click on a grid cell inserts at once, without the insert button.
  clickCell(grid, index / TSymbolForm::kColumns, index % TSymbolForm::kColumns, true);

  EXPECT_EQ(memo->toPlainText(), QStringLiteral("первая©\nвторая"));
  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3"));
  EXPECT_EQ(recentCodes(), row({kCopyright}));
}

TEST_F(SymbolPicker, RecentRowKeepsEachCharacterOnceAndDropsTheOldest) {
  clickCharacter(kCopyright);
  clickInsert();
  clickInsert();
  EXPECT_EQ(recentCodes(), row({kCopyright}));
  // The second insert adds © to the text again but not a second time to the recent row.
  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3©©"));

  // Sixteen different characters: the first one drops out, the last stands at the right end.
  std::vector<int> inserted{kCopyright};
  // Walks the list from index 40, skipping © if it falls there, until sixteen distinct characters
  // are in; the expected row is everything inserted after ©.
  for (int i = 0; inserted.size() < 16; ++i) {
    const int code = picker->Characters()[size_t(40 + i)];
    if (code == kCopyright) continue;
    picker->GridSelectCell((40 + i) / TSymbolForm::kColumns, (40 + i) % TSymbolForm::kColumns);
    clickInsert();
    inserted.push_back(code);
  }
  EXPECT_EQ(recentCodes(), std::vector<int>(inserted.begin() + 1, inserted.end()));

  // A character chosen from the recent row keeps its place there.
  clickCell(recent, 0, 3);
  EXPECT_EQ(picker->Chosen(), inserted[4]);
  clickInsert();
  EXPECT_EQ(recentCodes(), std::vector<int>(inserted.begin() + 1, inserted.end()));
  EXPECT_TRUE(edit->text().endsWith(QString(QChar(char16_t(inserted[4])))));
}

TEST_F(SymbolPicker, EmptyCellsAndNoChoiceInsertNothing) {
  const int lastRow = grid->rowCount() - 1;
  clickCell(grid, lastRow, TSymbolForm::kColumns - 1);  // past the last character
  EXPECT_EQ(picker->Chosen(), 0);
  clickCell(recent, 0, 5);  // an empty place of the recent row
  EXPECT_EQ(picker->Chosen(), 0);
  clickInsert();
  // A double click on the empty cell must insert nothing either.
  clickCell(grid, lastRow, TSymbolForm::kColumns - 1, true);

  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3"));
  EXPECT_EQ(clipboard(), QStringLiteral("прежнее"));
  EXPECT_EQ(recentCodes(), row({}));
  EXPECT_TRUE(picker->findChild<QLabel*>(QStringLiteral("Panel2"))->text().isEmpty());

  // A choice made before survives a click on an empty cell, and a double click there inserts
  // nothing.
  clickCharacter(kCopyright);
  clickCell(grid, lastRow, TSymbolForm::kColumns - 1, true);
  EXPECT_EQ(picker->Chosen(), kCopyright);
  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3"));
}

TEST_F(SymbolPicker, OtherFocusedControlsGetNothingAndTheClipboardStays) {
  // A button takes no text, so this insert changes nothing; the second insert targets the same
  // editor made read-only.
  button->setFocus();
  clickCharacter(kCopyright);
  clickInsert();
  edit->setReadOnly(true);
  edit->setFocus();
  clickInsert();

  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("первая\nвторая"));
  EXPECT_EQ(clipboard(), QStringLiteral("прежнее"));
}

TEST_F(SymbolPicker, ClosingForgetsTheChoiceAndTheSameWindowComesBack) {
  clickCharacter(kCopyright);
  clickInsert();
  clickCharacter('A');
  // Esc closes the picker by hiding it; the pointer comparison below shows the object survives.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->Chosen(), 0);

  // Reopening returns the same object with its recent row kept. The insert that follows still adds
  // ©, although Chosen() was reset at close.
  EXPECT_EQ(ShowSymbolForm(&window), picker);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_EQ(recentCodes(), row({kCopyright}));
  clickInsert();
  EXPECT_EQ(edit->text(), QStringLiteral("Фонд 12, опись 3©"));

  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cxButton2")), Qt::LeftButton);
  EXPECT_FALSE(picker->isVisible());
}

TEST(SymbolPickerLifetime, IsFreedWithItsOwnerWindow) {
  {
    QWidget window;
    // ShowSymbolForm returns the global SymbolForm; once the owner window leaves scope, the global
    // is null again.
    EXPECT_EQ(ShowSymbolForm(&window), SymbolForm);
    EXPECT_NE(SymbolForm, nullptr);
  }
  EXPECT_EQ(SymbolForm, nullptr);
}

}  // namespace
}  // namespace kelpo
