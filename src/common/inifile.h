#pragma once
// The per-user settings file's format: a Windows-style INI file ("[section]", "key=value").
// Values are bytes, returned exactly as written: no escaping, no quoting, no splitting.
// Section and key names compare ignoring the case of the Latin letters. Writing one key keeps
// every other line of the file as it was, in its order and with its own line end; the file is
// replaced atomically, so a failed write leaves the old file intact.
#include <QByteArray>
#include <QString>
#include <optional>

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

  // Whether Write would store this value so that Read gives it back unchanged.
  static bool CanStore(const QByteArray& value);
};

}  // namespace kelpo
