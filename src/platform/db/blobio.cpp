/*
 * Moves blob contents through the Firebird OO API in segments of at most 65535 bytes, each call
 * wrapped in fb::Call. A BlobGuard cancels a blob that is still open when a step throws. ReadBlob
 * gathers every piece that ReadBlobPieces hands out, and WriteBlob cuts data into pieces and
 * returns the new blob's id.
 */
#include "platform/db/blobio.h"

#include <cstring>
#include <vector>

#include "platform/db/fbclient.h"

namespace kelpo::db {

using namespace Firebird;

namespace {
// Releases a blob that is still open after a failure.
struct BlobGuard {
  IBlob* blob = nullptr;
  ~BlobGuard() { fb::Finish(blob, [](IBlob* b, CheckStatusWrapper* st) { b->cancel(st); }); }
};
}  // namespace

QByteArray ReadBlob(IAttachment* att, ITransaction* tra, const BlobId& id) {
  QByteArray data;
  ReadBlobPieces(att, tra, id, [&data](const char* piece, qsizetype size) {
    data.append(piece, size);
    return true;
  });
  return data;
}

bool ReadBlobPieces(IAttachment* att, ITransaction* tra, const BlobId& id,
                    const std::function<bool(const char*, qsizetype)>& piece) {
  return fb::Call([&] {
    auto* st = fb::Status();
    ISC_QUAD quad;
    quad.gds_quad_high = static_cast<ISC_LONG>(id.high);
    quad.gds_quad_low = id.low;
    BlobGuard guard;
    guard.blob = att->openBlob(st, tra, &quad, 0, nullptr);
    std::vector<char> buf(65535);
    bool whole = true;
    for (;;) {
      unsigned got = 0;
      // RESULT_SEGMENT means the buffer held only part of a segment, which the next call
      // continues; any other result ends the loop.
      const int rc = guard.blob->getSegment(st, unsigned(buf.size()), buf.data(), &got);
      if (rc != IStatus::RESULT_OK && rc != IStatus::RESULT_SEGMENT) break;
      if (!piece(buf.data(), got)) {
        whole = false;
        break;
      }
    }
    guard.blob->close(st);
    // Cleared after a successful close so the guard holds no blob to cancel.
    guard.blob = nullptr;
    return whole;
  });
}

BlobId WriteBlob(IAttachment* att, ITransaction* tra, const QByteArray& data) {
  return fb::Call([&] {
    auto* st = fb::Status();
    ISC_QUAD quad;
    BlobGuard guard;
    guard.blob = att->createBlob(st, tra, &quad, 0, nullptr);
    const qsizetype piece = 65535;
    for (qsizetype pos = 0; pos < data.size(); pos += piece) {
      // For 150000 bytes the pieces are 65535, 65535 and 18930.
      unsigned len = static_cast<unsigned>(qMin(piece, data.size() - pos));
      guard.blob->putSegment(st, len, data.constData() + pos);
    }
    guard.blob->close(st);
    guard.blob = nullptr;
    return BlobId{static_cast<unsigned>(quad.gds_quad_high), quad.gds_quad_low};
  });
}

}  // namespace kelpo::db
