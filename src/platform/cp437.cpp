#include "cp437.h"

#include <array>
#include <cstdio>
#include <limits>
#include <utility>

namespace couteau {

namespace {

// The characters of code page 437, by byte. 0x00 stays NUL; 0x01 to 0x1F and 0x7F are the
// graphic forms the display shows for those bytes.
constexpr std::array<char32_t, 256> kUnicode = {
    // 0x00
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //  ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑↓→←∟↔▲▼
    // 0x20 to 0x7E: ASCII
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // ⌂
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿⌐¬½¼¡«»
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪┘┌█▄▌▐▀
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // °∙·√ⁿ²■ and NBSP
};

// Look-alikes typed for the characters of 0xE1, 0xE6 and 0xEA.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 3> kAliases = {{
    {0x03B2, 0xE1},  // β
    {0x03BC, 0xE6},  // μ
    {0x2126, 0xEA},  // Ω (ohm sign)
}};

constexpr std::array<std::pair<char32_t, std::string_view>, 18> kTypographic = {{
    {0x2010, "-"},    // hyphen
    {0x2011, "-"},    // non-breaking hyphen
    {0x2012, "-"},    // figure dash
    {0x2013, "-"},    // en dash
    {0x2014, "-"},    // em dash
    {0x2015, "-"},    // horizontal bar
    {0x2212, "-"},    // minus sign
    {0x2018, "'"},    // left single quote
    {0x2019, "'"},    // right single quote, apostrophe
    {0x201A, "'"},    // low single quote
    {0x2032, "'"},    // prime
    {0x201C, "\""},   // left double quote
    {0x201D, "\""},   // right double quote
    {0x201E, "\""},   // low double quote
    {0x2033, "\""},   // double prime
    {0x2026, "..."},  // ellipsis
    {0x2009, " "},    // thin space
    {0x202F, " "},    // narrow no-break space
}};

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
  const auto put = [&](char32_t bits) { out += static_cast<char>(bits); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

namespace {

// The characters that reorder the text around them (the embeddings, overrides and isolates of
// bidirectional text, and the marks): a name holding one can show as another, so they are
// escaped as the controls are.
bool reordersText(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F || c == 0x061C;
}

// What message and table show of a text: at most `characters` of it, quoted or not.
std::string escapedText(std::string_view text, std::size_t characters, bool quoted) {
  std::string shown = quoted ? "\"" : "";
  for (std::size_t count = 0; !text.empty(); ++count) {
    if (count == characters) {
      shown += "...";
      break;
    }
    const Utf8Step step = decodeUtf8(text);
    const char32_t c = step.character.value_or(U'?');
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || reordersText(c)) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c));
      shown += escaped.data();
    } else if (!step.character) {
      shown += '?';
    } else {
      if (quoted && (c == '"' || c == '\\')) {
        shown += '\\';
      }
      shown += text.substr(0, step.length);
    }
    text.remove_prefix(step.length);
  }
  return quoted ? shown + "\"" : shown;
}

}  // namespace

std::optional<std::uint8_t> cp437Byte(char32_t character) {
  // Control characters stand for their own byte, as in the texts sent to the printer.
  if (character < 0x80) {
    return static_cast<std::uint8_t>(character);
  }
  for (std::size_t code = 1; code < kUnicode.size(); ++code) {
    if (kUnicode[code] == character) {
      return static_cast<std::uint8_t>(code);
    }
  }
  for (const auto& [alias, code] : kAliases) {
    if (alias == character) {
      return code;
    }
  }
  return std::nullopt;
}

std::string typedCp437(char32_t character) {
  if (character < 0x20 || character == 0x7F) {
    return {};
  }
  if (const std::optional<std::uint8_t> code = cp437Byte(character)) {
    return std::string(1, static_cast<char>(*code));
  }
  for (const auto& [typographic, nearest] : kTypographic) {
    if (typographic == character) {
      return std::string(nearest);
    }
  }
  return {};
}

char32_t unicodeOf(std::uint8_t code) {
  return kUnicode[code];
}

Utf8Step decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return {1, lead};
  }
  std::size_t count = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    count = 1;
    value = lead & 0x1Fu;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 2;
    value = lead & 0x0Fu;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 3;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return {1, std::nullopt};
  }
  for (std::size_t i = 1; i <= count; ++i) {
    if (i >= text.size()) {
      return {i, std::nullopt, true};
    }
    if ((byte(i) & 0xC0) != 0x80) {
      return {i, std::nullopt};
    }
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {count + 1, std::nullopt};
  }
  return {count + 1, value};
}

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Step step = decodeUtf8(utf8);
    const std::optional<std::uint8_t> code =
        step.character ? cp437Byte(*step.character) : std::optional<std::uint8_t>();
    out += code ? static_cast<char>(*code) : '?';
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::string utf8(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size());
  for (const char c : cp437Text) {
    appendUtf8(out, unicodeOf(static_cast<std::uint8_t>(c)));
  }
  return out;
}

std::string printableText(std::string_view text) {
  return escapedText(text, std::numeric_limits<std::size_t>::max(), false);
}

std::string printableLines(std::string_view text) {
  std::string shown;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    shown += printableText(text.substr(0, end)) + '\n';
    text.remove_prefix(end + 1);
  }
  return shown + printableText(text);
}

std::string shownText(std::string_view text) {
  // A bad text may be as long as its line: a message shows its start.
  return escapedText(text, 40, true);
}

}  // namespace couteau
