#pragma once

#include <memory>
#include <string>

namespace CLI {
class Formatter;
class ParseError;
}  // namespace CLI

namespace couteau {

// The help's formatter: CLI11's headings and labels ("Usage:", "REQUIRED") in the texts'
// language, and option names as the help of other commands shows them, "-h, --help".
std::shared_ptr<CLI::Formatter> helpFormatter();

// The message of an error CLI11 found in the command line, in the texts' language: each form
// CLI11 writes that the program's options can raise, with its values; CLI11's own text for
// any other.
std::string parseErrorMessage(const CLI::ParseError& error);

}  // namespace couteau
