#pragma once
// Seeds of the fuzz targets of the client's readers (realtime messages, reply records, stage files,
// captions, web view commands), kept apart from the builder's other seeds.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace corpus_seeds {

using AddSeed = std::function<void(const std::string& target, std::string_view bytes)>;

void ReaderSeeds(const std::filesystem::path& source, const AddSeed& add);

}  // namespace corpus_seeds
