#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>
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

// The program's own boxes: a short question still leaves its title bar room for the title
// "Подтверждение" beside the window manager's icon and buttons; the answer is the button pressed.
TEST(DialogService, BoxIsWideEnoughForItsTitle) {
  SetDialogService(nullptr);
  int width = 0;
  QString title;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    width = box->width();
    title = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  const int answer = MessageDlg("Удалить?", MsgType::Confirmation, mbYes | mbNo);
  SetDialogService(&test::TestDialogs());
  EXPECT_EQ(answer, mbNo);
  EXPECT_EQ(title, "Подтверждение");
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 120);
}

// Qt's file dialogs name a folder's type in Russian, also where Qt's translation lacks it.
TEST(KelpoApplication, FileDialogTypesAreRussian) {
  QFileIconProvider icons;
  EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), "Папка");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), "Открыть");  // Qt's own translation
}
