/*
 * Checks that the map gives its entries back in the order they were first added, and that lookups
 * stay right while entries are replaced and removed. The small cases stay within the linear
 * search; the last one grows far enough to build the index and then empties the map again.
 */
#include "platform/core/OrderedMap.h"

#include <gtest/gtest.h>

namespace {

using platform::OrderedTextMap;

// Reads through the iterators, so it tests a path separate from Keys().
std::vector<std::string> IterationOrder(const OrderedTextMap& map) {
    std::vector<std::string> seen;
    for (const auto& [key, value] : map)
        seen.push_back(key + "=" + value);
    return seen;
}

TEST(OrderedTextMap, KeepsInsertionOrderThroughReplaceAndRemove) {
    OrderedTextMap map;
    map.Set("c", "1");
    map.Set("a", "2");
    map.Set("b", "3");
    // Replacing must leave "a" in second place.
    map.Set("a", "4");
    EXPECT_EQ(IterationOrder(map), (std::vector<std::string>{"c=1", "a=4", "b=3"}));

    EXPECT_TRUE(map.Remove("c"));
    EXPECT_FALSE(map.Remove("c"));
    // A removed key counts as new and goes to the end.
    map.Set("c", "5");
    EXPECT_EQ(map.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    // Lookups still land on the right entry after a removal shifted the others.
    EXPECT_EQ(map.Get("a"), "4");
    EXPECT_EQ(map.Get("b"), "3");
    EXPECT_EQ(map.Get("c"), "5");
    EXPECT_EQ(map.size(), 3u);
}

TEST(OrderedTextMap, AbsentDiffersFromEmpty) {
    OrderedTextMap map{{"empty", ""}};
    EXPECT_TRUE(map.Has("empty"));
    EXPECT_FALSE(map.Has("Empty"));
    EXPECT_EQ(map.Get("missing", "fallback"), "fallback");
    // A stored empty text wins over the fallback; absence alone selects it.
    EXPECT_EQ(map.Get("empty", "fallback"), "");
    // ASSERT stops the test here, as the pointer is dereferenced below.
    ASSERT_NE(map.Find("empty"), nullptr);
    EXPECT_EQ(map.Find("missing"), nullptr);

    *map.Find("empty") = "filled";
    EXPECT_EQ(map.Get("empty"), "filled");
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.Has("empty"));
}

TEST(OrderedTextMap, EqualityIncludesOrder) {
    OrderedTextMap ab{{"a", "1"}, {"b", "2"}};
    OrderedTextMap ba{{"b", "2"}, {"a", "1"}};
    EXPECT_FALSE(ab == ba);
    // Removing and adding "b" again moves it behind "a", which gives both maps the same order.
    ba.Remove("b");
    ba.Set("b", "2");
    EXPECT_TRUE(ab == ba);
}

TEST(OrderedTextMap, LargeMapsKeepOrderAndLookupsThroughRemovals) {
    // Small maps are searched in place and larger ones indexed: cross the change both ways.
    OrderedTextMap map;
    // The 17th key builds the index.
    for (int i = 0; i < 40; ++i)
        map.Set("k" + std::to_string(i), std::to_string(i));
    // Removes 14 keys and leaves 26. The index stays in use until it is empty, and its positions
    // must shift with each removal.
    for (int i = 0; i < 40; i += 3)
        EXPECT_TRUE(map.Remove("k" + std::to_string(i)));
    // "k5" is still present and keeps its place; "k0" was removed and returns last.
    map.Set("k5", "five");
    map.Set("k0", "back");
    std::vector<std::string> keys;
    for (int i = 1; i < 40; ++i)
        if (i % 3) keys.push_back("k" + std::to_string(i));
    keys.push_back("k0");
    EXPECT_EQ(map.Keys(), keys);
    for (int i = 1; i < 40; ++i)
        EXPECT_EQ(map.Get("k" + std::to_string(i), "gone"), i % 3 ? (i == 5 ? "five" : std::to_string(i)) : "gone");
    EXPECT_EQ(map.Get("k0"), "back");
    for (const std::string& key : keys)
        EXPECT_TRUE(map.Remove(key));
    EXPECT_TRUE(map.empty());
    // With the index empty again, this key is added and found by linear search.
    map.Set("again", "1");
    EXPECT_EQ(map.Get("again"), "1");
}

}  // namespace
