#include "common/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <vector>

namespace kelpo {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmed(const QByteArray& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return text.mid(b, e - b);
}

bool sameName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// One physical line: its text and the line end it had ("\n", "\r\n", "\r" or none at file end).
struct Line {
  QByteArray text;
  QByteArray end;
};

// CR LF, LF and a lone CR (old Mac editors) all end a line.
std::vector<Line> splitLines(const QByteArray& data) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  while (pos < data.size()) {
    qsizetype i = pos;
    while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
    if (i == data.size()) {
      lines.push_back({data.mid(pos), {}});
      break;
    }
    const qsizetype endSize = data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n' ? 2 : 1;
    lines.push_back({data.mid(pos, i - pos), data.mid(i, endSize)});
    pos = i + endSize;
  }
  return lines;
}

// The line end for lines this writer adds: the file's own kind.
QByteArray lineEndOf(const QByteArray& data) {
  if (data.contains("\r\n")) return QByteArrayLiteral("\r\n");
  if (data.contains('\r') && !data.contains('\n')) return QByteArrayLiteral("\r");
  return QByteArrayLiteral("\n");
}

// A file saved by some editors starts with a UTF-8 byte-order mark; it is kept, not parsed.
QByteArray withoutBom(const QByteArray& line) {
  return line.startsWith("\xEF\xBB\xBF") ? line.mid(3) : line;
}

// "[name]" gives name; anything else nullopt.
std::optional<QByteArray> sectionName(const QByteArray& line) {
  QByteArray t = trimmed(withoutBom(line));
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  qsizetype close = t.indexOf(']');
  if (close < 0) return std::nullopt;
  return trimmed(t.mid(1, close - 1));
}

struct KeyValue {
  QByteArray key;
  QByteArray value;
};

std::optional<KeyValue> keyValue(const QByteArray& line) {
  QByteArray t = trimmed(withoutBom(line));
  if (t.isEmpty() || t.front() == ';') return std::nullopt;
  qsizetype eq = t.indexOf('=');
  if (eq <= 0) return std::nullopt;
  return KeyValue{trimmed(t.left(eq)), trimmed(t.mid(eq + 1))};
}

// Only a regular file of sensible size is read: a FIFO or a device would block or never end.
// Opened without following a link and checked on the open file, so that nothing put in its
// place between a check and the read is read instead. Another user's file is read only when
// asked for (a copy's source).
std::optional<QByteArray> readAll(const QString& path, bool anyOwner = false) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > IniFile::kMaxSize ||
      (!anyOwner && st.st_uid != ::geteuid())) {
    ::close(fd);
    return std::nullopt;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  QByteArray data = file.read(IniFile::kMaxSize + 1);
  if (file.error() != QFileDevice::NoError || data.size() > IniFile::kMaxSize) return std::nullopt;
  return data;
}

// Sets key=value in lines (section created when missing), the way Write describes.
void setKey(std::vector<Line>& lines, const QByteArray& newLineEnd, const QByteArray& section, const QByteArray& key,
            const QByteArray& value);

}  // namespace

std::optional<QByteArray> IniFile::Read(const QString& path, const QByteArray& section, const QByteArray& key) {
  auto data = readAll(path);
  if (!data) return std::nullopt;
  bool inSection = false, seenSection = false;
  for (const Line& line : splitLines(*data)) {
    if (auto name = sectionName(line.text)) {
      if (inSection) return std::nullopt;  // only the first occurrence of the section counts
      inSection = !seenSection && sameName(*name, section);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection) continue;
    if (auto kv = keyValue(line.text); kv && sameName(kv->key, key)) return kv->value;
  }
  return std::nullopt;
}

bool IniFile::CanStore(const QByteArray& value) {
  if (value.contains('\n') || value.contains('\r') || value.contains('\0')) return false;
  return trimmed(value) == value;
}

IniFile::Problem IniFile::Unusable(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Problem::None;
  if (!S_ISREG(st.st_mode)) return Problem::NotRegular;
  if (st.st_size > kMaxSize) return Problem::TooLarge;
  if (st.st_uid != ::geteuid()) return Problem::OtherOwner;
  return Problem::None;
}

bool IniFile::Write(const QString& path, const QByteArray& section, const QByteArray& key, const QByteArray& value) {
  return WriteKeys(path, section, {{key, value}});
}

bool IniFile::WriteKeys(const QString& path, const QByteArray& section,
                        const std::vector<std::pair<QByteArray, QByteArray>>& keys) {
  return WriteKeysFrom(path, path, section, keys);
}

bool IniFile::WriteKeysFrom(const QString& source, const QString& path, const QByteArray& section,
                            const std::vector<std::pair<QByteArray, QByteArray>>& keys) {
  for (const auto& kv : keys)
    if (!CanStore(kv.second)) return false;
  if (Unusable(path) != Problem::None) return false;
  const bool copy = source != path;
  const auto existing = readAll(source, copy);
  // A file that is there but cannot be read would be replaced by these keys alone.
  if (!existing && (copy || QFileInfo::exists(path))) return false;
  const QByteArray data = existing.value_or(QByteArray());
  std::vector<Line> lines = splitLines(data);
  const QByteArray newLineEnd = lineEndOf(data);
  for (const auto& kv : keys) setKey(lines, newLineEnd, section, kv.first, kv.second);

  QByteArray out;
  out.reserve(data.size() + 64 * qsizetype(keys.size()));
  for (const Line& line : lines) out += line.text + line.end;

  // Replaced atomically (the new file reaches the disk before it takes the name); a folder that
  // takes no new file (read-only program folder with a writable settings file) gets the
  // existing file written in place instead. Either way the file is its owner's alone: it holds
  // the server login.
  const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
  QSaveFile file(path);
  // Unbuffered: a write that fails (a full disk) must fail before the commit takes the file.
  if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    file.setPermissions(ownerOnly);
    if (file.write(out) != out.size()) {
      const int cause = errno;
      file.cancelWriting();
      errno = cause;
      return false;
    }
    return file.commit();
  }
  if (copy || !existing) return false;
  QFile inPlace(path);
  if (!inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  inPlace.setPermissions(ownerOnly);
  return inPlace.write(out) == out.size() && inPlace.flush();
}

namespace {

void setKey(std::vector<Line>& lines, const QByteArray& newLineEnd, const QByteArray& section, const QByteArray& key,
            const QByteArray& value) {
  const QByteArray entry = key + '=' + value;
  // Find the section, its last key line, and an existing line of the key.
  std::optional<size_t> sectionLine, lastContent, keyLine;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = sectionName(lines[i].text)) {
      if (sectionLine) break;
      if (sameName(*name, section)) sectionLine = i, lastContent = i;
      continue;
    }
    if (!sectionLine) continue;
    if (!trimmed(lines[i].text).isEmpty()) lastContent = i;
    if (auto kv = keyValue(lines[i].text); kv && !keyLine && sameName(kv->key, key)) keyLine = i;
  }

  auto ensureEnd = [&](size_t i) {
    if (lines[i].end.isEmpty()) lines[i].end = newLineEnd;
  };
  if (keyLine) {
    lines[*keyLine].text = entry;
  } else if (sectionLine) {
    ensureEnd(*lastContent);
    lines.insert(lines.begin() + qsizetype(*lastContent) + 1, Line{entry, newLineEnd});
  } else {
    if (!lines.empty()) ensureEnd(lines.size() - 1);
    lines.push_back({'[' + section + ']', newLineEnd});
    lines.push_back({entry, newLineEnd});
  }
}

}  // namespace

}  // namespace kelpo
