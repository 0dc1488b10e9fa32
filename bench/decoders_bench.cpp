// The decoders of outside input beside the bare libraries they stand on: both payload ciphers against
// OpenSSL's Base64 and AES (and the bare rotation), asset packs and zip extraction against libzip alone,
// and large JSON objects against nlohmann's unordered type (deep ones: json_depth_bench).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/server/DeEncode.h"
#include "platform/core/Base64.h"
#include "platform/core/Crypto.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/OrderedMap.h"
#include "platform/core/Zip.h"
#include "platform/engine/AssetPackFormat.h"
#include "platform/testing/TestEngine.h"

namespace {

// 1 MiB of plain text, shared by the cipher and Base64 benchmarks so that their byte rates can be
// set side by side.
constexpr size_t kPayload = 1 << 20;
const std::string kSessionKey = "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg";
// EVP_aes_256_cbc reads 32 key bytes and 16 IV bytes through bare pointers, so these strings must
// not get shorter.
const std::string kAesKey = "t4kzq8vbenlx1rdu0gcfy3hpwsoa6jmi", kAesIv = "zb7gdkirumue3vea";

// A reply-like text: JSON with Chinese names, the shape the ciphers carry.
std::string Payload(size_t size) {
    // Precondition: size is at least 1, because size - 1 is computed below.
    std::string text = "[";
    for (int i = 0; text.size() < size; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"\xE6\xAD\xA6\xE5\x99\xA8" + std::to_string(i) +
                "\",\"rate\":0.25},";
    // The loop overshoots by part of a record, so the text is cut to size - 1 and the bracket
    // brings it to exactly size bytes. The cut may fall inside a record, so use the result as
    // bytes to carry, not as JSON to parse.
    text.resize(size - 1);
    return text + "]";
}

void FastDecrypt(benchmark::State& state) {
    // The cipher text is made once outside the loop, which leaves only decryption in the figure.
    const std::string cipher = *DeEncode::EncryptFast(Payload(kPayload), kSessionKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeEncode::DecryptFast(cipher, kSessionKey));
    // Plain bytes are counted, not the longer cipher text, to match BareRotation.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(FastDecrypt);

void FastEncrypt(benchmark::State& state) {
    const std::string plain = Payload(kPayload);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeEncode::EncryptFast(plain, kSessionKey));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(FastEncrypt);

// The bare figure: the rotation with a table made once per key, on bytes already in memory.
void BareRotation(benchmark::State& state) {
    std::string bytes = Payload(kPayload);
    // The table has two entries per key byte, and the loop below starts over at its end.
    std::vector<uint8_t> left(2 * kSessionKey.size());
    // Rotating a byte left by 8 - h undoes a left rotation by h. The mask keeps h = 0 at 0 instead
    // of 8; h = 3 gives 5.
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = static_cast<uint8_t>((8 - DeEncode::GetHalfBase64(kSessionKey, i)) & 7);
    for (auto _ : state) {
        auto* b = reinterpret_cast<uint8_t*>(bytes.data());
        // k equals i modulo the table length but wraps by comparison, which avoids a division per
        // byte. The bytes are widened to unsigned before shifting, so an entry of 0 shifts right
        // by 8, yields 0 and leaves the byte as it was.
        for (size_t i = 0, k = 0; i < bytes.size(); ++i, k = k + 1 == left.size() ? 0 : k + 1)
            b[i] = static_cast<uint8_t>((unsigned{b[i]} << left[k]) | (unsigned{b[i]} >> (8 - left[k])));
        // The rotation is in place, so each iteration works on the output of the one before; the
        // amount of work does not depend on the byte values.
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(BareRotation);

void AesDecrypt(benchmark::State& state) {
    const std::string cipher = *DeEncode::EncryptString(Payload(kPayload), kAesKey, kAesIv);
    for (auto _ : state)
        benchmark::DoNotOptimize(DeEncode::Decrypt(cipher, kAesKey, kAesIv));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(AesDecrypt);

// The bare figure: OpenSSL's Base64 decoding and AES-CBC on the same bytes, one buffer each.
void BareOpenSslBase64Aes(benchmark::State& state) {
    const std::string cipher = *DeEncode::EncryptString(Payload(kPayload), kAesKey, kAesIv);
    // Decoding needs three quarters of the text's length, so raw has room to spare. The 16 extra
    // bytes in plain are there because EVP_DecryptUpdate may write up to a block more than it is
    // given.
    std::vector<uint8_t> raw(cipher.size()), plain(cipher.size() + 16);
    for (auto _ : state) {
        int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const uint8_t*>(cipher.data()),
                                static_cast<int>(cipher.size()));
        while (n > 0 && cipher[cipher.size() - 1 - (raw.size() - static_cast<size_t>(n))] == '=')
            --n;
        // A context is made and freed per iteration, so its cost is part of the figure, while the
        // two buffers are reused.
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const uint8_t*>(kAesKey.data()),
                           reinterpret_cast<const uint8_t*>(kAesIv.data()));
        int out = 0, last = 0;
        // Rounding down to whole blocks drops the zero bytes EVP_DecodeBlock returns for '='
        // padding. A 16-byte cipher text is 24 characters, decodes to 18 and is cut back to 16.
        EVP_DecryptUpdate(ctx, plain.data(), &out, raw.data(), n / 16 * 16);
        // The last block is held back until this call, which strips its padding and writes the
        // rest behind the first out bytes.
        EVP_DecryptFinal_ex(ctx, plain.data() + out, &last);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(BareOpenSslBase64Aes);

void Base64DecodeOnly(benchmark::State& state) {
    const std::string text = platform::Base64Encode(Payload(kPayload));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Base64DecodeToText(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(Base64DecodeOnly);

void BareOpenSslBase64(benchmark::State& state) {
    const std::string text = platform::Base64Encode(Payload(kPayload));
    // The buffer is allocated once and overwritten each time, so the figure is decoding without
    // allocation.
    std::vector<uint8_t> raw(text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(EVP_DecodeBlock(raw.data(), reinterpret_cast<const uint8_t*>(text.data()),
                                                 static_cast<int>(text.size())));
    // Decoded bytes are counted here, as in Base64DecodeOnly, not the characters read.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayload));
}
BENCHMARK(BareOpenSslBase64);

// An asset pack of a few textures' worth of text assets.
std::vector<uint8_t> SamplePack(size_t assets, size_t bytesEach) {
    platform::AssetPackContents contents;
    contents.name = "bench";
    for (size_t i = 0; i < assets; ++i) {
        // Each asset gets the same text; only the names a0, a1 and so on differ.
        std::string text = Payload(bytesEach);
        contents.assets.push_back(
            {"a" + std::to_string(i), platform::AssetKind::Text, {text.begin(), text.end()}});
    }
    return *platform::WriteAssetPack(contents);
}

void AssetPackRead(benchmark::State& state) {
    const auto pack = SamplePack(16, 1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ReadAssetPack(pack));
    // One iteration reads 16 assets of 1 MiB, 16 MiB in all.
    state.SetBytesProcessed(state.iterations() * 16 * (1 << 20));
}
BENCHMARK(AssetPackRead)->Unit(benchmark::kMillisecond);

// The bare figure: libzip reading every entry into a buffer of its declared size.
void BareLibzipRead(benchmark::State& state) {
    const auto pack = SamplePack(16, 1 << 20);
    for (auto _ : state) {
        zip_error_t error;
        // The 0 tells libzip not to free the buffer: pack keeps ownership and serves the next
        // iteration too.
        zip_source_t* source = zip_source_buffer_create(pack.data(), pack.size(), 0, &error);
        zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
            // A fresh buffer per entry, sized from the archive's directory, keeps allocation in
            // the figure.
            std::vector<uint8_t> bytes(st.size);
            zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
            zip_fread(zf, bytes.data(), bytes.size());
            zip_fclose(zf);
            benchmark::DoNotOptimize(bytes.data());
        }
        // Closes without writing anything back and releases the source, which the archive owns
        // once it has been opened from it.
        zip_discard(za);
    }
    state.SetBytesProcessed(state.iterations() * 16 * (1 << 20));
}
BENCHMARK(BareLibzipRead)->Unit(benchmark::kMillisecond);

// A 2 KiB pack whose index lists one entry that declares 4 GiB: refused before anything is inflated.
void AssetPackHostileDeclaredSize(benchmark::State& state) {
    // Not const, unlike the other packs, because its bytes are patched below.
    auto pack = SamplePack(1, 1024);
    // Patch the central directory's uncompressed size of the asset entry.
    for (size_t at = 0; at + 46 < pack.size(); ++at)
        if (pack[at] == 'P' && pack[at + 1] == 'K' && pack[at + 2] == 1 && pack[at + 3] == 2 &&
            pack[at + 46] == 't')
            pack[at + 24] = pack[at + 25] = pack[at + 26] = pack[at + 27] = 0xff;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ReadAssetPack(pack));
}
BENCHMARK(AssetPackHostileDeclaredSize);

// Extraction of a master-data-like archive into a folder, under the default cap.
struct ExtractFixture {
    // Must stay declared before archive, whose initializer asks it for the path.
    platform::testing::TempFolder folder{"bench-zip"};
    std::filesystem::path archive = folder.Path() / "clientData.zip";
    ExtractFixture() {
        std::vector<platform::ZipEntry> entries;
        // 40 entries of 64 KiB, each 87384 characters once in Base64, give about 3.3 MiB to
        // extract.
        for (int i = 0; i < 40; ++i) {
            std::string text = platform::Base64Encode(Payload(64 << 10));
            entries.push_back({"Table" + std::to_string(i) + ".json", false, {text.begin(), text.end()}});
        }
        (void)platform::WriteZip(archive, entries);
    }
};

void ZipExtract(benchmark::State& state) {
    ExtractFixture f;
    // The target folder is the same for each iteration, so from the second on it holds what the
    // one before left.
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ExtractZip(f.archive, f.folder.Path() / "out"));
}
BENCHMARK(ZipExtract)->Unit(benchmark::kMillisecond);

void BareLibzipExtract(benchmark::State& state) {
    ExtractFixture f;
    // std::ofstream does not create folders, so the target has to exist before the loop.
    std::filesystem::create_directories(f.folder.Path() / "bare");
    std::vector<char> chunk(64 << 10);
    for (auto _ : state) {
        int code = 0;
        zip_t* za = zip_open(f.archive.c_str(), ZIP_RDONLY, &code);
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            // The entry names have no folder part, so one folder is enough. Opening the stream
            // truncates the file of the iteration before.
            std::ofstream out(f.folder.Path() / "bare" / zip_get_name(za, static_cast<zip_uint64_t>(i), 0),
                              std::ios::binary);
            zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
            // zip_fread returns 0 at the end of an entry and -1 on failure, and both end the loop.
            // Data passes through one reused 64 KiB chunk, so no entry is held whole.
            for (zip_int64_t n; (n = zip_fread(zf, chunk.data(), chunk.size())) > 0;)
                out.write(chunk.data(), n);
            zip_fclose(zf);
        }
        zip_discard(za);
    }
}
BENCHMARK(BareLibzipExtract)->Unit(benchmark::kMillisecond);

// One JSON object of n members, as a large or hostile reply would be.
std::string WideObject(int64_t n) {
    std::string text = "{";
    // The comma goes before each member but the first: n = 2 gives {"k0":"v","k1":"v"}, and n = 0
    // gives {}. The keys are distinct, so no member replaces another.
    for (int64_t i = 0; i < n; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    return text + "}";
}

void JsonWideObject(benchmark::State& state) {
    const std::string text = WideObject(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ParseJson(text));
    // Items are members, so a parser with linear cost shows the same rate at 20000 and at 100000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(JsonWideObject)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void JsonWideObjectToMap(benchmark::State& state) {
    // Same text and sizes as JsonWideObject, but the result is a map, so the two figures can be
    // compared.
    const std::string text = WideObject(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::FromJsonText<platform::OrderedTextMap>(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(JsonWideObjectToMap)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BareNlohmannWideObject(benchmark::State& state) {
    const std::string text = WideObject(state.range(0));
    // nlohmann::json keeps members in a sorted std::map, so each insertion costs a search that
    // grows with the logarithm of the size.
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareNlohmannWideObject)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
