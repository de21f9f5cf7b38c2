/*
 * Tests for the settings layer. IniFile edits one key and leaves every other byte of the file as
 * it was. Connection, spelling and terminal settings are loaded and saved, with passwords
 * scrambled. The per-user settings file is prepared. Each case works in a fresh TempProgramFolder
 * on tester.ini, writes raw bytes and compares the file byte for byte afterwards, so any stray
 * rewrite shows. The refusals checked (unstorable values or passwords, a file owned by someone
 * else, a FIFO, link or oversize file) leave the file's bytes unchanged, and most show one
 * recorded dialog. The recent-paths list is checked both in memory and as read back from the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

#include "common/globprocs.h"
#include "common/inifile.h"
#include "common/kelpovars.h"
#include "common/vars.h"
#include "support/scripteddialogs.h"
#include "support/tempprogramfolder.h"

using namespace kelpo;
using kelpo::test::TempProgramFolder;

TEST(IniFile, WritingOneKeyKeepsEveryOtherLineByteForByte) {
  TempProgramFolder folder;
  // Windows line ends, a comment, an unknown section, odd spacing, no final newline.
  const QByteArray original =
      "; settings\r\n[Unknown]\r\nA = 1\r\n\r\n[LocalConnection]\r\nUser=SYSDBA\r\nPort = 3050\r\n[Kelpo]\r\nPath1=/x";
  folder.write("f.ini", original);
  // Section and key match regardless of case: the 'Port = 3050' line is replaced by one in the
  // caller's spelling with no spaces, and nothing else changes.
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "localconnection", "PORT", "3051"));
  EXPECT_EQ(folder.read("f.ini"),
            "; settings\r\n[Unknown]\r\nA = 1\r\n\r\n[LocalConnection]\r\nUser=SYSDBA\r\nPORT=3051\r\n[Kelpo]\r\nPath1=/x");
  // A key missing from an existing section goes at that section's end; the last line had no
  // newline, so one is added first, in the file's own CRLF style.
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "Kelpo", "Path2", "/y"));
  // An unknown section is appended at the end with its key, and an empty value is written as 'K='.
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "New", "K", ""));
  EXPECT_EQ(folder.read("f.ini"),
            "; settings\r\n[Unknown]\r\nA = 1\r\n\r\n[LocalConnection]\r\nUser=SYSDBA\r\nPORT=3051\r\n[Kelpo]\r\nPath1=/x\r\n"
            "Path2=/y\r\n[New]\r\nK=\r\n");
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "unknown", "a"), QByteArray("1"));
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "New", "K"), QByteArray(""));
  // Read tells a missing key (nullopt) from one present with an empty value; a missing file also
  // gives nullopt.
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "New", "Missing"), std::nullopt);
  EXPECT_EQ(IniFile::Read(folder.path("missing.ini"), "New", "K"), std::nullopt);
}

TEST(IniFile, ByteOrderMarkIsKeptAndNotParsed) {
  TempProgramFolder folder;
  // The UTF-8 byte-order mark before the first header must not become part of the header, or the
  // section would not match.
  folder.write("f.ini", "\xEF\xBB\xBF[Kelpo]\nPath1=/a\n");
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "Kelpo", "Path1"), QByteArray("/a"));
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "Kelpo", "Path2", "/b"));
  EXPECT_EQ(folder.read("f.ini"), "\xEF\xBB\xBF[Kelpo]\nPath1=/a\nPath2=/b\n");
}

TEST(IniFile, ValuesReadBackExactlyOrAreRefused) {
  TempProgramFolder folder;
  QByteArray allHighBytes;
  // All 128 bytes from 0x80 to 0xFF in one value, to show bytes outside ASCII pass through
  // untouched.
  for (int b = 0x80; b <= 0xFF; ++b) allHighBytes += char(b);
  // Characters that mean something in INI syntax (=, ;, quotes, brackets), Cyrillic with spaces
  // and a literal backslash-n are all stored as written.
  const QByteArray values[] = {allHighBytes, "a=b;c\"d\"[e]", "путь/с пробелами", "x\\n"};
  for (const QByteArray& v : values) {
    ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "S", "K", v));
    EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "S", "K"), v);
  }
  const QByteArray before = folder.read("f.ini");
  // A newline, a leading space or a NUL could not be read back as written, so each Write returns
  // false; the file is then compared with its bytes from before.
  for (const QByteArray& bad : {QByteArray("a\nInjected=1"), QByteArray(" lead"), QByteArray("a\0b", 3)})
    EXPECT_FALSE(IniFile::Write(folder.path("f.ini"), "S", "K", bad));
  EXPECT_EQ(folder.read("f.ini"), before);
}

TEST(Settings, LoadTableOfValues) {
  // Empty file gives port 3050, spell check on, terminal off. A port with a space, letters, zero
  // or past the int range falls back to 3050. A flag is yes only when exactly 'Y': 'y' turns spell
  // check off and leaves terminal off. After the unclosed '[Kelpo' header the 'Y' is not seen.
  struct Case {
    QByteArray ini;
    int port;
    bool spell;
    bool terminal;
  } cases[] = {
      {"", 3050, true, false},
      {"[LocalConnection]\nPort=30 50\n", 3050, true, false},
      {"[LocalConnection]\nPort=abc\n", 3050, true, false},
      {"[LocalConnection]\nPort=0\n", 3050, true, false},
      {"[LocalConnection]\nPort=99999999999\n", 3050, true, false},
      {"[LocalConnection]\nPort=3051\n[Kelpo]\nKelpoSpellCheck=y\n[Common]\nTerminal=Y\n", 3051, false, true},
      {"[Kelpo]\nKelpoSpellCheck=N\n[Common]\nTerminal=y\n", 3050, false, false},
      {"\xff\xfe garbage\n[Kelpo\nKelpoSpellCheck=Y\n", 3050, true, false},
  };
  for (const Case& c : cases) {
    TempProgramFolder folder;
    folder.write("tester.ini", c.ini);
    LoadSettings();
    SCOPED_TRACE(c.ini.toStdString());
    EXPECT_EQ(Connections[0].Port, c.port);
    EXPECT_EQ(SpellAsYouType, c.spell);
    EXPECT_EQ(TerminalMode, c.terminal);
    EXPECT_EQ(Connections[0].User, "SYSDBA");
    EXPECT_EQ(Connections[0].Password, "masterkey");
    // CurrentCon must carry the same port as the first connection entry once loading is done.
    EXPECT_EQ(CurrentCon.Port, c.port);
    EXPECT_EQ(folder.read("tester.ini"), c.ini);  // reading never writes
  }
}

TEST(Settings, ScramblingKeepsTheStoredAlgorithm) {
  // For 'abc' (three bytes) the first byte shifts by 3 * 3 = 9, 'a' (97) to 'j' (106); passing
  // true undoes the scrambling.
  EXPECT_EQ(ScramblePassword("abc", false), "jmr");
  EXPECT_EQ(ScramblePassword("jmr", true), "abc");
  EXPECT_EQ(ScramblePassword("a b", false).at(1), ' ');  // bytes <= 32 pass unchanged
}

TEST(Settings, PasswordsSurviveSaveAndLoad) {
  // Spaces, Cyrillic, exactly 14 bytes and a run of the highest printable character must all
  // round-trip; an empty password loads back as the default masterkey.
  const QString passwords[] = {"masterkey", "a b c", "пароль", "14 bytes long!", "~~~~~~~~~~~~~~", ""};
  for (const QString& p : passwords) {
    TempProgramFolder folder;
    Connections[0].User = "ARCHIVIST";
    Connections[0].Password = p;
    Connections[0].Port = 3055;
    SpellAsYouType = false;
    ASSERT_TRUE(SaveSettings()) << p.toStdString();
    // The user name is set back after the reset so the load reads the same tester.ini the save
    // wrote.
    ResetGlobalState();
    WinUserName = "tester";
    LoadSettings();
    EXPECT_EQ(Connections[0].Password, p.isEmpty() ? QString("masterkey") : p);
    EXPECT_EQ(Connections[0].User, "ARCHIVIST");
    EXPECT_EQ(Connections[0].Port, 3055);
    EXPECT_FALSE(SpellAsYouType);
  }
}

TEST(Settings, PasswordThatCannotBeStoredIsRefusedAndNothingWritten) {
  // Long passwords can scramble to bytes that do not restore (or to NUL).
  QString bad;
  // Searches lengths 15 to 39 of one repeated printable character for a password that
  // PasswordStorageProblem rejects, rather than relying on one fixed value.
  for (int len = 15; len < 40 && bad.isEmpty(); ++len) {
    for (char c = '!'; c <= '~' && bad.isEmpty(); ++c) {
      QString p(len, QChar(c));
      if (!PasswordStorageProblem(p).isEmpty()) bad = p;
    }
  }
  ASSERT_FALSE(bad.isEmpty());
  TempProgramFolder folder;
  folder.write("tester.ini", "[LocalConnection]\nUser=SYSDBA\n");
  Connections[0].User = "OTHER";
  Connections[0].Password = bad;
  QString error;
  // The save is refused before anything is written: the user changed in memory to OTHER must not
  // reach the file, and the error text concerns the password.
  EXPECT_FALSE(SaveSettings(&error));
  EXPECT_TRUE(error.contains("пароль"));
  EXPECT_EQ(folder.read("tester.ini"), "[LocalConnection]\nUser=SYSDBA\n");
  EXPECT_FALSE(PasswordStorageProblem("ключ\u20AC\u4E2D").isEmpty());  // no single-byte form
}

TEST(Settings, PrepareUserIniBranches) {
  {  // 1: the user's file exists and is kept
    TempProgramFolder folder;
    folder.write("tester.ini", "[Kelpo]\nPath1=/a\n");
    EXPECT_TRUE(PrepareUserIni());
    EXPECT_EQ(folder.read("tester.ini"), "[Kelpo]\nPath1=/a\n");
  }
  {  // 2: the owner's connect.ini is copied and stays for the next user
    TempProgramFolder folder;
    folder.write("connect.ini", "[LocalConnection]\nPort=3051\n");
    // A file of another name beside connect.ini must not be the one copied.
    folder.write("other.ini", "x");
    EXPECT_TRUE(PrepareUserIni());
    EXPECT_TRUE(QFile::exists(folder.path("connect.ini")));
    EXPECT_EQ(folder.read("tester.ini"), "[LocalConnection]\nPort=3051\n");
  }
  {  // 3: another user's file is never the start: its recent list would lead this user anywhere
    TempProgramFolder folder;
    folder.write("anna.ini", "[Common]\nSavePassword=Y\n[Kelpo]\nPath1=/a.fdb\n");
    EXPECT_TRUE(PrepareUserIni());
    EXPECT_EQ(folder.read("tester.ini"), "");
  }
  {  // 4: created empty
    TempProgramFolder folder;
    EXPECT_TRUE(PrepareUserIni());
    EXPECT_TRUE(QFile::exists(folder.path("tester.ini")));
    EXPECT_EQ(folder.read("tester.ini"), "");
  }
  {  // failure: the folder cannot hold files
    TempProgramFolder folder;
    folder.write("plain-file", "");
    // A path below a plain file can never become a folder, so creating tester.ini fails and one
    // error dialog names the file.
    SetProgramFolder(folder.path("plain-file/sub"));
    EXPECT_FALSE(PrepareUserIni());
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_EQ(test::TestDialogs().shown[0].text, "Ошибка создания файла tester.ini!");
    EXPECT_EQ(test::TestDialogs().shown[0].type, MsgType::Error);
  }
}

// Each file holds the server login and password: its owner's alone, whatever the umask and
// whatever mode an older version left it with.
TEST(Settings, SettingsFileIsReadableAndWritableByItsOwnerAlone) {
  // With the mask cleared, a 0600 result shows the code sets the mode itself and does not rely on
  // the mask; the old mask is restored after the loop.
  const mode_t umaskWas = ::umask(0);
  struct Case {
    const char* what;
    std::function<void(TempProgramFolder&)> act;
  } cases[] = {
      {"made empty", [](TempProgramFolder&) { ASSERT_TRUE(PrepareUserIni()); }},
      {"left 0644 earlier",
       [](TempProgramFolder& f) {
         f.write("tester.ini", "[Kelpo]\n");
         // Qt's flag encoding of mode 0644, as the case name says; PrepareUserIni must narrow it
         // to 0600.
         QFile::setPermissions(f.path("tester.ini"), QFile::Permissions(0x6644));
         ASSERT_TRUE(PrepareUserIni());
       }},
      {"written", [](TempProgramFolder&) { ASSERT_TRUE(WriteIniString("Kelpo", "KelpoSpellCheck", "N")); }},
      {"recent list", [](TempProgramFolder&) { ASSERT_TRUE(AddRecentPath("/a.fdb")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempProgramFolder folder;
    c.act(folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.path("tester.ini")).constData(), &st), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others, no
    // set-id or sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  ::umask(umaskWas);
}

// Only the owner of the program folder makes the starting settings; a member's connect.ini, or
// a link put in its place, is not taken.
TEST(Settings, SharedInstallationStartsFromTheOwnersConnectIniOnly) {
  struct Case {
    const char* what;
    std::function<void(TempProgramFolder&)> plant;
    QByteArray expected;
  } cases[] = {
      {"the owner's", [](TempProgramFolder&) {}, "[LocalConnection]\nPort=3051\n"},
      {"a link to it", [](TempProgramFolder& f) {
         // The template is moved aside and a symbolic link takes its name; the link is not
         // followed, so the user starts from an empty file.
         QFile::rename(f.path("Settings/connect.ini"), f.path("start.ini"));
         QFile::link(f.path("start.ini"), f.path("Settings/connect.ini"));
       }, ""},
      {"a member's", [](TempProgramFolder& f) {
         ::chown(QFile::encodeName(f.path("Settings/connect.ini")).constData(), 65534, gid_t(-1));
       }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (QString(c.what) == "a member's" && ::geteuid() != 0) continue;  // chown needs root
    TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("Settings"));
    folder.write("Settings/connect.ini", "[LocalConnection]\nPort=3051\n");
    folder.write("Settings/anna.ini", "[Kelpo]\nPath1=/a.fdb\n");
    c.plant(folder);
    // With a Settings subfolder present, the per-user file lives there and not in the program
    // folder itself.
    EXPECT_EQ(UserIniPath(), folder.path("Settings/tester.ini"));
    ASSERT_TRUE(PrepareUserIni());
    EXPECT_FALSE(QFile::exists(folder.path("tester.ini")));
    EXPECT_EQ(folder.read("Settings/tester.ini"), c.expected);
    EXPECT_TRUE(QFile::exists(folder.path("Settings/connect.ini")));
  }
}

// Planted by another member before this user's first start, it would take this user's password.
TEST(Settings, AnotherUsersFileUnderThisUsersNameIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  TempProgramFolder folder;
  folder.write("tester.ini", "[LocalConnection]\nPort=3051\n");
  ASSERT_EQ(::chown(QFile::encodeName(folder.path("tester.ini")).constData(), 65534, gid_t(-1)), 0);
  EXPECT_TRUE(PrepareUserIni());  // start-up goes on with the defaults
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("принадлежит другому пользователю (nobody)"))
      << test::TestDialogs().shown[0].text.toStdString();
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("владелец установки"));
  LoadSettings();
  // The planted port 3051 is not taken: loading gives the default.
  EXPECT_EQ(Connections[0].Port, 3050);
  Connections[0].Password = "mine";
  // Saving fails and the planted bytes stay, so the password set in memory goes nowhere.
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(folder.read("tester.ini"), "[LocalConnection]\nPort=3051\n");
}

TEST(Settings, RecentPaths) {
  TempProgramFolder folder;
  auto fill = [] {
    for (int i = 0; i < kRecentPathCount; ++i) RecentPaths[size_t(i)] = QString("/p%1.fdb").arg(i + 1);
  };
  fill();
  AddRecentPath("/p1.fdb");  // already the newest: nothing written
  EXPECT_FALSE(QFile::exists(folder.path("tester.ini")));

  AddRecentPath("/p5.fdb");  // slot 5 to the top, 1-4 down, 6-20 stay
  const QStringList expected = {"/p5.fdb", "/p1.fdb", "/p2.fdb", "/p3.fdb", "/p4.fdb", "/p6.fdb"};
  // ReadRecentPath reads a slot back from the file, numbered from 1, so these checks cover what
  // was written and not only the array.
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(ReadRecentPath(i + 1), expected[i]);
  EXPECT_EQ(ReadRecentPath(20), "/p20.fdb");

  fill();
  AddRecentPath("/P1.fdb");  // differs in case only: a new entry, slot 20 dropped
  EXPECT_EQ(RecentPaths[0], "/P1.fdb");
  EXPECT_EQ(RecentPaths[1], "/p1.fdb");
  EXPECT_EQ(ReadRecentPath(20), "/p19.fdb");

  RecentPaths = {};
  AddRecentPath("/only.fdb");  // empty slots are written as empty values
  EXPECT_EQ(ReadRecentPath(1), "/only.fdb");
  // Path20 is present in the file even though its slot is empty.
  EXPECT_TRUE(folder.read("tester.ini").contains("Path20=\n"));
}

TEST(IniFile, LoneCarriageReturnsEndLinesAndAreKept) {
  TempProgramFolder folder;
  folder.write("f.ini", "[LocalConnection]\rUser=ARCH\rPort=3051\r[Kelpo]\rPath1=/a.fdb");
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "LocalConnection", "Port"), QByteArray("3051"));
  EXPECT_EQ(IniFile::Read(folder.path("f.ini"), "Kelpo", "Path1"), QByteArray("/a.fdb"));
  // Replaced and appended lines end in a lone CR like the rest of the file.
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "LocalConnection", "User", "SYSDBA"));
  ASSERT_TRUE(IniFile::Write(folder.path("f.ini"), "Kelpo", "Path2", "/b.fdb"));
  EXPECT_EQ(folder.read("f.ini"), "[LocalConnection]\rUser=SYSDBA\rPort=3051\r[Kelpo]\rPath1=/a.fdb\rPath2=/b.fdb\r");
  // Mixed ends: every kind ends a line, each line keeps its own.
  folder.write("m.ini", "[A]\r\nX=1\rY=2\nZ=3");
  EXPECT_EQ(IniFile::Read(folder.path("m.ini"), "A", "Y"), QByteArray("2"));
  // Only Y's line changes and it keeps its LF, while X keeps CR and the last line stays without an
  // end.
  ASSERT_TRUE(IniFile::Write(folder.path("m.ini"), "A", "Y", "5"));
  EXPECT_EQ(folder.read("m.ini"), "[A]\r\nX=1\rY=5\nZ=3");
}

TEST(Settings, FifoOrOversizeSettingsFileIsNamedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
  } cases[] = {
      {"не является обычным файлом", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); }},
      {"не является обычным файлом",  // a link another member planted towards one of this user's files
       [](const QString& p) { ASSERT_TRUE(QFile::link(QFileInfo(p).absolutePath() + "/elsewhere", p)); }},
      {"слишком велик",
       [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[LocalConnection]\nPort=3051\n");
         // Resize makes the file one byte larger than IniFile::kMaxSize, padding after the written
         // content.
         ASSERT_TRUE(f.resize(IniFile::kMaxSize + 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dialogs are cleared per case because each case must show exactly one.
    test::TestDialogs().clear();
    TempProgramFolder folder;
    c.make(folder.path("tester.ini"));
    const QFileInfo before(folder.path("tester.ini"));
    EXPECT_TRUE(PrepareUserIni());  // start-up goes on
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(folder.path("tester.ini")));
    EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(c.what));
    LoadSettings();  // returns (a FIFO is never opened) with the defaults
    EXPECT_EQ(Connections[0].Port, 3050);
    RecentPathsWriteFailed = true;  // this test is about the file being left alone
    // The refused addition must leave size, kind and modification time of the file as they were
    // before.
    EXPECT_FALSE(AddRecentPath("/new.fdb"));
    const QFileInfo after(folder.path("tester.ini"));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.isFile(), before.isFile());
    EXPECT_EQ(after.lastModified(), before.lastModified());
  }
}

TEST(Settings, LongPasswordScramblesWithoutOverflow) {
  // From 46,341 bytes on, n * n no longer fits an int.
  for (const qint64 n : {46340, 46341, 70000}) {
    const QByteArray text(n, 'a');
    const QByteArray scrambled = ScramblePassword(text, false);
    // 46340 * 46340 = 2147395600 still fits INT_MAX (2147483647), but 46341 * 46341 = 2147488281
    // does not; the expected byte is computed in 64 bits.
    ASSERT_EQ(scrambled.size(), n);
    const qint64 v = 'a' + n * n - 223;  // the first byte's shift is n * n, unreduced
    EXPECT_EQ(static_cast<unsigned char>(scrambled[0]), v & 0xFF) << n;
  }
  // Stored only when it restores exactly; this one does.
  TempProgramFolder folder;
  const QString password(46341, QChar('a'));
  Connections[0].Password = password;
  ASSERT_TRUE(SaveSettings());
  Connections[0].Password.clear();
  LoadSettings();
  EXPECT_EQ(Connections[0].Password, password);
}

TEST(Settings, RecentPathTheFileCannotHoldLeavesTheListAsItWas) {
  // Refused: a trailing or leading space, a newline that would forge a Path1 key, and a NUL; none
  // could be read back as written.
  const QString refused[] = {"/data/file.fdb ", " relative.fdb", QString("/a\nPath1=/b"), QString("/a") + QChar(0) + "b"};
  for (const QString& bad : refused) {
    SCOPED_TRACE(bad.toStdString());
    test::TestDialogs().clear();
    TempProgramFolder folder;
    RecentPaths[0] = "/first.fdb";
    RecentPaths[1] = "/second.fdb";
    // A valid addition first, so the file holds a known list to compare against.
    ASSERT_TRUE(AddRecentPath("/third.fdb"));
    const QByteArray file = folder.read("tester.ini");
    // The array is copied so the refusal can be shown to leave every slot as it was.
    const auto list = RecentPaths;
    EXPECT_FALSE(AddRecentPath(bad));
    EXPECT_EQ(RecentPaths, list);
    EXPECT_EQ(folder.read("tester.ini"), file);
    ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
    EXPECT_TRUE(test::TestDialogs().shown[0].text.contains("Список оставлен без изменений"));
    // No neighbour twice: the list read back is the one before.
    EXPECT_EQ(ReadRecentPath(1), "/third.fdb");
    EXPECT_EQ(ReadRecentPath(2), "/first.fdb");
    EXPECT_EQ(ReadRecentPath(3), "/second.fdb");
    EXPECT_EQ(ReadRecentPath(4), "");
  }
}

TEST(Settings, RecentListIsWrittenInPlaceWhenTheFolderTakesNoNewFile) {
  TempProgramFolder folder;
  folder.write("tester.ini", "[Kelpo]\nKelpoSpellCheck=N\n");
  // An immutable folder refuses new entries even to root, and its files stay writable.
  const int rc = QProcess::execute("chattr", {"+i", folder.path()});
  if (rc != 0) GTEST_SKIP() << "chattr +i is not available here";
  RecentPaths = {};
  const bool added = AddRecentPath("/a.fdb");
  const QByteArray content = folder.read("tester.ini");
  // The attribute is removed before any check, so the folder can still be deleted afterwards.
  QProcess::execute("chattr", {"-i", folder.path()});
  EXPECT_TRUE(added);
  // The existing key stays first and the list follows it, so the same file was rewritten in place
  // and not replaced by a new one.
  EXPECT_TRUE(content.startsWith("[Kelpo]\nKelpoSpellCheck=N\nPath1=/a.fdb\nPath2=\n")) << content.toStdString();
  EXPECT_TRUE(test::TestDialogs().shown.empty());
}

TEST(Settings, FirstFailureToWriteTheRecentListIsReportedOnce) {
  TempProgramFolder folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("tester.ini"));  // nothing can write a file there
  RecentPaths = {};
  EXPECT_FALSE(AddRecentPath("/a.fdb"));
  // The second failure adds no dialog: one report per run.
  EXPECT_FALSE(AddRecentPath("/b.fdb"));
  ASSERT_EQ(test::TestDialogs().shown.size(), 1u);
  EXPECT_TRUE(test::TestDialogs().shown[0].text.contains(folder.path("tester.ini")));
  EXPECT_EQ(RecentPaths[0], "/b.fdb");  // the list of this run still follows the openings
}
