#pragma once
// The player's device settings, kept in the file "SystemSetting". The same record carries the push data
// exchanged with the server.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/JsonRecord.h"

class SystemSetting {
public:
    static constexpr const char* kFileName = "SystemSetting";
    // Other players drawn in the lobby when the game setting "visiblePlayerMaxCount" is missing.
    static constexpr int kDefaultVisiblePlayerCount = 15;

    // Volumes in percent, 0 to 100.
    int Volumn_Background = 50;
    int Volumn_System = 75;
    int Volumn_CV = 100;
    // 0 good, 1 normal, 2 bad.
    int graphicQuality = 1;
    // Other players' avatars the 3D lobby draws.
    int visiblePlayerCount = kDefaultVisiblePlayerCount;
    // The push service's registration id; written as null while there is none.
    std::optional<std::string> PushID;
    bool isEnablePush = true;
    bool isEnableLocalPush = true;
    // What the overhead boards show.
    bool isShowAllyName = true;
    bool isShowAllyNPCHP = false;
    bool isShowEnemyName = true;
    bool isShowEnemyHP = true;
    // The avatar's last x, y, z in the 3D lobby; always three numbers.
    std::vector<float> lastPosInLobby = {0, 0, 0};
    // Chat channels to rejoin.
    std::vector<std::string> subscribedChannel;
    // Camera turn speed as a slider position in percent.
    int CameraRotateSpeedSlider = 50;

    // Asks the game settings for the visible-player default, on every record made, also when reading.
    SystemSetting();

    // The record in a file's text: nothing for empty text or null, and nothing (logged) for text that is
    // not this record's JSON.
    static std::optional<SystemSetting> FromFileText(std::string_view text);

    static constexpr auto JsonMembers() {
        using R = SystemSetting;
        return std::make_tuple(platform::JsonField("Volumn_Background", &R::Volumn_Background),
                               platform::JsonField("Volumn_System", &R::Volumn_System),
                               platform::JsonField("Volumn_CV", &R::Volumn_CV),
                               platform::JsonField("graphicQuality", &R::graphicQuality),
                               platform::JsonField("visiblePlayerCount", &R::visiblePlayerCount),
                               platform::JsonField("PushID", &R::PushID),
                               platform::JsonField("isEnablePush", &R::isEnablePush),
                               platform::JsonField("isEnableLocalPush", &R::isEnableLocalPush),
                               platform::JsonField("isShowAllyName", &R::isShowAllyName),
                               platform::JsonField("isShowAllyNPCHP", &R::isShowAllyNPCHP),
                               platform::JsonField("isShowEnemyName", &R::isShowEnemyName),
                               platform::JsonField("isShowEnemyHP", &R::isShowEnemyHP),
                               platform::JsonField("lastPosInLobby", &R::lastPosInLobby),
                               platform::JsonField("subscribedChannel", &R::subscribedChannel),
                               platform::JsonField("CameraRotateSpeedSlider", &R::CameraRotateSpeedSlider));
    }
    // A short or long position is brought to three numbers rather than losing the whole file.
    static void AfterJsonRead(SystemSetting& setting, const platform::Json& json);
    // Every key is written, an unset PushID as null, in declaration order.
    static void AfterJsonWrite(const SystemSetting& setting, platform::Json& json);
};
