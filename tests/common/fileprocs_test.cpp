/*
 * Exercises the file helpers against real files in a QTemporaryDir: mask-based listing and
 * matching, sizes, forced extensions, GUIDs, in-memory streams, downloads, server-dependent paths
 * and folder creation. FindFilesTest builds one folder of awkwardly named entries, and its found
 * helper turns each result into a bare name while checking that every path sits under the root and
 * appears once. TinyHttpServer lets DownloadUrlToFile fetch over real local HTTP. ServerTest puts
 * the global connection and program folder back after each test that changes them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <sys/stat.h>

#include "common/fileprocs.h"
#include "common/programfolder.h"
#include "common/vars.h"

using namespace kelpo;

namespace {

// WriteOnly truncates, so a second call on the same path leaves only the second bytes. A failed
// open records a fatal failure and returns from this helper without writing.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty body.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QSet<QString> asSet(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// A folder of files, one sub-folder, a link and a pipe, all with names that masks may hit.
class FindFilesTest : public ::testing::Test {
 protected:
  // The mixed-case names, the Cyrillic pair, the dotfile and the two-dot name probe case folding
  // and extension rules. The folder, the symlink and the FIFO all end in .jpg, so only a
  // regular-file check can keep them out of "*.jpg".
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "noext", "d.tar.gz", ".hidden.jpg"})
      writeFile(root + "/" + name, "x");
    writeFile(root + QStringLiteral("/файл.JPG"), "x");
    writeFile(root + QStringLiteral("/ФАЙЛ2.jpg"), "x");
    ASSERT_TRUE(QDir(root).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link(root + "/a.jpg", root + "/link.jpg"));
    // mkfifo takes the encoded local path, which the Cyrillic names elsewhere make necessary.
    ASSERT_EQ(mkfifo(QFile::encodeName(root + "/pipe.jpg").constData(), 0600), 0);
  }
  // Cutting root plus one separator lets the cases list bare names, and comparing the list size
  // with its set size catches a file reported twice.
  QSet<QString> found(const QString& mask) {
    const QStringList files = FindFiles(root, mask);
    EXPECT_EQ(files.size(), asSet(files).size()) << "no duplicates";
    QSet<QString> names;
    for (const QString& path : files) {
      EXPECT_TRUE(path.startsWith(root + "/")) << path.toStdString();
      names << path.mid(root.size() + 1);
    }
    return names;
  }
  QTemporaryDir dir;
  QString root;
};

}  // namespace

TEST_F(FindFilesTest, MasksMatchRegularFilesOnlyWithLatinCaseFolded) {
  const QString cyr = QStringLiteral("файл.JPG"), cyrUpper = QStringLiteral("ФАЙЛ2.jpg");
  // Only Latin letters fold, so "*.jpg" and "*.JPG" give the same set, but "файл.*" does not reach
  // "ФАЙЛ2.jpg". "*" and "*.*" both include "noext", while "*." matches only names without a dot.
  const struct {
    QString mask;
    QSet<QString> names;
  } cases[] = {
      {"*.jpg", {"a.jpg", "B.JPG", ".hidden.jpg", cyr, cyrUpper}},
      {"*.JPG", {"a.jpg", "B.JPG", ".hidden.jpg", cyr, cyrUpper}},
      {"*.*", {"a.jpg", "B.JPG", "c.Jpeg", "noext", "d.tar.gz", ".hidden.jpg", cyr, cyrUpper}},
      {"*", {"a.jpg", "B.JPG", "c.Jpeg", "noext", "d.tar.gz", ".hidden.jpg", cyr, cyrUpper}},
      {"?.jp*", {"a.jpg", "B.JPG", "c.Jpeg"}},
      {"*.", {"noext"}},
      {"noext.*", {"noext"}},
      {"*.gz", {"d.tar.gz"}},
      {QStringLiteral("файл.*"), {cyr}},  // Cyrillic compares exactly
      {QStringLiteral("ФАЙЛ*"), {cyrUpper}},
      {"folder.jpg", {}},  // a folder is never listed
      {"link.jpg", {}},
      {"pipe.jpg", {}},
      {"*.pdf", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.mask), c.names) << c.mask.toStdString();
}

TEST_F(FindFilesTest, MissingFolderOrEmptyMaskGivesEmptyList) {
  // A missing folder, an empty folder argument and an empty mask each give an empty list rather
  // than an error. A root with a trailing "/" still yields "root/a.jpg".
  EXPECT_TRUE(FindFiles(root + "/missing", "*.*").isEmpty());
  EXPECT_TRUE(FindFiles(QString(), "*.*").isEmpty());
  EXPECT_TRUE(FindFiles(root, QString()).isEmpty());
  // a trailing separator is not doubled
  EXPECT_TRUE(FindFiles(root + "/", "a.jpg") == QStringList{root + "/a.jpg"});
}

TEST(FileProcs, MaskMatches) {
  // "*" takes any run of characters, including none, and "?" takes exactly one; Latin case is
  // ignored. For "A*Z" against "azaz", A takes "a", * takes "za" and Z takes the last "z". A mask
  // ending in "." wants a name with no dot, and "x.*" also accepts a bare "x", which is why "*.*"
  // matches "no_dot". An empty mask matches nothing, and an empty name is matched by nothing, not
  // even "*".
  const struct {
    const char* mask;
    QString name;
    bool match;
  } cases[] = {
      {"*.docx", "Report.DOCX", true}, {"*.doc", "a.docx", false},   {"a?c", "abc", true},
      {"a?c", "ac", false},            {"*a*b*c", "xaybzc", true},    {"*a*b*c", "xaybzcd", false},
      {"*.*", "no_dot", true},         {"x.*", "x", true},           {"x.*", "xy", false},
      {"*.", "a.b", false},            {"abc.", "abc", true},        {"", "a", false},
      {"*", "", false},                {"***", "a", true},           {"A*Z", "azaz", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name.toStdString();
}

TEST(FileProcs, GetFileSizeIs64BitAndTakesMasks) {
  // The last part of the path may be a mask, resolved inside its folder with Latin case folded. A
  // folder gives 0. A missing file, a mask with no match, a missing folder or an empty path gives
  // -1.
  QTemporaryDir dir;
  const QString root = dir.path();
  writeFile(root + "/five.bin", "12345");
  {
    // The block scope closes the file before GetFileSize runs. 3 GiB + 7 is above 2^31, so a
    // 32-bit size would wrap negative.
    QFile big(root + "/big.dat");  // sparse: takes no disk space
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(3LL * 1024 * 1024 * 1024 + 7));
  }
  ASSERT_TRUE(QDir(root).mkdir("sub"));
  const struct {
    QString path;
    qint64 size;
  } cases[] = {
      {root + "/five.bin", 5},
      {root + "/big.dat", 3LL * 1024 * 1024 * 1024 + 7},  // stays positive past 2 GiB
      {root + "/*.bin", 5},
      {root + "/FIVE.BIN", 5},  // matched like a mask, Latin case folded
      {root + "/b?g.*", 3LL * 1024 * 1024 * 1024 + 7},
      {root + "/sub", 0},
      {root + "/missing.bin", -1},
      {root + "/*.none", -1},
      {root + "/nofolder/*.bin", -1},
      {QString(), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(GetFileSize(c.path), c.size) << c.path.toStdString();
}

TEST(FileProcs, ForceFileExt) {
  // Only the part after the last dot of the file name is replaced, and one is appended when there
  // is none. An argument equal to the lower-cased current extension keeps the current one
  // ("scan.JPG" with "jpg" stays ".JPG"); any other argument is written as given. Cyrillic does
  // not fold, so ".ДОК" with "док" is replaced. "scan." with "jpg" gives "scan.jpg" with a single
  // dot.
  const struct {
    QString name, ext, result;
  } cases[] = {
      {"/tmp/scan", "jpg", "/tmp/scan.jpg"},
      {"/tmp/scan.jpg", "JPG", "/tmp/scan.JPG"},  // an upper-case argument always replaces
      {"/tmp/scan.JPG", "jpg", "/tmp/scan.JPG"},  // the current extension lower-cased is equal
      {"/tmp/scan.tif", "jpg", "/tmp/scan.jpg"},
      {"/tmp/a.b/scan", "jpg", "/tmp/a.b/scan.jpg"},  // a dot in a folder name is no extension
      {"/tmp/scan.tar.gz", "zip", "/tmp/scan.tar.zip"},
      {"/tmp/scan.", "jpg", "/tmp/scan.jpg"},
      {QStringLiteral("/tmp/скан.ДОК"), QStringLiteral("док"), QStringLiteral("/tmp/скан.док")},
  };
  for (const auto& c : cases) EXPECT_EQ(ForceFileExt(c.name, c.ext), c.result) << c.name.toStdString();
}

// NewGuid fills its argument and returns 0 on success. Two calls must not repeat a value.
TEST(FileProcs, NewGuidGivesDistinctGuids) {
  QUuid a, b;
  EXPECT_EQ(NewGuid(a), 0);
  EXPECT_EQ(NewGuid(b), 0);
  EXPECT_FALSE(a.isNull());
  EXPECT_NE(a, b);
}

TEST(FileProcs, BlobToStreamHoldsTheBytesAtPositionZero) {
  // The zero and 0xFF bytes check that the blob is copied by its length and not as a C string. An
  // empty array still gives a stream, of size 0.
  const QByteArray bytes("\0\x01\xFFjpeg", 7);
  auto stream = BlobToStream(bytes);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->pos(), 0);
  EXPECT_TRUE(stream->isReadable() && stream->isWritable());
  EXPECT_EQ(stream->readAll(), bytes);
  EXPECT_EQ(BlobToStream(QByteArray())->size(), 0);
}

namespace {

// Serves one canned HTTP answer per connection on 127.0.0.1.
class TinyHttpServer {
 public:
  // Listening on port 0 lets the system choose a free port, which url reads back. Each readyRead
  // answers only when that chunk holds the blank line that ends the request headers.
  // Content-Length plus Connection: close, followed by the disconnect, marks the end of the body
  // for the client.
  TinyHttpServer(QByteArray status, QByteArray body) {
    server_.listen(QHostAddress::LocalHost);
    ::QObject::connect(&server_, &QTcpServer::newConnection, [this, status, body] {
      QTcpSocket* socket = server_.nextPendingConnection();
      ::QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, status, body] {
        if (!socket->readAll().contains("\r\n\r\n")) return;
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
      });
    });
  }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path);
  }

 private:
  // The handlers capture this, so the server object must outlive every download that uses it.
  QTcpServer server_;
};

}  // namespace

TEST(FileProcs, DownloadUrlToFile) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // A patterned binary body of 200000 bytes, so any changed, lost or reordered byte fails the
  // comparison.
  QByteArray picture(200000, '\0');
  for (int i = 0; i < picture.size(); ++i) picture[i] = char(i * 7);
  writeFile(root + "/source.jpg", picture);

  // a local file
  EXPECT_TRUE(DownloadUrlToFile(QUrl::fromLocalFile(root + "/source.jpg").toString(), root + "/1.jpg"));
  EXPECT_EQ(readFile(root + "/1.jpg"), picture);

  EXPECT_TRUE(DownloadUrlToFile(root + "/source.jpg", root + "/1b.jpg"));
  EXPECT_EQ(readFile(root + "/1b.jpg"), picture);

  // over HTTP
  TinyHttpServer ok("200 OK", picture);
  EXPECT_TRUE(DownloadUrlToFile(ok.url("img/2.png"), root + "/2.png"));
  EXPECT_EQ(readFile(root + "/2.png"), picture);

  // failures leave an existing target as it was and create no new one
  writeFile(root + "/kept.jpg", "old");
  // The failing cases are an HTTP 404, a missing local file, an ftp scheme, a folder as the
  // source, unparsable text and a target folder that does not exist. Each returns false, kept.jpg
  // keeps "old", and the 404 into new.jpg leaves no file behind.
  TinyHttpServer missing("404 Not Found", "no such picture");
  EXPECT_FALSE(DownloadUrlToFile(missing.url("x.jpg"), root + "/kept.jpg"));
  EXPECT_FALSE(DownloadUrlToFile(missing.url("x.jpg"), root + "/new.jpg"));
  EXPECT_FALSE(DownloadUrlToFile(QUrl::fromLocalFile(root + "/none.jpg").toString(), root + "/kept.jpg"));
  EXPECT_FALSE(DownloadUrlToFile("ftp://127.0.0.1/a.jpg", root + "/kept.jpg"));
  EXPECT_FALSE(DownloadUrlToFile(QUrl::fromLocalFile(root).toString(), root + "/kept.jpg"));
  EXPECT_FALSE(DownloadUrlToFile("not a url", root + "/kept.jpg"));
  EXPECT_FALSE(DownloadUrlToFile(QUrl::fromLocalFile(root + "/source.jpg").toString(), root + "/no/dir/3.jpg"));
  EXPECT_EQ(readFile(root + "/kept.jpg"), "old");
  EXPECT_FALSE(QFile::exists(root + "/new.jpg"));
}

namespace {
class ServerTest : public ::testing::Test {
 protected:
  // CurrentCon and the program folder are globals, so without this reset a server name or folder
  // set in one case would leak into later tests.
  void TearDown() override {
    ResetGlobalState();
    SetProgramFolder(QString());
  }
};
}  // namespace

TEST_F(ServerTest, IsLocalServerComparesExactly) {
  const struct {
    QString server;
    bool local;
  } cases[] = {
      {"", true},          {"-", true},          {"localhost", true}, {"127.0.0.1", true},
      {"Localhost", false}, {" localhost", false}, {"archive", false},  {"127.0.0.2", false},
  };
  for (const auto& c : cases) {
    CurrentCon.Server = c.server;
    EXPECT_EQ(IsLocalServer(), c.local) << c.server.toStdString();
  }
}

// With a local server NetFolderPath returns the local path. Otherwise it replaces the first
// "[SERVER]" with the server name, and the match is case-sensitive. An empty template gives
// ProgramFolder() + "files", so ProgramFolder ends with a separator. MakeImageFileName joins
// folder, subfolder, name and FileTypeExt(code): 1 gives JPG, 23 gives XLSX, and 0 leaves a bare
// dot.
TEST_F(ServerTest, NetFolderPathAndImageFileNames) {
  QTemporaryDir dir;
  SetProgramFolder(dir.path());
  CurrentCon.Server = "";
  EXPECT_EQ(NetFolderPath("//[SERVER]/images", "/srv/images"), "/srv/images");
  CurrentCon.Server = "archive";
  EXPECT_EQ(NetFolderPath("//[SERVER]/images/[SERVER]", "/srv/images"), "//archive/images/[SERVER]");
  EXPECT_EQ(NetFolderPath("//[server]/images", "/srv/images"), "//[server]/images");
  EXPECT_EQ(NetFolderPath("", "/srv/images"), ProgramFolder() + "files");
  EXPECT_TRUE(ProgramFolder().startsWith(dir.path()));

  EXPECT_EQ(MakeImageFileName("/srv/images/", "2024", "page1", 1), "/srv/images/2024/page1.JPG");
  EXPECT_EQ(MakeImageFileName("/srv/images/", "2024", "doc", 23), "/srv/images/2024/doc.XLSX");
  EXPECT_EQ(MakeImageFileName("/srv/images/", "2024", "x", 0), "/srv/images/2024/x.");
}

TEST(FileProcs, MakeFolder) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/";
  // MakeFolder creates every missing level and succeeds when the folder already exists. It fails
  // when a part of the path is a regular file, or when both arguments are empty.
  EXPECT_TRUE(MakeFolder(root, "a/b/c"));
  EXPECT_TRUE(QFileInfo(root + "a/b/c").isDir());
  EXPECT_TRUE(MakeFolder(root, "a/b/c"));  // already there
  writeFile(root + "file", "x");
  EXPECT_FALSE(MakeFolder(root, "file"));
  EXPECT_FALSE(MakeFolder(root, "file/sub"));
  EXPECT_FALSE(MakeFolder(QString(), QString()));
}
