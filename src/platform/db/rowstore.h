#pragma once
// The rows a dataset has fetched. A fetched row is kept as a compact copy of its message
// (only the bytes each value uses), in large chunks, so that a list of a hundred thousand
// rows costs little more than its data; values are decoded only when read. A row that was
// posted or re-read keeps its values as QVariants instead.
#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/fielddesc.h"

namespace kelpo::db {

struct RowExtra {
  std::vector<QVariant> values;  // every data field when set (blobs as BlobId until read)
  std::vector<QVariant> blobs;   // blob contents read for a fetched row, by field
  std::vector<char> blobRead;
  std::vector<QVariant> calc;    // calculated fields
  bool calcDone = false;
};

struct Row {
  const unsigned char* raw = nullptr;  // compact message; nullptr for rows made here
  std::unique_ptr<RowExtra> extra;
  RowExtra& Extra() {
    if (!extra) extra = std::make_unique<RowExtra>();
    return *extra;
  }
};

class RowStore {
 public:
  void Reset(const QList<FieldDesc>& fields);
  void Clear();

  // A compact copy of one fetched message.
  const unsigned char* Pack(const unsigned char* message);
  // The value of field i in a compact row, blobs as BlobId; invalid for NULL.
  bool IsNull(const unsigned char* raw, int i) const;
  const unsigned char* ValueAt(const unsigned char* raw, int i) const;

  std::vector<Row> rows;

 private:
  unsigned char* Allocate(size_t n);

  QList<FieldDesc> fields_;
  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  std::vector<size_t> sizes_;
  size_t chunkUsed_ = 0;
  size_t chunkSize_ = 0;
};

}  // namespace kelpo::db
