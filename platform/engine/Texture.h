#pragma once
// A picture in memory: RGBA pixels with the settings a renderer would use. Headless, so it is data.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// The largest picture side decoded (a phone's texture limit); larger pictures are refused unread.
inline constexpr int kMaxPictureSide = 8192;

enum class TextureFormat { ARGB32, RGBA32, RGB24, Alpha8 };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture2D {
public:
    Texture2D(int width = 1, int height = 1, TextureFormat format = TextureFormat::ARGB32, bool mipmaps = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    bool HasMipmaps() const { return mipmaps_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    std::string name;

    // Decodes PNG or JPEG bytes; the texture takes the picture's size. Bytes that are no picture, a
    // PNG whose chunks claim more bytes than it holds, or a side beyond kMaxPictureSide leave an 8 x 8
    // placeholder and answer false.
    bool LoadImage(std::span<const uint8_t> bytes);
    // PNG bytes of the pixels (empty on failure).
    std::vector<uint8_t> EncodeToPNG() const;

    void Resize(int width, int height);
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    void Fill(Color32 c);
    // Rows from the top, 4 bytes a pixel.
    const std::vector<uint8_t>& Pixels() const { return rgba_; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

    // Copies the source rectangle (pixels, x and y from the top-left) of the active render image, or of
    // the screen when none is active, to (destX, destY) of this texture. Parts outside either are skipped.
    void ReadPixels(Rect source, int destX, int destY);
    // Pixels are used as they are set; kept for callers that apply changes explicitly.
    void Apply() {}

private:
    int width_, height_;
    TextureFormat format_;
    bool mipmaps_;
    std::vector<uint8_t> rgba_;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace platform
