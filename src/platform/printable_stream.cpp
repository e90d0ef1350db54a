#include "printable_stream.h"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "cp437.h"

namespace couteau {

// Holds what is written until the stream is flushed (at every write to the standard error,
// which is unit-buffered), then passes it on printable. Any thread may write, as to the standard
// streams themselves.
class PrintableStream::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::streambuf* out) : out_(out) {}
  // What stays held is a character cut short for good: it shows as '?'.
  ~Buffer() override { write(printableLines(held_)); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::streambuf* out() const { return out_; }

 protected:
  int_type overflow(int_type c) override {
    const std::lock_guard<std::mutex> locked(lock_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      held_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    const std::lock_guard<std::mutex> locked(lock_);
    held_.append(text, static_cast<std::size_t>(count));
    return count;
  }

  int sync() override {
    const std::lock_guard<std::mutex> locked(lock_);
    // A character cut short waits for its last bytes, which the next write brings.
    std::size_t cut = held_.size();
    for (std::size_t at = held_.size() - std::min<std::size_t>(held_.size(), 3); at < held_.size();
         ++at) {
      if (decodeUtf8(std::string_view(held_).substr(at)).incomplete) {
        cut = at;
        break;
      }
    }
    const std::string shown = printableLines(std::string_view(held_).substr(0, cut));
    held_.erase(0, cut);
    write(shown);
    return out_->pubsync();
  }

 private:
  void write(const std::string& text) {
    out_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
  }

  std::streambuf* out_;
  std::mutex lock_;
  std::string held_;
};

PrintableStream::PrintableStream(std::ostream& stream)
    : stream_(stream), buffer_(std::make_unique<Buffer>(stream.rdbuf())) {
  stream_.rdbuf(buffer_.get());
}

PrintableStream::~PrintableStream() {
  stream_.flush();
  stream_.rdbuf(buffer_->out());
}

}  // namespace couteau
