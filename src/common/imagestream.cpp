#include "common/imagestream.h"

#include <QIODevice>
#include <optional>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {
namespace {

std::optional<ImageFormat> pictureFormat(int fType) {
  switch (fType) {
    case 1:
    case 2: return ImageFormat::Jpeg;
    case 3: return ImageFormat::Gif;
    case 4: return ImageFormat::Png;
    case 5:
    case 6: return ImageFormat::Tiff;
    default: return std::nullopt;
  }
}

}  // namespace

void LoadImageStream(QImage* view, QIODevice* stream, int fType) {
  if (!view || !stream || !stream->isReadable()) return;
  const std::optional<ImageFormat> format = pictureFormat(fType);
  if (!format) return;
  *view = DecodeImage(stream->readAll(), *format);
}

}  // namespace kelpo
