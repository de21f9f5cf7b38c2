/*
 * Builds test picture files in memory. TiffOf writes each page description as one directory of a
 * libtiff file in a temporary folder and returns that file's bytes. WithOrientation hand-builds an
 * EXIF segment that holds only the orientation tag and splices it into a JPEG.
 */
#include "support/picturefixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

namespace kelpo::test {

QByteArray TiffOf(const std::vector<TTiffPage>& pages) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pages.tif"));
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif) return {};
  for (const TTiffPage& p : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(p.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(p.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(p.photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(p.compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(p.rowsPerStrip > 0 ? p.rowsPerStrip : p.height));
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(p.fillOrder));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(p.orientation));
    if (p.xDpi > 0) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xDpi);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yDpi);
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (p.compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, uint32_t(p.faxOptions));
    // The row size rounds the bits up to whole bytes: width 10 with 1 sample of 1 bit gives (10 +
    // 7) / 8 = 2 bytes.
    const size_t rowBytes = (size_t(p.width) * p.samples * p.bits + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < p.height; ++y) {
      // The row is cleared for each line because 1-bit samples are OR-ed in, so bits set on the
      // previous row would otherwise remain.
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < p.width; ++x)
        for (int s = 0; s < p.samples; ++s) {
          // Every sample of a pixel gets the same value, so a 3-sample page comes out grey.
          const int v = p.value(x, y);
          const size_t i = size_t(x) * p.samples + s;
          if (p.bits == 1) {
            // The first pixel goes into the high bit of each byte: index 9 sets 0x80 >> 1 = 0x40
            // in byte 1.
            if (v) row[i / 8] |= uint8_t(0x80 >> (i % 8));
          } else if (p.bits == 16) {
            // Written in the machine's byte order, which is the order libtiff uses for a file it
            // opens for writing.
            reinterpret_cast<uint16_t*>(row.data())[i] = uint16_t(v);
          } else {
            row[i] = uint8_t(v);
          }
        }
      TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    // Ending the directory here starts the next page, which is why every field is set again at the
    // top of the loop.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray WithOrientation(const QByteArray& jpeg, int orientation, bool bigEndian) {
  auto be16 = [&](int v) {
    const char b[2] = {char(bigEndian ? v >> 8 : v & 0xFF), char(bigEndian ? v & 0xFF : v >> 8)};
    return QByteArray(b, 2);
  };
  auto be32 = [&](int v) { return bigEndian ? be16(v >> 16) + be16(v & 0xFFFF) : be16(v & 0xFFFF) + be16(v >> 16); };
  // TIFF header, IFD0 of one entry: Orientation, SHORT, count 1, value; no next IFD.
  const QByteArray tiff = QByteArray(bigEndian ? "MM" : "II") + be16(42) + be32(8) + be16(1) + be16(0x0112) + be16(3) +
                          be32(1) + be16(orientation) + be16(0) + be32(0);
  const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes plus the body, but not the two marker bytes before
  // it.
  const int len = int(body.size()) + 2;
  const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + body;
  // The segment goes right after the first two bytes of jpeg, which are its start marker.
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

}  // namespace kelpo::test
