/*
 * Tests the about window in its three uses: the plain form, the splash that fades out, and the
 * modal box from ShowAboutBox. The fade tests either call Timer2Timer and Timer1Timer directly or
 * wait on the real timers. After each step they read AlphaBlendValue, windowOpacity and
 * visibility.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "app/kelpoabout.h"

namespace kelpo {
namespace {

// Finds a child label by object name, or returns null when there is none.
QLabel* label(const QWidget& form, const char* name) {
  return form.findChild<QLabel*>(QString::fromLatin1(name));
}

void clickPicture(const QWidget& form) {
  QLabel* picture = label(form, "Image1");
  ASSERT_NE(picture, nullptr);
  // Clicks the centre of the picture: the splash must ignore this click and the menu box must
  // close on it.
  QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
}

TEST(AboutWindow, ShowsVersionAndDateOnTopOfEverything) {
  TKelpoAboutForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("О программе"));
  EXPECT_EQ(label(form, "Label3")->text(), QStringLiteral("Версия 2.9"));
  EXPECT_EQ(label(form, "Label4")->text(), QStringLiteral("11/2010"));
  EXPECT_FALSE(label(form, "Image1")->pixmap().isNull());
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.windowType(), Qt::Tool);
  EXPECT_EQ(form.windowOpacity(), 1.0);
  EXPECT_FALSE(form.sp);
}

TEST(AboutWindow, SplashIgnoresClicksAndFadesOutAfterASecond) {
  TKelpoAboutForm splash;
  splash.ShowSplash();
  splash.Blend();
  // At 400 ms, still inside the first second, the click must neither close nor dim the splash.
  QTest::qWait(400);
  clickPicture(splash);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_EQ(splash.AlphaBlendValue(), 255) << "nothing fades during the first second";

  // The fade then starts, and the window stays up until the value reaches 0.
  QTRY_VERIFY_WITH_TIMEOUT(splash.AlphaBlendValue() < 255, 3000);
  EXPECT_TRUE(splash.isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 5000);
  EXPECT_EQ(splash.AlphaBlendValue(), 0);
  EXPECT_EQ(splash.windowOpacity(), 0.0);
  EXPECT_FALSE(splash.sp);
}

TEST(AboutWindow, FadeStepsByFiveAndClosesAtFive) {
  TKelpoAboutForm splash;
  splash.ShowSplash();
  // Timer2Timer starts the fade at once. Fifty steps of 5 take 255 down to 5 without closing the
  // window.
  splash.Timer2Timer();
  for (int tick = 1; tick <= 50; ++tick) splash.Timer1Timer();
  EXPECT_EQ(splash.AlphaBlendValue(), 5);
  EXPECT_NEAR(splash.windowOpacity(), 5 / 255.0, 0.01);
  EXPECT_TRUE(splash.isVisible());
  EXPECT_TRUE(splash.sp);

  // One more step reaches 0 and closes the window.
  splash.Timer1Timer();
  EXPECT_EQ(splash.AlphaBlendValue(), 0);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_FALSE(splash.sp);
}

TEST(AboutWindow, MenuInstanceIsOpaqueAndClosesOnAClick) {
  bool found = false;
  // ShowAboutBox blocks in its own event loop, so the check and the click run from a timer inside
  // that loop.
  QTimer::singleShot(50, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() != QLatin1String("KelpoAboutForm") || !widget->isVisible()) continue;
      found = true;
      EXPECT_TRUE(widget->isModal());
      EXPECT_EQ(widget->windowOpacity(), 1.0);
      clickPicture(*widget);
    }
  });
  // Closes the box should the click not do it, so that a failure cannot hang the run.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    ADD_FAILURE() << "the click on the picture did not close the window";
  });
  guard.start(5000);
  ShowAboutBox(nullptr);
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kelpo
