/*
 * Reads a stored picture's kind from its header and encodes an edited picture back as that kind.
 * PictureKindOf picks a reader by format: a TIFF's layout, a PNG's IHDR bytes, every GIF as a
 * palette, and a JPEG as grey only when it is passable with one component. EncodeAs converts to
 * grey where the kind asks, then chooses the encoder by format and colour. A TIFF also carries its
 * stored resolution and strips through tiffSetup.
 */
#include "platform/imaging/picturekind.h"

#include <tiffio.h>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/pdfimagewriter.h"
#include "platform/imaging/tiffcodec.h"

namespace kelpo {
namespace {

using Colour = TPictureKind::Colour;

TPictureKind TiffKind(const QByteArray& bytes) {
  TPictureKind kind;
  const TTiffLayout layout = ReadTiffLayout(bytes);
  // A zero depth returns the default kind (8-bit colour) with no TIFF fields filled.
  if (layout.BitsPerSample == 0) return kind;
  kind.bitsPerSample = layout.BitsPerSample;
  kind.tiffCompression = layout.Compression;
  kind.tiffSize = layout.Size;
  kind.tiffXResolution = layout.XResolution;
  kind.tiffYResolution = layout.YResolution;
  kind.tiffResolutionUnit = layout.ResolutionUnit;
  kind.tiffRowsPerStrip = layout.RowsPerStrip;
  // Palette is checked first; a one-sample min-is-white or min-is-black page is bilevel at 1 bit
  // and grey otherwise; anything else stays Rgb.
  if (layout.Photometric == PHOTOMETRIC_PALETTE)
    kind.colour = Colour::Palette;
  else if (layout.SamplesPerPixel == 1 &&
           (layout.Photometric == PHOTOMETRIC_MINISWHITE || layout.Photometric == PHOTOMETRIC_MINISBLACK))
    kind.colour = layout.BitsPerSample == 1 ? Colour::Bilevel : Colour::Grey;
  return kind;
}

// The PNG header: bit depth and colour type follow the size in IHDR.
TPictureKind PngKind(const QByteArray& bytes) {
  TPictureKind kind;
  // Twenty-six bytes are needed to reach the colour type at offset 25: 8 of signature, 4 of
  // length, 4 of type, 8 of width and height, then depth and type.
  if (bytes.size() < 26 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR") return kind;
  const int depth = static_cast<unsigned char>(bytes[24]);
  const int type = static_cast<unsigned char>(bytes[25]);
  kind.bitsPerSample = depth;
  // PNG colour type 3 is indexed and 0 is greyscale; every other type stays Rgb.
  if (type == 3)
    kind.colour = Colour::Palette;
  else if (type == 0)
    kind.colour = depth == 1 ? Colour::Bilevel : Colour::Grey;
  return kind;
}

// The stored page's resolution and strips for the picture written back: a picture turned by
// a quarter exchanges the two resolutions; a page in one strip stays in one.
TTiffPageSetup tiffSetup(const TPictureKind& kind, QSize written) {
  TTiffPageSetup setup;
  // Turned only when the sizes differ and swap exactly: stored 1700x2200 written as 2200x1700
  // swaps the resolutions; a square picture never counts as turned.
  const bool turned = kind.tiffSize.isValid() && kind.tiffSize != written && kind.tiffSize.transposed() == written;
  setup.XResolution = turned ? kind.tiffYResolution : kind.tiffXResolution;
  setup.YResolution = turned ? kind.tiffXResolution : kind.tiffYResolution;
  setup.ResolutionUnit = kind.tiffResolutionUnit;
  if (kind.tiffRowsPerStrip > 0 && kind.tiffSize.isValid())
    setup.RowsPerStrip = kind.tiffRowsPerStrip >= kind.tiffSize.height() ? written.height() : kind.tiffRowsPerStrip;
  return setup;
}

}  // namespace

TPictureKind PictureKindOf(const QByteArray& bytes, ImageFormat format) {
  TPictureKind kind;
  switch (format) {
    case ImageFormat::Tiff: return TiffKind(bytes);
    case ImageFormat::Png: return PngKind(bytes);
    case ImageFormat::Gif: kind.colour = Colour::Palette; return kind;
    case ImageFormat::Jpeg:
      // A JPEG that does not pass the header check stays Rgb.
      if (const auto info = PassableJpeg(bytes); info && info->Components == 1) kind.colour = Colour::Grey;
      return kind;
  }
  return kind;
}

QByteArray EncodeAs(const QImage& image, ImageFormat format, const TPictureKind& kind) {
  // A JPEG has no bilevel kind: the nearest it holds is grey.
  const bool grey = kind.colour == Colour::Grey || (format == ImageFormat::Jpeg && kind.colour == Colour::Bilevel);
  // Only grey kinds are converted here; the others reach their encoder as given.
  const QImage picture = grey ? image.convertToFormat(QImage::Format_Grayscale8) : image;
  switch (format) {
    case ImageFormat::Jpeg: return EncodeJpeg(picture, 80);
    case ImageFormat::Gif: return EncodeGif(picture);
    case ImageFormat::Png:
      if (kind.colour == Colour::Bilevel) return EncodePngBilevel(picture);
      if (kind.colour == Colour::Palette) return EncodePngPalette(picture);
      return EncodePng(picture);
    case ImageFormat::Tiff: {
      const TTiffPageSetup setup = tiffSetup(kind, picture.size());
      if (kind.colour == Colour::Bilevel) return EncodeTiffBilevel(picture, kind.tiffCompression, setup);
      if (kind.colour == Colour::Palette) return EncodeTiffPalette(picture, setup);
      return EncodeTiff(picture, setup);
    }
  }
  return {};
}

}  // namespace kelpo
