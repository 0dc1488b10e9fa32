#pragma once
// The story window's backlog: one entry object per line said (speaker and text), stacked by a grid, with
// a scroll bar that is rolled to the end whenever the panel opens, the entries kept nearly invisible
// while the list settles.
//
//   panel->Clear();                       // a new script
//   panel->Add("<speaker>", "<line>");    // one per line shown and per choice taken
//   panel->Object().SetActive(true);      // opens showing the newest entries; Close() hides it
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ScrollListBar.h"

class UILogObject : public platform::Component {
public:
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextLabel> Label;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&UILogObject::NameLabel, &UILogObject::Label); }
};

class UILogPanel : public platform::Component {
public:
    static constexpr float kRollSeconds = 0.1f;
    static constexpr float kSettlingAlpha = 0.01f;

    // In the order added; made on first use.
    std::vector<platform::Handle<UILogObject>> UILogObjects;
    bool hasLogObjects = false;
    // The model of new entries, on a hidden object.
    platform::Handle<UILogObject> UILogObjectTemplate;
    platform::Handle<platform::CellGrid> Grid;
    platform::Handle<platform::ScrollListBar> Scroll;
    static constexpr auto CopyMembers() {
        using P = UILogPanel;
        return std::tuple_cat(platform::CopyRemapped(&P::UILogObjectTemplate, &P::Grid, &P::Scroll),
                              platform::CopyFresh(&P::UILogObjects, &P::hasLogObjects));
    }

    // Destroys every entry's object and starts an empty list.
    void Clear();
    void Add(const std::string& name, const std::string& log);
    // Hides the panel.
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenEnabled() override;

private:
    platform::Task Roll();
    void SetEntriesAlpha(float alpha);
};
