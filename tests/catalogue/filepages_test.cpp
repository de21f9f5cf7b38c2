// The page strip on the file form's "Файлы" tab as a new user meets it: the first file of a new
// job saved with its pages, the keys after adding, and deleting a page after moving about and
// reordering (once seen to take the program down), checked in the database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>

#include "app/kelpomainframeu.h"
#include "catalogue/basedeloframe.h"
#include "catalogue/kelpodeloform.h"
#include "catalogue/mainframefixture.h"
#include "controls/appsplash.h"
#include "controls/patternlabel.h"
#include "controls/progresspanel.h"
#include "frames/keypreview.h"
#include "images/kelpoimagesframe.h"
#include "images/thumbnailview.h"
#include "platform/db/dataset.h"
#include "platform/imaging/imageencoders.h"
#include "support/scripteddialogs.h"
#include "support/scriptedfiledialogs.h"
#include "support/typing.h"

using namespace kelpo;

namespace {

QImage Filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class FilePagesTest : public test::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(files_.isValid());
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    test::TestDialogs().clear();
    test::TestFileDialogs().clear();
    MainFrameTest::TearDown();
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(files_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  // Nine files of one dialog: a picture first, the PNG second, the text third.
  QStringList nineFiles() {
    return {write("a.jpg", EncodeJpeg(Filled(60, 40, Qt::red), 90)),
            write("b.png", EncodePng(Filled(50, 30, Qt::green))),
            write("c.txt", QByteArray("текст")),
            write("d.gif", EncodeGif(Filled(20, 20, Qt::blue))),
            write("e.tif", EncodeTiff(Filled(30, 70, Qt::yellow))),
            write("f.pdf", QByteArray("%PDF-1.4")),
            write("g.rtf", QByteArray("{\\rtf1 x}")),
            write("h.jpg", EncodeJpeg(Filled(80, 80, Qt::cyan), 90)),
            write("i.htm", QByteArray("<html></html>"))};
  }
  static QStringList names(const QStringList& paths) {
    QStringList n;
    for (const QString& p : paths) n << QFileInfo(p).suffix();
    return n;
  }

  // The form on the "Файлы" tab of a fresh job file (key 1, no pages yet).
  TKelpoDeloForm* openFiles() {
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, NAME) values (CHAR_TO_UUID('%1'), -1, 1, 'Дело')")
             .arg(test::Key(1)));
    dm_->HardRefresh(&dm_->Delo);
    SwitchTo(46);
    auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
    if (!form) return nullptr;
    form->TabControl->setCurrentIndex(1);
    QCoreApplication::processEvents();
    return form;
  }
  void add(TKelpoImagesFrame* strip, const QStringList& paths) {
    test::TestFileDialogs().answer(paths.join(QLatin1Char('\n')));
    QTest::mouseClick(strip->AppBtn, Qt::LeftButton);
  }
  static QPoint cell(TKelpoImagesFrame* strip, int row) {
    return strip->ImageMView->visualRect(strip->ImageMView->model()->index(row, 0)).center();
  }
  static void click(TKelpoImagesFrame* strip, int row) {
    QTest::mouseClick(strip->ImageMView->viewport(), Qt::LeftButton, {}, cell(strip, row));
  }
  // The selected page dragged onto the thumbnail at row, as the view receives it.
  static void dragSelectedTo(TKelpoImagesFrame* strip, int row) {
    std::unique_ptr<QMimeData> data = strip->ReorderDragData(strip->ImageMView->currentIndex().row());
    ASSERT_TRUE(data);
    QWidget* viewport = strip->ImageMView->viewport();
    const QPoint pos = cell(strip, row);
    QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(pos), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
  }
  // The extensions of the file's pages in NOM order, as stored.
  QStringList storedOrder() {
    const QString rows = ReadBack(QStringLiteral(
        "select list(ID_TYPE, ',') from (select ID_TYPE from IMAGES where GUID_REC=CHAR_TO_UUID('%1') order by NOM)")
                                      .arg(test::Key(1)));
    return rows.split(QLatin1Char(','));
  }
  QStringList typesOf(const QStringList& exts) {
    // The types the strip stores for these extensions, read from the pages themselves.
    QStringList t;
    for (const QString& e : exts) t << QString::number(typeOf_.value(e));
    return t;
  }
  void rememberTypes(TKelpoImagesFrame* strip, const QStringList& exts) {
    for (size_t i = 0; i < strip->ImagesAr.size() && int(i) < exts.size(); ++i)
      typeOf_.insert(exts[int(i)], strip->ImagesAr[i].FType);
  }

  QTemporaryDir files_;
  QHash<QString, int> typeOf_;
};

TEST_F(FilePagesTest, TheFirstFileOfANewJobSavedWithItsPagesIsCounted) {
  SwitchTo(46);
  auto* form = qobject_cast<TKelpoDeloForm*>(main->CurrentFrame);
  ASSERT_NE(form, nullptr);
  form->AppendBtn->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(dm_->Delo.State(), db::DataSetState::Insert);
  form->TabControl->setCurrentIndex(1);
  QCoreApplication::processEvents();
  add(form->ImagesFrame, {write("a.jpg", EncodeJpeg(Filled(60, 40, Qt::red), 90))});
  QCoreApplication::processEvents();
  ASSERT_EQ(ReadBack("select count(*) from KATALOG"), "1");
  EXPECT_EQ(test::StatusParam(form->SLabel, "count"), "1");
  EXPECT_EQ(test::StatusParam(form->SLabel, "fcount"), "1");
}

TEST_F(FilePagesTest, TheKeysStayWithTheThumbnailsAfterAdding) {
  TKelpoDeloForm* form = openFiles();
  ASSERT_NE(form, nullptr);
  TKelpoImagesFrame* strip = form->ImagesFrame;
  const QStringList paths = nineFiles();
  // The progress panel over the window, as the program has it.
  SetAppSplash(new TProgressPanel(window_.get()));
  for (bool fileMode : {false, true}) {
    SCOPED_TRACE(fileMode);
    // The user types the file's name, then opens "Файлы" and adds pages with "+".
    form->TabControl->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* panel = qobject_cast<TBaseDeloFrame*>(form->CurrentFrame);
    ASSERT_NE(panel, nullptr);
    panel->Editor("NAME")->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), panel->Editor("NAME"));
    form->TabControl->setCurrentIndex(1);
    QCoreApplication::processEvents();
    (fileMode ? strip->Button2 : strip->Button1)->click();
    add(strip, paths.mid(0, 2));
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, strip->ImageMView) << (focus ? focus->objectName().toStdString() : "none");
    const int before = strip->ImageMView->currentIndex().row();
    if (focus) QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(strip->ImageMView->currentIndex().row(), before + 1);
  }
}

TEST_F(FilePagesTest, DeletingAPageAfterMovingAboutAndReorderingKeepsTheRightPages) {
  struct Case {
    const char* name;
    bool fileMode;
    bool waitForThumbnails;
  };
  const Case cases[] = {{"thumbnails", false, true}, {"file mode", true, true}, {"still decoding", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestDialogs().clear();
    Exec("delete from IMAGES");
    Exec("delete from KATALOG");
    TKelpoDeloForm* form = openFiles();
    ASSERT_NE(form, nullptr);
    TKelpoImagesFrame* strip = form->ImagesFrame;
    (c.fileMode ? strip->Button2 : strip->Button1)->click();
    const QStringList paths = nineFiles();
    QStringList order = names(paths);
    add(strip, paths);
    ASSERT_EQ(strip->ImagesAr.size(), 9u);
    rememberTypes(strip, order);
    if (c.waitForThumbnails) QTest::qWait(50);

    click(strip, 1);  // the PNG
    QTest::keyClick(strip->ImageMView, Qt::Key_Right);
    ASSERT_EQ(strip->ImageMView->currentIndex().row(), 2);
    dragSelectedTo(strip, 0);  // the text goes first
    order.move(2, 0);
    EXPECT_EQ(storedOrder(), typesOf(order));
    click(strip, 7);
    test::TestDialogs().answer(mbYes);
    QTest::mouseClick(strip->DBtn, Qt::LeftButton);
    EXPECT_EQ(test::TestDialogs().texts(), QStringList{"Удалить файл?"});
    test::TestDialogs().clear();
    order.removeAt(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedOrder(), typesOf(order));
    EXPECT_EQ(strip->ImagesAr.size(), 8u);
    EXPECT_EQ(test::StatusParam(form->SLabel, "fcount"), "8");

    // Right after a reorder, before anything else: the moved page itself goes.
    click(strip, 3);
    dragSelectedTo(strip, 1);
    order.move(3, 1);
    test::TestDialogs().answer(mbYes);
    QTest::mouseClick(strip->DBtn, Qt::LeftButton);
    order.removeAt(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedOrder(), typesOf(order));
    EXPECT_EQ(strip->ImagesAr.size(), 7u);
    SwitchTo(36);
  }
}

TEST_F(FilePagesTest, AClickArrivingWhileAPageIsBeingDeletedDeletesTheNextOneAfterwards) {
  TKelpoDeloForm* form = openFiles();
  ASSERT_NE(form, nullptr);
  TKelpoImagesFrame* strip = form->ImagesFrame;
  const QStringList paths = nineFiles();
  QStringList order = names(paths);
  add(strip, paths);
  rememberTypes(strip, order);
  click(strip, 7);
  // A second click on "−" already waits in the queue when the first one reloads the file.
  bool firstDone = false, nested = false;
  QTimer::singleShot(0, strip, [&] {
    nested = !firstDone;
    QTest::mouseClick(strip->DBtn, Qt::LeftButton);
  });
  test::TestDialogs().answer(mbYes);
  test::TestDialogs().answer(mbYes);
  QTest::mouseClick(strip->DBtn, Qt::LeftButton);
  firstDone = true;
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(nested) << "the second click ran inside the first one's reload";
  EXPECT_EQ(test::TestDialogs().texts(), (QStringList{"Удалить файл?", "Удалить файл?"}));
  order.removeAt(7);
  order.removeAt(0);  // the reload selects the first page
  EXPECT_EQ(storedOrder(), typesOf(order));
  EXPECT_EQ(strip->ImagesAr.size(), 7u);
}

}  // namespace

namespace {

// Presses key in the next modal box once it is up, where the keyboard's focus is in it, and
// keeps the box's text.
void AnswerNextBoxWithKey(Qt::Key key, QString* text) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, key, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    *text = box->text();
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
  });
  poll->start(10);
}

// Ctrl+Delete with the focus on a page thumbnail asks about the whole file, "−" about one page:
// Enter or Space in the program's own box, whose default is "Нет", deletes nothing.
TEST_F(FilePagesTest, EnterOrSpaceOnADeleteQuestionDeletesNothing) {
  TKelpoDeloForm* form = openFiles();
  ASSERT_NE(form, nullptr);
  TKelpoImagesFrame* strip = form->ImagesFrame;
  add(strip, nineFiles().mid(0, 2));
  for (int n = 1; n <= 3; ++n)
    Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, LNOM, GUID_PARENT, NAME) values "
                        "(CHAR_TO_UUID('%1'), 1, %2, CHAR_TO_UUID('%3'), 'Письмо')")
             .arg(test::Key(10 + n))
             .arg(n)
             .arg(test::Key(1)));
  KeyPreview preview(window_.get(), [this](QObject* s, int k, Qt::KeyboardModifiers m) {
    return main->FormKeyDown(s, k, m, window_.get());
  });
  window_->activateWindow();  // the progress panel of the adding had it
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  SetDialogService(nullptr);  // the program's own boxes
  const QString stored = QStringLiteral("select (select count(*) from KATALOG) || ' ' || (select count(*) from IMAGES) "
                                        "from RDB$DATABASE");
  ASSERT_EQ(ReadBack(stored), QStringLiteral("4 2"));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    window_->activateWindow();  // the offscreen platform gives it back to no one after a box
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    click(strip, 1);
    strip->ImageMView->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), strip->ImageMView);
    QString asked;
    AnswerNextBoxWithKey(key, &asked);
    test::Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(asked.contains(QStringLiteral("Это дело содержит"))) << asked.toStdString();
    EXPECT_EQ(ReadBack(stored), QStringLiteral("4 2"));
    EXPECT_EQ(main->CurrentFrame, form);

    asked.clear();
    AnswerNextBoxWithKey(key, &asked);
    QTest::mouseClick(strip->DBtn, Qt::LeftButton);
    test::LetQueuedWorkRun();
    EXPECT_EQ(asked, QStringLiteral("Удалить файл?"));
    EXPECT_EQ(ReadBack(stored), QStringLiteral("4 2"));
  }
  SetDialogService(&test::TestDialogs());
}

}  // namespace
