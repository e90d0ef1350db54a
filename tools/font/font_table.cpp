// Build-time generator of the display's glyph table: reads a PSF1 console font with a Unicode
// table and writes, for every code page 437 byte, the 8x8 glyph of the character it stands for,
// as the rows of a C++ initializer. Usage: couteau_font_table FONT.psf.gz OUTPUT.inc

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cp437.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Code page 437 characters the console font lacks, or draws as another character (the double
// box lines as single ones, ▲ ▼ as arrows, most Greek letters as unrelated glyphs), drawn here.
struct OwnGlyph {
  // Key under which the drawing enters the glyph map. A character that no byte stands for would
  // simply never be looked up.
  char32_t character;
  // The eight literals of an entry join into one string with no separator, so the pixel at row r,
  // column c is character r * 8 + c. Each drawing therefore has to be exactly 64 characters long:
  // one missing or extra would shift every row after it.
  const char* rows;  // 8 rows of 8 pixels, '#' lit
};
// The order of the entries has no effect as long as each character appears once; were one
// repeated, the later drawing would win, since main assigns them in turn.
constexpr OwnGlyph kOwnGlyphs[] = {
    {U'►',
     "#......."
     "###....."
     "#####..."
     "#######."
     "#####..."
     "###....."
     "#......."
     "........"},
    {U'◄',
     "......#."
     "....###."
     "..#####."
     "#######."
     "..#####."
     "....###."
     "......#."
     "........"},
    {U'▲',
     "........"
     "........"
     "...#...."
     "..###..."
     ".#####.."
     "#######."
     "........"
     "........"},
    {U'▼',
     "........"
     "........"
     "#######."
     ".#####.."
     "..###..."
     "...#...."
     "........"
     "........"},
    {U'₧',
     "###....."
     "#..#.#.."
     "#..#####"
     "###..#.."
     "#....#.."
     "#....#.#"
     "#.....#."
     "........"},
    {U'⌐',
     "........"
     "........"
     "........"
     "#######."
     "##......"
     "##......"
     "........"
     "........"},
    {U'∞',
     "........"
     "........"
     ".##..##."
     "#..##..#"
     "#..##..#"
     ".##..##."
     "........"
     "........"},
    {U'∩',
     "........"
     "..####.."
     ".##..##."
     ".##..##."
     ".##..##."
     ".##..##."
     ".##..##."
     "........"},
    {U'≡',
     "........"
     ".######."
     "........"
     ".######."
     "........"
     ".######."
     "........"
     "........"},
    {U'╡',
     "...##..."
     "...##..."
     "...##..."
     "#####..."
     "...##..."
     "#####..."
     "...##..."
     "...##..."},
    {U'╢',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "####.##."
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╖',
     "........"
     "........"
     "........"
     "........"
     "#######."
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╕',
     "........"
     "........"
     "........"
     "#####..."
     "...##..."
     "#####..."
     "...##..."
     "...##..."},
    {U'╣',
     "..##.##."
     "..##.##."
     "..##.##."
     "####.##."
     ".....##."
     "####.##."
     "..##.##."
     "..##.##."},
    {U'║',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╗',
     "........"
     "........"
     "........"
     "#######."
     ".....##."
     "####.##."
     "..##.##."
     "..##.##."},
    {U'╝',
     "..##.##."
     "..##.##."
     "..##.##."
     "####.##."
     ".....##."
     "#######."
     "........"
     "........"},
    {U'╜',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "#######."
     "........"
     "........"
     "........"},
    {U'╛',
     "...##..."
     "...##..."
     "...##..."
     "#####..."
     "...##..."
     "#####..."
     "........"
     "........"},
    {U'╞',
     "...##..."
     "...##..."
     "...##..."
     "...#####"
     "...##..."
     "...#####"
     "...##..."
     "...##..."},
    {U'╟',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.###"
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╚',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.###"
     "..##...."
     "..######"
     "........"
     "........"},
    {U'╔',
     "........"
     "........"
     "........"
     "..######"
     "..##...."
     "..##.###"
     "..##.##."
     "..##.##."},
    {U'╩',
     "..##.##."
     "..##.##."
     "..##.##."
     "####.###"
     "........"
     "########"
     "........"
     "........"},
    {U'╦',
     "........"
     "........"
     "........"
     "########"
     "........"
     "####.###"
     "..##.##."
     "..##.##."},
    {U'╠',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.###"
     "..##...."
     "..##.###"
     "..##.##."
     "..##.##."},
    {U'═',
     "........"
     "........"
     "........"
     "########"
     "........"
     "########"
     "........"
     "........"},
    {U'╬',
     "..##.##."
     "..##.##."
     "..##.##."
     "####.###"
     "........"
     "####.###"
     "..##.##."
     "..##.##."},
    {U'╧',
     "...##..."
     "...##..."
     "...##..."
     "########"
     "........"
     "########"
     "........"
     "........"},
    {U'╨',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "########"
     "........"
     "........"
     "........"},
    {U'╤',
     "........"
     "........"
     "........"
     "########"
     "........"
     "########"
     "...##..."
     "...##..."},
    {U'╥',
     "........"
     "........"
     "........"
     "........"
     "########"
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╙',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "..######"
     "........"
     "........"
     "........"},
    {U'╘',
     "...##..."
     "...##..."
     "...##..."
     "...#####"
     "...##..."
     "...#####"
     "........"
     "........"},
    {U'╒',
     "........"
     "........"
     "........"
     "...#####"
     "...##..."
     "...#####"
     "...##..."
     "...##..."},
    {U'╓',
     "........"
     "........"
     "........"
     "........"
     "..######"
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╫',
     "..##.##."
     "..##.##."
     "..##.##."
     "..##.##."
     "########"
     "..##.##."
     "..##.##."
     "..##.##."},
    {U'╪',
     "...##..."
     "...##..."
     "...##..."
     "########"
     "...##..."
     "########"
     "...##..."
     "...##..."},
    {U'α',
     "........"
     "........"
     ".###.##."
     "##.###.."
     "##..#..."
     "##.###.."
     ".###.##."
     "........"},
    {U'Γ',
     "#######."
     "##...##."
     "##......"
     "##......"
     "##......"
     "##......"
     "##......"
     "........"},
    {U'π',
     "........"
     "#######."
     ".##.##.."
     ".##.##.."
     ".##.##.."
     ".##.##.."
     ".##.##.."
     "........"},
    {U'Σ',
     "#######."
     "##...##."
     ".##....."
     "..##...."
     ".##....."
     "##...##."
     "#######."
     "........"},
    {U'σ',
     "........"
     "........"
     ".######."
     "##.##..."
     "##.##..."
     "##.##..."
     ".###...."
     "........"},
    {U'τ',
     "........"
     ".###.##."
     "##.###.."
     "...##..."
     "...##..."
     "...##..."
     "...##..."
     "........"},
    {U'Φ',
     ".######."
     "...##..."
     "..####.."
     ".##..##."
     ".##..##."
     "..####.."
     "...##..."
     ".######."},
    {U'Θ',
     "..###..."
     ".##.##.."
     "##...##."
     "#######."
     "##...##."
     ".##.##.."
     "..###..."
     "........"},
    {U'Ω',
     "..###..."
     ".##.##.."
     "##...##."
     "##...##."
     ".##.##.."
     ".##.##.."
     "###.###."
     "........"},
    {U'δ',
     "...###.."
     "..##...."
     "...##..."
     "..#####."
     ".##..##."
     ".##..##."
     "..####.."
     "........"},
    {U'φ',
     "......##"
     ".....##."
     ".######."
     "##.##.##"
     "##.##.##"
     ".######."
     ".##....."
     "##......"},
    {U'ε',
     "..####.."
     ".##....."
     "##......"
     "######.."
     "##......"
     ".##....."
     "..####.."
     "........"},
};

// Packs a drawing into one byte per row, the leftmost pixel in the highest bit, the same layout as
// the font's own glyph bytes, so both kinds can share one map.
Glyph ownGlyph(const OwnGlyph& own) {
  // The braces zero the rows, which matters because the bits below are only ever ORed in.
  Glyph glyph{};
  for (std::size_t row = 0; row < glyph.size(); ++row) {
    for (std::size_t column = 0; column < 8; ++column) {
      if (own.rows[row * 8 + column] == '#') {
        // For the row "..##.##." columns 2, 3, 5 and 6 are lit: 0x20 | 0x10 | 0x04 | 0x02 gives
        // 0x36.
        glyph[row] |= static_cast<std::uint8_t>(0x80 >> column);
      }
    }
  }
  return glyph;
}

// Appends the whole decompressed content to `bytes` and returns true only if it was read to its
// end without error. On failure `bytes` may already hold a part of the content, so the caller must
// not use it. zlib also passes a file that is not gzip-compressed through unchanged, so a plain
// .psf works too.
bool readGz(const char* path, std::vector<std::uint8_t>& bytes) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  std::array<std::uint8_t, 4096> buffer;
  // Declared outside the loop because its last value tells the two ways of stopping apart: 0 at
  // the end of the data, negative on a read error.
  int count = 0;
  while ((count = gzread(file, buffer.data(), buffer.size())) > 0) {
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
  }
  // gzclose stands first so that the file is closed even when the read failed; with the operands
  // swapped, short-circuiting would skip it. Its result matters too, as it reports a stream that
  // stops before its end.
  return gzclose(file) == Z_OK && count == 0;
}

// PSF1: magic 36 04, a mode byte (1: 512 glyphs, 2: Unicode table, 4: the table has sequences),
// the glyph height in bytes, the glyphs, then per glyph little-endian UCS-2 characters ending
// with FFFF, sequences introduced by FFFE.
bool parsePsf1(const std::vector<std::uint8_t>& bytes,
               std::map<char32_t, Glyph>& glyphs,
               std::string& error) {
  // The size test has to come first: it guards the reads of the four header bytes here and just
  // below.
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) {
    error = "not a PSF1 font";
    return false;
  }
  const int mode = bytes[2];
  const std::size_t height = bytes[3];
  const std::size_t count = (mode & 0x01) != 0 ? 512 : 256;
  // A Glyph holds exactly 8 bytes and the copy below writes `height` of them, so any other height
  // must be turned away before the loop.
  if (height != 8) {
    error = "glyphs are not 8 pixels high";
    return false;
  }
  // Either bit is taken as the sign of a table, since the loop below copes with sequences whether
  // or not the mode announces them.
  if ((mode & 0x06) == 0) {
    error = "no Unicode table";
    return false;
  }
  // The table starts right after the header and the bitmaps: at byte 4 + 256 * 8 = 2052, or at
  // 4100 for 512 glyphs.
  std::size_t at = 4 + count * height;
  // Reads one table entry and moves `at` past it. With fewer than two bytes left it returns false
  // and changes neither `value` nor `at`.
  auto next = [&](std::uint16_t& value) {
    if (at + 2 > bytes.size()) {
      return false;
    }
    // Low byte first: the bytes 41 00 give 0x0041, and B2 25 give 0x25B2.
    value = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return true;
  };
  // The table has no index: its lists come in glyph order, so `at` must run on from one glyph to
  // the next and each list be read up to its terminator, even where nothing in it is kept.
  for (std::size_t index = 0; index < count; ++index) {
    Glyph glyph;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(4 + index * height), height,
                glyph.begin());
    // Reset for each glyph, as a sequence reaches no further than the end of its own list.
    bool inSequence = false;
    std::uint16_t value = 0;
    // The test comes after the read because a list may be empty, holding only its FFFF terminator;
    // that glyph then adds nothing to the map.
    do {
      if (!next(value)) {
        error = "truncated Unicode table";
        return false;
      }
      // Once set, the flag drops everything up to the terminator, as a sequence describes several
      // characters combined and not one. The list 0041 FFFE 0041 0301 FFFF thus maps U+0041 alone.
      if (value == 0xFFFE) {
        inSequence = true;
      } else if (value != 0xFFFF && !inSequence) {
        // emplace leaves an existing entry alone, so when two glyphs claim the same character the
        // first in the font is kept.
        glyphs.emplace(value, glyph);
      }
    } while (value != 0xFFFF);
  }
  return true;
}

}  // namespace

// Exits with 2 on wrong usage, 1 on any failure and 0 on success. The output is opened only once
// the whole table is built, so an unreadable font or a missing glyph leaves an earlier output file
// as it was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: couteau_font_table FONT.psf.gz OUTPUT.inc\n";
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  if (!readGz(argv[1], bytes)) {
    std::cerr << "couteau_font_table: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::map<char32_t, Glyph> glyphs;
  std::string error;
  if (!parsePsf1(bytes, glyphs, error)) {
    std::cerr << "couteau_font_table: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  for (const OwnGlyph& own : kOwnGlyphs) {
    // Unlike the emplace used for the font, this replaces an entry already present, which is what
    // lets a drawing override the font's version of a character.
    glyphs.insert_or_assign(own.character, ownGlyph(own));
  }

  std::string table;
  // Cleared instead of returning at the first gap, so that one run names every missing glyph.
  bool complete = true;
  // An int, because an 8-bit counter would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const char32_t character = couteau::unicodeOf(static_cast<std::uint8_t>(code));
    Glyph glyph{};
    // Bytes 00 and 20 stay blank from the zeroed glyph and are not looked up, so the font need not
    // have a glyph for them.
    if (code != 0x00 && code != 0x20) {
      const auto found = glyphs.find(character);
      if (found == glyphs.end()) {
        std::fprintf(stderr, "couteau_font_table: no glyph for byte %02X (U+%04X)\n", code,
                     static_cast<unsigned>(character));
        complete = false;
        // Skipping the row would put the later ones at the wrong index, since a row's position is
        // its byte code; `complete` keeps such a table from being written.
        continue;
      }
      glyph = found->second;
    }
    // A row takes 57 characters and the terminating null, well within the buffer. The drawing of ►
    // comes out as {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}.
    char line[96];
    std::snprintf(line, sizeof line,
                  "{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},  // %02X\n",
                  glyph[0], glyph[1], glyph[2], glyph[3], glyph[4], glyph[5], glyph[6], glyph[7],
                  code);
    table += line;
  }
  if (!complete) {
    return 1;
  }
  // Binary mode keeps the line ends as a bare \n on every platform, so the same font gives the
  // same bytes.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << table;
  // Closed before the test because buffered text may reach the disk only now; a failure to open,
  // write or flush then shows in the one check below.
  out.close();
  if (!out) {
    std::cerr << "couteau_font_table: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
