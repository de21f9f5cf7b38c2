/*
 * Turns the engine's description of a message into FieldDesc records and reads single values out
 * of a message buffer by those records' offsets and types. DescribeMessage runs inside fb::Call,
 * so engine errors arrive as DbError, and classifies each column with TypeOf. DecodeValue then
 * reads the raw bytes by sqlType and returns blobs only as a BlobId. DecodeValue does not look at
 * the NULL flag at nullOffset.
 */
#include "platform/db/fielddesc.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <cstring>

#include "platform/db/fbclient.h"
#include "platform/db/sqltypes.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

// A VARCHAR adds its 2-byte length prefix: a length of 40 takes 42 bytes.
unsigned FieldDesc::StorageSize() const {
  return sqlType == SQL_VARYING ? length + 2 : length;
}

namespace {
// An integer type with a nonzero scale is fixed point and reads as Float. Text in the octets
// character set is Bytes, and blob sub-type 1 is Memo while every other sub-type is Blob.
FieldType TypeOf(unsigned sqlType, int subType, int scale, unsigned charSet) {
  switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
      return charSet == kCharSetOctets ? FieldType::Bytes : FieldType::String;
    case SQL_SHORT:
    case SQL_LONG:
      return scale == 0 ? FieldType::Integer : FieldType::Float;
    case SQL_INT64:
      return scale == 0 ? FieldType::Int64 : FieldType::Float;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return FieldType::Float;
    case SQL_TIMESTAMP:
      return FieldType::DateTime;
    case SQL_TYPE_DATE:
      return FieldType::Date;
    case SQL_TYPE_TIME:
      return FieldType::Time;
    case SQL_BLOB:
      return subType == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
      return FieldType::Boolean;
    default:
      return FieldType::Unknown;
  }
}
}  // namespace

QList<FieldDesc> DescribeMessage(Firebird::IMessageMetadata* meta, const TextCodec& codec) {
  return fb::Call([&] {
    auto* st = fb::Status();
    QList<FieldDesc> list;
    const unsigned count = meta->getCount(st);
    list.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      FieldDesc d;
      d.name = QString::fromUtf8(meta->getAlias(st, i)).trimmed();
      d.origin = QString::fromUtf8(meta->getField(st, i)).trimmed();
      d.relation = QString::fromUtf8(meta->getRelation(st, i)).trimmed();
      if (d.name.isEmpty()) d.name = d.origin;
      // Clearing bit 0 drops the nullable flag, so nullable and not-null columns get the same
      // sqlType.
      d.sqlType = meta->getType(st, i) & ~1u;
      d.subType = meta->getSubType(st, i);
      d.scale = meta->getScale(st, i);
      d.length = meta->getLength(st, i);
      d.charSet = meta->getCharSet(st, i);
      d.offset = meta->getOffset(st, i);
      d.nullOffset = meta->getNullOffset(st, i);
      d.type = TypeOf(d.sqlType, d.subType, d.scale, d.charSet);
      if (d.type == FieldType::String) {
        // Size is bytes divided by bytes per character: 40 bytes in a 4-byte set is 10 characters.
        // NONE counts one byte per character, and a zero from the codec is treated as one.
        unsigned perChar = d.charSet == kCharSetNone ? 1 : codec.BytesPerChar();
        d.size = static_cast<int>(d.length / (perChar ? perChar : 1));
      } else if (d.type == FieldType::Bytes) {
        d.size = static_cast<int>(d.length);
      }
      list.append(d);
    }
    return list;
  });
}

namespace {
template <typename T>
T Read(const unsigned char* p) {
  // memcpy reads the value whatever the alignment of p.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Applies the decimal scale by repeated division or multiplication: 12345 with scale -2 gives
// 123.45, as a double and so not always exact.
double Scaled(qint64 v, int scale) {
  double d = static_cast<double>(v);
  for (int i = 0; i < -scale; ++i) d /= 10.0;
  for (int i = 0; i < scale; ++i) d *= 10.0;
  return d;
}

// For example, CHAR(3) in a 4-byte set holds 12 bytes, so "abc" decodes with nine trailing blanks
// and is cut back to 3 characters.
QString Text(const FieldDesc& d, const char* s, qsizetype n, const TextCodec& codec) {
  QString text = codec.Decode(s, n);
  // CHAR(n) in a multi-byte set is padded with blanks to n * bytes per character.
  if (d.sqlType == SQL_TEXT && d.size > 0 && text.size() > d.size) text.truncate(d.size);
  return text;
}
}  // namespace

QVariant DecodeValue(const FieldDesc& d, const unsigned char* p, const TextCodec& codec) {
  switch (d.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
      const char* s = reinterpret_cast<const char*>(p);
      qsizetype n = d.length;
      // A VARCHAR's first two bytes hold the actual byte count; CHAR always uses the full length.
      if (d.sqlType == SQL_VARYING) {
        n = Read<unsigned short>(p);
        s += 2;
      }
      if (d.type == FieldType::Bytes) return QByteArray(s, n);
      return Text(d, s, n, codec);
    }
    case SQL_SHORT:
      if (d.scale) return Scaled(Read<short>(p), d.scale);
      return static_cast<int>(Read<short>(p));
    case SQL_LONG:
      if (d.scale) return Scaled(Read<int>(p), d.scale);
      return Read<int>(p);
    case SQL_INT64:
      if (d.scale) return Scaled(Read<qint64>(p), d.scale);
      return Read<qint64>(p);
    case SQL_FLOAT:
      return static_cast<double>(Read<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Read<double>(p);
    case SQL_TIMESTAMP:
      // The date is in the first four bytes and the time of day in the next four.
      return QDateTime(IscToDate(Read<int>(p)), IscToTime(Read<unsigned>(p + 4)));
    case SQL_TYPE_DATE:
      return IscToDate(Read<int>(p));
    case SQL_TYPE_TIME:
      return IscToTime(Read<unsigned>(p));
    case SQL_BLOB: {
      // The first four bytes become high and the next four become low.
      BlobId id{Read<unsigned>(p), Read<unsigned>(p + 4)};
      return QVariant::fromValue(id);
    }
    case SQL_BOOLEAN:
      return *p != 0;
    default:
      throw DbError(QStringLiteral("Тип данных поля %1 (%2) не поддерживается").arg(d.name).arg(d.sqlType));
  }
}

}  // namespace kelpo::db
