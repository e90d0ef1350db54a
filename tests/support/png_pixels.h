/*
 * Turns a PNG back into one byte per pixel, so that a dumped image can be compared with the
 * display it came from. pngPixels walks the chunks, checks the header, joins the compressed data,
 * inflates it and unpacks the bits. displayPixels lists the display in the same row order, pixel
 * (x, y) at y * width + x, so the two vectors compare directly.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"

namespace couteau::testing {

// The pixels (0 or 1, row by row) of a PNG as the screen dumper writes it: 640x200, one-bit
// greyscale, not interlaced, every row unfiltered. None for any other PNG.
inline std::optional<std::vector<std::uint8_t>> pngPixels(std::string_view png) {
  // Big-endian, as PNG stores its numbers; the cast to unsigned keeps bytes above 0x7F from being
  // sign-extended.
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = value << 8 | static_cast<std::uint8_t>(png[at + i]);
    }
    return value;
  };
  if (png.substr(0, 8) != "\x89PNG\r\n\x1A\n") {
    return std::nullopt;
  }
  std::string packed;
  bool headerRight = false;
  // The 12 bytes around a chunk's data are its length, type and CRC, four each.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = word(at);
    const std::string_view type = png.substr(at + 4, 4);
    // The loop condition keeps this subtraction from wrapping, and no sum with the file's own
    // length can overflow.
    if (png.size() - at - 12 < length) {
      return std::nullopt;
    }
    const std::string_view data = png.substr(at + 8, length);
    if (type == "IHDR") {
      // Bit depth 1, greyscale, deflate, adaptive filters, not interlaced.
      headerRight = length == 13 && word(at + 8) == std::uint32_t{Display::kWidth} &&
                    word(at + 12) == std::uint32_t{Display::kHeight} &&
                    data.substr(8) == std::string_view("\x01\0\0\0\0", 5);
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so it is inflated only once joined.
      packed.append(data);
    }
    at += 12 + length;
  }
  constexpr std::size_t kRowBytes = Display::kWidth / 8;
  std::string raw((kRowBytes + 1) * Display::kHeight, '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // rawSize goes in as the capacity and comes back as the bytes written, so a stream too short is
  // refused as well as one too long.
  if (!headerRight ||
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(Display::kWidth * Display::kHeight));
  for (std::size_t row = 0; row < std::size_t{Display::kHeight}; ++row) {
    const std::size_t start = row * (kRowBytes + 1);
    if (raw[start] != '\0') {
      return std::nullopt;
    }
    for (std::size_t x = 0; x < std::size_t{Display::kWidth}; ++x) {
      const auto byte = static_cast<std::uint8_t>(raw[start + 1 + x / 8]);
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of the row's second byte.
      pixels.push_back(static_cast<std::uint8_t>(byte >> (7 - x % 8) & 1));
    }
  }
  return pixels;
}

// The display's pixels, as pngPixels gives them.
inline std::vector<std::uint8_t> displayPixels(const Display& display) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(Display::kWidth * Display::kHeight));
  for (int y = 0; y < Display::kHeight; ++y) {
    for (int x = 0; x < Display::kWidth; ++x) {
      pixels.push_back(display.pixel(x, y) ? 1 : 0);
    }
  }
  return pixels;
}

}  // namespace couteau::testing
