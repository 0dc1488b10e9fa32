#pragma once
// The values that cross the realtime service: properties, remote-call arguments, event contents and
// stream items are JSON values. Kinds JSON lacks travel as tagged binary values: 3-vectors,
// quaternions and bytes. Integers are 32-bit wherever a reader asks for one.
//
//   Json args = Json::array({net::ToValue(Vector3{1, 2, 3}), net::ToValue(7)});
//   Vector3 v;
//   if (!net::FromValue(args[0], v)) ...     // false: not a 3-vector
//   net::KindName(args[1]);                  // "integer", for failure messages
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Math.h"

namespace platform::net {

using Value = Json;
// A text-to-integer table (a fighter's status values, say).
using IntTable = std::map<std::string, int32_t>;

// Subtypes of the binary values that carry the kinds JSON has no word for.
enum class BinaryKind : uint8_t { Vector3 = 1, Quaternion = 2, Byte = 3 };

Value ToValue(int32_t v);
Value ToValue(float v);
Value ToValue(bool v);
Value ToValue(uint8_t v);
Value ToValue(const std::string& v);
Value ToValue(const char* v);
Value ToValue(const std::vector<std::string>& v);
Value ToValue(const std::vector<int32_t>& v);
Value ToValue(Vector3 v);
Value ToValue(Quaternion v);
Value ToValue(const IntTable& v);
inline Value ToValue(const Value& v) {
    return v;
}

// slot = ToValue(v), written into the storage the slot already has where it holds the same kind (a kept
// list of call arguments or stream items, refilled with the same kinds each time, allocates nothing).
void AssignValue(Value& slot, int32_t v);
void AssignValue(Value& slot, float v);
void AssignValue(Value& slot, bool v);
void AssignValue(Value& slot, uint8_t v);
void AssignValue(Value& slot, const std::string& v);
void AssignValue(Value& slot, const char* v);
void AssignValue(Value& slot, const std::vector<std::string>& v);
void AssignValue(Value& slot, const std::vector<int32_t>& v);
void AssignValue(Value& slot, Vector3 v);
void AssignValue(Value& slot, Quaternion v);
void AssignValue(Value& slot, const IntTable& v);
inline void AssignValue(Value& slot, const Value& v) {
    slot = v;
}

// Each reads only its own kind; false (out untouched) otherwise. Integers must fit 32 bits.
bool FromValue(const Value& v, int32_t& out);
bool FromValue(const Value& v, float& out);
bool FromValue(const Value& v, bool& out);
bool FromValue(const Value& v, uint8_t& out);
bool FromValue(const Value& v, std::string& out);
bool FromValue(const Value& v, std::vector<std::string>& out);
bool FromValue(const Value& v, std::vector<int32_t>& out);
bool FromValue(const Value& v, Vector3& out);
bool FromValue(const Value& v, Quaternion& out);
bool FromValue(const Value& v, IntTable& out);
inline bool FromValue(const Value& v, Value& out) {
    out = v;
    return true;
}

// The kind of a value in words: "integer", "3-vector", "text" …
std::string KindName(const Value& v);
// The kind a reader of T expects, in the same words.
template <typename T>
const char* ExpectedKind();

}  // namespace platform::net
