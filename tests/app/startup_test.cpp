#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/startup.h"
#include "common/vars.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

using namespace kelpo;
using kelpo::test::TempProgramFolder;

TEST(Startup, UserNameIsTheProcessLogin) {
  const QString name = GetWindowsUserName();
  EXPECT_FALSE(name.isEmpty());
  EXPECT_NE(name, "Unknown");  // the test runs under a real account
}

TEST(Startup, FirstStartMakesFoldersAndSettingsFile) {
  TempProgramFolder folder;
  ASSERT_TRUE(PrepareSession());
  const QString user = GetWindowsUserName();
  EXPECT_EQ(WinUserName, user);
  EXPECT_TRUE(QDir(folder.path("TEMP")).exists());
  EXPECT_TRUE(QDir(folder.path("FILES")).exists());
  EXPECT_TRUE(QFile::exists(folder.path(user + ".ini")));
  EXPECT_FALSE(QDir(folder.path("FDB")).exists());  // terminal mode off
  EXPECT_EQ(Connections[0].Port, 3050);
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST(Startup, TerminalModeMakesTheUsersDatabaseFolder) {
  TempProgramFolder folder;
  folder.write(GetWindowsUserName() + ".ini", "[Common]\nTerminal=Y\n");
  ASSERT_TRUE(PrepareSession());
  EXPECT_TRUE(TerminalMode);
  EXPECT_TRUE(QDir(folder.path("FDB/" + GetWindowsUserName())).exists());
}

TEST(Startup, UnwritableProgramFolderEndsWithTheMessage) {
  TempProgramFolder folder;
  folder.write("plain-file", "");
  SetProgramFolder(folder.path("plain-file/kelpo"));
  EXPECT_FALSE(PrepareSession());
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_EQ(test::TestDialogs().shown[0].text, "Ошибка создания файла " + GetWindowsUserName() + ".ini!");
}
