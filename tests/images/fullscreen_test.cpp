// The full-screen view: the strip fills a frameless window on top and comes back to its place.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "common/vars.h"
#include "images/fullscreenu.h"
#include "images/stripfixture.h"

namespace kelpo::test {
namespace {

// Fixture for the full-screen form that the strip's FullBtn opens. TerminalMode is a global, so
// TearDown resets it and later tests do not inherit it.
class FullScreenTest : public StripTest {
 protected:
  void TearDown() override {
    TerminalMode = false;
    StripTest::TearDown();
  }
  // Clicks FullBtn; act runs inside the view, then CloseBtn is clicked.
  void FullScreen(std::function<void(TFullScreenForm&)> act) {
    // After clicking FullBtn, the strip's parent is checked for a visible TFullScreenForm every 10
    // ms. The test then expects seen to be true as soon as that click returns.
    auto* timer = new QTimer(strip);
    timer->setInterval(10);
    bool seen = false;
    QObject::connect(timer, &QTimer::timeout, strip, [=, &seen] {
      auto* f = qobject_cast<TFullScreenForm*>(strip->parentWidget());
      if (!f || !f->isVisible()) return;
      // The timer removes itself the first time the form is visible, so act runs only once.
      timer->deleteLater();
      seen = true;
      act(*f);
      QTest::mouseClick(strip->CloseBtn, Qt::LeftButton);
      // If CloseBtn left the form open, reject() closes it so the click on FullBtn can return.
      if (f->isVisible()) f->reject();  // a broken CloseBtn must not leave the test waiting
    });
    timer->start();
    QTest::mouseClick(strip->FullBtn, Qt::LeftButton);
    EXPECT_TRUE(seen);
  }
};

// The form covers the primary screen and is frameless, on top and modal, with the strip filling
// it. Afterwards the strip is back in the test form at its old geometry, and no TFullScreenForm is
// left.
TEST_F(FullScreenTest, TheStripFillsTheScreenAndComesBackToItsPlace) {
  const QRect place = strip->geometry();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  FullScreen([&](TFullScreenForm& f) {
    EXPECT_EQ(f.geometry(), screen);
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.isModal());
    EXPECT_EQ(f.Frame, strip);
    EXPECT_EQ(strip->geometry(), f.rect());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(strip->FullBtn->isVisible());
    EXPECT_TRUE(strip->CloseBtn->isVisible());
    EXPECT_EQ(strip->CloseBtn->toolTip(), QStringLiteral("Закрыть окно"));
  });
  EXPECT_EQ(strip->parentWidget(), form);
  EXPECT_EQ(strip->geometry(), place);
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(strip->FullBtn->isVisible());
  EXPECT_FALSE(strip->CloseBtn->isVisible());
  EXPECT_EQ(strip->findChild<TFullScreenForm*>(), nullptr);
  EXPECT_EQ(window_->findChild<TFullScreenForm*>(), nullptr) << "freed after use";
}

// The strip is restored into its layout at index 1 with stretch 3. With TerminalMode set, the form
// takes the screen's available area instead of its full geometry.
TEST_F(FullScreenTest, TheStripGoesBackIntoItsLayoutAndTerminalModeTakesTheWorkArea) {
  auto* host = new QWidget(window_.get());
  auto* column = new QVBoxLayout(host);
  column->addWidget(new QLabel(QStringLiteral("над"), host));
  column->addWidget(strip, 3);
  column->addWidget(new QLabel(QStringLiteral("под"), host));
  host->show();
  TerminalMode = true;
  FullScreen([&](TFullScreenForm& f) {
    EXPECT_EQ(f.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
  });
  EXPECT_EQ(strip->parentWidget(), host);
  EXPECT_EQ(column->indexOf(strip), 1);
  EXPECT_EQ(column->stretch(1), 3);
  EXPECT_TRUE(strip->isVisible());
}

}  // namespace
}  // namespace kelpo::test
