/*
 * Builds the fighter world as plain in-memory values: templates are JSON text, and the other
 * assets come from the small makers in FighterPacks. Packs gives the basic list; AssemblyPacks
 * starts from that list, adds assets to packs it finds by name and appends weapon and slash packs.
 * Either list goes to the FighterPacks constructor, which serves and loads it. Tables is separate:
 * it writes rows into the weapon and armour singletons, and its weapon rows name templates that
 * only AssemblyPacks supplies. Names tie the parts together, so a renamed asset must change
 * wherever it is mentioned.
 */
#pragma once
// A small fighter world for tests: a girl's model "PF_Fighter" with a skeleton (chest and hand bones), a
// cloth, eyes, two hair styles and a hat; armour and hat templates; clips (one with a hit-volume event);
// a voice set; effect, camera and texture assets following the naming rules.
//
//   FighterPacks packs(FighterFixture::Packs());
//   auto* model = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
#include "game/data/player/ClientDataRecords.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/WeaponData.h"
#include "game/testing/FighterPacks.h"
#include "platform/core/Text.h"

struct FighterFixture {
    // The meshes name bones of the Bip001 tree in this same template. Other names lead to the
    // packs: V_Test is in "voice", PF_EYES_003_000 in "texture3d_face", and Ready and Run are
    // clips of "animation", while only Idle is listed on the body itself. Unlike BaseBody, this
    // model has no mover, synced view or arena network component.
    static constexpr const char* kFighter = R"({
      "components": [{"type": "AvatarController", "rootBone": "Bip001"},
                     {"type": "ActionActor", "ReadyAnimationName": "Ready", "IdleAnimationName": "Idle",
                      "RunAnimationName": "Run", "VoicePrefabName": "V_Test"}],
      "animations": {"clips": ["Idle"], "defaultClip": "Idle"},
      "children": [
        {"name": "Bip001", "bone": true, "children": [
          {"name": "Bip001 Spine", "bone": true, "children": [{"name": "Bip001 chest", "bone": true}]},
          {"name": "Dummy_Wp_R", "bone": true}, {"name": "Dummy_Wp_L", "bone": true}]},
        {"name": "PF_CLOTH_000", "mesh": {"mesh": "cloth_000", "skinned": true, "rootBone": "Bip001",
          "bones": ["Bip001", "Bip001 Spine"], "materials": [{"shader": "Cel/Basic"}]}},
        {"name": "PF_EYES_003", "mesh": {"mesh": "eyes", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Cel/Basic", "mainTexture": "PF_EYES_003_000"}]}},
        {"name": "PF_HAIR_001", "mesh": {"mesh": "hair1", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Cel/Basic"}]}},
        {"name": "PF_HAIR_002", "mesh": {"mesh": "hair2", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Cel/Basic"}]}},
        {"name": "PF_HAT_999", "mesh": {"mesh": "hat_999", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Cel/Basic"}]}}]})";

    // A base body of the gender prefix "PF" or "PM": a complete battle fighter.
    static std::string BaseBody(const std::string& g, int gender) {
        // GENDER stands without quotes so that it becomes a JSON number; the text does not parse
        // until both placeholders below are replaced.
        std::string body = R"({
          "components": [{"type": "AvatarController", "rootBone": "Bip001", "gender": GENDER},
                         {"type": "ActionActor", "ReadyAnimationName": "Ready", "IdleAnimationName": "Idle",
                          "RunAnimationName": "Run"},
                         {"type": "CharacterMover", "radius": 0.5}, {"type": "SyncedView"},
                         {"type": "ArenaPlayerNetwork"}],
          "animations": {"clips": ["Idle"], "defaultClip": "Idle"},
          "children": [
            {"name": "Bip001", "bone": true, "children": [
              {"name": "Bip001 Spine", "bone": true, "children": [{"name": "Bip001 chest", "bone": true}]},
              {"name": "Dummy_Wp_R", "bone": true}, {"name": "Dummy_Wp_L", "bone": true}]},
            {"name": "G_CLOTH_000", "mesh": {"mesh": "G_cloth_base", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_LEGGINGS_000", "mesh": {"mesh": "G_leggings_base", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_HANDS_000", "mesh": {"mesh": "G_hands_base", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_BOOTS_000", "mesh": {"mesh": "G_boots_base", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_HAT_999", "mesh": {"mesh": "G_hat_base", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_EYES_003", "mesh": {"mesh": "G_eyes", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic", "mainTexture": "G_EYES_003_000"}]}},
            {"name": "G_HAIR_001", "mesh": {"mesh": "G_hair1", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}},
            {"name": "G_HAIR_002", "mesh": {"mesh": "G_hair2", "skinned": true, "bones": ["Bip001"],
              "materials": [{"shader": "Cel/Basic"}]}}]})";
        body = platform::ReplaceAll(body, "GENDER", std::to_string(gender));
        // Every "G_" in the text is a placeholder, in object, mesh and texture names alike: with
        // "PF", G_EYES_003_000 becomes PF_EYES_003_000 and G_cloth_base becomes PF_cloth_base. A
        // new part name that has "G_" in its middle would be changed there too.
        return platform::ReplaceAll(body, "G_", g + "_");
    }

    // `extra` lands inside the still open Weapon component, so it must start with a comma and hold
    // complete JSON members; empty adds nothing.
    static std::string Weapon(const std::string& extra = "") {
        // With the dagger's extra the join reads "hit_blade", "IsDagger": true}], and then the
        // position. The slash, stab, hit and sound names are assets that AssemblyPacks adds.
        return R"({"components": [{"type": "Weapon", "SlashPrefabName": "slash_a", "StabPrefabName": "stab_a",
                   "SlashAudioClipName": "whoop", "StabAudioClipName": "whoop_stab", "HitPrefabName": "hit_blade")" +
               extra + "}], \"position\": [0, 0.1, 0], \"rotation\": [0, 0, 30]}";
    }

    // The fighter world with both base bodies, weapons and class clips.
    static std::vector<platform::AssetPackContents> AssemblyPacks() {
        using P = FighterPacks;
        std::vector<platform::AssetPackContents> packs = Packs();
        // Packs are matched by name and changed in place through the reference. A pack renamed in
        // Packs would match no branch, and its additions would be left out without an error.
        for (auto& pack : packs) {
            if (pack.name == "avatar") {
                // The number passed with each prefix goes into the controller's "gender" field: 0
                // for PF, 1 for PM.
                pack.assets.push_back(P::Template("PF_AVATAR_999_Arena", BaseBody("PF", 0)));
                pack.assets.push_back(P::Template("PM_AVATAR_999_Arena", BaseBody("PM", 1)));
            } else if (pack.name == "animation") {
                // Two prefixes, five numbers and three suffixes give 30 clips, from PF_1_idle to
                // PM_5_run, each with the default length of 1.
                for (const char* g : {"PF", "PM"})
                    for (int c = 1; c <= 5; ++c)
                        for (const char* kind : {"_idle", "_ready", "_run"})
                            pack.assets.push_back(P::Clip(std::string(g) + "_" + std::to_string(c) + kind));
            } else if (pack.name == "texture3d_face") {
                // Face 003 needs only its PM picture here, the one the PM body names as main
                // texture, because Packs already has the PF ones. Face 005 is new for both
                // prefixes, with three pictures each.
                for (const char* name :
                     {"PM_EYES_003_000", "PM_EYES_005_000", "PM_EYES_005_100", "PM_EYES_005_200",
                      "PF_EYES_005_000", "PF_EYES_005_100", "PF_EYES_005_200"})
                    pack.assets.push_back(P::Picture(name));
            } else if (pack.name == "texture3d_hair") {
                // Style 002 with colour 004 matches the hair in PlayerLook; Packs itself has only
                // colour 005.
                pack.assets.push_back(P::Picture("PM_HAIR_002_004"));
                pack.assets.push_back(P::Picture("PF_HAIR_002_004"));
            } else if (pack.name == "fx") {
                pack.assets.push_back(P::Template("hit_blade", "{}"));
            } else if (pack.name == "sfx") {
                pack.assets.push_back(P::Sound("whoop"));
                pack.assets.push_back(P::Sound("whoop_stab"));
            }
        }
        // The new packs are appended after the loop, since growing the vector inside it could
        // invalidate the iterators and the `pack` reference. Tables has rows for BLADE_001,
        // DAGGER_002 and LANCE_003, but none for SHIELD_003.
        packs.push_back(P::Pack("weapon", {},
                                {P::Template("BLADE_001", Weapon()), P::Template("LANCE_003", Weapon()),
                                 P::Template("SHIELD_003", Weapon()),
                                 P::Template("DAGGER_002", Weapon(R"(, "IsDagger": true)"))}));
        packs.push_back(P::Pack("slash", {}, {P::Template("slash_a", "{}"), P::Template("stab_a", "{}")}));
        return packs;
    }

    // The look a client caches for its own player, one the fighter's model can wear.
    static ClientDataRecords::AvatarData PlayerLook() {
        // The ids are strings, not numbers. Their pictures, PF_EYES_005_* and PF_HAIR_002_004,
        // come with AssemblyPacks, so this look belongs with that list rather than with Packs
        // alone. Designated initialisers must keep the order in which AvatarData declares its
        // fields.
        return ClientDataRecords::AvatarData{.gender = ClientDataRecords::AvatarGender::GIRL,
                                             .voiceID = "1",
                                             .faceID = "5",
                                             .hairID = "2",
                                             .hairColorID = "4"};
    }
    // Weapon and armour rows for the fixture's templates.
    static void Tables() {
        (void)WeaponData::GetInstance().SetWeaponDataInfo(
            R"([{"id": 1000001, "type": 1, "prefabName": "BLADE_001"},
                {"id": 1000002, "type": 2, "prefabName": "DAGGER_002"},
                {"id": 1000003, "type": 3, "prefabName": "LANCE_003"},
                {"id": 1000004, "type": 0, "prefabName": "BLADE_001"}])");
        (void)ArmorData::GetInstance().SetArmorDataInfo(
            R"([{"id": 2000101, "type": 2, "prefabName": "PF_AVATAR_101", "texPrefix": "101"},
                {"id": 2000512, "type": 1, "prefabName": "PF_AVATAR_512", "texPrefix": "101"}])");
    }

    // Each call builds a new list, so a caller may add to or change its own copy without touching
    // another test's.
    static std::vector<platform::AssetPackContents> Packs() {
        using P = FighterPacks;
        // The armour templates differ on purpose-built points. PF_AVATAR_101 brings a bone, Bip001
        // Tail, that PF_Fighter lacks, and lists it second, so bone index 1 is the tail there but
        // the spine in PF_CLOTH_000. PF_AVATAR_501 holds two hats in one template; it and
        // PF_AVATAR_102 have no skeleton and empty bone lists. Slash_1 fires its event at 0.2 with
        // the value 7, while Slash_2 has none. Cam_Self keeps its CameraPath on a child, Cam_All
        // on the root. The names in "avatar"'s dependency list must match packs of this list.
        return {
            P::Pack("avatar", {"animation", "texture3d_face"},
                    {P::Template("PF_Fighter", kFighter),
                     P::Template("PF_AVATAR_101", R"({"components": [{"type": "AvatarController"}],
                       "children": [{"name": "Bip001", "bone": true, "children": [
                           {"name": "Bip001 Tail", "bone": true}, {"name": "Bip001 Spine", "bone": true}]},
                         {"name": "PF_CLOTH_101", "mesh": {"mesh": "cloth_101", "skinned": true,
                           "rootBone": "Bip001", "bones": ["Bip001", "Bip001 Tail", "Bip001 Spine"],
                           "materials": [{"shader": "Cel/Basic", "color": [1, 0, 0]}]}}]})"),
                     P::Template("PF_AVATAR_501", R"({"components": [{"type": "AvatarController"}],
                       "children": [
                         {"name": "PF_HAT_510", "mesh": {"mesh": "hat_510", "skinned": true, "bones": [],
                           "materials": [{"shader": "Cel/Basic"}]}},
                         {"name": "PF_HAT_512", "mesh": {"mesh": "hat_512", "skinned": true, "bones": [],
                           "materials": [{"shader": "Cel/Basic"}]}}]})"),
                     P::Template("PF_AVATAR_102", R"({"children": [{"name": "PF_CLOTH_102",
                       "mesh": {"mesh": "cloth_102", "skinned": true, "bones": []}}]})")}),
            P::Pack("animation", {},
                    {P::Clip("Idle"), P::Clip("Ready"), P::Clip("Run"), P::Clip("Sing"), P::Clip("Wave"),
                     P::Clip("Slash_1", R"({"length": 1, "events": [
                       {"time": 0.2, "functionName": "CreateDamageVolume", "intParameter": 7}]})"),
                     P::Clip("Slash_2")}),
            P::Pack(
                "texture3d_face", {},
                {P::Picture("PF_EYES_003_000"), P::Picture("PF_EYES_003_100"), P::Picture("PF_EYES_003_200"),
                 P::Picture("PF_EYES_003_004"), P::Picture("PF_EYES_007_000"), P::Picture("PF_EYES_007_100"),
                 P::Picture("PF_EYES_007_200")}),
            P::Pack("texture3d_hair", {}, {P::Picture("PF_HAIR_002_005")}),
            P::Pack("texture3d_armor", {}, {P::Picture("101"), P::Picture("000")}),
            P::Pack("voice", {},
                    {P::Sound("atk_a"), P::Sound("atk_b"), P::Sound("wound_a"), P::Sound("wound_b"),
                     P::Sound("lose_a"), P::Sound("lose_b"),
                     P::Template("V_Test", R"({"components": [{"type": "VoiceProfile", "Attack1": "atk_a",
                       "Attack2": "atk_b", "Wound1": "wound_a", "Wound2": "wound_b", "Lose1": "lose_a",
                       "Lose2": "lose_b"}]})")}),
            P::Pack("fx", {}, {P::Template("hit-orange-21", "{}"), P::Template("_target", "{}")}),
            P::Pack("sfx", {}, {P::Sound("step"), P::Sound("dash")}),
            P::Pack("camera", {},
                    {P::Template("Cam_Self", R"({"children": [{"name": "path",
                       "components": [{"type": "CameraPath", "IsSelfApplyOnly": true}]}]})"),
                     P::Template("Cam_All", R"({"components": [{"type": "CameraPath", "IsSelfApplyOnly": false}]})")}),
        };
    }
};
