#pragma once
// A map from text keys that remembers insertion order, for formats whose key order is part of the
// text (settings written back as {"a":"1","b":"2"}). Replacing a value keeps its place.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using mapped_type = V;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& e : entries)
            Set(e.first, e.second);
    }

    bool Has(std::string_view key) const { return Position(key) != kNone; }

    // Null when absent.
    const V* Find(std::string_view key) const {
        const size_t at = Position(key);
        return at == kNone ? nullptr : &entries_[at].second;
    }
    V* Find(std::string_view key) {
        const size_t at = Position(key);
        return at == kNone ? nullptr : &entries_[at].second;
    }

    V Get(std::string_view key, V fallback = V{}) const {
        const V* found = Find(key);
        return found ? *found : std::move(fallback);
    }

    void Set(std::string key, V value) {
        if (V* found = Find(key)) {
            *found = std::move(value);
            return;
        }
        if (!index_.empty()) {
            index_.emplace(key, entries_.size());
        } else if (entries_.size() == kLinearLimit) {
            for (size_t i = 0; i < entries_.size(); ++i)
                index_.emplace(entries_[i].first, i);
            index_.emplace(key, entries_.size());
        }
        entries_.emplace_back(std::move(key), std::move(value));
    }

    // False when the key was not there.
    bool Remove(std::string_view key) {
        const size_t position = Position(key);
        if (position == kNone) return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        if (!index_.empty()) {
            index_.erase(index_.find(key));
            for (auto& [k, i] : index_)
                if (i > position) --i;
        }
        return true;
    }

    // Room for `count` keys: up to the linear limit, adding them then allocates nothing more than
    // their own texts.
    void reserve(size_t count) { entries_.reserve(count); }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_)
            keys.push_back(e.first);
        return keys;
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

    // Iteration is in insertion order; values change through Find or Set so keys stay indexed.
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Same keys, values and order.
    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // Small maps are searched in place; past this many keys an index is kept.
    static constexpr size_t kLinearLimit = 16;

    size_t Position(std::string_view key) const {
        if (index_.empty()) {
            for (size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].first == key) return i;
            return kNone;
        }
        auto it = index_.find(key);
        return it == index_.end() ? kNone : it->second;
    }

    std::vector<Entry> entries_;
    // Empty while the map is within the linear limit.
    std::map<std::string, size_t, std::less<>> index_;
};

using OrderedTextMap = OrderedMap<std::string>;

}  // namespace platform
