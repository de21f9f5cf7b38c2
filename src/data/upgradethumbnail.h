#pragma once
// The thumbnail the upgrade from version 3 makes of a page: the longer side scaled to 100
// pixels (both sides for a square), the other in proportion but never below 1 pixel,
// resampled bilinearly and stored as JPEG of quality 80. Safe on any thread.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kelpo {

QSize UpgradeThumbnailSize(const QSize& picture);
// Bilinear resampling to the given size (enlarging as well as reducing).
QImage ResampleBilinear(const QImage& image, const QSize& size);
// The JPEG bytes of the thumbnail; empty for a null picture.
QByteArray UpgradeThumbnail(const QImage& picture);

}  // namespace kelpo
