#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>

#include "headless.h"

namespace couteau {

namespace {

// The CRC-32 of PNG chunks is zlib's.
std::uint32_t crc32Of(const std::string& bytes, std::size_t from) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + from),
                                          static_cast<uInt>(bytes.size() - from)));
}

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>(value >> shift & 0xFF);
  }
}

// Length, type, data, and the CRC of type and data.
void appendChunk(std::string& png, const char* type, const std::string& data) {
  appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = png.size();
  png += type;
  png += data;
  appendBigEndian(png, crc32Of(png, typeAt));
}

// The image's header and its rows, each led by its filter byte, packed at the given level.
std::string pngOf(const std::string& rows, int width, int height, char bitDepth, int level) {
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), level);
  packed.resize(packedSize);

  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(width));
  appendBigEndian(header, static_cast<std::uint32_t>(height));
  header += bitDepth;
  header += '\x00';  // greyscale
  header += '\x00';  // deflate
  header += '\x00';  // adaptive filters
  header += '\x00';  // not interlaced

  std::string png = "\x89PNG\r\n\x1A\n";
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

// A one-bit greyscale image: each row is a filter byte (0, none) and 80 bytes of pixels, the
// leftmost in the most significant bit, 1 white.
std::string encodePng(const Display& display) {
  constexpr int kRowBytes = Display::kWidth / 8;
  std::string raw;
  raw.reserve(static_cast<std::size_t>((kRowBytes + 1) * Display::kHeight));
  for (int y = 0; y < Display::kHeight; ++y) {
    raw += '\0';
    for (int byte = 0; byte < kRowBytes; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        bits = bits << 1 | (display.pixel(byte * 8 + bit, y) ? 1u : 0u);
      }
      raw += static_cast<char>(bits);
    }
  }
  return pngOf(raw, Display::kWidth, Display::kHeight, '\x01', Z_BEST_COMPRESSION);
}

// Each row filtered by the difference from the pixel on its left (filter 1), which packs
// smooth greys and flat black alike, and packed at the fastest level: writing a picture costs
// less than working it out.
std::string encodeGreyPng(const GreyPicture& picture) {
  const auto across = static_cast<std::size_t>(picture.widthPx);
  std::string raw(static_cast<std::size_t>(picture.heightPx) * (across + 1), '\x01');
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.heightPx); ++y) {
    const std::uint8_t* row = picture.levels.data() + y * across;
    char* out = raw.data() + y * (across + 1) + 1;
    std::uint8_t left = 0;
    for (std::size_t x = 0; x < across; ++x) {
      out[x] = static_cast<char>(static_cast<std::uint8_t>(row[x] - left));
      left = row[x];
    }
  }
  return pngOf(raw, picture.widthPx, picture.heightPx, '\x08', Z_BEST_SPEED);
}

}  // namespace couteau
