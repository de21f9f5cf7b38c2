/*
 * Decodes all bytes left in the stream in the format PictureFormat gives for the file-type code;
 * when it gives none, the view is left untouched.
 */
#include "common/imagestream.h"

#include <QIODevice>
#include <optional>

#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/thumbnails.h"

namespace kelpo {

void LoadImageStream(QImage* view, QIODevice* stream, int fType) {
  if (!view || !stream || !stream->isReadable()) return;
  const std::optional<ImageFormat> format = PictureFormat(fType);
  if (!format) return;
  *view = DecodeImage(stream->readAll(), *format);
}

}  // namespace kelpo
