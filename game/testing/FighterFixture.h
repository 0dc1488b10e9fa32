#pragma once
// A small fighter world for tests: a girl's model "PF_Fighter" with a skeleton (chest and hand bones), a
// cloth, eyes, two hair styles and a hat; armour and hat templates; clips (one with a hit-volume event);
// a voice set; effect, camera and texture assets following the naming rules.
//
//   FighterPacks packs(FighterFixture::Packs());
//   auto* model = packs.Spawn(FileManager::LoadAvatar("PF_Fighter"));
#include "game/testing/FighterPacks.h"

struct FighterFixture {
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
          "bones": ["Bip001", "Bip001 Spine"], "materials": [{"shader": "Toon/Basic"}]}},
        {"name": "PF_EYES_003", "mesh": {"mesh": "eyes", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Toon/Basic", "mainTexture": "PF_EYES_003_000"}]}},
        {"name": "PF_HAIR_001", "mesh": {"mesh": "hair1", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Toon/Basic"}]}},
        {"name": "PF_HAIR_002", "mesh": {"mesh": "hair2", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Toon/Basic"}]}},
        {"name": "PF_HAT_999", "mesh": {"mesh": "hat_999", "skinned": true, "bones": ["Bip001"],
          "materials": [{"shader": "Toon/Basic"}]}}]})";

    static std::vector<platform::AssetPackContents> Packs() {
        using P = FighterPacks;
        return {
            P::Pack("avatar", {"animation", "texture3d_face"},
                    {P::Template("PF_Fighter", kFighter),
                     P::Template("PF_AVATAR_101", R"({"components": [{"type": "AvatarController"}],
                       "children": [{"name": "Bip001", "bone": true, "children": [
                           {"name": "Bip001 Tail", "bone": true}, {"name": "Bip001 Spine", "bone": true}]},
                         {"name": "PF_CLOTH_101", "mesh": {"mesh": "cloth_101", "skinned": true,
                           "rootBone": "Bip001", "bones": ["Bip001", "Bip001 Tail", "Bip001 Spine"],
                           "materials": [{"shader": "Toon/Basic", "color": [1, 0, 0]}]}}]})"),
                     P::Template("PF_AVATAR_501", R"({"components": [{"type": "AvatarController"}],
                       "children": [
                         {"name": "PF_HAT_510", "mesh": {"mesh": "hat_510", "skinned": true, "bones": [],
                           "materials": [{"shader": "Toon/Basic"}]}},
                         {"name": "PF_HAT_512", "mesh": {"mesh": "hat_512", "skinned": true, "bones": [],
                           "materials": [{"shader": "Toon/Basic"}]}}]})"),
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
                     P::Template("Cam_All", R"({"components": [{"type": "CameraPath"}]})")}),
        };
    }
};
