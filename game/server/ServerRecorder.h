#pragma once
// A file of server calls and their replies, "serverrecords.txt" in the persistent data folder, so that a
// reply can be found again by function name and parameter text without the server. Nothing in the
// client records or replays through it yet.
//
//   ServerRecorder::Add("GetUserData", paramText, replyText);
//   std::string reply = ServerRecorder::Get("GetUserData", paramText);   // "" when none
//
// The configuration keys "canRecordSameFunction", "isOfflineState" and "isMockServerFileStatic" of
// "Global.txt" steer it; absent keys count as neither "true" nor "false".
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/JsonRecord.h"

class ServerRecorder {
public:
    ServerRecorder() = delete;

    static constexpr const char* FILE = "serverrecords.txt";

    class Record {
    public:
        std::string function;
        std::string param;
        std::string result;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("function", &Record::function),
                                   platform::JsonField("param", &Record::param),
                                   platform::JsonField("result", &Record::result));
        }
    };

    // Unless "canRecordSameFunction" is "false", a function that already has a record is not recorded
    // again. Saves the whole list.
    static void Add(const std::string& function, const std::string& param, const std::string& result);
    // The reply recorded for the function and parameters, else the first reply of the function, else "".
    static std::string Get(const std::string& function, const std::string& param);
    // Reads the file (an empty list without one or with text that is not a record list), unless both
    // "isOfflineState" and "isMockServerFileStatic" are "true".
    static void Load();
    static void Save();

    // The list in memory; empty before the first use.
    static const std::vector<Record>& records();
};
