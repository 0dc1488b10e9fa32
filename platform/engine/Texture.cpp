/*
 * Holds pictures as tightly packed rows of four-byte RGBA pixels in one malloc block, decodes PNG
 * and JPEG into it and encodes it as PNG. LoadImage chooses a decoder from the first bytes, has
 * the declared size checked before the pixels are decoded, and hands the decoder's block to the
 * PixelBuffer without copying. Width, height and buffer change together, because the pixel methods
 * compute their offsets from the width and rely on the buffer being width times height times 4
 * bytes long.
 */
#include "platform/engine/Texture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/engine/Camera.h"
#include "platform/engine/RenderTexture.h"

namespace platform {

PixelBuffer::PixelBuffer(const PixelBuffer& other) {
    Assign(std::span<const uint8_t>(other));
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer other) noexcept {
    // The parameter is already a copy or a moved-from value, so only pointers change hands here;
    // the old block is freed when the parameter is destroyed.
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

PixelBuffer::~PixelBuffer() {
    std::free(data_);
}

void PixelBuffer::Adopt(uint8_t* block, size_t n) {
    // The old block goes first, so the new one must not be the block already held. A null block
    // leaves the buffer empty whatever n says.
    std::free(data_);
    data_ = block;
    size_ = block ? n : 0;
}

void PixelBuffer::Assign(size_t n, uint8_t value) {
    if (n != size_) {
        // malloc(0) may answer null, which would pass for a failure, so at least one byte is asked
        // for. The old block is freed only after this succeeds: a throw leaves the buffer as it
        // was.
        auto* block = static_cast<uint8_t*>(std::malloc(n ? n : 1));
        if (!block) throw std::bad_alloc();
        Adopt(block, n);
    }
    std::memset(data_, value, n);
}

void PixelBuffer::Assign(std::span<const uint8_t> bytes) {
    // This overwrites the contents with zeros before the copy, so the bytes must not come from
    // this same buffer.
    Assign(bytes.size(), 0);
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
}

bool PixelBuffer::operator==(const PixelBuffer& other) const {
    // An empty buffer may hold a null pointer, so memcmp is reached only when there are bytes to
    // compare.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

PixelTexture::PixelTexture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), mipmaps_(mipmaps) {
    // All zero is transparent black. The sides were raised to at least 1 above, so there is always
    // one pixel for GetPixel to clamp to.
    rgba_.Assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

void PixelTexture::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    rgba_.Assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

namespace {

// stb_image grows its buffer by each chunk's declared length before reading the chunk, so a few bytes
// claiming a huge chunk would allocate that much: every chunk must fit in the bytes there are.
bool PngChunksFit(std::span<const uint8_t> bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Anything without the PNG signature passes, as this check has no say about it; the decoder's
    // header read decides.
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return true;
    size_t at = 8;
    // A chunk whose length and type can be read must hold its data and CRC.
    while (bytes.size() - at >= 8) {
        // A chunk takes 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC.
        if (bytes.size() - at < 12) return false;
        // The length is big-endian: 4B 00 00 12 reads as 1,258,291,218.
        const uint64_t length = uint64_t{bytes[at]} << 24 | uint64_t{bytes[at + 1]} << 16 |
                                uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
        // Comparing with what is left, rather than adding the length to the position, keeps a huge
        // length from overflowing.
        if (length > bytes.size() - at - 12) return false;
        // Nothing after the end chunk is read.
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                       bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND"))
            return true;
        // The length was checked above, so the position never passes the end and the subtraction
        // in the loop condition cannot wrap.
        at += 12 + static_cast<size_t>(length);
    }
    return true;
}

// The picture's declared size is read first, so that an oversized one is refused before decoding.
bool DecodableSize(std::span<const uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
    return PictureSizeAllowed(w, h);
}

bool IsJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// JPEG goes to libjpeg-turbo: stb_image's JPEG decoder reads out of bounds on some damaged files. The
// block comes from malloc, as stb_image's do.
uint8_t* DecodeJpeg(std::span<const uint8_t> bytes, int& w, int& h) {
    tjhandle decoder = tjInitDecompress();
    if (!decoder) return nullptr;
    uint8_t* data = nullptr;
    int subsampling = 0, colorspace = 0;
    // The header call answers 0 on success and fills w and h, so the size check has to come after
    // it.
    if (tjDecompressHeader3(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsampling,
                            &colorspace) == 0 &&
        PictureSizeAllowed(w, h)) {
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
        // A warning (extra bytes, a short last scan) still leaves a whole picture.
        if (data && tjDecompress2(decoder, bytes.data(), static_cast<unsigned long>(bytes.size()), data, w, 0, h,
                                  TJPF_RGBA, 0) != 0 &&
            tjGetErrorCode(decoder) != TJERR_WARNING) {
            // On a real error the caller must see null, not a half-filled block; the decoder is
            // still destroyed below.
            std::free(data);
            data = nullptr;
        }
    }
    tjDestroy(decoder);
    return data;
}

}  // namespace

bool PixelTexture::LoadImage(std::span<const uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    uint8_t* data = nullptr;
    // stb_image takes the length as an int, so longer input is refused before the casts.
    const bool sized = !bytes.empty() && bytes.size() <= static_cast<size_t>(INT_MAX);
    // Bytes that start like a JPEG are never offered to stb_image, even when this decode fails.
    if (sized && IsJpeg(bytes))
        data = DecodeJpeg(bytes, w, h);
    else if (sized && PngChunksFit(bytes) && DecodableSize(bytes))
        data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        // The placeholder a failed decode leaves behind: 8 x 8 of opaque magenta.
        Resize(8, 8);
        Fill({255, 0, 255, 255});
        return false;
    }
    // The size is taken over only after a successful decode; format and mipmap setting stay as
    // constructed.
    width_ = w;
    height_ = h;
    // The decoder's block becomes the texture's storage (stb_image takes its blocks from malloc).
    rgba_.Adopt(data, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return true;
}

std::vector<uint8_t> PixelTexture::EncodeToPNG() const {
    std::vector<uint8_t> out;
    // stb passes the output to a plain function pointer, so the lambda captures nothing and
    // reaches the vector through the context argument.
    auto append = [](void* context, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(context);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &out, width_, height_, 4, rgba_.data(), width_ * 4)) return {};
    return out;
}

Color32 PixelTexture::GetPixel(int x, int y) const {
    // Reading outside the picture gives the nearest edge pixel, whereas SetPixel ignores such
    // positions.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // In a texture 4 wide, pixel (3, 1) starts at (1 * 4 + 3) * 4 = byte 28.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]};
}

void PixelTexture::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    rgba_[i] = c.r;
    rgba_[i + 1] = c.g;
    rgba_[i + 2] = c.b;
    rgba_[i + 3] = c.a;
}

void PixelTexture::Fill(Color32 c) {
    for (size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = c.r;
        rgba_[i + 1] = c.g;
        rgba_[i + 2] = c.b;
        rgba_[i + 3] = c.a;
    }
}

void PixelTexture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    // A byte count that does not match the size leaves the texture untouched; 2 x 2 needs exactly
    // 16 bytes.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return;
    width_ = width;
    height_ = height;
    rgba_.Assign(rgba);
}

void PixelTexture::ReadPixels(Rect source, int destX, int destY) {
    RenderTexturePtr image = RenderTexture::Active();
    if (!image) image = RenderScreen();
    const std::vector<uint8_t>& from = image->Pixels();
    // The corner is rounded down and the size to the nearest whole, halves upwards for positive
    // sizes: x 1.5 with width 2.5 copies 3 columns from column 1.
    const int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
    const int w = static_cast<int>(std::lround(source.width));
    const int h = static_cast<int>(std::lround(source.height));
    auto offset = [](int x, int y, int width) {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    };
    for (int row = 0; row < h; ++row) {
        const int fy = sy + row, ty = destY + row;
        // Rows are skipped one by one, so a partly overlapping rectangle still copies its rest:
        // with destY -1, row 0 is dropped and row 1 lands on row 0.
        if (fy < 0 || fy >= image->Height() || ty < 0 || ty >= height_) continue;
        for (int col = 0; col < w; ++col) {
            const int fx = sx + col, tx = destX + col;
            if (fx < 0 || fx >= image->Width() || tx < 0 || tx >= width_) continue;
            std::copy_n(from.begin() + static_cast<long>(offset(fx, fy, image->Width())), 4,
                        rgba_.begin() + static_cast<long>(offset(tx, ty, width_)));
        }
    }
}

}  // namespace platform
