#pragma once
// Test archives whose entries use a chosen compression method (the project's writer only deflates),
// built with libzip itself, and a patch of an entry's declared size in the central directory.
//
//   auto zip = ZipWithMethods({{"pack.json", index}, {"text/a.bytes", big, ZIP_CM_BZIP2}});
//   DeclareEntrySize(zip, "text/a.bytes", 500u << 20);
#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct MethodEntry {
    std::string name;
    std::vector<uint8_t> content;
    zip_int32_t method = ZIP_CM_DEFLATE;
};

inline std::vector<uint8_t> ZipWithMethods(const std::vector<MethodEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    for (const MethodEntry& entry : entries) {
        zip_source_t* data = zip_source_buffer(za, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(za, entry.name.c_str(), data, 0);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), entry.method, 0);
    }
    zip_close(za);
    std::vector<uint8_t> out;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        out.resize(static_cast<size_t>(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, out.data(), out.size());
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

// False when the archive has no central record of that name.
inline bool DeclareEntrySize(std::vector<uint8_t>& zip, std::string_view name, uint32_t size) {
    for (size_t at = 0; at + 46 + name.size() <= zip.size(); ++at) {
        if (zip[at] != 'P' || zip[at + 1] != 'K' || zip[at + 2] != 1 || zip[at + 3] != 2) continue;
        if (std::string_view(reinterpret_cast<const char*>(&zip[at + 46]), name.size()) != name) continue;
        for (int i = 0; i < 4; ++i)
            zip[at + 24 + i] = static_cast<uint8_t>(size >> (8 * i));
        return true;
    }
    return false;
}

}  // namespace testsupport
