#pragma once
// A PDF of page pictures, one A4 page per picture (landscape for wide ones), the picture
// fitted and centred. A JPEG that PDF readers can show as it is goes in byte for byte, and so
// does a TIFF page coded for fax (Group 4, Group 3), so the PDF costs no second loss or coding
// and is barely larger than the stored files; any other picture is encoded (JPEG of quality
// 80, bilevel ones at one bit a pixel). The file is streamed to a temporary file beside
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

class TTiffFaxReader;
struct TFaxCoding;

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
  // by the JPEG's orientation tag; every frame of a TIFF or GIF a page of its own, a TIFF's
  // fax-coded pages as they are; anything else decoded and encoded. False when a frame does not decode (the frames that do are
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
  // A picture of the page, or a band of rows of it, as an image object.
  struct TBand {
    int Object = 0;
    int Top = 0;
    int Rows = 0;
  };
  bool AddJpeg(const QByteArray& jpeg, const TJpegInfo& info, int orientation = 1);
  bool AddBilevel(const QImage& grey);
  bool AddTiff(const QByteArray& bytes);
  // A fax-coded page as it is, a picture object for each strip; false when a strip cannot
  // be read (nothing placed).
  bool AddFax(TTiffFaxReader& reader, const TFaxCoding& coding);
  // The page that shows the bands (together the picture of stored size, turned by
  // orientation), fitted.
  bool PlacePage(const std::vector<TBand>& bands, QSize stored, int orientation);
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
