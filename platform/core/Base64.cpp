#include "platform/core/Base64.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Four tables, one per place in a group of four letters, each holding the letter's six bits already
// shifted into place; anything outside the alphabet has bit 31 set, so one OR over a group finds it.
constexpr uint32_t kInvalid = 0x80000000u;

// Every twelve bits as their two letters, in memory order.
constexpr std::array<std::array<char, 2>, 4096> MakePairs() {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (size_t v = 0; v < 4096; ++v)
        pairs[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
    return pairs;
}

constexpr auto kPairs = MakePairs();

constexpr std::array<std::array<uint32_t, 256>, 4> MakeDecodeTables() {
    std::array<std::array<uint32_t, 256>, 4> tables{};
    for (auto& table : tables)
        for (auto& v : table)
            v = kInvalid;
    for (uint32_t i = 0; i < 64; ++i) {
        const auto c = static_cast<uint8_t>(kAlphabet[i]);
        tables[0][c] = i << 18;
        tables[1][c] = i << 12;
        tables[2][c] = i << 6;
        tables[3][c] = i;
    }
    return tables;
}

constexpr auto kDecode = MakeDecodeTables();

uint32_t DecodeGroup(const unsigned char* in) {
    return kDecode[0][in[0]] | kDecode[1][in[1]] | kDecode[2][in[2]] | kDecode[3][in[3]];
}

// The text's bytes into out (sized by the caller to the decoded length); false on a letter outside the
// alphabet or non-zero unused bits, with the reason in why.
bool DecodeInto(std::string_view text, uint8_t* out, std::string& why) {
    if (text.empty()) return true;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const size_t whole = (text.size() / 4) - (padding ? 1 : 0);

    uint32_t bad = 0;
    size_t g = 0;
    // Two groups at a time, six bytes stored as one eight-byte write while there is room after them.
    for (; g + 3 <= whole; g += 2) {
        const uint32_t a = DecodeGroup(in + 4 * g), b = DecodeGroup(in + 4 * g + 4);
        bad |= a | b;
        const uint64_t six = (uint64_t{a} << 40) | (uint64_t{b} << 16);
        const uint64_t bigEndian = __builtin_bswap64(six);
        std::memcpy(out, &bigEndian, 8);
        out += 6;
    }
    for (; g < whole; ++g) {
        const uint32_t v = DecodeGroup(in + 4 * g);
        bad |= v;
        out[0] = static_cast<uint8_t>(v >> 16);
        out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v);
        out += 3;
    }
    if (padding) {
        const unsigned char* last = in + 4 * whole;
        const unsigned char group[4] = {last[0], last[1],
                                        padding == 2 ? static_cast<unsigned char>('A') : last[2], 'A'};
        const uint32_t v = DecodeGroup(group);
        bad |= v;
        out[0] = static_cast<uint8_t>(v >> 16);
        if (padding == 1) out[1] = static_cast<uint8_t>(v >> 8);
        const uint32_t unused = padding == 2 ? (v & 0xFFFF) : (v & 0xFF);
        if (!(bad & kInvalid) && unused != 0) {
            why = "base64 last group has non-zero unused bits";
            return false;
        }
    }
    if (!(bad & kInvalid)) return true;
    // Rare: find the first bad letter for the message.
    const size_t dataChars = text.size() - padding;
    for (size_t i = 0; i < dataChars; ++i) {
        if (kDecode[3][in[i]] & kInvalid) {
            why = text[i] == '=' ? "base64 padding at offset " + std::to_string(i)
                                 : "base64 invalid character at offset " + std::to_string(i);
            return false;
        }
    }
    why = "base64 invalid text";
    return false;
}

// Length of the bytes the text decodes to, or a failure for a length that cannot be Base64.
Result<size_t> DecodedLength(std::string_view text) {
    if (text.size() % 4 != 0)
        return Result<size_t>::Failure("base64 length " + std::to_string(text.size()) +
                                       " is not a multiple of 4");
    if (text.empty()) return size_t{0};
    size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - padding;
}

template <typename Out>
Result<Out> Decode(std::string_view text) {
    auto length = DecodedLength(text);
    if (!length) return Result<Out>::Failure(length.error());
    Out out;
    out.resize(*length);
    std::string why;
    if (!DecodeInto(text, reinterpret_cast<uint8_t*>(out.data()), why)) return Result<Out>::Failure(why);
    return out;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> data) {
    std::string out((data.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    // Pairs of letters from one 4096-entry table: two lookups per three bytes.
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        std::memcpy(o, &kPairs[v >> 12], 2);
        std::memcpy(o + 2, &kPairs[v & 0xFFF], 2);
        o += 4;
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        const uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::string Base64Encode(std::string_view text) {
    return Base64Encode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Result<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    return Decode<std::vector<uint8_t>>(text);
}

Result<std::string> Base64DecodeToText(std::string_view text) {
    return Decode<std::string>(text);
}

}  // namespace platform
