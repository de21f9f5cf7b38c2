#pragma once
// JPEG through libjpeg-turbo. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

// Grey pictures give Format_Grayscale8, colour ones (YCbCr, RGB, CMYK) Format_RGB888.
// A null QImage when the bytes are no JPEG or end before the last pixel row; damage that
// libjpeg can step over (stray bytes between markers, a missing end marker) is accepted.
QImage DecodeJpeg(const QByteArray& bytes);

// As DecodeJpeg, but decoded at the smallest DCT scale of 1/8, 1/4, 1/2 and 1/1 that keeps
// the longer side at least minLongSide (full size when the picture is smaller). *full, when
// given, gets the picture's size from its header (invalid when there is no readable header).
// maxPixels limits the decoded pixels only, so a scan too large to decode whole can still
// give its thumbnail.
QImage DecodeJpegScaled(const QByteArray& bytes, int minLongSide, QSize* full = nullptr,
                        qint64 maxPixels = kMaxDecodedPixels);

class TRowSink;
struct TDecodeLimits;

// The rows of the picture, decoded at the DCT scale DecodeJpegScaled would choose, to a sink
// (1 or 3 channels); false when the bytes are no whole picture or exceed the limits.
bool ReadJpegRows(const QByteArray& bytes, int minLongSide, TRowSink& sink, const TDecodeLimits& limits);

// Whether the picture decodes whole (read at the smallest DCT scale, which still reads every
// bit of every scan, and thrown away), within the thumbnail's decode memory.
bool JpegDecodes(const QByteArray& bytes);

// From the header alone (the file's beginning will do): the picture's size (invalid when
// there is no readable header), and the bytes libjpeg keeps for the whole picture while a
// multi-scan (progressive) file is read: 0 for a single scan, -1 with no readable header.
QSize JpegSize(const QByteArray& head);
qint64 JpegWholePictureBytes(const QByteArray& head);

}  // namespace kelpo
