/*
 * Refreshes one skill button from its host every frame, in an order that matters: the slot's skill
 * id gives the table price, the host turns it into the final price, and price and cooldown
 * together choose the tint. Nothing happens until Host is bound. Name and price texts are written
 * only when they change, while fill and tint are set each frame.
 */
#include "game/fighters/ui/SkillIcon.h"

#include <algorithm>

#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/Caption.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

void SkillIcon::Start() {
    inactiveColor = {0.25f, 0.25f, 0.25f, 1};
}

void SkillIcon::Update() {
    ActionActor* host = Host.Get();
    if (!host) return;
    const int ActionActor::*slotID = Slot == "Q"   ? &ActionActor::SkillID_Q
                                     : Slot == "W" ? &ActionActor::SkillID_W
                                     : Slot == "E" ? &ActionActor::SkillID_E
                                     : Slot == "R" ? &ActionActor::SkillID_R
                                     : Slot == "T" ? &ActionActor::SkillID_T
                                                   : nullptr;
    if (slotID) {
        int id = host->*slotID;
        // An empty slot or a missing step has no price: it shows none.
        const auto* step = SkillComponentData::GetInstance().GetSkillComponentInfo(id);
        minSP = step ? step->useSP : 0;
        // Slot T keeps the name its scene gave it; the caption is looked up again only for a new id.
        if (Slot != "T" && id != shownNameID_)
            if (platform::TextLabel* name = NameLabel.Get()) {
                name->SetText(Caption::GetSkillComponentName(id));
                // Remembered only once a label has taken the text, so a label bound later still
                // gets its caption. The starting value -2 differs from -1, so that id is captioned
                // too.
                shownNameID_ = id;
            }
    }
    // For the five named slots minSP has just been reset to the table price, so the host's
    // adjustment doesn't pile up from frame to frame.
    minSP = host->SkillPrice(minSP);

    if (platform::TextLabel* price = SPLabel.Get()) {
        bool shown = minSP >= 1;
        if (shown && minSP != shownPrice_) {
            price->SetText(std::to_string(minSP));
            shownPrice_ = minSP;
        }
        if (price->Object().ActiveSelf() != shown) price->Object().SetActive(shown);
    }

    float fill = std::clamp(host->GetCDTime(Slot), 0.0f, 1.0f);
    if (platform::AtlasImage* sprite = Fill.Get()) sprite->SetFillAmount(fill);

    auto* net = host->Object().GetComponent<ArenaPlayerNetwork>();
    int sp = net ? net->Status("SP") : 0;
    // Without a network component SP counts as 0, which greys any skill with a price but leaves a
    // free one lit.
    platform::Color tint = sp < minSP || fill > 0 ? inactiveColor : platform::Color::White();
    if (platform::TextLabel* name = NameLabel.Get()) name->SetColor(tint);
    if (platform::AtlasImage* icon = Icon.Get()) icon->SetColor(tint);
}
