#include "platform/db/blobio.h"

#include <cstring>

#include "platform/db/fbclient.h"

namespace kelpo::db {

using namespace Firebird;

namespace {
// Releases a blob that is still open after a failure.
struct BlobGuard {
  IBlob* blob = nullptr;
  ~BlobGuard() {
    if (!blob) return;
    CheckStatusWrapper st(fb::Master()->getStatus());
    blob->cancel(&st);
    if (st.getState() & IStatus::STATE_ERRORS) blob->release();
    st.dispose();
  }
};
}  // namespace

QByteArray ReadBlob(IAttachment* att, ITransaction* tra, const BlobId& id) {
  return fb::Call([&] {
    auto* st = fb::Status();
    ISC_QUAD quad;
    std::memcpy(&quad, &id, sizeof quad);
    BlobGuard guard;
    guard.blob = att->openBlob(st, tra, &quad, 0, nullptr);
    QByteArray data;
    char buf[16384];
    for (;;) {
      unsigned got = 0;
      int rc = guard.blob->getSegment(st, sizeof buf, buf, &got);
      if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
        data.append(buf, got);
        continue;
      }
      break;
    }
    guard.blob->close(st);
    guard.blob = nullptr;
    return data;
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
      unsigned len = static_cast<unsigned>(qMin(piece, data.size() - pos));
      guard.blob->putSegment(st, len, data.constData() + pos);
    }
    guard.blob->close(st);
    guard.blob = nullptr;
    BlobId id;
    std::memcpy(&id, &quad, sizeof quad);
    return id;
  });
}

}  // namespace kelpo::db
