/*
 * Keeps an image's colour and depth buffers in memory and remembers which image is the active
 * target of the current engine. Buffers are made lazily: reading and clearing both go through
 * Create, so callers need no set-up call, and reading after Release gives a fresh blank image.
 */
#include "platform/engine/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace platform {

namespace {
// The engine's current render target.
struct ActiveRenderTarget {
    RenderTexturePtr texture;
};

uint8_t Channel(float v) {
    // Clamping comes first, because converting an out-of-range float to uint8_t is undefined. For
    // example 0.5 becomes 127.5 and rounds to 128.
    float scaled = std::round(Clamp01(v) * 255.0f);
    return static_cast<uint8_t>(scaled);
}
}  // namespace

Color32 ToColor32(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Sizes of at least 1 keep the colour buffer non-empty once made, which IsCreated depends on, and
// keep the clamp ranges in GetPixel valid.
RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      depthBits_(std::max(0, depthBits)),
      format_(format) {}

bool RenderTexture::Create() {
    // Returning early keeps the contents; without it each read would wipe the image.
    if (IsCreated()) return true;
    const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    rgba_.assign(pixels * 4, 0);
    if (depthBits_ > 0) depth_.assign(pixels, 1.0f);
    return true;
}

void RenderTexture::Release() {
    rgba_.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back.
    rgba_.shrink_to_fit();
    depth_.clear();
    depth_.shrink_to_fit();
}

const std::vector<uint8_t>& RenderTexture::Pixels() {
    Create();
    return rgba_;
}

const std::vector<float>& RenderTexture::DepthBuffer() {
    Create();
    return depth_;
}

Color32 RenderTexture::GetPixel(int x, int y) {
    Create();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]};
}

void RenderTexture::ClearRect(int x, int y, int width, int height, bool clearColor, Color32 color,
                              bool clearDepth, float depth) {
    Create();
    // Both edges are clipped separately: x = -3 with width 5 covers columns 0 and 1. A negative
    // width counts as 0.
    const int x0 = std::clamp(x, 0, width_), x1 = std::clamp(x + std::max(0, width), 0, width_);
    const int y0 = std::clamp(y, 0, height_), y1 = std::clamp(y + std::max(0, height), 0, height_);
    for (int row = y0; row < y1; ++row) {
        const size_t base = static_cast<size_t>(row) * static_cast<size_t>(width_);
        for (int col = x0; col < x1; ++col) {
            const size_t p = base + static_cast<size_t>(col);
            if (clearColor) {
                rgba_[p * 4] = color.r;
                rgba_[p * 4 + 1] = color.g;
                rgba_[p * 4 + 2] = color.b;
                rgba_[p * 4 + 3] = color.a;
            }
            if (clearDepth && !depth_.empty()) depth_[p] = depth;
        }
    }
}

void RenderTexture::Clear(bool clearDepth, bool clearColor, Color background, float depth) {
    ClearRect(0, 0, width_, height_, clearColor, ToColor32(background), clearDepth, depth);
}

RenderTexturePtr RenderTexture::Active() {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    // Find, unlike Single in SetActive, does not create the entry, so asking for the target
    // changes nothing.
    auto* target = engine->Find<ActiveRenderTarget>();
    return target ? target->texture : nullptr;
}

void RenderTexture::SetActive(RenderTexturePtr texture) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    engine->Single<ActiveRenderTarget>().texture = std::move(texture);
}

}  // namespace platform
