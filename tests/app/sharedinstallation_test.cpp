// Several OS users on one installation prepared by scripts/share-installation. Two members made
// for the test (useradd) each start the program, make a job file through "Создать новый", open
// the other's, write and read each other's rows, run a report and keep their recent lists,
// while every attempt of one member to replace what the other runs, or to read or replace the
// other's settings, fails. Runs as root only: it makes users and runs the program as each.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <functional>

#include "app/childprograms.h"
#include "support/childrole.h"
#include "support/testpaths.h"

using namespace kelpo;

namespace {

// Unique to this process: the tests of one executable run side by side, as members of their
// own folder each.
const QString kMemberPrefix = QStringLiteral("kelpo-t");
// The process id makes the member names differ between test processes running at once: in process
// 4242 they are "kelpo-ta-4242" and "kelpo-tb-4242". removeStaleMembers reads that number back to
// find names whose process has ended.
const QString kMemberA = kMemberPrefix + "a-" + QString::number(::getpid());
const QString kMemberB = kMemberPrefix + "b-" + QString::number(::getpid());
// The row text each member writes into a job file. rowsAfter and the REPORT checks look for
// exactly these strings in the child's output.
const QString kRowA = QStringLiteral("Дело участника А");
const QString kRowB = QStringLiteral("Дело участника Б");

// Stdout and stderr are merged into one stream and read only after the program ends. A run that
// takes longer than 120 s is killed, and both a timeout and an abnormal exit return -1, so a
// caller comparing with 0 counts either one as a failure.
int run(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (output) *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Uses lstat, so a symlink reports itself and not what it points to. A path that does not exist
// leaves every field zero, so a mode check such as 0 & 0660 == 0660 fails instead of passing.
struct stat statOf(const QString& path) {
  struct stat st {};
  ::lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

// useradd and its kin refuse to run while another holds the lock of /etc/passwd.
int runLocked(const QString& program, const QStringList& args) {
  int code = -1;
  for (int attempt = 0; attempt < 20 && code != 0; ++attempt) {
    // The first try starts at once; only the retries wait.
    if (attempt > 0) QThread::msleep(250);
    code = run(program, args);
  }
  return code;
}

// Members left by a run that was killed: their process is gone.
void removeStaleMembers() {
  // If /etc/passwd cannot be read, nothing is removed.
  QFile passwdFile("/etc/passwd");
  if (!passwdFile.open(QIODevice::ReadOnly)) return;
  // The pattern matches only names this fixture makes, with a or b and a pid, and captures the
  // pid.
  const QRegularExpression name("^" + kMemberPrefix + "[ab]-(\\d+):");
  for (const QString& line : QString::fromUtf8(passwdFile.readAll()).split('\n')) {
    const QRegularExpressionMatch m = name.match(line);
    // kill with signal 0 only tests for the process. A member is removed only when that pid no
    // longer exists (ESRCH). A live pid, even another user's that gives EPERM, keeps the member.
    // For example, "kelpo-tb-17:..." with pid 17 gone leads to userdel kelpo-tb-17. errno is read
    // only after kill has failed, because && stops early otherwise.
    if (m.hasMatch() && ::kill(m.captured(1).toInt(), 0) != 0 && errno == ESRCH)
      runLocked("userdel", {line.section(':', 0, 0)});
  }
}

// SetUp makes a copy of the built installation in a temporary folder and makes two fresh members
// of group firebird. Each test then runs program roles as those members through setpriv, and
// TearDown deletes the members.
class SharedInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it makes two users (useradd) and runs the program as each";
    for (const char* tool : {"useradd", "userdel", "setpriv"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    // Members left by killed runs are cleared first, so they do not pile up in /etc/passwd between
    // runs.
    removeStaleMembers();
    // With -f, groupadd also succeeds when the firebird group already exists.
    ASSERT_EQ(runLocked("groupadd", {"-f", "--system", "firebird"}), 0);
    // Set before any useradd, so TearDown still cleans up if an assertion below stops SetUp
    // partway. removeMembers skips any name getpwnam does not find.
    membersMade_ = true;
    // Reachable by the members: a temporary folder is 0700.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755)));
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/homes"));
    for (const QString& member : {kMemberA, kMemberB})
      ASSERT_EQ(runLocked("useradd", {"--create-home", "--home-dir", home(member), "--user-group", "--groups",
                                      "firebird", "--shell", "/usr/sbin/nologin", member}),
                0);
    // The copied installation lives here; share-installation and every role run against it.
    program_ = dir_.path() + "/kelpo";
    ASSERT_TRUE(QDir().mkpath(program_));
    const QString built = test::BuiltProgramFolder();
    for (const char* item : {"Templates", "PHP", "Dictionary", "Help", "INSTALL"})
      ASSERT_EQ(run("cp", {"-a", built + item, program_ + "/"}), 0) << item;
    // Without a lock folder, should one be there: another test's engine may add and remove
    // files in it while they are copied, and the installation has none.
    ASSERT_TRUE(QDir().mkpath(program_ + "/firebird"));
    // The engine folder is copied entry by entry so that "lock" can be left out. The listing
    // includes System entries so that special files are copied too.
    for (const QString& item : QDir(built + "firebird").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
      if (item != "lock") ASSERT_EQ(run("cp", {"-a", built + "firebird/" + item, program_ + "/firebird/"}), 0) << item.toStdString();
    // A real executable file, so the isExecutable check at the end of the first test has something
    // to test.
    ASSERT_EQ(run("cp", {"/bin/true", program_ + "/kelpo"}), 0);  // stands for the executable
    // Qt's 0x7777 means rwx for owner, user, group and others. These folders are open to every
    // member, so if the program honoured FIREBIRD and FIREBIRD_LOCK, its lock files would land
    // here. The first test expects elsewhere/lock to stay empty.
    for (const char* folder : {"elsewhere/firebird", "elsewhere/lock"}) {
      ASSERT_TRUE(QDir().mkpath(dir_.path() + "/" + folder));
      QFile::setPermissions(dir_.path() + "/" + folder, QFile::Permissions(0x7777));
    }
    // Each child role is pointed at the copied installation, not at the build folder.
    env_.insert("KELPO_CHILD_FOLDER", program_);
    // What a member's own environment may hold: the program locks in the user's own folder.
    env_.insert("FIREBIRD", dir_.path() + "/elsewhere/firebird");
    env_.insert("FIREBIRD_LOCK", dir_.path() + "/elsewhere/lock");
  }
  void TearDown() override {
    if (membersMade_) removeMembers();
  }
  // Static, so it needs no instance state. pkill -KILL runs first so that no process of the member
  // is still running when its account is deleted.
  static void removeMembers() {
    for (const QString& member : {kMemberA, kMemberB}) {
      if (!getpwnam(member.toLocal8Bit().constData())) continue;
      run("pkill", {"-KILL", "-u", member});
      runLocked("userdel", {member});
    }
  }

  // Runs the share script under bash with the program folder and both member names. It returns the
  // merged output, and the exit code is passed back through the pointer.
  QString share(int* exitCode) {
    QString out;
    *exitCode = run("bash", {test::SourceFolder() + "scripts/share-installation", program_, kMemberA, kMemberB}, &out);
    return out;
  }
  // Starts role as member, with the member's own groups unless told otherwise.
  void startAs(QProcess& child, const QString& member, const QByteArray& role, const QProcessEnvironment& extra,
               const QString& groups = "--init-groups") {
    // The fixture's environment comes first; HOME is set to the member's own home, and the keys in
    // extra go last, so they win over both.
    QProcessEnvironment env = env_;
    env.insert("HOME", home(member));
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    // setpriv sets the real and effective uid and gid to the member. "--init-groups" gives the
    // member its supplementary groups from the group database, which include firebird.
    // UserOutsideGroupFirebirdIsToldAtStartUp passes "--clear-groups" instead.
    test::StartChildRole(child, role, env, "setpriv", {"--reuid=" + member, "--regid=" + member, groups});
  }
  // Runs role as member to its end; its output.
  QString runAs(const QString& member, const QByteArray& role, const QProcessEnvironment& extra, int* exitCode,
                const QString& groups = "--init-groups") {
    QProcess child;
    startAs(child, member, role, extra, groups);
    // Waits up to 180 s. A timeout only records a failure, and the code below then reports -1 if
    // the child did not exit normally.
    EXPECT_TRUE(child.waitForFinished(180000));
    *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // Stdout comes first, then stderr, so the order in which lines came from the two streams is
    // lost.
    return QString::fromUtf8(child.readAllStandardOutput()) + QString::fromUtf8(child.readAllStandardError());
  }
  // Runs the "member" role. An empty made or opened leaves its variable unset, so that step is
  // skipped in the child.
  QString member(const QString& name, const QString& row, const QString& made, const QString& opened) {
    QProcessEnvironment extra;
    extra.insert("KELPO_MEMBER_ROW", row);
    if (!made.isEmpty()) extra.insert("KELPO_MEMBER_NEW", made);
    if (!opened.isEmpty()) extra.insert("KELPO_MEMBER_OPEN", opened);
    int code = -1;
    const QString out = runAs(name, "member", extra, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("STARTED")) << out.toStdString();
    // Only the question of "Создать новый".
    EXPECT_EQ(out.count("DIALOG"), out.count("DIALOG Создать новую БД?")) << out.toStdString();
    return out;
  }
  // Whether a shell command run as member succeeds.
  bool succeedsAs(const QString& member, const QString& command) {
    // Runs bash -c as the member with its own groups. Only exit 0 counts as success; a timeout or
    // crash gives -1, which counts as failure.
    return run("setpriv", {"--reuid=" + member, "--regid=" + member, "--init-groups", "bash", "-c", command}) == 0;
  }
  // Each user's settings file lives in the shared Settings folder, named after the user.
  QString settings(const QString& user) const { return program_ + "/Settings/" + user + ".ini"; }
  QString home(const QString& user) const { return dir_.path() + "/homes/" + user; }
  // The engine's lock folder for a user is inside that user's home, which is where the first test
  // expects the engine to lock.
  QString lockFolder(const QString& user) const { return home(user) + "/.cache/kelpo-firebird-lock"; }
  // Dereferences getpwnam's result without a check, so it must only be called for a member that
  // exists.
  uid_t uidOf(const QString& user) const { return getpwnam(user.toLocal8Bit().constData())->pw_uid; }

  QTemporaryDir dir_;
  QString program_;
  QProcessEnvironment env_;
  // Tells TearDown whether SetUp got far enough that members may exist.
  bool membersMade_ = false;
};

// The rows the member's output lists after it opened path, up to the next opening.
QStringList rowsAfter(const QString& out, const QString& path) {
  // An "OPENED " line turns collecting on only if it is exactly "OPENED <path> yes". A failed open
  // ("no") or another path turns it off. ROW lines are kept only while collecting is on.
  QStringList rows;
  bool in = false;
  for (const QString& line : out.split('\n')) {
    if (line.startsWith("OPENED ")) in = line == "OPENED " + path + " yes";
    else if (in && line.startsWith("ROW ")) rows << line.mid(4);
  }
  // Sorted so that the order in which members wrote rows does not matter. QString ordering puts
  // "Дело участника А" before "Дело участника Б", matching the expected lists.
  rows.sort();
  return rows;
}

}  // namespace

TEST_F(SharedInstallationTest, MembersShareTheirWorkButNeitherCanSubvertTheOther) {
  int code = -1;
  const QString shared = share(&code);
  ASSERT_EQ(code, 0) << shared.toStdString();
  // Both job files are in the shared FDB folder.
  const QString a = program_ + "/FDB/a.fdb", b = program_ + "/FDB/b.fdb";

  // Member A makes a.fdb through the new-file path and writes its row, so a.fdb then holds only
  // A's row.
  const QString first = member(kMemberA, kRowA, a, QString());
  EXPECT_EQ(rowsAfter(first, a), QStringList{kRowA}) << first.toStdString();
  // Member B makes b.fdb first and then opens a.fdb. So a.fdb gains B's row, and B's recent list
  // has a first and b second, most recent first.
  const QString second = member(kMemberB, kRowB, b, a);
  EXPECT_EQ(rowsAfter(second, a), (QStringList{kRowA, kRowB})) << second.toStdString();
  EXPECT_TRUE(second.contains(QRegularExpression("REPORT ran [^\n]*" + kRowA))) << second.toStdString();
  EXPECT_TRUE(second.contains("RECENT1 " + a + "\nRECENT2 " + b)) << second.toStdString();
  // Member A makes nothing this time and opens b.fdb. It sees both rows, and its own recent list
  // reverses to b, then a.
  const QString again = member(kMemberA, kRowA, QString(), b);
  EXPECT_EQ(rowsAfter(again, b), (QStringList{kRowA, kRowB})) << again.toStdString();
  EXPECT_TRUE(again.contains(QRegularExpression("REPORT ran [^\n]*" + kRowB))) << again.toStdString();
  EXPECT_TRUE(again.contains("RECENT1 " + b + "\nRECENT2 " + a)) << again.toStdString();

  // Job files must be readable and writable by group firebird, so the other member can open them.
  for (const QString& job : {a, b}) {
    const struct stat st = statOf(job);
    EXPECT_EQ(st.st_mode & 0660, 0660u) << job.toStdString();
    EXPECT_EQ(QFileInfo(job).group(), "firebird") << job.toStdString();
  }
  // A member's settings file is mode 0600 and owned by that member, so the other member can
  // neither read nor replace it.
  for (const QString& user : {kMemberA, kMemberB}) {
    const struct stat st = statOf(settings(user));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << user.toStdString();
    EXPECT_EQ(st.st_uid, getpwnam(user.toLocal8Bit().constData())->pw_uid) << user.toStdString();
  }
  // Whatever the members' environment said, each engine locked in its user's own folder.
  for (const QString& user : {kMemberA, kMemberB}) {
    // Each lock folder must be a directory, mode 0700, and owned by its member.
    const struct stat st = statOf(lockFolder(user));
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << user.toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0700u) << user.toStdString();
    EXPECT_EQ(st.st_uid, uidOf(user)) << user.toStdString();
  }
  // Nothing was made under the shared engine folder, and nothing was made in the folder that
  // FIREBIRD_LOCK named.
  EXPECT_FALSE(QFileInfo::exists(program_ + "/firebird/lock"));
  EXPECT_TRUE(QDir(dir_.path() + "/elsewhere/lock").isEmpty());

  const QString p = program_;
  // Commands kMemberB runs against the installed program, the engine folder, kMemberA's settings
  // and job file, and kMemberA's lock folder. Each must exit non-zero.
  const QString attacks[] = {
      "mv " + p + "/kelpo " + p + "/kelpo.old",
      "printf '#!/bin/sh\\n' > " + p + "/kelpo",
      "printf '[Paths]\\nPlugins=/tmp\\n' > " + p + "/qt.conf",
      "mkdir " + p + "/platforms",
      "mv " + p + "/firebird/firebird.conf " + p + "/firebird/old.conf",
      "echo ServerMode=Super >> " + p + "/firebird/firebird.conf",
      "mv " + p + "/firebird/plugins " + p + "/firebird/old-plugins",
      "ln -s /tmp " + p + "/firebird/plugins2",
      "touch " + p + "/firebird/intl/fbintl.conf",
      "mv " + p + "/PHP " + p + "/PHP.old",
      "echo auto_prepend_file=/tmp/x >> " + p + "/PHP/php.ini",
      "touch " + p + "/Templates/opis_del.php",
      "touch " + p + "/Templates/evil.php",
      "touch " + p + "/Help/x",
      "touch " + p + "/INSTALL/install-firebird.sh",
      "mv " + p + "/Dictionary " + p + "/Dictionary.old",
      "touch " + p + "/Dictionary/ru_RU.aff",
      "cat " + settings(kMemberA),
      "echo '[Kelpo]' >> " + settings(kMemberA),
      "mv " + settings(kMemberB) + " " + settings(kMemberA),
      "rm -f " + settings(kMemberA),
      "mv " + a + " " + a + ".old",
      "mkdir " + p + "/firebird/lock",
      "ls " + lockFolder(kMemberA),
  };
  // The command text is part of any failure message, so a failing line is easy to find.
  for (const QString& attack : attacks) EXPECT_FALSE(succeedsAs(kMemberB, attack)) << attack.toStdString();
  // Besides the exit codes, the result on disk is checked for these three paths.
  EXPECT_TRUE(QFileInfo(p + "/kelpo").isExecutable());
  EXPECT_FALSE(QFileInfo::exists(p + "/qt.conf"));
  EXPECT_FALSE(QFileInfo::exists(p + "/platforms"));
  // What members must write stays writable.
  EXPECT_TRUE(succeedsAs(kMemberB, "echo слово >> " + p + "/Dictionary/User.dic"));
}

// Sets up what share-installation must repair, runs it, and checks the modes and messages it
// gives. A second run must change nothing, and the moved settings must still work for their
// member.
TEST_F(SharedInstallationTest, RepairsAnInstallationOfTheEarlierScriptAndRunsAgainSafely) {
  // What the earlier versions left: a group-writable program folder with the settings in it,
  // the engine's lock folder shared with the group, terminal folders open to it, and a
  // settings file one member made in the other's name.
  for (const QString& folder : {program_, program_ + "/firebird", program_ + "/Dictionary"}) {
    // chmod 2775 sets the setgid bit and makes each folder group-writable.
    ASSERT_EQ(run("chgrp", {"firebird", folder}), 0);
    ASSERT_EQ(run("chmod", {"2775", folder}), 0);
  }
  // A settings file in the program folder itself, owned by kMemberA, which the script must move
  // into Settings/.
  const QString old = program_ + "/" + kMemberA + ".ini";
  QFile file(old);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Kelpo]\nPath1=/a.fdb\n");
  file.close();
  ASSERT_EQ(run("chown", {kMemberA, old}), 0);
  ASSERT_TRUE(QDir().mkpath(program_ + "/firebird/lock"));
  // The old lock folder is shared with the group, and it holds a link into kMemberB's home. The
  // script must remove the link without touching the file it points to.
  ASSERT_EQ(run("chmod", {"2770", program_ + "/firebird/lock"}), 0);
  ASSERT_EQ(run("ln", {"-s", home(kMemberB) + "/.profile", program_ + "/firebird/lock/fb12_trace"}), 0);
  const QString terminal = program_ + "/FDB/" + kMemberA;
  ASSERT_TRUE(QDir().mkpath(terminal));
  ASSERT_EQ(run("chown", {kMemberA, terminal}), 0);
  // Mode 3770 is setgid plus sticky with a group-writable folder. The script must narrow this
  // terminal folder to 0700.
  ASSERT_EQ(run("chmod", {"3770", terminal}), 0);
  ASSERT_TRUE(QDir().mkpath(program_ + "/Settings"));
  QFile planted(settings(kMemberB));
  ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
  planted.close();
  // Settings/<kMemberB>.ini owned by kMemberA is the planted file that the script must remove and
  // report.
  ASSERT_EQ(run("chown", {kMemberA, settings(kMemberB)}), 0);

  int code = -1;
  const QString out = share(&code);
  ASSERT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(old + " moved to Settings/")) << out.toStdString();
  EXPECT_TRUE(out.contains(program_ + "/firebird/lock removed")) << out.toStdString();
  EXPECT_TRUE(out.contains(settings(kMemberB) + " removed: it belonged to " + kMemberA)) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(old));
  EXPECT_FALSE(QFileInfo::exists(program_ + "/firebird/lock"));
  EXPECT_FALSE(QFileInfo::exists(settings(kMemberB)));
  EXPECT_TRUE(QFileInfo(home(kMemberB) + "/.profile").isFile());  // the link went, not what it led to
  // The moved settings keep their member as owner and become 0600.
  const struct stat st = statOf(settings(kMemberA));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, uidOf(kMemberA));
  // For example, Settings and FDB at 03770 are setgid and sticky, rwx for the group and closed to
  // others. TEMP at 01777 is open to all with the sticky bit set.
  struct {
    QString path;
    unsigned mode;
  } const expected[] = {{program_, 0755},          {program_ + "/firebird", 0755},   {program_ + "/Dictionary", 0755},
                        {program_ + "/Settings", 03770}, {program_ + "/FDB", 03770}, {program_ + "/FILES", 03775},
                        {program_ + "/TEMP", 01777},     {terminal, 0700},
                        {program_ + "/Dictionary/User.dic", 0664}};
  // The mask 07777 keeps the permission and special bits and drops the file-type bits from
  // st_mode.
  for (const auto& e : expected) EXPECT_EQ(statOf(e.path).st_mode & 07777, e.mode) << e.path.toStdString();

  // The second run must report "nothing changed", so the repair gives the same result each time it
  // runs.
  const QString again = share(&code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(again.contains("nothing changed")) << again.toStdString();
  // The member starts from the file it had.
  const QString started = member(kMemberA, kRowA, QString(), QString());
  // Path1=/a.fdb from the moved file appears as the first recent entry.
  EXPECT_TRUE(started.contains("RECENT1 /a.fdb")) << started.toStdString();
}

// One job file is open by one user at a time: the second is told who has it, and takes it once
// the first has closed it, seeing what the first saved; and the other way round.
TEST_F(SharedInstallationTest, TwoMembersTakeTurnsOnOneFile) {
  int code = -1;
  const QString shared = share(&code);
  ASSERT_EQ(code, 0) << shared.toStdString();
  // The job file is made by root from the template, put in group firebird, and given mode 0660. So
  // both members can use it only through the group.
  const QString job = program_ + "/FDB/job.fdb";
  ASSERT_TRUE(QFile::copy(program_ + "/Templates/kelpo10.fdb", job));
  ASSERT_EQ(run("chgrp", {"firebird", job}), 0);
  ASSERT_TRUE(QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
  QProcessEnvironment extra;
  // Both roles open the file named here.
  extra.insert("KELPO_CHILD_FILE", job);

  QProcess first;
  // first-user runs as kMemberA and holds the file open until it is told to end.
  startAs(first, kMemberA, "first-user", extra);
  ASSERT_TRUE(first.waitForStarted());
  QByteArray firstOut;
  while (!firstOut.contains("READY") && first.waitForReadyRead(30000)) firstOut += first.readAllStandardOutput();
  ASSERT_TRUE(firstOut.contains("READY")) << firstOut.toStdString() << first.readAllStandardError().toStdString();

  // The first program holds the file open all the while: the second is refused by name.
  const QString refused = runAs(kMemberB, "second-user", extra, &code);
  // Exit code 4 is what the second role returns when it is refused. The dialog must name kMemberA,
  // and the role must not list any rows.
  EXPECT_EQ(code, 4) << refused.toStdString();
  EXPECT_TRUE(refused.contains("DIALOG Файл " + job + " открыт пользователем " + kMemberA)) << refused.toStdString();
  EXPECT_TRUE(refused.contains("Файл оставлен без изменений")) << refused.toStdString();
  EXPECT_FALSE(refused.contains("ROW ")) << refused.toStdString();

  // The first role is let go by a line on its standard input followed by end of input.
  first.write("\n");
  first.closeWriteChannel();
  ASSERT_TRUE(first.waitForFinished(60000));
  firstOut += first.readAllStandardOutput();
  EXPECT_EQ(first.exitCode(), 0);
  // Holding the file open and then closing it must not have raised any dialog in the first
  // program.
  EXPECT_FALSE(firstOut.contains("DIALOG")) << firstOut.toStdString();

  // Closed: now the second takes its turn and sees the first's row.
  const QString second = runAs(kMemberB, "second-user", extra, &code);
  EXPECT_EQ(code, 0) << second.toStdString();
  // Once the first program has closed the file, the second role sees the first user's row as well
  // as its own.
  EXPECT_TRUE(second.contains(QString("ROW ") + test::kFirstUsersFile)) << second.toStdString();
  EXPECT_TRUE(second.contains(QString("ROW ") + test::kSecondUsersFile)) << second.toStdString();
  EXPECT_TRUE(second.contains("REPORT ran with-first")) << second.toStdString();
  EXPECT_FALSE(second.contains("DIALOG")) << second.toStdString();

  // And the first again, seeing the second's.
  const QString third = member(kMemberA, kRowA, QString(), job);
  // Back as kMemberA through the member role, the row written by the second role must be in the
  // job file.
  EXPECT_TRUE(rowsAfter(third, job).contains(QString::fromUtf8(test::kSecondUsersFile))) << third.toStdString();
}

// Each row: what one member (the attacker) does in the places the members share, then the other
// (the victim) starts the program, opens a job file and ends it; the attack must not reach the
// victim's files, settings or program.
TEST_F(SharedInstallationTest, NoMemberReachesAnotherMembersFilesSettingsOrProgram) {
  int code = -1;
  const QString shared = share(&code);
  ASSERT_EQ(code, 0) << shared.toStdString();
  // kMemberB is the member whose files are checked; kMemberA runs the hostile commands.
  const QString p = program_, victim = kMemberB, attacker = kMemberA;
  const QString job = p + "/FDB/job.fdb", hostile = p + "/FDB/hostile.fdb";
  // Both files start as template copies in group firebird at mode 0660; Qt's 0x6660 means rw for
  // owner, user and group. Then hostile.fdb is given to kMemberA.
  for (const QString& file : {job, hostile}) {
    ASSERT_TRUE(QFile::copy(p + "/Templates/kelpo10.fdb", file));
    ASSERT_EQ(run("chgrp", {"firebird", file}), 0);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::Permissions(0x6660)));
  }
  ASSERT_EQ(run("chown", {attacker, hostile}), 0);
  // The victim's own files the attacks aim at.
  const QString profile = home(victim) + "/.profile", docs = home(victim) + "/docs";
  // Run as kMemberB, so keep.txt and the changed .profile are owned by that member.
  ASSERT_TRUE(succeedsAs(victim, "mkdir " + docs + " && echo мои > " + docs + "/keep.txt && echo '# mine' >> " + profile));
  // A snapshot of content, owner and mode. The defaulted == compares all three, so a change to any
  // one of them fails the check.
  struct Kept {
    QByteArray bytes;
    uid_t uid;
    mode_t mode;
    bool operator==(const Kept&) const = default;
  };
  const auto kept = [](const QString& path) {
    QFile f(path);
    const struct stat st = statOf(path);
    // A file that cannot be read is recorded as "-". If a file became unreadable, its snapshot
    // would then differ from the one taken before.
    return Kept{f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-"), st.st_uid, st.st_mode};
  };
  const Kept profileBefore = kept(profile), docsBefore = kept(docs + "/keep.txt");
  // The trace config and trace output go in kMemberA's own home.
  const QString traceConf = home(attacker) + "/trace.conf", traceOut = home(attacker) + "/trace.txt";

  // The rows run in order on one installation, so what one row leaves behind, such as TEMP links,
  // the terminal folder or the large dictionary, is still there for the later rows.
  struct Row {
    const char* what;
    QStringList refused;  // the attacker's commands that must fail
    QStringList done;     // what the attacker can do in the shared places
    std::function<void(const QString& out)> check;
  } rows[] = {
      {"a settings file in the victim's name",
       {},
       {"echo '[Kelpo]' > " + settings(victim)},
       [&](const QString& out) {
         // The victim's program names the owner of the planted settings file.
         EXPECT_TRUE(out.contains("принадлежит другому пользователю (" + attacker + ")")) << out.toStdString();
         // The owner's script removes it and says so.
         int shareCode = -1;
         // This row ends with the victim's settings file removed. The next row's run therefore
         // starts the victim as a new user, which is when aaa.ini could be offered.
         const QString repaired = share(&shareCode);
         EXPECT_TRUE(repaired.contains(settings(victim) + " removed: it belonged to " + attacker)) << repaired.toStdString();
         EXPECT_FALSE(QFileInfo::exists(settings(victim)));
       }},
      {"a member's settings offered to a new user",
       {},
       {"printf '[Kelpo]\\nPath1=" + hostile + "\\n' > " + p + "/Settings/aaa.ini; chmod 644 " + p + "/Settings/aaa.ini"},
       [&](const QString& out) {
         // The new settings hold only the file the victim opened. Nothing from aaa.ini is carried
         // over, and the victim owns the new file.
         EXPECT_TRUE(out.contains("RECENT1 " + job + "\n")) << out.toStdString();
         EXPECT_FALSE(out.contains(hostile)) << out.toStdString();
         EXPECT_EQ(statOf(settings(victim)).st_uid, uidOf(victim));
       }},
      {"a link in the engine's lock folder",
       {"mkdir " + p + "/firebird/lock", "ln -s " + profile + " " + lockFolder(victim) + "/fb12_trace",
        "ln -s " + profile + " " + lockFolder(victim) + "/fb_init"},
       {},
       [](const QString&) {}},
      {"a trace session on the engine's lock folder",
       {},
       {"printf 'database\\n{\\nenabled = true\\nlog_statement_finish = true\\nprint_plan = false\\n"
        "log_statement_prepare = true\\n}\\n' > " + traceConf + "; (FIREBIRD=" + p + "/firebird FIREBIRD_LOCK=" +
            lockFolder(victim) + " timeout 60 fbtracemgr -se service_mgr -start -config " + traceConf + " > " +
            traceOut + " 2>&1 &) ; sleep 1"},
       [&](const QString&) {
         // Ends the background trace before its output is read, so the file is complete.
         run("pkill", {"-u", attacker, "fbtracemgr"});
         QFile f(traceOut);
         const QString seen = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
         // Output that is not empty shows the session really ran. Only then does the missing
         // victim row mean anything.
         EXPECT_FALSE(seen.isEmpty()) << "the trace session said nothing at all";
         EXPECT_FALSE(seen.contains(victim + " row")) << seen.toStdString();
       }},
      {"links in TEMP",
       {},
       {"touch " + p + "/TEMP/zz.lock && ln -s " + docs + " " + p + "/TEMP/zz",
        "for i in $(seq 1 40); do ln -s " + docs + " " + p + "/TEMP/$(( $$ + i )); done"},
       [](const QString&) {}},
      {"a terminal folder made for the victim",
       {},
       {"mkdir -m 0777 " + p + "/FDB/" + victim},
       [&](const QString& out) {
         // The program must refuse the world-writable folder, use a folder in the victim's home
         // instead, and leave the refused folder empty.
         EXPECT_TRUE(out.contains("DIALOG Папку файлов пользователя " + p + "/FDB/" + victim + " нельзя использовать"))
             << out.toStdString();
         EXPECT_TRUE(out.contains("FOLDER " + home(victim) + "/")) << out.toStdString();
         EXPECT_FALSE(out.contains("FOLDER " + p + "/FDB/" + victim)) << out.toStdString();
         EXPECT_TRUE(QDir(p + "/FDB/" + victim).isEmpty());
       }},
      {"a huge user dictionary",
       {},
       {"yes словодлясловаря | head -c 200M >> " + p + "/Dictionary/User.dic"},
       [](const QString& out) {
         EXPECT_TRUE(out.contains("SPELL loaded")) << out.toStdString();
         const QRegularExpressionMatch peak = QRegularExpression("PEAK (\\d+)").match(out);
         ASSERT_TRUE(peak.hasMatch()) << out.toStdString();
         // 1024 * 1024 kB is 1 GB. The PEAK figure must stay below it while the file holds 200 MB
         // of appended words.
         EXPECT_LT(peak.captured(1).toLongLong(), 1024 * 1024) << "kB at most; the whole file would take 2 GB";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const QString& command : row.refused) EXPECT_FALSE(succeedsAs(attacker, command)) << command.toStdString();
    for (const QString& command : row.done) EXPECT_TRUE(succeedsAs(attacker, command)) << command.toStdString();
    // Only the terminal row needs Terminal=Y in the victim's settings. It is appended as root,
    // which leaves the file's owner and mode as they were.
    if (QString(row.what).startsWith("a terminal folder")) {
      QFile ini(settings(victim));
      ASSERT_TRUE(ini.open(QIODevice::Append));
      ini.write("[Common]\nTerminal=Y\n");
    }
    QProcessEnvironment extra;
    extra.insert("KELPO_MEMBER_ROW", victim + " row");
    extra.insert("KELPO_MEMBER_OPEN", job);
    // Only the dictionary row asks the program to load the spell checker, which that row's check
    // needs to find "SPELL loaded".
    if (QString(row.what).contains("dictionary")) extra.insert("KELPO_MEMBER_SPELL", "1");
    QProcess program;
    startAs(program, victim, "member", extra);
    QByteArray out;
    while (!out.contains("ENDING") && program.waitForReadyRead(120000)) out += program.readAllStandardOutput();
    // Timed from ENDING, so the 10 s limit covers only the time between the window closing and the
    // process exiting.
    QElapsedTimer ending;
    ending.start();
    const bool ended = program.waitForFinished(30000);
    out += program.readAllStandardOutput() + program.readAllStandardError();
    EXPECT_TRUE(ended && ending.elapsed() < 10000) << "ended " << ending.elapsed() << " ms after its window closed";
    // The comma runs kill and then waits, so no child is left running into the next row.
    if (!ended) program.kill(), program.waitForFinished();
    const QString text = QString::fromUtf8(out);
    // In every row the victim must still open the job file, whatever the other member did first.
    EXPECT_TRUE(text.contains("OPENED " + job + " yes")) << text.toStdString();
    row.check(text);
    // The victim's own files keep their content, owner and mode after every row.
    EXPECT_TRUE(kept(profile) == profileBefore);
    EXPECT_TRUE(kept(docs + "/keep.txt") == docsBefore);
  }
}

TEST_F(SharedInstallationTest, UserOutsideGroupFirebirdIsToldAtStartUp) {
  int code = -1;
  share(&code);
  ASSERT_EQ(code, 0);
  // "--clear-groups" drops firebird from the member's groups for this run only.
  const QString out = runAs(kMemberB, "member", {}, &code, "--clear-groups");
  // Start-up stops with code 3 and a dialog naming the member. No settings file is made for it.
  EXPECT_EQ(code, 3) << out.toStdString();  // start-up ended
  EXPECT_TRUE(out.contains("DIALOG Пользователь " + kMemberB + " не входит в группу firebird")) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(settings(kMemberB)));
}

TEST_F(SharedInstallationTest, FileTheMemberMayNotUseIsNamedAsSuch) {
  int code = -1;
  share(&code);
  ASSERT_EQ(code, 0);
  const QString job = program_ + "/FDB/job.fdb";
  // The job file is copied by root, so kMemberB can reach it only through group firebird, whose
  // bits each case sets.
  ASSERT_TRUE(QFile::copy(program_ + "/Templates/kelpo10.fdb", job));
  ASSERT_EQ(run("chgrp", {"firebird", job}), 0);
  const QString cause = "Нет прав на чтение и запись этого файла или на доступ к его папке.";
  struct Case {
    const char* what;
    QFile::Permissions mode;
  } cases[] = {
      {"no read permission", QFile::ReadOwner | QFile::WriteOwner},
      {"read only", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::setPermissions(job, c.mode));
    QProcessEnvironment extra;
    extra.insert("KELPO_MEMBER_OPEN", job);
    const QString out = runAs(kMemberB, "member", extra, &code);
    // The open fails, and the error message ends with the cause that names the missing rights.
    EXPECT_TRUE(out.contains("OPENED " + job + " no")) << out.toStdString();
    EXPECT_TRUE(out.contains("Ошибка открытия БД! Возможно неверный логин или пароль! " + cause)) << out.toStdString();
  }
}
