/*
 * Moves values from a parsed JSON object into the plain fields of a component. The Read overloads
 * share one pattern: look the key up, return success with the field untouched when it is absent,
 * check the JSON kind, then assign. ReadAll chains them, picking the overload by the type each
 * pair points to, and hands back the first failure. A failed Read leaves its own field as it was,
 * but fields filled earlier in the same ReadAll keep their new values.
 */
#pragma once
// Reading optional settings of a template component's description: a missing key keeps the field, a
// key of the wrong kind fails with its name.
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace template_json {

inline platform::Status Read(const platform::Json& properties, const char* key, float& out) {
    auto it = properties.find(key);
    if (it == properties.end()) return platform::Success();
    if (!it->is_number()) return platform::Status::Failure(std::string(key) + ": expected number");
    out = it->get<float>();
    return platform::Success();
}

inline platform::Status Read(const platform::Json& properties, const char* key, bool& out) {
    auto it = properties.find(key);
    if (it == properties.end()) return platform::Success();
    if (!it->is_boolean()) return platform::Status::Failure(std::string(key) + ": expected boolean");
    out = it->get<bool>();
    return platform::Success();
}

inline platform::Status Read(const platform::Json& properties, const char* key, std::string& out) {
    auto it = properties.find(key);
    if (it == properties.end()) return platform::Success();
    if (!it->is_string()) return platform::Status::Failure(std::string(key) + ": expected text");
    out = it->get<std::string>();
    return platform::Success();
}

inline platform::Status Read(const platform::Json& properties, const char* key, platform::Vector3& out) {
    auto it = properties.find(key);
    if (it == properties.end()) return platform::Success();
    // The size is tested before the elements are indexed, and the short-circuit keeps a shorter
    // array from being read past its end.
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !(*it)[2].is_number())
        return platform::Status::Failure(std::string(key) + ": expected three numbers");
    out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    return platform::Success();
}

inline platform::Status Read(const platform::Json& properties, const char* key, std::vector<float>& out) {
    auto it = properties.find(key);
    if (it == properties.end()) return platform::Success();
    if (!it->is_array()) return platform::Status::Failure(std::string(key) + ": expected numbers");
    // Values are gathered aside and moved over only once all have passed, so [1, "x"] fails with
    // the old list intact.
    std::vector<float> values;
    for (const platform::Json& v : *it) {
        if (!v.is_number()) return platform::Status::Failure(std::string(key) + ": expected numbers");
        values.push_back(v.get<float>());
    }
    out = std::move(values);
    return platform::Success();
}

// Reads every (key, field) pair in turn, stopping at the first failure.
template <typename... Pairs>
platform::Status ReadAll(const platform::Json& properties, Pairs&&... pairs) {
    // Starting from success lets the first pair be read; after a failure the fold skips the rest.
    // A new field type needs its Read overload above this template, where ordinary name lookup can
    // find it.
    platform::Status status = platform::Success();
    ((status ? (status = Read(properties, pairs.first, *pairs.second), 0) : 0), ...);
    return status;
}

}  // namespace template_json
