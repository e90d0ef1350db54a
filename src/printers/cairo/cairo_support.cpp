/*
 * Connects cairo to a std::string for its output and to FreeType for its fonts.
 */
#include "cairo_support.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace couteau {

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_font_face_t* fontFaceFromFile(const char* path, const char* family) {
  static FT_Library library = nullptr;
  FT_Face face = nullptr;
  // FreeType is set up at the first call and kept for later ones.
  if ((library != nullptr || FT_Init_FreeType(&library) == 0) &&
      FT_New_Face(library, path, 0, &face) == 0) {
    // Cairo goes on using the FT_Face, so it must not be released while the font face lives.
    return cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace couteau
