#pragma once
// The board that floats over every fighter but the own one: its name and, in battle, its HP and shield
// bars, tinted red for enemies; in the 3D lobby the rank board with the player's rank title, parked out of
// sight when the avatar is far or behind scenery. Boards come from the pool and follow their host's aim
// point after every frame's updates until the host is gone or inactive. A tap on a lobby board
// (bound in its template) opens the room's friend tool box for the player.
//
//   fighter->playerBoard = PlayerBoard::CreatePlayerBoard(battlePage, fighter)->HandleOf<PlayerBoard>();
//   board->UpdateShowOrNot(true, true, true, false);
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Physics.h"

namespace platform {
class OperationTable;
class SceneObject;
class TemplateComponents;
class TextLabel;
class AtlasImage;
}  // namespace platform

class ActionActor;

class PlayerBoard : public platform::Component {
public:
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextLabel> SkillNameLabel;
    platform::Handle<platform::AtlasImage> HPLabel;
    platform::Handle<platform::AtlasImage> SPLabel;
    platform::Handle<platform::AtlasImage> BG;
    platform::Handle<platform::TextLabel> RankLevelLabel;
    platform::Handle<ActionActor> Host;
    platform::Handle<platform::SceneObject> followObject;
    platform::Handle<platform::SceneObject> HostTransform;
    platform::Handle<platform::SceneObject> UserPlayerTransform;
    platform::Handle<ActionActor> UserPlayerActionActor;
    platform::Vector3 OutOfScreen{56, 56, 56};

    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            platform::CopyRemapped(&PlayerBoard::NameLabel, &PlayerBoard::SkillNameLabel,
                                   &PlayerBoard::HPLabel, &PlayerBoard::SPLabel, &PlayerBoard::BG,
                                   &PlayerBoard::RankLevelLabel),
            platform::CopyFresh(&PlayerBoard::Host, &PlayerBoard::followObject, &PlayerBoard::HostTransform,
                                &PlayerBoard::UserPlayerTransform, &PlayerBoard::UserPlayerActionActor,
                                &PlayerBoard::hits_));
    }
    // Lets UI templates name "PlayerBoard": it lays out its own name, bars and background, and with
    // "rank": true the rank title of the lobby board.
    static void RegisterTemplateType(platform::TemplateComponents& types);

    // A battle board from the pool, under `parent`, for `host`; none when the template is missing.
    static PlayerBoard* CreatePlayerBoard(platform::SceneObject* parent, ActionActor& host);
    // A lobby rank board; `userPlayerGO` is the local player's avatar, or none.
    static PlayerBoard* CreatePlayerBoard2(platform::SceneObject* parent, ActionActor& host,
                                           platform::SceneObject* userPlayerGO);

    // Shows or hides the name and the bar group by the host's side and kind; battle only.
    void UpdateShowOrNot(bool isShowEnemyName, bool isShowEnemyHP, bool isShowAllyName, bool isShowAllyNPCHP);
    // Back to the pool, losing its follow object; a board that is not the pool's is destroyed.
    void Recycle();
    // Opens the friend tool box for the player host's "UID" (its view owner's property); nothing in
    // battle or for a computer-controlled host.
    void ViewHost();
    static void DeclareOperations(platform::OperationTable& ops);
    // True when a solid collider that is not an avatar lies on the ray from `anchor` along `toward`
    // (at most `rayLength` long) nearer than the length of `toward`: the board is behind scenery. `hits`
    // is the caller's kept buffer for the ray's hits.
    static bool BehindScenery(platform::Vector3 anchor, platform::Vector3 toward, float rayLength,
                              std::vector<platform::RayHit>& hits);

protected:
    void WhenWoken() override;
    void AfterUpdate() override;

private:
    void SetUp(ActionActor& host, bool battle);
    void RememberLocalAvatar(platform::SceneObject& avatar);
    void RefreshBars(ActionActor& host);
    void Retire();

    // The template's own tints, given back when a pooled board changes host.
    platform::Color nameColor_, bgColor_;
    std::vector<platform::RayHit> hits_;
};
