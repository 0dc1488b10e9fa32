/*
 * Hands the caller's `add` one starting input at a time, each laid out as its fuzz target splits
 * it: recorded service messages first, then default reply records, then fixture files and short
 * handwritten texts.
 */
#include "fuzz/CorpusReaderSeeds.h"

#include <tuple>
#include <vector>

#include "fuzz/ApiReplies.h"
#include "fuzz/RealtimeClientWorld.h"
#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"

namespace corpus_seeds {
namespace {

namespace fs = std::filesystem;

using api_fuzz::Replies;

// The leading byte is the record's place in `Replies`, which the reply target takes modulo the
// tuple's size: byte 2 selects `LoginResult`. Reordering the tuple changes what seeds already
// written select.
template <size_t... I>
void ReplySeeds(const AddSeed& add, std::index_sequence<I...>) {
    // Each record as the client writes it, every member present with its default.
    (add("api_replies", std::string(1, static_cast<char>(I)) +
                            platform::ToJsonText(std::tuple_element_t<I, Replies>{})),
     ...);
}

// A file that cannot be read gives empty text, so its seed shrinks to the prefix without an error.
std::string Fixture(const fs::path& source, const std::string& relative) {
    auto text = platform::files::ReadText(source / "tests/fixtures/masterdata" / relative);
    return text ? *text : std::string();
}

}  // namespace

void ReaderSeeds(const fs::path& source, const AddSeed& add) {
    {
        // From the second client's connection on: the log-in, the room, its members, streams and calls.
        realtime_fuzz::RealtimeClientWorld world(true);
        if (world.Ready()) {
            world.Play(4);
            // The views point into `world`, which ends with this block, so `add` must copy bytes
            // it keeps.
            for (const auto& message : world.Service().sent)
                add("realtime_client",
                    std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
        }
    }
    ReplySeeds(add, std::make_index_sequence<std::tuple_size_v<Replies>>{});
    add("quest_stage", std::string(1, '\1') + Fixture(source, "QuestData/8000001.json"));
    add("quest_stage", std::string(1, '\2') + "[]");
    // The byte 4 is the length of "gold"; the caption file follows.
    add("captions", std::string("\x04gold") + Fixture(source, "LanguageTC.json"));
    add("captions", std::string("\x01") + "k" + R"({"k": "a\\nb {0}", "gold": "金幣"})");
    for (const char* message : {"*EnterItem", "*EnterSetting?x=1", "nothing"})
        add("webview_commands", std::string(1, '\0') + message);
    add("webview_commands", std::string(1, '\1') + R"({"aid": 1, "sid": 2})");
    add("webview_commands", std::string(1, '\2') + "home");
    add("webview_commands", std::string(1, '\4') + "bgm");
}

}  // namespace corpus_seeds
