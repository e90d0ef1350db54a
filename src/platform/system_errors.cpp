/*
 * Gives the text of a system error in the program's language, alone or as the message of an error
 * category. Code that throws std::system_error with systemErrors() gets its message from
 * systemErrorText, so both ways say the same thing for the same errno value.
 */
#include "system_errors.h"

#include <cerrno>
#include <cstring>

#include "language.h"

namespace couteau {

// Takes an errno value. Those listed go through the program's own translations; to add one, give
// it a case here, or it falls to the C library's text.
std::string systemErrorText(int code) {
  switch (code) {
    case EPERM:
      // TRANSLATORS: what the system says of a file or a device, after its name
      // ("journal.jsonl: Permission denied"), as the system's own translations say it.
      return translated("Operation not permitted");
    case ENOENT:
      return translated("No such file or directory");
    case EIO:
      return translated("Input/output error");
    case ENXIO:
      return translated("No such device or address");
    case EAGAIN:
      return translated("Resource temporarily unavailable");
    case ENOMEM:
      return translated("Cannot allocate memory");
    case EACCES:
      return translated("Permission denied");
    case EBUSY:
      return translated("Device or resource busy");
    case EEXIST:
      return translated("File exists");
    case EXDEV:
      return translated("Invalid cross-device link");
    case ENODEV:
      return translated("No such device");
    case ENOTDIR:
      return translated("Not a directory");
    case EISDIR:
      return translated("Is a directory");
    case EINVAL:
      return translated("Invalid argument");
    case ENFILE:
      return translated("Too many open files in system");
    case EMFILE:
      return translated("Too many open files");
    case ETXTBSY:
      return translated("Text file busy");
    case EFBIG:
      return translated("File too large");
    case ENOSPC:
      return translated("No space left on device");
    case EROFS:
      return translated("Read-only file system");
    case EMLINK:
      return translated("Too many links");
    case EPIPE:
      return translated("Broken pipe");
    case ENAMETOOLONG:
      return translated("File name too long");
    case ELOOP:
      return translated("Too many levels of symbolic links");
    case ENOTEMPTY:
      return translated("Directory not empty");
    case EDQUOT:
      return translated("Disk quota exceeded");
    case EOPNOTSUPP:
      return translated("Operation not supported");
    case ETIMEDOUT:
      return translated("Connection timed out");
    default:
      // The C library's wording, which follows its own locale and not translated().
      return std::strerror(code);
  }
}

namespace {

class SystemErrors : public std::error_category {
 public:
  const char* name() const noexcept override { return "system"; }
  std::string message(int code) const override { return systemErrorText(code); }
  // Maps each code to the generic category, so that an error thrown with EACCES still compares
  // equal to std::errc::permission_denied. The inherited version would keep it in this category,
  // and such comparisons would be false.
  std::error_condition default_error_condition(int code) const noexcept override {
    return {code, std::generic_category()};
  }
};

}  // namespace

const std::error_category& systemErrors() {
  // Categories are compared by address, so there must be a single object; it is built at the first
  // call.
  static const SystemErrors category;
  return category;
}

}  // namespace couteau
