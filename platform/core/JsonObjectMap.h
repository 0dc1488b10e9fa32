#pragma once
// The member map of the project's JSON objects: members keep the order they were read or written in
// (what the client writes follows its member lists, and stored files and request texts keep that order),
// and a member is found by a hash index rather than by a walk, so reading an object of n members costs
// about n steps, not n squared. Small objects, the usual case, are searched directly; the index is made
// once an object grows past kIndexFrom members. A member's key is not const, so a member moves without
// throwing and the member list grows by moving, never by copying the objects nested in it (a reply
// thousands of levels deep reads in linear time).
//
//   using Json = nlohmann::basic_json<platform::JsonObjectMap>;
//   Json j = Json::parse(text);          // 100,000 members read in linear time
//   j.find("UID");                       // one hash probe
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <memory>
#include <stdexcept>

namespace platform {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap
    : public std::vector<std::pair<Key, T>,
                         typename std::allocator_traits<Allocator>::template rebind_alloc<std::pair<Key, T>>> {
public:
    using Container =
        std::vector<std::pair<Key, T>,
                    typename std::allocator_traits<Allocator>::template rebind_alloc<std::pair<Key, T>>>;
    using key_type = Key;
    using mapped_type = T;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    static constexpr size_t kIndexFrom = 16;

    JsonObjectMap() noexcept(noexcept(Container())) : Container() {}
    explicit JsonObjectMap(const Allocator& alloc) : Container(alloc) {}
    template <class It>
    JsonObjectMap(It first, It last, const Allocator& alloc = Allocator()) : Container(alloc) {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
        : Container(alloc) {
        insert(init.begin(), init.end());
    }

    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> std::pair<iterator, bool> emplace(K&& key,
                                                                                                 T&& value) {
        if (size_t at = Locate(key); at != kNone)
            return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        Container::emplace_back(std::forward<K>(key), std::forward<T>(value));
        Added();
        return {std::prev(this->end()), true};
    }

    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    requires std::is_convertible_v<const K&, std::string_view>
    const T& operator[](K&& key) const { return at(key); }

    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> T& at(const K& key) {
        auto it = find(key);
        if (it == this->end()) throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    requires std::is_convertible_v<const K&, std::string_view>
    const T& at(const K& key) const {
        auto it = find(key);
        if (it == this->end()) throw std::out_of_range("key not found");
        return it->second;
    }

    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> iterator find(const K& key) {
        size_t at = Locate(key);
        return at == kNone ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
    }
    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> const_iterator find(const K& key)
    const {
        size_t at = Locate(key);
        return at == kNone ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
    }
    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> size_type count(const K& key)
    const { return Locate(key) == kNone ? 0 : 1; }
    template <class K>
    requires std::is_convertible_v<const K&, std::string_view>
    bool contains(const K& key) const { return Locate(key) != kNone; }

    template <class K>
    requires std::is_convertible_v<const K&, std::string_view> size_type erase(const K& key) {
        auto it = find(key);
        if (it == this->end()) return 0;
        erase(it);
        return 1;
    }
    // Removing shifts the later members, so the index is made again (removal is rare; reading is not).
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last) {
        iterator next = Container::erase(first, last);
        const auto offset = next - this->begin();
        Reindex();
        return this->begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(value.first, std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        if (size_t at = Locate(value.first); at != kNone)
            return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
        Container::push_back(value);
        Added();
        return {std::prev(this->end()), true};
    }
    template <typename InputIt>
    requires std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                   std::input_iterator_tag>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    void clear() noexcept {
        Container::clear();
        slots_.clear();
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    size_t Locate(std::string_view key) const {
        if (slots_.empty()) {
            for (size_t i = 0; i < this->size(); ++i)
                if (std::string_view(Container::operator[](i).first) == key) return i;
            return kNone;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t s = Hash(key) & mask;; s = (s + 1) & mask) {
            const uint32_t slot = slots_[s];
            if (slot == 0) return kNone;
            if (std::string_view(Container::operator[](slot - 1).first) == key) return slot - 1;
        }
    }

    // The last member was appended: index it, making the index when the object has just grown large.
    void Added() {
        const size_t n = this->size();
        if (n < kIndexFrom) return;
        if (slots_.empty() || n * 2 > slots_.size()) {
            Reindex();
            return;
        }
        Place(n - 1);
    }

    void Place(size_t position) {
        const size_t mask = slots_.size() - 1;
        size_t s = Hash(Container::operator[](position).first) & mask;
        while (slots_[s] != 0)
            s = (s + 1) & mask;
        slots_[s] = static_cast<uint32_t>(position + 1);
    }

    void Reindex() {
        slots_.clear();
        const size_t n = this->size();
        if (n < kIndexFrom) return;
        size_t capacity = 64;
        while (capacity < n * 4)
            capacity *= 2;
        slots_.assign(capacity, 0);
        for (size_t i = 0; i < n; ++i)
            Place(i);
    }

    // Position + 1 of each member by hash, 0 for a free slot; empty while the object is small.
    std::vector<uint32_t> slots_;
};

}  // namespace platform
