#include "platform/imaging/pdfimagewriter.h"

#include <QFileInfo>
#include <cerrno>

#include "platform/imaging/imageencoders.h"
#include "platform/imaging/jpegcodec.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/rowsink.h"
#include "platform/imaging/tiffcodec.h"
#include "platform/imaging/tifffax.h"
#include "platform/system/systemerror.h"

namespace kelpo {

namespace {

// A4 in points.
constexpr double kA4Short = 595.276;
constexpr double kA4Long = 841.89;

QByteArray Num(double v, int decimals = 3) {
  if (v == 0) v = 0;  // no "-0"
  QByteArray s = QByteArray::number(v, 'f', decimals);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s;
}

int Be16(const QByteArray& b, qsizetype at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}

}  // namespace

std::optional<TJpegInfo> PassableJpeg(const QByteArray& b) {
  if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
    return std::nullopt;
  TJpegInfo info;
  bool adobe = false, frame = false;
  qsizetype i = 2;
  while (i + 1 < b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
    const int marker = static_cast<unsigned char>(b[i + 1]);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || i + 2 > b.size()) return std::nullopt;       // ended before a scan
    const int len = Be16(b, i);
    if (len < 2 || i + len > b.size()) return std::nullopt;
    if (marker == 0xDA) {
      if (!frame) return std::nullopt;
      info.AdobeInverted = adobe && info.Components == 4;
      return info;
    }
    if (marker == 0xEE && len >= 7 && b.mid(i + 2, 5) == "Adobe") adobe = true;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      // Lossless, hierarchical and arithmetic-coded frames are not for every reader.
      if (marker > 0xC2 || frame || len < 8) return std::nullopt;
      const int precision = static_cast<unsigned char>(b[i + 2]);
      info.Height = Be16(b, i + 3);
      info.Width = Be16(b, i + 5);
      info.Components = static_cast<unsigned char>(b[i + 7]);
      if (precision != 8 || info.Width <= 0 || info.Height <= 0) return std::nullopt;
      if (info.Components != 1 && info.Components != 3 && info.Components != 4) return std::nullopt;
      frame = true;
    }
    i += len;
  }
  return std::nullopt;
}

TPdfImageWriter::~TPdfImageWriter() { Cancel(); }

bool TPdfImageWriter::Open(const QString& path) {
  Cancel();
  file_.emplace(path);
  // Writing straight into a file that cannot take a temporary neighbour is refused too:
  // a half-written PDF must never take the target's place.
  file_->setDirectWriteFallback(false);
  // Unbuffered: QSaveFile's commit takes a file whose buffered write failed (a full disk)
  // for a good one, so every write must reach the disk and be checked before it.
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    error_ = QStringLiteral("Не удалось создать файл ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
             SystemErrorText(errno);
    writeFailed_ = true;
    file_.reset();
    return false;
  }
  offsets_.assign(2, 0);  // the catalogue and the page tree are written at the end
  pages_.clear();
  pos_ = 0;
  writeFailed_ = false;
  error_.clear();
  Write(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
  return !writeFailed_;
}

void TPdfImageWriter::Write(const QByteArray& bytes) {
  if (writeFailed_ || !file_) return;
  if (file_->write(bytes) != bytes.size()) {
    writeFailed_ = true;
    error_ = QStringLiteral("Не удалось записать файл ") + QFileInfo(file_->fileName()).fileName() +
             QStringLiteral(": ") + SystemErrorText(errno);
    return;
  }
  pos_ += bytes.size();
}

int TPdfImageWriter::BeginObject() {
  offsets_.push_back(pos_);
  const int n = static_cast<int>(offsets_.size());
  Write(QByteArray::number(n) + " 0 obj\n");
  return n;
}

bool TPdfImageWriter::AddPicture(const QByteArray& bytes, ImageFormat format) {
  // A JPEG goes in as it is only once it has decoded: a damaged one would show as a blank
  // page that passes for a saved one.
  if (format == ImageFormat::Jpeg)
    if (const std::optional<TJpegInfo> info = PassableJpeg(bytes))
      return JpegDecodes(bytes) && AddJpeg(bytes, *info, JpegOrientation(bytes));
  if (format == ImageFormat::Tiff) return AddTiff(bytes);
  bool all = true;
  ForEachFrame(bytes, format, [&](const QImage& frame) {
    all = AddImage(frame) && all;
    return !writeFailed_;
  });
  return all;
}

bool TPdfImageWriter::AddImage(const QImage& image) {
  if (image.isNull()) return false;
  // A bilevel page (fax, bilevel scan) goes in at one bit a pixel: sharp, small and quick.
  if (image.format() == QImage::Format_Grayscale8) {
    bool bilevel = true;
    for (int y = 0; bilevel && y < image.height(); ++y) {
      const uchar* line = image.constScanLine(y);
      for (int x = 0; x < image.width(); ++x)
        if (line[x] != 0 && line[x] != 255) {
          bilevel = false;
          break;
        }
    }
    if (bilevel) return AddBilevel(image);
  }
  const QByteArray jpeg = EncodeJpeg(image, 80);
  const std::optional<TJpegInfo> info = PassableJpeg(jpeg);
  if (!info) return false;
  return AddJpeg(jpeg, *info);
}

bool TPdfImageWriter::AddJpeg(const QByteArray& jpeg, const TJpegInfo& info, int orientation) {
  if (!file_ || writeFailed_) return false;
  const int image = BeginObject();
  QByteArray dict = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(info.Width) + " /Height " +
                    QByteArray::number(info.Height) + " /ColorSpace " +
                    (info.Components == 1   ? "/DeviceGray"
                     : info.Components == 3 ? "/DeviceRGB"
                                            : "/DeviceCMYK") +
                    " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(jpeg.size());
  if (info.AdobeInverted) dict += " /Decode [1 0 1 0 1 0 1 0]";
  Write(dict + " >>\nstream\n");
  Write(jpeg);
  Write("\nendstream\nendobj\n");
  return PlacePage({{image, 0, info.Height}}, QSize(info.Width, info.Height), orientation);
}

bool TPdfImageWriter::AddBilevel(const QImage& image) {
  if (!file_ || writeFailed_) return false;
  // One bit a pixel, first pixel in the high bit, 1 for white as DeviceGray reads it.
  const int rowBytes = (image.width() + 7) / 8;
  QByteArray bits(qsizetype(rowBytes) * image.height(), '\0');
  for (int y = 0; y < image.height(); ++y) {
    const uchar* in = image.constScanLine(y);
    auto* out = reinterpret_cast<uchar*>(bits.data()) + qsizetype(y) * rowBytes;
    for (int x = 0; x < image.width(); ++x)
      if (in[x]) out[x >> 3] |= uchar(0x80 >> (x & 7));
  }
  const QByteArray flate = qCompress(bits, 6).mid(4);  // a zlib stream after Qt's length
  const int object = BeginObject();
  Write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height " +
        QByteArray::number(image.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode /Length " +
        QByteArray::number(flate.size()) + " >>\nstream\n");
  Write(flate);
  Write("\nendstream\nendobj\n");
  return PlacePage({{object, 0, image.height()}}, image.size(), 1);
}

bool TPdfImageWriter::AddTiff(const QByteArray& bytes) {
  // Both readers walk the file's pages once, in order.
  TTiffFaxReader reader(bytes);
  TTiffPageReader pages(bytes);
  const int count = std::max(1, reader.PageCount());
  bool all = true;
  for (int i = 0; i < count && !writeFailed_; ++i) {
    const std::optional<TFaxCoding> coding = reader.Coding(i);
    bool added;
    if (coding) {
      // Fax strips go in as they are only once the page has decoded (rows thrown away).
      TDiscardingSink proof;
      added = pages.Read(i, proof, {kMaxDecodedPixels, kThumbnailDecodeMemory}) &&
              (AddFax(reader, *coding) || AddImage(pages.Decode(i)));
    } else {
      // A page that cannot pass as it is is decoded, one page in memory at a time.
      added = AddImage(pages.Decode(i));
    }
    all = added && all;
  }
  return all;
}

bool TPdfImageWriter::AddFax(TTiffFaxReader& reader, const TFaxCoding& coding) {
  if (!file_ || writeFailed_) return false;
  std::vector<TBand> bands;
  for (int s = 0; s < coding.Strips; ++s) {
    // One strip in memory at a time; never more than the file holds.
    const QByteArray data = reader.Strip(s);
    if (data.isEmpty()) return false;
    const int rows = coding.StripRows(s);
    QByteArray parms = "/K " + QByteArray::number(coding.K) + " /Columns " + QByteArray::number(coding.Width) +
                       " /Rows " + QByteArray::number(rows) + " /EndOfBlock false";
    if (coding.BlackIs1) parms += " /BlackIs1 true";
    if (coding.ByteAlign) parms += " /EncodedByteAlign true";
    const int object = BeginObject();
    Write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(coding.Width) + " /Height " +
          QByteArray::number(rows) + " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " +
          QByteArray::number(data.size()) + " /Filter /CCITTFaxDecode /DecodeParms << " + parms + " >> >>\nstream\n");
    Write(data);
    Write("\nendstream\nendobj\n");
    bands.push_back({object, s * coding.RowsPerStrip, rows});
  }
  return PlacePage(bands, QSize(coding.Width, coding.Height), coding.Orientation);
}

bool TPdfImageWriter::PlacePage(const std::vector<TBand>& bands, QSize stored, int orientation) {
  // The page follows the picture as shown; the matrix turns the stored pixels into it, so the
  // JPEG's bytes stay as they are for all eight orientations.
  const QSize shown = OrientedSize(stored, orientation);
  const bool wide = shown.width() > shown.height();
  const double pw = wide ? kA4Long : kA4Short, ph = wide ? kA4Short : kA4Long;
  const double scale = std::min(pw / shown.width(), ph / shown.height());
  const double w = shown.width() * scale, h = shown.height() * scale;
  const double x = (pw - w) / 2, y = (ph - h) / 2;
  const TUnitMatrix m = OrientationMatrix(orientation);
  QByteArray content = "q " + Num(w * m.a) + " " + Num(h * m.b) + " " + Num(w * m.c) + " " + Num(h * m.d) + " " +
                       Num(w * m.e + x) + " " + Num(h * m.f + y) + " cm";
  QByteArray names;
  for (size_t i = 0; i < bands.size(); ++i) {
    const TBand& band = bands[i];
    const QByteArray name = "/Im" + QByteArray::number(qulonglong(i));
    names += name + " " + QByteArray::number(band.Object) + " 0 R ";
    if (band.Rows == stored.height()) {
      content += " " + name + " Do";
      continue;
    }
    // A band of rows in the unit square, whose y runs upwards from the picture's last row.
    const double height = double(stored.height());
    content += " q 1 0 0 " + Num(band.Rows / height, 7) + " 0 " + Num(1 - (band.Top + band.Rows) / height, 7) +
               " cm " + name + " Do Q";
  }
  content += " Q\n";
  const int contents = BeginObject();
  Write("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n");
  const int page = BeginObject();
  Write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(pw) + " " + Num(ph) + "] /Resources << /XObject << " +
        names + ">> >> /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n");
  if (writeFailed_) return false;
  pages_.push_back(page);
  return true;
}

bool TPdfImageWriter::Finish() {
  if (!file_) return false;
  offsets_[1] = pos_;
  QByteArray kids;
  for (int p : pages_) kids += QByteArray::number(p) + " 0 R ";
  Write("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_.size()) +
        " >>\nendobj\n");
  offsets_[0] = pos_;
  Write("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  const qint64 xref = pos_;
  QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (qint64 off : offsets_) table += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
  Write(table);
  Write("trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        QByteArray::number(xref) + "\n%%EOF\n");
  if (writeFailed_) {
    Cancel();
    return false;
  }
  if (!file_->commit()) {
    error_ = QStringLiteral("Не удалось записать файл ") + QFileInfo(file_->fileName()).fileName() +
             QStringLiteral(": ") + SystemErrorText(errno);
    writeFailed_ = true;
    file_.reset();
    return false;
  }
  file_.reset();
  return true;
}

void TPdfImageWriter::Cancel() {
  if (!file_) return;
  file_->cancelWriting();
  file_.reset();  // QSaveFile removes its temporary file
}

}  // namespace kelpo
