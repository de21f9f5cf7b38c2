#pragma once
// GIF through Qt's reader, which shows a truncated file as a partly drawn picture; the
// block structure is checked here first. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

namespace kelpo {

// The frame (0 for the first) as the GIF shows it, drawn over the frames before it. A null
// QImage when the bytes are no GIF, hold no such frame, or the first frame's data ends early.
QImage DecodeGif(const QByteArray& bytes, int frame = 0);
// Hands each frame, as DecodeGif gives it, to visit in order, until visit returns false or a
// frame cannot be read; the number of frames handed over.
int ForEachGifFrame(const QByteArray& bytes, const std::function<bool(const QImage&)>& visit);
// The number of frames; 0 when the bytes are no GIF.
int CountGifFrames(const QByteArray& bytes);

class TRowSink;
struct TDecodeLimits;

// The first frame on the logical screen, line by line through giflib, as RGBA rows (the
// screen's size; what the frame does not cover is left out). False when the data ends early
// or the frame has more than limits.maxPixels.
bool ReadGifRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits);
// The logical screen's size in the header; invalid when there is none.
QSize GifSize(const QByteArray& head);

}  // namespace kelpo
