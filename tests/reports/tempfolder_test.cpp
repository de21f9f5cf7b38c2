// The private temporary folder: what emptying it touches, and the leftovers of ended programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/programfolder.h"
#include "common/tempfolder.h"
#include "support/tempprogramfolder.h"

namespace kelpo {
namespace {

class TempFolderTest : public ::testing::Test {
 protected:
  // Start-up has made TEMP/ before the private folder is prepared.
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder_.path("TEMP"))); }
  void TearDown() override {
    RemoveTempFolder();
    for (int fd : heldLocks_) ::close(fd);
  }

  // A folder of another running program: its lock file is held as that program holds it.
  void otherRunningProgram(const QString& id) {
    makeFolderWithFile(id);
    const int fd = ::open(QFile::encodeName(folder_.path("TEMP/" + id + ".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    heldLocks_.push_back(fd);
  }
  // A folder whose program ended without removing it: the lock file is there, unheld.
  void endedProgram(const QString& id) {
    makeFolderWithFile(id);
    folder_.write("TEMP/" + id + ".lock", "");
  }
  void makeFolderWithFile(const QString& id) {
    ASSERT_TRUE(QDir().mkpath(folder_.path("TEMP/" + id)));
    folder_.write("TEMP/" + id + "/report.html", "x");
  }
  bool exists(const QString& name) const { return QFileInfo::exists(folder_.path(name)); }

  test::TempProgramFolder folder_;
  std::vector<int> heldLocks_;
};

TEST_F(TempFolderTest, LivesInsideTempAndIsRemovedAtExit) {
  ASSERT_TRUE(PrepareTempFolder());
  const QString mine = TempFolder();
  EXPECT_TRUE(mine.startsWith(folder_.path("TEMP/")));
  EXPECT_TRUE(mine.endsWith('/'));
  EXPECT_NE(QDir::cleanPath(mine), QDir::cleanPath(folder_.path("TEMP")));
  EXPECT_TRUE(QFileInfo(mine).isDir());
  // Asking again (start-up after a first use) keeps the folder and what is in it.
  QFile(mine + "keep.html").open(QIODevice::WriteOnly);
  ASSERT_TRUE(PrepareTempFolder());
  EXPECT_EQ(TempFolder(), mine);
  EXPECT_TRUE(QFile::exists(mine + "keep.html"));

  RemoveTempFolder();
  EXPECT_FALSE(QFileInfo::exists(mine));
  EXPECT_TRUE(QDir(folder_.path("TEMP")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(TempFolderTest, ClearingTouchesOnlyThisProgramsFiles) {
  folder_.write("TEMP/shared.html", "another user's");
  otherRunningProgram("424242");
  const QString mine = TempFolder();
  for (const char* name : {"a.html", "b.jpg", "noext", ".hidden"}) QFile(mine + name).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QDir().mkpath(mine + "sub"));
  QFile(mine + "sub/inner.html").open(QIODevice::WriteOnly);

  ClearTempFolder();

  EXPECT_TRUE(QDir(mine).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_TRUE(QFile::exists(mine + "sub/inner.html"));
  EXPECT_TRUE(exists("TEMP/shared.html"));
  EXPECT_TRUE(exists("TEMP/424242/report.html"));
}

TEST_F(TempFolderTest, PatternDeletionStaysInside) {
  folder_.write("TEMP/shared.pdf", "p");
  const QString mine = TempFolder();
  for (const char* name : {"a.pdf", "b.PDF", "c.html"}) QFile(mine + name).open(QIODevice::WriteOnly);
  DeleteTempFiles("*.pdf");
  EXPECT_EQ(QDir(mine).entryList(QDir::Files), QStringList{"c.html"});
  EXPECT_TRUE(exists("TEMP/shared.pdf"));
}

TEST_F(TempFolderTest, StartUpRemovesLeftoversOfEndedProgramsOnly) {
  endedProgram("1001");
  otherRunningProgram("1002");
  folder_.write("TEMP/loose.html", "not ours to judge");

  ASSERT_TRUE(PrepareTempFolder());

  EXPECT_FALSE(exists("TEMP/1001"));
  EXPECT_FALSE(exists("TEMP/1001.lock"));
  EXPECT_TRUE(exists("TEMP/1002/report.html"));
  EXPECT_TRUE(exists("TEMP/1002.lock"));
  EXPECT_TRUE(exists("TEMP/loose.html"));
}

// TEMP/ is shared: another user may put a lock file and a link of a leftover's name there, or
// leave folders of its own. The sweep follows no link and removes nobody else's folder.
TEST_F(TempFolderTest, SweepFollowsNoLinkAndRemovesOnlyThisUsersFolders) {
  ASSERT_TRUE(QDir().mkpath(folder_.path("outside")));
  folder_.write("outside/keep.txt", "мои");
  folder_.write("TEMP/zz.lock", "");
  ASSERT_TRUE(QFile::link(folder_.path("outside"), folder_.path("TEMP/zz")));
  const bool root = ::geteuid() == 0;
  if (root) {  // another user's ended program
    endedProgram("yy");
    for (const char* entry : {"TEMP/yy.lock", "TEMP/yy", "TEMP/yy/report.html"})
      ASSERT_EQ(::lchown(QFile::encodeName(folder_.path(entry)).constData(), 65534, 65534), 0) << entry;
  }

  ASSERT_TRUE(PrepareTempFolder());

  EXPECT_EQ(folder_.read("outside/keep.txt"), QString("мои").toUtf8());
  if (root) EXPECT_TRUE(exists("TEMP/yy/report.html"));
  // The own folder is nobody else's to guess: not named by the process id alone.
  EXPECT_NE(QDir(TempFolder()).dirName(), QString::number(::getpid()));
}

TEST_F(TempFolderTest, MissingFolderIsMadeAgainAndEmptyingItIsHarmless) {
  const QString mine = TempFolder();
  ASSERT_TRUE(QDir(mine).removeRecursively());
  ClearTempFolder();
  EXPECT_EQ(TempFolder(), mine);
  EXPECT_TRUE(QFileInfo(mine).isDir());
}

TEST(TempFolderProblem, NamesTheRealCause) {
  struct Case {
    const char* what;
    QString programFolder;  // relative to a fresh folder
    QString expected;       // with %1 for the TEMP path
  } cases[] = {
      {"a plain file named TEMP", "", "Вместо папки временных файлов %1 лежит файл."},
      {"a program folder under a plain file", "plain/sub",
       "Не удалось создать папку временных файлов %1: часть пути не является папкой."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempProgramFolder folder;
    folder.write("TEMP", "");
    folder.write("plain", "");
    if (!c.programFolder.isEmpty()) SetProgramFolder(folder.path(c.programFolder));
    QString problem;
    EXPECT_FALSE(PrepareTempFolder(&problem));
    EXPECT_EQ(problem, c.expected.arg(QDir::cleanPath(ProgramFolder() + "TEMP")));
    RemoveTempFolder();
  }
}

}  // namespace
}  // namespace kelpo
