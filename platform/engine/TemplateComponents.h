#pragma once
// Component types that object templates from asset packs may name, each with a factory that adds the
// component to an object from the description's properties. Packs carry only the type name and data; the
// code is registered here by the game (one table per engine, filled at start-up).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"
#include "platform/engine/AssetKind.h"

namespace platform {

class SceneObject;

// Adds the component to the object; a failure leaves the component out (with a warning naming it).
using TemplateComponentFactory =
    std::function<Status(SceneObject& object, const Json& properties, const AssetResolver& resolve)>;

class TemplateComponents {
public:
    // Replaces a factory of the same type name.
    void Register(std::string type, TemplateComponentFactory factory);
    // Null when the type is not registered.
    const TemplateComponentFactory* Find(std::string_view type) const;
    bool Has(std::string_view type) const { return Find(type) != nullptr; }

    // Runs after every template tree is built, in the order added: factories that refer to parts of the
    // tree made after them (children come after their parent's components) finish their work here.
    void AddBuildFinisher(std::function<void(SceneObject& root)> finisher);
    void RunBuildFinishers(SceneObject& root) const;

private:
    std::map<std::string, TemplateComponentFactory, std::less<>> factories_;
    std::vector<std::function<void(SceneObject&)>> finishers_;
};

}  // namespace platform
