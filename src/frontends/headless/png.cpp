#include <zlib.h>

#include <cstdint>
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
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
            Z_BEST_COMPRESSION);
  packed.resize(packedSize);

  std::string header;
  appendBigEndian(header, Display::kWidth);
  appendBigEndian(header, Display::kHeight);
  header += '\x01';  // bit depth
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

}  // namespace couteau
