/*
 * Tests the resource registry: lookups by path and kind, templates built on demand and then
 * cloned, and separation between engines. Each test makes its own TestEngine first, because
 * Resources::Current and Scenes work on the current engine.
 */
#include <gtest/gtest.h>

#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A component with plain settings, used to see whether cloning carries member values over. The
// default of 2 seconds differs from the 3.5 the builder sets, so a clone that was merely
// constructed anew would be noticed.
class TipsPanel : public Component {
public:
    std::string text;
    float showSeconds = 2;
};

}  // namespace

// Registers a few paths, then asks for each one as several kinds. A hit must come only from the
// kind the path was registered as.
TEST(Resources, APathAnswersOnlyForTheKindItWasRegisteredAs) {
    TestEngine engine;
    Resources& resources = Resources::Current();
    auto op = std::make_shared<AudioClip>(AudioClip{"op", 3.5f});
    auto intro = std::make_shared<TextAsset>("intro", std::string("[{\"say\":\"hi\"}]"));
    auto tips = Scenes().CreateTemplate("[UI] Tips");
    resources.Register("SFX/op", op);
    resources.Register("Event/intro", intro);
    resources.RegisterTemplate("[UI] Tips", tips);
    // The same path under two kinds: the text must not replace the clip.
    resources.Register("Shared", std::make_shared<AudioClip>(AudioClip{"shared", 1.0f}));
    resources.Register("Shared", std::make_shared<TextAsset>("shared", std::string("text")));
    auto line = Material::Create("Custom/Line");
    resources.Register("Materials/Line", line);

    struct Case {
        const char* path;
        bool clip;
        bool text;
        bool objectTemplate;
    };
    // Each row gives a path and whether a clip, a text and a template are expected there. "sfx/op"
    // differs from a registered path only in case and must miss, since paths are compared exactly.
    const Case cases[] = {
        {"SFX/op", true, false, false},
        {"Event/intro", false, true, false},
        {"[UI] Tips", false, false, true},
        {"Shared", true, true, false},
        {"SFX/se_click", false, false, false},
        {"sfx/op", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resources.Load<AudioClip>(c.path) != nullptr, c.clip) << c.path;
        EXPECT_EQ(resources.Load<TextAsset>(c.path) != nullptr, c.text) << c.path;
        EXPECT_EQ(resources.LoadTemplate(c.path) != nullptr, c.objectTemplate) << c.path;
        // The one registered material has a path outside the table, so each row must miss here.
        EXPECT_EQ(resources.Load<Material>(c.path), nullptr) << c.path;
        EXPECT_EQ(resources.Load<SceneObject>(c.path), resources.LoadTemplate(c.path)) << c.path;
    }
    EXPECT_EQ(resources.Load<AudioClip>("SFX/op"), op);
    EXPECT_EQ(resources.Load<TextAsset>("Event/intro")->Text(), "[{\"say\":\"hi\"}]");
    EXPECT_EQ(resources.LoadTemplate("[UI] Tips"), tips);
    EXPECT_EQ(resources.Load<AudioClip>("Shared")->name, "shared");
    EXPECT_EQ(resources.Load<Material>("Materials/Line"), line);
    EXPECT_EQ(resources.Load<AudioClip>("Materials/Line"), nullptr);

    auto replacement = std::make_shared<AudioClip>(AudioClip{"op2", 1.0f});
    resources.Register("SFX/op", replacement);
    EXPECT_EQ(resources.Load<AudioClip>("SFX/op"), replacement);
    // The typed empty pointer picks the clip overload; a bare nullptr would be ambiguous between
    // the Register overloads.
    resources.Register("SFX/op", AudioClipPtr{});
    EXPECT_EQ(resources.Load<AudioClip>("SFX/op"), nullptr);
}

// Follows a builder through its whole life: not run at registration, run once on the first load,
// reused by later loads and clones, and run again after its template is destroyed.
TEST(Resources, ABuiltTemplateIsMadeOnceAndCopiedWithItsSettings) {
    TestEngine engine;
    Resources& resources = Resources::Current();
    int builds = 0;
    resources.RegisterTemplate("[UI] Tips", [&builds](SceneManager& scenes) {
        ++builds;
        auto tips = scenes.CreateTemplate("[UI] Tips");
        auto* panel = tips->AddComponent<TipsPanel>();
        panel->text = "tip";
        panel->showSeconds = 3.5f;
        // With the template as its parent, the label becomes part of the template and does not
        // land in the active scene.
        scenes.CreateObject("Label", tips.get())->GetTransform().SetLocalPosition({0, 40, 0});
        return tips;
    });
    EXPECT_EQ(builds, 0);  // nothing is made before it is asked for

    auto tips = resources.LoadTemplate("[UI] Tips");
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->IsTemplate());
    EXPECT_EQ(resources.LoadTemplate("[UI] Tips"), tips);
    EXPECT_EQ(builds, 1);
    // Templates live in the detached scene, which the walk behind Find leaves out.
    EXPECT_EQ(Scenes().Find("[UI] Tips"), nullptr);

    SceneObject* root = CreateObject("UI Root");
    SceneObject* first = Scenes().CloneObject(*tips, root);
    // Loads again on purpose: a clone made from a repeated load must have the same settings as one
    // made from the first.
    SceneObject* second = Scenes().CloneObject(*resources.LoadTemplate("[UI] Tips"));
    for (SceneObject* copy : {first, second}) {
        EXPECT_EQ(copy->Name(), "[UI] Tips(Clone)");
        ASSERT_NE(copy->GetComponent<TipsPanel>(), nullptr);
        EXPECT_EQ(copy->GetComponent<TipsPanel>()->text, "tip");
        EXPECT_FLOAT_EQ(copy->GetComponent<TipsPanel>()->showSeconds, 3.5f);
        ASSERT_NE(copy->GetTransform().Find("Label"), nullptr);
        EXPECT_EQ(copy->GetTransform().Find("Label")->LocalPosition(), Vector3(0, 40, 0));
    }
    EXPECT_EQ(first->Parent(), root);
    // The clone was parented under "UI Root", so it is found by path from there, with the suffix
    // that cloning adds to the name.
    EXPECT_EQ(Scenes().Find("UI Root/[UI] Tips(Clone)"), first);
    first->GetComponent<TipsPanel>()->text = "changed";
    EXPECT_EQ(tips->GetComponent<TipsPanel>()->text, "tip");  // the template keeps its own settings

    // A destroyed template is made again by its builder.
    Scenes().Destroy(tips.get());
    // The destroy is only queued until the step reaches the destroy phase; loading before that
    // would return the old template.
    engine->Step();
    auto rebuilt = resources.LoadTemplate("[UI] Tips");
    ASSERT_NE(rebuilt, nullptr);
    // `tips` still holds the old object, so the new one cannot reuse its address and comparing the
    // pointers is meaningful.
    EXPECT_NE(rebuilt, tips);
    EXPECT_EQ(builds, 2);

    // A builder may return nothing, and the load then gives null just like an unknown path.
    resources.RegisterTemplate("[UI] Empty", [](SceneManager&) { return std::shared_ptr<SceneObject>(); });
    EXPECT_EQ(resources.LoadTemplate("[UI] Empty"), nullptr);
}

TEST(Resources, EachEngineHasItsOwnRegistry) {
    TestEngine first;
    Resources::Current().Register("SFX/connect", std::make_shared<AudioClip>(AudioClip{"connect", 0.3f}));
    TestEngine second;
    // The second engine is current now, so the clip registered through the first is not found.
    EXPECT_EQ(Resources::Current().Load<AudioClip>("SFX/connect"), nullptr);
    // The first engine's registry still exists and can be reached by naming the engine.
    EXPECT_NE(Resources::Of(*first).Load<AudioClip>("SFX/connect"), nullptr);
}
