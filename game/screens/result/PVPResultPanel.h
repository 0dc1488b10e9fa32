#pragma once
// The ranked result window: the rank before and after the match, from the cached player data and the
// exit report's reply. So far its figures, its opening and closing; the level-by-level animation comes
// with the result screen.
//
//   pvpResultPanel->Open([](PVPResultPanel&) { /* the statistics next */ });
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

class PVPResultPanel : public platform::Component {
public:
    using CloseCallback = std::function<void(PVPResultPanel&)>;

    CloseCallback closeCallback;
    // Points within the level, the level's span and the rank level, before and after; the points gained
    // (negative when lost).
    int beforeExp = 0, beforeMaxExp = 0, beforeRank = 0;
    int afterExp = 0, afterMaxExp = 0, afterRank = 0;
    int addExp = 0;

    void Open(CloseCallback close);
    // Runs the callback with the window, then hides it.
    void Close();
    // The figures from the cache and the reply.
    void Setup();
    static void DeclareOperations(platform::OperationTable& ops);
};
