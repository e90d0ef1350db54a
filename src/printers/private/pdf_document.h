#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace couteau {

// A PDF document that grows one page at a time without the earlier pages being made again:
// the first page's document is kept as it was rendered, and each later one is added as an
// incremental update holding that page's objects, renumbered after those already there, and
// the page tree with one more page. The file is whole after every addition.
class PdfDocument {
 public:
  // The bytes to write after those returned so far to add the one page of `onePage`, a
  // document as the PDF renderer writes it (a cross-reference table, uncompressed objects).
  // Throws std::runtime_error when it is not such a document.
  std::string add(std::string_view onePage);

 private:
  std::size_t length_ = 0;  // bytes returned so far
  std::size_t lastXref_ = 0;
  int size_ = 0;  // object numbers in use, 0 included
  int pageTree_ = 0;
  int catalog_ = 0;
  int info_ = 0;
  std::vector<int> pages_;
};

}  // namespace couteau
