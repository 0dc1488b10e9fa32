#pragma once
// An off-screen image that cameras render into, with an optional depth buffer. Headless: a render clears
// it to the camera's background, so what it holds after a render is well defined and can be read back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Texture.h"

namespace platform {

class RenderTexture {
public:
    // depthBits 0 means no depth buffer; 16, 24 and 32 are the usual sizes. Sizes below one are taken as one.
    RenderTexture(int width, int height, int depthBits = 0, TextureFormat format = TextureFormat::ARGB32);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int DepthBits() const { return depthBits_; }
    bool HasDepthBuffer() const { return depthBits_ > 0; }
    TextureFormat Format() const { return format_; }
    std::string name;

    // The buffers are made on first use; Create makes them now, Release frees them (contents are lost).
    bool Create();
    void Release();
    bool IsCreated() const { return !rgba_.empty(); }

    // Rows from the top, 4 bytes a pixel (as PixelTexture). Transparent black until something renders.
    const std::vector<uint8_t>& Pixels();
    Color32 GetPixel(int x, int y);
    // 1 (far) after a clear; empty without a depth buffer.
    const std::vector<float>& DepthBuffer();

    // Clears the pixels of a rectangle (x, y from the top-left, in pixels; clipped to the image).
    void ClearRect(int x, int y, int width, int height, bool clearColor, Color32 color, bool clearDepth,
                   float depth = 1.0f);
    void Clear(bool clearDepth, bool clearColor, Color background, float depth = 1.0f);

    // How many renders have drawn into this image.
    int RenderCount() const { return renderCount_; }
    void CountRender() { ++renderCount_; }

    // The render target that reading pixels takes from, per engine; null is the screen.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

private:
    int width_, height_, depthBits_;
    TextureFormat format_;
    std::vector<uint8_t> rgba_;
    std::vector<float> depth_;
    int renderCount_ = 0;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// The colour as 8-bit channels, rounded and clamped.
Color32 ToColor32(Color c);

}  // namespace platform
