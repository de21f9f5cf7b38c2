/*
 * Maps the reason WhyNotDecoded gives to a Russian phrase, adding the picture's size in pixels
 * when it is too large. Damaged, and any value outside the switch, falls through to the
 * damaged-file text.
 */
#include "images/picturetrouble.h"

namespace kelpo {

QString PictureTroubleText(const QByteArray& bytes, ImageFormat format) {
  switch (WhyNotDecoded(bytes, format)) {
    case TPictureTrouble::TooLarge: {
      const QSize size = PictureSize(bytes, format);
      return QStringLiteral("изображение %1 × %2 пикселей слишком велико для чтения").arg(size.width()).arg(size.height());
    }
    case TPictureTrouble::Unsupported:
      return QStringLiteral("такой вид изображения (глубина цвета, цветовая модель или сжатие) не поддерживается");
    case TPictureTrouble::Damaged: break;
  }
  return QStringLiteral("файл повреждён, неполон или не является изображением своего типа");
}

}  // namespace kelpo
