#pragma once
// A material: a shader by name, a render queue, and named shader values (colours, floats, vectors,
// textures with their offset and scale). Headless, so it is data that tests read. Setting a value that
// exists reuses its slot, so a value changed every frame allocates nothing.
//
//   auto fade = Material::Create("Custom/ScreenFade2");
//   fade->SetColor("_Color", {0, 0, 0, 0.5f});
//   fade->SetTextureOffset("_MainTex", {0.25f, 0});
//   fade->renderQueue = 3000;
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Texture.h"

namespace platform {

struct MaterialData;
class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    static constexpr int kGeometryQueue = 2000;
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kMainTex = "_MainTex";

    explicit Material(std::string shader = {});
    static MaterialPtr Create(std::string shader) { return std::make_shared<Material>(std::move(shader)); }
    // The material an asset pack describes: shader, queue, colour, main texture and its other values
    // (numbers, and colours given as three or four numbers).
    static MaterialPtr FromData(const MaterialData& data);

    std::string name;
    std::string shader;
    // -1: the shader's own queue.
    int renderQueue = -1;
    int EffectiveRenderQueue() const { return renderQueue >= 0 ? renderQueue : kGeometryQueue; }

    bool HasProperty(std::string_view property) const;

    void SetColor(std::string_view property, Color value);
    // White when not set.
    Color GetColor(std::string_view property) const;
    Color color() const { return GetColor(kColor); }
    void SetColor(Color value) { SetColor(kColor, value); }

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetVector(std::string_view property, Vector4 value);
    Vector4 GetVector(std::string_view property) const;

    void SetTexture(std::string_view property, TexturePtr texture);
    TexturePtr GetTexture(std::string_view property) const;
    TexturePtr mainTexture() const { return GetTexture(kMainTex); }
    void SetMainTexture(TexturePtr texture) { SetTexture(kMainTex, std::move(texture)); }
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 GetTextureScale(std::string_view property) const;

private:
    struct Value {
        enum class Kind { Color, Float, Vector, Texture } kind;
        std::string name;
        Color color;
        float number = 0;
        Vector4 vector;
        TexturePtr texture;
        Vector2 offset;
        Vector2 scale{1, 1};
    };
    const Value* Find(std::string_view property) const;
    Value& Slot(std::string_view property, Value::Kind kind);

    std::vector<Value> values_;
};

}  // namespace platform
