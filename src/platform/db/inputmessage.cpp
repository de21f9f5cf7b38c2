/*
 * Turns a Params set into the Firebird input message of one execution. Build reads the statement's
 * described parameters once per metadata pointer through Describe, then encodes each value into a
 * Slot (wire type, length, character set, subtype) plus its bytes and lets the engine convert them
 * to the declared types. The message metadata and field offsets are rebuilt through a metadata
 * builder only when the described pointer or any slot differs from the previous call; otherwise
 * the same buffer is zeroed and refilled. The caches are keyed on raw metadata pointers, and Reset
 * clears them and releases the built metadata.
 */
#include "platform/db/inputmessage.h"

#include <QDateTime>
#include <cstring>

#include "platform/db/blobio.h"
#include "platform/db/fbclient.h"
#include "platform/db/params.h"
#include "platform/db/sqltypes.h"
#include "platform/db/textcodec.h"

namespace kelpo::db {

using namespace Firebird;

InputMessage::~InputMessage() { Reset(); }

void InputMessage::Reset() {
  // meta_ is the reference returned by getMetadata, released once here.
  if (meta_) meta_->release();
  meta_ = nullptr;
  describedFor_ = nullptr;
  columnsFor_ = nullptr;
  columns_.clear();
  offsets_.clear();
  slots_.clear();
  buffer_.clear();
}

namespace {
// Blob bytes of one message that may travel inline, well within the engine's limits on one
// string (32,765 bytes) and on one message.
constexpr qsizetype kInlineBlobBytes = 32000;

// A value as it goes into the message: its slot type and its bytes.
struct Encoded {
  // Starts true, so a NULL parameter, which skips encoding, gets a -1 null flag.
  bool null = true;
  QByteArray bytes;
};
}  // namespace

void InputMessage::Build(const Params& params, IMessageMetadata* described, IAttachment* att, ITransaction* tra,
                         const TextCodec& codec) {
  fb::Call([&] {
    auto* st = fb::Status();
    const auto& positions = params.Positions();
    // Re-reads the description only when a different metadata object is passed in.
    if (columnsFor_ != described) Describe(described);
    const unsigned count = static_cast<unsigned>(columns_.size());
    // Checked before any value is encoded, so a mismatch writes no blob.
    if (count != static_cast<unsigned>(positions.size()))
      throw DbError(QStringLiteral("Число параметров запроса (%1) не совпадает с описанием сервера (%2)")
                        .arg(positions.size())
                        .arg(count));
    std::vector<Slot> wanted(count);
    std::vector<Encoded> values(count);
    qsizetype inlined = 0;
    for (unsigned i = 0; i < count; ++i) {
      const Column& column = columns_[i];
      const unsigned dType = column.type;
      // positions maps each placeholder to its Param, so a name used twice feeds two slots from
      // one value.
      const QVariant v = params.At(positions[i]).Value();
      Slot& s = wanted[i];
      Encoded& e = values[i];
      s.subType = column.subType;
      if (!v.isValid()) {
        // NULL: the statement's own type with the nullable bit.
        s.type = dType;
        s.length = column.length;
        s.charSet = column.charSet;
        continue;
      }
      e.null = false;
      auto setBlob = [&](const QByteArray& data) {
        // The blob is created in tra right away; the message carries only its 8-byte id.
        BlobId id = WriteBlob(att, tra, data);
        s.type = SQL_BLOB;
        s.length = sizeof(ISC_QUAD);
        e.bytes = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
      };
      auto setVarying = [&](const QByteArray& data, unsigned charSet) {
        s.type = SQL_VARYING;
        // At least 1, so an empty string still declares a valid one-byte VARCHAR slot, sent with a
        // length prefix of 0.
        s.length = static_cast<unsigned>(qMax<qsizetype>(1, data.size()));
        s.charSet = charSet;
        s.subType = 0;
        e.bytes = data;
      };
      auto setFixed = [&](unsigned type, const void* p, unsigned len) {
        s.type = type;
        s.length = len;
        s.subType = 0;
        e.bytes = QByteArray(static_cast<const char*>(p), len);
      };
      switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray: {
          // Text goes in the connection's set; bytes unchanged (OCTETS, binary blobs).
          const bool text = v.typeId() == QMetaType::QString;
          QByteArray data = text ? codec.Encode(v.toString()) : v.toByteArray();
          const unsigned charSet = text ? codec.CharSetId() : kCharSetOctets;
          if (dType != SQL_BLOB) {
            setVarying(data, charSet);
          } else if (inlineBlobs_ && text == (s.subType == isc_blob_text) &&
                     (!text || column.charSet == charSet) && inlined + data.size() <= kInlineBlobBytes) {
            inlined += data.size();
            setVarying(data, charSet);
          } else {
            setBlob(data);
          }
          break;
        }
        case QMetaType::Int: {
          int x = v.toInt();
          setFixed(SQL_LONG, &x, 4);
          break;
        }
        case QMetaType::LongLong: {
          qint64 x = v.toLongLong();
          setFixed(SQL_INT64, &x, 8);
          break;
        }
        case QMetaType::Double: {
          double x = v.toDouble();
          setFixed(SQL_DOUBLE, &x, 8);
          break;
        }
        case QMetaType::Bool: {
          // A BOOLEAN parameter gets a one-byte value; any other column gets 0 or 1 as an integer,
          // which the engine converts.
          if (dType == SQL_BOOLEAN) {
            unsigned char x = v.toBool() ? 1 : 0;
            setFixed(SQL_BOOLEAN, &x, 1);
          } else {
            int x = v.toBool() ? 1 : 0;
            setFixed(SQL_LONG, &x, 4);
          }
          break;
        }
        case QMetaType::QDateTime: {
          QDateTime dt = v.toDateTime();
          int d = DateToIsc(dt.date());
          unsigned t = TimeToIsc(dt.time());
          // A timestamp is the 4-byte engine date followed by the 4-byte engine time.
          char buf[8];
          std::memcpy(buf, &d, 4);
          std::memcpy(buf + 4, &t, 4);
          setFixed(SQL_TIMESTAMP, buf, 8);
          break;
        }
        case QMetaType::QDate: {
          int d = DateToIsc(v.toDate());
          setFixed(SQL_TYPE_DATE, &d, 4);
          break;
        }
        case QMetaType::QTime: {
          unsigned t = TimeToIsc(v.toTime());
          setFixed(SQL_TYPE_TIME, &t, 4);
          break;
        }
        default:
          throw DbError(QStringLiteral("Неподдерживаемый тип значения параметра"));
      }
      if (s.type != SQL_TEXT && s.type != SQL_VARYING) s.charSet = 0;
    }

    // The slot includes the string length, so executing with "abc" and then "abcd" changes the
    // slot and rebuilds the metadata.
    if (!meta_ || describedFor_ != described || wanted != slots_) {
      if (meta_) meta_->release();
      meta_ = nullptr;
      IMetadataBuilder* builder = described->getBuilder(st);
      try {
        for (unsigned i = 0; i < count; ++i) {
          const Slot& s = wanted[i];
          // The low bit marks every slot nullable, so each one has a null flag to set.
          builder->setType(st, i, s.type | 1u);
          if (s.type == SQL_BLOB) builder->setSubType(st, i, s.subType);
          builder->setLength(st, i, s.length);
          if (s.type == SQL_TEXT || s.type == SQL_VARYING) builder->setCharSet(st, i, s.charSet);
          // A NULL keeps the statement's scale; a value is sent unscaled and converted by the engine.
          builder->setScale(st, i, values[i].null ? columns_[i].scale : 0);
        }
        meta_ = builder->getMetadata(st);
      } catch (...) {
        builder->release();
        throw;
      }
      builder->release();
      describedFor_ = described;
      slots_ = wanted;
      buffer_.assign(meta_->getMessageLength(st), 0);
      offsets_.resize(count);
      for (unsigned i = 0; i < count; ++i) offsets_[i] = {meta_->getNullOffset(st, i), meta_->getOffset(st, i)};
    }
    // Zeroed on each call so bytes of an earlier, longer value never remain in the message.
    std::fill(buffer_.begin(), buffer_.end(), 0);
    for (unsigned i = 0; i < count; ++i) {
      short nullFlag = values[i].null ? -1 : 0;
      std::memcpy(buffer_.data() + offsets_[i].null, &nullFlag, sizeof nullFlag);
      if (values[i].null) continue;
      unsigned char* p = buffer_.data() + offsets_[i].value;
      const QByteArray& b = values[i].bytes;
      // VARCHAR is written as a 2-byte length and then the bytes; the slot length was set from the
      // same data, so they fit.
      if (wanted[i].type == SQL_VARYING) {
        unsigned short len = static_cast<unsigned short>(b.size());
        std::memcpy(p, &len, 2);
        std::memcpy(p + 2, b.constData(), b.size());
      } else {
        std::memcpy(p, b.constData(), b.size());
      }
    }
  });
}

// Runs inside Build's fb::Call, which supplies the status used here.
void InputMessage::Describe(IMessageMetadata* described) {
  auto* st = fb::Status();
  const unsigned count = described->getCount(st);
  columns_.assign(count, Column());
  for (unsigned i = 0; i < count; ++i) {
    Column& c = columns_[i];
    // Stored without the nullable bit, e.g. 449 for a nullable VARCHAR becomes 448, so columns
    // compare by type alone.
    c.type = described->getType(st, i) & ~1u;
    c.subType = described->getSubType(st, i);
    c.length = described->getLength(st, i);
    c.charSet = described->getCharSet(st, i);
    c.scale = described->getScale(st, i);
  }
  columnsFor_ = described;
}

}  // namespace kelpo::db
