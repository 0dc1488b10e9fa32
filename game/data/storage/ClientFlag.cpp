/*
 * Keeps integer and text flags as one file per key, with the texts already read cached in memory.
 * Each public call makes sure the folder exists, has the key checked, and then goes through Read
 * or Write, which build the same path and so agree on the cache entry. Integers are stored as
 * decimal text, so both kinds of getter can read the same flag.
 */
#include "game/data/storage/ClientFlag.h"

#include <charconv>
#include <map>

#include "game/data/storage/FileNameCheck.h"
#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The class-wide cache, kept per engine.
struct ClientFlagState {
    // The map key is the whole path including ClientFlag::dir, not the bare flag key.
    std::map<std::string, std::string> cache;
};

ClientFlagState& State() {
    return platform::Engine::Require().Single<ClientFlagState>();
}

// Keys partly come from downloaded tables and become file names.
bool IsUsableKey(const std::string& key) {
    return IsPlainFileName(key, "ClientFlag");
}

void EnsureFolder() {
    auto& folder = platform::Engine::Require().PersistentData();
    if (!folder.Exists("ClientFlags")) folder.CreateFolder("ClientFlags");
}

// The flag's text, or nothing when the file is missing.
std::optional<std::string> Read(const std::string& key) {
    std::string path = std::string(ClientFlag::dir) + key;
    // Tested before the cache, so a flag whose file is gone reads as missing even while its text
    // is still cached.
    if (!LocalFileHandler::instance().FileExsist(path)) return std::nullopt;
    auto& cache = State().cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::string text = LocalFileHandler::instance().Load(path);
    cache[path] = text;
    return text;
}

void Write(const std::string& key, const std::string& text) {
    std::string path = std::string(ClientFlag::dir) + key;
    LocalFileHandler::instance().Save(text, path);
    // Erasing instead of storing the new text makes the next Read take what the file really holds,
    // also after a failed save.
    State().cache.erase(path);
}

}  // namespace

int ClientFlag::Get(const std::string& key) {
    EnsureFolder();
    if (!IsUsableKey(key)) return 0;
    auto text = Read(key);
    if (!text || text->empty()) return 0;
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be one number that fits an int: "x1", "5 " and "99999999999" all give 0.
    if (error != std::errc() || end != text->data() + text->size()) return 0;
    return value;
}

void ClientFlag::Set(const std::string& key, int value) {
    EnsureFolder();
    if (!IsUsableKey(key)) return;
    Write(key, std::to_string(value));
}

std::string ClientFlag::GetStr(const std::string& key) {
    EnsureFolder();
    if (!IsUsableKey(key)) return "";
    auto text = Read(key);
    return text ? *text : "";
}

void ClientFlag::SetStr(const std::string& key, const std::string& value) {
    EnsureFolder();
    if (!IsUsableKey(key)) return;
    Write(key, value);
}
