#pragma once
// Encoding a picture into the bytes of a picture file. Safe on any thread; nothing is written
// to stderr. Every encoder gives empty bytes for a null image or when its library fails.
#include <QByteArray>
#include <QImage>

namespace kelpo {

// What a TIFF written back keeps of the page it replaces: its resolution and its strips.
struct TTiffPageSetup {
  float XResolution = 0;  // 0: none written
  float YResolution = 0;
  int ResolutionUnit = 0;  // libtiff's RESUNIT_ code
  int RowsPerStrip = 0;    // 0: libtiff's usual strips of about 8 KB
};

// Baseline JPEG through libjpeg-turbo; grey pictures stay grey. Transparency is flattened
// onto white (JPEG has none).
QByteArray EncodeJpeg(const QImage& image, int quality = 80);
// PNG through libpng: grey, RGB, or RGBA when the picture has an alpha channel.
QByteArray EncodePng(const QImage& image);
// One-page TIFF through libtiff with LZW compression: grey, RGB, or RGBA with unassociated
// alpha.
QByteArray EncodeTiff(const QImage& image, const TTiffPageSetup& setup = {});
// A bilevel (1 bit) TIFF, as fax pages and bilevel scans are stored: pixels darker than half
// grey are black, 0 stands for white; compression is libtiff's code (CCITT G3 or G4, LZW,
// PackBits, Deflate or none; any other gives G4).
QByteArray EncodeTiffBilevel(const QImage& image, int compression, const TTiffPageSetup& setup = {});
// An 8-bit palette TIFF (LZW) of at most 256 colours; more are reduced with dithering (ReduceToPalette).
QByteArray EncodeTiffPalette(const QImage& image, const TTiffPageSetup& setup = {});
// A bilevel (1 bit grey) PNG; pixels darker than half grey are black.
QByteArray EncodePngBilevel(const QImage& image);
// A palette PNG of at most 256 colours; more are reduced with dithering (ReduceToPalette).
QByteArray EncodePngPalette(const QImage& image);
// GIF through giflib (Qt writes none): a picture of at most 256 colours with exactly its
// colours, one of more reduced as ReduceToPalette does. Transparency is flattened onto white.
QByteArray EncodeGif(const QImage& image);

}  // namespace kelpo
