// The master-data archive's extraction: a fuzzed archive unpacked into a fresh folder under a small cap.
// Nothing may be written outside that folder, and no more than the cap inside it.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Zip.h"

namespace fs = std::filesystem;

namespace {
constexpr uint64_t kCap = 1 << 20;

platform::testing::TempFolder& Work() {
    static platform::testing::TempFolder work{"fuzz-zip"};
    return work;
}

// Every entry under the work folder, links not followed; out/ is where writing is allowed.
void CheckWorkFolder(const fs::path& root, const fs::path& archive, const fs::path& out) {
    uint64_t written = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        if (p == archive || p == out) continue;
        auto rel = p.lexically_relative(out);
        if (rel.empty() || *rel.begin() == "..") fuzz::Fail("the extraction wrote outside its folder");
        if (it->is_symlink()) fuzz::Fail("the extraction made a link");
        if (it->is_regular_file()) written += it->file_size();
    }
    if (ec) fuzz::Fail("the work folder cannot be listed");
    if (written > kCap) fuzz::Fail("the extraction wrote past its cap");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path root = Work().Path();
    const fs::path archive = root / "archive.zip";
    const fs::path out = root / "out";
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ZipExtractOptions options;
    options.maxTotalBytes = kCap;
    (void)platform::ExtractZip(archive, out, options);
    CheckWorkFolder(root, archive, out);
    std::error_code ec;
    fs::remove_all(out, ec);
    return 0;
}
