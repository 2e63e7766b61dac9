// Windows bitmap files decoded without any toolkit.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/desktop.h" // platform::RgbImage

namespace quorvel {

// A file that is not a bitmap this decoder reads; what() says what is wrong.
class BitmapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The pixels of a Windows bitmap file held in memory, top row first, each 0x00RRGGBB.
// Throws BitmapError for anything else, including a file whose pixel data is cut short.
platform::RgbImage DecodeBitmap(std::span<const std::uint8_t> file);

} // namespace quorvel
