#pragma once
// A picture in memory: RGBA pixels with the settings a renderer would use. Headless, so it is data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// The largest picture decoded (a phone's texture limits): larger pictures are refused from their header,
// before decoding.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr int64_t kMaxPicturePixels = int64_t{16} << 20;
inline bool PictureSizeAllowed(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           int64_t{width} * height <= kMaxPicturePixels;
}

// A texture's pixel bytes. A decoded picture is adopted as the decoder made it, not copied.
class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer other) noexcept;
    ~PixelBuffer();

    // n bytes of value.
    void Assign(size_t n, uint8_t value);
    void Assign(std::span<const uint8_t> bytes);
    // Takes a block from malloc, freed with free.
    void Adopt(uint8_t* block, size_t n);

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }
    operator std::span<const uint8_t>() const { return {data_, size_}; }

    bool operator==(const PixelBuffer& other) const;

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

enum class TextureFormat { ARGB32, RGBA32, RGB24, Alpha8 };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

class PixelTexture {
public:
    PixelTexture(int width = 1, int height = 1, TextureFormat format = TextureFormat::ARGB32, bool mipmaps = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    bool HasMipmaps() const { return mipmaps_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    std::string name;

    // Decodes PNG or JPEG bytes into the texture's own storage; the texture takes the picture's size.
    // Bytes that are no picture, a PNG whose chunks claim more bytes than it holds, or a picture beyond
    // PictureSizeAllowed (read from the header first) leave an 8 x 8 placeholder and answer false.
    bool LoadImage(std::span<const uint8_t> bytes);
    // PNG bytes of the pixels (empty on failure).
    std::vector<uint8_t> EncodeToPNG() const;

    void Resize(int width, int height);
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 c);
    void Fill(Color32 c);
    // Rows from the top, 4 bytes a pixel.
    const PixelBuffer& Pixels() const { return rgba_; }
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
    PixelBuffer rgba_;
};

using TexturePtr = std::shared_ptr<PixelTexture>;

}  // namespace platform
