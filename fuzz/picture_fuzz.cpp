// Picture decoding: PNG and JPEG bytes from packs and the web image cache, decoded whole.
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::PixelTexture texture;
    const bool read = texture.LoadImage({data, size});
    const size_t expected = static_cast<size_t>(texture.Width()) * static_cast<size_t>(texture.Height()) * 4;
    if (texture.Pixels().size() != expected) fuzz::Fail("the pixels do not match the picture's size");
    if (!read && (texture.Width() != 8 || texture.Height() != 8))
        fuzz::Fail("a refused picture is no placeholder");
    return 0;
}
