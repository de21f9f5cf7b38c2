/*
 * Drives the options window the way a user would and checks what it leaves behind. The fixture
 * writes a settings file into a temporary program folder and loads it into the globals. It then
 * builds the form with a callback that appends each spell-checking switch to `switched`. Tests
 * clear and retype the login and password boxes, toggle the check box, and press OK (cxButton1) or
 * Cancel (cxButton2). They then compare the dialog result, the raw file bytes, the globals after
 * reloading and the boxes recorded by the scripted dialog service. The last test builds the form
 * as the server check does: no callback and the spell-check box hidden.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "app/kelpooptionsform.h"
#include "common/globprocs.h"
#include "common/kelpovars.h"
#include "common/vars.h"
#include "platform/ui/dialogservice.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"
#include "support/typing.h"

namespace kelpo {
namespace {

// The file has no Password key, so loading fills in the default password, which the first test
// reads back as "masterkey". Spell checking starts on (Y), so one click on the box turns it off.
const QByteArray kSettings =
    "[LocalConnection]\r\nUser=SYSDBA\r\nPort=3051\r\n[Kelpo]\r\nKelpoSpellCheck=Y\r\nPath1=/data/a.fdb\r\n";

// A program folder with a settings file loaded into the globals, and the options window
// opened over it as the menu opens it.
class OptionsWindow : public ::testing::Test {
 protected:
  // The order matters: the file must exist before LoadSettings reads it, and the form must be
  // built after loading so its boxes show the loaded values.
  void SetUp() override {
    folder.write(QStringLiteral("tester.ini"), kSettings);
    LoadSettings();
    // The form sits in an optional so it can be built here, after loading. The callback records
    // each value the window switches spell checking to, so an empty `switched` means the main
    // window was never asked to switch.
    form.emplace(nullptr, [this](bool on) { switched.push_back(on); });
    form->show();
  }
  template <typename W>
  W* child(const char* name) {
    // Looks the widget up by object name; a miss is recorded as a failure naming the widget.
    W* widget = form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void type(const char* box, const QString& text) {
    QLineEdit* edit = child<QLineEdit>(box);
    // Selecting all and pressing Delete clears the box through key events, so the edit sees the
    // same input a user would give before the new text is typed.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    test::Type(edit, text);
  }
  void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
  QByteArray settingsFile() const { return folder.read(QStringLiteral("tester.ini")); }

  test::TempProgramFolder folder;
  std::optional<TKelpoOptionsForm> form;
  std::vector<bool> switched;
};

// A password whose scrambled form would not read back (found, not assumed).
QString UnstorablePassword() {
  // Tries strings of one repeated lowercase letter, lengths 10 to 64 and letters a to z (at most
  // 55 × 26 = 1430 candidates). It returns the first one for which PasswordStorageProblem reports
  // a message, or an empty string if none does.
  for (int length = 10; length <= 64; ++length) {
    for (char first = 'a'; first <= 'z'; ++first) {
      const QString candidate = QString(length, QLatin1Char(first));
      if (!PasswordStorageProblem(candidate).isEmpty()) return candidate;
    }
  }
  return {};
}

TEST_F(OptionsWindow, ShowsTheLoginAndSpellChecking) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки"));
  EXPECT_EQ(child<QLineEdit>("cxTextEdit1")->text(), QStringLiteral("SYSDBA"));
  // With no password in the file, the default shows in the masked box.
  EXPECT_EQ(child<QLineEdit>("cxMaskEdit1")->text(), QStringLiteral("masterkey"));
  EXPECT_EQ(child<QLineEdit>("cxMaskEdit1")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(child<QCheckBox>("cxCheckBox1")->isChecked());
  // 271 × 156 at the least, wider where the check box's text needs it in the font in use.
  EXPECT_EQ(form->height(), 156);
  // The width is only bounded below; the next check requires the check box to be at least as wide
  // as its own size hint.
  EXPECT_GE(form->width(), 271);
  EXPECT_LE(child<QCheckBox>("cxCheckBox1")->sizeHint().width(), child<QCheckBox>("cxCheckBox1")->width());
}

TEST_F(OptionsWindow, OkWritesTheSettingsAndSwitchesSpellChecking) {
  // A copy of the current connection, used to show that OK changes the stored settings but leaves
  // CurrentCon as it was.
  const TConParams startLogin = CurrentCon;
  type("cxTextEdit1", QStringLiteral("ARCHIVIST"));
  type("cxMaskEdit1", QStringLiteral("Пароль7"));
  // The box starts checked, so this click turns spell checking off; that is why `switched` must be
  // exactly {false} and the file must say N.
  QTest::mouseClick(child<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
  click("cxButton1");

  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(switched, std::vector<bool>{false});
  EXPECT_EQ(CurrentCon.User, startLogin.User);
  EXPECT_EQ(CurrentCon.Password, startLogin.Password);
  EXPECT_TRUE(test::TestDialogs().shown.empty());

  const QByteArray file = settingsFile();
  EXPECT_TRUE(file.contains("User=ARCHIVIST")) << file.constData();
  EXPECT_TRUE(file.contains("KelpoSpellCheck=N")) << file.constData();
  EXPECT_TRUE(file.contains("Path1=/data/a.fdb")) << file.constData();
  // The typed password must not appear in plain form in the file bytes.
  EXPECT_FALSE(file.contains("Пароль7")) << "the password is kept scrambled";

  // A full reset and reload proves the file round-trips. WinUserName is set again because the
  // reset clears it and the file read back is the one named after it.
  ResetGlobalState();
  WinUserName = QStringLiteral("tester");
  LoadSettings();
  EXPECT_EQ(Connections[0].User, QStringLiteral("ARCHIVIST"));
  EXPECT_EQ(Connections[0].Password, QStringLiteral("Пароль7"));
  // The port, which the window does not edit, survives the rewrite.
  EXPECT_EQ(Connections[0].Port, 3051);
  EXPECT_FALSE(SpellAsYouType);
}

TEST_F(OptionsWindow, CancelChangesNothing) {
  const QByteArray before = settingsFile();
  type("cxTextEdit1", QStringLiteral("OTHER"));
  type("cxMaskEdit1", QStringLiteral("other"));
  QTest::mouseClick(child<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
  click("cxButton2");

  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // Byte-for-byte the same file: Cancel writes nothing, not even unchanged values.
  EXPECT_EQ(settingsFile(), before);
  EXPECT_EQ(Connections[0].User, QStringLiteral("SYSDBA"));
  EXPECT_EQ(Connections[0].Password, QStringLiteral("masterkey"));
  EXPECT_TRUE(SpellAsYouType);
  EXPECT_TRUE(switched.empty());
}

TEST_F(OptionsWindow, RefusesAPasswordThatCannotBeStored) {
  const QString password = UnstorablePassword();
  // The test cannot run without such a password, so it stops here rather than checking the wrong
  // path.
  ASSERT_FALSE(password.isEmpty()) << "no long password scrambles to bytes that do not read back";
  const QByteArray before = settingsFile();

  type("cxTextEdit1", QStringLiteral("ARCHIVIST"));
  type("cxMaskEdit1", password);
  QTest::mouseClick(child<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
  click("cxButton1");

  // Exactly one error box, whose text is the storage problem for this password passed through
  // DialogText.
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  EXPECT_EQ(test::TestDialogs().shown[0].text, DialogText(PasswordStorageProblem(password)));
  EXPECT_TRUE(form->isVisible()) << "the window stays open for another password";
  // A refused password also keeps the login and spell-check change out of the file and the
  // globals.
  EXPECT_EQ(settingsFile(), before);
  EXPECT_EQ(Connections[0].User, QStringLiteral("SYSDBA"));
  EXPECT_EQ(Connections[0].Password, QStringLiteral("masterkey"));
  EXPECT_TRUE(SpellAsYouType);
  EXPECT_TRUE(switched.empty());

  // A shorter password then goes through, with the login still as typed.
  type("cxMaskEdit1", QStringLiteral("short"));
  // The second OK keeps the login typed earlier, so the window does not reset its boxes after a
  // refusal.
  click("cxButton1");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Connections[0].User, QStringLiteral("ARCHIVIST"));
  EXPECT_EQ(Connections[0].Password, QStringLiteral("short"));
  EXPECT_TRUE(settingsFile().contains("User=ARCHIVIST"));
}

TEST_F(OptionsWindow, BlanksAroundTheLoginAreDropped) {
  type("cxTextEdit1", QStringLiteral("  ARCHIVIST "));
  click("cxButton1");
  EXPECT_TRUE(test::TestDialogs().shown.empty()) << test::TestDialogs().texts().join('|').toStdString();
  EXPECT_EQ(Connections[0].User, QStringLiteral("ARCHIVIST"));
  // The CRLF right after the name shows the trailing blank was dropped too, not only the leading
  // ones.
  EXPECT_TRUE(settingsFile().contains("User=ARCHIVIST\r\n"));
}

// As the server check opens it: no spell checking box, no main window to switch.
TEST(OptionsWindowForServerCheck, SavesAnEmptyPasswordThatReadsBackAsTheDefault) {
  test::TempProgramFolder folder;
  folder.write(QStringLiteral("tester.ini"), kSettings);
  LoadSettings();
  // Default construction: no parent and no switch callback.
  TKelpoOptionsForm form;
  form.HideSpellCheck();
  form.show();
  EXPECT_FALSE(form.findChild<QCheckBox*>(QStringLiteral("cxCheckBox1"))->isVisible());

  auto* password = form.findChild<QLineEdit*>(QStringLiteral("cxMaskEdit1"));
  password->selectAll();
  // Backspace over the whole selection leaves the password box empty.
  QTest::keyClick(password, Qt::Key_Backspace);
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cxButton1")), Qt::LeftButton);

  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(SpellAsYouType);
  // An empty password is stored as empty bytes under LocalConnection.
  EXPECT_TRUE(ReadIniBytes(QStringLiteral("LocalConnection"), QStringLiteral("Password")).isEmpty());
  // With the box hidden, OK keeps the stored spell-check flag (Y) and the global stays true.
  EXPECT_TRUE(folder.read(QStringLiteral("tester.ini")).contains("KelpoSpellCheck=Y"));
  LoadSettings();
  // Reloading turns the stored empty password back into the default.
  EXPECT_EQ(Connections[0].Password, QStringLiteral("masterkey"));
}

}  // namespace
}  // namespace kelpo
