#pragma once

#include <cairo.h>

namespace couteau {

// A cairo write function that appends the document's bytes to the std::string given as closure.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length);

// The face of a font file, read without fontconfig, whose caches outlive the run; the toy face
// of the family when the file cannot be read. Callers keep it for the run: cairo may hold on to
// it in its caches.
cairo_font_face_t* fontFaceFromFile(const char* path, const char* family);

}  // namespace couteau
