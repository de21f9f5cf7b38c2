#pragma once
// The camera's orientation tag (EXIF Orientation) of a JPEG: the stored pixels stay as they
// came, and the picture is turned and mirrored as the tag says wherever it is shown or
// measured. Safe on any thread; no state.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kelpo {

// The tag's value, 1 to 8 (1: as stored; 2: mirrored left to right; 3: turned 180; 4:
// mirrored top to bottom; 5: mirrored about the main diagonal; 6: turned 90 clockwise; 7:
// mirrored about the other diagonal; 8: turned 90 anti-clockwise). 1 when the bytes hold no
// readable tag before the first scan, or its value is outside 1 to 8.
int JpegOrientation(const QByteArray& jpeg);

// Whether the orientation exchanges width and height (5 to 8).
constexpr bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored size as shown.
QSize OrientedSize(QSize stored, int orientation);

// The stored pixels as shown; the image itself for 1 or a value outside 1 to 8.
QImage Oriented(const QImage& stored, int orientation);

// The affine map [a b c d e f] (x' = a x + c y + e, y' = b x + d y + f) that takes the unit
// square of the stored picture, y growing upwards as in PDF, onto the unit square of the
// picture as shown.
struct TUnitMatrix {
  int a, b, c, d, e, f;
};
TUnitMatrix OrientationMatrix(int orientation);

}  // namespace kelpo
