#pragma once
// The component types that the UI templates of the pack "ui" may name: the toolkit's widgets and the
// screens' own components, whose named parts and bindings the template gives as paths inside the tree.
// A path is relative to the node that carries the component ("Grid/Cell"), "." for that node, leading
// ".." segments climb to its parent, and a leading "/" starts at the template's root. Parts are linked once the whole tree is built, so a
// component may name children that come after it.
//
//   {"components": [{"type": "AtlasImage", "width": 120, "height": 120},
//                   {"type": "PushButton", "onClick": [{"target": "/", "call": "OpenSortPanel"}]},
//                   {"type": "UIItem", "Label": "Name", "LockObject": "Lock"}],
//    "children": [{"name": "Name", "components": [{"type": "TextLabel", "depth": 3}]}, ...]}
//
// A binding is {"target": path (default "/"), "call": operation name, "arg": a number, bool or text}; a
// binding without "arg" passes the event's own argument (a toggle's state). Screens register their
// types from RegisterScreenTemplateTypes, one line per class.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventAction.h"

namespace platform {
class TemplateComponents;
}

void RegisterScreenTemplateTypes(platform::TemplateComponents& types);

namespace ScreenTemplates {

// The object at the path from `from`, or null.
platform::SceneObject* FindPart(platform::SceneObject& from, std::string_view path);

void ReportMissingPart(const platform::SceneObject& from, std::string_view path);

// Runs `step` once the template that is being built is whole.
void Later(std::function<void()> step);

// Links the handle to the part named by `properties[key]` (an object, or its component of type T) once
// the tree is whole; nothing when the key is absent. A path that finds nothing logs a warning.
void LinkObject(platform::SceneObject& from, const platform::Json& properties, const char* key,
                platform::Handle<platform::SceneObject>& field);

template <typename T>
void Link(platform::SceneObject& from, const platform::Json& properties, const char* key,
          platform::Handle<T>& field) {
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_string()) return;
    platform::SceneObject* self = &from;
    std::string path = it->template get<std::string>();
    Later([self, path, &field] {
        platform::SceneObject* part = FindPart(*self, path);
        T* component = part ? part->GetComponent<T>() : nullptr;
        if (component) field = component->template HandleOf<T>();
        else ReportMissingPart(*self, path);
    });
}

// The same for a list of paths.
template <typename T>
void LinkList(platform::SceneObject& from, const platform::Json& properties, const char* key,
              std::vector<platform::Handle<T>>& field) {
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_array()) return;
    platform::SceneObject* self = &from;
    std::vector<std::string> paths;
    for (const auto& p : *it)
        if (p.is_string()) paths.push_back(p.template get<std::string>());
    Later([self, paths, &field] {
        for (const auto& path : paths) {
            platform::SceneObject* part = FindPart(*self, path);
            T* component = part ? part->GetComponent<T>() : nullptr;
            if (component) field.push_back(component->template HandleOf<T>());
            else ReportMissingPart(*self, path);
        }
    });
}

// The same for a list of objects.
void LinkObjectList(platform::SceneObject& from, const platform::Json& properties, const char* key,
                    std::vector<platform::Handle<platform::SceneObject>>& field);

// Appends the bindings of `properties[key]` to the delegate list once the tree is whole.
void Bind(platform::SceneObject& from, const platform::Json& properties, const char* key,
          std::vector<platform::EventAction>& list);

// An integer member, or the fallback.
int IntOf(const platform::Json& properties, const char* key, int fallback);

}  // namespace ScreenTemplates
