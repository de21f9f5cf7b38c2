#pragma once
// Small file procedures shared by the screens: listing a folder, sizes, extensions, new
// GUIDs, downloads, and the full system's network image folders. User-interface thread
// unless said otherwise; none keeps state between calls.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>

class QBuffer;

namespace kelpo {

using TStringArray = QStringList;

// The regular files of folder whose names match mask, as folder + "/" + name, in the order
// the file system gives them. Sub-folders, symbolic links and special files are never listed;
// hidden files are. The mask takes "*" and "?" and compares Latin letters without regard to
// case (other letters exactly); as on Windows "*.*" matches every name, a trailing ".*" also
// matches a name without extension and a trailing "." matches only names without one.
// A missing folder gives an empty list. Any thread.
TStringArray FindFiles(const QString& folder, const QString& mask);

// Whether name matches a FindFiles mask.
bool MaskMatches(const QString& mask, const QString& name);

// A new in-memory stream, open for reading and writing at position 0, holding a blob's bytes
// (empty for NULL). The caller owns it.
std::unique_ptr<QBuffer> BlobToStream(const QByteArray& blob);

// The size in bytes of path, or of the first entry that its last component matches as a
// FindFiles mask (folders included, their size counted as 0); -1 when nothing matches.
// 64-bit: files of 2 GiB and more keep their size. Any thread.
qint64 GetFileSize(const QString& path);

// fileName with its extension replaced by "." + ext unless the current one, Latin letters
// lower-cased, already equals "." + ext; "." + ext appended when it has none. Only the
// current extension is lower-cased, so an upper-case ext always replaces it.
QString ForceFileExt(const QString& fileName, const QString& ext);

// A new random GUID in guid; returns 0 on success, as the system call did.
int NewGuid(QUuid& guid);

// Saves the resource at url (http, https or file, or an absolute local path) into fileName;
// true on success. Waits for
// the transfer (at most 60 s without data) in a local event loop that takes no user input.
// fileName is written only when the whole resource arrived; on failure it stays as it was.
bool DownloadUrlToFile(const QString& url, const QString& fileName);

// True when the current connection's server name is empty, "-", "localhost" or "127.0.0.1"
// (compared exactly).
bool IsLocalServer();

// localPath on a local server; else netPath with its first "[SERVER]" replaced by the
// current server name; else, for an empty netPath, the program folder + "files".
QString NetFolderPath(const QString& netPath, const QString& localPath);

// root + folder + "/" + name + "." + the upper-case extension of fType (nothing after the
// dot for a code not in the file-type table).
QString MakeImageFileName(const QString& root, const QString& folder, const QString& name, int fType);

// Creates root + sub (joined as they are) with all missing parents; true when it exists
// afterwards as a folder.
bool MakeFolder(const QString& root, const QString& sub);

}  // namespace kelpo
