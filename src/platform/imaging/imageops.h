#pragma once
// The editing operations of the image editing view, each a pure function: parameters and a
// picture in, a new picture out. No widgets, no state: safe on any thread. A null input, or a
// result above kMaxDecodedPixels, gives a null QImage. Grey pictures (Grayscale8, or indexed
// with a grey palette) come back as Grayscale8 wherever the operation keeps them grey.
#include <QColor>
#include <QImage>
#include <QRect>

namespace kelpo {

// Quarter turns counter-clockwise as seen: 90, 180 or 270 (others are reduced modulo 360;
// a degree count that is no multiple of 90 gives a null picture).
QImage RotateQuarter(const QImage& image, int degrees);
// Free rotation by degrees, positive counter-clockwise as seen. The corners take background;
// antialias smooths the resampling, else the nearest pixel is taken.
QImage RotateFree(const QImage& image, double degrees, const QColor& background, bool antialias);
// Top to bottom.
QImage FlipVertical(const QImage& image);
// Left to right.
QImage FlipHorizontal(const QImage& image);
// The part of image inside rect (clipped to the picture); null when nothing is left.
QImage Crop(const QImage& image, const QRect& rect);
QImage ToGrey(const QImage& image);
QImage Negative(const QImage& image);

// The filters of the size tab, in the order of its list (the list's item number).
enum class ResampleFilter {
  None, Triangle, Hermite, Bell, BSpline, Lanczos3, Mitchell, Nearest, Linear, FastLinear,
  Bilinear, Bicubic, ProjectBW, ProjectWB
};
// A filter's list number; None for a number outside the list.
ResampleFilter ResampleFilterOf(int index);
// The picture at width x height. Projection filters keep, for each target pixel, the darkest
// (BW) or lightest (WB) value of each channel among the source pixels it covers.
QImage Resample(const QImage& image, int width, int height, ResampleFilter filter);
// side x percent / 100, rounded to the nearest whole number with halves to even.
int PercentOfSide(int side, double percent);

// The rectangle left after removing edge rows and columns whose every channel lies within
// tolerance of the top-left corner's colour; the whole picture when nothing would be left.
QRect AutoCropRect(const QImage& image, int tolerance);
QImage AutoCrop(const QImage& image, int tolerance);

// Brightness (value x (1 + b/100)), contrast about 128 by (100 + c)/100, then chroma about the
// luma by 1 + s/100, in that order. Zeros are the identity.
QImage AdjustBCS(const QImage& image, int brightness, int contrast, int saturation);
// Adds the three amounts to the red, green and blue channels.
QImage AdjustRGB(const QImage& image, int red, int green, int blue);
// Grey-world white balance: the channel means made equal (to their common mean).
QImage GrayWorld(const QImage& image);
// Each channel's 99.5th percentile brought to 255.
QImage AutoWhite(const QImage& image);
// The 0.5th to 99.5th percentiles of all channels together stretched to 0 to 255.
QImage AutoGainOffset(const QImage& image);
// Unsharp mask of radius 1 and amount intensity/100; differences from the blurred picture
// below rate x 255 are left alone, so flat noise stays as it was.
QImage Sharpen(const QImage& image, int intensity, double rate);

struct SkewParams {
  int sampleWidth = 300;    // the sweep's reduced picture keeps at least this width
  double range = 15;        // degrees each way
  double precision = 0.1;   // degrees
  bool edgeDetection = true;
};
// The turn (degrees, positive counter-clockwise as seen) that levels the text lines of a
// scanned page; 0 when the page shows no clear direction or is straight within 0.1 degree.
double DetectSkew(const QImage& image, const SkewParams& params = {});

// The turn that levels a line from (l, t) to (l + w, t + h) (w, h signed end - start), reduced
// to the nearest axis: in (-45, 45], 0 for a level or upright line.
double LineStraighteningAngle(double l, double t, double w, double h);

}  // namespace kelpo
