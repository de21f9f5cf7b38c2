// The viewers that show a copy of the page: PDF, office, web and media. Each deletes only
// the copies it wrote.
#include <QAudioOutput>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <iostream>

#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "controls/waitsplash.h"
#include "viewers/aviviewframeu.h"
#include "viewers/baseoleframeu.h"
#include "viewers/htmviewframeu.h"
#include "viewers/pdfviewframeu.h"
#include "viewers/viewerfactory.h"
#include "support/contextmenuprobe.h"
#include "viewers/viewerfixture.h"

namespace kelpo::test {
namespace {

// A viewer's copy is named as a braced uppercase GUID, a dot and the original extension (group 1),
// so a test can tell the viewer's copies from other files in the temp folder.
const QRegularExpression kCopyName(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.(.+)$"));

// The letter for each code is picked by the kind's integer value, so "NPDTROWM" must follow
// TViewerKind's order; the spaces only group runs: code 0 is N, codes 1 to 6 give six P, 10 to 15
// six O, 24 is N again.
TEST(ViewerKinds, FileTypesChooseTheirViewerClass) {
  const QString expected = QStringLiteral("N PPPPPP D T R OOOOOO WWW MMM OO N");
  QString got;
  for (int code = 0; code <= 24; ++code) {
    const char* letter = "NPDTROWM";
    got += QLatin1Char(letter[static_cast<int>(ViewerKindOf(code))]);
    if (code == 0 || code == 6 || code == 7 || code == 8 || code == 9 || code == 15 || code == 18 || code == 21 ||
        code == 23)
      got += QLatin1Char(' ');
  }
  EXPECT_EQ(got, expected);
  // None and Picture have no file viewer frame to create.
  EXPECT_EQ(CreateViewerFrame(TViewerKind::None, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateViewerFrame(TViewerKind::Picture, nullptr, nullptr), nullptr);
}

// Make keeps the frame in frame_, so frame_.reset() destroys it mid-test; the tests use this to
// check which copies are gone once the viewer is.
class FileViewerTest : public ViewerTest {
 protected:
  template <class Frame>
  Frame* Make() {
    auto* f = new Frame(&owner_, nullptr);
    f->resize(800, 600);
    f->show();
    frame_.reset(f);
    return f;
  }
  std::unique_ptr<QWidget> frame_;
};

// The page label comes from the Russian default locale set in main; Prev is off on the first page
// and Next is off on the last.
TEST_F(FileViewerTest, PdfShowsPageOneOfTwoAndKeepsOneCopy) {
  auto* pdf = Make<TPDFViewFrame>();
  pdf->LoadImage(MakePdf(2));
  EXPECT_EQ(pdf->Document->pageCount(), 2);
  EXPECT_EQ(pdf->PDF->pageMode(), QPdfView::PageMode::MultiPage);
  EXPECT_EQ(pdf->PDF->zoomMode(), QPdfView::ZoomMode::FitToWidth);
  EXPECT_EQ(pdf->PageLabel->text(), QStringLiteral("Страница 1 из 2"));
  EXPECT_FALSE(pdf->PrevPageBtn->isEnabled());
  pdf->NextPageBtn->click();
  EXPECT_EQ(pdf->PageLabel->text(), QStringLiteral("Страница 2 из 2"));
  EXPECT_FALSE(pdf->NextPageBtn->isEnabled());
  ASSERT_EQ(TempFiles().size(), 1u);
  // The copy's name must fit kCopyName; a name not shaped like this would fail here, and the
  // streamed name shows which one it was.
  EXPECT_TRUE(kCopyName.match(TempFiles()[0]).hasMatch()) << TempFiles()[0].toStdString();
  EXPECT_TRUE(TempFiles()[0].endsWith(QLatin1String(".pdf")));

  pdf->LoadImage(MakePdf(1));  // a second PDF replaces the copy and opens on page 1
  EXPECT_EQ(pdf->PageLabel->text(), QStringLiteral("Страница 1 из 1"));
  // Still one file: the first PDF's copy was deleted when the second replaced it.
  EXPECT_EQ(TempFiles().size(), 1u);

  // Another screen's file of the same extension is not this viewer's to delete.
  QFile other(TempFolder() + QStringLiteral("report.PDF"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  // Destroying the frame deletes its own copy, but report.PDF, written here with the same
  // extension, must stay.
  frame_.reset();
  EXPECT_EQ(TempFiles(), QStringList{QStringLiteral("report.PDF")});
}

TEST_F(FileViewerTest, OfficeFilesShowAsPdf) {
  // Without LibreOffice the test passes after printing why; the notice path is covered by the next
  // test.
  if (!HaveOffice()) {
    std::cout << "LibreOffice is not installed: only the notice is checked (MissingOfficeAndDwgShowTheNotice)\n";
    return;
  }
  auto* ole = Make<TBaseOLEFrame>();
  for (const char* ext : {"DOCX", "XLSX"}) {
    const QByteArray file = OfficeFile(QString::fromLatin1(ext).toLower());
    ASSERT_FALSE(file.isEmpty()) << ext;
    // The spy exists before LoadFile, so a ConversionEnded from this load is caught whenever it
    // comes.
    QSignalSpy ended(ole, &TBaseOLEFrame::ConversionEnded);
    // Counting from the current level keeps the check true whatever wait windows are already open.
    const int waitLevel = AppWaitSplash().Count();
    ole->LoadFile(file, QString::fromLatin1(ext));
    EXPECT_TRUE(ole->Converting());
    EXPECT_EQ(AppWaitSplash().Count(), waitLevel + 1);  // under the wait window
    ASSERT_TRUE(ended.wait(120000)) << ext;
    EXPECT_EQ(AppWaitSplash().Count(), waitLevel);
    EXPECT_FALSE(ole->NoticePanel->isVisible()) << ole->NoticeLabel->text().toStdString();
    EXPECT_GE(ole->Pdf->Document->pageCount(), 1) << ext;
    EXPECT_TRUE(ole->FN.endsWith(QLatin1Char('.') + QString::fromLatin1(ext)));
  }
  // DOCX then XLS: no DOCX copy (nor its PDF) is left.
  ole->LoadFile(OfficeFile(QStringLiteral("docx")), QStringLiteral("DOCX"));
  ole->LoadFile(OfficeFile(QStringLiteral("xls")), QStringLiteral("XLS"));  // kills the DOCX conversion
  QSignalSpy ended(ole, &TBaseOLEFrame::ConversionEnded);
  ASSERT_TRUE(ended.wait(120000));
  for (const QString& name : TempFiles()) EXPECT_FALSE(name.endsWith(QLatin1String(".DOCX"))) << name.toStdString();
  EXPECT_GE(ole->Pdf->Document->pageCount(), 1);
  frame_.reset();
  // With the frame gone, every copy and converted PDF it wrote is gone too.
  EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(' ').toStdString();
}

TEST_F(FileViewerTest, MissingOfficeAndDwgShowTheNotice) {
  auto* ole = Make<TBaseOLEFrame>();
  ole->LoadFile(QByteArray("AC1032 drawing"), QStringLiteral("DWG"));
  EXPECT_FALSE(ole->Converting());
  EXPECT_TRUE(ole->NoticePanel->isVisible());
  EXPECT_TRUE(ole->NoticeLabel->text().startsWith(QStringLiteral("Просмотр недоступен: "))) << ole->NoticeLabel->text().toStdString();
  EXPECT_EQ(ole->OpenBtn->text(), QStringLiteral("Открыть в программе по умолчанию"));

  const QByteArray path = qgetenv("PATH");
  // PATH points at a folder with no programs, so no LibreOffice can be found; it is restored
  // straight after the load.
  qputenv("PATH", QFile::encodeName(folder_.path(QStringLiteral("empty"))));
  ole->LoadFile(QByteArray("PK not really"), QStringLiteral("DOCX"));
  qputenv("PATH", path);
  EXPECT_FALSE(ole->Converting());
  EXPECT_EQ(ole->NoticeLabel->text(), QStringLiteral("Просмотр недоступен: LibreOffice не установлен"));

  // The button hands the system a copy that outlives the viewer.
  UrlOpener opener;
  // The file scheme now goes to opener's "open" slot instead of the desktop, and it is unset again
  // at once so no later test is affected.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
  ole->OpenBtn->click();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(opener.urls.size(), 1);
  const QString opened = opener.urls[0].toLocalFile();
  EXPECT_TRUE(opened.endsWith(QLatin1String(".DOCX")));
  frame_.reset();
  // The opened copy still holds the loaded bytes after the viewer is destroyed.
  EXPECT_EQ(ReadFile(opened), QByteArray("PK not really"));
}

// The text of the page shown in view, through the page's own text extraction.
QString PageText(QWebEngineView* view) {
  QString text;
  bool done = false;
  view->page()->toPlainText([&](const QString& t) {
    text = t;
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
  return text;
}

void LoadAndWait(THTMViewFrame* htm, const QByteArray& bytes, const QString& ext) {
  // The spy is set before LoadHtm so a loadFinished emitted during the call counts; the ASSERT
  // returns only from this helper, not from the test.
  QSignalSpy loaded(htm->Browser, &QWebEngineView::loadFinished);
  htm->LoadHtm(bytes, ext);
  ASSERT_TRUE(loaded.wait(30000));
}

TEST_F(FileViewerTest, WebPagesShowWithoutScriptsAndLeaveOtherFiles) {
  // This file is shaped like a viewer copy (braced GUID name) but was written by the test, so the
  // viewer must tell its copies by more than their names.
  const QString report = TempFolder() + QStringLiteral("{0A1B2C3D-0000-0000-0000-000000000000}.html");
  QFile r(report);
  ASSERT_TRUE(r.open(QIODevice::WriteOnly));
  r.write("<html>report</html>");
  r.close();

  auto* htm = Make<THTMViewFrame>();
  const int waitLevel = AppWaitSplash().Count();
  LoadAndWait(htm, "<html><head><meta charset=\"windows-1251\"></head><body><p>\xC4\xE5\xEB\xEE \xB9 5</p>"
                   "<script>document.body.textContent = 'SCRIPT RAN';</script></body></html>",
              QStringLiteral("HTML"));
  // An HTML load opens no wait window.
  EXPECT_EQ(AppWaitSplash().Count(), waitLevel);
  const QString html = PageText(htm->Browser);
  EXPECT_TRUE(html.contains(QStringLiteral("Дело № 5"))) << html.toStdString();
  EXPECT_FALSE(html.contains(QStringLiteral("SCRIPT RAN")));

  // A multipart/related archive with a single quoted-printable HTML part.
  const QByteArray mht =
      "From: <Saved by Blink>\r\nSnapshot-Content-Location: file:///page.html\r\nSubject: page\r\n"
      "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
      "\tboundary=\"----=_Part_1\"\r\n\r\n------=_Part_1\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\nContent-Location: file:///page.html\r\n\r\n"
      "<html><body><p>=D0=90=D1=80=D1=85=D0=B8=D0=B2 MHT</p></body></html>\r\n------=_Part_1--\r\n";
  LoadAndWait(htm, mht, QStringLiteral("MHT"));
  const QString archive = PageText(htm->Browser);
  EXPECT_TRUE(archive.contains(QStringLiteral("Архив MHT"))) << archive.toStdString();
  // Back would load the previous copy, which is gone; saving and the page source did nothing.
  EXPECT_EQ(test::ContextMenuAt(htm->Browser), QList<QAction*>{htm->Browser->pageAction(QWebEnginePage::SelectAll)});

  // The report and two more files; after the frame is destroyed only the report is left.
  EXPECT_EQ(TempFiles().size(), 3u);
  frame_.reset();
  EXPECT_EQ(TempFiles(), QStringList{QFileInfo(report).fileName()});
}

// Plays ext in the media viewer to its end; the player's reports on the way.
struct Played {
  qint64 duration = 0;
  int videoFrames = 0;
  bool ended = false;
};

Played PlayToEnd(TAviViewFrame* avi, const QByteArray& file, const QString& ext) {
  Played p;
  // The counter is connected before LoadVideo so frames from the start are counted.
  QObject::connect(avi->Video->videoSink(), &QVideoSink::videoFrameChanged, avi, [&p] { ++p.videoFrames; });
  avi->LoadVideo(file, ext);
  EXPECT_EQ(avi->Player->playbackState(), QMediaPlayer::PlayingState) << ext.toStdString();  // playback starts on load
  if (avi->Audio == nullptr) {
    EXPECT_TRUE(avi->SoundLabel->text().contains(QStringLiteral("Без звука")));
  }
  // InvalidMedia ends the wait too, so a file that cannot play fails fast instead of taking the
  // full 30 s; ended is true only for EndOfMedia.
  EXPECT_TRUE(QTest::qWaitFor(
      [avi] {
        const auto s = avi->Player->mediaStatus();
        return s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia;
      },
      30000));
  p.ended = avi->Player->mediaStatus() == QMediaPlayer::EndOfMedia;
  p.duration = avi->Player->duration();
  // The lambda holds a reference to the local p, so it must be disconnected before p goes out of
  // scope.
  QObject::disconnect(avi->Video->videoSink(), nullptr, avi, nullptr);
  return p;
}

TEST_F(FileViewerTest, MediaLoadsAndPlaysWithOrWithoutASoundDevice) {
  auto* avi = Make<TAviViewFrame>();
  const Played video = PlayToEnd(avi, MediaFile(QStringLiteral("avi")), QStringLiteral("AVI"));
  EXPECT_TRUE(video.ended);
  // The ffmpeg-made files last about a second; 150 ms allows for the backend's rounding.
  EXPECT_NEAR(video.duration, 1000, 150);
  EXPECT_GT(video.videoFrames, 0);
  for (const char* ext : {"mp3", "wav"}) {
    const QByteArray file = MediaFile(QString::fromLatin1(ext));
    ASSERT_FALSE(file.isEmpty()) << "ffmpeg made no " << ext;
    // With a sound device mp3 and wav play to their end; without one they load, stop and show why.
    if (avi->Audio) {
      const Played p = PlayToEnd(avi, file, QString::fromLatin1(ext).toUpper());
      EXPECT_TRUE(p.ended) << ext;
      EXPECT_NEAR(p.duration, 1000, 150) << ext;
      continue;
    }
    // No sound device: the file loads with its length, and the bar says why it does not play.
    avi->LoadVideo(file, QString::fromLatin1(ext).toUpper());
    EXPECT_TRUE(QTest::qWaitFor([avi] { return avi->Player->playbackState() == QMediaPlayer::StoppedState; }, 30000));
    EXPECT_NEAR(avi->Player->duration(), 1000, 150) << ext;
    EXPECT_TRUE(avi->SoundLabel->text().contains(QStringLiteral("нет устройства вывода звука")));
  }
  // Three loads, three files: the avi, mp3 and wav copies.
  EXPECT_EQ(TempFiles().size(), 3u);
  avi->Clear();
  EXPECT_TRUE(avi->Player->source().isEmpty());
  frame_.reset();
  // Destroying the frame removes every copy it wrote.
  EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(FileViewerTest, AFileThatIsNoVideoSaysWhyItDoesNotPlay) {
  auto* avi = Make<TAviViewFrame>();
  QByteArray noise(64 * 1024, '\0');
  // 64 KiB of repeatable bytes with no media header: byte 0 is 13, byte 1 is (7919 + 13) % 251 =
  // 151.
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
  avi->LoadVideo(noise, QStringLiteral("AVI"));
  // isVisibleTo(avi) asks whether the label is shown within the frame, whatever the window around
  // it does.
  ASSERT_TRUE(QTest::qWaitFor([avi] { return avi->ErrorLabel->isVisibleTo(avi); }, 30000));
  EXPECT_TRUE(avi->ErrorLabel->text().startsWith(QStringLiteral("Файл не воспроизводится: "))) << avi->ErrorLabel->text().toStdString();
  // A real video afterwards plays, and the note goes.
  avi->LoadVideo(MediaFile(QStringLiteral("avi")), QStringLiteral("AVI"));
  // The note is hidden as soon as the new file is loaded, before it plays, and stays hidden to the
  // end.
  EXPECT_FALSE(avi->ErrorLabel->isVisibleTo(avi));
  EXPECT_TRUE(QTest::qWaitFor([avi] { return avi->Player->mediaStatus() == QMediaPlayer::EndOfMedia; }, 30000));
  EXPECT_FALSE(avi->ErrorLabel->isVisibleTo(avi));
}

}  // namespace
}  // namespace kelpo::test
