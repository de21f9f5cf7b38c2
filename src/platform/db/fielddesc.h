#pragma once
// What the engine says about one column of a statement's output or one input parameter,
// and the decoding of its value from a message buffer.
#include <QString>
#include <QVariant>

#include "platform/db/fieldtype.h"

namespace Firebird {
class IMessageMetadata;
}

namespace kelpo::db {

class TextCodec;

struct FieldDesc {
  QString name;      // the alias: what FieldByName finds
  QString origin;    // the column name in its table, empty for expressions
  QString relation;  // the table, empty for expressions
  unsigned sqlType = 0;  // Firebird's SQL type without the nullable bit
  int subType = 0;
  int scale = 0;
  unsigned length = 0;  // bytes in the message
  unsigned charSet = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
  FieldType type = FieldType::Unknown;
  int size = 0;  // characters of a text, bytes of a byte string, 0 for the rest

  // Bytes the value takes in a message (VARCHAR: its 2-byte length and the longest text).
  unsigned StorageSize() const;
  bool IsBlob() const { return type == FieldType::Memo || type == FieldType::Blob; }
};

// Every field of a message, named by alias. codec gives characters per byte of text columns.
QList<FieldDesc> DescribeMessage(Firebird::IMessageMetadata* meta, const TextCodec& codec);

// The value at p (message format, not NULL). Blobs come back as BlobId; CHAR columns are cut to
// their declared characters so that multi-byte padding does not show.
QVariant DecodeValue(const FieldDesc& desc, const unsigned char* p, const TextCodec& codec);

// A blob column's value before its bytes are read.
struct BlobId {
  unsigned int high = 0;
  unsigned int low = 0;
  bool operator==(const BlobId& o) const { return high == o.high && low == o.low; }
};

}  // namespace kelpo::db

Q_DECLARE_METATYPE(kelpo::db::BlobId)
