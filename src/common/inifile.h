#pragma once
// The per-user settings file's format: a Windows-style INI file ("[section]", "key=value").
// Values are bytes, returned exactly as written: no escaping, no quoting, no splitting.
// Section and key names compare ignoring the case of the Latin letters. Writing one key keeps
// every other line of the file as it was, in its order and with its own line end (CR LF, LF or a
// lone CR); the file is replaced atomically, so a failed write leaves the old file intact. Only a
// regular file of at most kMaxSize bytes that belongs to this process's user is read or written;
// every file written is readable and writable by its owner alone (0600).
#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kelpo {

class IniFile {
 public:
  // The value of the key, surrounding blanks removed; nullopt when the file, the section or
  // the key is missing. The first occurrence of a section or key counts.
  static std::optional<QByteArray> Read(const QString& path, const QByteArray& section, const QByteArray& key);

  // Writes the key, creating the file and the section when missing. Refuses (returns false)
  // a value that could not be read back as written: one holding a line break or a NUL byte, or
  // with blanks at either end; also false when an existing file cannot be read (it is left as it
  // is) or the file cannot be written.
  static bool Write(const QString& path, const QByteArray& section, const QByteArray& key, const QByteArray& value);

  // Several keys of one section in one read and one replace of the file: all or nothing.
  static bool WriteKeys(const QString& path, const QByteArray& section,
                        const std::vector<std::pair<QByteArray, QByteArray>>& keys);

  // The file source with the keys of one section set, written to path in one atomic replace.
  // Source may belong to another user (a first start copies another user's settings).
  static bool WriteKeysFrom(const QString& source, const QString& path, const QByteArray& section,
                            const std::vector<std::pair<QByteArray, QByteArray>>& keys);

  // Whether Write would store this value so that Read gives it back unchanged.
  static bool CanStore(const QByteArray& value);

  // A settings file is never larger than this; a larger one is not read.
  static constexpr qint64 kMaxSize = 16 * 1024 * 1024;
  enum class Problem { None, NotRegular, TooLarge, OtherOwner };
  // Why the file at path is neither read nor written (a FIFO, device or symbolic link, absurdly
  // large, or another user's: one member of a shared installation could otherwise plant a file
  // that another's settings, password included, are written into); None also when there is no file.
  static Problem Unusable(const QString& path);
};

}  // namespace kelpo
