#pragma once
// Picture files as scanners and cameras write them, made here for the tests: TIFFs of several
// pages of any depth and compression, and JPEGs carrying a camera's orientation tag.
#include <QByteArray>
#include <functional>
#include <vector>

namespace kelpo::test {

struct TTiffPage {
  int width = 8;
  int height = 8;
  int bits = 8;          // per sample: 1, 8 or 16
  int samples = 1;       // 1 grey or bilevel, 3 RGB
  int photometric = 1;   // libtiff's PHOTOMETRIC_ code (1: min-is-black)
  int compression = 1;   // libtiff's COMPRESSION_ code (1: none)
  int rowsPerStrip = 0;  // 0: the whole page in one strip
  int fillOrder = 1;     // libtiff's FILLORDER_ code (2: the first pixel in the low bit)
  int faxOptions = 0;    // Group 3 options (libtiff's GROUP3OPT_ bits)
  int orientation = 1;   // libtiff's ORIENTATION_ code (the camera's 1 to 8)
  float xDpi = 0, yDpi = 0;  // 0: no resolution written
  // The value of every sample at (x, y), from 0 to 2^bits - 1.
  std::function<int(int x, int y)> value = [](int, int) { return 90; };
};

// A TIFF of those pages, written by libtiff.
QByteArray TiffOf(const std::vector<TTiffPage>& pages);

// jpeg with an EXIF block holding only the Orientation tag, right after its start marker;
// bigEndian picks the byte order of the EXIF block.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation, bool bigEndian = true);

}  // namespace kelpo::test
