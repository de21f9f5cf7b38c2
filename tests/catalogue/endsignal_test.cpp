// Ending signals while the file form's page strip holds unsaved work: the program asks nothing,
// closes the boxes that are open without their action and ends at once; typed text is kept, an
// unconfirmed picture edit is not. Each case runs the program in a child process.
#include <gtest/gtest.h>
#include <signal.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "catalogue/childfixture.h"
#include "images/kelpoimagesframe.h"
#include "images/picviewframeu.h"
#include "images/picviewtabs.h"
#include "platform/imaging/imageencoders.h"
#include "platform/ui/dialogservice.h"
#include "support/childrole.h"
#include "viewers/txtviewframeu.h"

namespace kelpo::test {
namespace {

const char* const kTyped = "напечатано перед сигналом";

QByteArray PagePicture() {
  QImage image(40, 30, QImage::Format_RGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
  return EncodePng(image);
}

QByteArray StoredPage(const ChildJobFile& job) {
  return job.value(QStringLiteral("select ORIGINAL_IMAGE from IMAGES")).toByteArray();
}

// A flipped picture, then the thumbnails button: the real "Сохранить изменения?" box stays open.
int editorQuestionProgram() {
  return RunFileFormOnPage([](TKelpoImagesFrame& strip) {
    auto* pic = qobject_cast<TPicViewFrame*>(strip.CurrentFrame);
    if (!pic) {
      Say(QStringLiteral("NO PICTURE VIEW"));
      return;
    }
    QTest::mouseClick(pic->FlipTab->cxButton8, Qt::LeftButton);
    SetDialogService(nullptr);  // real boxes, which wait for the user
    AddModalListener({[] { Say(QStringLiteral("BOX OPEN")); }, {}});
    QTimer::singleShot(0, &strip, [&strip] { strip.Button1->click(); });  // back to the thumbnails
  });
}

// Text typed into the text viewer, not saved.
int textTypingProgram() {
  return RunFileFormOnPage([](TKelpoImagesFrame& strip) {
    auto* txt = qobject_cast<TTxtViewFrame*>(strip.CurrentFrame);
    if (!txt) {
      Say(QStringLiteral("NO TEXT VIEW"));
      return;
    }
    TypeAtEnd(txt->cxMemo1, QString::fromUtf8(kTyped));
    Say(QStringLiteral("READY %1").arg(txt->SaveBtn->isEnabled() ? "typed" : "untyped"));
  });
}

const bool registered = RegisterChildRole("editor-question", editorQuestionProgram) &&
                        RegisterChildRole("text-typing", textTypingProgram);

}  // namespace

TEST(EndSignal, OpenSaveQuestionClosesAndThePictureStaysAsStoredWhateverTheSignals) {
  const struct {
    const char* name;
    std::vector<int> sent;
  } cases[] = {{"one SIGTERM", {SIGTERM}}, {"SIGTERM, SIGTERM, SIGHUP", {SIGTERM, SIGTERM, SIGHUP}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray picture = PagePicture();
    ChildJobFile job;
    job.addFileWithPage(4, picture);
    ChildProgram child("editor-question", job);
    ASSERT_EQ(child.waitFor("BOX"), "BOX OPEN");
    for (int signo : c.sent) child.signal(signo);
    const qint64 ms = child.msUntilEnd();
    ASSERT_GE(ms, 0) << "the program did not end";
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process.exitCode(), 0);
    // No second box: the one that was open closed, nothing else was asked.
    EXPECT_FALSE(child.process.readAll().contains("BOX OPEN"));
    EXPECT_EQ(StoredPage(job), picture);
  }
}

TEST(EndSignal, TextTypedIntoTheViewerIsSavedOnSigterm) {
  ChildJobFile job;
  job.addFileWithPage(8, QByteArray("было\n"));
  ChildProgram child("text-typing", job);
  ASSERT_EQ(child.waitFor("READY"), "READY typed");
  child.signal(SIGTERM);
  const qint64 ms = child.msUntilEnd();
  ASSERT_GE(ms, 0) << "the program did not end";
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(child.process.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(StoredPage(job)), QStringLiteral("было\n") + QString::fromUtf8(kTyped));
}

}  // namespace kelpo::test
