#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grey_picture.h"
#include "terminal_frontend.h"

namespace couteau {

// The greys of a sixel picture: the sixteen colour registers that every sixel terminal has.
constexpr int kSixelGreys = 16;

// A picture shown in the terminal of standard output below what is there, as the shell's
// other programs print. The terminal is asked what it shows as soon as this is made, and its
// answers are read by area(), so that the picture is worked out meanwhile; until then the
// terminal does not echo what comes in, and a signal that ends the program gives it its modes
// back first.
class PictureTerminal {
 public:
  // nullptr when standard input or output is not a terminal. Unless told braille, it asks the
  // terminal whether it shows sixel images and how large its cells are.
  static std::unique_ptr<PictureTerminal> open(TerminalGraphics graphics);
  virtual ~PictureTerminal() = default;

  struct Area {
    bool sixel = false;
    int columns = 0;
    int rows = 0;
    int cellWidthPx = 0;
    int cellHeightPx = 0;
  };
  // What the terminal answered, within 1 s of the opening; the keys typed meanwhile are
  // dropped.
  virtual Area area() = 0;
  // The picture as a sixel image, then the lines of text; false when the sixel module cannot
  // encode it.
  virtual bool showSixel(const GreyPicture& picture, const std::vector<std::string>& lines) = 0;
  // Lines of text, braille pictures among them.
  virtual void showLines(const std::vector<std::string>& lines) = 0;
};

// The picture scaled down to fit within widthPx by heightPx pixels whose height is aspect
// times their width, its proportions kept, each new pixel the mean of the old ones it covers.
GreyPicture fitted(const GreyPicture& picture, int widthPx, int heightPx, double aspect = 1);

// The picture as lines of braille characters (UTF-8), each of 2x4 dots, each dot a pixel, lit
// where its grey passes the threshold of an ordered dither.
std::vector<std::string> brailleLines(const GreyPicture& picture);

// The picture as a sixel image in kSixelGreys greys, ordered-dithered, from the sixel module;
// empty when the module cannot be loaded or fails.
std::string greySixel(const GreyPicture& picture);

// The sixel module's entry point: each pixel the index of its grey, 0 black to
// kSixelGreys - 1 white.
extern "C" bool couteau_encode_grey_sixel(const std::uint8_t* indexes,
                                          int width,
                                          int height,
                                          std::string& sixel);

}  // namespace couteau
