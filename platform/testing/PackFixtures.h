#pragma once
// What the pack tests build their packs from: text as bytes, and files of tests/fixtures.
//
//   AssetPackContents pack{"avatar", {}, {{"Notes", AssetKind::Text, Bytes("notes")},
//                                         {"Face", AssetKind::Texture, FacePng()}}};
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/core/Files.h"

namespace platform::testing {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A file under tests/fixtures (test programs know the source folder); empty when it cannot be read.
inline std::vector<uint8_t> FixtureBytes(const std::filesystem::path& relative) {
    auto bytes = files::ReadBytes(std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures" / relative);
    return bytes.ok() ? *bytes : std::vector<uint8_t>{};
}

// A small face picture (PNG).
inline std::vector<uint8_t> FacePng() {
    return FixtureBytes("packs/texture3d_face/F_01_002_000.png");
}

}  // namespace platform::testing
