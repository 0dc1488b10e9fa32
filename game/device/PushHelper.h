#pragma once
// Keeps three things in step with the player's push switch (SystemSetting::isEnablePush): the device's
// registration with the push service, the registration id kept in the settings (`PushID`), and the
// server's copy of both ("GetPushData", "SetPushData"). The settings screen runs Sync after the player
// changed the switch; incoming push messages are only logged.
//
//   co_await PushHelper::instance().Sync();   // the device first, then the server
//
// The registration id is tied to the account, so the log lines name the events without it.
#include <string>

#include "platform/engine/Task.h"

class PushHelper {
public:
    // Made on first use; initialises the push plugin and sets its callbacks while that has not been done.
    static PushHelper& instance();
    // The plugin's callbacks are set.
    static bool isInited();

    bool IsRegistered();
    // With the one sender id of the build.
    void Register();
    void Unregister();
    std::string GetRegisterId();

    // SyncPushService to its end, then SyncServer to its end.
    platform::Task Sync();
    // Asks the plugin for the switch's state up to six times, a second apart, then gives up ("time out");
    // stores a changed registration id in the settings and saves them.
    platform::Task SyncPushService();
    // Once the player data exists: sends the settings' id and switch with "SetPushData" when the server's
    // copy differs, and takes the server's answer into the settings (without saving them). Failures end
    // it quietly.
    static platform::Task SyncServer();

private:
    static void Initialise();
};
