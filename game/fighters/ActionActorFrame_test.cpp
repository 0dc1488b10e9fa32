// The fighter's frame step, lock-on, reactions and clip events, stepped in virtual time with scripted
// sticks, keys and on-screen buttons.
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SocialAnimationData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/Clicker.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/fx/CameraPath.h"
#include "game/services/fx/FXLayer.h"
#include "game/testing/FighterFixture.h"
#include "platform/core/Text.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Input.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/VirtualInput.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/TextureImage.h"

using platform::Vector2;
using platform::Vector3;
using platform::VirtualInput;
using A = ActionActor;
using Stick = VirtualInput::Stick;

namespace {

// Adds to the fixture's packs the clips and the avatar these tests need. PF_Brawler is made by
// replacing text in the fixture's fighter: the "RunAnimationName" entry must stay exactly as
// searched for there, or the reaction clips go unnamed.
std::vector<platform::AssetPackContents> StagePacks() {
    using P = FighterPacks;
    auto packs = FighterFixture::Packs();
    for (auto& pack : packs) {
        if (pack.name == "animation") {
            for (const char* clip : {"Wound", "Stun", "Knocking", "KnockDown", "Dead", "Appear", "Wave_f"})
                pack.assets.push_back(P::Clip(clip));
            // A one-second clip whose events call the fighter's operations by name.
            // ClipEventsCallTheFightersOperationsByName steps past each event in turn, so the
            // times here and the waits there must change together.
            pack.assets.push_back(P::Clip("Combo", R"({"length": 1, "events": [
                {"time": 0.1, "functionName": "CB_PreAttack"},
                {"time": 0.2, "functionName": "CB_Dash", "floatParameter": 0.1},
                {"time": 0.5, "functionName": "CB_PostAttack"},
                {"time": 0.6, "functionName": "CB_WeaponVisable", "intParameter": 0},
                {"time": 0.9, "functionName": "CB_Idle"}]})"));
        } else if (pack.name == "avatar") {
            std::string body = platform::ReplaceAll(
                FighterFixture::kFighter, R"("RunAnimationName": "Run",)",
                R"("RunAnimationName": "Run", "WoundAnimationName": "Wound", "StunAnimationName": "Stun",
                   "KnockingAnimationName": "Knocking", "KnockDownAnimationName": "KnockDown",
                   "DeadAnimationName": "Dead", "AppearAnimationName": "Appear",)");
            pack.assets.push_back(P::Template("PF_Brawler", body));
        }
    }
    return packs;
}

// Hears the battle controller's remote calls that the fighters send.
class BattleProbe : public platform::Component {
public:
    std::vector<std::pair<int32_t, int32_t>> stopSongs;  // team, the singer's state when it came
    platform::Handle<ActionActor> singer;

    void Arena_StopSong(const platform::net::RemoteCall& call) {
        int32_t team = -1;
        // The singer's state is noted at the moment the call arrives, which lets a test tell
        // whether the song was stopped before or after the fighter went Down; -1 stands for no
        // singer set.
        if (call.Read(team)) stopSongs.push_back({team, singer ? singer->CurrentActionState() : -1});
    }
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_StopSong", &BattleProbe::Arena_StopSong);
    }
};

// Own is controllable, NPC is computer-controlled, and Copy is neither: another player's fighter
// as this client shows it.
enum class Kind { Own, Copy, NPC };

class FighterFrame : public ::testing::Test {
protected:
    FighterFrame() : packs(StagePacks()) { EXPECT_EQ(packs.error, ""); }

    // With ArenaMain present the frame step counts cooldowns and buffs down, and the referee's
    // state decides whether the step runs. Without a call to this the fighters are stepped with no
    // match gate.
    void Battle(ArenaGameState state = ArenaGameState::GameStart) {
        battle = platform::CreateObject("Arena");
        battle->AddComponent<platform::net::SyncedView>();
        battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        referee->GameState = state;
    }
    // The own fighter walks, looks and locks on only with a main camera that carries a rig, so
    // tests of these need this call first. Until then rig is null.
    platform::Transform& MainCamera() {
        platform::SceneObject* cam = platform::CreateObject("Main Camera");
        cam->SetTag(platform::Camera::kMainCameraTag);
        cam->AddComponent<platform::Camera>();
        rig = cam->AddComponent<platform::CameraRig>();
        return cam->GetTransform();
    }
    // Kind and team are set before the first frame, so that frame already runs with them. One
    // frame has passed when this returns; a fighter that cannot be made gives nullptr, hence the
    // asserts after the calls.
    ActionActor* Spawn(Kind kind = Kind::Own, int team = 0) {
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Brawler"));
        if (!made) return nullptr;
        auto* fighter = made->GetComponent<ActionActor>();
        fighter->isControllable = kind == Kind::Own;
        fighter->isNPC = kind == Kind::NPC;
        fighter->myTeam = team;
        packs.Frames(1);
        return fighter;
    }
    // A status table on the fighter's own object; the component leaves the fighter's kind alone here.
    ArenaNetwork* Status(ActionActor& fighter, platform::net::IntTable table) {
        bool own = fighter.isControllable;
        auto* net = fighter.Object().AddComponent<ArenaNetwork>();
        fighter.isControllable = own;
        net->actorStatus = std::move(table);
        return net;
    }
    void Step(int frames = 1) { packs.Frames(frames); }
    std::string LastClip(ActionActor& fighter) { return fighter.AC->GetLastAnimationName(); }
    static Vector3 At(ActionActor& fighter) { return fighter.GetTransform().Position(); }
    // The button is down for exactly one stepped frame; the release is seen by the next frame the
    // test steps.
    void Press(const char* button) {
        VirtualInput::SetButtonDown(button);
        Step();
        VirtualInput::SetButtonUp(button);
    }
    // Per-second speed over the last frame.
    float SpeedOverOneFrame(ActionActor& fighter) {
        // The distance is divided by the length of the frame just stepped, so expected values can
        // be given in units a second.
        Vector3 before = At(fighter);
        Step();
        return (At(fighter) - before).Magnitude() / packs.run->GetTime().DeltaTime();
    }

    FighterPacks packs;
    platform::SceneObject* battle = nullptr;
    ArenaReferee* referee = nullptr;
    platform::CameraRig* rig = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, float within = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, within);
    EXPECT_NEAR(a.y, b.y, within);
    EXPECT_NEAR(a.z, b.z, within);
}

}  // namespace

// As a float, 0.7 squares to just under the bound, so the forward stick gives 1 × 6 along z. At -1
// the keys take over, and the stick, though fully pushed, adds nothing.
TEST(FighterInput, KeysReplaceTheStickOnlyPastTheThreshold) {
    const Vector3 forward(0, 0, 1), right(1, 0, 0);
    const Vector2 stick(0, 1);
    struct Case {
        float h, w;
        Vector3 walk;
    } cases[] = {
        {0.5f, 0.5f, {3, 0, -3}},  // 0.5 > 0.49: keys, the vertical axis subtracted
        {0.7f, 0, {0, 0, 6}},      // 0.49 is not past it: the stick
        {0, 0, {0, 0, 6}},
        {-1, 0, {-6, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.w);
        ExpectNear(A::MovementInput(forward, right, stick, c.h, c.w), c.walk);
    }
}

// The pairs hold both edges of the allowed range, both sides of the split at 170, and values
// outside one turn: -30 wraps to 330 and 385 to 25 before the limit applies.
TEST(FighterInput, PitchIsHeldWithinTwentyDegreesUpOrDown) {
    for (auto [in, out] : {std::pair{25.f, 20.f},
                           {335.f, 340.f},
                           {170.f, 340.f},
                           {169.f, 20.f},
                           {20.f, 20.f},
                           {340.f, 340.f},
                           {10.f, 10.f},
                           {-30.f, 340.f},
                           {385.f, 20.f}})
        EXPECT_EQ(A::ClampPitch(in), out) << in;
}

TEST_F(FighterFrame, TheMatchGateHoldsEverythingButTheWarmUpIdle) {
    Battle(ArenaGameState::Ready);
    ActionActor* own = Spawn();
    ActionActor* npc = Spawn(Kind::NPC, 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(npc, nullptr);
    // A cooldown, an attack state and dash power are things an open gate would run down at once,
    // so finding them unchanged shows that the step did not run.
    own->CD_Q = 1;
    own->CurrentActionState(A::PreAttack);
    own->dashPower = 0.3f;
    npc->AC->PlayAnimation("Run");
    Step(10);
    EXPECT_EQ(own->CD_Q, 1);
    EXPECT_EQ(LastClip(*npc), "Idle") << "warm-up: computer-controlled fighters stand idle";
    ExpectNear(At(*own), {0, 0, 0});

    referee->GameState = ArenaGameState::EventBossCamera;
    npc->AC->PlayAnimation("Run");
    Step(10);
    EXPECT_EQ(own->CD_Q, 1);
    EXPECT_EQ(LastClip(*npc), "Run");
    ExpectNear(At(*own), {0, 0, 0});

    // Once the gate is open the cooldown falls from 1 to about -3 in four seconds, and the waiting
    // dash covers about 1.8 units: its speed is 40 × the power left, summed while 0.3 runs out. It
    // needs no camera, as the dash comes before that check.
    referee->GameState = ArenaGameState::GameStart;
    packs.Seconds(4);
    EXPECT_NEAR(own->CD_Q, -3, 0.05f) << "cooldowns run on below 0";
    EXPECT_GT(At(*own).z, 1);
}

TEST_F(FighterFrame, BuffsRunOutInOrderExceptFrom999On) {
    Battle();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    // Records 1 and 2 both run out on the first frame of 1/60 s and sit next to each other, so a
    // careless walk by position would pass over the second. Record 4 has more than one frame left,
    // and 3 stands at the permanent bound.
    own->buffPool = {
        {.ID = 1, .Time = 0.01f}, {.ID = 2, .Time = 0.01f}, {.ID = 3, .Time = 999}, {.ID = 4, .Time = 0.05f}};
    Step();
    ASSERT_EQ(own->buffPool.size(), 2u) << "the record that took a removed one's place is looked at too";
    EXPECT_EQ(own->buffPool[0].ID, 3);
    EXPECT_EQ(own->buffPool[0].Time, 999);
    // The time is set anew before each long frame: after 0.049 s a little is left and the record
    // stays, after 0.05 s it stands at 0 and goes, since 0 counts as run out.
    own->buffPool[1].Time = 0.05f;
    packs.run->StepBy(0.049);
    EXPECT_EQ(own->buffPool.size(), 2u);
    own->buffPool[1].Time = 0.05f;
    packs.run->StepBy(0.05);
    ASSERT_EQ(own->buffPool.size(), 1u);
    packs.Seconds(5);
    EXPECT_EQ(own->buffPool[0].Time, 999);
}

TEST_F(FighterFrame, TheStickWalksAlongTheCameraAndTheKeysWalkForward) {
    Battle();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    VirtualInput::SetStick(Stick::Left, {0, 1});
    Step(10);
    ExpectNear(At(*own), {0, 0, 0});
    EXPECT_EQ(own->CurrentActionState(), A::Idle) << "without the camera rig the own fighter stays put";

    platform::Transform& camera = MainCamera();
    camera.SetRotation(platform::Quaternion::Euler(0, 90, 0));  // looking along +x
    // Two frames, because the first still moves by the axes stored before the camera existed and
    // only then takes over the camera's.
    Step(2);
    EXPECT_EQ(own->CurrentActionState(), A::Moving);
    Vector3 start = At(*own);
    packs.Seconds(1);
    Vector3 walked = At(*own) - start;
    EXPECT_NEAR(walked.x, 7, 0.2f) << "moveSpeed along the camera's flat forward axis";
    EXPECT_NEAR(walked.z, 0, 0.01f);
    EXPECT_EQ(At(*own).y, 0);
    EXPECT_GT(own->GetTransform().Forward().x, 0.99f) << "turned to the walk";
    EXPECT_EQ(LastClip(*own), "Run");

    VirtualInput::SetStick(Stick::Left, {0, 0});
    Step();
    EXPECT_EQ(own->CurrentActionState(), A::Idle);
    EXPECT_FALSE(own->trigger);

    // start is not taken again, so more than 7.5 means that the key added distance to the 7 units
    // the stick had already walked.
    platform::Input::Script().PressKey(platform::KeyId::UpArrow);
    packs.Seconds(1);
    EXPECT_GT(At(*own).x - start.x, 7.5f) << "the forward key walks forward";
    platform::Input::Script().ReleaseKey(platform::KeyId::UpArrow);
    packs.Seconds(1);
    EXPECT_EQ(own->CurrentActionState(), A::Idle);

    // Movement-speed buffs add parameter1 × stack to the speed.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(
        R"([{"id": 103, "type": 1, "parameter1": 3, "duration": 999, "maxStackCount": 1}])"));
    // One stack gives 7 + 3 × 1 = 10 units a second, and the duration of 999 keeps the record from
    // running out.
    own->AddBuff(103, 1);
    VirtualInput::SetStick(Stick::Left, {0, 1});
    Step(2);
    EXPECT_NEAR(SpeedOverOneFrame(*own), 10, 0.01f);
}

TEST_F(FighterFrame, TheRightStickTurnsTheCameraAtTheSpeedSettingWithinThePitchLimit) {
    Battle();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    platform::Transform& camera = MainCamera();
    // Setting 50 turns 100 + 2 × 50 = 200 degrees a second and setting 0 turns 100. The stick is
    // held for half a second, so half the rate is expected.
    for (auto [setting, perSecond] : {std::pair{50, 200.f}, {0, 100.f}}) {
        ClientData::instance().SystemSetting().CameraRotateSpeedSlider = setting;
        camera.SetRotation(platform::Quaternion::Identity());
        VirtualInput::SetStick(Stick::Right, {1, 0});
        packs.Seconds(0.5);
        VirtualInput::SetStick(Stick::Right, {0, 0});
        Step();
        EXPECT_NEAR(camera.LocalEulerAngles().y, perSecond / 2, 1) << setting;
    }
    // The setting is still 0 here, so one second offers 100 degrees of pitch, well past the limit.
    // The push up takes the pitch below 0, which reads as 340; the push down crosses back over 0
    // and stops at 20.
    for (auto [push, pitch] : {std::pair{1.f, 340.f}, {-1.f, 20.f}}) {
        VirtualInput::SetStick(Stick::Right, {0, push});
        packs.Seconds(1);
        EXPECT_NEAR(camera.LocalEulerAngles().x, pitch, 0.01f) << push;
    }
    // A mouse moving fast enough takes over from the stick: 10 pixels a frame read 1 on "Mouse X".
    VirtualInput::SetStick(Stick::Right, {-1, 0});
    float yaw = camera.LocalEulerAngles().y;
    // The script takes mouse positions, not steps, so each frame goes 10 further. 30 frames are
    // half a second at 100 degrees a second; the stick pushes the other way, so any share of it
    // would show.
    for (int frame = 1; frame <= 30; ++frame) {
        platform::Input::Script().MoveMouse({10.0f * static_cast<float>(frame), 0});
        Step();
    }
    EXPECT_NEAR(camera.LocalEulerAngles().y, yaw + 50, 1) << "100 degrees a second, the stick left out";
}

TEST_F(FighterFrame, TheLockButtonCyclesThroughLivingOpponentsAndADownOneReleasesIt) {
    Battle();
    platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", 0}});
    MainCamera();
    // The lock index follows the order of spawning: own 0, ally 1, downed 2, third 3, the ally's
    // copy 4, fifth 5. Only 3 and 5 are living opponents.
    ActionActor* own = Spawn();
    ActionActor* ally = Spawn(Kind::NPC, 0);
    ActionActor* downed = Spawn(Kind::NPC, 1);
    ActionActor* third = Spawn(Kind::NPC, 1);
    ActionActor* allyCopy = Spawn(Kind::Copy, 0);
    ActionActor* fifth = Spawn(Kind::NPC, 1);
    ASSERT_TRUE(own && ally && downed && third && allyCopy && fifth);
    downed->CurrentActionState(A::Down);
    third->GetTransform().SetPosition({0, 0, 5});

    Press("CB_Lock");
    EXPECT_EQ(own->CameraLockOnIndex, 3);
    EXPECT_TRUE(own->isCameraLockOn);
    EXPECT_EQ(own->CameraLockOnTransform.Get(), third->ChestTarget.Get());
    // The press is handled after the view of its frame is set, so the mark comes up one frame
    // later.
    Step();
    platform::SceneObject* mark = A::targetMarkObject().Get();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->ActiveSelf());
    Vector3 chest = third->ChestTarget->GetTransform().Position();
    ExpectNear(mark->GetTransform().Position(), {chest.x, std::min(chest.y, 2.5f) + 0.5f, chest.z});

    Press("CB_Lock");
    EXPECT_EQ(own->CameraLockOnIndex, 5);
    Press("CB_Lock");
    EXPECT_EQ(own->CameraLockOnIndex, -1);
    EXPECT_FALSE(own->isCameraLockOn);

    platform::Input::Script().PressKey(platform::KeyId::Tab);  // the key button "Lock"
    Step();
    platform::Input::Script().ReleaseKey(platform::KeyId::Tab);
    EXPECT_EQ(own->CameraLockOnIndex, 3);
    Step();
    // LockOnView drops the lock and returns before it touches the mark; FreeLook hides it on the
    // following frame.
    third->CurrentActionState(A::Down);
    Step();
    EXPECT_FALSE(own->isCameraLockOn);
    EXPECT_EQ(own->CameraLockOnIndex, -1);
    EXPECT_TRUE(mark->ActiveSelf()) << "hidden only in the frame after the release";
    Step();
    EXPECT_FALSE(mark->ActiveSelf());
}

TEST_F(FighterFrame, DashesAndKnockBacksFollowTheirSpeedCurves) {
    Battle();
    MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    own->CurrentActionState(A::PreAttack);
    // The first frame runs at 20 × 2 × 0.3 = 12 units a second, and the speed fades to 0 as the
    // power runs out.
    own->CB_Dash(0.3f);
    EXPECT_NEAR(SpeedOverOneFrame(*own), 12, 0.01f);
    packs.Seconds(0.3);
    EXPECT_EQ(SpeedOverOneFrame(*own), 0);
    EXPECT_GT(At(*own).z, 1) << "forward";
    float dashedTo = At(*own).z;
    own->CB_Back(0.3f);
    packs.Seconds(0.5);
    EXPECT_LT(At(*own).z, dashedTo) << "back";

    own->CurrentActionState(A::Idle);
    Vector3 from = At(*own);
    own->CB_K(from + Vector3(0, 3, -2), 0.45f);  // from behind and above: a flat push along +z
    EXPECT_EQ(own->CurrentActionState(), A::Knocking);
    // 30 × (2 × 0.45 + 0.5) = 42 units a second while the full power is left.
    EXPECT_NEAR(SpeedOverOneFrame(*own), 42, 0.01f);
    float last = 0;
    // The last moving frame starts with at most 1/60 s of power, so its speed lies between 15 and
    // 16.
    while (own->knockPower > 0)
        last = SpeedOverOneFrame(*own);
    EXPECT_NEAR(last, 15, 1) << "slows to a quarter";
    EXPECT_NEAR(At(*own).x, from.x, 1e-4f);
    Step();
    EXPECT_EQ(SpeedOverOneFrame(*own), 0);
    EXPECT_EQ(own->CurrentActionState(), A::KnockDown);
    EXPECT_EQ(LastClip(*own), "KnockDown");

    // With no HP left the flight ends in Down.
    Status(*own, {{"HP", 0}, {"MaxHP", 100}});
    own->CurrentActionState(A::Idle);
    own->CB_K(At(*own) - Vector3(0, 0, 1), 0.45f);
    // Longer than the flight of 0.45 s, because the collider goes off late: the landing only sets
    // the state, and the Down branch acts on the next frame.
    packs.Seconds(0.6);
    EXPECT_EQ(own->CurrentActionState(), A::Down);
    EXPECT_FALSE(own->controller->Enabled());
}

TEST_F(FighterFrame, ComputerControlledEnemiesLeaveThreeSecondsAfterGoingDown) {
    Battle();
    platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", 0}});
    // Being on the local team, being a boss and not being computer-controlled each keep a fighter
    // on the field. The three others have one of these reasons each, the enemy has none.
    ActionActor* enemy = Spawn(Kind::NPC, 1);
    ActionActor* ally = Spawn(Kind::NPC, 0);
    ActionActor* boss = Spawn(Kind::NPC, 1);
    ActionActor* copy = Spawn(Kind::Copy, 1);
    ASSERT_TRUE(enemy && ally && boss && copy);
    boss->IsBoss = true;
    for (ActionActor* f : {enemy, ally, boss, copy})
        f->CurrentActionState(A::Down);
    packs.Seconds(2.9);
    EXPECT_TRUE(enemy->Object().ActiveSelf());
    EXPECT_FALSE(enemy->controller->Enabled());
    EXPECT_EQ(LastClip(*enemy), "Dead");
    packs.Seconds(0.2);
    EXPECT_FALSE(enemy->Object().ActiveSelf());
    for (ActionActor* f : {ally, boss, copy})
        EXPECT_TRUE(f->Object().ActiveSelf());
}

TEST_F(FighterFrame, InPostAttackTheStickNeitherTurnsNorWalksButHeldSkillsFire) {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 101, "animationName": "Slash_1", "useSP": 0}])"));
    Battle();
    MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    Status(*own, {{"SP", 10}, {"MaxSP", 10}});
    own->SkillID_Q = 101;
    own->CD_Max_Q = 2;
    own->CurrentActionState(A::PostAttack);
    Step();
    // In Idle this sideways push would turn the fighter and start a walk. In PostAttack even the
    // state stays, as input swaps only Idle and Moving.
    VirtualInput::SetStick(Stick::Left, {1, 0});
    Step(3);
    ExpectNear(At(*own), {0, 0, 0});
    ExpectNear(own->GetTransform().Forward(), {0, 0, 1});
    EXPECT_EQ(own->CurrentActionState(), A::PostAttack);

    VirtualInput::SetButtonDown("CB_Q");
    Step();
    EXPECT_EQ(own->CurrentActionState(), A::PreAttack) << "a held slot button fires";
    EXPECT_GT(own->CD_Q, 0);
    VirtualInput::SetButtonUp("CB_Q");

    // A fighter whose model last played the knocking clip can neither walk nor attack out of it.
    own->CD_Q = 0;
    // State and clip are set apart: Idle with the knocking clip. CheckKnockDonw notices it ahead
    // of the skill buttons, so the held Q does nothing and its cooldown stays at or below 0.
    own->CurrentActionState(A::Idle);
    own->AC->PlayAnimation("Knocking");
    VirtualInput::SetButtonDown("CB_Q");
    Step();
    VirtualInput::SetButtonUp("CB_Q");
    EXPECT_EQ(own->CurrentActionState(), A::KnockDown);
    EXPECT_EQ(LastClip(*own), "KnockDown");
    EXPECT_LE(own->CD_Q, 0);
    ExpectNear(At(*own), {0, 0, 0});

    // F10 released dumps the battle's damage totals.
    referee->totalDamage.Set("User1", -30);
    platform::Input::Script().PressKey(platform::KeyId::F10);
    Step();
    EXPECT_FALSE(packs.run.Log().AnyContains("--Damage--"));
    platform::Input::Script().ReleaseKey(platform::KeyId::F10);
    Step();
    EXPECT_TRUE(packs.run.Log().AnyContains("--Damage--"));
    EXPECT_TRUE(packs.run.Log().AnyContains("User1 : -30"));
}

TEST_F(FighterFrame, ASongSlotFiresOnThePressAndOtherSlotsWhileHeld) {
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 101, "animationName": "Slash_1", "useSP": 0}])"));
    Battle();
    MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    Status(*own, {{"SP", 10}, {"MaxSP", 10}});
    // Both slots hold the same skill, so a difference in behaviour can come only from isSong_W.
    own->SkillID_Q = own->SkillID_W = 101;
    own->isSong_W = true;
    Step();

    VirtualInput::SetButtonDown("CB_W");
    Step();
    EXPECT_EQ(own->CurrentActionState(), A::Singing) << "the press starts the song";
    // State and cooldown are put back so that nothing but the button rule keeps the song from
    // starting again.
    own->CurrentActionState(A::Idle);
    own->CD_W = 0;
    Step(2);
    EXPECT_EQ(own->CurrentActionState(), A::Idle) << "holding a song slot does not start it again";
    VirtualInput::SetButtonUp("CB_W");

    VirtualInput::SetButtonDown("CB_Q");
    Step();
    EXPECT_EQ(own->CurrentActionState(), A::PreAttack);
    own->CurrentActionState(A::Idle);
    own->CD_Q = own->CD_W = 0;
    Step();
    EXPECT_EQ(own->CurrentActionState(), A::PreAttack) << "a held attack slot fires again once ready";
    VirtualInput::SetButtonUp("CB_Q");
}

TEST_F(FighterFrame, ACutInCameraHoldsTheOwnFighterButNotItsReactions) {
    Battle();
    MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    platform::SceneObject* cut = platform::CreateObject("CutIn");
    // The component is added while the object is inactive, so IsSelfApplyOnly is already false
    // when the object becomes active.
    cut->SetActive(false);
    cut->AddComponent<CameraPath>()->IsSelfApplyOnly = false;
    cut->SetActive(true);
    ASSERT_TRUE(CameraPath::IsExclusiveMode());
    VirtualInput::SetStick(Stick::Left, {0, 1});
    Step(20);
    ExpectNear(At(*own), {0, 0, 0});
    own->SetWound(0.5f);
    EXPECT_EQ(own->CurrentActionState(), A::Wound);
    packs.Seconds(0.6);
    EXPECT_EQ(own->CurrentActionState(), A::Idle) << "reaction timers run before the camera";
}

TEST_F(FighterFrame, EveryFighterEndsTheFrameOnTheGround) {
    ActionActor* copy = Spawn(Kind::Copy);
    ActionActor* own = Spawn();
    ASSERT_TRUE(copy && own);
    // With no battle, lobby or camera both fighters leave Update before its own grounding: the
    // copy after its clip, the own one for want of a camera. AfterUpdate brings the height to 0
    // and keeps x and z.
    copy->GetTransform().SetPosition({1, 2, 3});
    own->GetTransform().SetPosition({0, -1, 0});
    Step();
    ExpectNear(At(*copy), {1, 0, 3});
    ExpectNear(At(*own), {0, 0, 0});
}

TEST_F(FighterFrame, LookAtTurnsGraduallyAndALongFrameAtOnce) {
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    const Vector3 third = Vector3(1, 0, 2).Normalized();  // f·(1 − 20/60) + d·20/60, flat
    own->LookAt({1, 0, 0});
    ExpectNear(own->GetTransform().Forward(), third);
    own->GetTransform().SetRotation(platform::Quaternion::Identity());
    // The dot product is about -0.995, below -0.97, so the target becomes the right side (1, 0, 0)
    // and the result equals the first turn.
    own->LookAt({0.1f, 0, -1});  // nearly behind: turns by the right side
    ExpectNear(own->GetTransform().Forward(), third);
    // At 0.05 s the weight 20 × 0.05 reaches 1, so even a turn straight back is made in one call.
    packs.run->StepBy(0.05);
    own->LookAt({0, 0, -1});
    ExpectNear(own->GetTransform().Forward(), {0, 0, -1});
}

TEST_F(FighterFrame, TheLobbyWalksWithItsSwitches) {
    // Without a connection the lobby would send the player back to the room; offline it stays.
    ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetOfflineMode(true));
    auto* lobby = platform::CreateObject("Lobby")->AddComponent<LobbyMain>();
    platform::Transform& camera = MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    // Update's own switch to Moving starts only from Idle, so here LobbyWalk has to end the emote.
    own->DoSocial(0);
    VirtualInput::SetStick(Stick::Left, {0, 1});
    VirtualInput::SetStick(Stick::Right, {1, 0});
    lobby->CanLook = false;
    packs.Seconds(1);
    EXPECT_EQ(own->CurrentActionState(), A::Moving) << "walking ends an emote in the lobby";
    EXPECT_GT(At(*own).z, 6.5f);
    EXPECT_NEAR(camera.LocalEulerAngles().y, 0, 1e-3f) << "looking is off";

    // The stick is still pushed: with walking off the fighter stands and shows the idle clip. Half
    // a second at 200 degrees a second, the rate for setting 50, turns the camera by 100.
    lobby->CanMove = false;
    lobby->CanLook = true;
    Vector3 stop = At(*own);
    packs.Seconds(0.5);
    ExpectNear(At(*own), stop);
    EXPECT_EQ(LastClip(*own), "Idle");
    EXPECT_NEAR(camera.LocalEulerAngles().y, 100, 1);
}

TEST_F(FighterFrame, ReactionsRefuseByState) {
    Battle();
    MainCamera();
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    // Each row gives the starting state, then whether a wound, a stun and a knock-back get
    // through. A wound does so in the first four rows, a stun in the first eight, a knock-back in
    // all but Singing and Appear.
    struct Case {
        int32_t state;
        bool wounds, stuns, knocks;
    } cases[] = {
        {A::Idle, true, true, true},       {A::PostAttack, true, true, true},
        {A::Moving, true, true, true},     {A::Social + 2, true, true, true},
        {A::PreAttack, false, true, true}, {A::Wound, false, true, true},
        {A::Counter, false, true, true},   {A::Stun, false, true, true},
        {A::Knocking, false, false, true}, {A::KnockDown, false, false, true},
        {A::Down, false, false, true},     {A::Singing, false, false, false},
        {A::Appear, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        own->CurrentActionState(c.state);
        own->SetWound(0.5f);
        // A fighter already in Wound ends there whether or not the call did anything, so that row
        // counts as refused; the stun check leaves out Stun for the same reason. The state is set
        // again before each reaction so that one does not influence the next.
        EXPECT_EQ(own->CurrentActionState() == A::Wound && c.state != A::Wound, c.wounds);
        own->CurrentActionState(c.state);
        own->SetStun(1);
        EXPECT_EQ(own->CurrentActionState() == A::Stun && c.state != A::Stun, c.stuns && c.state != A::Stun);
        own->CurrentActionState(c.state);
        own->KnockDownAlong({1, 0, 0}, 0.45f);
        EXPECT_EQ(own->CurrentActionState() == A::Knocking, c.knocks);
    }
    EXPECT_GT(rig->ShakeLeft(), 0) << "the own fighter's camera shakes";

    // A knock hit on an Idle fighter: the wound the battle asks for right after is refused.
    own->CurrentActionState(A::Idle);
    // Set to 0 so that the check below can show that the refused wound left the timer alone.
    own->woundTime = 0;
    own->CB_K(At(*own) + Vector3(1, 0, 0), 0.45f);
    own->SetWound(0.5f);
    EXPECT_EQ(own->CurrentActionState(), A::Knocking);
    EXPECT_EQ(own->woundTime, 0);

    // Knock-backs do nothing to a fighter that cannot be knocked, not even the blur.
    auto* fx = platform::CreateObject("FX")->AddComponent<FXLayer>();
    ASSERT_EQ(FXLayer::ins(), fx);
    own->CurrentActionState(A::Idle);
    own->CanKnock = false;
    own->CB_K(Vector3(5, 0, 0), 0.45f);
    EXPECT_EQ(own->CurrentActionState(), A::Idle);
    EXPECT_EQ(fx->motionBlurTime, 0);
    // A singing own fighter gets the blur and keeps singing.
    own->CanKnock = true;
    own->CurrentActionState(A::Singing);
    own->CB_K(Vector3(5, 0, 0), 0.45f);
    EXPECT_EQ(own->CurrentActionState(), A::Singing);
    EXPECT_EQ(fx->motionBlurTime, 0.75f);
}

TEST_F(FighterFrame, StunsKeepTheLongerTimeAndTimersEndInIdle) {
    Battle();
    ActionActor* copy = Spawn(Kind::Copy);
    ASSERT_NE(copy, nullptr);
    // A shorter stun does not cut a running one, a longer one replaces it, and the times are not
    // added: 3, then 2, then 4 leaves 4. The waits of 3.9 and 0.2 s then end on either side of it.
    copy->SetStun(3);
    copy->SetStun(2);
    EXPECT_EQ(copy->stunTime, 3);
    copy->SetStun(4);
    EXPECT_EQ(copy->stunTime, 4);
    EXPECT_EQ(LastClip(*copy), "Stun");
    packs.Seconds(3.9);
    EXPECT_EQ(copy->CurrentActionState(), A::Stun);
    packs.Seconds(0.2);
    EXPECT_EQ(copy->CurrentActionState(), A::Idle) << "a player's copy ends its stun on every client";

    // A computer-controlled fighter's copy on a client that is not the master only plays the stun on.
    ActionActor* npc = Spawn(Kind::NPC, 1);
    ASSERT_NE(npc, nullptr);
    // No room was joined, so IsMaster is false and the frame step neither counts this stun down
    // nor ends it, however long the wait.
    npc->SetStun(0.1f);
    packs.Seconds(0.5);
    EXPECT_EQ(npc->CurrentActionState(), A::Stun);

    copy->SetWound(0.5f);
    EXPECT_EQ(LastClip(*copy), "Wound");
    packs.Seconds(0.45);
    EXPECT_EQ(copy->CurrentActionState(), A::Wound);
    packs.Seconds(0.1);
    EXPECT_EQ(copy->CurrentActionState(), A::Idle);
}

TEST_F(FighterFrame, AKilledSingerStopsTheSongEverywhereBeforeGoingDown) {
    auto& client = platform::net::MultiplayerClient::Get();
    ASSERT_TRUE(client.SetOfflineMode(true));
    Step();
    // An offline room and a view id on the battle object let the remote call come back to this
    // client, where the probe hears it. The steps around it let the mode and the room take effect
    // before they are checked.
    client.CreateRoom("solo", platform::net::RoomOptions{}, nullptr);
    Step();
    ASSERT_TRUE(client.InRoom());
    Battle();
    battle->GetComponent<platform::net::SyncedView>()->SetViewID(client.AllocateSceneViewID());
    auto* probe = battle->AddComponent<BattleProbe>();
    ActionActor* singer = Spawn(Kind::Copy, 1);
    ActionActor* fighter = Spawn(Kind::Copy, 1);
    ASSERT_TRUE(singer && fighter);
    probe->singer = singer->HandleOf<ActionActor>();

    fighter->CB_Dead();
    EXPECT_EQ(fighter->CurrentActionState(), A::Down);
    EXPECT_TRUE(probe->stopSongs.empty()) << "a non-singer's death sends nothing";

    singer->CurrentActionState(A::Singing);
    singer->CB_Dead();
    ASSERT_EQ(probe->stopSongs.size(), 1u);
    // Team 1 and Singing: the call arrived while the fighter still sang, so CB_Dead sends it
    // before it sets Down. Swapping the two would record Down here.
    EXPECT_EQ(probe->stopSongs[0], std::make_pair(1, static_cast<int32_t>(A::Singing)));
    EXPECT_EQ(singer->CurrentActionState(), A::Down);

    // The own singer also closes its beat panel.
    platform::SceneObject* panel = platform::CreateObject("Beats");
    battle->GetComponent<ArenaMain>()->MusicGameMain = panel->AddComponent<Clicker>()->HandleOf<Clicker>();
    ActionActor* own = Spawn(Kind::Own, 1);
    ASSERT_NE(own, nullptr);
    own->CurrentActionState(A::Singing);
    own->CB_Dead();
    // Closing the panel comes on top of the remote call, not in its place: the count of 2 shows
    // that the call went out for the own singer as well.
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(probe->stopSongs.size(), 2u);
}

TEST_F(FighterFrame, ClipEventsCallTheFightersOperationsByName) {
    // The skill lists 502 before 501 while this table has them the other way round, so the order
    // found in the pool must come from the skill.
    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(
        R"([{"id": 501, "duration": 5, "maxStackCount": 1}, {"id": 502, "duration": 5, "maxStackCount": 1}])"));
    ASSERT_TRUE(SkillComponentData::GetInstance().SetSkillComponentDataInfo(
        R"([{"id": 101, "animationName": "Combo", "selfBuffFinish": [502, 501]}])"));
    FighterFixture::Tables();
    ClientData& data = ClientData::instance();
    data.weapon.emplace(1);
    (*data.weapon)[0].uuid = "w1";
    (*data.weapon)[0].id = 1000001;  // a weapon of type 1
    data.suitSet.emplace(1);
    (*data.suitSet)[0].weapon = "w1";
    // The weapon and suit data are in place before the fighter is made; the idle clip expected at
    // the end depends on the worn weapon's type 1.
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    own->currentSkill = SkillComponentData::GetInstance().GetSkillComponentInfo(101);
    platform::SceneObject* blade = platform::CreateObject("Blade");
    own->AC->RightHandWeapon = blade->GetHandle();
    own->AC->animationComponent->AddClip(FileManager::LoadAnimation("Combo"), "Combo");
    own->AC->PlayAnimation("Combo");
    // The waits add up to 0.15, 0.25, 0.55, 0.65 and 0.95 s, each just after one event of the
    // clip. The dash of 0.1 s starts at 0.2, so about half of it is left at 0.25.
    packs.Seconds(0.15);
    EXPECT_EQ(own->CurrentActionState(), A::PreAttack);
    packs.Seconds(0.1);
    EXPECT_GT(own->dashPower, 0);
    EXPECT_EQ(own->dashInverse, 1);
    EXPECT_GE(own->AS->Pitch(), 1);
    EXPECT_LE(own->AS->Pitch(), 1.3f);
    EXPECT_EQ(platform::AudioSystem::Current().PlayLog().back().clipName, "dash");
    packs.Seconds(0.3);
    EXPECT_EQ(own->CurrentActionState(), A::PostAttack);
    ASSERT_EQ(own->buffPool.size(), 2u) << "the step's finishing buffs, in list order";
    EXPECT_EQ(own->buffPool[0].ID, 502);
    EXPECT_EQ(own->buffPool[1].ID, 501);
    packs.Seconds(0.1);
    EXPECT_FALSE(blade->ActiveSelf());
    packs.Seconds(0.3);
    EXPECT_EQ(own->CurrentActionState(), A::Idle);
    EXPECT_TRUE(blade->ActiveSelf());
    EXPECT_EQ(LastClip(*own), "PF_1_idle") << "out of any room: the worn weapon's class idle";

    // A copy's back dash sounds at half volume and a lower pitch.
    ActionActor* copy = Spawn(Kind::Copy);
    ASSERT_NE(copy, nullptr);
    copy->CB_Back(0.2f);
    EXPECT_EQ(copy->dashInverse, -1);
    EXPECT_EQ(copy->AS->Volume(), 0.5f);
    EXPECT_GE(copy->AS->Pitch(), 0.8f);
    EXPECT_LE(copy->AS->Pitch(), 1);
}

TEST_F(FighterFrame, CountersIdleAndAttackEventsKeepTheirGuards) {
    ActionActor* own = Spawn();
    ASSERT_NE(own, nullptr);
    platform::SceneObject* blade = platform::CreateObject("Blade");
    own->AC->LeftHandWeapon = blade->GetHandle();

    // ReadyForCounter tells CB_CounterEnd what happened: still true means that no hit came and the
    // fighter returns to Idle, false means that the counter was used and the state is left alone.
    own->CurrentActionState(A::PreAttack);
    own->CB_CounterStart();
    EXPECT_EQ(own->CurrentActionState(), A::Counter);
    EXPECT_TRUE(own->ReadyForCounter);
    own->CB_CounterEnd();  // nothing countered: back to Idle
    EXPECT_EQ(own->CurrentActionState(), A::Idle);
    EXPECT_FALSE(own->ReadyForCounter);
    EXPECT_EQ(LastClip(*own), "Idle");

    own->CurrentActionState(A::PreAttack);
    own->CB_CounterStart();
    own->ReadyForCounter = false;  // the battle countered a hit
    own->CB_CounterEnd();
    EXPECT_EQ(own->CurrentActionState(), A::Counter);

    own->CurrentActionState(A::PreAttack);
    // CB_Idle does two separate things: here the hidden weapon comes back although the attack
    // already begun keeps its state.
    own->CB_WeaponVisable(0);
    EXPECT_FALSE(blade->ActiveSelf());
    own->CB_Idle();
    EXPECT_EQ(own->CurrentActionState(), A::PreAttack) << "an ending clip does not cut the next attack";
    EXPECT_TRUE(blade->ActiveSelf());

    own->CurrentActionState(A::Down);
    // The three events are refused in Down, so a clip still running cannot bring a beaten fighter
    // back. CB_Move has no such guard and does leave Down.
    for (void (ActionActor::*event)() : {&A::CB_PreAttack, &A::CB_PostAttack, &A::CB_Idle})
        (own->*event)();
    EXPECT_EQ(own->CurrentActionState(), A::Down);
    own->CB_Move();
    EXPECT_EQ(own->CurrentActionState(), A::Moving);
    EXPECT_EQ(LastClip(*own), "Run");
}

TEST_F(FighterFrame, SocialAnimationsUseTheGenderedClipAndTheOwnFightersGuard) {
    ASSERT_TRUE(SocialAnimationData::GetInstance().SetSocialAnimationInfo(
        R"([{"key": 0, "fileName": "Idle"}, {"key": 1, "fileName": "Wave"}])"));
    ActionActor* own = Spawn();
    ActionActor* copy = Spawn(Kind::Copy);
    ASSERT_TRUE(own && copy);
    ASSERT_EQ(own->SocialAnimation, (std::vector<std::string>{"Idle", "Wave"}));
    platform::AnimationState* wave = own->AC->animationComponent->GetState("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->Clip()->name, "Wave_f") << "a girl's clip, stored under the plain name";

    // The own fighter refuses an emote in PostAttack, while the copy below accepts it from the
    // same state.
    own->CurrentActionState(A::PostAttack);
    own->DoSocial(1);
    EXPECT_EQ(own->CurrentActionState(), A::PostAttack);
    own->CurrentActionState(A::Idle);
    own->DoSocial(1);
    EXPECT_EQ(own->CurrentActionState(), A::Social + 1);
    EXPECT_EQ(LastClip(*own), "Wave");

    copy->CurrentActionState(A::PostAttack);
    copy->DoSocial(1);
    EXPECT_EQ(copy->CurrentActionState(), A::Social + 1);
    // A restart on each frame would hold the clip's time near 0, which the check for more than 0.4
    // s would catch.
    packs.Seconds(0.5);  // the copy's frame step repeats the emote without restarting it
    EXPECT_GT(copy->AC->animationComponent->GetState("Wave")->LocalTime(), 0.4f);
    // Only two emotes are loaded, so 7 has no clip: the state still records the number, and the
    // clip played before stays the last one.
    copy->DoSocial(7);
    EXPECT_EQ(copy->CurrentActionState(), A::Social + 7) << "an emote without a clip plays nothing";
    EXPECT_EQ(LastClip(*copy), "Wave");
}

TEST_F(FighterFrame, OnTheRoomHostAComputerFightersOwnTimersEndItsReactions) {
    auto& client = platform::net::MultiplayerClient::Get();
    ASSERT_TRUE(client.SetOfflineMode(true));
    Step();
    // Being the host makes IsMaster true, so the computer-controlled fighter runs MasterNPCStep
    // and its stun timer ends the stun here, unlike in a client without a room.
    client.CreateRoom("solo", platform::net::RoomOptions{}, nullptr);
    Step();
    ASSERT_TRUE(client.IsRoomHost());
    Battle();
    ActionActor* npc = Spawn(Kind::NPC, 1);
    ASSERT_NE(npc, nullptr);
    ArenaNetwork* net = Status(*npc, {{"HP", 50}, {"MaxHP", 100}});

    npc->SetStun(0.2f);
    packs.Seconds(0.3);
    EXPECT_EQ(npc->CurrentActionState(), A::Idle);

    npc->CB_K(At(*npc) - Vector3(0, 0, 1), 0.45f);
    EXPECT_NEAR(SpeedOverOneFrame(*npc), 42, 0.01f);
    packs.Seconds(0.5);
    EXPECT_EQ(npc->CurrentActionState(), A::KnockDown);
    EXPECT_EQ(LastClip(*npc), "KnockDown");
    EXPECT_GT(At(*npc).z, 1);

    // Out of HP in flight: the knock-back ends first, then the fighter goes Down.
    net->actorStatus["HP"] = 0;
    // HP 0 does not cut the flight: the HP check spares Knocking, the landing sets KnockDown, and
    // the frame after that turns it into Down.
    npc->CurrentActionState(A::Idle);
    npc->CB_K(At(*npc) - Vector3(0, 0, 1), 0.45f);
    Step();
    EXPECT_EQ(npc->CurrentActionState(), A::Knocking);
    packs.Seconds(0.5);
    EXPECT_EQ(npc->CurrentActionState(), A::Down);
    EXPECT_FALSE(npc->controller->Enabled());
    EXPECT_EQ(LastClip(*npc), "Dead");

    npc->CurrentActionState(A::Appear);
    // HP must be back above 0 before the step, or the HP check would replace Appear with Down.
    net->actorStatus["HP"] = 10;
    Step();
    EXPECT_EQ(LastClip(*npc), "Appear");
}

TEST_F(FighterFrame, TheCameraPullsBackForSongsAndLockOnAndComesBackInFreeLook) {
    Battle();
    platform::Transform& camera = MainCamera();
    ActionActor* own = Spawn();
    ActionActor* enemy = Spawn(Kind::NPC, 1);
    ASSERT_TRUE(own && enemy);
    enemy->GetTransform().SetPosition({0, 0, 6});
    // A chest at height 4 is above the cap of 2.5, so the checks below can tell the true height
    // from the capped one.
    enemy->ChestTarget->GetTransform().SetLocalPosition({0, 4, 0});

    own->CurrentActionState(A::Singing);
    packs.Seconds(1.5);
    // The tolerances leave room for one frame of overshoot: 3/60 = 0.05 for the offset and 12/60 =
    // 0.2 for the distance.
    EXPECT_NEAR(rig->verticalOffset, 1.8f, 0.06f);
    EXPECT_NEAR(rig->desiredDistance, 9, 0.21f);
    own->CurrentActionState(A::Idle);
    packs.Seconds(2);
    EXPECT_NEAR(rig->verticalOffset, 0.15f, 0.06f);
    EXPECT_NEAR(rig->desiredDistance, 3.8f, 0.21f);

    Press("CB_Lock");
    packs.Seconds(2);
    // The rig goes by the full height, 0.25 × 4 = 1 and 1 + 3.8 = 4.8, while the look rises by no
    // more than 0.55 and the mark stands at 2.5 + 0.5 = 3.
    EXPECT_NEAR(rig->verticalOffset, 1, 0.06f) << "a quarter of the locked point's height";
    EXPECT_NEAR(rig->desiredDistance, 4.8f, 0.21f);
    ExpectNear(camera.Forward(), Vector3(0, 0.55f, 6).Normalized(), 0.01f);
    ExpectNear(A::targetMarkObject()->GetTransform().Position(), {0, 3, 6});
    EXPECT_EQ(rig->target.Get(), own->ChestTarget.Get());

    // Releasing the right mouse button puts the view behind the fighter.
    Press("CB_Lock");
    auto* follow = camera.Object().AddComponent<platform::CameraRigFollow>();
    ASSERT_NE(follow, nullptr);
    // The fighter faces along -x and the second press has released the lock, so a view in that
    // direction can come only from ChangeView, which runs on the frame that sees the button let
    // go.
    own->GetTransform().SetRotation(platform::Quaternion::Euler(0, -90, 0));
    platform::Input::Script().PressKey(platform::KeyId::Mouse1);
    Step();
    platform::Input::Script().ReleaseKey(platform::KeyId::Mouse1);
    Step();
    ExpectNear(camera.Forward(), {-1, 0, 0}, 0.01f);
}
