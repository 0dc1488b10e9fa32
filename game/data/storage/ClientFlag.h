#pragma once
// Small player choices kept across runs, one file per key under "ClientFlags/", holding the value's
// text alone. Reads are cached per file; writes drop the cached text.
#include <string>

class ClientFlag {
public:
    // 0 when the file is missing, empty or not a decimal number.
    static int Get(const std::string& key);
    static void Set(const std::string& key, int value);
    // "" when the file is missing or empty.
    static std::string GetStr(const std::string& key);
    static void SetStr(const std::string& key, const std::string& value);

    static constexpr const char* dir = "/ClientFlags/";
};
