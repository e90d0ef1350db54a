#pragma once

#include <string>

namespace couteau {

// A part of the program built as a module of its own (the window, the PDF pages), so that a
// run that never needs it does not load its libraries. Modules stand in one folder found from
// the program's own file, never from the environment or the working folder; each is loaded the
// first time it is asked for and kept to the end of the run. The module takes the program's
// own functions from the executable.
//
// The address of the entry point named symbol in the module of that name (couteau_NAME.so), or
// nullptr with the reason in error.
void* moduleEntry(const std::string& name, const char* symbol, std::string& error);

// Why the file cannot be loaded whole as a module, or an empty text: it must be a regular ELF
// file of the program's word size, long enough for what its headers place in it. A module cut
// short would otherwise be mapped and end the program with SIGBUS.
std::string moduleFileProblem(const std::string& path);

// The entry point as the function type both sides declare.
template <typename Function>
Function* moduleFunction(const std::string& name, const char* symbol, std::string& error) {
  return reinterpret_cast<Function*>(moduleEntry(name, symbol, error));
}

}  // namespace couteau
