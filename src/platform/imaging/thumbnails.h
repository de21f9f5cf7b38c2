#pragma once
// Thumbnails of page images: made once when a page is stored (a JPEG whose longer side is 100
// pixels) and decoded when the strip shows them. Safe on any thread.
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

inline constexpr int kThumbnailSide = 100;

// A stored thumbnail decodes to at most this many pixels; anything larger shows the
// placeholder. 2048 x 2048 is what a 16384 x 16384 JPEG gives at 1/8.
inline constexpr qint64 kMaxThumbnailPixels = qint64(1) << 22;

// The picture format of a file-type code: 1, 2 JPEG; 3 GIF; 4 PNG; 5, 6 TIFF; none otherwise.
std::optional<ImageFormat> PictureFormat(int fType);

// The thumbnail of a page's file as a JPEG of quality 80 whose longer side is 100 pixels
// (a square gives 100 x 100; no side below 1), smoothly scaled; a JPEG is decoded at the
// DCT scale that still gives at least 100 pixels. *size gets the picture's
// full size. Empty bytes and sizes 0 for types other than 1 to 6 and for bytes that do
// not decode as their type.
// The picture is read row by row and reduced as it comes; its decoders' buffers stay within
// kThumbnailDecodeMemory, and a file that would need more gets no thumbnail.
QByteArray MakeThumbnail(const QByteArray& bytes, int fType, QSize* size);

// What making a thumbnail takes besides the decoders' buffers: the reduced picture, row
// buffers, the encoder.
inline constexpr qint64 kThumbnailOverhead = qint64(16) << 20;

// The most memory, in bytes, that reading a file of fileSize bytes and making its thumbnail
// (MakeThumbnail) may take, the file's own bytes included, judged from the file's beginning
// alone (head: 64 KB will do for most files; a header that is not within it counts at the
// most the decoders accept). Never above fileSize + kThumbnailDecodeMemory (+ fileSize for
// a TIFF's compressed strip) + kThumbnailOverhead. For types other than pictures: fileSize.
qint64 ThumbnailMemoryBound(const QByteArray& head, qint64 fileSize, int fType);

// The beginning of a file that tells how much its thumbnail may take.
inline constexpr qint64 kThumbnailHeadBytes = 64 * 1024;

// As ThumbnailMemoryBound, for a file open for reading: a TIFF's first directory is read
// where it lies (a bounded read), so a file whose directory is at its end is costed as what
// it is; other kinds by their first kThumbnailHeadBytes.
qint64 ThumbnailMemoryBound(QIODevice& file, int fType);

// A stored thumbnail (JPEG) for a strip cell of side pixels: decoded at the smallest DCT
// scale that still fills the cell, within kMaxThumbnailPixels, then shrunk to fit the cell.
// A null image for broken or oversized thumbnails.
QImage DecodeThumbnail(const QByteArray& jpeg, int side = kThumbnailSide);

}  // namespace kelpo
