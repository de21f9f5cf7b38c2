/*
 * Lists and matches files with a "*"/"?" matcher that folds only Latin case; one folder scan
 * serves both FindFiles and GetFileSize's lookup when a path does not exist. DownloadUrlToFile
 * streams a network reply into a QSaveFile while a local event loop waits. It commits the file
 * only when every chunk was written and the reply ended without error. The server helpers read the
 * global CurrentCon, so their results follow whichever connection is current. MakeFolder and
 * MakeImageFileName join root and folder by plain concatenation.
 */
#include "common/fileprocs.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <limits>

#include "common/filetypes.h"
#include "common/programfolder.h"
#include "common/vars.h"

namespace kelpo {
namespace {

// Passed to setTransferTimeout, so it limits the time without data, not the length of the whole
// download.
constexpr int kTransferTimeoutMs = 60000;

// Only A-Z is folded, so "a" and "A" match while Cyrillic letters of different case stay
// different.
bool sameLatinFolded(QChar a, QChar b) {
  auto fold = [](QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
  };
  return fold(a) == fold(b);
}

// Plain "*" / "?" matching, iterative with one backtrack point (linear in practice).
bool globMatches(QStringView mask, QStringView name) {
  // starMask and starName remember the last "*" and where in the name it began. For mask "*.txt"
  // and name "a.b.txt", the first "." matches, then "b" fails against "t", and the star absorbs
  // one more character each time until ".txt" lines up with the end.
  qsizetype m = 0, n = 0, starMask = -1, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == QLatin1Char('*')) {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || sameLatinFolded(mask[m], name[n]))) {
      ++m;
      ++n;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == QLatin1Char('*')) ++m;
  return m == mask.size();
}

QString joinFolder(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Entries of folder matching mask, folders included when withFolders; stops after limit hits.
QStringList matchingEntries(const QString& folder, const QString& mask, bool withFolders, int limit) {
  QStringList found;
  if (folder.isEmpty() || mask.isEmpty()) return found;
  // Symbolic links are skipped and hidden names kept; with folders, "." and ".." are still left
  // out.
  QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
  if (withFolders) filters |= QDir::Dirs | QDir::NoDotAndDotDot;
  QDirIterator it(folder, filters);
  // The limit ends the scan early; GetFileSize asks for a single hit.
  while (it.hasNext() && found.size() < limit) {
    it.next();
    if (MaskMatches(mask, it.fileName())) found << joinFolder(folder, it.fileName());
  }
  return found;
}

}  // namespace

bool MaskMatches(const QString& mask, const QString& name) {
  if (name.isEmpty()) return false;
  // "*.*" becomes "*" and matches everything. "rep.*" first tries "rep", so a name without an
  // extension matches, then falls through to the whole mask for "rep.txt".
  if (mask.endsWith(QLatin1String(".*")) && globMatches(QStringView(mask).chopped(2), name)) return true;
  // A trailing "." means no extension: "rep." matches "rep" but never "rep.txt".
  if (mask.endsWith(QLatin1Char('.')))
    return !name.contains(QLatin1Char('.')) && globMatches(QStringView(mask).chopped(1), name);
  return globMatches(mask, name);
}

TStringArray FindFiles(const QString& folder, const QString& mask) {
  return matchingEntries(folder, mask, false, std::numeric_limits<int>::max());
}

std::unique_ptr<QBuffer> BlobToStream(const QByteArray& blob) {
  auto stream = std::make_unique<QBuffer>();
  stream->setData(blob);
  stream->open(QIODevice::ReadWrite);
  return stream;
}

qint64 GetFileSize(const QString& path) {
  QFileInfo info(path);
  if (!info.exists()) {
    // For a path that does not exist, its last component serves as a mask in its folder:
    // "/tmp/rep*.pdf" takes the first matching entry the iterator gives there.
    const QStringList first = matchingEntries(info.path(), info.fileName(), true, 1);
    if (first.isEmpty()) return -1;
    info = QFileInfo(first.front());
  }
  return info.isDir() ? 0 : info.size();
}

QString ForceFileExt(const QString& fileName, const QString& ext) {
  const QString wanted = QLatin1Char('.') + ext;
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot before the last "/" belongs to a folder name: "a.b/file" with ext "pdf" becomes
  // "a.b/file.pdf".
  if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('/'))) return fileName + wanted;
  // Only the existing extension is lower-cased, so "X.PDF" with ext "pdf" comes back unchanged.
  if (LowerLatin(fileName.mid(dot)) == wanted) return fileName;
  return fileName.left(dot) + wanted;
}

int NewGuid(QUuid& guid) {
  guid = QUuid::createUuid();
  return guid.isNull() ? -1 : 0;
}

bool DownloadUrlToFile(const QString& url, const QString& fileName) {
  try {
    // A browser hands absolute addresses; a bare absolute path stands for a local file.
    const QUrl source = url.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(url) : QUrl(url);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || fileName.isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
         scheme != QLatin1String("file")))
      return false;

    QSaveFile target(fileName);
    // Unbuffered: a write that fails must fail before the commit takes the file.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(source);
    request.setTransferTimeout(kTransferTimeoutMs);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool writeFailed = false;
    ::QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
      const QByteArray chunk = reply->readAll();
      if (target.write(chunk) != chunk.size()) {
        writeFailed = true;
        reply->abort();
      }
    });
    QEventLoop loop;
    ::QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never emit finished to this connection, so the loop
    // is entered only while the reply is still running.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up bytes still buffered when finished arrived, or all of the data when the reply
    // finished before any loop ran.
    const QByteArray rest = reply->readAll();
    if (target.write(rest) != rest.size()) writeFailed = true;
    if (writeFailed || reply->error() != QNetworkReply::NoError) {
      // Discards the temporary copy, so an existing fileName keeps its old content.
      target.cancelWriting();
      return false;
    }
    return target.commit();
  } catch (...) {
    return false;
  }
}

bool IsLocalServer() {
  // Compared case-sensitively, so "LocalHost" or "::1" counts as a remote server.
  const QString& server = CurrentCon.Server;
  return server.isEmpty() || server == QLatin1String("-") || server == QLatin1String("localhost") ||
         server == QLatin1String("127.0.0.1");
}

QString NetFolderPath(const QString& netPath, const QString& localPath) {
  if (IsLocalServer()) return localPath;
  if (netPath.isEmpty()) return ProgramFolder() + QLatin1String("files");
  QString path = netPath;
  const qsizetype at = path.indexOf(QLatin1String("[SERVER]"));
  // Only the first "[SERVER]" is replaced, 8 being its length: "//[SERVER]/img/" becomes
  // "//host/img/" for server "host".
  if (at >= 0) path.replace(at, 8, CurrentCon.Server);
  return path;
}

QString MakeImageFileName(const QString& root, const QString& folder, const QString& name, int fType) {
  // For a code missing from the file-type table, the name ends in a bare dot.
  return root + folder + QLatin1Char('/') + name + QLatin1Char('.') + FileTypeExt(fType);
}

bool MakeFolder(const QString& root, const QString& sub) {
  const QString path = root + sub;
  if (path.isEmpty()) return false;
  // mkpath also reports success for a folder that already exists; isDir confirms that the path
  // really is a folder.
  return QDir().mkpath(path) && QFileInfo(path).isDir();
}

}  // namespace kelpo
