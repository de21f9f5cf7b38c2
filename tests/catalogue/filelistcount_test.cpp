// The file list's status line counted in the background: the rows come first, the count lands
// later, and a count older than the rows shown, or one for a list closed or gone, never shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <memory>
#include <thread>

#include "app/kelpomainframeu.h"
#include "catalogue/kelpodelotableframe.h"
#include "catalogue/mainframefixture.h"
#include "controls/patternlabel.h"
#include "data/kelpodmod.h"
#include "frames/backgroundcount.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

using namespace kelpo;

namespace {

// Holds every background count after it has read its row, until the test lets it go on.
class HeldCounts {
 public:
  HeldCounts() {
    TBackgroundCount::TestHook = [this] {
      reached_.release();
      gate_.acquire();
    };
  }
  ~HeldCounts() {
    TBackgroundCount::TestHook = nullptr;
    gate_.release(1000);  // a worker still held must not wait for ever
  }
  // The next count has read its row and waits.
  bool Reached() {
    return QTest::qWaitFor([this] { return reached_.tryAcquire(); }, 10000);
  }
  void Release() { gate_.release(); }
  // Lets the held worker go on a moment from now, from another thread: the user-interface
  // thread is then blocked in a destructor that waits for the worker.
  void ReleaseSoon() {
    std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      gate_.release();
    }).detach();
  }

 private:
  QSemaphore reached_, gate_;
};

class FileListCountTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    for (int n = 1; n <= 3; ++n) AddFile(n, n, QStringLiteral("f%1").arg(n));
    Exec("update KATALOG set KOLLIST=DNOM*10 where KTYPE<0");
    dm_->HardRefresh(&dm_->Delo);
  }
  TKelpoDeloTableFrame* open() {
    SwitchTo(36);
    return qobject_cast<TKelpoDeloTableFrame*>(main->CurrentFrame);
  }
  static QString param(TKelpoDeloTableFrame* list, const char* name) { return test::StatusParam(list->SLabel, name); }
  // Adds a file through the list's dataset, as the file form saves one.
  void post(int dnom) {
    db::Dataset& files = dm_->Delo;
    files.Insert();
    files.FieldByName("DNOM").SetAsInteger(dnom);
    files.FieldByName("KTYPE").SetAsInteger(-1);
    files.FieldByName("KOLLIST").SetAsInteger(1);
    files.Post();
  }
  static bool landed(TKelpoDeloTableFrame* list) {
    return QTest::qWaitFor([list] { return !list->Counter->Running(); }, 10000);
  }
};

TEST_F(FileListCountTest, RowsComeFirstAndACountOlderThanThemIsRunAgain) {
  HeldCounts held;
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(held.Reached());
  // The rows are shown and the window answers while the count is out.
  auto* model = list->Table->model();
  EXPECT_TRUE(QTest::qWaitFor([model] { return model->rowCount() == 3; }, 5000));
  EXPECT_TRUE(list->Counter->Running());
  EXPECT_EQ(param(list, "count"), "");
  EXPECT_EQ(param(list, "kollist"), "");
  QCoreApplication::processEvents();

  // A file saved while the count runs: the count read before it is not shown, but run again.
  post(4);
  held.Release();
  ASSERT_TRUE(held.Reached());
  QCoreApplication::processEvents();
  EXPECT_TRUE(list->Counter->Running());
  EXPECT_EQ(param(list, "count"), "");
  EXPECT_EQ(param(list, "kollist"), "");
  held.Release();
  ASSERT_TRUE(landed(list));
  EXPECT_EQ(param(list, "count"), "4");
  EXPECT_EQ(param(list, "kollist"), "61");
  EXPECT_EQ(dm_->Delo.KnownRecordCount(), 4);

  // A recount once the number is known shows it at once; only the sums wait for the count.
  post(5);
  list->ExecuteQuery();
  ASSERT_TRUE(held.Reached());
  EXPECT_EQ(param(list, "count"), "5");
  EXPECT_EQ(param(list, "kollist"), "61");  // greyed until the count lands
  held.Release();
  ASSERT_TRUE(landed(list));
  EXPECT_EQ(param(list, "kollist"), "62");
}

TEST_F(FileListCountTest, ACountForAClosedOrReopenedListIsDropped) {
  HeldCounts held;
  TKelpoDeloTableFrame* list = open();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(held.Reached());
  // Closed while the count runs: nothing lands.
  dm_->Delo.Close();
  held.Release();
  ASSERT_TRUE(landed(list));
  EXPECT_EQ(param(list, "count"), "");

  // Reopened and counted anew while the first count still runs: only the new one lands.
  dm_->Delo.Open();
  list->ExecuteQuery();
  ASSERT_TRUE(held.Reached());
  Exec("delete from KATALOG where DNOM=3");
  dm_->Delo.Close();
  dm_->Delo.Open();
  list->ExecuteQuery();
  held.Release();  // the first count, dropped
  ASSERT_TRUE(held.Reached());
  held.Release();
  ASSERT_TRUE(landed(list));
  EXPECT_EQ(param(list, "count"), "2");
  EXPECT_EQ(param(list, "kollist"), "30");
}

TEST_F(FileListCountTest, AListDestroyedWhileItCountsWaitsForTheWorker) {
  auto held = std::make_unique<HeldCounts>();
  QWidget window;
  auto* list = new TKelpoDeloTableFrame(&window);
  list->SetDataSet(&dm_->Delo, &dm_->DSDelo);
  list->ShowFrame();
  ASSERT_TRUE(held->Reached());
  held->ReleaseSoon();
  delete list;  // waits for the worker; its count never reaches the freed frame
  QCoreApplication::processEvents();
  QTest::qWait(50);
  held.reset();
  // The data module's own connection is untouched: the list of the main frame still counts.
  TKelpoDeloTableFrame* shown = open();
  ASSERT_TRUE(landed(shown));
  EXPECT_EQ(param(shown, "count"), "3");
}

}  // namespace
