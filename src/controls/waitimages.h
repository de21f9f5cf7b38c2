#pragma once
// The wait window's animation: six frames of 42 by 44 pixels, opaque, on white.
#include <QImage>
#include <vector>

namespace kelpo {

inline constexpr int kWaitImageWidth = 42;
inline constexpr int kWaitImageHeight = 44;
inline constexpr int kWaitImageCount = 6;

// Rendered once, on first use; Format_RGB32. Call from the user-interface thread: the images are
// handed to the wait window's thread as plain pixels, never painted there.
const std::vector<QImage>& WaitImages();

}  // namespace kelpo
