// Skew detection of scanned pages with Leptonica's sweep-and-search on a 1-bpp copy.
#include <leptonica/allheaders.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/imaging/imageops.h"
#include "platform/imaging/imageops_internal.h"

namespace kelpo {

namespace {

// Leptonica's own deskew rule: no turn below this angle or this confidence.
constexpr double kMinTurn = 0.1;
constexpr float kMinConfidence = 3.0f;
// Edges darker than this in the Sobel map, and page pixels lighter than this, are background.
constexpr int kEdgeThreshold = 40;
constexpr int kInkThreshold = 130;

struct PixDeleter {
  void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

void SilenceLeptonica() {
  static std::once_flag once;
  std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

// An 8-bpp Leptonica copy of a Grayscale8 picture.
PixPtr GreyPix(const QImage& grey) {
  PixPtr pix(pixCreate(grey.width(), grey.height(), 8));
  if (!pix) return nullptr;
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < grey.height(); ++y)
    std::memcpy(data + size_t(y) * wpl, grey.constScanLine(y), size_t(grey.width()));
  // Leptonica keeps bytes in the order of 32-bit words: swap the plain byte rows into it.
  pixEndianByteSwap(pix.get());
  return pix;
}

}  // namespace

double DetectSkew(const QImage& image, const SkewParams& params) {
  if (image.isNull() || image.width() < 8 || image.height() < 8) return 0;
  SilenceLeptonica();
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  PixPtr pixg = GreyPix(grey);
  if (!pixg) return 0;
  PixPtr binary;
  if (params.edgeDetection) {
    PixPtr edges(pixSobelEdgeFilter(pixg.get(), L_ALL_EDGES));
    if (!edges) return 0;
    PixPtr background(pixThresholdToBinary(edges.get(), kEdgeThreshold));
    if (!background) return 0;
    binary.reset(pixInvert(nullptr, background.get()));
  } else {
    binary.reset(pixThresholdToBinary(pixg.get(), kInkThreshold));
  }
  if (!binary) return 0;
  int sweepReduction = 1;
  for (int r : {2, 4, 8})
    if (image.width() / r >= params.sampleWidth) sweepReduction = r;
  // Leptonica wants the search reduction no coarser than the sweep's.
  const int searchReduction = std::min(2, sweepReduction);
  l_float32 angle = 0, confidence = 0;
  if (pixFindSkewSweepAndSearch(binary.get(), &angle, &confidence, sweepReduction, searchReduction,
                                l_float32(params.range), 1.0f, l_float32(params.precision)) != 0)
    return 0;
  if (confidence < kMinConfidence || std::abs(angle) < kMinTurn) return 0;
  // Leptonica measures the other way round.
  return -double(angle);
}

}  // namespace kelpo
