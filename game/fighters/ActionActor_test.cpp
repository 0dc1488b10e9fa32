/*
 * Checks a fighter from its spawning on: what start-up sets, when its voice may sound, which radio
 * events its state changes queue and where others aim at it. The fixture spawns fighters from test
 * packs and, unless told otherwise, first builds an arena with a main controller, a referee and a
 * radio. Tests then drive a fighter through CurrentActionState and read the outcome from the audio
 * play log or the radio's queue. They move game time on themselves, in frames or seconds, which
 * makes the time limits testable.
 */
#include "game/fighters/ActionActor.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/Radio.h"
#include "game/testing/RadioLines.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/VoiceProfile.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"
#include "platform/multiplayer/MultiplayerClient.h"

using platform::LogLevel;
using E = Radio::EventType;

namespace {

class Fighter : public ::testing::Test {
protected:
    Fighter() : packs(FighterFixture::Packs()) { EXPECT_EQ(packs.error, ""); }

    // The arena is built first, so that it exists when the fighter starts. It is made once: a
    // second Spawn finds ArenaMain and puts its fighter beside the first. The frame afterwards
    // lets the new fighter start before a test looks at it. The result is null when nothing was
    // spawned or the object has no ActionActor.
    ActionActor* Spawn(bool inBattle = true) {
        if (inBattle && !ArenaMain::Instance()) {
            auto* battle = platform::CreateObject("Arena");
            battle->AddComponent<ArenaMain>();
            referee = battle->AddComponent<ArenaReferee>();
            RadioLines::Serve();
            RadioLines::HoldQueue();
            radio = battle->AddComponent<Radio>();
        }
        platform::SceneObject* made = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
        packs.Frames(1);
        return made ? made->GetComponent<ActionActor>() : nullptr;
    }
    // The local player's status table, at hp of 100.
    void LocalHP(int hp) {
        auto* me = platform::CreateObject("Me")->AddComponent<ArenaNetwork>();
        me->actorStatus = {{"HP", hp}, {"MaxHP", 100}};
        int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
        // Dropping the earlier table leaves the one registered below as the sole entry. The
        // referee is made by Spawn, so Spawn must come before LocalHP.
        referee->actorNetwork.clear();
        referee->RegisterActor("User" + std::to_string(actor), me);
    }
    int Plays() { return static_cast<int>(platform::AudioSystem::Current().PlayLog().size()); }

    FighterPacks packs;
    ArenaReferee* referee = nullptr;
    Radio* radio = nullptr;
};

TEST_F(Fighter, StartsUpInItsOrder) {
    ActionActor* fighter = Spawn();
    ASSERT_NE(fighter, nullptr);
    EXPECT_NE(fighter->SlashFX, nullptr);
    EXPECT_EQ(fighter->SlashFX->Name(), "hit-orange-21");
    ASSERT_TRUE(fighter->Voice);
    EXPECT_NE(fighter->Voice->Attack1, nullptr);
    EXPECT_TRUE(fighter->AS);
    EXPECT_EQ(fighter->fxStep->name, "step");
    EXPECT_TRUE(fighter->controller);
    ASSERT_EQ(ActionActor::ActionActorList().size(), 1u);
    ASSERT_TRUE(ActionActor::targetMarkObject());
    EXPECT_FALSE(ActionActor::targetMarkObject()->ActiveSelf());
    EXPECT_EQ(fighter->ChestTarget->Name(), "Bip001 chest");
    EXPECT_EQ(fighter->SkillID_T, ActionActor::kPlayerSkillT);
    ASSERT_TRUE(fighter->SkillComponentLV.has_value());
    EXPECT_NE(fighter->AC->animationComponent->GetState("Sing"), nullptr);
    EXPECT_NE(fighter->AC->animationComponent->GetState("Ready"), nullptr);
    EXPECT_EQ(fighter->AC->GetLastAnimationName(), "Ready");

    // A second fighter joins the list after the first; a destroyed one is purged when the next starts.
    ActionActor* second = Spawn();
    EXPECT_EQ(ActionActor::ActionActorList().back().Get(), second);
    packs.run->Scenes().Destroy(&fighter->Object());
    packs.Frames(1);
    Spawn();
    EXPECT_EQ(ActionActor::ActionActorList().size(), 2u);
    EXPECT_EQ(ActionActor::ActionActorList().front().Get(), second);
    EXPECT_TRUE(ActionActor::targetMarkObject()) << "one mark for every fighter";
}

TEST_F(Fighter, InTheLobbyTheStartUpStopsAfterTheSocialClips) {
    // The stage must be set before Spawn, whose single frame already runs the start-up. The
    // controller is expected but no skill data, so the controller's step comes before the stop.
    RelayManager::stageType() = RelayManager::StageType::Lobby;
    ActionActor* fighter = Spawn(false);
    ASSERT_NE(fighter, nullptr);
    EXPECT_FALSE(fighter->SkillComponentLV.has_value());
    EXPECT_EQ(fighter->SkillID_T, -1);
    EXPECT_TRUE(fighter->controller);
}

TEST_F(Fighter, TheVoiceGateSpeaksAtMostOnceInTwoSeconds) {
    ActionActor* fighter = Spawn();
    ASSERT_NE(fighter, nullptr);
    packs.Seconds(2.5);
    int before = Plays();
    fighter->CurrentActionState(ActionActor::PreAttack);
    EXPECT_EQ(Plays(), before + 1);
    packs.Seconds(1.5);
    fighter->CurrentActionState(ActionActor::Idle);  // within the gate: nothing, the gate stays
    packs.Seconds(1.0);
    // Had the silent Idle restarted the gate, just 1.0 s would have passed here and this line
    // would be withheld.
    fighter->CurrentActionState(ActionActor::PreAttack);  // 2.5 s after the last line
    EXPECT_EQ(Plays(), before + 2);
    packs.Seconds(2.5);
    fighter->CurrentActionState(ActionActor::Idle);  // passes the gate silently and restarts it
    packs.Seconds(1.5);
    // This comes 1.5 s after the Idle that restarted the gate, so Down stays silent and the count
    // remains at before + 2.
    fighter->CurrentActionState(ActionActor::Down);
    EXPECT_EQ(Plays(), before + 2);
    packs.Seconds(3);
    fighter->CurrentActionState(ActionActor::Down);  // the same state again still speaks
    EXPECT_EQ(Plays(), before + 3);
    EXPECT_EQ(platform::AudioSystem::Current().PlayLog().back().clipName.substr(0, 4), "lose");
}

// One fighter plays three roles as isControllable and myTeam change: an opponent, a team mate and
// the player's own fighter. The same Down queues a different event in each role.
TEST_F(Fighter, DownsAreAnnouncedByTheLocalPlayersHealth) {
    ActionActor* enemy = Spawn();
    ASSERT_NE(enemy, nullptr);
    platform::net::MultiplayerClient::Get().SetLocalPlayerProperties({{"Team", 0}});
    enemy->isControllable = false;
    enemy->myTeam = 1;
    // The player's health out of 100 picks the event: 40 gives ENEMY_DOWN_DIFF, 60 gives
    // ENEMY_DOWN and 80 gives ENEMY_DOWN_EASY.
    for (auto [hp, expected] : {std::pair{40, E::ENEMY_DOWN_DIFF}, std::pair{60, E::ENEMY_DOWN},
                                std::pair{80, E::ENEMY_DOWN_EASY}}) {
        LocalHP(hp);
        radio->queue.clear();
        enemy->CurrentActionState(ActionActor::Down);
        enemy->CurrentActionState(ActionActor::Down);  // no change, no event
        EXPECT_EQ(radio->QueuedKinds(), std::vector<E>{expected}) << hp;
        // Leaves Down again, so that the next round's Down counts as a change and queues its
        // event.
        enemy->CurrentActionState(ActionActor::Idle);
    }
    radio->queue.clear();
    enemy->CurrentActionState(ActionActor::Stun);
    enemy->CurrentActionState(ActionActor::Appear);
    // Team 0 is the local player's team, so from here on the fighter's Down queues MEMBER_DOWN
    // instead of an enemy event.
    enemy->myTeam = 0;
    enemy->CurrentActionState(ActionActor::Singing);
    enemy->CurrentActionState(ActionActor::Down);
    EXPECT_EQ(radio->QueuedKinds(), (std::vector<E>{E::ENEMY_STUN, E::ENEMY_APPEAR, E::SING_START, E::MEMBER_DOWN}));

    radio->queue.clear();
    enemy->isControllable = true;
    LocalHP(30);
    packs.Seconds(10.5);  // LOW_HP is let through once in 10 s
    enemy->CurrentActionState(ActionActor::Wound);
    enemy->CurrentActionState(ActionActor::Down);
    EXPECT_EQ(radio->QueuedKinds(), (std::vector<E>{E::LOW_HP, E::PLAYER_DOWN}));

    // Without a battle controller nothing is announced.
    packs.run->Scenes().Destroy(&ArenaMain::Instance()->Object());
    packs.Frames(1);
    enemy->CurrentActionState(ActionActor::Idle);
    enemy->CurrentActionState(ActionActor::Down);
    EXPECT_EQ(radio->queue.size(), 2u);
}

TEST_F(Fighter, VoicesAndAimPoints) {
    // The template is shared, so a name written into it here reaches the fighters that Spawn makes
    // from it afterwards.
    auto fighterTemplate = FileManager::LoadAvatar("PF_Fighter");
    fighterTemplate->GetComponent<ActionActor>()->VoicePrefabName = "V_None";
    ActionActor* missing = Spawn();
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Voice);
    EXPECT_TRUE(packs.run.Log().Contains(LogLevel::Warning, "No Voice Prefab : V_None"));
    int before = Plays();
    missing->CurrentActionState(ActionActor::PreAttack);
    EXPECT_EQ(Plays(), before);

    fighterTemplate->GetComponent<ActionActor>()->VoicePrefabName = "0";
    fighterTemplate->GetComponent<ActionActor>()->isControllable = false;
    EXPECT_FALSE(Spawn()->Voice) << "a fighter that is not the own one has no voice of its own";

    auto* weighted = platform::CreateObject("aim");
    // The weighted target takes precedence over the chest bone; once its handle is cleared, the
    // chest is the aim point again.
    missing->WeightedTargetObject = weighted->GetHandle();
    EXPECT_EQ(missing->GetTargetTransform(), &weighted->GetTransform());
    missing->WeightedTargetObject = {};
    EXPECT_EQ(missing->GetTargetTransform()->Object().Name(), "Bip001 chest");
    // The search matches part of a name, so Wp_L finds Dummy_Wp_L. Without a match, as for tail,
    // it returns null.
    EXPECT_EQ(ActionActor::TraverseNameLike("Wp_L", missing->GetTransform())->Object().Name(), "Dummy_Wp_L");
    EXPECT_EQ(ActionActor::TraverseNameLike("tail", missing->GetTransform()), nullptr);
}

}  // namespace
