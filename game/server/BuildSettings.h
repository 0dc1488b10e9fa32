#pragma once
// Values supplied with the build rather than fixed in code: the game server's request header values,
// the transport's fixed AES key and vector, the key and vector of the local data, the socket room
// service's key and the push service's sender id. The defaults are
// the shipped values; each can be overridden at start-up through an environment variable (the stand-in
// servers read the same ones, so both sides agree). None of them is ever logged.
#include <string>

class BuildSettings {
public:
    // "X-Parse-Application-Id" and "X-Parse-REST-API-Key".
    std::string sid = "Tg4NwqLc8ZrEhy2VbMx7KpDs1JfAoWe9uHtQiYn3";
    std::string rest_id = "b8WzPeRk3MvCyq5GhNt1XaLo7DsUjF0ZwKi2TcEn";
    // Used for "CreateSession" and for requests sent without a session.
    std::string cryptKey = "t4kzq8vbenlx1rdu0gcfy3hpwsoa6jmi";
    std::string cryptIV = "zb7wenxkdhuc2vgm";
    // Master-data tables and the enciphered save file.
    std::string localDataKey = "18302915384120863851930427581046";
    std::string localDataIV = "3095128460517290";
    // The "Fast" key shared with the socket room service (Base64 of 32 bytes).
    std::string socketRoomKey = "CcmlIgfhfszzjPQOFTR6u4rRZ7WGH56oY9gwMKeRMH0=";
    // The push service's sender id that the device registers with.
    std::string pushSenderId = "403751260517";

    // The defaults with any of CLIENT_SERVER_APPLICATION_ID, CLIENT_SERVER_REST_API_KEY,
    // CLIENT_SERVER_CRYPT_KEY, CLIENT_SERVER_CRYPT_IV, CLIENT_LOCAL_DATA_KEY, CLIENT_LOCAL_DATA_IV,
    // CLIENT_SOCKET_ROOM_KEY, CLIENT_PUSH_SENDER_ID that are set and not empty.
    static BuildSettings FromEnvironment();

    // The current engine's settings, read from the environment on first use.
    static const BuildSettings& Current();
    // Replaces the current engine's settings (tests, tools).
    static void Override(BuildSettings settings);
};
