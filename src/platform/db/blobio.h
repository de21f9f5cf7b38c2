#pragma once
// Reading and writing whole blobs.
#include <QByteArray>
#include <functional>

#include "platform/db/fielddesc.h"

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace kelpo::db {

QByteArray ReadBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const BlobId& id);
// Hands the blob to piece a segment at a time (never the whole blob in memory); stops early,
// returning false, when piece returns false.
bool ReadBlobPieces(Firebird::IAttachment* att, Firebird::ITransaction* tra, const BlobId& id,
                    const std::function<bool(const char*, qsizetype)>& piece);
// Writes data as a new blob (in pieces the engine accepts) and returns its id for binding.
BlobId WriteBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& data);

}  // namespace kelpo::db
