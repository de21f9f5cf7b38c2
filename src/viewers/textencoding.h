#pragma once
// How a text attachment is stored, so that saving an edit writes it back the same way:
// the encoding (BOM for UTF-8 or UTF-16, then valid UTF-8 with at least one non-ASCII byte,
// else Windows-1251) and the line ends. Any thread.
#include <QByteArray>
#include <QString>

namespace kelpo {

struct TTextFormat {
  enum Encoding { Cp1251, Utf8, Utf8Bom, Utf16LE, Utf16BE };
  Encoding encoding = Cp1251;
  QByteArray lineEnd = "\r\n";  // the first line end of the file; CRLF for a file without one
};

// The text of bytes with "\n" for every line end, and how it was stored.
QString DecodeText(const QByteArray& bytes, TTextFormat* format);

// text ("\n" line ends) stored as format says. A text that Windows-1251 cannot hold is
// written as UTF-8 with a BOM, and *format says so.
QByteArray EncodeText(const QString& text, TTextFormat* format);

}  // namespace kelpo
