/*
 * Converts text between QString and a connection character set. The constructor looks the Firebird
 * name up in a fixed table that gives the engine id, the most bytes per character and the iconv
 * name. UTF-8 sets convert through Qt directly; any other set opens one iconv descriptor in each
 * direction, kept for the codec's lifetime. Decode replaces unconvertible bytes with '?', while
 * Encode converts strictly and throws DbError naming the first character that failed.
 */
#include "platform/db/textcodec.h"

#include <iconv.h>

#include <cerrno>

#include <vector>

#include "platform/db/dberror.h"

namespace kelpo::db {

namespace {
// Maps a Firebird set name to its iconv name, engine id and the most bytes one character takes.
struct CharSetInfo {
  const char* firebird;
  const char* iconvName;
  unsigned id;
  unsigned bytesPerChar;
};
// The character sets the program uses, with the ids Firebird gives them.
const CharSetInfo kCharSets[] = {
    {"UTF8", "UTF-8", 4, 4},          {"UNICODE_FSS", "UTF-8", 3, 3}, {"WIN1251", "CP1251", 52, 1},
    {"WIN1252", "CP1252", 53, 1},     {"ISO8859_1", "ISO-8859-1", 21, 1},
    {"ASCII", "ASCII", 2, 1},         {"KOI8R", "KOI8-R", 63, 1},
};
}  // namespace

struct TextCodec::Iconv {
  iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t fromUtf8 = reinterpret_cast<iconv_t>(-1);
  ~Iconv() {
    if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    if (fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromUtf8);
  }
};

TextCodec::TextCodec(const QString& charSet) : charSet_(charSet.trimmed().toUpper()) {
  const CharSetInfo* info = nullptr;
  for (const auto& cs : kCharSets)
    if (charSet_ == QLatin1String(cs.firebird)) info = &cs;
  if (!info) throw DbError(QStringLiteral("Неизвестная кодировка соединения: %1").arg(charSet));
  charSetId_ = info->id;
  bytesPerChar_ = info->bytesPerChar;
  // UTF8 and UNICODE_FSS share the iconv name UTF-8, so both take the Qt path and never open
  // iconv.
  utf8_ = qstrcmp(info->iconvName, "UTF-8") == 0;
  if (!utf8_) {
    iconv_ = std::make_unique<Iconv>();
    iconv_->toUtf8 = iconv_open("UTF-8", info->iconvName);
    iconv_->fromUtf8 = iconv_open(info->iconvName, "UTF-8");
    // If only one descriptor opened, throwing still closes it through the Iconv destructor.
    if (iconv_->toUtf8 == reinterpret_cast<iconv_t>(-1) ||
        iconv_->fromUtf8 == reinterpret_cast<iconv_t>(-1))
      throw DbError(QStringLiteral("Кодировка %1 недоступна в системе").arg(charSet));
  }
}

TextCodec::~TextCodec() = default;

namespace {
// Converts all of in; a sequence that cannot be converted becomes '?', or with strict set
// stops the conversion and is returned in *bad.
QByteArray Convert(iconv_t cd, const QByteArray& in, bool strict = false, QByteArray* bad = nullptr) {
  // Resets the shift state, since the same descriptor serves every call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  QByteArray out;
  // Starts with four output bytes per input byte plus 16. When the output fills up (E2BIG) the
  // buffer doubles.
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.constData());
  size_t srcLeft = static_cast<size_t>(in.size());
  char* dst = out.data();
  size_t dstLeft = static_cast<size_t>(out.size());
  while (srcLeft > 0) {
    // A call that does not fail has converted all remaining input.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      // Resizing may move the buffer, so dst is rebuilt from the offset already written.
      dst = out.data() + used;
      dstLeft = static_cast<size_t>(out.size() - used);
      continue;
    }
    if (strict) {
      // Keeps up to four bytes from the failing position, enough for one UTF-8 sequence.
      if (bad) *bad = QByteArray(src, static_cast<qsizetype>(qMin<size_t>(srcLeft, 4)));
      return QByteArray();
    }
    // EILSEQ or EINVAL: skip one byte of input and write a replacement.
    ++src;
    --srcLeft;
    if (dstLeft > 0) {
      *dst++ = '?';
      --dstLeft;
    }
  }
  out.resize(dst - out.data());
  return out;
}
}  // namespace

QString TextCodec::Decode(const char* data, qsizetype size) const {
  if (utf8_) return QString::fromUtf8(data, size);
  // fromRawData does not copy, so data must stay valid during the conversion.
  return QString::fromUtf8(Convert(iconv_->toUtf8, QByteArray::fromRawData(data, size)));
}

QByteArray TextCodec::Encode(const QString& text) const {
  if (utf8_) return text.toUtf8();
  QByteArray bad;
  QByteArray out = Convert(iconv_->fromUtf8, text.toUtf8(), true, &bad);
  if (!bad.isEmpty()) {
    // bad holds UTF-8 bytes; its first character is named in the message.
    const QString ch = QString::fromUtf8(bad).left(1);
    throw DbError(QStringLiteral("Символ «%1» нельзя записать в кодировке %2").arg(ch, charSet_));
  }
  return out;
}

}  // namespace kelpo::db
