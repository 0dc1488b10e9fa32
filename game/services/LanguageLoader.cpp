/*
 * Turns the JSON caption file into an ordered, indexed table and answers lookups from it. Text
 * goes from LocalDatabase through Parse, where a streaming reader fills a fresh Table, and that
 * table reaches `data` only after the whole text was read without error. GetCaption loads the file
 * on demand when no table is held and falls back to the quoted key. AddNewEntries parses the same
 * way but merges into the held table, and GenerateRevMap walks that table in entry order. The
 * engine owns the loader, so callers on the same engine share its captions.
 */
#include "game/services/LanguageLoader.h"

#include <algorithm>
#include <memory>

#include "game/data/tables/LocalDatabase.h"
#include "game/server/SystemConfig.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

const std::string* LanguageLoader::Table::Find(const std::string& key) const {
    auto it = index.find(key);
    // The pointer leads into the entries vector, so a later Set that adds a key may leave it
    // dangling.
    return it == index.end() ? nullptr : &entries[it->second].second;
}

void LanguageLoader::Table::Set(const std::string& key, std::string text) {
    auto it = index.find(key);
    // A repeated key keeps its first position and takes the newer text: a=1, b=2, a=3 ends as a=3,
    // b=2.
    if (it != index.end()) {
        entries[it->second].second = std::move(text);
        return;
    }
    // The size before the append is the position the new entry is about to take, so the index must
    // be filled first.
    index.emplace(key, entries.size());
    entries.emplace_back(key, std::move(text));
}

namespace {

// Reads one flat JSON object of texts straight into the table, in file order. A tree of the client's
// order-keeping JSON type would cost a scan of every earlier key per member, which a table of tens of
// thousands of captions cannot afford.
template <typename Table>
class CaptionReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit CaptionReader(Table& table) : table_(table) {}
    std::string error;

    bool null() override { return NotText(); }
    bool boolean(bool) override { return NotText(); }
    bool number_integer(number_integer_t) override { return NotText(); }
    bool number_unsigned(number_unsigned_t) override { return NotText(); }
    bool number_float(number_float_t, const string_t&) override { return NotText(); }
    bool binary(binary_t&) override { return NotText(); }
    bool string(string_t& value) override {
        // depth_ is 0 outside the outer braces and 1 inside them, so a string at depth 0 is the
        // whole document. Returning false from a handler stops the parse and makes sax_parse
        // return false.
        if (depth_ != 1) return NotObject();
        table_.Set(key_, std::move(value));
        return true;
    }
    bool start_object(std::size_t) override {
        // A second opening brace means that the value of key_ is itself an object. It is refused,
        // so depth_ never exceeds 1.
        if (depth_ != 0) return NotText();
        ++depth_;
        return true;
    }
    bool key(string_t& key) override {
        // Held until the value arrives, since that event comes without its key; NotText also names
        // it in the message.
        key_ = std::move(key);
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return depth_ == 0 ? NotObject() : NotText(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        error = failure.what();
        return false;
    }

private:
    bool NotObject() {
        error = "the caption table is not a JSON object";
        return false;
    }
    bool NotText() {
        // A bare value such as 5 has no key to name, so the document as a whole is reported
        // instead.
        if (depth_ == 0) return NotObject();
        error = "the caption \"" + key_ + "\" is not a text";
        return false;
    }

    Table& table_;
    int depth_ = 0;
    std::string key_;
};

}  // namespace

std::optional<LanguageLoader::Table> LanguageLoader::Parse(std::string_view json, std::string& error) {
    // The reader writes into this local table, so entries read before a failure are dropped with
    // it.
    Table table;
    CaptionReader<Table> reader(table);
    bool read = false;
    try {
        read = nlohmann::json::sax_parse(json, &reader);
    } catch (const std::exception& failure) {
        reader.error = failure.what();
    }
    if (!read) {
        error = reader.error.empty() ? "the caption table cannot be read" : reader.error;
        return std::nullopt;
    }
    return table;
}

LanguageLoader& LanguageLoader::GetInstance() {
    platform::Engine& engine = platform::Engine::Require();
    if (LanguageLoader* existing = engine.Find<LanguageLoader>()) return *existing;
    LanguageLoader& loader = engine.Set(std::make_unique<LanguageLoader>());
    // As configured: only a value other than "true" puts the read off until the first lookup.
    const std::string* localStatic = SystemConfig::instance().global.Find("isLocalStaticData");
    if (!localStatic || *localStatic == "true") loader.InitLanguageFile();
    return loader;
}

void LanguageLoader::InitLanguageFile() {
    std::optional<std::string> text = LocalDatabase::GetTable(kFileName);
    if (!text || text->empty()) {
        platform::Log::Warning("language file is empty or null.");
        return;
    }
    std::string error;
    std::optional<Table> table = Parse(*text, error);
    if (!table) {
        // A broken table keeps the one already held rather than leaving every caption quoted.
        platform::Log::Error(std::string(kFileName) + " is not a JSON object of texts: " + error);
        return;
    }
    // Replaces the held table whole: entries merged earlier by AddNewEntries are gone unless the
    // file has them too.
    data = std::move(table);
}

std::string LanguageLoader::GetCaption(const std::string& captionID) {
    // As long as no table is held, each lookup tries the file again, and each failed try logs
    // again.
    if (!data) InitLanguageFile();
    if (!data) return GetEmptyCaption(captionID);
    const std::string* text = data->Find(captionID);
    if (!text) return GetEmptyCaption(captionID);
    std::string result;
    result.reserve(text->size());
    for (size_t i = 0; i < text->size(); ++i) {
        // The four characters a, backslash, n, b become three: a, line feed, b. A backslash at the
        // very end, or before another character, is copied as it is.
        if ((*text)[i] == '\\' && i + 1 < text->size() && (*text)[i + 1] == 'n') {
            result.push_back('\n');
            ++i;
        } else {
            result.push_back((*text)[i]);
        }
    }
    return result;
}

std::string LanguageLoader::GetEmptyCaption(std::string_view captionID) const {
    std::string quoted;
    quoted.reserve(captionID.size() + 2);
    quoted.push_back('"');
    quoted.append(captionID);
    quoted.push_back('"');
    return quoted;
}

void LanguageLoader::AddNewEntries(const std::optional<std::string>& json) {
    if (!json || json->empty()) return;
    std::string error;
    std::optional<Table> parsed = Parse(*json, error);
    if (!parsed) {
        if (!error.empty()) platform::Log::Warning(error);
        return;
    }
    if (!data) data.emplace();
    // Known keys keep their place and take the new text; new keys go to the end in the order of
    // the JSON.
    for (const auto& [key, text] : parsed->Entries())
        data->Set(key, text);
}

std::optional<platform::OrderedTextMap> LanguageLoader::GenerateRevMap(
    std::vector<std::string>* values) const {
    if (!values || !data) return std::nullopt;
    platform::OrderedTextMap reverse;
    for (const auto& [key, text] : data->Entries()) {
        // Compares with the stored text, in which a line break is still a backslash and an n, not
        // with what GetCaption returns.
        auto match = std::find(values->begin(), values->end(), text);
        if (match == values->end()) continue;
        // The first key in entry order wins. A second key with the same text is noticed only if
        // `values` lists that text twice, because each match below takes one occurrence out.
        if (reverse.Has(text))
            platform::Log::Warning("Reverse map of caption got ambiguity");
        else
            reverse.Set(text, key);
        values->erase(match);
    }
    return reverse;
}
