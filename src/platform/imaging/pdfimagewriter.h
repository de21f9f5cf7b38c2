#pragma once
// A PDF of page pictures, one A4 page per picture (landscape for wide ones), the picture
// fitted and centred. A JPEG that PDF readers can show as it is goes in byte for byte, so
// the PDF costs no second JPEG loss and is barely larger than the stored files; any other
// picture is encoded as JPEG of quality 80. The file is streamed to a temporary file beside
// the target and renamed into place by Finish: a failure or a writer dropped unfinished
// leaves nothing. Safe on any thread (one writer per thread).
#include <QByteArray>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <optional>
#include <vector>

#include "platform/imaging/imagedecoder.h"

namespace kelpo {

// What a PDF needs to know of a JPEG to embed it unchanged.
struct TJpegInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1, 3 or 4
  bool AdobeInverted = false;  // an Adobe file of 4 components stores CMYK inverted
};

// The header of a JPEG that PDF's DCTDecode takes as it is: baseline, extended or
// progressive (SOF0 to SOF2), 8 bits, 1, 3 or 4 components, followed by a scan. Nothing for
// anything else (lossless, 12 bits, arithmetic coding, no JPEG at all).
std::optional<TJpegInfo> PassableJpeg(const QByteArray& bytes);

class TPdfImageWriter {
 public:
  TPdfImageWriter() = default;
  TPdfImageWriter(const TPdfImageWriter&) = delete;
  TPdfImageWriter& operator=(const TPdfImageWriter&) = delete;
  ~TPdfImageWriter();

  // Starts the file; false (with Error) when it cannot be created.
  bool Open(const QString& path);
  // The pages of a stored picture of that format: a passable JPEG as it is, its page turned
  // by the JPEG's orientation tag; every frame of a TIFF or GIF a page of its own; anything
  // else decoded and encoded. False when a frame does not decode (the frames that do are
  // added) or on a write error (see Error).
  bool AddPicture(const QByteArray& bytes, ImageFormat format);
  // A page of a decoded picture, encoded as JPEG of quality 80; a bilevel picture (grey of
  // black and white only) at one bit a pixel, Flate-compressed.
  bool AddImage(const QImage& image);
  // Ends the file and puts it in place; false (with Error) on a write error, and the target
  // is left as it was.
  bool Finish();
  // Drops the file; the target is left as it was.
  void Cancel();

  int PageCount() const { return static_cast<int>(pages_.size()); }
  bool WriteFailed() const { return writeFailed_; }
  QString Error() const { return error_; }

 private:
  bool AddJpeg(const QByteArray& jpeg, const TJpegInfo& info, int orientation = 1);
  bool AddBilevel(const QImage& grey);
  // The page that shows image object image (stored size, turned by orientation), fitted.
  bool PlacePage(int image, QSize stored, int orientation);
  int BeginObject();
  void Write(const QByteArray& bytes);

  std::optional<QSaveFile> file_;
  std::vector<qint64> offsets_;  // of objects 1..n; object 1 is the catalogue, 2 the page tree
  std::vector<int> pages_;       // page object numbers
  qint64 pos_ = 0;
  bool writeFailed_ = false;
  QString error_;
};

}  // namespace kelpo
