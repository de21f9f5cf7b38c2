// The report window driven as a user would: save under various names, the pictures that go
// with a report, design mode, the context menu, opening elsewhere, the temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <csignal>
#include <unistd.h>

#include "common/externalapps.h"
#include "common/tempfolder.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/waitsplash.h"
#include "reports/reportformu.h"
#include "reports/reportpage.h"
#include "support/contextmenuprobe.h"
#include "support/localhttpserver.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

namespace {
// Qt WebEngine runs as root and without a display only with these; read at the first view.
const bool kWebEngineFlags = [] {
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  return true;
}();
}  // namespace

namespace kelpo {
namespace {

const QByteArray kPlainReport =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\n"
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head>"
    "<body><table><tr><td>Опись &lt;без названия&gt;</td></tr></table></body></html>";

const QByteArray kPictureReport =
    "<html><head><meta charset=\"utf-8\"><style>p { color: red; }</style></head>"
    "<body class=\"report\"><p>Дело № 1</p><img src=\"pic.jpg\"><img src=\"chart.png\">"
    "<img src=\"photo.jpeg\"></body></html>";

class ReportFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kWebEngineFlags);
    ASSERT_TRUE(QDir().mkpath(folder_.path("TEMP")));
  }
  void TearDown() override {
    form_.reset();
    SetReportFrameKelpo(nullptr);
    RemoveTempFolder();
  }

  // The window as an opener creates it: the report frame's flag is read at creation.
  TReportForm& create(bool kelpo) {
    frameKelpo_ = kelpo;
    SetReportFrameKelpo(&frameKelpo_);
    form_ = std::make_unique<TReportForm>(nullptr);
    return *form_;
  }
  // Writes the report (and pictures) into the temporary folder, as a template does, and shows it.
  void show(const QByteArray& html, const QStringList& pictures = {}) {
    for (const QString& p : pictures) writeFile(TempFolder() + p, p.toUtf8());
    writeFile(TempFolder() + "report.html", html);
    showFile(TempFolder() + "report.html");
  }
  void showFile(const QString& path) {
    QSignalSpy loaded(form_->Browser, &QWebEngineView::loadFinished);
    QObject::connect(form_->Browser, &QWebEngineView::loadStarted, form_.get(),
                     [this] { waitLevelWhileLoading_ = AppWaitSplash().Count(); });
    form_->ShowFile(path);
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(loaded.takeFirst().at(0).toBool());
  }
  // Clicks "Сохранить" and enters chosen in the save dialog.
  void saveAs(const QString& chosen) {
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
      dialogShown = QApplication::activeModalWidget() == form_->SaveDialog;
      // Typed into the name field, as a user does.
      const QFileInfo info(chosen);
      form_->SaveDialog->setDirectory(info.path());
      form_->SaveDialog->findChild<QLineEdit*>("fileNameEdit")->setText(info.fileName());
      form_->SaveDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    form_->cxButton1->click();
    EXPECT_TRUE(dialogShown);
  }
  static void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString out(const QString& name) const { return saved_.filePath(name); }

  test::TempProgramFolder folder_;
  QTemporaryDir saved_;
  bool frameKelpo_ = false;
  int waitLevelWhileLoading_ = -1;
  std::unique_ptr<TReportForm> form_;
};

TEST_F(ReportFormTest, WindowAsOpened) {
  TReportForm& form = create(true);
  EXPECT_EQ(form.windowTitle(), "Отчёт");
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(form.Kelpo);
  EXPECT_FALSE(form.cxCheckBox1->isChecked());
  for (const char* name : {"cxButton1", "cxButton2", "cxButton3", "cxButton4", "cxButton5", "cxCheckBox1", "Browser"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;

  EXPECT_FALSE(create(false).Kelpo);
  // No report frame yet (a list exported before the report screen was opened).
  SetReportFrameKelpo(nullptr);
  form_ = std::make_unique<TReportForm>(nullptr);
  EXPECT_FALSE(form_->Kelpo);
  ReportForm = form_.get();
  form_.reset();
  EXPECT_EQ(ReportForm, nullptr);
}

// A right click offers only what acts on a report shown from a temporary file, in Russian:
// no history (the previous page's file is gone), no saving or page source (they did nothing).
// Design mode adds the editing commands.
TEST_F(ReportFormTest, ContextMenuHoldsOnlyWorkingCommands) {
  create(true);
  show(kPlainReport);
  QWebEngineView* view = form_->Browser;
  const QList<QWebEnginePage::WebAction> working = {
      QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
      QWebEnginePage::Paste, QWebEnginePage::PasteAndMatchStyle, QWebEnginePage::SelectAll};
  const auto onlyWorking = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      bool known = false;
      for (QWebEnginePage::WebAction a : working) known = known || view->pageAction(a) == action;
      EXPECT_TRUE(known) << action->text().toStdString();
    }
  };
  const QList<QAction*> plain = test::ContextMenuAt(view);
  EXPECT_EQ(plain, QList<QAction*>{view->pageAction(QWebEnginePage::SelectAll)});
  EXPECT_EQ(plain.value(0) ? plain.value(0)->text() : QString(), QStringLiteral("Выделить всё"));

  form_->cxCheckBox1->click();
  const QList<QAction*> editing = test::ContextMenuAt(view);
  onlyWorking(editing);
  EXPECT_TRUE(editing.contains(view->pageAction(QWebEnginePage::Paste)));
  EXPECT_EQ(view->pageAction(QWebEnginePage::Paste)->text(), QStringLiteral("Вставить"));
}

// The engine's own texts (error pages) follow the language its flags name: Russian unless the
// user named another; root without flags of its own also gets the flags it needs.
TEST(WebEngineFlagsTest, RussianUnlessTheUserNamedAnotherLanguage) {
  const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const bool root = ::geteuid() == 0;
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"", root ? "--no-sandbox --disable-gpu --lang=ru" : "--lang=ru"},
      {"--disable-gpu", "--disable-gpu --lang=ru"},
      {"--lang=de --disable-gpu", "--lang=de --disable-gpu"},
  };
  for (const auto& [given, expected] : cases) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", given);
    PrepareWebEngine();
    EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), expected) << given.constData();
  }
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);
}

TEST_F(ReportFormTest, LoadsUnderTheWaitWindow) {
  create(true);
  show(kPlainReport);
  EXPECT_EQ(waitLevelWhileLoading_, 1);
  EXPECT_EQ(AppWaitSplash().Count(), 0);
}

TEST_F(ReportFormTest, SaveNamesAndExtensions) {
  struct Case {
    const char* chosen;
    const char* written;  // nullptr: nothing may be written
  };
  const Case cases[] = {
      {"Опись дел", "Опись дел.html"},
      {"upper.HTML", "upper.HTML"},
      {"short.htm", "short.htm"},
      {"dotted.", "dotted.html"},
      {"notes.txt", nullptr},
  };
  create(true);
  show(kPlainReport);
  for (const Case& c : cases) {
    test::TestDialogs().clear();
    saveAs(out(c.chosen));
    const QStringList files = QDir(saved_.path()).entryList(QDir::Files);
    if (c.written) {
      EXPECT_TRUE(files.contains(c.written)) << c.chosen << " -> " << files.join(", ").toStdString();
      EXPECT_TRUE(QString::fromUtf8(read(out(c.written))).contains("Опись &lt;без названия&gt;")) << c.chosen;
      EXPECT_TRUE(test::TestDialogs().shown.empty()) << c.chosen;
    } else {
      EXPECT_FALSE(files.contains(c.chosen));
      ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
      EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Warning);
      EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(".html"));
    }
  }
  EXPECT_EQ(QDir(saved_.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(ReportFormTest, SavedDocumentKeepsItsDoctypeAndNoPicturesAreAdded) {
  create(false);
  show(kPlainReport);
  saveAs(out("export.html"));
  const QString text = QString::fromUtf8(read(out("export.html")));
  EXPECT_TRUE(text.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">")) << text.toStdString();
  EXPECT_TRUE(text.contains("charset=utf-8"));
  EXPECT_EQ(QDir(saved_.path()).entryList(QDir::Files), QStringList{"export.html"});
}

TEST_F(ReportFormTest, OwnReportTakesThePicturesLyingBesideIt) {
  create(true);
  show(kPictureReport, {"pic.jpg", "chart.png", "anim.gif", "scan.tiff", "scan.tif", "photo.jpeg", "unused.JPG"});
  saveAs(out("report"));
  QStringList files = QDir(saved_.path()).entryList(QDir::Files);
  files.sort();
  EXPECT_EQ(files, (QStringList{"anim.gif", "chart.png", "pic.jpg", "report.html", "scan.tiff", "unused.JPG"}));
  EXPECT_EQ(read(out("chart.png")), "chart.png");
  const QString text = QString::fromUtf8(read(out("report.html")));
  EXPECT_TRUE(text.contains("src=\"pic.jpg\""));
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  // Saving again asks before a file is replaced: No keeps the report and stops nothing else,
  // then No and Cancel for the pictures keep them.
  writeFile(out("pic.jpg"), "mine");
  writeFile(out("anim.gif"), "mine too");
  test::TestDialogs().answer(mbYes);     // replace report.html
  test::TestDialogs().answer(mbNo);      // keep pic.jpg ... (asked in mask order: jpg first)
  test::TestDialogs().answer(mbCancel);  // ... and stop at the next one
  saveAs(out("report.html"));
  EXPECT_EQ(read(out("pic.jpg")), "mine");
  EXPECT_EQ(read(out("anim.gif")), "mine too");
  EXPECT_GE(test::TestDialogs().shown.size(), 3u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("уже существует"));

  // Yes replaces a picture, and nothing of the copy stays beside it.
  test::TestDialogs().clear();
  for (const int answer : {mbYes, mbYes, mbYes, mbCancel}) test::TestDialogs().answer(answer);  // report, pic.jpg, unused.JPG
  saveAs(out("report.html"));
  EXPECT_EQ(read(out("pic.jpg")), "pic.jpg");
  EXPECT_EQ(QDir(saved_.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ReportFormTest, OverwriteRefusedLeavesTheFile) {
  create(true);
  show(kPlainReport);
  writeFile(out("old.html"), "old");
  test::TestDialogs().answer(mbNo);
  saveAs(out("old.html"));
  EXPECT_EQ(read(out("old.html")), "old");
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Confirmation);
}

// A renderer that dies leaves no blank, silent window: the user is told, and the report's file
// with its pictures can be saved for another program.
TEST_F(ReportFormTest, ARendererThatDiesIsReportedAndTheFileCanBeSaved) {
  create(true);
  show(kPictureReport, {"pic.jpg", "chart.png"});
  const qint64 renderer = form_->Browser->page()->renderProcessPid();
  ASSERT_GT(renderer, 0);
  test::TestDialogs().answer(mbYes);  // save the page
  QTimer fill;
  QObject::connect(&fill, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != form_->SaveDialog) return;
    fill.stop();
    form_->SaveDialog->setDirectory(saved_.path());
    form_->SaveDialog->findChild<QLineEdit*>("fileNameEdit")->setText("отчёт.html");
    form_->SaveDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  });
  fill.start(10);
  ASSERT_EQ(::kill(pid_t(renderer), SIGKILL), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->EngineNotice->isHidden(); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out("отчёт.html")); }, 20000));
  EXPECT_TRUE(form_->EngineNotice->text().startsWith("Веб-движок не смог показать отчёт"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("Сохранить отчёт как веб-страницу")) ;
  EXPECT_EQ(read(out("отчёт.html")), kPictureReport);
  EXPECT_EQ(read(out("chart.png")), "chart.png");
  EXPECT_FALSE(form_->cxButton3->isEnabled());  // the browser would show nothing either
  EXPECT_TRUE(form_->cxButton4->isEnabled());   // printed from the file
}

TEST_F(ReportFormTest, ForeignReportGetsNumberedPicturesAndKeepsItsHead) {
  create(false);
  show(kPictureReport, {"pic.jpg", "chart.png", "photo.jpeg"});
  saveAs(out("list.html"));

  EXPECT_EQ(read(out("1.jpg")), "pic.jpg");
  EXPECT_EQ(read(out("2.png")), "chart.png");
  EXPECT_FALSE(QFile::exists(out("3.jpeg")));
  const QStringList lines = QString::fromUtf8(read(out("list.html"))).split("\r\n");
  ASSERT_EQ(lines.size(), 5) << lines.join("|").toStdString();  // four lines and the final break
  EXPECT_TRUE(lines[0].contains("<style>p { color: red; }</style>")) << lines[0].toStdString();
  EXPECT_EQ(lines[1], "<BODY class=\"report\"><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />");
  EXPECT_TRUE(lines[2].contains("<img src=\"1.jpg\"><img src=\"2.png\"><img src=\"photo.jpeg\">")) << lines[2].toStdString();
  EXPECT_EQ(lines[3], "</BODY></HTML>");
  // The shown document is not changed by the save.
  EXPECT_EQ(TReportPage(form_->Browser->page()).ImageSources().value(0), QUrl::fromLocalFile(TempFolder() + "pic.jpg").toString());
}

TEST_F(ReportFormTest, DesignModeEditsAreSaved) {
  create(true);
  show(kPlainReport);
  const TReportPage page(form_->Browser->page());
  form_->cxCheckBox1->click();
  EXPECT_TRUE(page.DesignMode());
  // What the user typed in place.
  form_->Browser->page()->runJavaScript("document.querySelector('td').textContent = 'Исправлено';");
  saveAs(out("edited.html"));
  EXPECT_TRUE(QString::fromUtf8(read(out("edited.html"))).contains("Исправлено"));
  form_->cxCheckBox1->click();
  EXPECT_FALSE(page.DesignMode());
}

// A stand-in word processor on PATH that records its arguments, one a line.
class FakeOffice {
 public:
  FakeOffice() {
    const QString script = bin_.filePath("libreoffice");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                .arg(log()).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    path_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin_.path()) + ':' + path_);
  }
  ~FakeOffice() { qputenv("PATH", path_); }
  QString log() const { return bin_.filePath("args.txt"); }
  QStringList args() const {
    for (int i = 0; i < 100 && !QFile::exists(log()); ++i) QTest::qWait(50);
    QFile f(log());
    f.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    lines.removeLast();
    return lines;
  }

 private:
  QTemporaryDir bin_;
  QByteArray path_;
};

TEST_F(ReportFormTest, WordProcessorGetsTheFileAsOneArgument) {
  FakeOffice office;
  create(true);
  EXPECT_TRUE(form_->cxButton5->isEnabled());
  const QString odd = folder_.path("my reports/отчёт \"1\" $x.html");
  ASSERT_TRUE(QDir().mkpath(folder_.path("my reports")));
  writeFile(odd, kPlainReport);
  showFile(odd);
  form_->cxButton5->click();
  EXPECT_EQ(office.args(), (QStringList{"--writer", odd}));
}

TEST_F(ReportFormTest, ForeignReportOpensAsAFreshCopy) {
  FakeOffice office;
  create(false);
  show(kPlainReport);
  form_->cxButton5->click();
  const QStringList args = office.args();
  ASSERT_EQ(args.size(), 2);
  EXPECT_TRUE(args[1].startsWith(TempFolder()));
  EXPECT_NE(QFileInfo(args[1]).fileName(), "report.html");
  EXPECT_TRUE(QString::fromUtf8(read(args[1])).contains("Опись &lt;без названия&gt;"));
  form_->reject();  // the word processor may read the file later
  EXPECT_TRUE(QFile::exists(args[1]));
}

TEST_F(ReportFormTest, WordProcessorButtonOffWithoutOne) {
  QTemporaryDir emptyBin;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(emptyBin.path()));
  create(true);
  qputenv("PATH", path);
  EXPECT_FALSE(form_->cxButton5->isEnabled());
}

TEST_F(ReportFormTest, BrowserButtonOpensTheReport) {
  // Stands in for the system's web browser: QTextBrowser::setSource is a slot taking the URL.
  QTextBrowser browser;
  QDesktopServices::setUrlHandler("file", &browser, "setSource");
  create(true);
  show(kPictureReport, {"pic.jpg"});
  form_->cxButton3->click();
  QDesktopServices::unsetUrlHandler("file");
  // The browser may read it after the window has gone and emptied the temporary folder.
  const QString opened = browser.source().toLocalFile();
  EXPECT_TRUE(opened.startsWith(TempFolder()));
  EXPECT_EQ(QFileInfo(opened).fileName(), "report.html");
  form_->reject();
  EXPECT_FALSE(QFile::exists(TempFolder() + "report.html"));
  EXPECT_EQ(read(opened), kPictureReport);
  EXPECT_TRUE(QFile::exists(QFileInfo(opened).path() + "/pic.jpg"));
}

TEST_F(ReportFormTest, OpeningAndClosingEmptyThePrivateTempFolder) {
  writeFile(TempFolder() + "earlier.html", "x");
  writeFile(folder_.path("TEMP/shared.html"), "someone else's");
  create(true);
  EXPECT_FALSE(QFile::exists(TempFolder() + "earlier.html"));
  show(kPictureReport, {"pic.jpg"});
  QTimer::singleShot(0, [this] { form_->cxButton2->click(); });
  EXPECT_EQ(form_->exec(), QDialog::Rejected);
  EXPECT_TRUE(QDir(TempFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QFile::exists(folder_.path("TEMP/shared.html")));
}

// A report of the report server: its pictures are fetched over HTTP beside the saved page.
class RemotePictureTest : public ReportFormTest {
 protected:
  void SetUp() override {
    ReportFormTest::SetUp();
    ASSERT_TRUE(http_.isListening());
    http_.Serve("/img/photo.jpg", "JPEG bytes");
    http_.Serve("/img/chart.png", "PNG bytes");
    create(false);
    show("<html><head><meta charset=\"utf-8\"></head><body><p>Фонд 1</p><img src=\"" +
         http_.Url("/img/photo.jpg").toUtf8() + "\"><img src=\"" + http_.Url("/img/chart.png").toUtf8() +
         "\"><img src=\"" + http_.Url("/img/gone.jpg").toUtf8() + "\"></body></html>");
  }
  test::LocalHttpServer http_;
};

TEST_F(RemotePictureTest, SavedBesideThePageAndAMissingOneIsCounted) {
  saveAs(out("fond.html"));
  EXPECT_EQ(read(out("1.jpg")), "JPEG bytes");
  EXPECT_EQ(read(out("2.png")), "PNG bytes");
  EXPECT_FALSE(QFile::exists(out("3.jpg")));
  const QString page = QString::fromUtf8(read(out("fond.html")));
  EXPECT_TRUE(page.contains("<img src=\"1.jpg\"><img src=\"2.png\"><img src=\"" + http_.Url("/img/gone.jpg") + "\">"))
      << page.toStdString();
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u) << test::TestDialogs().texts().join("|").toStdString();
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Warning);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.startsWith("Не удалось сохранить 1 рисунок из 3"))
      << test::TestDialogs().shown[0].text.toStdString();
}

TEST_F(RemotePictureTest, ExistingPicturesAreReplacedOnlyAfterOneQuestion) {
  writeFile(out("1.jpg"), "mine");
  writeFile(out("2.png"), "mine too");
  test::TestDialogs().answer(mbNo);
  saveAs(out("fond.html"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u) << "one question for both files";
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Confirmation);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("«1.jpg», «2.png»")) << test::TestDialogs().shown[0].text.toStdString();
  EXPECT_EQ(read(out("1.jpg")), "mine");
  EXPECT_EQ(read(out("2.png")), "mine too");
  EXPECT_FALSE(QFile::exists(out("fond.html"))) << "\"Нет\" saves nothing";

  test::TestDialogs().clear();
  test::TestDialogs().answer(mbYes);
  saveAs(out("fond.html"));
  EXPECT_EQ(read(out("1.jpg")), "JPEG bytes");
  EXPECT_EQ(read(out("2.png")), "PNG bytes");
  EXPECT_TRUE(QFile::exists(out("fond.html")));
}

TEST_F(RemotePictureTest, OpenedCopyCarriesThePictures) {
  FakeOffice office;
  form_->cxButton5->click();
  const QStringList args = office.args();
  ASSERT_EQ(args.size(), 2);
  const QString folder = QFileInfo(args[1]).absolutePath() + "/";
  EXPECT_EQ(read(folder + "1.jpg"), "JPEG bytes");
  EXPECT_TRUE(QString::fromUtf8(read(args[1])).contains("<img src=\"2.png\">"));
}

}  // namespace
}  // namespace kelpo
