/*
 * Keeps factories by type name and build finishers in call order; registration fills both, and the
 * const methods read them.
 */
#include "platform/engine/TemplateComponents.h"

namespace platform {

void TemplateComponents::Register(std::string type, TemplateComponentFactory factory) {
    factories_.insert_or_assign(std::move(type), std::move(factory));
}

const TemplateComponentFactory* TemplateComponents::Find(std::string_view type) const {
    auto it = factories_.find(type);
    // The pointer leads into the map's own node, so registering other types leaves it valid.
    return it == factories_.end() ? nullptr : &it->second;
}

void TemplateComponents::AddBuildFinisher(std::function<void(SceneObject& root)> finisher) {
    finishers_.push_back(std::move(finisher));
}

void TemplateComponents::RunBuildFinishers(SceneObject& root) const {
    for (const auto& finish : finishers_)
        finish(root);
}

}  // namespace platform
