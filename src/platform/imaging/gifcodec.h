#pragma once
// GIF through giflib, each frame clipped to the logical screen and drawn over the frames
// before it as their disposal says; the block structure of the first frame is checked first
// (a truncated file is no picture). Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>

namespace kelpo {

// The frame (0 for the first) as the GIF shows it, drawn over the frames before it. A null
// QImage when the bytes are no GIF, hold no such frame, or the first frame's data ends early.
QImage DecodeGif(const QByteArray& bytes, int frame = 0);
// Hands each frame, as DecodeGif gives it (Format_RGB888, or Format_RGBA8888 with straight
// alpha while some of the screen is uncovered), to visit in order, until visit returns false
// or a frame cannot be read, which is handed over as a null QImage; the number of frames
// handed over (the null one too). All frames together decode at
// most kMaxDecodedPixels pixels, and the screen's buffers (GifFramesMemory) stay within
// FullDecodeMemory().
int ForEachGifFrame(const QByteArray& bytes, const std::function<bool(const QImage&)>& visit);
// What ForEachGifFrame takes for a screen of that size.
qint64 GifFramesMemory(QSize screen);
// The pixels ForEachGifFrame decodes and hands over for the whole file, counted without
// decoding; -1 when the bytes are no GIF.
qint64 GifDecodeCost(const QByteArray& bytes);
// The number of frames; 0 when the bytes are no GIF.
int CountGifFrames(const QByteArray& bytes);

class TRowSink;
struct TDecodeLimits;

// The first frame on the logical screen, line by line, as RGBA rows (the screen's size; what
// the frame does not cover is left out). False when the data ends early or the frame's
// lines on the screen exceed limits.maxPixels.
bool ReadGifRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits);
// The logical screen's size in the header; invalid when there is none.
QSize GifSize(const QByteArray& head);

}  // namespace kelpo
