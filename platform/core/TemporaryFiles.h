#pragma once
// The temporary files that the atomic writes of Files.h make beside their targets
// ("<name>.tmp-<pid>-<number>"). A writer killed mid-write leaves its one behind; a start clears those of
// its data folder.
//
//   platform::files::RemoveStaleTemporaryFiles(dataFolder);
#include <filesystem>

namespace platform::files {

// Removes, anywhere below the folder, the temporary files whose writing process is gone. Files of running
// processes, this one included, and every other file are left alone. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace platform::files
