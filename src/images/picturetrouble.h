#pragma once
// Why a page's picture could not be read, in Russian, for the adding message and the viewer.
#include <QByteArray>
#include <QString>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

// For bytes of a picture format that gave no picture: "файл повреждён …", "изображение
// 70000 × 70000 пикселей слишком велико …" or "такой вид изображения … не поддерживается".
QString PictureTroubleText(const QByteArray& bytes, ImageFormat format);

}  // namespace kelpo
