/*
 * Writes finished documents to the paths a command was given, turning every failure it detects
 * into an OutputError that names the path.
 */
#include "whole_file.h"

#include <utility>
#include <vector>

#include "language.h"
#include "replacement_file.h"

namespace couteau {

namespace {

// An empty problem means that the path can be written.
void checkOutput(const std::string& path) {
  const std::string problem = outputFileProblem(path, OutputKind::Streamed);
  if (!problem.empty()) {
    throw OutputError(
        translated("cannot write {file}: {problem}", {{"file", path}, {"problem", problem}}));
  }
}

}  // namespace

// The path is checked here even after writePages has done so, since drawing takes place in
// between.
void writeWholeFile(const std::string& path, std::string_view bytes) {
  checkOutput(path);
  if (!replaceFile(path, bytes)) {
    throw OutputError(translated("cannot write {file}", {{"file", path}}));
  }
}

void writePages(const PageFiles& files,
                const std::function<std::string(DocumentKind)>& draw,
                const PageOrder& order) {
  // Every file is checked before any is drawn, so that one that cannot be written leaves the
  // others as they were.
  for (const DocumentKind kind : order) {
    if (const std::optional<std::string>& file = files.of(kind)) {
      checkOutput(*file);
    }
  }
  // All the bytes stay in memory until the last page is drawn, so a draw that throws leaves every
  // file untouched.
  std::vector<std::pair<std::string, std::string>> documents;
  for (const DocumentKind kind : order) {
    if (const std::optional<std::string>& file = files.of(kind)) {
      documents.emplace_back(*file, draw(kind));
    }
  }
  for (const auto& [file, bytes] : documents) {
    writeWholeFile(file, bytes);
  }
}

}  // namespace couteau
