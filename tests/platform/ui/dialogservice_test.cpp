#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <stdexcept>

#include "platform/ui/dialogservice.h"
#include "support/scripteddialogs.h"

using namespace kelpo;

TEST(DialogService, CarriageReturnBecomesLineBreak) {
  EXPECT_EQ(DialogText("a\rb\r\nc"), "a\nb\nc");
  ShowError("Соединение с базой потеряно!\rЗакрыть приложение?");
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Соединение с базой потеряно!\nЗакрыть приложение?");
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
}

TEST(DialogService, ScriptedAnswerAndListenersAroundEveryBox) {
  int opened = 0, closed = 0;
  int id = AddModalListener({[&] { ++opened; }, [&] { ++closed; }});
  test::TestDialogs().answer(mbNo);
  EXPECT_FALSE(AskYesNo("Удалить?"));
  EXPECT_TRUE(AskYesNo("Удалить?"));  // unscripted: first offered of OK, Yes
  RemoveModalListener(id);
  ShowInformation("x");
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(closed, 2);
}

namespace {
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("сбой обработчика");
    return QObject::event(e);
  }
};
}  // namespace

TEST(KelpoApplication, ExceptionFromHandlerIsShownAndProgramGoesOn) {
  Thrower t;
  QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&t);
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "сбой обработчика");
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
}
