#pragma once
// Turning the frames a SANE device sends into one picture. Pure and safe on any thread.
#include <QByteArray>
#include <QImage>
#include <vector>

namespace kelpo {

// One frame as read: the device's parameters and its bytes. format is SANE_Frame (0 GRAY,
// 1 RGB, 2 RED, 3 GREEN, 4 BLUE); lines is -1 when the device did not know the height.
struct TScanFrame {
  int format = 0;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = -1;
  int depth = 8;
  QByteArray data;
};

// The picture of one scan: GRAY gives Grayscale8 (depth 1: a Mono picture, 1 is black), RGB
// or the three single-colour frames give RGB888; 16-bit samples (host order) keep their high
// byte. Bytes past a line's pixels are padding. The height is the whole lines received (a
// short last line is dropped). *status gets kScanGood, kScanNoPicture (no whole line) or
// kScanBadFormat; the picture is null unless kScanGood.
QImage AssembleScan(const std::vector<TScanFrame>& frames, int* status);

}  // namespace kelpo
