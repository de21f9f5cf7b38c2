#include "images/thumbnaildecoder.h"

#include <QBuffer>

#include "common/imagestream.h"

namespace kelpo {

TThumbnailDecoder::TThumbnailDecoder(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(2); }

TThumbnailDecoder::~TThumbnailDecoder() { pool_.waitForDone(); }

void TThumbnailDecoder::Request(int index, quint64 generation, const QByteArray& bytes, int fType) {
  pool_.start([this, index, generation, bytes, fType] {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    LoadImageStream(&image, &buffer, fType);
    // Queued: the receiver lives on the user-interface thread; this object outlives the task.
    emit Decoded(index, generation, image);
  });
}

}  // namespace kelpo
