#pragma once
// Reading and writing whole blobs.
#include <QByteArray>

#include "platform/db/fielddesc.h"

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace kelpo::db {

QByteArray ReadBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const BlobId& id);
// Writes data as a new blob (in pieces the engine accepts) and returns its id for binding.
BlobId WriteBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const QByteArray& data);

}  // namespace kelpo::db
