#include "core/SecretCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The substitution table: a fixed shuffle of the 256 byte values (Fisher-Yates driven by a fixed linear
// congruential sequence). Built at compile time; the tests pin some of its values, since changing it
// would make every existing encoded file unreadable.
using ByteTable = std::array<unsigned char, 256>;

constexpr ByteTable makeEncodeTable() {
    ByteTable table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    std::uint32_t state = 0x5EC2E7u;
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
        const unsigned char swap = table[static_cast<std::size_t>(i)];
        table[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(j)];
        table[static_cast<std::size_t>(j)] = swap;
    }
    return table;
}

constexpr ByteTable makeDecodeTable(const ByteTable& encode) {
    ByteTable table{};
    for (int i = 0; i < 256; ++i) table[encode[static_cast<std::size_t>(i)]] = static_cast<unsigned char>(i);
    return table;
}

constexpr ByteTable kEncode = makeEncodeTable();
constexpr ByteTable kDecode = makeDecodeTable(kEncode);

// First guess of the inflated size (JSON levels and saves inflate four to twenty-odd times: a level of many like elements the most); the text then
// doubles up to the cap.
constexpr std::size_t kInflateGrowthStart = 32;
constexpr std::size_t kMinInflateBuffer = 256;
// Substituted bytes are fed to zlib through a small window, so a large file needs no second full copy.
constexpr std::size_t kDecodeWindow = 16 * 1024;

}  // namespace

unsigned char SecretCodec::codedByte(unsigned char plain) { return kEncode[plain]; }

unsigned char SecretCodec::uncodedByte(unsigned char coded) { return kDecode[coded]; }

void SecretCodec::encodeChained(const std::string& text, unsigned char seed, std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(text.size() + 1);
    unsigned char previous = seed;
    out.push_back(previous);
    for (char c : text) {
        const unsigned char sum = static_cast<unsigned char>(static_cast<unsigned char>(c) + previous);
        previous = kEncode[sum];
        out.push_back(previous);
    }
}

void SecretCodec::decodeChained(const std::uint8_t* data, std::size_t size, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0) return;
    out.resize(size - 1);
    unsigned char previous = data[0];
    for (std::size_t i = 1; i < size; ++i) {
        out[i - 1] = static_cast<char>(static_cast<unsigned char>(kDecode[data[i]] - previous));
        previous = data[i];
    }
}

bool SecretCodec::compress(const std::string& text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() > ULONG_MAX) return false;
    uLongf capacity = compressBound(static_cast<uLong>(text.size()));
    out.resize(capacity);
    const int result = ::compress(out.data(), &capacity, reinterpret_cast<const Bytef*>(text.data()),
                                  static_cast<uLong>(text.size()));
    if (result != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(capacity);
    for (std::uint8_t& b : out) b = kEncode[b];
    return true;
}

bool SecretCodec::decompress(const std::uint8_t* data, std::size_t size, std::string& out) {
    out.clear();
    if (data == nullptr || size == 0) return false;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;

    // The text is inflated straight into `out`, which grows (doubling, up to the cap) only when the
    // first guess was short, and is cut to the inflated length at the end.
    std::size_t capacity = std::clamp(size * kInflateGrowthStart, kMinInflateBuffer, kMaxInflatedBytes);
    std::uint8_t window[kDecodeWindow];
    std::size_t consumed = 0;
    std::size_t produced = 0;
    int result = Z_OK;
    try {
        out.resize(capacity);
    } catch (const std::bad_alloc&) {
        result = Z_MEM_ERROR;
    }

    while (result == Z_OK) {
        if (stream.avail_in == 0) {
            if (consumed == size) break;  // input ended before the stream did: truncated
            const std::size_t take = std::min(kDecodeWindow, size - consumed);
            for (std::size_t i = 0; i < take; ++i) window[i] = kDecode[data[consumed + i]];
            consumed += take;
            stream.next_in = window;
            stream.avail_in = static_cast<uInt>(take);
        }
        if (produced == capacity) {
            if (capacity == kMaxInflatedBytes) break;  // would grow past the cap
            capacity = std::min(capacity * 2, kMaxInflatedBytes);
            try {
                out.resize(capacity);
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(capacity - produced);
        result = inflate(&stream, Z_NO_FLUSH);
        produced = capacity - stream.avail_out;
        if (result == Z_BUF_ERROR) result = Z_OK;  // no progress possible now: more input or room comes next
    }
    inflateEnd(&stream);

    if (result != Z_STREAM_END) {
        std::string().swap(out);  // gives back what a damaged stream made it allocate
        return false;
    }
    out.resize(produced);
    return true;
}
