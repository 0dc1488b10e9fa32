#pragma once
// Scene switching and the helpers the screens share: the tasks that open the title, download and room
// scenes and the equipment scene "15_Status" over the current one, the values that scene opens with, the
// mailbox of player-data collections that a battle leaves for the room, icons (atlas and sprite name) of
// rewards and owned things by kind and id, and the collections a reward kind touches.
//
// Also the generic helpers: small numeric rules (angles, wrapping, snapping), copying placements, an
// unbiased shuffle, a short date-or-time label, a coloured log line and saving a texture as PNG.
//
// Scene tasks are started on the persistent host so that they outlive the scene they replace:
//   CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoTitleScene());
//   float yaw = MiscUtilities::WrapDegree(370);   // 10
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/player/DataType.h"
#include "game/screens/GiftDataObject.h"
#include "game/server/api/PlayerRecords.h"
#include "platform/core/DateTime.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Task.h"
#include "platform/engine/Texture.h"
#include "platform/ui/ImageAtlas.h"

namespace platform {
class AtlasImage;
}

class MiscUtilities {
public:
    static constexpr const char* kEquipmentScene = "15_Status";
    // Game time, so a slowed game waits longer.
    static constexpr double kSceneSwitchDelaySeconds = 0.5;

    // Equipment scene modes.
    static constexpr int kEQOwnFromRoom = 0;
    static constexpr int kEQOtherPlayer = 1;
    static constexpr int kEQOwnFromWaitingRoom = 2;

    // Class-wide state of the current engine.
    // Collections ("Item", "Currency", ...) to refresh the next time the player's room opens.
    static std::vector<std::string>& UserDataAdditionUpdateList();
    // The mode and the other player's record the equipment scene opens with.
    static int& EQType();
    static std::optional<APIData::UserDataResponse>& EQUserDataResponse();
    static platform::SceneRef& EquipmentScene();
    // The one load of the equipment scene; null before the first.
    static platform::SceneLoadOperationPtr& EquipmentSceneAsyncLoad();

    // After the 0.5 s wait, load "0_Title", "1_Download" or "5_MyRoom" in place of every scene.
    static platform::Task GoTitleScene();
    static platform::Task GoAvatarScene();
    static platform::Task GoLobbyScene();
    // Sets EQType (1 whenever a record is given) and EQUserDataResponse; unless preload, waits 0.5 s. Loads
    // "15_Status" additively when it was never loaded or was unloaded since; otherwise, unless preload,
    // makes the loaded scene active or lets the pending load activate it.
    static platform::Task OpenEquipmentScene(bool preload,
                                             std::optional<APIData::UserDataResponse> userDataResponse,
                                             int type);
    // Loads "15_Status" additively, holding its activation back unless isOpen; made active when isOpen.
    static platform::Task LoadEQAsyncScene(bool isOpen);

    // By text kind ("item", "card", "armor", "weapon", "gold", "gem", exactly): the atlas is loaded anew on
    // every request. The sprite takes the atlas (none leaves it blank), and the name only when it has one.
    static void ReplaceSprite(const std::string& type, int id, platform::AtlasImage* sprite);
    static platform::ImageAtlasPtr GetSpriteAtlas(const std::string& type, int id);
    static std::string GetSpriteName(const std::string& type, int id);

    // By data kind; Unknown is first resolved from the id. Atlases are loaded once per name for the run,
    // a failed load included.
    static void ReplaceSprite(platform::AtlasImage* sprite, ClientDataType type, int id);
    static platform::ImageAtlasPtr GetSpriteAtlas(ClientDataType type, int id);
    static std::string GetSpriteName(ClientDataType type, int id);

    // "Item", "Weapon", "Armor", "Card", "Currency" for gem and gold, "" for any other kind.
    static std::string GetCollectionListByType(const std::string& type);
    // Each gift's collection once, in the order first met.
    static std::vector<std::string> GetUpdateCollectionList(const std::vector<GiftDataObject>& list);
    // The room's side of the mailbox: adds the names its own list lacks, then empties the mailbox.
    static void MergeUserDataAdditionUpdateList(std::vector<std::string>& collectionList);

    // Numbers and vectors.
    static bool BitFlagAnd(int a, int b) { return (a & b) != 0; }
    // Not a number, or either infinity.
    static bool IsInvalidFloat(float test_target);
    static bool IsInvalidVector(platform::Vector3 test_target);
    static void ClampVector(platform::Vector3 source, platform::Vector3 lower_bound,
                            platform::Vector3 upper_bound, platform::Vector3& result);
    // The one of larger magnitude; a tie gives `a`.
    static float AbsMax(float a, float b);
    static int AbsMax(int a, int b);
    // The one of smaller magnitude; a tie gives `b`.
    static float AbsMin(float a, float b);
    static int AbsMin(int a, int b);
    // Into the range above -180 up to 180.
    static float WrapDegree(float raw);
    static void WrapEulerAngle(platform::Vector3& euler);
    // Into 0 .. intervalMax - 1; only a zero intervalMin is handled. 0 with a warning for a negative bound,
    // a non-zero intervalMin or an empty interval.
    static int WrapInt(int subject, int intervalMax, int intervalMin);
    // Each component uniformly between the bounds, both included, from the engine's random source.
    static void RandomVector(platform::Vector3 lower_bound, platform::Vector3 upper_bound,
                             platform::Vector3& result);
    static float TruncateWithBase(float targetNumber, float baseNumber);
    // To the nearest of steps + 1 evenly spaced values from min to max (either order), halves to the even
    // step; not clamped. 0 with a warning for zero steps; min itself for an empty range.
    static float SnapToStep(float subject, float min, float max, int steps);

    // Placements of scene objects.
    static void ResetLocalTransformation(platform::SceneObject& subject);
    static void CopyLocalTransformation(platform::SceneObject& target, const platform::SceneObject& source);
    // World position and rotation; the target's scale stays.
    static void CopyTransformationExceptScale(platform::SceneObject& target,
                                              const platform::SceneObject& source);
    // Poses the object's animation at the clip's first frame (its state found by the clip's name), leaving
    // the state disabled.
    static void PositionToFirstFrame(platform::SceneObject& target,
                                     const platform::AnimationClipDataPtr& clip);

    // Lists: an unbiased shuffle in place, from a generator seeded by the clock.
    template <typename T>
    static void RandomShuffle(std::vector<T>& subject) {
        platform::RandomGenerator random(platform::RandomGenerator::ClockSeed());
        size_t n = subject.size();
        while (n > 1) {
            const size_t k = static_cast<size_t>(random.Range(0, static_cast<int>(n)));
            --n;
            std::swap(subject[n], subject[k]);
        }
    }
    template <typename T>
    static void Swap(std::vector<T>& list, size_t index1, size_t index2) {
        std::swap(list[index1], list[index2]);
    }
    template <typename T>
    static void Swap(T& item1, T& item2) {
        std::swap(item1, item2);
    }

    // Text, log and file.
    // To the information log, wrapped in colour markup unless `color` is empty.
    static void Log(const std::string& msg, const std::string& color);
    // "07:05" for a time today, "3/9" for another day.
    static std::string ShowRestTime(platform::DateTime time);
    // The texture as PNG under the application's installed-data folder, replacing any file there. A path
    // that is absolute or climbs out with ".." is refused; failures go to the error log.
    static bool SaveTextureToFile(const platform::PixelTexture* textureToSave, const std::string& filePath);

    // Tasks and drawing.
    // Calls `action` after `delay` seconds of game time.
    static platform::Task DelayedLambda0Arg(float delay, std::function<void()> action);
    // Over each finished frame for `fadeSecond` seconds of real time, a full-screen colour going from one
    // colour to the other; then `finishCallBack`.
    static platform::Task Fade(float fadeSecond, platform::Color fadeFromColor, platform::Color fadeToColor,
                               std::function<void()> finishCallBack);
    // The master volume of all sound from `from` to `to`, timed as Fade.
    static platform::Task FadeGlobalSound(float fadeSecond, float from, float to,
                                          std::function<void()> finishCallBack);
    // The two fade materials ("Custom/ScreenFade2", and "Custom/TextureFade" in transparent black), made
    // on first use; none before.
    static platform::MaterialPtr& fadeMaterial();
    static platform::MaterialPtr& textureFadeMaterial();
    static void SetupFadeMaterial();
    // The fade material in `color` over the whole screen.
    static void DrawFadingQuad(platform::Color color);
    // One quad over the unit square of an orthographic view: the whole screen, in the material already
    // set for drawing.
    static void DrawQuad();

private:
    static platform::Task SwitchScene(std::string name);
    // The shared timing of the fades: `apply` gets the progress (0..1) at the end of each frame.
    static platform::Task FadeOverFrames(float fadeSecond, std::function<void(float progress)> apply,
                                         std::function<void()> finishCallBack);
};
