/*
 * Decodes an attachment's bytes into text with "\n" line ends, recording its encoding and first
 * line end in TTextFormat, and encodes edited text back by that record. DecodeText checks for a
 * byte order mark first, then for valid UTF-8 with a non-ASCII byte, and otherwise uses
 * Windows-1251. EncodeText restores the line end. It may switch format->encoding to UTF-8 with a
 * BOM when Windows-1251 cannot hold the text, so a caller that keeps the format writes the same
 * way next time.
 */
#include "viewers/textencoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace kelpo {
namespace {

QByteArray Bom(TTextFormat::Encoding e) {
  switch (e) {
    case TTextFormat::Utf8Bom: return QByteArray("\xEF\xBB\xBF");
    case TTextFormat::Utf16LE: return QByteArray("\xFF\xFE");
    case TTextFormat::Utf16BE: return QByteArray("\xFE\xFF");
    default: return QByteArray();
  }
}

QString LineEndsToNewline(QString text) {
  // CRLF is replaced first; otherwise each CRLF would become two newlines.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QByteArray FirstLineEnd(const QString& text) {
  const qsizetype i = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
  // A text without any line end gets CRLF, the format's default.
  if (i < 0) return "\r\n";
  if (text[i] == QLatin1Char('\n')) return "\n";
  // A "\r" at the end of the text, or followed by anything but "\n", is a lone CR: "a\r\nb" gives
  // "\r\n", while "a\rb" gives "\r".
  return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? "\r\n" : "\r";
}

}  // namespace

QString DecodeText(const QByteArray& bytes, TTextFormat* format) {
  TTextFormat f;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    f.encoding = TTextFormat::Utf8Bom;
    // The byte order mark is cut off before decoding, so it does not appear as a character in the
    // text.
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE")) {
    f.encoding = TTextFormat::Utf16LE;
    text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
  } else if (bytes.startsWith("\xFE\xFF")) {
    f.encoding = TTextFormat::Utf16BE;
    text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
  } else {
    // Plain ASCII stays Windows-1251, the code page the text files of this system were
    // written in, so that Cyrillic typed into it is stored as before.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(bytes);
    // Pure ASCII also decodes as valid UTF-8 but is kept as Cp1251, and so are bytes that are not
    // valid UTF-8: "abc" gives Cp1251.
    if (!ascii && !utf8.hasError()) {
      f.encoding = TTextFormat::Utf8;
      text = asUtf8;
    } else {
      f.encoding = TTextFormat::Cp1251;
      text = QStringDecoder("windows-1251").decode(bytes);
    }
  }
  // The line end is taken before LineEndsToNewline, while the file's own ends are still in the
  // text.
  f.lineEnd = FirstLineEnd(text);
  if (format) *format = f;
  return LineEndsToNewline(text);
}

QByteArray EncodeText(const QString& text, TTextFormat* format) {
  QString stored = text;
  // Each "\n" becomes the recorded end: with "\r\n", "a\nb" becomes "a\r\nb".
  if (format->lineEnd != "\n") stored.replace(QLatin1Char('\n'), QString::fromLatin1(format->lineEnd));
  switch (format->encoding) {
    case TTextFormat::Cp1251: {
      // The encoder puts a substitute for a character it lacks: only a text that reads back
      // the same is held by the code page.
      const QByteArray out = QStringEncoder("windows-1251").encode(stored);
      // The round trip is the test: a character missing from the code page is encoded as a
      // substitute and reads back differently, which sends the text to UTF-8 with a BOM.
      if (QString(QStringDecoder("windows-1251").decode(out)) == stored) return out;
      format->encoding = TTextFormat::Utf8Bom;
      return Bom(TTextFormat::Utf8Bom) + stored.toUtf8();
    }
    case TTextFormat::Utf8: return stored.toUtf8();
    case TTextFormat::Utf8Bom: return Bom(format->encoding) + stored.toUtf8();
    case TTextFormat::Utf16LE:
    case TTextFormat::Utf16BE: {
      QStringEncoder e(format->encoding == TTextFormat::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
      return Bom(format->encoding) + QByteArray(e.encode(stored));
    }
  }
  // This is reached only for an encoding value outside the enum.
  return stored.toUtf8();
}

}  // namespace kelpo
