/*
 * Lays small groups of children out in a grid or table and compares their order and local
 * positions with figures worked out by hand. The grids have cells of 100 x 50 and, unless a test
 * changes the pivot, start at the origin, so a position reads directly as column times 100 and
 * minus row times 50. Sorting is checked through the child list, and the positions show that the
 * layout followed the same order.
 */
#include "platform/ui/CellGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/CellTable.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

std::vector<std::string> Names(const std::vector<SceneObject*>& list) {
    std::vector<std::string> out;
    for (auto* o : list)
        out.push_back(o->Name());
    return out;
}

// Call it with the test's engine already made, since the objects are created through Scenes(). The
// children are added in the order of the names, which is the order an unsorted grid starts from.
CellGrid* GridOf(const std::vector<std::string>& names) {
    SceneObject* o = Scenes().CreateObject("Grid");
    auto* g = o->AddComponent<CellGrid>();
    g->cellWidth = 100;
    g->cellHeight = 50;
    for (auto& n : names)
        Scenes().CreateObject(n, o);
    return g;
}

// A negative result puts the first object in front, so larger numbers come first. The names must
// be numbers, as std::stoi throws on others.
int NumericDescending(SceneObject& a, SceneObject& b) {
    int x = std::stoi(a.Name()), y = std::stoi(b.Name());
    return y < x ? -1 : (y > x ? 1 : 0);
}

}  // namespace

TEST(CellGrid, ACustomComparisonOrdersTheChildrenAtEveryReposition) {
    TestEngine engine;
    CellGrid* g = GridOf({"2", "10", "1"});
    g->SetSort(NumericDescending);
    g->Reposition();
    auto list = g->GetChildList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"10", "2", "1"}));
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->GetTransform().LocalPosition(), Vector3(100.0f * i, 0, 0));

    // A new child takes its place by the comparison at the next re-layout.
    SceneObject* five = Scenes().CreateObject("5", &g->Object());
    // Setting the flag moves nothing yet; the next engine step does the layout and puts "5" in the
    // second cell, at x = 100.
    g->relayoutPending = true;
    engine->Step();
    EXPECT_EQ(Names(g->GetChildList()), (std::vector<std::string>{"10", "5", "2", "1"}));
    EXPECT_EQ(five->GetTransform().LocalPosition(), Vector3(100, 0, 0));
}

TEST(CellGrid, AnInconsistentComparisonLaysEveryChildOutWithoutACrash) {
    TestEngine engine;
    std::vector<std::string> names;
    for (int i = 0; i < 57; ++i)
        names.push_back(std::to_string(i));
    int calls = 0;
    // None of these is a proper ordering. The first claims a before b and b before a, the second
    // gives 0, 1, -1 in turn whatever the children are, the third contradicts itself for names of
    // equal length, and the last throws. Handing such answers to std::sort would be undefined
    // behaviour.
    const UIComparison comparisons[] = {
        [](SceneObject&, SceneObject&) { return -1; },  // everything before everything
        [&calls](SceneObject&, SceneObject&) { return (++calls % 3) - 1; },
        [](SceneObject& a, SceneObject& b) { return a.Name().size() < b.Name().size() ? 1 : -1; },
        [](SceneObject&, SceneObject&) -> int { throw std::runtime_error("bad data"); },
    };
    for (const auto& compare : comparisons) {
        CellGrid* g = GridOf(names);
        g->maxPerLine = 5;
        g->SetSort(compare);
        g->Reposition();
        auto list = g->GetChildList();
        ASSERT_EQ(list.size(), names.size());
        auto names2 = Names(list);
        std::set<std::string> seen(names2.begin(), names2.end());
        EXPECT_EQ(seen.size(), names.size());  // each child exactly once
        // Two children in the same cell would collapse into one entry, so the size of the set
        // proves that the cells differ.
        std::set<std::pair<float, float>> cells;
        for (auto* o : list)
            cells.insert({o->GetTransform().LocalPosition().x, o->GetTransform().LocalPosition().y});
        EXPECT_EQ(cells.size(), names.size());  // each in a cell of its own
    }
}

TEST(CellGrid, InactiveChildrenAreLeftOutUnlessShown) {
    TestEngine engine;
    CellGrid* g = GridOf({"a", "b", "c"});
    g->sorting = UISorting::Alphabetic;
    g->arrangement = CellGrid::Arrangement::Vertical;
    // Hides "b". The list then skips it and "c" moves up into the second cell of the column, at
    // -50; with inactive children shown, "c" goes back to the third, at -100.
    g->Object().Children()[1]->SetActive(false);
    g->Reposition();
    EXPECT_EQ(Names(g->GetChildList()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(g->Object().Children()[2]->GetTransform().LocalPosition(), Vector3(0, -50, 0));
    g->hideInactive = false;
    g->Reposition();
    EXPECT_EQ(Names(g->GetChildList()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(g->Object().Children()[2]->GetTransform().LocalPosition(), Vector3(0, -100, 0));
}

TEST(CellGrid, LinesWrapAndThePivotPlacesTheBlock) {
    TestEngine engine;
    CellGrid* g = GridOf({"0", "1", "2", "3", "4"});
    g->maxPerLine = 2;
    g->pivot = UIPivot::Center;
    g->Reposition();
    auto& c = g->Object().Children();
    // 2 columns x 3 rows of 100 x 50 around the grid's centre.
    EXPECT_EQ(c[0]->GetTransform().LocalPosition(), Vector3(-50, 50, 0));
    // Child 3 is in column 1 of row 1: x is 100 - 50 and y is -50 + 50.
    EXPECT_EQ(c[3]->GetTransform().LocalPosition(), Vector3(50, 0, 0));
    EXPECT_EQ(c[4]->GetTransform().LocalPosition(), Vector3(-50, -50, 0));
}

TEST(CellTable, CellsTakeTheSizeOfTheirContent) {
    TestEngine engine;
    SceneObject* o = Scenes().CreateObject("Table");
    auto* t = o->AddComponent<CellTable>();
    t->columns = 2;
    t->padding = {5, 5};
    UITestScreen::Sprite(o, "wide", 0, {100, 20});
    UITestScreen::Sprite(o, "tall", 0, {40, 60});
    UITestScreen::Sprite(o, "small", 0, {10, 10});
    // Column widths come from the widest sprite and row heights from the tallest, plus 5 of
    // padding on both sides. The first column is 100 + 10 = 110 wide and the first row 60 + 10 =
    // 70 high.
    t->Reposition();
    auto& c = o->Children();
    // Centred sprites: positions put each cell's top-left at its padded corner.
    EXPECT_EQ(c[0]->GetTransform().LocalPosition(), Vector3(55, -15, 0));
    EXPECT_EQ(c[1]->GetTransform().LocalPosition(), Vector3(110 + 5 + 20, -35, 0));
    // The second row starts at -70; the padding of 5 and half the sprite's height of 10 bring its
    // centre to -80.
    EXPECT_EQ(c[2]->GetTransform().LocalPosition(), Vector3(10, -(70 + 5) - 5, 0));
}
