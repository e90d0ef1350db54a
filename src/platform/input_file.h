#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace couteau {

// What a file read as input may be: only a regular file, or also a pipe or a device, as a file
// named on the command line may be (couteau analyse <(...)); or that, a named pipe being opened
// only once a writer opens it too, as the key file of a headless run is, whose writer may be
// started after the program.
enum class InputKind { Regular, Stream, AwaitedStream };

// The whole of the file at the path, or none with errno set: when it cannot be opened or read,
// EINVAL for anything but a regular file when only one is taken, EFBIG for more than
// `largestBytes`, of which no more than one byte past the bound is read. Opening waits only for
// an AwaitedStream: otherwise a named pipe with no writer when it is opened reads as empty at
// once, a writer that comes later being one that might never come. A pipe with a writer, as
// that of a process substitution always has, is read until its last writer closes it, waiting
// in poll, not spinning, while it sends nothing.
std::optional<std::string> readInputFile(const std::filesystem::path& path,
                                         std::size_t largestBytes,
                                         InputKind kind);

// The rest of standard input, read as readInputFile reads a file, to the same bound.
std::optional<std::string> readStandardInput(std::size_t largestBytes);

}  // namespace couteau
