/*
 * Checks the state a renderer would read: material values, mesh and skinned mesh drawers, scene
 * lighting and global shader values. Model descriptions in JSON are built into templates, the
 * templates are cloned into live objects, and the tests compare clone, sibling and template to see
 * what is shared and what is separate. Static calls such as SceneLighting::Current reach whichever
 * engine is current, which is the fixture's engine until a test makes another one.
 */
#include "platform/engine/Renderer.h"

#include <gtest/gtest.h>

#include "platform/engine/AssetTemplate.h"
#include "platform/engine/SceneLighting.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Shader.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// The skeleton has three bones in a chain but the cloth lists just two of them, so a bone list of
// size 2 shows that the list came from "bones" and not from walking the tree. The cloth colour has
// three numbers, which exercises the default alpha.
constexpr const char* kModel = R"({
  "children": [
    {"name": "Bip001", "children": [{"name": "Spine", "children": [{"name": "Head"}]}]},
    {"name": "PF_CLOTH_001", "mesh": {"mesh": "cloth_001", "skinned": true, "rootBone": "Bip001",
      "bones": ["Bip001", "Spine"],
      "materials": [{"name": "cloth", "shader": "Cel/Basic", "renderQueue": 2450, "color": [1, 0.5, 0.25],
                     "properties": {"_OverlayColor": [0, 0, 0, 0], "_Outline": 0.1}}]}},
    {"name": "sword", "mesh": {"mesh": "sword_mesh", "materials": [{"shader": "Flat/Texture"}]}}
  ]})";

// A part from another model whose skeleton has a bone this one lacks.
constexpr const char* kPart = R"({
  "children": [
    {"name": "Bip001", "children": [{"name": "Spine"}, {"name": "Tail"}]},
    {"name": "PF_CLOTH_002", "mesh": {"mesh": "cloth_002", "skinned": true, "rootBone": "Bip001",
      "bones": ["Spine", "Tail", "Bip001"], "materials": [{"shader": "Cel/Basic", "color": [0, 1, 0, 1]}]}}
  ]})";

// Gives each test a fresh engine, so templates, lighting and global shader values set in one test
// do not reach the next.
class RendererTest : public ::testing::Test {
protected:
    // Being a fixture member, it outlives the locals of the test body, so their shared pointers
    // let go before the engine does.
    TestEngine engine;

    // Parses the JSON and builds it with this engine's scene manager. It uses EXPECT_TRUE because
    // gtest's fatal assertions work only in functions that return void.
    std::shared_ptr<SceneObject> Template(const char* json, const std::string& name) {
        auto t = AssetTemplate::FromJsonText(json);
        EXPECT_TRUE(t.ok()) << t.error();
        return t->Build(engine->Scenes(), name, {});
    }
};

}  // namespace

// Writes colours, textures, offsets, floats and vectors into one material first and reads them
// back afterwards, so a write that landed in another property's slot would show.
TEST_F(RendererTest, MaterialsKeepNamedValuesAndReuseTheirSlots) {
    auto m = Material::Create("Custom/Vertex Lit Scene");
    EXPECT_EQ(m->EffectiveRenderQueue(), 2000) << "the shader's own queue";
    m->renderQueue = 2004;
    EXPECT_EQ(m->EffectiveRenderQueue(), 2004);
    EXPECT_EQ(m->GetColor("_Color"), Color::White()) << "unset colours read white";
    m->SetColor({0, 0, 0, 0.5f});
    auto tex = std::make_shared<PixelTexture>(4, 4);
    m->SetMainTexture(tex);
    m->SetTexture("_SubClipTex", tex);
    // Each pass overwrites the same two offsets. The last one writes 0.5 * 3 = 1.5, so reading 1.5
    // below shows that writes replace each other; adding them up would give 0.5 + 1 + 1.5 = 3.
    for (int frame = 1; frame <= 3; ++frame) {
        m->SetTextureOffset("_MainTex", {0.5f * frame, 0});
        m->SetTextureOffset("_BumpMap", {0.5f * frame, 0});
    }
    m->SetFloat("_Cutoff", 0.25f);
    m->SetVector("_Wind", {1, 2, 3, 4});

    EXPECT_EQ(m->color(), (Color{0, 0, 0, 0.5f}));
    EXPECT_EQ(m->mainTexture(), tex);
    EXPECT_EQ(m->GetTexture("_SubClipTex"), tex);
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), (Vector2{1.5f, 0}));
    EXPECT_EQ(m->GetTextureOffset("_BumpMap"), (Vector2{1.5f, 0})) << "an offset of a texture never set";
    // Storing an offset under a name must not make a texture appear there.
    EXPECT_EQ(m->GetTexture("_BumpMap"), nullptr);
    EXPECT_EQ(m->GetTextureScale("_MainTex"), (Vector2{1, 1}));
    EXPECT_EQ(m->GetFloat("_Cutoff"), 0.25f);
    EXPECT_EQ(m->GetVector("_Wind"), (Vector4{1, 2, 3, 4}));
    EXPECT_FALSE(m->HasProperty("_Missing"));
    // The property already holds 0.25, so reading 0 afterwards shows that NaN is stored as zero; a
    // write that was merely ignored would leave 0.25.
    m->SetFloat("_Cutoff", std::nanf(""));
    EXPECT_EQ(m->GetFloat("_Cutoff"), 0) << "no NaN reaches a shader value";
}

// Follows one template through two clones and compares all three. Materials start out shared and
// separate only on the drawer that asks for its own, while bones belong to each clone from the
// start.
TEST_F(RendererTest, TemplatesCarryRenderersWhoseCopiesHaveTheirOwnBonesAndMaterialValues) {
    auto model = Template(kModel, "PF_AVATAR_999");
    auto* cloth = model->GetTransform().Find("PF_CLOTH_001")->Object().GetComponent<SkinnedMeshDrawer>();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->sharedMesh, "cloth_001");
    Material* shared = cloth->SharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->shader, "Cel/Basic");
    EXPECT_EQ(shared->EffectiveRenderQueue(), 2450);
    // The JSON gives three numbers, and the missing alpha reads as 1.
    EXPECT_EQ(shared->color(), (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(shared->GetColor("_OverlayColor"), (Color{0, 0, 0, 0}));
    // 0.1 has no exact binary form and arrives through JSON parsing, so the comparison allows for
    // rounding.
    EXPECT_FLOAT_EQ(shared->GetFloat("_Outline"), 0.1f);
    auto* sword = model->GetTransform().Find("sword")->Object().GetComponent<MeshDrawer>();
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->mesh, "sword_mesh");

    // Two clones are needed so that a write to one can be checked against its sibling as well as
    // against the template.
    SceneObject* a = engine->Scenes().CloneObject(*model);
    SceneObject* b = engine->Scenes().CloneObject(*model);
    auto* clothA = a->GetComponentInChildren<SkinnedMeshDrawer>();
    auto* clothB = b->GetComponentInChildren<SkinnedMeshDrawer>();
    auto bones = clothA->Bones();
    ASSERT_EQ(bones.size(), 2u);
    // Compares pointers with a lookup inside this clone's own tree; a bone still pointing into the
    // template would have the right name but fail here.
    EXPECT_EQ(bones[1], a->GetTransform().Find("Bip001/Spine")) << "a copy's bones are its own";
    EXPECT_EQ(clothA->RootBone(), a->GetTransform().Find("Bip001"));
    // This has to be checked before GetMaterial is called on clothA, because that call gives the
    // drawer materials of its own.
    EXPECT_EQ(clothA->SharedMaterial(), shared) << "copies share the template's materials";

    // Per-instance values: a blink on one copy leaves the other and the template alone.
    clothA->GetMaterial()->SetColor("_OverlayColor", {0.6f, 0.6f, 0.6f, 0});
    EXPECT_TRUE(clothA->HasOwnMaterials());
    // The second GetMaterial call must return the same copy as the first; a new copy on each call
    // would lose the colour just set.
    EXPECT_EQ(clothA->GetMaterial()->GetColor("_OverlayColor"), (Color{0.6f, 0.6f, 0.6f, 0}));
    // Read through SharedMaterial, so that the check does not itself give clothB its own
    // materials.
    EXPECT_EQ(clothB->SharedMaterial()->GetColor("_OverlayColor"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(shared->GetColor("_OverlayColor"), (Color{0, 0, 0, 0}));

    clothA->shadowCastingMode = ShadowMode::On;
    clothA->receiveShadows = false;
    EXPECT_TRUE(clothA->CastsShadows());
    EXPECT_TRUE(clothB->receiveShadows);
}

// Moves a skinned part from one model to another. The bones are matched by name in the target's
// skeleton, and the names that find no match are returned to the caller.
TEST_F(RendererTest, ASwappedPartIsReboundToThisSkeletonByName) {
    auto model = Template(kModel, "PF_AVATAR_999");
    auto part = Template(kPart, "PF_AVATAR_002");
    SceneObject* avatar = engine->Scenes().CloneObject(*model);
    auto* target = avatar->GetComponentInChildren<SkinnedMeshDrawer>();
    auto* source = part->GetComponentInChildren<SkinnedMeshDrawer>(true);

    auto missing = target->TakePart(*source, avatar->GetTransform());
    EXPECT_EQ(missing, std::vector<std::string>{"Tail"});
    EXPECT_EQ(target->sharedMesh, "cloth_002");
    auto bones = target->Bones();
    // The list keeps the part's order, Spine, Tail, Bip001, with a null in the place of the
    // missing bone. A skinned mesh refers to bones by index, so closing the gap would bind
    // Bip001's vertices to the wrong entry.
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[0], avatar->GetTransform().Find("Bip001/Spine"));
    EXPECT_EQ(bones[1], nullptr) << "a bone this skeleton lacks stays unbound";
    EXPECT_EQ(bones[2], avatar->GetTransform().Find("Bip001"));
    ASSERT_NE(target->SharedMaterial(), nullptr);
    EXPECT_NE(target->SharedMaterial(), source->SharedMaterial()) << "the model takes copies";
    // Writes to the target's material to show that the source's material is a separate object, not
    // just a different pointer to shared values.
    target->SharedMaterial()->SetMainTexture(std::make_shared<PixelTexture>());
    EXPECT_EQ(source->SharedMaterial()->mainTexture(), nullptr);
    EXPECT_EQ(target->SharedMaterial()->color(), (Color{0, 1, 0, 1}));

    // A destroyed bone reads as unbound.
    engine->Scenes().Destroy(&avatar->GetTransform().Find("Bip001/Spine")->Object());
    // Destroy only queues the object; the step runs the frame's destroy phase, after which the
    // bone must read as null and not as a dangling pointer.
    engine->Step();
    EXPECT_EQ(target->Bones()[0], nullptr);
}

// Sets lighting and global shader values on one engine, reads them back through fresh static
// calls, then makes a second engine to show that none of them carry over.
TEST_F(RendererTest, EnvironmentAndGlobalShaderValuesAreKeptPerEngine) {
    // A reference into the current engine's own instance, so the writes below are visible to later
    // Current() calls without being stored back.
    SceneLighting& env = SceneLighting::Current();
    auto sky = Material::Create("Skybox/6 Sided");
    env.skybox = sky;
    env.ambientMode = AmbientMode::Flat;
    env.ambientLight = {0, 0, 0.05f, 1};
    env.ambientIntensity = 1;
    env.fog = true;
    env.fogMode = FogMode::Linear;
    env.fogColor = {0.2f, 0.3f, 0.4f, 1};
    env.fogDensity = 0.02f;
    env.fogStartDistance = 15;
    env.fogEndDistance = 60;
    Shader::SetGlobalFloat("_CutInFadeValue", 0.5f);
    Shader::SetGlobalColor("_Tint", {1, 0, 0, 1});

    EXPECT_EQ(SceneLighting::Current().skybox, sky);
    EXPECT_EQ(SceneLighting::Current().fogEndDistance, 60);
    EXPECT_EQ(Shader::GetGlobalFloat("_CutInFadeValue"), 0.5f);
    EXPECT_EQ(Shader::GetGlobalColor("_Tint"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(Shader::HasGlobal("_Other"));

    // The same static calls now reach this engine, so they read its defaults: fog off, no skybox
    // and no global values.
    TestEngine other;  // current now
    EXPECT_FALSE(SceneLighting::Current().fog);
    EXPECT_EQ(SceneLighting::Current().skybox, nullptr);
    EXPECT_FALSE(Shader::HasGlobal("_CutInFadeValue"));
}
