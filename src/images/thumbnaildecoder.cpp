#include "images/thumbnaildecoder.h"

#include "platform/imaging/thumbnails.h"

namespace kelpo {

TThumbnailDecoder::TThumbnailDecoder(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(2); }

TThumbnailDecoder::~TThumbnailDecoder() { pool_.waitForDone(); }

void TThumbnailDecoder::Request(const QString& guid, quint64 serial, const QByteArray& bytes, int side) {
  pool_.start([this, guid, serial, bytes, side] {
    // Queued: the receiver lives on the user-interface thread; this object outlives the task.
    emit Decoded(guid, serial, DecodeThumbnail(bytes, side));
  });
}

}  // namespace kelpo
