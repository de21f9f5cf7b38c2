#pragma once
// A picture reduced to a colour table of at most 256 entries, for the palette formats (GIF,
// palette PNG and TIFF). Safe on any thread; no state.
#include <QImage>
#include <QRgb>
#include <vector>

namespace kelpo {

// The colour table and, row by row, the table index of each pixel.
struct TPalettePicture {
  std::vector<QRgb> colours;
  std::vector<uchar> indices;
};

// A picture of at most 256 colours keeps exactly its own (in the order first met); one of
// more gets 256 chosen by cutting colour space into boxes (the box farthest from its mean cut
// first, where the two halves lie closest to theirs; each colour the mean of its box's
// pixels), the pixels mapped with Floyd-Steinberg error diffusion. Transparency is ignored (the caller lays the
// picture onto a background first). Empty for a null picture.
TPalettePicture ReduceToPalette(const QImage& image);

}  // namespace kelpo
