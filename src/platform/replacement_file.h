#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace couteau {

// The file a path names once its symbolic links are followed, even a link to a file not there
// yet; throws std::system_error (ELOOP) on a loop.
std::filesystem::path linkTarget(const std::filesystem::path& path);

// Whether a device or a pipe stands at the path (its links followed): such a path is written
// straight into, never replaced.
bool writtenStraightInto(const std::filesystem::path& path);

// How an output file is written: replaced whole (a ReplacementFile, which only a regular file
// can be), or streamed into (which a device or a pipe can also take).
enum class OutputKind { Replaced, Streamed };

// A file no output may be (the journal, its draft), with what it is as an output's problem:
// "it is the journal".
struct KeptFile {
  std::filesystem::path path;
  std::string what;
};

// While it lives, no output may be one of its files, by whatever path the output names it: the
// same file where it is there (through a link, another name, a hard link), else the same place
// once links are followed, where the output would make it. The program holds one for its run.
class KeptFilesScope {
 public:
  explicit KeptFilesScope(std::vector<KeptFile> files);
  ~KeptFilesScope();
  KeptFilesScope(const KeptFilesScope&) = delete;
  KeptFilesScope& operator=(const KeptFilesScope&) = delete;

 private:
  std::vector<KeptFile> files_;
  const std::vector<KeptFile>* previous_;
};

// What of the files kept the path is, as an output's problem; empty when it is none of them.
std::string keptFileProblem(const std::filesystem::path& path);

// Why an output file cannot be made at the path: it is a file kept; its folder is missing, not
// a folder or cannot be written; the path is a folder, cannot be written, or is not a regular
// file where one is replaced. Empty when it can be made; nothing is made.
std::string outputFileProblem(const std::filesystem::path& path, OutputKind kind);

// A file's next contents, written beside it and put in its place whole, so that a run stopped
// at any moment leaves the old file or the new one and nothing else: the contents are written
// to an unnamed file of the same folder, given a name and renamed over the file only when
// complete. A symbolic link is followed once, when made: the link stays and its target is
// replaced. Every failure throws std::system_error.
class ReplacementFile {
 public:
  // With `grows`, each new version starts as a copy of the one last put in place, so that
  // only what is added need be written.
  explicit ReplacementFile(const std::filesystem::path& path, bool grows = false);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void write(std::string_view bytes);
  // Syncs the version written to the disk, so that once in place it stays whole even if the
  // machine loses its power.
  void sync();
  // Puts the version written in the file's place.
  void commit();
  // Drops the version being written; the file keeps the one last put in place.
  void discard();

  const std::filesystem::path& target() const { return target_; }

 private:
  void start();
  // The version written is in place: kept to start the next one from, or closed.
  void committed();

  std::filesystem::path target_;
  bool grows_;
  int fd_ = -1;         // the version being written
  int committed_ = -1;  // with `grows`, the version last put in place
  std::string named_;   // without unnamed files, the temporary name the version is written under
};

// Writes a whole file as a ReplacementFile, or straight into a device or a pipe that stands at
// the path (/dev/stdout); false when it could not be written, or is a file kept.
bool replaceFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace couteau
