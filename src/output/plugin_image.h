// The check of a plug-in file before it is handed to the dynamic loader.
#pragma once

#include <filesystem>
#include <string>

namespace vdj {

enum class PluginImage {
  SharedObject,  // an ELF shared object for this machine whose headers and loaded segments lie inside the file
  NotElf,        // no ELF shared object at all (a text file, a Windows library, a program): no plug-in
  Unfit,         // an ELF shared object for another machine or word size, or damaged (truncated, headers out of bounds)
};

// Reads only the headers, so a damaged file can never fault the reader; `why` says what is wrong.
PluginImage CheckPluginImage(const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace vdj
