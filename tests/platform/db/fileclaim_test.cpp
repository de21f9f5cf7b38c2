// The claim of a database file for one OS user: other processes of the user share it, another
// user is refused by name, an upgrade's hold refuses everyone, and a lock that names no user
// (another host's flock as NFS shows it) is not taken for one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <iostream>

#include "platform/db/fileclaim.h"
#include "support/childrole.h"

using namespace kelpo;

namespace {

// Claims KELPO_CLAIM_FILE (holds it exclusively with KELPO_CLAIM_HOLD set), says so, and keeps
// it until a line on standard input.
int claimProgram() {
  const QString path = qEnvironmentVariable("KELPO_CLAIM_FILE");
  try {
    db::FileClaim claim(path);
    std::unique_ptr<db::ExclusiveHold> hold;
    if (qEnvironmentVariableIsSet("KELPO_CLAIM_HOLD")) hold = std::make_unique<db::ExclusiveHold>(path, std::chrono::seconds(2));
    std::cout << "CLAIMED" << std::endl;
    QTextStream(stdin).readLine();
  } catch (const db::FileClaimRefused& e) {
    std::cout << "REFUSED " << e.OtherUser().toStdString() << " " << e.Message().toStdString() << std::endl;
  }
  return 0;
}
const bool registered = test::RegisterChildRole("claim", claimProgram);

class FileClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755));
    path_ = dir_.filePath("job.fdb");
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QFile::setPermissions(path_, QFile::Permissions(0x6666));
  }
  void TearDown() override { endChildren(); }
  // A process that claims the file, as user (empty: this user); its first line.
  QString claimInChild(const QString& user = QString(), bool hold = false) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env;
    env.insert("KELPO_CLAIM_FILE", path_);
    if (hold) env.insert("KELPO_CLAIM_HOLD", "1");
    if (user.isEmpty()) {
      test::StartChildRole(*child, "claim", env);
    } else {
      const passwd* pw = getpwnam(user.toLocal8Bit().constData());
      test::StartChildRole(*child, "claim", env, "setpriv",
                           {"--reuid=" + QString::number(pw->pw_uid), "--regid=" + QString::number(pw->pw_gid), "--clear-groups"});
    }
    QByteArray out;
    while (!out.contains('\n') && child->waitForReadyRead(30000)) out += child->readAllStandardOutput();
    children_.push_back(std::move(child));
    return QString::fromUtf8(out).trimmed();
  }
  // Each child lets go of the file and ends.
  void endChildren() {
    for (auto& child : children_) {
      child->closeWriteChannel();
      child->waitForFinished(10000);
    }
    children_.clear();
  }

  QTemporaryDir dir_;
  QString path_;
  std::vector<std::unique_ptr<QProcess>> children_;
};

QString ownName() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

}  // namespace

TEST_F(FileClaimTest, ProgramsOfOneUserShareTheFileAndAnUpgradeHoldsItAlone) {
  ASSERT_EQ(claimInChild(), "CLAIMED");
  EXPECT_NO_THROW(db::FileClaim mine(path_));
  // This process's claims share one descriptor: an upgrade here waits for the child only.
  db::FileClaim first(path_);
  EXPECT_THROW(db::ExclusiveHold(path_, std::chrono::milliseconds(200)), db::FileClaimRefused);
  endChildren();
  {
    db::ExclusiveHold hold(path_, std::chrono::milliseconds(200));
    EXPECT_TRUE(claimInChild().startsWith("REFUSED")) << "a second program while the file is upgraded";
    endChildren();
  }
  // Held no longer: the own byte stands alone again.
  EXPECT_EQ(claimInChild(), "CLAIMED");
  endChildren();

  first.Release();
  ASSERT_EQ(claimInChild(QString(), true), "CLAIMED");
  try {
    db::FileClaim refused(path_);
    FAIL() << "claimed while another program upgrades the file";
  } catch (const db::FileClaimRefused& e) {
    EXPECT_EQ(e.HolderKind(), db::FileClaimRefused::Holder::Upgrade);
    EXPECT_TRUE(e.Message().contains("файл обновляется другой программой")) << e.Message().toStdString();
  }
}

TEST_F(FileClaimTest, AnotherUserIsRefusedByNameUntilTheFileIsLetGo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the other user's process runs as nobody";
  if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);

  ASSERT_EQ(claimInChild("nobody"), "CLAIMED");
  try {
    db::FileClaim refused(path_);
    FAIL() << "claimed while another user holds the file";
  } catch (const db::FileClaimRefused& e) {
    EXPECT_EQ(e.HolderKind(), db::FileClaimRefused::Holder::OtherUser);
    EXPECT_EQ(e.OtherUser(), "nobody");
    EXPECT_TRUE(e.Message().contains("открыт пользователем nobody")) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("оставлен без изменений")) << e.Message().toStdString();
  }
  endChildren();
  {
    db::FileClaim mine(path_);
    EXPECT_TRUE(mine.Held());
    // And the other way round, whichever side of the own byte the other uid lies on.
    const QString refused = claimInChild("nobody");
    EXPECT_TRUE(refused.startsWith("REFUSED " + ownName())) << refused.toStdString();
    endChildren();
  }
  EXPECT_EQ(claimInChild("nobody"), "CLAIMED");
}

TEST_F(FileClaimTest, WholeFileLockOfAnotherHostIsNotTakenForAUser) {
  // NFS and CIFS show another host's flock(LOCK_SH) as a read lock of the whole file.
  const int other = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock whole {};
  whole.l_type = F_RDLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &whole), 0);
  EXPECT_NO_THROW({
    db::FileClaim claim(path_);
    EXPECT_TRUE(claim.Held());
  });
  ::close(other);
}

// A member may put a FIFO where a job file is looked for; one this user may only read would
// hold the opening for ever.
TEST_F(FileClaimTest, FifoInTheFilesPlaceNeitherBlocksNorIsClaimed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the claim runs as nobody, who may only read the FIFO";
  path_ = dir_.filePath("fifo.fdb");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0644), 0);
  EXPECT_EQ(claimInChild("nobody"), "CLAIMED");
}
