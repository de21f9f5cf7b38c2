#pragma once
// Decoding of a picture file's bytes with a format the caller fixes (the stored file type),
// never one guessed from the bytes. Safe on any thread; no state.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>

namespace kelpo {

enum class ImageFormat { Jpeg, Gif, Png, Tiff };

// Pictures with more pixels than this are refused (a few bytes of a crafted header could
// otherwise ask for gigabytes). 2^28 pixels is a 16384 x 16384 scan.
inline constexpr qint64 kMaxDecodedPixels = qint64(1) << 28;

bool PixelCountAllowed(qint64 width, qint64 height);

// What the decoders may take for their own buffers while making a thumbnail, whatever the
// header claims: libjpeg's store of a progressive picture (about 100 megapixels at 4:2:0,
// 50 at 4:4:4, 150 grey), libtiff's strips and tiles.
inline constexpr qint64 kThumbnailDecodeMemory = qint64(300) << 20;

// What a full-size decode may take: half of the memory the system has available now
// (MemAvailable), so that a picture the machine cannot hold is refused instead of opened.
qint64 FullDecodeMemory();

// The picture's size from its header alone (the file's beginning will do for JPEG, PNG and
// GIF; a TIFF's directory may lie anywhere); invalid when the header cannot be read.
QSize PictureSize(const QByteArray& bytes, ImageFormat format);

// Whether a picture of this size may be decoded whole: within the pixel limit, and its
// pixels (at most 4 bytes each) within FullDecodeMemory().
bool FitsFullSize(QSize size);

// Why bytes of a picture format gave no picture: the header cannot be read or the data ends
// early (Damaged), the size is beyond what may be decoded (TooLarge), or the kind of picture
// is one no decoder here can turn into colours (Unsupported).
enum class TPictureTrouble { Damaged, TooLarge, Unsupported };
TPictureTrouble WhyNotDecoded(const QByteArray& bytes, ImageFormat format);

// The decoded picture as it is shown (a JPEG turned as its orientation tag says); a null
// QImage when the bytes are not a complete picture of that format.
QImage DecodeImage(const QByteArray& bytes, ImageFormat format);
// As DecodeImage, the frame (0 for the first) of a TIFF or GIF; null when there is no such
// frame. JPEG and PNG hold frame 0 only.
QImage DecodeFrame(const QByteArray& bytes, ImageFormat format, int frame);
// The frame reduced to fit box (never enlarged, proportions kept), as DecodeFrame shows it
// (turned as its tags say): each pixel the average of the area of the picture it covers,
// transparency laid onto white; Format_Grayscale8 or Format_RGB888. For showing a picture
// larger than the screen: besides the result it takes rows of sums of the result's width and
// the decoders' own buffers (a JPEG read at the DCT scale that still covers the box), never
// the whole picture, except a GIF, whose frames are drawn on the whole screen. Null where
// DecodeFrame gives null (and where the whole picture would not fit but its reduction does,
// it still comes).
QImage DecodeFrameReduced(const QByteArray& bytes, ImageFormat format, int frame, QSize box);
// As DecodeFrameReduced, for the rectangle region of the frame as shown (in its full-size
// pixels, clipped to the picture): the part a zoomed view shows, decoded at no more than the
// box's resolution. Besides the result it keeps the same as DecodeFrameReduced, for the
// region's width (a JPEG is read at the DCT scale that still covers the box). A null region
// is the whole frame; an empty one, or one outside the picture, gives null. *shown, when
// given, gets the whole frame's size as shown (invalid when it could not be read).
QImage DecodeRegionReduced(const QByteArray& bytes, ImageFormat format, int frame, const QRect& region, QSize box,
                           QSize* shown = nullptr);
// Hands every frame, as DecodeFrame gives it, to visit in order, one decoded frame in memory
// at a time; stops early when visit returns false. A frame that cannot be read is handed over
// as a null QImage (the frames after it are still read where the format allows).
void ForEachFrame(const QByteArray& bytes, ImageFormat format, const std::function<bool(const QImage&)>& visit);

// How many pages or frames the file holds: several only for TIFF and GIF; 0 when the bytes
// are not of that format (JPEG and PNG count 1 unread).
int CountFrames(const QByteArray& bytes, ImageFormat format);

}  // namespace kelpo
