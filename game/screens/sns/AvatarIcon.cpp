/*
 * Turns a player's record into a portrait picture. AvatarIcon reduces the record to a look and
 * hands it to the current printer, which queues it and works the queue off in the Serve task, from
 * a saved file or by a fresh render. The queue and the printer's handle sit in a per-engine state
 * outside the printer, so they outlive it and instance() has to empty the queue for a new one.
 * isBusy keeps a second Serve from working on the same queue and preview.
 */
#include "game/screens/sns/AvatarIcon.h"

#include <optional>

#include "game/data/assets/FileManager.h"
#include "game/data/storage/LocalFileHandler.h"
#include "game/data/tables/ArmorData.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/server/DeEncode.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

using Gender = ClientDataRecords::AvatarGender;

// The printer in use and its queue, per engine.
struct PrinterState {
    platform::Handle<FriendIconPrinter> instance;
    std::deque<FriendIconPrinter::LoadingTexture> queue;
};

PrinterState& State() {
    return platform::Engine::Require().Single<PrinterState>();
}

// Look ids come from other players' records: text that is no whole number reads 0.
int LookId(const std::string& text, const char* what) {
    // Empty text is plain absence and reads 0 without a log line; only malformed text earns the
    // warning.
    if (text.empty()) return 0;
    int32_t value = 0;
    if (platform::ParseInt32(text, value)) return value;
    platform::Log::Warning(std::string("[AvatarIcon] ") + what + " \"" + text + "\" is no whole number; 0 is used");
    return 0;
}

// These names go into the hash that names the portrait file, so a changed spelling would leave the
// saved portraits of that gender unfound. A value outside the enum is written as its number.
std::string GenderName(Gender gender) {
    switch (gender) {
        case Gender::GIRL:
            return "GIRL";
        case Gender::BOY:
            return "BOY";
        case Gender::BOTH:
            return "BOTH";
    }
    return std::to_string(static_cast<int>(gender));
}

}  // namespace

std::string FriendIconPrinter::AvatarConfing::GetHash() const {
    return DeEncode::GetMd5Hash(GenderName(gender) + hatName + clothName + handsName + bootsName + leggingsName +
                                std::to_string(eyesID) + std::to_string(hairID) + std::to_string(hairColor));
}

std::deque<FriendIconPrinter::LoadingTexture>& FriendIconPrinter::handleList() {
    return State().queue;
}

// Returns the registered printer while its handle resolves, else clones a new one from the
// template. A missing template returns before the queue is touched, and a copy without the
// component gives null.
FriendIconPrinter* FriendIconPrinter::instance() {
    PrinterState& state = State();
    if (FriendIconPrinter* live = state.instance.Get()) return live;
    FileManager::TemplatePtr made = FileManager::LoadUI(kTemplate);
    if (!made) return nullptr;
    // A new printer starts from an empty queue: what the last scene's printer had not served is dropped.
    state.queue.clear();
    platform::SceneObject* copy = platform::Scenes().CloneObject(*made);
    FriendIconPrinter* printer = copy ? copy->GetComponent<FriendIconPrinter>() : nullptr;
    if (printer) state.instance = printer->HandleOf<FriendIconPrinter>();
    return printer;
}

void FriendIconPrinter::WhenWoken() {
    State().instance = HandleOf<FriendIconPrinter>();
    isBusy = false;
    isInit = false;
}

void FriendIconPrinter::WhenDestroyed() {
    // Only the registered printer clears the handle; the end of an older one must not unregister
    // its successor.
    if (State().instance.Get() == this) State().instance = {};
}

void FriendIconPrinter::Setup(platform::TextureImage* TargetTex, Gender Gender, const std::string& HatName,
                              const std::string& ClothName, const std::string& HandsName,
                              const std::string& BootsName, const std::string& LeggingsName, int EyesID, int HairID,
                              int HairColor) {
    // The request is queued before Serve starts, because Serve ends once it finds the queue empty.
    // While one Serve runs, a new request just joins the queue and the running loop reaches it.
    // The target is kept as a handle since the picture can come seconds later, when the card may
    // be gone; without a target the portrait is still made and saved.
    LoadingTexture request;
    if (TargetTex) request.targetTex = TargetTex->HandleOf<platform::TextureImage>();
    request.config = {Gender, HatName, ClothName, HandsName, BootsName, LeggingsName, EyesID, HairID, HairColor};
    handleList().push_back(std::move(request));
    if (!Object().ActiveSelf()) Object().SetActive(true);
    if (!isBusy) RunTask(Serve());
}

bool FriendIconPrinter::Capture(const std::string& fileName) {
    ModelViewer* viewer = modelViewer.Get();
    platform::TextureImage* frame = tex.Get();
    platform::RenderTexturePtr image = viewer ? viewer->RenderImage() : nullptr;
    if (!image || !frame) return false;
    // ReadPixels takes its pixels from the active render texture, so the preview is made active
    // for the read. The previous one is put back whether or not the save works; a return added in
    // between would leave the preview active.
    platform::RenderTexturePtr previous = platform::RenderTexture::Active();
    platform::RenderTexture::SetActive(image);
    platform::PixelTexture shot(frame->Width(), frame->Height(), platform::TextureFormat::RGBA32, false);
    shot.ReadPixels({0, 0, static_cast<float>(frame->Width()), static_cast<float>(frame->Height())}, 0, 0);
    shot.Apply();
    const std::vector<uint8_t> png = shot.EncodeToPNG();
    const bool saved = !png.empty() && LocalFileHandler::instance().Save(std::span<const uint8_t>(png), fileName);
    platform::RenderTexture::SetActive(previous);
    return saved;
}

platform::Task FriendIconPrinter::Serve() {
    isBusy = true;
    Object().SetActive(true);
    if (!isInit) {
        if (ModelViewer* viewer = modelViewer.Get()) viewer->SetupCamera(uiCamera.Get(), tex.Get());
        isInit = true;
    }
    const int layer = platform::Engine::Require().Single<platform::Layers>().NameToLayer(kRenderLayer);
    std::deque<LoadingTexture>& queue = handleList();
    while (!queue.empty()) {
        // A copy, not a reference: the queue can be cleared during the waits below, while the
        // request must last to the end of its round. For the same reason the pop at the end checks
        // for an empty queue.
        LoadingTexture request = queue.front();
        const std::string fileName = request.config.FileName();
        platform::Handle<platform::TextureImage> target = request.targetTex;
        auto apply = [target](platform::TexturePtr picture) {
            if (!picture) return;
            if (platform::TextureImage* shown = target.Get()) shown->SetMainTexture(std::move(picture));
        };
        // A saved portrait costs no wait. When two cards ask for the same new look, the second
        // finds the file here once the first has saved it, and nothing is rendered twice.
        if (LocalFileHandler::instance().LoadLocalCachedImage(fileName, apply)) {
            queue.pop_front();
            continue;
        }
        const AvatarConfing& look = request.config;
        if (ModelViewer* viewer = modelViewer.Get()) {
            viewer->CreateAvatar(look.gender, look.hatName, look.clothName, look.handsName, look.bootsName,
                                 look.leggingsName, look.eyesID, look.hairID, look.hairColor, layer >= 0, layer);
            ++renders_;
        }
        // A rendered look takes 0.5 + 0.25 + 0.25 = 1 second plus a frame, so with ten new looks
        // queued the last card waits about ten seconds.
        co_await platform::DelayRealSeconds{kBuildWait};
        // Target cameras render at the end of every frame: the next frame reads a finished image.
        co_await platform::NextFrame{};
        Capture(fileName);
        co_await platform::DelayRealSeconds{kShowWait};
        LocalFileHandler::instance().LoadLocalCachedImage(fileName, apply);
        co_await platform::DelayRealSeconds{kNextWait};
        if (!queue.empty()) queue.pop_front();
    }
    isBusy = false;
    Object().SetActive(false);
}

// Goes from each uuid of the first suit to the owned piece, from its id to the table row, and from
// the row's type to the slot. A piece whose row has id 102 and type CLOTH gives clothName "102". A
// uuid that is not owned, or an id without a row, is skipped and its slot stays "0"; of two pieces
// of one type the later wins.
std::optional<FriendIconPrinter::AvatarConfing> AvatarIcon::ReadLook(const APIData::UserDataResponse& data) {
    if (!data.avatardata || !data.suitSet || !data.armor || data.suitSet->empty()) return std::nullopt;
    FriendIconPrinter::AvatarConfing look;
    look.gender = data.avatardata->gender;
    look.eyesID = LookId(data.avatardata->faceID, "faceID");
    look.hairID = LookId(data.avatardata->hairID, "hairID");
    look.hairColor = LookId(data.avatardata->hairColorID, "hairColorID");
    const auto& worn = data.suitSet->front().armor;
    // A suit without an armour list is no failure: the look keeps its face and hair, with "0" in
    // the five armour slots.
    if (!worn) return look;
    const ArmorData& table = ArmorData::GetInstance();
    for (const std::string& uuid : *worn) {
        const ClientDataRecords::Armor* piece = nullptr;
        for (const auto& owned : *data.armor)
            if (owned.uuid == uuid) {
                piece = &owned;
                break;
            }
        if (!piece) continue;
        const ArmorData::ArmorDataInfo* row = table.GetArmorDataInfo(piece->id);
        if (!row) continue;
        const std::string id = std::to_string(row->id);
        switch (row->type) {
            case AvatarController::HAT:
                look.hatName = id;
                break;
            case AvatarController::CLOTH:
                look.clothName = id;
                break;
            case AvatarController::LEGGINGS:
                look.leggingsName = id;
                break;
            case AvatarController::HANDS:
                look.handsName = id;
                break;
            case AvatarController::BOOTS:
                look.bootsName = id;
                break;
            default:
                break;
        }
    }
    return look;
}

void AvatarIcon::Setup(const APIData::UserDataResponse& data) {
    // The look is read first, so a record without one does not cause a printer to be made.
    std::optional<FriendIconPrinter::AvatarConfing> look = ReadLook(data);
    if (!look) return;
    FriendIconPrinter* printer = FriendIconPrinter::instance();
    if (!printer) return;
    printer->Setup(iconTex.Get(), look->gender, look->hatName, look->clothName, look->handsName, look->bootsName,
                   look->leggingsName, look->eyesID, look->hairID, look->hairColor);
}

void FriendIconPrinter::RegisterTemplateType(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register(kTemplate, [](platform::SceneObject& o, const platform::Json& p,
                                 const platform::AssetResolver&) -> platform::Status {
        auto* printer = o.AddComponent<FriendIconPrinter>();
        Link(o, p, "modelViewer", printer->modelViewer);
        Link(o, p, "uiCamera", printer->uiCamera);
        Link(o, p, "tex", printer->tex);
        return platform::Success();
    });
    types.Register("AvatarIcon", [](platform::SceneObject& o, const platform::Json& p,
                                    const platform::AssetResolver&) -> platform::Status {
        Link(o, p, "iconTex", o.AddComponent<AvatarIcon>()->iconTex);
        return platform::Success();
    });
}
