#include "common/ansitext.h"

#include <iconv.h>

#include <cerrno>

namespace kelpo {
namespace {

// Converts with iconv; nullopt on any unconvertible or invalid input.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  QByteArray out(input.size() * 4 + 4, Qt::Uninitialized);
  char* in = const_cast<char*>(input.constData());
  size_t inLeft = size_t(input.size());
  char* dst = out.data();
  size_t outLeft = size_t(out.size());
  size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1) || inLeft != 0) return std::nullopt;
  out.truncate(out.size() - qsizetype(outLeft));
  return out;
}

}  // namespace

std::optional<QByteArray> ToAnsi(const QString& text) { return convert("CP1251", "UTF-8", text.toUtf8()); }

QString FromAnsi(const QByteArray& bytes) {
  if (auto utf8 = convert("UTF-8", "CP1251", bytes)) return QString::fromUtf8(*utf8);
  // CP1251 leaves 0x98 unassigned: convert byte by byte and show such a byte as a replacement.
  QString result;
  for (char c : bytes) {
    auto one = convert("UTF-8", "CP1251", QByteArray(1, c));
    result += one ? QString::fromUtf8(*one) : QString(QChar(0xFFFD));
  }
  return result;
}

}  // namespace kelpo
