/*
 * Stores a material's shader values as a flat list of named slots, and fills one from asset data.
 * Setters go through Slot, which finds or adds an entry; getters go through Find and fall back to
 * a default when the name is missing or, for typed values, holds another kind. Texture offset and
 * scale live in the same slot as the texture.
 */
#include "platform/engine/Material.h"

#include <cmath>

#include "platform/engine/AssetTemplate.h"

namespace platform {

Material::Material(std::string shaderName) : shader(std::move(shaderName)) {}

MaterialPtr Material::FromData(const MaterialData& data) {
    auto m = Create(data.shader);
    m->name = data.name;
    m->renderQueue = data.renderQueue;
    m->SetColor(kColor, data.color);
    // A texture that is named but not loaded still gets a slot, so HasProperty is true while
    // GetTexture returns null.
    if (data.texture || !data.mainTexture.empty()) m->SetTexture(kMainTex, data.texture);
    if (data.properties.is_object()) {
        // Runs after the colour and main texture, so an entry with the same name replaces them.
        for (auto& [key, value] : data.properties.items()) {
            if (value.is_number()) {
                m->SetFloat(key, value.get<float>());
            } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
                // Alpha stays 1 when only three numbers are given: [0.2, 0.4, 0.6] becomes (0.2,
                // 0.4, 0.6, 1).
                float c[4] = {1, 1, 1, 1};
                bool numbers = true;
                for (size_t i = 0; i < value.size(); ++i) {
                    // Tested first because get<float> throws on a string; one bad element drops
                    // the whole colour.
                    if (!value[i].is_number())
                        numbers = false;
                    else
                        c[i] = value[i].get<float>();
                }
                if (numbers) m->SetColor(key, {c[0], c[1], c[2], c[3]});
            }
        }
    }
    return m;
}

const Material::Value* Material::Find(std::string_view property) const {
    for (auto& v : values_)
        if (v.name == property) return &v;
    return nullptr;
}

// The kind applies only to a new slot; an existing one comes back unchanged, so value setters
// assign the kind themselves. The reference lasts only until another slot is added, which may move
// the vector's storage.
Material::Value& Material::Slot(std::string_view property, Value::Kind kind) {
    for (auto& v : values_)
        if (v.name == property) return v;
    Value& v = values_.emplace_back();
    v.kind = kind;
    v.name = property;
    return v;
}

bool Material::HasProperty(std::string_view property) const {
    return Find(property) != nullptr;
}

void Material::SetColor(std::string_view property, Color value) {
    Value& v = Slot(property, Value::Kind::Color);
    v.kind = Value::Kind::Color;
    v.color = value;
}

Color Material::GetColor(std::string_view property) const {
    const Value* v = Find(property);
    return v && v->kind == Value::Kind::Color ? v->color : Color::White();
}

void Material::SetFloat(std::string_view property, float value) {
    Value& v = Slot(property, Value::Kind::Float);
    v.kind = Value::Kind::Float;
    // NaN and infinities are stored as 0, so GetFloat returns a finite number.
    v.number = std::isfinite(value) ? value : 0;
}

float Material::GetFloat(std::string_view property) const {
    const Value* v = Find(property);
    return v && v->kind == Value::Kind::Float ? v->number : 0;
}

void Material::SetVector(std::string_view property, Vector4 value) {
    Value& v = Slot(property, Value::Kind::Vector);
    v.kind = Value::Kind::Vector;
    v.vector = value;
}

Vector4 Material::GetVector(std::string_view property) const {
    const Value* v = Find(property);
    return v && v->kind == Value::Kind::Vector ? v->vector : Vector4{};
}

void Material::SetTexture(std::string_view property, TexturePtr texture) {
    Value& v = Slot(property, Value::Kind::Texture);
    v.kind = Value::Kind::Texture;
    v.texture = std::move(texture);
}

TexturePtr Material::GetTexture(std::string_view property) const {
    const Value* v = Find(property);
    return v && v->kind == Value::Kind::Texture ? v->texture : nullptr;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    // Leaves the kind of an existing slot alone. A new slot has a null texture, and a later
    // SetTexture keeps the offset.
    Slot(property, Value::Kind::Texture).offset = offset;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const Value* v = Find(property);
    return v ? v->offset : Vector2{};
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    Slot(property, Value::Kind::Texture).scale = scale;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    const Value* v = Find(property);
    return v ? v->scale : Vector2{1, 1};
}

}  // namespace platform
