// The list frame as the user meets it, on the catalogue cards of a real job file: the buttons
// over the list's situations, paging, sorting on the server by a header click, Enter, Delete,
// Clear, Refresh and the export of the grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/patternlabel.h"
#include "frames/basetableframe.h"
#include "frames/framefixture.h"
#include "frames/gridview.h"
#include "platform/db/datasetmodel.h"
#include "support/scripteddialogs.h"
#include "support/testpaths.h"

namespace kelpo::test {
namespace {

class TableFrameTest : public FrameDbTest {
 protected:
  void SetUp() override {
    FrameDbTest::SetUp();
    if (HasFatalFailure()) return;
    TBaseTableFrame::SetReportWindowRunner(nullptr);
  }
  void TearDown() override {
    TBaseTableFrame::SetReportWindowRunner(nullptr);
    FrameDbTest::TearDown();
  }

  // The card list with a few columns, shown.
  template <typename Frame = TBaseTableFrame>
  Frame* ShowList() {
    auto* frame = new Frame(window_.get());
    frame->setGeometry(0, 0, 800, 500);
    frame->Table->AddColumn(QStringLiteral("DNOM"), QStringLiteral("Дело"));
    frame->Table->AddColumn(QStringLiteral("PRIM"), QStringLiteral("Примечание"));
    frame->SetDataSet(&dm_->Docs, &dm_->DSDocs);
    window_->show();
    frame->ShowFrame();
    frame->show();
    list = frame;
    return frame;
  }
  void Click(const char* name) { QTest::mouseClick(list->findChild<QPushButton*>(name), Qt::LeftButton); }
  void ClickHeader(int column) {
    QHeaderView* header = list->Table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, 5));
  }
  // The column's texts, top to bottom, as the grid shows them.
  QStringList Column(int column) {
    QStringList texts;
    const QAbstractItemModel* model = list->Table->model();
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r, column).data().toString();
    return texts;
  }
  QString Enabled() {
    QString flags;
    for (QPushButton* b : {list->FirstBtn, list->PrevPageBtn, list->NextPageBtn, list->LastBtn, list->AppendBtn,
                           list->DelBtn, list->RefreshBtn, list->ClearBtn, list->ExportBtn})
      flags += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
  }
  // The card list over a thousand cards of one fond, card i numbered i.
  void ShowThousandCards() {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM) "
                        "with recursive n as (select 1 i from rdb$database union all select i + 1 from n where i < 1000) "
                        "select gen_uuid(), 0, 1, i, 'к' || i from n"));
    dm_->Docs.Reopen();
    ShowList();
  }
  QString Cards() { return ReadBack(QStringLiteral("select count(*) from KATALOG where KTYPE = 0")); }

  TBaseTableFrame* list = nullptr;
};

TEST_F(TableFrameTest, ButtonsAndStatusLineFollowTheList) {
  for (int i = 1; i <= 3; ++i) AddCard(i, i, QStringLiteral("'к%1'").arg(i));
  dm_->Docs.Reopen();
  ShowList();
  struct Case {
    const char* situation;
    std::function<void()> act;
    const char* enabled;  // First PrevPage NextPage Last Append Del Refresh Clear Export
    const char* recn;
    const char* count;
  };
  const Case cases[] = {
      {"first row", [] {}, "001111111", "1", "3"},
      {"last row", [this] { Click("LastBtn"); }, "110011111", "3", "3"},
      {"closed", [this] { dm_->Docs.Close(); }, "000000100", "", "0"},
      {"empty",
       [this] {
         Exec(QStringLiteral("delete from KATALOG"));
         dm_->Docs.Reopen();
       },
       "000010000", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    c.act();
    list->ExecuteQuery();
    list->UpdateButtons();
    EXPECT_EQ(Enabled(), QLatin1String(c.enabled));
    EXPECT_EQ(StatusParam(list->SLabel, "recn"), QLatin1String(c.recn));
    EXPECT_EQ(StatusParam(list->SLabel, "count"), QLatin1String(c.count));
  }
}

TEST_F(TableFrameTest, GridFetchesInPortionsAndPagesByTheVisibleRows) {
  for (int i = 1; i <= 120; ++i) AddCard(i, i, QStringLiteral("'к%1'").arg(i));
  dm_->Docs.Reopen();
  ShowList();
  // The grid lays itself out and asks for the rows it shows: one portion after the first row.
  ASSERT_TRUE(QTest::qWaitFor([this] { return list->Table->model()->rowCount() > 1; }, 5000));
  EXPECT_EQ(list->Table->model()->rowCount(), 1 + TGridView::kPortion);
  EXPECT_EQ(StatusParam(list->SLabel, "count"), QStringLiteral("120"));

  const int page = list->Table->VisibleRowCount();
  ASSERT_GT(page, 1);
  Click("NextPageBtn");
  Click("NextPageBtn");
  EXPECT_EQ(dm_->Docs.RecNo(), 1 + 2 * page);
  EXPECT_EQ(list->Table->currentIndex().row(), 2 * page);
  Click("PrevPageBtn");
  EXPECT_EQ(dm_->Docs.RecNo(), 1 + page);

  Click("LastBtn");
  EXPECT_EQ(list->Table->model()->rowCount(), 120);
  EXPECT_EQ(StatusParam(list->SLabel, "recn"), QStringLiteral("120"));
  EXPECT_EQ(list->Table->currentIndex().row(), 119);
  Click("FirstBtn");
  EXPECT_EQ(StatusParam(list->SLabel, "recn"), QStringLiteral("1"));
}

// Only the rows in view are fitted to their texts: going to the end of a long list lays out
// the rows it shows there, not every row it fetched on the way; a long note shows whole.
TEST_F(TableFrameTest, RowsAreFittedAsTheyComeIntoView) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM) "
                      "with recursive n as (select 1 i from rdb$database union all select i + 1 from n where i < 600) "
                      "select gen_uuid(), 0, 1, i, 'Примечание к карточке номер ' || i || ', длинное, в несколько "
                      "строк: о переписке, фотографиях и документах семьи за многие годы' from n"));
  dm_->Docs.Reopen();
  ShowList();
  TGridView* grid = list->Table;
  QCoreApplication::processEvents();
  const int oneLine = grid->verticalHeader()->defaultSectionSize();
  EXPECT_GT(grid->rowHeight(0), oneLine);
  Click("LastBtn");
  QCoreApplication::processEvents();
  ASSERT_EQ(grid->model()->rowCount(), 600);
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 599);
  EXPECT_GT(grid->rowHeight(599), oneLine);
  EXPECT_EQ(grid->rowHeight(300), oneLine);  // never shown, never laid out
  // The rows shown hold their whole texts.
  const QModelIndex last = grid->model()->index(599, 1);
  QStyleOptionViewItem option;
  option.initFrom(grid);
  option.rect = grid->visualRect(last);
  option.features |= QStyleOptionViewItem::WrapText;
  const QRect needed = grid->fontMetrics().boundingRect(QRect(0, 0, option.rect.width() - 8, 10000), Qt::TextWordWrap,
                                                        last.data().toString());
  EXPECT_LE(needed.height(), grid->rowHeight(599));
}

// A record typed in the form while the list is hidden behind it: the list fits its row when
// it shows again, not on every field typed.
TEST_F(TableFrameTest, ARowChangedWhileTheListIsHiddenIsFittedWhenItShows) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM) values (gen_uuid(), 0, 1, 1, 'к1')"));
  dm_->Docs.Reopen();
  ShowList();
  TGridView* grid = list->Table;
  QCoreApplication::processEvents();
  const int oneLine = grid->rowHeight(0);
  list->hide();
  dm_->Docs.Edit();
  dm_->Docs.FieldByName("PRIM").SetAsString(QStringLiteral("первая\nвторая\nтретья\nчетвёртая"));
  EXPECT_EQ(grid->rowHeight(0), oneLine);
  dm_->Docs.Post();
  list->show();
  QCoreApplication::processEvents();
  EXPECT_GT(grid->rowHeight(0), oneLine + 2 * grid->fontMetrics().lineSpacing());  // four lines
}

// A list longer than the rows fetched so far can be walked to its end: the scroll bar covers
// every record, and dragging it, paging and Ctrl+End fetch what they reach.
TEST_F(TableFrameTest, EveryRecordCanBeReachedPastTheRowsFetched) {
  ShowThousandCards();
  TGridView* grid = list->Table;
  QScrollBar* bar = grid->verticalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() > 1; }, 5000));
  QCoreApplication::processEvents();  // the grid's delayed layout
  ASSERT_LT(grid->model()->rowCount(), 1000);
  const int page = grid->VisibleRowCount();
  EXPECT_NEAR(bar->maximum(), 1000 - page, 1);  // the records, not the rows fetched

  // Dragging the thumb: the rows it reaches are fetched and shown, and the thumb stays put.
  for (int value : {500, bar->maximum()}) {
    SCOPED_TRACE(value);
    const int maximum = bar->maximum();
    bar->setValue(value);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(bar->maximum(), maximum);
    EXPECT_GE(grid->model()->rowCount(), value + page);
    EXPECT_FALSE(grid->model()->index(value + page - 1, 1).data().toString().isEmpty());
    if (value < maximum) EXPECT_EQ(grid->rowAt(0), value);
  }
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 999);  // at the bottom: the last record
  EXPECT_EQ(grid->model()->rowCount(), 1000);

  // Paging down from the top walks on past the first portions.
  dm_->Docs.Reopen();
  ASSERT_LT(grid->model()->rowCount(), 1000);
  grid->setFocus();
  const int pages = 3 * TGridView::kPortion / page + 1;
  for (int i = 0; i < pages; ++i) QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_GT(dm_->Docs.RecNo(), 3 * TGridView::kPortion);
  EXPECT_EQ(grid->currentIndex().row() + 1, dm_->Docs.RecNo());

  // Ctrl+End goes to the last record, as "В конец списка" does.
  dm_->Docs.Reopen();
  ASSERT_LT(grid->model()->rowCount(), 1000);
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(dm_->Docs.RecNo(), 1000);
  EXPECT_EQ(grid->currentIndex().row(), 999);
  list->UpdateButtons();
  EXPECT_EQ(StatusParam(list->SLabel, "recn"), QStringLiteral("1000"));
}

// A record saved at the end of a long list stands past the rows not read yet: the list shows
// it with its number in the list, the rows it shows are the list's own in turn, and scrolling up
// from there, or going to the end, keeps to the list's order.
TEST_F(TableFrameTest, ARecordSavedAtTheEndShowsThereWithTheListsNumbers) {
  ShowThousandCards();
  TGridView* grid = list->Table;
  db::Dataset& cards = dm_->Docs;
  ASSERT_TRUE(QTest::qWaitFor([&] { return cards.KnownRecordCount() == 1000; }, 10000));
  // Each row shown: its number in the list and its card (card i has number i, the cards saved
  // at the end aside).
  auto shownInOrder = [&] {
    QCoreApplication::processEvents();
    const int first = grid->rowAt(0);
    const int last = grid->rowAt(grid->viewport()->height() - 2);
    if (first < 0 || last < first) return testing::AssertionFailure() << "no rows shown";
    for (int r = first; r <= last; ++r) {
      const int number = grid->model()->headerData(r, Qt::Vertical).toInt();
      const int dnom = grid->model()->index(r, 0).data().toInt();
      const int expected = r == first ? number : grid->model()->headerData(first, Qt::Vertical).toInt() + (r - first);
      if (number != expected || (dnom != number && dnom < 5000))
        return testing::AssertionFailure() << "row " << r << ": number " << number << ", card " << dnom;
    }
    return testing::AssertionSuccess();
  };

  list->hide();  // typed in the form, the list behind it
  cards.Insert();
  cards.FieldByName("FNOM").SetValue(1);
  cards.FieldByName("DNOM").SetValue(5000);
  cards.Post();
  ASSERT_GT(cards.GapRows(), 0) << "the rows between were read";
  list->show();
  EXPECT_TRUE(shownInOrder());
  const QModelIndex current = grid->currentIndex();
  EXPECT_EQ(current.row(), cards.CurrentRow());
  EXPECT_EQ(grid->model()->headerData(current.row(), Qt::Vertical).toInt(), 1001);
  EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(current).center())) << "the new record is out of view";

  // Up from there: the rows in front are read, and the view stays beside the rows it showed.
  const int topNumber = grid->model()->headerData(grid->rowAt(0), Qt::Vertical).toInt();
  QScrollBar* bar = grid->verticalScrollBar();
  for (int step = 0; step < 60 && cards.GapRows() > 0; ++step) bar->setValue(bar->value() - 1);
  EXPECT_EQ(cards.GapRows(), 0);
  EXPECT_TRUE(shownInOrder());
  EXPECT_LT(grid->model()->headerData(grid->rowAt(0), Qt::Vertical).toInt(), topNumber);
  EXPECT_GT(grid->model()->headerData(grid->rowAt(0), Qt::Vertical).toInt(), topNumber - 60);

  // Down to the rows not read in front of a tail, and "В конец списка" from the top.
  for (const bool toEnd : {false, true}) {
    SCOPED_TRACE(toEnd ? "to the end" : "paging down");
    Click("RefreshBtn");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards.KnownRecordCount() == (toEnd ? 1002 : 1001); }, 10000));
    cards.Insert();
    cards.FieldByName("FNOM").SetValue(1);
    cards.FieldByName("DNOM").SetValue(toEnd ? 5002 : 5001);
    cards.Post();
    ASSERT_GT(cards.GapRows(), 0);
    const int before = cards.RowsBeforeGap();
    if (toEnd) {
      bar->setValue(0);
      Click("LastBtn");
      EXPECT_EQ(cards.RecNo(), 1003);
      EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex()).center()));
    } else {
      bar->setValue(before - grid->VisibleRowCount() - 2);
      for (int step = 0; step < 5; ++step) bar->setValue(bar->value() + 1);
      EXPECT_GT(cards.RowsBeforeGap(), before) << "the rows coming into view were not read";
      EXPECT_TRUE(shownInOrder());
    }
  }
}

// The row numbers while the thumb is held and dragged past the rows fetched: every step that
// fetches leaves the number column painted from the rows now laid out, each number beside its
// row, over several openings of the list.
TEST_F(TableFrameTest, RowNumbersStayBesideTheirRowsWhileADragFetches) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, DNOM, PRIM) "
                      "with recursive n as (select 1 i from rdb$database union all select i + 1 from n where i < 300) "
                      "select gen_uuid(), 0, 1, i, iif(mod(i, 7) = 0, 'к' || i || ascii_char(10) || 'вторая строка', 'к' || i) "
                      "from n"));
  ShowList();
  TGridView* grid = list->Table;
  QHeaderView* numbers = grid->verticalHeader();
  QScrollBar* bar = grid->verticalScrollBar();
  // What the window shows of the number column, against the column painted anew.
  auto shownMatchesPainted = [&] {
    const QPoint at = numbers->viewport()->mapTo(window_.get(), QPoint(0, 0));
    const QSize size = numbers->viewport()->size() - QSize(1, 0);  // the border column is drawn by the view
    const QImage shown = window_->screen()
                             ->grabWindow(window_->winId(), at.x(), at.y(), size.width(), size.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage painted = numbers->viewport()->grab(QRect(QPoint(0, 0), size)).toImage().convertToFormat(QImage::Format_RGB32);
    return shown.size() == painted.size() && shown == painted;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    dm_->Docs.Reopen();
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->model()->rowCount() > 1; }, 5000));
    QCoreApplication::processEvents();
    ASSERT_LT(grid->model()->rowCount(), 300);
    bar->setSliderDown(true);
    for (int value = 2 + round; value < bar->maximum(); value += 11 + 3 * round) {
      SCOPED_TRACE(value);
      bar->setSliderPosition(value);
      QCoreApplication::processEvents();
      const int height = grid->viewport()->height();
      for (int y : {2, height / 2, height - 3}) {
        const int row = grid->rowAt(y);
        if (row >= 0) {
          EXPECT_EQ(numbers->logicalIndexAt(y), row) << y;
        }
      }
      EXPECT_TRUE(shownMatchesPainted());
      if (HasFailure()) break;
    }
    bar->setSliderDown(false);
  }
}

TEST_F(TableFrameTest, SelectedRowIsDrawnInTheListColour) {
  for (int i = 1; i <= 3; ++i) AddCard(i, i, QStringLiteral("'к'"));
  dm_->Docs.Reopen();
  ShowList();
  dm_->Docs.Next();
  const QImage shot = list->Table->viewport()->grab().toImage();
  const int x = list->Table->columnViewportPosition(1) + list->Table->columnWidth(1) - 4;
  const auto colourOfRow = [&](int row) {
    return shot.pixelColor(x * shot.width() / list->Table->viewport()->width(),
                           (list->Table->rowViewportPosition(row) + 3) * shot.height() / list->Table->viewport()->height());
  };
  EXPECT_EQ(colourOfRow(1), TGridView::kSelectedRowColour);
  EXPECT_NE(colourOfRow(0), TGridView::kSelectedRowColour);
}

TEST_F(TableFrameTest, HeaderClicksSortOnTheServerKeepingTheFilterLines) {
  AddCard(1, 1, QStringLiteral("'б'"));
  AddCard(2, 2, QStringLiteral("'в'"));
  AddCard(3, 3, QStringLiteral("'а'"));
  QStringList& select = dm_->Docs.SelectSQL();
  select[13] = QStringLiteral(" and k.FNOM > 0");
  select[14] = QStringLiteral(" and k.DNOM < 10");
  dm_->Docs.Reopen();
  ShowList();

  ClickHeader(1);
  EXPECT_EQ(Column(1), QStringList({"а", "б", "в"}));
  EXPECT_EQ(select.size(), 16);
  EXPECT_EQ(select[13], QStringLiteral(" and k.FNOM > 0"));
  EXPECT_EQ(select[14], QStringLiteral(" and k.DNOM < 10"));
  EXPECT_EQ(dm_->Docs.OrderClause(), QStringLiteral("PRIM"));
  EXPECT_EQ(list->Table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

  ClickHeader(1);
  EXPECT_EQ(Column(1), QStringList({"в", "б", "а"}));
  EXPECT_EQ(dm_->Docs.OrderClause(), QStringLiteral("PRIM desc"));
  EXPECT_EQ(select[13], QStringLiteral(" and k.FNOM > 0"));
  EXPECT_EQ(select[14], QStringLiteral(" and k.DNOM < 10"));
  EXPECT_EQ(list->Table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  ClickHeader(0);
  EXPECT_EQ(Column(0), QStringList({"1", "2", "3"}));

  list->LockOrder = true;
  ClickHeader(1);
  EXPECT_EQ(dm_->Docs.OrderClause(), QStringLiteral("DNOM"));
  EXPECT_EQ(list->Table->SortColumn(), 0);
  EXPECT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(QLatin1Char('|')).toStdString();
}

// A list whose clause for a column the server cannot sort by.
class BadSortList : public TBaseTableFrame {
 public:
  using TBaseTableFrame::TBaseTableFrame;
  QString GridFieldToSortField(const QString& Field, bool Desc) override {
    return Field == QLatin1String("PRIM") ? QStringLiteral("NO_SUCH_COLUMN") : TBaseTableFrame::GridFieldToSortField(Field, Desc);
  }
};

TEST_F(TableFrameTest, ASortTheServerRefusesIsReportedAndThePreviousOrderComesBack) {
  AddCard(1, 2, QStringLiteral("'а'"));
  AddCard(2, 1, QStringLiteral("'б'"));
  dm_->Docs.Reopen();
  ShowList<BadSortList>();
  ClickHeader(0);
  ASSERT_EQ(dm_->Docs.OrderClause(), QStringLiteral("DNOM"));

  ClickHeader(1);
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_TRUE(TestDialogs().shown[0].text.contains(QStringLiteral("NO_SUCH_COLUMN")));
  EXPECT_TRUE(TestDialogs().shown[0].text.endsWith(QStringLiteral("\nОшибка сортировки списка!")));
  EXPECT_EQ(dm_->Docs.OrderClause(), QStringLiteral("DNOM"));
  EXPECT_TRUE(dm_->Docs.Active());
  EXPECT_EQ(Column(0), QStringList({"1", "2"}));
  EXPECT_EQ(list->Table->SortColumn(), 0);
  EXPECT_EQ(list->Table->horizontalHeader()->sortIndicatorSection(), 0);
}

TEST_F(TableFrameTest, EnterStandsForADoubleClickOnTheRow) {
  AddCard(1, 1, QStringLiteral("'а'"));
  dm_->Docs.Reopen();
  ShowList();
  QTest::keyClick(list->Table, Qt::Key_Return);  // no handler: nothing happens

  std::vector<QObject*> senders;
  list->Table->OnDblClick = [&](QObject* sender) { senders.push_back(sender); };
  QTest::keyClick(list->Table, Qt::Key_Return);
  QTest::keyClick(list->Table, Qt::Key_Enter);
  const QRect cell = list->Table->visualRect(list->Table->model()->index(0, 1));
  QTest::mouseClick(list->Table->viewport(), Qt::LeftButton, {}, cell.center());  // the first click of two
  QTest::mouseDClick(list->Table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(senders, (std::vector<QObject*>{nullptr, nullptr, list->Table}));
}

TEST_F(TableFrameTest, DeleteAndClearAskAndRemoveOnlyOnYes) {
  for (int i = 1; i <= 4; ++i) AddCard(i, i, QStringLiteral("'к'"));
  dm_->Docs.Reopen();
  ShowList();
  dm_->Docs.Next();

  TestDialogs().answer(mbNo);
  Click("DelBtn");
  EXPECT_EQ(Cards(), QStringLiteral("4"));
  TestDialogs().answer(mbYes);
  Click("DelBtn");
  EXPECT_EQ(Cards(), QStringLiteral("3"));
  EXPECT_EQ(ReadBack(QStringLiteral("select count(*) from KATALOG where DNOM = 2")), QStringLiteral("0"));
  EXPECT_EQ(StatusParam(list->SLabel, "count"), QStringLiteral("3"));

  TestDialogs().answer(mbNo);
  Click("ClearBtn");
  EXPECT_EQ(Cards(), QStringLiteral("3"));
  TestDialogs().answer(mbYes);
  Click("ClearBtn");  // from the second row: the rows before it go too
  EXPECT_EQ(Cards(), QStringLiteral("0"));
  EXPECT_EQ(StatusParam(list->SLabel, "count"), QStringLiteral("0"));

  ASSERT_EQ(TestDialogs().shown.size(), 4u);
  EXPECT_EQ(TestDialogs().shown[0].text, QStringLiteral("Удалить?"));
  EXPECT_EQ(TestDialogs().shown[2].text, QStringLiteral("Удалить все записи?"));
  for (const ShownDialog& d : TestDialogs().shown) {
    EXPECT_EQ(d.type, MsgType::Confirmation);
    EXPECT_EQ(d.buttons, mbYes | mbNo);
  }
}

TEST_F(TableFrameTest, RefreshRereadsTheListAndRecounts) {
  AddCard(1, 1, QStringLiteral("'а'"));
  dm_->Docs.Reopen();
  ShowList();
  AddCard(2, 2, QStringLiteral("'б'"));
  Click("RefreshBtn");
  EXPECT_EQ(Column(1), QStringList({"а", "б"}));
  EXPECT_EQ(StatusParam(list->SLabel, "count"), QStringLiteral("2"));
}

TEST_F(TableFrameTest, ExportWritesTheGridAsAnEscapedXhtmlTable) {
  AddCard(1, 7, QStringLiteral("'<без названия>'"), QStringLiteral("'а'"), QStringLiteral("'1-2'"));
  AddCard(2, 12, QStringLiteral("'Опись & акт \"№ 3\"'"), QStringLiteral("NULL"), QStringLiteral("'5'"));
  dm_->Docs.Reopen();
  auto* frame = new TBaseTableFrame(window_.get());
  frame->setGeometry(0, 0, 800, 500);
  TGridView* grid = frame->Table;
  grid->AddColumn(QStringLiteral("PRIM"), QStringLiteral("Заголовок <дела>"));  // left: text
  grid->AddColumn(QStringLiteral("DNOM"), QStringLiteral("Дело"));              // right: number
  grid->AddColumn(QStringLiteral("FNOM"), QStringLiteral("Фонд"));              // hidden
  const int liter = grid->AddColumn(QStringLiteral("DLITER"), QStringLiteral("Литера"));
  const int lists = grid->AddColumn(QStringLiteral("LISTS"), QStringLiteral("Листы"));
  grid->setColumnHidden(2, true);
  grid->SetFixedColumnWidth(liter, 60);
  grid->SetColumnAlignment(lists, Qt::AlignHCenter);
  grid->SetColumnAlignment(liter, Qt::AlignRight);
  grid->horizontalHeader()->moveSection(liter, 0);  // shown first
  frame->SetDataSet(&dm_->Docs, &dm_->DSDocs);
  window_->show();
  frame->ShowFrame();
  frame->show();

  QByteArray written;
  QString writtenPath;
  bool busyWhileShown = false, heldBackWhileShown = false;
  TBaseTableFrame::SetReportWindowRunner([&](QWidget* owner, const std::function<QString()>& makeFile) {
    EXPECT_EQ(owner, window_.get());
    writtenPath = makeFile();
    QFile file(writtenPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    written = file.readAll();
    busyWhileShown = ExportBusy;
    heldBackWhileShown = dm_->Docs.ControlsDisabled();
  });
  QTest::mouseClick(frame->ExportBtn, Qt::LeftButton);
  ASSERT_TRUE(TestDialogs().shown.empty()) << TestDialogs().texts().join(QLatin1Char('|')).toStdString();

  QFile expected(SourceFolder() + QStringLiteral("tests/frames/gridexport_expected.html"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(written, expected.readAll());

  EXPECT_EQ(QFileInfo(writtenPath).absolutePath() + QLatin1Char('/'), TempFolder());
  EXPECT_TRUE(QFileInfo(writtenPath).fileName().contains(QRegularExpression(
      QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.html$"))));
  EXPECT_TRUE(busyWhileShown);
  EXPECT_TRUE(heldBackWhileShown);
  EXPECT_FALSE(ExportBusy);
  EXPECT_FALSE(dm_->Docs.ControlsDisabled());
  EXPECT_FALSE(QFile::exists(writtenPath));  // the temporary folder is emptied afterwards
  EXPECT_TRUE(dm_->Docs.Eof());
}

TEST_F(TableFrameTest, ExportWithoutAReportWindowSaysSo) {
  AddCard(1, 1, QStringLiteral("'а'"));
  dm_->Docs.Reopen();
  ShowList();
  Click("ExportBtn");
  ASSERT_EQ(TestDialogs().shown.size(), 1u);
  EXPECT_EQ(TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_FALSE(ExportBusy);
  EXPECT_FALSE(dm_->Docs.ControlsDisabled());
}

}  // namespace
}  // namespace kelpo::test
