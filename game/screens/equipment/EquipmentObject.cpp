/*
 * Draws one owned piece into the parts linked from the template and carries out its lock toggle.
 * DrawShared works from a Drawn that holds the record and the table values, while PreparePreview
 * supplies the 3D viewer separately. ChangeLock sends the request, and LockStuffsCallback calls
 * AfterLockFlipped only once the reply lists the piece's uuid. Origin() is asked anew at each of
 * these steps, since the view may be bound to another piece between request and reply. A part
 * whose handle resolves to nothing is skipped.
 */
#include "game/screens/equipment/EquipmentObject.h"

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"

namespace {

constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// This helper and the two below do nothing on an empty handle, so the drawing code can pass
// optional parts unchecked.
void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void SetShown(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

void SetColor(const platform::Handle<platform::TextLabel>& label, platform::Color color) {
    if (platform::TextLabel* l = label.Get()) l->SetColor(color);
}

}  // namespace

void EquipmentObject::DisplayModelViewer(bool show) {
    if (ModelViewer* viewer = modelViewer.Get()) viewer->Display(show);
}

ModelViewer* EquipmentObject::PreparePreview() {
    platform::TextureImage* frame = modelFrame.Get();
    if (!frame) return nullptr;
    // The viewer is cloned only while the handle is empty; later calls reuse it and just set its
    // camera up again.
    if (!modelViewer) {
        FileManager::TemplatePtr made = FileManager::LoadUI("ModelViewer");
        if (!made) return nullptr;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(frame->Object(), *made);
        if (ModelViewer* viewer = copy->GetComponent<ModelViewer>()) modelViewer = viewer->HandleOf<ModelViewer>();
        else return nullptr;
    }
    // The texture form only asks that the UI has a camera; the UI camera is no render camera of its own
    // here, so the preview's camera stands for it then.
    platform::WidgetCamera* uiCamera = platform::WidgetCamera::Main();
    platform::Camera* camera = uiCamera ? uiCamera->Object().GetComponent<platform::Camera>() : nullptr;
    if (!camera && uiCamera) camera = modelViewer->camera.Get();
    modelViewer->SetupCamera(camera, frame);
    return modelViewer.Get();
}

// Needs d.record set, and a setting name in d.passiveSettings for each passive row the template
// has; neither is checked here.
void EquipmentObject::DrawShared(const Drawn& d, bool showHideStar) {
    const ClientDataRecords::OwnedEquipment& record = *d.record;
    // Enhancement 3 turns the name into "name +3"; 0 adds nothing.
    const std::string suffix = record.enhancement > 0 ? " +" + std::to_string(record.enhancement) : "";
    // The equipped mark goes by uuid, not by table id, so two pieces of the same kind are told
    // apart.
    if (UIItem* cell = iconObject.Get())
        cell->SetupUI(d.rare, false, d.name + suffix, d.kind, record.id, "", ClientData::instance().IsEquipping(record.uuid),
                      false, record.isLocked);
    SetText(nameLabel, d.name + suffix);
    SetText(categoryLabel, d.category);
    if (platform::AtlasImage* rare = rareSprite.Get()) {
        rare->SetSpriteName("rare_" + std::to_string(d.rare));
        rare->SnapToPixels();
    }
    SetText(makeByLabel, "");
    SetText(infoLabel, d.info);
    // A piece without enhancement shows none rather than the previous piece's.
    SetText(enhancementLabel, record.enhancement > 0 ? "+" + std::to_string(record.enhancement) : "");

    if (platform::CellGrid* grid = qualityGrid.Get(); grid && qualityObject) {
        // With qualityMax 5 and quality 3, stars 0 to 2 get the lit sprite, while 3 and 4 get the
        // unlit one and stay visible only if showHideStar is set.
        for (int i = 0; i < d.qualityMax; ++i) {
            // The list grows to the largest qualityMax drawn so far and is not cut back, so later
            // draws reuse its stars.
            while (static_cast<int>(qualityObjectList.size()) < i + 1)
                qualityObjectList.push_back(
                    platform::Scenes().CloneObjectAsChild(grid->Object(), *qualityObject)->GetHandle());
            platform::SceneObject* star = qualityObjectList[i].Get();
            if (!star) continue;
            star->GetTransform().SetLocalScale(qualityObject->GetTransform().LocalScale());
            star->SetActive(true);
            platform::AtlasImage* sprite = star->GetComponent<platform::AtlasImage>();
            if (i < record.quality) {
                if (sprite) sprite->SetSpriteName("weapon_star_show");
            } else {
                if (sprite) sprite->SetSpriteName("weapon_star_hide");
                star->SetActive(showHideStar);
            }
        }
        // Hides stars left from a piece with more of them: after 5, a piece with 3 hides indexes 3
        // and 4. The clamp matters because a negative maximum cast to size_t would be huge and the
        // loop would hide nothing.
        for (size_t i = static_cast<size_t>(std::max(d.qualityMax, 0)); i < qualityObjectList.size(); ++i)
            SetShown(qualityObjectList[i], false);
        grid->Reposition();
    }

    // The three arrays run in step with d.pskill and d.passiveSettings, so index n means the same
    // passive in all of them.
    const platform::Handle<platform::SceneObject>* rows[3] = {&pskill1Object, &pskill2Object, &pskill3Object};
    const platform::Handle<platform::TextLabel>* names[3] = {&pskill1NameLabel, &pskill2NameLabel, &pskill3NameLabel};
    const platform::Handle<platform::TextLabel>* infos[3] = {&pskill1InfoLabel, &pskill2InfoLabel, &pskill3InfoLabel};
    for (int n = 0; n < 3; ++n) {
        if (!*rows[n]) continue;
        const int id = d.pskill[n];
        SetText(*names[n], Caption::Get("PassiveName_" + std::to_string(id)));
        SetText(*infos[n], Caption::Get("PassiveInfo_" + std::to_string(id)));
        // A missing setting reads -1, which every quality reaches.
        const bool locked = record.quality < ConfigIntData::GetInstance().GetConfig(d.passiveSettings[n]);
        // With a setting of 3, quality 2 draws the row grey and quality 3 draws it white.
        const platform::Color color = locked ? kGrey : platform::Color::White();
        SetColor(*names[n], color);
        SetColor(*infos[n], color);
        // An id of 0 or less means the slot has no passive. The row is hidden although its labels
        // were just written.
        SetShown(*rows[n], id > 0);
    }
    // Goes by the ids alone, so a passive that is still greyed out counts as one and keeps this
    // label hidden.
    if (platform::TextLabel* none = nonePassiveSkillLabel.Get())
        none->Object().SetActive(d.pskill[0] <= 0 && d.pskill[1] <= 0 && d.pskill[2] <= 0);
    if (platform::CellGrid* grid = passiveSkillGrid.Get()) grid->Reposition();

    SetShown(LockOnObject, record.isLocked);
    SetShown(LockOffObject, !record.isLocked);
}

void EquipmentObject::ChangeLock() {
    const ClientDataRecords::OwnedEquipment* record = Origin();
    // The lock goes through the lobby's overlay and box; the battle scene opens every piece read-only.
    if (!record || !DetailBoxes::HasLobby()) return;
    DetailBoxes::BusyOpen();
    platform::Handle<EquipmentObject> self = HandleOf<EquipmentObject>();
    // Asks for the opposite of the state held now. The local record is left alone until the reply
    // confirms the change, so a refused request needs nothing undone.
    ServerAPI::LockStuffs({record->uuid}, !record->isLocked, [self](std::shared_ptr<ServerResponseObject> response) {
        // The overlay has to come down on both paths: the callback lowers it when the view is
        // alive, this branch when it is gone.
        if (EquipmentObject* view = self.Get()) view->LockStuffsCallback(*response);
        else DetailBoxes::BusyClose();
    });
}

void EquipmentObject::LockStuffsCallback(const ServerResponseObject& response) {
    auto changed = DetailBoxes::ReadLockReply(response, LockFailedCaption());
    const ClientDataRecords::OwnedEquipment* record = Origin();
    // If the view now shows another piece, or the server changed nothing, the uuid is not in the
    // list and no lock is flipped.
    if (changed && record && std::find(changed->begin(), changed->end(), record->uuid) != changed->end())
        AfterLockFlipped();
    DetailBoxes::BusyClose();
}

void EquipmentObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ChangeLock", &EquipmentObject::ChangeLock);
    ops.Add("DisplayModelViewer", &EquipmentObject::DisplayModelViewer);
}

// The strings are keys in the template's properties, so renaming a member here does not rename its
// key there.
void EquipmentObject::LinkShared(platform::SceneObject& o, const platform::Json& p, EquipmentObject& v) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    Link(o, p, "iconObject", v.iconObject);
    Link(o, p, "modelFrame", v.modelFrame);
    Link(o, p, "nameLabel", v.nameLabel);
    Link(o, p, "categoryLabel", v.categoryLabel);
    Link(o, p, "rareSprite", v.rareSprite);
    Link(o, p, "makeByLabel", v.makeByLabel);
    Link(o, p, "infoLabel", v.infoLabel);
    Link(o, p, "enhancementLabel", v.enhancementLabel);
    LinkObject(o, p, "qualityObject", v.qualityObject);
    Link(o, p, "qualityGrid", v.qualityGrid);
    LinkObject(o, p, "pskill1Object", v.pskill1Object);
    LinkObject(o, p, "pskill2Object", v.pskill2Object);
    LinkObject(o, p, "pskill3Object", v.pskill3Object);
    Link(o, p, "pskill1NameLabel", v.pskill1NameLabel);
    Link(o, p, "pskill1InfoLabel", v.pskill1InfoLabel);
    Link(o, p, "pskill2NameLabel", v.pskill2NameLabel);
    Link(o, p, "pskill2InfoLabel", v.pskill2InfoLabel);
    Link(o, p, "pskill3NameLabel", v.pskill3NameLabel);
    Link(o, p, "pskill3InfoLabel", v.pskill3InfoLabel);
    Link(o, p, "nonePassiveSkillLabel", v.nonePassiveSkillLabel);
    Link(o, p, "passiveSkillGrid", v.passiveSkillGrid);
    LinkObject(o, p, "LockOnObject", v.LockOnObject);
    LinkObject(o, p, "LockOffObject", v.LockOffObject);
}
