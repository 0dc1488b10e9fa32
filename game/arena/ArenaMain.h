#pragma once
// The battle scene's controller. For now only what the settings screen and the server operations need of
// it: the registered instance, the battle's message box, the sign-up call, the ranked-match result code, the
// overhead-board switches and the way out of the battle.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class UISprite;
}
namespace platform::net {
class RemoteCall;
}

class ActionActor;
class Clicker;
class MsgBoxPanel;

class ArenaMain : public platform::Component {
public:
    // Registered when the controller's object wakes; null whenever no battle scene is loaded.
    static ArenaMain* Instance();

    // Questions asked during a battle, and the failures of the operations that report over the battle.
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    // Sent as "result" with "ExitPvP": 0 victory, -1 defeat or time-out, -2 the room change timed out; 1
    // before any result.
    int pvpResult = 1;

    // What the fighters' overhead boards show; the boards read these once fighters exist.
    bool isShowEnemyName = true;
    bool isShowEnemyHP = true;
    bool isShowAllyName = true;
    bool isShowAllyNPCHP = true;

    // Fighter names in the HUD's ally slots 1 and 2.
    std::string gameObjectName_ally1, gameObjectName_ally2;

    // The named fighter, unless it is Down, gets the buff at level 1 or loses it; the source is not read
    // and nothing is sent.
    void AddBuff(const std::string& sourceName, const std::string& targetName, int buffID);
    void RemoveBuff(const std::string& sourceName, const std::string& targetName, int buffID);
    // The HUD's buff icons: row 0 the own fighter, rows 1 and 2 the allies; set by the battle's HUD.
    std::array<std::vector<platform::Handle<platform::UISprite>>, 3> buffIcons;
    // Redraws row `slot` from the fighter's buffs that show an icon, in pool order; the rest are hidden.
    void RefreshBuffUI(int slot, ActionActor& fighter);

    void UpdateShowOrNot(bool isShowEnemyName, bool isShowEnemyHP, bool isShowAllyName, bool isShowAllyNPCHP);
    // Stops the controller's tasks and disconnects from the realtime service; leaving the battle follows
    // from the disconnection.
    void QuitGame();

    // Tells every client of a skill hit ("Arena_BeHitted", song power 0), unless the target is missing or
    // down, appearing or being knocked about.
    void BeHitted(const std::string& sourceName, const std::string& targetName,
                  platform::Vector3 sourcePosition, int skillID);

    // ---- Songs
    // The own singer's beat panel, inactive except while the local player sings.
    platform::Handle<Clicker> MusicGameMain;
    // The stage music, or none.
    platform::AudioClipPtr BGMAudioClip;
    // The fighter HUD and the lock button, shown and hidden with the five skill buttons.
    platform::Handle<platform::SceneObject> FighterHUD, LockButton;
    void HandleFightUI(bool show);
    // Tells every client of a song hit ("Arena_BeHitted" with the power), unless no object has the target's
    // name or that fighter is down or appearing.
    void BeSingHitted(const std::string& sourceName, const std::string& targetName,
                      platform::Vector3 sourcePosition, int skillID, int power);
    // "Arena_SyncSingPower" to every client.
    void SyncSingPower(int team, int power);
    // A charge effect on a registered fighter, retired once it stops singing.
    void Arena_SingFX(const platform::net::RemoteCall& call);
    // Team-mates that are not singers show the power in their sync panel.
    void Arena_SyncSingPower(const platform::net::RemoteCall& call);
    // The local player's team gets its stage music back.
    void Arena_StopSong(const platform::net::RemoteCall& call);

    // The master client's ranked sign-up was accepted: every member keeps the team's id and waits.
    void Arena_SignUpMatchStart(const platform::net::RemoteCall& call);
    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void Awake() override;
};
