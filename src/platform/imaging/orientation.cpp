/*
 * Reads the EXIF Orientation value of a JPEG by walking its marker segments up to the first scan
 * and looking up tag 0x0112 in the first IFD, then turns an orientation into a shown size, a
 * turned and mirrored image, or a unit-square matrix. Malformed input or an out-of-range value
 * gives 1.
 */
#include "platform/imaging/orientation.h"

#include <QTransform>

namespace kelpo {
namespace {

unsigned U8(const QByteArray& b, qsizetype at) { return static_cast<unsigned char>(b[at]); }

// The TIFF block's byte order picks the order: little for "II", big for "MM"; callers check that
// at+1 lies inside the buffer.
unsigned Read16(const QByteArray& b, qsizetype at, bool little) {
  return little ? U8(b, at) | (U8(b, at + 1) << 8) : (U8(b, at) << 8) | U8(b, at + 1);
}

quint32 Read32(const QByteArray& b, qsizetype at, bool little) {
  return little ? Read16(b, at, true) | (quint32(Read16(b, at + 2, true)) << 16)
                : (quint32(Read16(b, at, false)) << 16) | Read16(b, at + 2, false);
}

// The Orientation entry of IFD0 in an EXIF block (its TIFF header at tiff, len bytes).
int OrientationInExif(const QByteArray& b, qsizetype tiff, qsizetype len) {
  if (len < 8) return 1;
  const bool little = b[tiff] == 'I' && b[tiff + 1] == 'I';
  if (!little && !(b[tiff] == 'M' && b[tiff + 1] == 'M')) return 1;
  if (Read16(b, tiff + 2, little) != 42) return 1;
  const quint32 ifd = Read32(b, tiff + 4, little);
  // The offset counts from the TIFF header and must leave room for the two-byte entry count inside
  // the block.
  if (ifd < 8 || qsizetype(ifd) + 2 > len) return 1;
  const unsigned entries = Read16(b, tiff + ifd, little);
  for (unsigned i = 0; i < entries; ++i) {
    // Each entry is 12 bytes: tag, type, count, then a four-byte value field whose first two bytes
    // hold a SHORT in either byte order.
    const qsizetype at = tiff + ifd + 2 + qsizetype(i) * 12;
    if (at + 12 > tiff + len) return 1;
    if (Read16(b, at, little) != 0x0112) continue;
    if (Read16(b, at + 2, little) != 3) return 1;  // SHORT
    const unsigned v = Read16(b, at + 8, little);
    return v >= 1 && v <= 8 ? int(v) : 1;
  }
  return 1;
}

}  // namespace

int JpegOrientation(const QByteArray& b) {
  if (b.size() < 4 || U8(b, 0) != 0xFF || U8(b, 1) != 0xD8) return 1;
  qsizetype i = 2;
  while (i + 4 <= b.size()) {
    if (U8(b, i) != 0xFF) return 1;
    const unsigned marker = U8(b, i + 1);
    // Extra FF bytes before a marker are fill and are skipped one at a time.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the tag comes before the first scan
    const qsizetype len = qsizetype(Read16(b, i + 2, false));
    if (len < 2 || i + 2 + len > b.size()) return 1;
    // The length counts its own two bytes and the six of "Exif\0\0", so the TIFF block starts at
    // i+10 and is len-8 bytes long.
    if (marker == 0xE1 && len >= 2 + 6 + 8 && b.mid(i + 4, 6) == QByteArray("Exif\0\0", 6))
      return OrientationInExif(b, i + 10, len - 8);
    i += 2 + len;
  }
  return 1;
}

QSize OrientedSize(QSize stored, int orientation) {
  return OrientationSwapsSides(orientation) ? stored.transposed() : stored;
}

QImage Oriented(const QImage& stored, int orientation) {
  switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return stored.transformed(QTransform().rotate(270));
    default: return stored;
  }
}

// Traced for 6 (x' = y, y' = 1 - x): the stored corner (0,0) goes to (0,1) and (1,0) goes to
// (0,0).
TUnitMatrix OrientationMatrix(int orientation) {
  switch (orientation) {
    case 2: return {-1, 0, 0, 1, 1, 0};
    case 3: return {-1, 0, 0, -1, 1, 1};
    case 4: return {1, 0, 0, -1, 0, 1};
    case 5: return {0, -1, -1, 0, 1, 1};
    case 6: return {0, -1, 1, 0, 0, 1};
    case 7: return {0, 1, 1, 0, 0, 0};
    case 8: return {0, 1, -1, 0, 1, 0};
    default: return {1, 0, 0, 1, 0, 0};
  }
}

}  // namespace kelpo
