#pragma once
// Brings a scrolled list to rest with one entry in the middle of the view, only when a scene event
// calls Recenter or CenterOn (see CenterOnChildBase.h). An entry's position counts as at most `limit`
// from the panel origin on each axis, so the ends of the list never pull the content past its edges;
// (0, 0) is measured from the content's size on the first centring and kept.
//
//   auto* lite = container->AddComponent<UICenterOnChildLite>();
//   lite->Recenter();
#include "game/services/ui/CenterOnChildBase.h"

class UICenterOnChildLite : public CenterOnChildBase {
public:
    // Per axis, in the panel's local units.
    platform::Vector2 limit;

protected:
    platform::Vector3 RecenterPoint() const override;
    std::string_view ClassName() const override { return "UICenterOnChildLite"; }
    void BeforeCentering() override;
    platform::Vector3 AdjustEntryPosition(platform::Vector3 local) const override;
};
