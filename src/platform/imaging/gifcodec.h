#pragma once
// GIF through Qt's reader, which shows a truncated file as a partly drawn picture; the
// block structure is checked here first. Safe on any thread.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// The first frame. A null QImage when the bytes are no GIF or the first frame's data ends early.
QImage DecodeGif(const QByteArray& bytes);
// The number of frames; 0 when the bytes are no GIF.
int CountGifFrames(const QByteArray& bytes);

}  // namespace kelpo
