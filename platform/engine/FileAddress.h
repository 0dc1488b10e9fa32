#pragma once
// Local files as addresses for the HTTP client's file:// reads. A path is written with every byte but
// letters, digits, "-._~" and '/' percent-encoded, so that a space, '#' or '%' in a folder's name reads
// back as that name (the client decodes the address before it opens the file).
//
//   const std::string folder = platform::FileAddress(data.RootText() + "/cg/");
//   auto request = engine.Http().Get(folder + fileName);
#include <filesystem>
#include <string>

namespace platform {

// The file:// address of an absolute path. A path ending in '/' gives an address ending in '/', onto
// which a plain file name (letters, digits, '-') can be joined as it is.
std::string FileAddress(const std::filesystem::path& path);

}  // namespace platform
