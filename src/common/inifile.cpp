#include "common/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

// One physical line: its text and the line end it had ("\n", "\r\n" or none at file end).
struct Line {
  QByteArray text;
  QByteArray end;
};

std::vector<Line> splitLines(const QByteArray& data) {
  std::vector<Line> lines;
  qsizetype pos = 0;
  while (pos < data.size()) {
    qsizetype nl = data.indexOf('\n', pos);
    if (nl < 0) {
      lines.push_back({data.mid(pos), {}});
      break;
    }
    qsizetype textEnd = nl;
    if (textEnd > pos && data[textEnd - 1] == '\r') --textEnd;
    lines.push_back({data.mid(pos, textEnd - pos), data.mid(textEnd, nl + 1 - textEnd)});
    pos = nl + 1;
  }
  return lines;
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

std::optional<QByteArray> readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return data;
}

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

bool IniFile::Write(const QString& path, const QByteArray& section, const QByteArray& key, const QByteArray& value) {
  if (!CanStore(value)) return false;
  const auto existing = readAll(path);
  // A file that is there but cannot be read would be replaced by this one key alone.
  if (!existing && QFileInfo::exists(path)) return false;
  const QByteArray data = existing.value_or(QByteArray());
  std::vector<Line> lines = splitLines(data);
  const QByteArray newLineEnd = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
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

  QByteArray out;
  out.reserve(data.size() + entry.size() + section.size() + 8);
  for (const Line& line : lines) out += line.text + line.end;

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(out);
  return file.commit();
}

}  // namespace kelpo
