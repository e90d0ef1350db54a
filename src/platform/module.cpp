#include "module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "installed_folder.h"
#include "language.h"
#include "system_errors.h"

namespace couteau {

namespace {

// Exactly count bytes at offset, or false.
bool readAt(int fd, void* into, std::size_t count, std::uint64_t offset) {
  return ::pread(fd, into, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

// Where length bytes from offset end, held at the largest number rather than wrapped round:
// the numbers come from the file.
std::uint64_t endOf(std::uint64_t offset, std::uint64_t length) {
  return offset > UINT64_MAX - length ? UINT64_MAX : offset + length;
}

// moduleFileProblem on the open file.
std::string elfFileProblem(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    return systemErrorText(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    // TRANSLATORS: what is wrong with a module of the program (a .so file), after its name.
    return translated("not a regular file");
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ElfW(Ehdr) header{};
  const std::size_t present = std::min<std::uint64_t>(size, sizeof header);
  if (!readAt(fd, &header, present, 0)) {
    return translated("cannot be read");
  }
  if (std::memcmp(header.e_ident, ELFMAG, std::min<std::size_t>(present, SELFMAG)) != 0) {
    return translated("not an ELF file");
  }
  const auto cutShort = [&](std::uint64_t needed) {
    // TRANSLATORS: a module's file cut short: its size, then the size its headers tell.
    return translatedCount("cut short: {count} bytes where its headers need {needed}",
                           "cut short: {count} bytes where its headers need {needed}", size,
                           {{"needed", std::to_string(needed)}});
  };
  if (present < sizeof header) {
    return cutShort(sizeof header);
  }
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
      header.e_phentsize != sizeof(ElfW(Phdr)) ||
      (header.e_shnum != 0 && header.e_shentsize != sizeof(ElfW(Shdr)))) {
    return translated("not an ELF file of this machine's word size");
  }
  // dlopen maps every loaded segment as the program headers place it in the file: a page of
  // it past the end of a file cut short kills the program with SIGBUS at the first touch.
  // Counts and entry sizes are 16-bit numbers: their products cannot overflow.
  std::uint64_t needed =
      std::max(endOf(header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize),
               endOf(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize));
  if (needed > size) {
    return cutShort(needed);
  }
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!readAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
    return translated("cannot be read");
  }
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type == PT_LOAD) {
      needed = std::max(needed, endOf(segment.p_offset, segment.p_filesz));
    }
  }
  return needed > size ? cutShort(needed) : std::string();
}

}  // namespace

std::string moduleFileProblem(const std::string& path) {
  // Without blocking: a FIFO planted in the module's place is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return systemErrorText(errno);
  }
  std::string problem = elfFileProblem(fd);
  ::close(fd);
  return problem;
}

void* moduleEntry(const std::string& name, const char* symbol, std::string& error) {
  const std::filesystem::path folder = installedFolder(COUTEAU_MODULE_DIR, error);
  if (folder.empty()) {
    return nullptr;
  }
  const std::string path = (folder / ("couteau_" + name + ".so")).string();
  if (const std::string problem = moduleFileProblem(path); !problem.empty()) {
    error = path + ": " + problem;
    return nullptr;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    error = dlerror();
    return nullptr;
  }
  void* entry = dlsym(module, symbol);
  if (entry == nullptr) {
    error = dlerror();
  }
  return entry;
}

}  // namespace couteau
