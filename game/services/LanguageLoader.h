#pragma once
// The caption table in memory: caption keys to texts, read from the master-data table
// "LanguageTC.json". One per engine; Caption is the facade the rest of the game calls.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/OrderedMap.h"

class LanguageLoader {
public:
    static constexpr const char* kFileName = "LanguageTC.json";

    // Made on first use. Making it reads the table at once, unless the client configuration says
    // "isLocalStaticData" with a value other than "true"; then the first lookup reads it.
    static LanguageLoader& GetInstance();
    // The language edition of the table.
    static std::string LanguageVer() { return "TC"; }

    // Reads the table again; a missing or empty file keeps what is there (with a warning).
    void InitLanguageFile();
    // The text with each backslash-n turned into a line feed; the quoted key when it is missing.
    std::string GetCaption(const std::string& captionID);
    // The key between double quotes.
    std::string GetEmptyCaption(std::string_view captionID) const;
    // Merges a JSON object of keys and texts into the table; text that does not parse changes nothing.
    void AddNewEntries(const std::optional<std::string>& json);
    // Caption texts to their keys for the texts in `values`, each matched text taken out of `values`
    // once; nothing without `values` or without a table.
    std::optional<platform::OrderedTextMap> GenerateRevMap(std::vector<std::string>* values) const;

    bool IsLoaded() const { return data.has_value(); }

private:
    // Keys in file order (for the reverse map) with a hash index for lookups.
    class Table {
    public:
        const std::string* Find(const std::string& key) const;
        void Set(const std::string& key, std::string text);
        const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries; }

    private:
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, size_t> index;
    };

    static std::optional<Table> Parse(std::string_view json, std::string& error);

    std::optional<Table> data;
};
