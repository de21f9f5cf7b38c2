#pragma once
// What kind of picture a stored file holds (bilevel, grey, palette or colour, its depth and
// a TIFF's compression), so that an edited picture is written back as the same kind: a fax
// page stays a bilevel G4 page, a grey scan stays grey. Safe on any thread; no state.
#include <QByteArray>
#include <QImage>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

struct TPictureKind {
  enum class Colour { Rgb, Grey, Bilevel, Palette };
  Colour colour = Colour::Rgb;
  int bitsPerSample = 8;    // as stored
  int tiffCompression = 0;  // libtiff's COMPRESSION_ code of a TIFF's first page; 0 otherwise
  // A TIFF page's size, resolution and strips as stored, kept when it is written back.
  QSize tiffSize;
  float tiffXResolution = 0, tiffYResolution = 0;
  int tiffResolutionUnit = 0;
  int tiffRowsPerStrip = 0;

  // Whether writing this kind keeps what the file stored: the encoders write at most 8 bits.
  bool KeepsDepth() const { return bitsPerSample <= 8; }
};

// The kind of the first page of bytes; colour of 8 bits when the header cannot be read.
TPictureKind PictureKindOf(const QByteArray& bytes, ImageFormat format);

// The file of that format holding image as kind: converted to bilevel (black below half
// grey), grey or a palette of at most 256 colours as the kind says; a TIFF keeps its
// compression where libtiff can write it (else LZW). JPEG is written at quality 80. Empty
// bytes when the encoder fails.
QByteArray EncodeAs(const QImage& image, ImageFormat format, const TPictureKind& kind = {});

}  // namespace kelpo
