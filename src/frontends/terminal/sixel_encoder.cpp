#include <sixel.h>

#include <vector>

#include "sixel_cells.h"

namespace couteau {

namespace {

int appendTo(char* data, int size, void* sixel) {
  static_cast<std::string*>(sixel)->append(data, static_cast<std::size_t>(size));
  return size;
}

}  // namespace

// Two colours, each pixel its palette index: nothing is dithered.
extern "C" bool couteau_encode_sixel(const std::uint8_t* pixels,
                                     int width,
                                     int height,
                                     const SixelColours& colours,
                                     std::string& sixel) {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, appendTo, &sixel, nullptr))) {
    return false;
  }
  if (SIXEL_FAILED(sixel_dither_new(&dither, 2, nullptr))) {
    sixel_output_unref(output);
    return false;
  }
  unsigned char palette[] = {colours.background[0], colours.background[1], colours.background[2],
                             colours.foreground[0], colours.foreground[1], colours.foreground[2]};
  sixel_dither_set_palette(dither, palette);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  std::vector<unsigned char> indexes(pixels, pixels + static_cast<std::size_t>(width * height));
  const SIXELSTATUS status = sixel_encode(indexes.data(), width, height, 1, dither, output);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  return SIXEL_SUCCEEDED(status);
}

}  // namespace couteau
