/*
 * Checks AssetTemplate from JSON text to running objects, then its error messages, then its lists
 * of references and missing bones. The first test goes the whole way: it registers the layer and
 * component type that the description names, loads two in-memory packs where one depends on the
 * other, and inspects the built template and then a clone of it. That setup has to come before the
 * first LoadAsset, since names are looked up while the tree is built. The other two tests only
 * parse, so they need no engine.
 */
#include "platform/engine/AssetTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AssetAnimations.h"
#include "platform/engine/AssetMesh.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/Layers.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/PackFixtures.h"
#include "platform/testing/TestEngine.h"

namespace platform {
namespace {

using platform::testing::Bytes;
using platform::testing::FacePng;

using platform::testing::TestEngine;

// Receives the clip events of the template's clips.
class EventLog : public Component {
public:
    // One entry per event in the order received, so a single comparison covers order, arguments
    // and repeats.
    std::vector<std::string> calls;
    // Clip events find their receiver by these names, so they must match the functionName values
    // in kAvatar. One takes an int and the other a string, which covers both kinds of event
    // argument used there.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("CreateDamageVolume", &EventLog::CreateDamageVolume);
        ops.Add("CB_Idle", &EventLog::CB_Idle);
    }
    void CreateDamageVolume(int id) { calls.push_back("CreateDamageVolume " + std::to_string(id)); }
    void CB_Idle(std::string text) { calls.push_back("CB_Idle " + text); }
};

// A component a game would register for its templates.
class Marker : public Component {
public:
    std::string label;
    int level = 0;
};

// Several details here exist for one check each: the root has a name that must lose to the
// asset's, the events are written out of time order, the second material leaves out its queue, the
// color has three numbers, and "NotRegistered" and "NoSuchTexture" name things that do not exist.
constexpr const char* kAvatar = R"({
  "name": "ignored for the root",
  "layer": "Character", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
  "animations": {"clips": ["Idle", {"name": "Wave", "length": 1.5, "wrapMode": "Once",
                  "events": [{"time": 1.0, "functionName": "CB_Idle", "stringParameter": "x"},
                             {"time": 0.25, "functionName": "CreateDamageVolume", "intParameter": 7}]}],
                 "defaultClip": "Idle"},
  "components": [{"type": "Marker", "label": "boss", "level": 3}, {"type": "NotRegistered"}],
  "children": [
    {"name": "Bip001", "bone": true, "children": [{"name": "Head", "bone": true, "position": [0, 1, 0]}]},
    {"name": "body", "layer": 0, "mesh": {"mesh": "PF_body", "skinned": true, "rootBone": "Bip001",
      "bones": ["Bip001", "Head"],
      "materials": [{"name": "skin", "shader": "Cel/Basic", "renderQueue": 2450, "color": [1, 0.5, 0.25],
                     "mainTexture": "Face", "properties": {"_Outline": 0.1}},
                    {"shader": "Cel/Eyes"}]}},
    {"name": "cape", "active": false, "mesh": {"mesh": "PF_cape", "materials": [{"shader": "Missing/Tex",
      "mainTexture": "NoSuchTexture"}]}}
  ]})";

TEST(AssetTemplateTest, PackTemplateBuildsTheDescribedTree) {
    TestEngine engine;
    // Defined before the template is built, because a layer name becomes a number only then.
    const int character = engine->Single<Layers>().Define("Character");
    // The factory runs during the build and gets the members other than "type". A missing member
    // falls back to the same defaults that Marker has.
    engine->Single<TemplateComponents>().Register(
        "Marker", [](SceneObject& o, const Json& props, const AssetResolver&) -> Status {
            auto* m = o.AddComponent<Marker>();
            m->label = props.value("label", "");
            m->level = props.value("level", 0);
            return Success();
        });
    AssetPacks& packs = engine->Single<AssetPacks>();
    // Holds what kAvatar names but its own pack lacks: the texture "Face" and the clip "Idle".
    AssetPackContents shared{"shared",
                             {},
                             {{"Face", AssetKind::Texture, FacePng()},
                              {"Idle", AssetKind::AnimationClip, Bytes(R"({"length": 2})")}}};
    AssetPackContents avatar{"avatar", {"shared"}, {{"PF", AssetKind::Template, Bytes(kAvatar)}}};
    // Loaded before the avatar pack, which lists it as a dependency.
    ASSERT_TRUE(packs.LoadFromMemory(*WriteAssetPack(shared)).ok());
    auto pack = packs.LoadFromMemory(*WriteAssetPack(avatar));
    ASSERT_TRUE(pack.ok()) << pack.error();

    auto root = (*pack)->LoadAsset<SceneObject>("PF");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ((*pack)->LoadAsset<SceneObject>("PF"), root) << "one template per asset";
    EXPECT_TRUE(root->IsTemplate());
    EXPECT_EQ(root->Name(), "PF");
    EXPECT_EQ(root->Layer(), character);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    // Compared within a tolerance, since an angle read back from a rotation may be off by
    // rounding.
    EXPECT_NEAR(root->GetTransform().LocalEulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(root->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    // Bip001, body and cape are the direct children; Head sits one level further down and is
    // reached by its path.
    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_NE(root->GetTransform().Find("Bip001/Head"), nullptr);
    // The lookup has to find an inactive child too, or there would be nothing to ask.
    EXPECT_FALSE(root->GetTransform().Find("cape")->Object().ActiveSelf());

    auto* marker = root->GetComponent<Marker>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->label, "boss");
    EXPECT_EQ(marker->level, 3);
    // An unknown component type and a missing texture are only logged; the checks around these
    // lines show that the rest of the tree is still built.
    EXPECT_TRUE(engine.Log().AnyContains("no component type \"NotRegistered\""));
    EXPECT_TRUE(engine.Log().AnyContains("texture \"NoSuchTexture\" not found"));

    auto* mesh = root->GetTransform().Find("body")->Object().GetComponent<AssetMesh>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->MeshName(), "PF_body");
    ASSERT_EQ(mesh->Materials().size(), 2u);
    const MaterialData& skin = mesh->Materials()[0];
    EXPECT_EQ(skin.shader, "Cel/Basic");
    EXPECT_EQ(skin.EffectiveRenderQueue(), 2450);
    // This material has no renderQueue, so it stays at -1 and the effective queue is
    // kGeometryQueue, 2000.
    EXPECT_EQ(mesh->Materials()[1].EffectiveRenderQueue(), MaterialData::kGeometryQueue);
    // The description gives only red, green and blue; alpha is filled in as 1.
    EXPECT_EQ(skin.color, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(skin.properties.value("_Outline", 0.0), 0.1);
    EXPECT_EQ(skin.texture, packs.GetLoaded("shared")->LoadAsset<PixelTexture>("Face"))
        << "taken from the dependency";

    auto* clips = root->GetComponent<AssetAnimations>();
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->defaultClip, "Idle");
    ASSERT_EQ(clips->ClipCount(), 2);
    // The length of 2 comes from the shared pack's clip, which shows that the bare name "Idle" was
    // resolved there.
    EXPECT_EQ(clips->GetClip("Idle")->length, 2);
    auto wave = clips->GetClip("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->wrapMode, WrapMode::Once);
    ASSERT_EQ(wave->events.size(), 2u);
    // The description lists the event at 1.0 first and the one at 0.25 second; the clip holds them
    // sorted.
    EXPECT_EQ(wave->events[0].functionName, "CreateDamageVolume") << "events in time order";
    // any_cast throws when the held type differs, so this checks the argument's type as well as
    // its value.
    EXPECT_EQ(std::any_cast<int>(wave->events[0].Argument()), 7);
    EXPECT_EQ(std::any_cast<std::string>(wave->events[1].Argument()), "x");

    // A copy carries the data components, and its bones are its own.
    SceneObject* copy = engine->Scenes().CloneObject(*root);
    EXPECT_EQ(copy->Name(), "PF(Clone)");
    EXPECT_FALSE(copy->IsTemplate());
    auto* copiedMesh = copy->GetTransform().Find("body")->Object().GetComponent<AssetMesh>();
    ASSERT_NE(copiedMesh, nullptr);
    // Bones come back in the order the mesh names them, Bip001 and then Head, so index 1 is Head.
    // Comparing with the copy's own transforms would fail if the clone still pointed at the
    // template's skeleton.
    auto bones = copiedMesh->ResolveBones();
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[1], copy->GetTransform().Find("Bip001/Head"));
    EXPECT_EQ(copiedMesh->RootBone(), copy->GetTransform().Find("Bip001"));
    EXPECT_NE(copy->GetComponent<AssetAnimations>(), nullptr);
    auto* player = copy->GetComponent<Animation>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying("Idle")) << "the default clip plays on its own";
    ASSERT_NE(player->GetState("Wave"), nullptr);
    EXPECT_EQ(player->GetState("Wave")->wrapMode, WrapMode::Once);
    // Added before Wave starts, so that a receiver is in place when the first event comes due.
    auto* log = copy->AddComponent<EventLog>();
    player->CrossFade("Wave", 0.1f);
    // Two seconds carry Wave past its events at 0.25 and 1.0 and past its end at 1.5. As it plays
    // once, neither event may come a second time.
    engine->StepSeconds(2);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"CreateDamageVolume 7", "CB_Idle x"}))
        << "the pack's events, each once, in time order";
}

TEST(AssetTemplateTest, DescriptionErrorsNameThePlace) {
    struct Case {
        // The message need only occur somewhere in the error, so a case can pin down the place,
        // the reason or both.
        const char* json;
        const char* message;
    };
    // Each description breaks one rule. Where the expected text starts with a path such as
    // children[0].mesh.materials[0], the case also checks that the parser tracks its position
    // through nested nodes and arrays.
    const Case cases[] = {
        {R"([])", "expected object"},
        {R"({"children": [{"position": [0, 0, 0]}]})", "children[0].name: a child needs a name"},
        {R"({"children": [{"name": "a/b"}]})", "holds no '/'"},
        {R"({"position": [0, 0]})", "position: expected an array of 3 numbers"},
        {R"({"layer": 40})", "layer: expected a layer name or 0 to 31"},
        {R"({"children": [{"name": "a", "mesh": {"mesh": "m", "materials": [{"shader": "s", "renderQueue": "x"}]}}]})",
         "children[0].mesh.materials[0].renderQueue: expected integer"},
        {R"({"mesh": {"materials": []}})", "mesh.mesh: a mesh part needs a mesh name"},
        {R"({"mesh": {"mesh": "m", "materials": [{"name": "no shader"}]}})",
         "a material needs a shader name"},
        {R"({"animations": {"clips": ["Idle"], "defaultClip": "Run"}})", "\"Run\" is not one of the clips"},
        {R"({"animations": {"clips": [{"length": 1}]}})", "needs a name"},
        {R"({"components": [{"level": 1}]})", "components[0]: a component needs a type name"},
        {R"({"script": "rm -rf /"})", "unknown member \"script\""},
    };
    for (auto& c : cases) {
        auto t = AssetTemplate::FromJsonText(c.json);
        ASSERT_FALSE(t.ok()) << c.json;
        EXPECT_NE(t.error().find(c.message), std::string::npos) << c.json << " -> " << t.error();
    }
    // A chain of 70 nodes below the root, every one inside the last one's children. The second
    // loop closes what the first opened, so the text is well-formed JSON and can be refused only
    // for its depth.
    std::string deep = R"({"children": [)";
    for (int i = 0; i < 70; ++i)
        deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 70; ++i)
        deep += "]}";
    deep += "]}";
    auto tooDeep = AssetTemplate::FromJsonText(deep);
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.error().find("deeper than"), std::string::npos);
}

// Names are repeated on purpose: "Idle" twice among the clips and "T" in two materials.
TEST(AssetTemplateTest, ReferencesAndMissingBonesForTheBuilder) {
    auto t = AssetTemplate::FromJsonText(R"({
      "animations": {"clips": ["Idle", "Idle", "Run"]},
      "children": [{"name": "Bip", "children": [{"name": "m", "mesh": {"mesh": "x", "rootBone": "Bip",
        "bones": ["Bip", "Hand"], "materials": [{"shader": "s", "mainTexture": "T"}, {"shader": "s",
        "mainTexture": "T"}]}}]}]})");
    ASSERT_TRUE(t.ok()) << t.error();
    // The root's clips come before the texture of a mesh further down, and a repeated name keeps
    // its first place.
    EXPECT_EQ(t->References(), (std::vector<AssetReference>{{AssetKind::AnimationClip, "Idle"},
                                                            {AssetKind::AnimationClip, "Run"},
                                                            {AssetKind::Texture, "T"}}));
    // Bip is in the tree and so is not missing, although its node does not set "bone"; being there
    // by name is enough. Hand has no node at all.
    EXPECT_EQ(t->MissingBones(), std::vector<std::string>{"Hand"});
}

}  // namespace
}  // namespace platform
