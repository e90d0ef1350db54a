#include "whole_file.h"

#include "replacement_file.h"

namespace couteau {

void writeWholeFile(const std::string& path, std::string_view bytes) {
  const std::string problem = outputFileProblem(path, OutputKind::Streamed);
  if (!problem.empty()) {
    throw OutputError("cannot write " + path + ": " + problem);
  }
  if (!replaceFile(path, bytes)) {
    throw OutputError("cannot write " + path);
  }
}

}  // namespace couteau
