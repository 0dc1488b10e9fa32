#pragma once
// The outcome of one game-server call, made by the caller and filled by the transport.
#include <optional>
#include <string>

#include "game/server/ServerUtil.h"

class ServerResponseObject {
public:
    // On success the reply record's JSON text; on failure "errorConnectFail", "error_JsonParse" or the
    // server's error text.
    std::string Result;
    // False once an HTTP reply has arrived; true again when it carries an error or cannot be read.
    bool IsFailed = true;
    // The envelope, when the server refused the call or the reply could not be read.
    std::optional<ServerUtil::RESTResponse> Status;
    // True when no HTTP reply arrived.
    bool IsDisconnect = false;

    void Init();
};
