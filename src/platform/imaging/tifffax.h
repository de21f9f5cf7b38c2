#pragma once
// The CCITT-coded pages of a TIFF (fax and bilevel scans) read as they are stored, for a PDF's
// CCITTFaxDecode filter: such a page goes into a PDF without being decoded and coded again.
// Safe on any thread (one reader per thread).
#include <QByteArray>
#include <optional>

#include "platform/imaging/tiffsource.h"

namespace kelpo {

// How a page is coded, in the terms of CCITTFaxDecode. Each strip is coded on its own (its
// first row against a white one), so each is a picture of its own in a PDF.
struct TFaxCoding {
  int Width = 0;
  int Height = 0;
  int RowsPerStrip = 0;
  int Strips = 0;
  int K = -1;              // -1 Group 4, 0 Group 3 one-dimensional, above 0 Group 3 two-dimensional
  bool ByteAlign = false;  // each row begins on a byte (modified Huffman)
  bool BlackIs1 = false;   // min-is-black: the code's black runs are the white pixels
  int Orientation = 1;     // how the stored rows are turned to be shown (TIFF's codes, as a camera's)
  int StripRows(int strip) const;
};

class TTiffFaxReader {
 public:
  // Strips a page may have to be passed as they are: each is a picture object of its own.
  static constexpr int kMaxStrips = 256;

  explicit TTiffFaxReader(const QByteArray& bytes);
  ~TTiffFaxReader();
  TTiffFaxReader(const TTiffFaxReader&) = delete;
  TTiffFaxReader& operator=(const TTiffFaxReader&) = delete;

  // The pages (image directories); 0 when the bytes are no TIFF.
  int PageCount() const { return pages_; }
  // The coding of page (0 for the first; quickest in increasing order) when it can go into a
  // PDF as it is: one bilevel sample of Group 4, Group 3 or modified Huffman coding, without
  // uncompressed mode, in strips (at most kMaxStrips) that lie within the file;
  // nothing for any other page, which is to be decoded instead.
  std::optional<TFaxCoding> Coding(int page);
  // The coded bytes of a strip of the page last given a coding, first pixel in the high bit
  // (a page filled from the low bit is turned round); empty when they cannot be read. Never
  // more than the file holds.
  QByteArray Strip(int strip);

 private:
  bool Select(int page);

  const QByteArray bytes_;
  TTiffSource source_;
  TIFF* tif_ = nullptr;
  int pages_ = 0;
  int current_ = -1;
  bool reverseBits_ = false;
};

}  // namespace kelpo
