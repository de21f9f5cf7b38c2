#pragma once
// Loading a stored picture into an image view's picture.
#include <QImage>

class QIODevice;

namespace kelpo {

// Decodes the bytes from stream's current position to its end with the format that the
// file-type code fixes (1, 2 JPEG; 3 GIF; 4 PNG; 5, 6 TIFF), never one guessed from the
// bytes, and puts the result into *view: a null QImage when the bytes are broken or
// truncated. Does nothing when view or stream is null, stream is not readable, or fType is
// not a picture code (the view keeps what it showed). Safe on any thread.
void LoadImageStream(QImage* view, QIODevice* stream, int fType);

}  // namespace kelpo
