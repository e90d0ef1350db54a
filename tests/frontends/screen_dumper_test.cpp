/*
 * Checks the PNG encoders by taking their output apart again, and the ScreenDumper by reading back
 * the files it writes. chunksOf splits a picture and checks its CRCs, inflated unpacks the image
 * data with zlib, and the tests then undo the row layout and compare the result with the source
 * pixels. The dumper tests use a temporary folder and compare its files with the display's own
 * text and encoding.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics.h"
#include "headless.h"
#include "temp_folder.h"

namespace couteau {
namespace {

// Reads the byte order PNG uses for its integers: 00 00 02 80 gives 640. Four bytes must remain
// from at onwards. The cast to an unsigned byte matters where char is signed, since 0x80 would
// otherwise set all the higher bits of value.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

struct Chunk {
  std::string type, data;
};

// Splits a PNG into its chunks, checking each CRC with zlib's.
std::vector<Chunk> chunksOf(const std::string& png) {
  std::vector<Chunk> chunks;
  // The chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type
  // and CRC, four bytes each.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = bigEndian(png, at);
    Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the four bytes added to length.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    EXPECT_EQ(bigEndian(png, at + 8 + length), crc) << chunk.type;
    chunks.push_back(chunk);
    at += 12 + length;
  }
  // Bytes left over after the last whole chunk, or a chunk running past the end, make these
  // differ.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// The rows of an image data chunk, expected to be size bytes; empty when they do not unpack.
std::string inflated(const std::string& data, std::size_t size) {
  std::string raw(size, '\0');
  // Goes in as the room available and comes back as the number of bytes unpacked. Data that needs
  // more room than size makes uncompress fail.
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uLong>(data.size())) != Z_OK) {
    return {};
  }
  // Shortens the string to what was unpacked, so that the callers' size checks notice missing
  // rows.
  raw.resize(rawSize);
  return raw;
}

Display drawnDisplay() {
  Display display;
  display.setCursor(1, 1);
  for (const char c : std::string("Miroir")) {
    display.putChar(static_cast<std::uint8_t>(c));
  }
  Graphics graphics(display);
  graphics.line(0, 199, 639, 0);
  graphics.dottedLine(0, 100, 639, 100);
  return display;
}

TEST(Png, DecodesToThePicture) {
  const Display display = drawnDisplay();
  const std::string png = encodePng(display);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n"));
  const auto chunks = chunksOf(png);
  // Ends the test on a wrong count, because the chunks are indexed below.
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  const std::string& header = chunks[0].data;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(bigEndian(header, 0), 640u);
  EXPECT_EQ(bigEndian(header, 4), 200u);
  // The length is given because the literal holds zero bytes, at the first of which the string
  // would otherwise end.
  EXPECT_EQ(header.substr(8), std::string("\x01\x00\x00\x00\x00", 5));  // 1-bit grey

  // A row is 81 bytes: one for the filter type, then 640 / 8 for the pixels.
  const std::string raw = inflated(chunks[1].data, 200 * 81);
  ASSERT_EQ(raw.size(), 200u * 81u);
  // Counted instead of expected one by one, so a wrong picture gives one failure and not up to
  // 128,000.
  int mismatches = 0;
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(raw[static_cast<std::size_t>(y * 81)], '\0') << "filter of row " << y;
    for (int x = 0; x < 640; ++x) {
      const auto byte =
          static_cast<std::uint8_t>(raw[static_cast<std::size_t>(y * 81 + 1 + x / 8)]);
      // The leftmost pixel is the highest bit of its byte: x = 10 is in the second pixel byte, at
      // bit 7 - 2 = 5.
      const bool white = (byte >> (7 - x % 8) & 1) != 0;
      mismatches += white != display.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Grey levels of every value, flat runs and steps, read back through zlib and the filter of
// each row, the difference from the pixel on its left.
TEST(Png, GreyPictureDecodesToItsLevels) {
  const int width = 300;
  const int height = 7;
  std::vector<std::uint8_t> levels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Row 3 is flat; the others climb by 7 and wrap past 255, as from 252 to 3 in row 0, so the
      // differences must wrap too.
      levels.push_back(static_cast<std::uint8_t>(y == 3 ? 0 : (x * 7 + y * 31) % 256));
    }
  }
  const auto chunks = chunksOf(encodeGreyPng({width, height, levels}));
  ASSERT_EQ(chunks.size(), 3u);
  const std::string& header = chunks[0].data;
  EXPECT_EQ(bigEndian(header, 0), 300u);
  EXPECT_EQ(bigEndian(header, 4), 7u);
  EXPECT_EQ(header.substr(8), std::string("\x08\x00\x00\x00\x00", 5));  // 8-bit grey

  const std::string raw = inflated(chunks[1].data, static_cast<std::size_t>(height * (width + 1)));
  ASSERT_EQ(raw.size(), static_cast<std::size_t>(height * (width + 1)));
  std::vector<std::uint8_t> decoded;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y * (width + 1));
    ASSERT_EQ(raw[row], '\x01') << "filter of row " << y;
    // Each row starts again from 0, so its first byte is the level itself.
    std::uint8_t left = 0;
    for (int x = 0; x < width; ++x) {
      // The cast keeps the sum modulo 256: 252 + 7 = 259 becomes 3.
      left = static_cast<std::uint8_t>(
          left + static_cast<std::uint8_t>(raw[row + 1 + static_cast<std::size_t>(x)]));
      decoded.push_back(left);
    }
  }
  EXPECT_EQ(decoded, levels);
}

// Reads the bytes untranslated, as the PNG comparison needs. A file that cannot be opened gives an
// empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

class ScreenDumperTest : public ::testing::Test {
 protected:
  // Must stay declared before directory, whose initialiser calls folder.path().
  testing::TempFolder folder;
  std::filesystem::path directory = folder.path();
};

TEST_F(ScreenDumperTest, WritesNumberedTextAndPictureIntoANewFolder) {
  ScreenDumper dumper(directory / "screens");
  const Display first = drawnDisplay();
  dumper.dump(first);
  dumper.dump(Display());
  EXPECT_EQ(readFile(directory / "screens" / "001.txt"), first.text());
  EXPECT_EQ(readFile(directory / "screens" / "001.png"), encodePng(first));
  EXPECT_EQ(readFile(directory / "screens" / "002.txt"), Display().text());
  EXPECT_TRUE(std::filesystem::exists(directory / "screens" / "002.png"));
}

TEST_F(ScreenDumperTest, AWriteFailureIsToldOnceAndTheRunGoesOn) {
  std::filesystem::create_directories(directory);
  // A plain file stands where the dumper wants its folder, so neither dump can write there.
  std::ofstream(directory / "file") << "not a folder";
  ScreenDumper dumper(directory / "file");
  ::testing::internal::CaptureStderr();
  dumper.dump(Display());
  dumper.dump(Display());
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("cannot write the screens"), std::string::npos) << told;
  // The first line break being the last character means one line for two failed dumps. Empty
  // output would pass this too, as npos equals size() - 1 for size 0, so the check above is needed
  // as well.
  EXPECT_EQ(told.find('\n'), told.size() - 1) << told;
}

}  // namespace
}  // namespace couteau
