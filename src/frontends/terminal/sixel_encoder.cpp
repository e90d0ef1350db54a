/*
 * Turns bitmaps of palette indexes into sixel text with libsixel. The two exported functions
 * differ in the palette they build, one of two given colours and one of evenly spread greys, and
 * share encodeIndexed for the rest. The text is appended to the caller's string piece by piece as
 * libsixel produces it, so a failed call can leave a part of an image there.
 */
#include <sixel.h>

#include <array>
#include <vector>

#include "sixel_cells.h"
#include "terminal_picture.h"

namespace couteau {

namespace {

// The write callback of libsixel: its last argument is the string handed to sixel_output_new.
int appendTo(char* data, int size, void* sixel) {
  static_cast<std::string*>(sixel)->append(data, static_cast<std::size_t>(size));
  return size;
}

// Each pixel its palette index, of colours RGB triplets: nothing is dithered here.
bool encodeIndexed(const std::uint8_t* pixels,
                   int width,
                   int height,
                   unsigned char* palette,
                   int colours,
                   std::string& sixel) {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, appendTo, &sixel, nullptr))) {
    return false;
  }
  if (SIXEL_FAILED(sixel_dither_new(&dither, colours, nullptr))) {
    // The output already exists here and has to be released on this way out too.
    sixel_output_unref(output);
    return false;
  }
  sixel_dither_set_palette(dither, palette);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  // sixel_encode takes a pointer to bytes it may change, so it gets a copy and the caller's pixels
  // stay const.
  std::vector<unsigned char> indexes(pixels, pixels + static_cast<std::size_t>(width * height));
  const SIXELSTATUS status = sixel_encode(indexes.data(), width, height, 1, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  return SIXEL_SUCCEEDED(status);
}

}  // namespace

// Two colours, each pixel its palette index.
extern "C" bool couteau_encode_sixel(const std::uint8_t* pixels,
                                     int width,
                                     int height,
                                     const SixelColours& colours,
                                     std::string& sixel) {
  // The order matters: index 0 is an unlit pixel and takes the background, index 1 a lit one and
  // takes the foreground.
  unsigned char palette[] = {colours.background[0], colours.background[1], colours.background[2],
                             colours.foreground[0], colours.foreground[1], colours.foreground[2]};
  return encodeIndexed(pixels, width, height, palette, 2, sixel);
}

extern "C" bool couteau_encode_grey_sixel(const std::uint8_t* indexes,
                                          int width,
                                          int height,
                                          std::string& sixel) {
  std::array<unsigned char, 3 * kSixelGreys> palette{};
  for (int grey = 0; grey < kSixelGreys; ++grey) {
    // The first index gives 0 and the last 255, with the steps between rounded down.
    const auto level = static_cast<unsigned char>(255 * grey / (kSixelGreys - 1));
    for (int c = 0; c < 3; ++c) {
      palette[static_cast<std::size_t>(3 * grey + c)] = level;
    }
  }
  return encodeIndexed(indexes, width, height, palette.data(), kSixelGreys, sixel);
}

}  // namespace couteau
