#pragma once
// Text in a connection's character set. UTF8 and WIN1251 are what the program's files use;
// any other name iconv knows works too. OCTETS and NONE columns are not text: see Field.
#include <QByteArray>
#include <QString>
#include <memory>

namespace kelpo::db {

class TextCodec {
 public:
  // charSet is the Firebird name ("UTF8", "WIN1251"); unknown names throw DbError.
  explicit TextCodec(const QString& charSet = QStringLiteral("UTF8"));
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  QString CharSet() const { return charSet_; }
  // Firebird's numeric id of the character set (4 UTF8, 52 WIN1251).
  unsigned CharSetId() const { return charSetId_; }
  // Most bytes one character takes.
  unsigned BytesPerChar() const { return bytesPerChar_; }

  // Bytes that are no text of the set read as '?'.
  QString Decode(const char* data, qsizetype size) const;
  // A character the set cannot hold is an error (DbError), never replaced silently.
  QByteArray Encode(const QString& text) const;

 private:
  struct Iconv;
  QString charSet_;
  unsigned charSetId_ = 4;
  unsigned bytesPerChar_ = 4;
  bool utf8_ = true;
  std::unique_ptr<Iconv> iconv_;
};

}  // namespace kelpo::db
