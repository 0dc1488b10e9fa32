#pragma once
// Records mapped to and from JSON by one member list:
//
//   struct SystemSetting {
//       int Volumn_Background = 100;
//       std::optional<std::string> PushID;
//       static constexpr auto JsonMembers() { return std::make_tuple(
//           platform::JsonField("Volumn_Background", &SystemSetting::Volumn_Background),
//           platform::JsonField("PushID", &SystemSetting::PushID)); }
//   };
//
// The list drives reading and writing; the member initialisers are the defaults. Reading: keys are exact,
// absent keys keep the default, unknown keys are ignored, a mistyped member is a failure naming its path
// ("SystemSetting.channels[2]: expected string, got number"). A null text, list, map or record member
// reads as absent; a null number or boolean is mistyped. An optional member reads null or absence as
// empty and is written only when it holds a value. Writing follows the list order.
//
// Supported values: bool, integers (a JSON integer in range only), float/double (any number), std::string,
// enums (their underlying number), std::optional, std::vector, std::map with text or integer keys,
// OrderedMap, raw Json (kept as it is), records, and any type with a JsonCodec specialisation.
//
// Per-record hooks, found when declared:
//   static void AfterJsonRead(T&, const Json&);      // or return Status to reject the record
//   static void AfterJsonWrite(const T&, Json&);
//
// Nothing here throws or logs: callers log failures with their own texts.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/Result.h"

namespace platform {

template <typename Owner, typename Member>
struct JsonFieldDef {
    std::string_view name;
    Member Owner::*member;
};

template <typename Owner, typename Member>
constexpr JsonFieldDef<Owner, Member> JsonField(std::string_view name, Member Owner::*member) {
    return {name, member};
}

template <typename T>
concept JsonRecord = requires {
    T::JsonMembers();
};

// Specialise for a value whose JSON form is not a record, e.g. a version written as "1.2.3":
//   template <> struct platform::JsonCodec<Version> {
//       static Status Read(const Json& j, Version& out);
//       static Json Write(const Version& v);
//   };
template <typename T>
struct JsonCodec {};

template <typename T>
concept HasJsonCodec = requires(const Json& j, T& out, const T& in) {
    { JsonCodec<T>::Read(j, out) } -> std::same_as<Status>;
    { JsonCodec<T>::Write(in) } -> std::convertible_to<Json>;
};

namespace json_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsStdMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};
template <typename T>
struct IsOrderedMap : std::false_type {};
template <typename V>
struct IsOrderedMap<OrderedMap<V>> : std::true_type {};

template <typename T>
inline constexpr bool kUnsupported = false;

// A failure while reading: the path is built on the way back up, so good input pays nothing for it.
struct ReadError {
    std::string path;
    std::string message;
};

inline bool Fail(ReadError& err, std::string message) {
    err.message = std::move(message);
    return false;
}

inline bool Expected(ReadError& err, std::string_view what, const Json& got) {
    std::string message = "expected ";
    message += what;
    message += ", got ";
    message += got.is_number_float() ? "float" : got.type_name();
    return Fail(err, std::move(message));
}

template <typename I>
std::string IntegerName() {
    return (std::is_signed_v<I> ? "int" : "uint") + std::to_string(sizeof(I) * 8);
}

template <typename I>
bool ReadInteger(const Json& j, I& out, ReadError& err) {
    if (j.type() == Json::value_t::number_unsigned) {
        auto v = j.get_ref<const Json::number_unsigned_t&>();
        if (!std::in_range<I>(v))
            return Fail(err, "integer " + std::to_string(v) + " out of range for " + IntegerName<I>());
        out = static_cast<I>(v);
        return true;
    }
    if (j.type() == Json::value_t::number_integer) {
        auto v = j.get_ref<const Json::number_integer_t&>();
        if (!std::in_range<I>(v))
            return Fail(err, "integer " + std::to_string(v) + " out of range for " + IntegerName<I>());
        out = static_cast<I>(v);
        return true;
    }
    return Expected(err, "integer", j);
}

template <typename K>
bool ReadKey(const std::string& text, K& key, ReadError& err) {
    if constexpr (std::is_same_v<K, std::string>) {
        key = text;
        return true;
    } else {
        static_assert(std::is_integral_v<K>, "JSON object keys map to text or integers");
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
        if (ec != std::errc() || end != text.data() + text.size())
            return Fail(err, "key \"" + text + "\" is not an " + IntegerName<K>());
        return true;
    }
}

template <typename K>
std::string WriteKey(const K& key) {
    if constexpr (std::is_same_v<K, std::string>)
        return key;
    else
        return std::to_string(key);
}

// The shortest text that reads back as the same float, so 0.1f is written as 0.1.
inline Json WriteFloat(float value) {
    if (!std::isfinite(value)) return Json(static_cast<double>(value));
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    std::from_chars(buffer, written.ptr, shortest);
    if (static_cast<float>(shortest) != value) shortest = value;
    return Json(shortest);
}

template <typename T>
bool Read(const Json& j, T& out, ReadError& err);
template <typename T>
Json Write(const T& value);

// Members whose null means "not sent" rather than a wrong value.
template <typename M>
inline constexpr bool kNullIsAbsent =
    !HasJsonCodec<M> && (std::is_same_v<M, std::string> || IsVector<M>::value || IsStdMap<M>::value ||
                         IsOrderedMap<M>::value || JsonRecord<M>);

template <typename T, typename Owner, typename M>
bool ReadMember(const Json& object, T& out, const JsonFieldDef<Owner, M>& field, ReadError& err) {
    auto it = object.find(field.name);
    if (it == object.end()) return true;
    if constexpr (kNullIsAbsent<M>) {
        if (it->is_null()) return true;
    }
    if (!Read(*it, out.*(field.member), err)) {
        err.path.insert(0, "." + std::string(field.name));
        return false;
    }
    return true;
}

template <typename T>
bool ReadRecord(const Json& j, T& out, ReadError& err) {
    if (!j.is_object()) return Expected(err, "object", j);
    bool ok = std::apply([&](const auto&... field) { return (ReadMember(j, out, field, err) && ...); },
                         T::JsonMembers());
    if (!ok) return false;
    if constexpr (requires { T::AfterJsonRead(out, j); }) {
        if constexpr (std::is_same_v<decltype(T::AfterJsonRead(out, j)), Status>) {
            Status status = T::AfterJsonRead(out, j);
            if (!status) return Fail(err, status.error());
        } else {
            T::AfterJsonRead(out, j);
        }
    }
    return true;
}

template <typename T>
Json WriteRecord(const T& value) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... field) {
            auto writeOne = [&](const auto& f) {
                const auto& member = value.*(f.member);
                if constexpr (IsOptional<std::remove_cvref_t<decltype(member)>>::value) {
                    if (!member) return;
                }
                object[std::string(f.name)] = Write(member);
            };
            (writeOne(field), ...);
        },
        T::JsonMembers());
    if constexpr (requires(Json & j) { T::AfterJsonWrite(value, j); }) T::AfterJsonWrite(value, object);
    return object;
}

template <typename T>
bool Read(const Json& j, T& out, ReadError& err) {
    if constexpr (HasJsonCodec<T>) {
        Status status = JsonCodec<T>::Read(j, out);
        return status ? true : Fail(err, status.error());
    } else if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return Expected(err, "boolean", j);
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(j, raw, err)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out, err);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return Expected(err, "number", j);
        double v = j.get<double>();
        if constexpr (std::is_same_v<T, float>) {
            // Just above the largest float still rounds to it (its shortest text reads back that way);
            // from 2^128 - 2^103 on it would be infinite.
            constexpr double largest = std::numeric_limits<float>::max();
            if (std::isfinite(v) && std::fabs(v) > largest) {
                if (std::fabs(v) >= 0x1p128 - 0x1p103) return Fail(err, "number out of range for float");
                v = v < 0 ? -largest : largest;
            }
        }
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return Expected(err, "string", j);
        out = j.get_ref<const std::string&>();
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!Read(j, value, err)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return Expected(err, "array", j);
        T items;
        items.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            typename T::value_type item{};
            if (!Read(j[i], item, err)) {
                err.path.insert(0, "[" + std::to_string(i) + "]");
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (IsStdMap<T>::value || IsOrderedMap<T>::value) {
        if (!j.is_object()) return Expected(err, "object", j);
        T entries;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type value{};
            bool ok;
            if constexpr (IsStdMap<T>::value) {
                typename T::key_type key{};
                ok = ReadKey(it.key(), key, err) && Read(it.value(), value, err);
                if (ok) entries.insert_or_assign(std::move(key), std::move(value));
            } else {
                ok = Read(it.value(), value, err);
                if (ok) entries.Set(it.key(), std::move(value));
            }
            if (!ok) {
                err.path.insert(0, "." + it.key());
                return false;
            }
        }
        out = std::move(entries);
        return true;
    } else if constexpr (JsonRecord<T>) {
        return ReadRecord(j, out, err);
    } else {
        static_assert(kUnsupported<T>, "type not supported by the JSON mapping");
        return false;
    }
}

template <typename T>
Json Write(const T& value) {
    if constexpr (HasJsonCodec<T>) {
        return JsonCodec<T>::Write(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& item : value)
            array.push_back(Write(static_cast<const typename T::value_type&>(item)));
        return array;
    } else if constexpr (IsStdMap<T>::value || IsOrderedMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, item] : value)
            object[WriteKey(key)] = Write(item);
        return object;
    } else if constexpr (JsonRecord<T>) {
        return WriteRecord(value);
    } else {
        static_assert(kUnsupported<T>, "type not supported by the JSON mapping");
        return {};
    }
}

// The name a failure path starts with: the record, or the row record of a table.
template <typename T>
std::string RootName() {
    if constexpr (IsVector<T>::value)
        return RootName<typename T::value_type>();
    else if constexpr (JsonRecord<T>)
        return ShortTypeName(typeid(T));
    else
        return "value";
}

template <typename T>
Result<T> ReadValue(const Json& j, T start) {
    ReadError err;
    if (!Read(j, start, err)) return Result<T>::Failure(RootName<T>() + err.path + ": " + err.message);
    return start;
}

}  // namespace json_detail

// A JSON null is "no record": ok and empty. A failure is a message naming the member path.
template <typename T>
Result<std::optional<T>> FromJsonOrNull(const Json& j) {
    if (j.is_null()) return std::optional<T>();
    Result<T> read = json_detail::ReadValue<T>(j, T{});
    if (!read) return Result<std::optional<T>>::Failure(read.error());
    return std::optional<T>(std::move(read).value());
}

// Like FromJsonOrNull, but a JSON null is a failure ("SystemSetting: null, no record").
template <typename T>
Result<T> FromJson(const Json& j) {
    if constexpr (!json_detail::IsOptional<T>::value) {
        if (j.is_null()) return Result<T>::Failure(json_detail::RootName<T>() + ": null, no record");
    }
    return json_detail::ReadValue<T>(j, T{});
}

// Overlays the JSON onto an existing value: absent keys keep what the target holds. The target is left
// untouched on failure.
template <typename T>
Status FromJsonInto(const Json& j, T& target) {
    Result<T> read = json_detail::ReadValue<T>(j, target);
    if (!read) return Status::Failure(read.error());
    target = std::move(read).value();
    return Success();
}

// Text forms; text that is not JSON fails with the parser's message after the record name.
template <typename T>
Result<std::optional<T>> FromJsonTextOrNull(std::string_view text) {
    Result<Json> parsed = ParseJson(text);
    if (!parsed)
        return Result<std::optional<T>>::Failure(json_detail::RootName<T>() +
                                                 ": not JSON: " + parsed.error());
    return FromJsonOrNull<T>(*parsed);
}

template <typename T>
Result<T> FromJsonText(std::string_view text) {
    Result<Json> parsed = ParseJson(text);
    if (!parsed) return Result<T>::Failure(json_detail::RootName<T>() + ": not JSON: " + parsed.error());
    return FromJson<T>(*parsed);
}

template <typename T>
Json ToJson(const T& value) {
    return json_detail::Write(value);
}

// Compact, members in declaration order.
template <typename T>
std::string ToJsonText(const T& value) {
    return ToCompactText(ToJson(value));
}

}  // namespace platform
