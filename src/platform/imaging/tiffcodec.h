#pragma once
// TIFF through libtiff. Safe on any thread: errors go to a per-file handler, never to
// libtiff's process-wide one.
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <memory>

struct tiff;  // libtiff's TIFF

namespace kelpo {

// The page (0 for the first): Format_Grayscale8 for grey and bilevel pages, Format_RGB888
// for colour ones (RGB, palette, CMYK; 16-bit samples scaled to 8), Format_RGBA8888 when it
// carries transparency. A null QImage when the bytes are no TIFF or hold no such page, a
// strip or tile cannot be read, or the page would not fit in memory.
QImage DecodeTiff(const QByteArray& bytes, int page = 0);
// The number of pages (image directories); 0 when the bytes are no TIFF.
int CountTiffPages(const QByteArray& bytes);

class TRowSink;
struct TDecodeLimits;
struct TTiffSource;

// The pages of one TIFF read through one open handle: pages asked for in increasing order
// are found by one walk along the file's chain of directories, so a file of thousands of
// pages is read in time that grows with its size. Safe on any thread (one reader per thread).
class TTiffPageReader {
 public:
  explicit TTiffPageReader(const QByteArray& bytes);
  ~TTiffPageReader();
  TTiffPageReader(const TTiffPageReader&) = delete;
  TTiffPageReader& operator=(const TTiffPageReader&) = delete;

  // The pages (image directories); 0 when the bytes are no TIFF.
  int PageCount();
  // As ReadTiffRows and DecodeTiff, for a page of this file.
  bool Read(int page, TRowSink& sink, const TDecodeLimits& limits);
  QImage Decode(int page);

 private:
  bool select(int page);

  const QByteArray bytes_;
  std::unique_ptr<TTiffSource> source_;
  ::tiff* tif_ = nullptr;
  int current_ = -1;
  int pages_ = -1;
};

// The page's rows (0 for the first) to a sink (1, 3 or 4 channels, as DecodeTiff's formats),
// a row or a tile at a time, transposed (see TRowLayout) for the orientations that turn the
// page by a quarter: bilevel, grey, palette, RGB and CMYK of 1 to 16 bits are
// converted here; other kinds go through libtiff's RGBA reader a strip or tile row at a
// time. False when there is no such page, the reading buffers would exceed limits.memory, a
// strip or tile claims more than its stored bytes can hold, or memory runs out.
bool ReadTiffRows(const QByteArray& bytes, TRowSink& sink, const TDecodeLimits& limits, int page = 0);
// Whether the first page's kind can be read at all (its samples turned into colours);
// false also when there is no readable directory.
bool TiffKindReadable(const QByteArray& bytes);
// The bytes ReadTiffRows would take for its buffers, from the first directory alone; -1 when
// the bytes hold no readable directory. *size, when given, gets the page's size.
qint64 TiffReadingBytes(const QByteArray& head, QSize* size = nullptr);

// As TiffReadingBytes, for the file open on device with its first directory read where it
// lies (at the end, as many writers put it), at most 16 MB read: the buffers and the largest
// stored strip or tile (libtiff reads one whole). -1 when no directory can be read.
qint64 TiffFileReadingBytes(QIODevice& device, QSize* size = nullptr);

// The first page's sample layout as its tags give it (libtiff's codes).
struct TTiffLayout {
  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
  int Photometric = -1;
  int Compression = 0;
  QSize Size;
  int RowsPerStrip = 0;        // 0 for a tiled page
  float XResolution = 0;       // 0 when the page gives none
  float YResolution = 0;
  int ResolutionUnit = 0;      // libtiff's RESUNIT_ code; 0 with no resolution
};
// Nothing read (BitsPerSample 0) when the bytes are no TIFF.
TTiffLayout ReadTiffLayout(const QByteArray& bytes);

}  // namespace kelpo
