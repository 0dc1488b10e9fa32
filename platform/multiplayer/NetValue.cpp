/*
 * Turns C++ values into a Value and back, strictly by kind: what ToValue writes, FromValue reads
 * into the same type, while a mismatch returns false and leaves `out` as it was. Byte, Vector3 and
 * Quaternion become binary values whose subtype is their BinaryKind, so they stay distinct from
 * integers and arrays. AssignValue ends with the same content as ToValue but writes into an
 * existing slot and reuses its storage where the shape fits. KindName and ExpectedKind put the
 * kinds into words.
 */
#include "platform/multiplayer/NetValue.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace platform::net {

namespace {

Value Binary(BinaryKind kind, const void* bytes, size_t size) {
    std::vector<uint8_t> data(size);
    std::memcpy(data.data(), bytes, size);
    return Value::binary(std::move(data), static_cast<uint8_t>(kind));
}

// Floats travel little-endian, whatever the host.
void PutFloats(std::vector<uint8_t>& out, std::initializer_list<float> values) {
    for (float f : values) {
        // The bits are copied out with memcpy, since reading a float through an integer pointer is
        // undefined. Shifting makes the order independent of the host: 1.0f is 0x3F800000 and goes
        // out as 00 00 80 3F.
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
}

// Kind and exact size are checked before `out` is touched: 3 floats need 12 bytes, 4 need 16. A
// Vector3 is thus never read from a quaternion's bytes.
bool GetFloats(const Value& v, BinaryKind kind, float* out, size_t count) {
    if (!v.is_binary()) return false;
    const auto& bin = v.get_binary();
    if (!bin.has_subtype() || bin.subtype() != static_cast<uint8_t>(kind) || bin.size() != count * 4)
        return false;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<uint32_t>(bin[i * 4 + b]) << (8 * b);
        std::memcpy(&out[i], &bits, 4);
    }
    return true;
}

Value FloatBinary(BinaryKind kind, std::initializer_list<float> values) {
    std::vector<uint8_t> data;
    data.reserve(values.size() * 4);
    PutFloats(data, values);
    return Value::binary(std::move(data), static_cast<uint8_t>(kind));
}

// Unsigned has to be tested first, because is_number_integer() is true for unsigned values too.
// Read as int64_t, 18446744073709551615 would turn into -1 and pass; here it is refused, as is
// 2147483648. Floats and booleans are refused even when their value is whole.
bool FitsInt32(const Value& v, int32_t& out) {
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(i);
        return true;
    }
    return false;
}

}  // namespace

Value ToValue(int32_t v) {
    return Value(static_cast<int64_t>(v));
}
// A double holds every float exactly, so the cast back in FromValue returns the same number.
Value ToValue(float v) {
    return Value(static_cast<double>(v));
}
Value ToValue(bool v) {
    return Value(v);
}
// Stored as one tagged byte and not as a number, so that the reader can tell it from an int32_t:
// each of the two FromValue overloads refuses the other's form.
Value ToValue(uint8_t v) {
    return Binary(BinaryKind::Byte, &v, 1);
}
Value ToValue(const std::string& v) {
    return Value(v);
}
// Without this overload a text literal would choose the bool one, since pointer to bool is a
// built-in conversion and beats the one to std::string. `v` must not be null.
Value ToValue(const char* v) {
    return Value(std::string(v));
}
Value ToValue(const std::vector<std::string>& v) {
    return Value(v);
}
// Starts from an explicit array, so an empty list stays an empty array and does not become null,
// which FromValue would refuse.
Value ToValue(const std::vector<int32_t>& v) {
    Value a = Value::array();
    for (int32_t i : v)
        a.push_back(static_cast<int64_t>(i));
    return a;
}
Value ToValue(Vector3 v) {
    return FloatBinary(BinaryKind::Vector3, {v.x, v.y, v.z});
}
Value ToValue(Quaternion v) {
    return FloatBinary(BinaryKind::Quaternion, {v.x, v.y, v.z, v.w});
}
Value ToValue(const IntTable& v) {
    Value o = Value::object();
    for (const auto& [k, i] : v)
        o[k] = static_cast<int64_t>(i);
    return o;
}

namespace {

// The slot's bytes when it already holds a binary value of this kind and size; null otherwise.
uint8_t* SameBinary(Value& slot, BinaryKind kind, size_t size) {
    if (!slot.is_binary()) return nullptr;
    auto& bin = slot.get_binary();
    if (!bin.has_subtype() || bin.subtype() != static_cast<uint8_t>(kind) || bin.size() != size) return nullptr;
    // Points into the slot's own storage, so it is valid only until the slot is assigned or
    // resized.
    return bin.data();
}

// Overwrites the bytes in place when the slot already has the right kind and length, and builds a
// new binary otherwise. The byte order must stay the same as in PutFloats, or a reused slot would
// read differently from a new one.
void AssignFloats(Value& slot, BinaryKind kind, std::initializer_list<float> values) {
    uint8_t* bytes = SameBinary(slot, kind, values.size() * 4);
    if (!bytes) {
        slot = FloatBinary(kind, values);
        return;
    }
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i)
            *bytes++ = static_cast<uint8_t>(bits >> (8 * i));
    }
}

void AssignText(Value& slot, std::string_view v) {
    // The kind is checked first because get_ref throws on another one. assign() can then reuse the
    // capacity the string already has.
    if (slot.is_string())
        slot.get_ref<std::string&>().assign(v);
    else
        slot = std::string(v);
}

}  // namespace

void AssignValue(Value& slot, int32_t v) {
    slot = static_cast<int64_t>(v);
}
void AssignValue(Value& slot, float v) {
    slot = static_cast<double>(v);
}
void AssignValue(Value& slot, bool v) {
    slot = v;
}
void AssignValue(Value& slot, uint8_t v) {
    if (uint8_t* byte = SameBinary(slot, BinaryKind::Byte, 1))
        *byte = v;
    else
        slot = ToValue(v);
}
void AssignValue(Value& slot, const std::string& v) {
    AssignText(slot, v);
}
void AssignValue(Value& slot, const char* v) {
    AssignText(slot, v);
}
void AssignValue(Value& slot, const std::vector<std::string>& v) {
    if (!slot.is_array()) slot = Value::array();
    auto& items = slot.get_ref<Value::array_t&>();
    // Shrinking drops the surplus items, growing adds nulls, and AssignText turns those into
    // texts. Items that were texts before keep their buffers.
    items.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        AssignText(items[i], v[i]);
}
void AssignValue(Value& slot, const std::vector<int32_t>& v) {
    if (!slot.is_array()) slot = Value::array();
    auto& items = slot.get_ref<Value::array_t&>();
    items.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        items[i] = static_cast<int64_t>(v[i]);
}
void AssignValue(Value& slot, Vector3 v) {
    AssignFloats(slot, BinaryKind::Vector3, {v.x, v.y, v.z});
}
void AssignValue(Value& slot, Quaternion v) {
    AssignFloats(slot, BinaryKind::Quaternion, {v.x, v.y, v.z, v.w});
}
void AssignValue(Value& slot, const IntTable& v) {
    // The same names in the same order (a fighter's status table, sent again and again) keep their slots.
    bool same = slot.is_object() && slot.size() == v.size();
    // Equal sizes are what keeps `it` from running past the end in the walk below. A slot with a
    // and b, given b and c, has the right size but fails on the first name and is rebuilt.
    if (same) {
        auto it = slot.begin();
        for (const auto& [key, value] : v) {
            if (it.key() != key) {
                same = false;
                break;
            }
            ++it;
        }
    }
    if (!same) {
        slot = ToValue(v);
        return;
    }
    // The names have been matched pair by pair, so a second walk in step needs to write the values
    // only.
    auto it = slot.begin();
    for (const auto& [key, value] : v) {
        it.value() = static_cast<int64_t>(value);
        ++it;
    }
}

bool FromValue(const Value& v, int32_t& out) {
    return FitsInt32(v, out);
}
// An integer is refused, not converted: a number stored as the integer 3 does not read as 3.0f.
bool FromValue(const Value& v, float& out) {
    if (!v.is_number_float()) return false;
    out = static_cast<float>(v.get<double>());
    return true;
}
bool FromValue(const Value& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}
bool FromValue(const Value& v, uint8_t& out) {
    if (!v.is_binary()) return false;
    const auto& bin = v.get_binary();
    if (!bin.has_subtype() || bin.subtype() != static_cast<uint8_t>(BinaryKind::Byte) || bin.size() != 1)
        return false;
    out = bin[0];
    return true;
}
bool FromValue(const Value& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get_ref<const std::string&>();
    return true;
}
// Collected in a local list, so that an item of the wrong kind halfway through leaves `out`
// untouched. An empty array has no items to tell its kind and reads as a text list and as an
// integer list alike.
bool FromValue(const Value& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> result;
    result.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_string()) return false;
        result.push_back(e.get<std::string>());
    }
    out = std::move(result);
    return true;
}
bool FromValue(const Value& v, std::vector<int32_t>& out) {
    if (!v.is_array()) return false;
    std::vector<int32_t> result;
    result.reserve(v.size());
    for (const auto& e : v) {
        int32_t i;
        if (!FitsInt32(e, i)) return false;
        result.push_back(i);
    }
    out = std::move(result);
    return true;
}
bool FromValue(const Value& v, Vector3& out) {
    float f[3];
    if (!GetFloats(v, BinaryKind::Vector3, f, 3)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
bool FromValue(const Value& v, Quaternion& out) {
    float f[4];
    if (!GetFloats(v, BinaryKind::Quaternion, f, 4)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
// One entry that is not an int32_t refuses the whole table; entries are not skipped.
bool FromValue(const Value& v, IntTable& out) {
    if (!v.is_object()) return false;
    IntTable result;
    for (auto it = v.begin(); it != v.end(); ++it) {
        int32_t i;
        if (!FitsInt32(it.value(), i)) return false;
        result[it.key()] = i;
    }
    out = std::move(result);
    return true;
}

std::string KindName(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
            return "nothing";
        case Value::value_t::boolean:
            return "boolean";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
            return "integer";
        case Value::value_t::number_float:
            return "float";
        case Value::value_t::string:
            return "text";
        case Value::value_t::array:
            return "array";
        case Value::value_t::object:
            return "table";
        case Value::value_t::binary: {
            const auto& bin = v.get_binary();
            // A binary without a subtype, or with one that is not listed here, falls through to
            // plain "binary".
            if (bin.has_subtype()) {
                switch (static_cast<BinaryKind>(bin.subtype())) {
                    case BinaryKind::Vector3:
                        return "3-vector";
                    case BinaryKind::Quaternion:
                        return "quaternion";
                    case BinaryKind::Byte:
                        return "byte";
                }
            }
            return "binary";
        }
        default:
            return "unknown";
    }
}

// The words match those of KindName, so expected and found kinds can be set side by side. Lists
// are more exact here: "text array" and "integer array", where KindName says "array" without
// looking at the items.
template <>
const char* ExpectedKind<int32_t>() {
    return "integer";
}
template <>
const char* ExpectedKind<float>() {
    return "float";
}
template <>
const char* ExpectedKind<bool>() {
    return "boolean";
}
template <>
const char* ExpectedKind<uint8_t>() {
    return "byte";
}
template <>
const char* ExpectedKind<std::string>() {
    return "text";
}
template <>
const char* ExpectedKind<std::vector<std::string>>() {
    return "text array";
}
template <>
const char* ExpectedKind<std::vector<int32_t>>() {
    return "integer array";
}
template <>
const char* ExpectedKind<Vector3>() {
    return "3-vector";
}
template <>
const char* ExpectedKind<Quaternion>() {
    return "quaternion";
}
template <>
const char* ExpectedKind<IntTable>() {
    return "table";
}
template <>
const char* ExpectedKind<Value>() {
    return "value";
}

}  // namespace platform::net
