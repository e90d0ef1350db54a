/*
 * Joins PDF documents into one by incremental updates: the first is returned whole, and each later
 * one becomes a piece of text to append after what was returned before. parse finds the objects
 * through the cross-reference table, renumber gives them numbers not yet used, and add writes them
 * with a new page tree, table and trailer. The offsets written count from the start of the whole
 * document, so the pieces must be stored unaltered and in the order of the calls. Input that does
 * not have the expected form ends in malformed, which throws.
 */
#include "pdf_document.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

#include "language.h"

namespace couteau {

namespace {

// The reason, in the texts' language, is what of the document is not as the pages need it.
[[noreturn]] void malformed(const std::string& reason) {
  // TRANSLATORS: a PDF file that --printer pdf:FILE would add the bulletin's pages to.
  throw std::runtime_error(
      translated("not a PDF document the pages can be added from: {reason}", {{"reason", reason}}));
}

// The white space of PDF, which includes the null byte.
bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
  return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

bool isRegular(char c) {
  return !isSpace(c) && !isDelimiter(c);
}

// Digits only: an empty token, a sign or a decimal point makes it false.
bool isInteger(std::string_view token) {
  return !token.empty() &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int toInteger(std::string_view token) {
  if (!isInteger(token)) {
    malformed(translated("a number expected, '{token}' found", {{"token", std::string(token)}}));
  }
  long long value = 0;
  for (const char digit : token) {
    value = value * 10 + (digit - '0');
    // Tested after each digit, so value cannot overflow the long long however long the token is.
    if (value > std::numeric_limits<int>::max()) {
      malformed(translated("a number too large"));
    }
  }
  return static_cast<int>(value);
}

// The text between PDF tokens, read one token at a time.
class Tokens {
 public:
  // Holds a view and not a copy; the text must outlive the reader and the tokens it returns.
  explicit Tokens(std::string_view text, std::size_t from = 0) : text_(text), next_(from) {}

  std::size_t offset() const { return next_; }

  void skipSpace() {
    while (next_ < text_.size() && isSpace(text_[next_])) {
      ++next_;
    }
  }

  // The next word or number; empty at a delimiter or at the end.
  std::string_view regular() {
    skipSpace();
    const std::size_t start = next_;
    while (next_ < text_.size() && isRegular(text_[next_])) {
      ++next_;
    }
    // A delimiter is not stepped over, so calling again there gives an empty token again.
    return text_.substr(start, next_ - start);
  }

  // The next run of bytes that holds no object number: spaces, a delimiter with what it
  // encloses (a string, a comment, a name) or one word.
  std::string_view other() {
    // Must not be called at the end, since a byte is read unchecked. It takes at least one byte
    // and drops none, so the tokens put together give the text back unchanged.
    const std::size_t start = next_;
    const char c = text_[next_++];
    if (isSpace(c)) {
      while (next_ < text_.size() && isSpace(text_[next_])) {
        ++next_;
      }
    } else if (c == '%') {
      while (next_ < text_.size() && text_[next_] != '\n' && text_[next_] != '\r') {
        ++next_;
      }
    } else if (c == '(') {
      // Parentheses nest inside a string and a backslash takes away the next one's meaning, so
      // "(a\)b)" is one token and digits in it are never seen as object numbers.
      for (int depth = 1; depth > 0 && next_ < text_.size(); ++next_) {
        if (text_[next_] == '\\') {
          ++next_;
        } else if (text_[next_] == '(') {
          ++depth;
        } else if (text_[next_] == ')') {
          --depth;
        }
      }
    } else if (c == '<' && next_ < text_.size() && text_[next_] != '<') {
      while (next_ < text_.size() && text_[next_] != '>') {
        ++next_;
      }
      ++next_;
    } else if (c == '/' || isRegular(c)) {
      while (next_ < text_.size() && isRegular(text_[next_])) {
        ++next_;
      }
    } else if ((c == '<' || c == '>') && next_ < text_.size() && text_[next_] == c) {
      ++next_;
    }
    // An unclosed string, or a backslash as the last byte, can carry the position past the end.
    next_ = std::min(next_, text_.size());
    return text_.substr(start, next_ - start);
  }

  bool atEnd() const { return next_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t next_;
};

// Whether the integer that ends at `from` is an object number: followed by "0 R" or "0 obj".
bool numbersAnObject(std::string_view text, std::size_t from) {
  // A reader of its own looks ahead, so the caller's position stays. In "/Length 12 0 R" the 12
  // passes; in "/Count 12 /Kids" it does not.
  Tokens ahead(text, from);
  if (ahead.regular() != "0") {
    return false;
  }
  const std::string_view word = ahead.regular();
  return word == "R" || word == "obj";
}

// The object's text with every object number changed through `renumbered`; the stream data
// after the "stream" keyword is copied as it stands.
std::string renumber(std::string_view object, const std::map<int, int>& renumbered) {
  std::string out;
  Tokens tokens(object);
  while (!tokens.atEnd()) {
    const std::size_t start = tokens.offset();
    const std::string_view token = tokens.other();
    // Stream data is arbitrary bytes, where a chance "5 0 R" must not be changed.
    if (token == "stream") {
      out.append(object.substr(start));
      break;
    }
    // In "12 0 R" only the 12 is replaced; the 0 is followed by R and is copied.
    if (isInteger(token) && numbersAnObject(object, tokens.offset())) {
      const auto found = renumbered.find(toInteger(token));
      if (found == renumbered.end()) {
        malformed(translated("object {number} is referred to but not added",
                             {{"number", std::string(token)}}));
      }
      out += std::to_string(found->second);
    } else {
      out.append(token);
    }
  }
  return out;
}

// The number after a key in a dictionary's text ("/Root 20 0 R" gives 20).
int numberAfter(std::string_view text, std::string_view key) {
  // The first occurrence of the key counts.
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) {
    // TRANSLATORS: {key} is a key of a PDF dictionary (/Root, /Size).
    malformed(translated("{key} missing", {{"key", std::string(key)}}));
  }
  Tokens tokens(text, at + key.size());
  return toInteger(tokens.regular());
}

// A document's objects by number, each as the bytes from its start to the next object's or
// the cross-reference table's, with its trailer.
struct Parsed {
  // Views into the bytes given to parse, valid only as long as those are.
  std::map<int, std::string_view> objects;
  std::vector<int> inFileOrder;
  std::string_view trailer;
  std::size_t xref = 0;
};

Parsed parse(std::string_view pdf) {
  Parsed parsed;
  const std::size_t startxref = pdf.rfind("startxref");
  if (startxref == std::string_view::npos) {
    malformed(translated("no startxref"));
  }
  // The 9 steps over the word "startxref" itself, to the offset written after it.
  Tokens tail(pdf, startxref + 9);
  parsed.xref = static_cast<std::size_t>(toInteger(tail.regular()));
  Tokens table(pdf, parsed.xref);
  if (table.regular() != "xref") {
    malformed(translated("no cross-reference table"));
  }
  // Sorted by offset, since an object's end is known only from where the next one starts.
  std::map<std::size_t, int> byOffset;
  // Each section starts with its first number and its count: "3 2" is followed by the entries of
  // objects 3 and 4. A table cut short gives an empty word, which toInteger refuses, so the loop
  // ends.
  for (std::string_view word = table.regular(); word != "trailer"; word = table.regular()) {
    const int first = toInteger(word);
    const int count = toInteger(table.regular());
    for (int i = 0; i < count; ++i) {
      const int offset = toInteger(table.regular());
      // Skips the generation number. Entries marked other than "n" are free and hold no object.
      table.regular();
      if (table.regular() == "n") {
        byOffset[static_cast<std::size_t>(offset)] = first + i;
      }
    }
  }
  parsed.trailer = pdf.substr(table.offset(), startxref - table.offset());
  for (auto it = byOffset.begin(); it != byOffset.end(); ++it) {
    const auto next = std::next(it);
    const std::size_t end = next == byOffset.end() ? parsed.xref : next->first;
    // The offsets are in rising order, so only the last object can fail this, by starting at or
    // after the table.
    if (it->first >= end) {
      malformed(translated("objects out of place"));
    }
    parsed.objects[it->second] = pdf.substr(it->first, end - it->first);
    parsed.inFileOrder.push_back(it->second);
  }
  return parsed;
}

std::string_view objectOf(const Parsed& parsed, int number) {
  const auto found = parsed.objects.find(number);
  if (found == parsed.objects.end()) {
    malformed(translated("object {number} missing", {{"number", std::to_string(number)}}));
  }
  return found->second;
}

// The page objects a page tree's /Kids names.
std::vector<int> kidsOf(std::string_view pageTree) {
  const std::size_t kids = pageTree.find("/Kids");
  const std::size_t open = pageTree.find('[', kids);
  const std::size_t close = pageTree.find(']', open);
  if (kids == std::string_view::npos || open == std::string_view::npos ||
      close == std::string_view::npos) {
    malformed(translated("a page tree without its /Kids"));
  }
  std::vector<int> pages;
  // Each reference is three words, "7 0 R", of which the first is kept. The closing bracket is cut
  // off, so an empty word marks the end of the list.
  Tokens tokens(pageTree.substr(open + 1, close - open - 1));
  for (std::string_view word = tokens.regular(); !word.empty(); word = tokens.regular()) {
    pages.push_back(toInteger(word));
    tokens.regular();
    tokens.regular();
  }
  return pages;
}

// Readers find entries by position, so each must be exactly 20 bytes, the space before the line
// break included.
std::string xrefEntry(std::size_t offset) {
  char entry[24];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
  return entry;
}

}  // namespace

std::string PdfDocument::add(std::string_view onePage) {
  const Parsed parsed = parse(onePage);
  const int catalog = numberAfter(parsed.trailer, "/Root");
  const int info = numberAfter(parsed.trailer, "/Info");
  const int pageTree = numberAfter(objectOf(parsed, catalog), "/Pages");
  const std::vector<int> kids = kidsOf(objectOf(parsed, pageTree));
  // The first document keeps its own numbers; its catalog, info and page tree serve all the pages
  // added later.
  if (pages_.empty()) {
    size_ = numberAfter(parsed.trailer, "/Size");
    catalog_ = catalog;
    info_ = info;
    pageTree_ = pageTree;
    pages_ = kids;
    lastXref_ = parsed.xref;
    length_ = onePage.size();
    return std::string(onePage);
  }

  // The added page tree maps to the first one, so the /Parent of each new page points to the tree
  // that will list it.
  std::map<int, int> renumbered{{pageTree, pageTree_}};
  int next = size_;
  // All numbers are given out before any text is changed, as an object may refer to a later one.
  // With size_ at 21, three objects become 21, 22 and 23, and next ends at 24.
  for (const int number : parsed.inFileOrder) {
    if (number != catalog && number != info && number != pageTree) {
      renumbered[number] = next++;
    }
  }
  std::string update;
  std::vector<std::size_t> offsets;
  for (const int number : parsed.inFileOrder) {
    if (number != catalog && number != info && number != pageTree) {
      offsets.push_back(length_ + update.size());
      // A reference to an object left out, such as the added catalog, throws here, before any
      // member has changed.
      update += renumber(parsed.objects.at(number), renumbered);
    }
  }
  for (const int kid : kids) {
    pages_.push_back(renumbered.at(kid));
  }
  const std::size_t pageTreeOffset = length_ + update.size();
  // The page tree is written again under its old number with every page so far; readers take the
  // newest version, so the catalog need not change.
  update += std::to_string(pageTree_) + " 0 obj\n<< /Type /Pages\n   /Kids [";
  for (const int page : pages_) {
    update.append(" ").append(std::to_string(page)).append(" 0 R");
  }
  update += " ]\n   /Count " + std::to_string(pages_.size()) + "\n>>\nendobj\n";

  const std::size_t xref = length_ + update.size();
  // Two sections: the page tree alone, then the new objects, whose numbers run on from size_
  // without a gap.
  update += "xref\n" + std::to_string(pageTree_) + " 1\n" + xrefEntry(pageTreeOffset);
  update += std::to_string(size_) + " " + std::to_string(offsets.size()) + "\n";
  for (const std::size_t offset : offsets) {
    update += xrefEntry(offset);
  }
  // /Prev leads to the previous table, where the objects not written again are found.
  update += "trailer\n<< /Size " + std::to_string(next) + "\n   /Root " + std::to_string(catalog_) +
            " 0 R\n   /Info " + std::to_string(info_) + " 0 R\n   /Prev " +
            std::to_string(lastXref_) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // Kept for the next add, which continues from this update's numbers, table and length.
  size_ = next;
  lastXref_ = xref;
  length_ += update.size();
  return update;
}

}  // namespace couteau
