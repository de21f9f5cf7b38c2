/*
 * Copies each fetched message into chunked memory as a compact row: one 32-bit offset per field,
 * then the used bytes of every non-NULL value. IsNull and ValueAt read that offset table. Reset
 * must set the field layout before Pack.
 */
#include "platform/db/rowstore.h"

#include <cstring>
#include <ibase.h>

namespace kelpo::db {

namespace {
// Chunks grow from 64 KiB to 1 MiB: a short list costs little, a long one few allocations.
constexpr size_t kFirstChunk = 64 << 10;
constexpr size_t kChunk = 1 << 20;
// Marks a NULL field in a row's offset table.
constexpr quint32 kNull = 0xFFFFFFFFu;
}  // namespace

void RowStore::Reset(const QList<FieldDesc>& fields) {
  Clear();
  fields_ = fields;
}

void RowStore::Clear() {
  rows.clear();
  // The first chunk stays for the next opening.
  if (chunks_.size() > 1) {
    chunks_.resize(1);
    sizes_.resize(1);
  }
  chunkUsed_ = 0;
  chunkSize_ = sizes_.empty() ? 0 : sizes_.front();
}

unsigned char* RowStore::Allocate(size_t n) {
  // Rounding up to 8 starts every row on an 8-byte boundary: 23 becomes 24.
  n = (n + 7) & ~size_t(7);
  if (chunks_.empty() || chunkUsed_ + n > chunkSize_) {
    // Chunks run 64 KiB, 128 KiB and so on up to 1 MiB; a row larger than that gets a chunk of its
    // own size.
    const size_t next = chunks_.empty() ? kFirstChunk : qMin(chunkSize_ * 2, kChunk);
    chunkSize_ = qMax(next, n);
    // Not zeroed: every byte handed out is written by Pack.
    chunks_.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[chunkSize_]));
    sizes_.push_back(chunkSize_);
    chunkUsed_ = 0;
  }
  unsigned char* p = chunks_.back().get() + chunkUsed_;
  chunkUsed_ += n;
  return p;
}

const unsigned char* RowStore::Pack(const unsigned char* message) {
  const int n = static_cast<int>(fields_.size());
  size_t size = sizeof(quint32) * n;
  // Up to 256 fields use the stack array; more use the vector.
  quint32 lengths[256];
  std::vector<quint32> more;
  quint32* len = n <= 256 ? lengths : (more.resize(n), more.data());
  for (int i = 0; i < n; ++i) {
    const FieldDesc& d = fields_[i];
    short nullFlag;
    std::memcpy(&nullFlag, message + d.nullOffset, sizeof nullFlag);
    if (nullFlag) {
      len[i] = kNull;
      continue;
    }
    // A VARYING value keeps its 2-byte length and the used bytes only: length 5 copies 7 bytes.
    if (d.sqlType == SQL_VARYING) {
      unsigned short l;
      std::memcpy(&l, message + d.offset, 2);
      len[i] = 2u + l;
    } else {
      len[i] = d.length;
    }
    size += len[i];
  }
  unsigned char* raw = Allocate(size);
  // Example: three fields, the second NULL, the first VARYING of length 5, the third 4 bytes: 12 +
  // 7 + 4 = 23 bytes, offsets 12, kNull, 19.
  quint32* offsets = reinterpret_cast<quint32*>(raw);
  quint32 pos = static_cast<quint32>(sizeof(quint32) * n);
  for (int i = 0; i < n; ++i) {
    if (len[i] == kNull) {
      offsets[i] = kNull;
      continue;
    }
    offsets[i] = pos;
    std::memcpy(raw + pos, message + fields_[i].offset, len[i]);
    pos += len[i];
  }
  return raw;
}

bool RowStore::IsNull(const unsigned char* raw, int i) const {
  return reinterpret_cast<const quint32*>(raw)[i] == kNull;
}

const unsigned char* RowStore::ValueAt(const unsigned char* raw, int i) const {
  return raw + reinterpret_cast<const quint32*>(raw)[i];
}

}  // namespace kelpo::db
