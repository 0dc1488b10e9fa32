#pragma once
// Friend portraits. A card's AvatarIcon reads a player's look (gender, face, hair and the armour of the
// first loadout) and asks the scene's FriendIconPrinter for it. The printer serves one request at a
// time, first in, first out: a portrait file named by the look's MD5 is applied at once; otherwise the
// look is built in the printer's 3D preview, captured after a short wait, saved as PNG in the root of
// the persistent data folder (kept for good) and loaded from there. The printer comes from the UI
// template "FriendIconPrinter" and belongs to the scene it was made in.
//
//   card->avatarIcon->Setup(friendRecord);      // the portrait arrives on avatarIcon->iconTex later
//   FriendIconPrinter::AvatarConfing look{ClientData::AvatarGender::BOY, "0", "102"};
//   look.GetHash() + ".png";                     // the portrait's file name
#include <deque>
#include <optional>
#include <string>

#include "game/data/player/ClientDataRecords.h"
#include "game/server/api/PlayerRecords.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class TemplateComponents;
}
class ModelViewer;

class FriendIconPrinter : public platform::Component {
public:
    static constexpr const char* kTemplate = "FriendIconPrinter";
    static constexpr const char* kRenderLayer = "FriendIconPrinterModel";
    // Unscaled seconds: the preview settles, then the saved file is shown, then the next look.
    static constexpr double kBuildWait = 0.5;
    static constexpr double kShowWait = 0.25;
    static constexpr double kNextWait = 0.25;

    // One look.
    struct AvatarConfing {
        ClientDataRecords::AvatarGender gender = ClientDataRecords::AvatarGender::GIRL;
        // Armour table ids as decimal text, "0" for none.
        std::string hatName = "0";
        std::string clothName = "0";
        std::string handsName = "0";
        std::string bootsName = "0";
        std::string leggingsName = "0";
        int eyesID = 0;
        int hairID = 0;
        int hairColor = 0;

        // Lower-case hex MD5 of the nine values joined without separators (the gender by its name).
        std::string GetHash() const;
        std::string FileName() const { return GetHash() + ".png"; }
    };
    struct LoadingTexture {
        platform::Handle<platform::TextureImage> targetTex;
        AvatarConfing config;
    };

    platform::Handle<ModelViewer> modelViewer;
    platform::Handle<platform::Camera> uiCamera;
    platform::Handle<platform::TextureImage> tex;
    bool isBusy = false;
    bool isInit = false;
    static constexpr auto CopyMembers() {
        using P = FriendIconPrinter;
        return platform::CopyRemapped(&P::modelViewer, &P::uiCamera, &P::tex);
    }

    // The printer of the current scene; made from the template when there is none (null without it).
    static FriendIconPrinter* instance();
    // The queue of the current engine.
    static std::deque<LoadingTexture>& handleList();

    void Setup(platform::TextureImage* TargetTex, ClientDataRecords::AvatarGender Gender, const std::string& HatName,
               const std::string& ClothName, const std::string& HandsName, const std::string& BootsName,
               const std::string& LeggingsName, int EyesID, int HairID, int HairColor);
    // How many previews were built by this printer (each a render).
    int RenderCount() const { return renders_; }

    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void WhenWoken() override;
    void WhenDestroyed() override;

private:
    platform::Task Serve();
    // The preview's image as PNG under the name; false when there is nothing to read or save.
    bool Capture(const std::string& fileName);

    int renders_ = 0;
};

// The portrait on a friend card.
class AvatarIcon : public platform::Component {
public:
    platform::Handle<platform::TextureImage> iconTex;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&AvatarIcon::iconTex); }

    // Reads the look of the record's first loadout and asks the printer for it; nothing for a record
    // without look data, armour list or loadout.
    void Setup(const APIData::UserDataResponse& data);
    // The look as Setup reads it; none under the same conditions.
    static std::optional<FriendIconPrinter::AvatarConfing> ReadLook(const APIData::UserDataResponse& data);
};
