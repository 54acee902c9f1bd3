/*
 * Converts between the engine's UTF-8 strings and Java strings by way of UTF-16 units. make() and
 * read() are the JNI ends, and the two converters between them work on plain memory. Malformed
 * input does not fail a conversion: each bad byte or unpaired surrogate becomes U+FFFD and
 * decoding goes on. A JavaString owns the local reference that make() returns and deletes it when
 * it is destroyed.
 */
#include "engine/host/JavaString.h"

#include "engine/host/JavaVm.h"

#include <vector>

namespace brisk {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one to four bytes, six bits in each continuation byte. U+00E9 takes the two-byte branch:
// 0xE9 >> 6 is 3, giving C3, and the low six bits, 0x29, give A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Leaves a 20-bit number, split ten and ten over the surrogate pair. U+1F600 becomes
        // 0xF600: the high part 0x3D gives D83D, the low part 0x200 gives DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

JavaString::JavaString(JNIEnv* env, const std::string& utf8) : env_(env), string_(make(env, utf8)) {}

JavaString::~JavaString() {
    if (env_ != nullptr && string_ != nullptr) env_->DeleteLocalRef(string_);
}

jstring JavaString::make(JNIEnv* env, const std::string& utf8) {
    if (env == nullptr) return nullptr;
    const std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
    // NewString takes UTF-16 with a length. NewStringUTF would expect JNI's modified UTF-8, which
    // encodes zero and characters above U+FFFF differently, and would stop at an embedded zero.
    jstring string = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (JavaVm::clearException(env, "NewString")) return nullptr;
    return string;
}

std::string JavaString::read(JNIEnv* env, jstring string) {
    if (env == nullptr || string == nullptr) return {};
    const jsize length = env->GetStringLength(string);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(string, 0, length, reinterpret_cast<jchar*>(&units[0]));
    if (JavaVm::clearException(env, "GetStringRegion")) return {};
    return utf16ToUtf8(units);
}

std::u16string JavaString::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit: four bytes make at most a
    // surrogate pair.
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        int extra = 0;
        char32_t c = 0;
        // The smallest code point that needs this sequence length. It rejects overlong forms: C0
        // 80 decodes to 0, below 0x80, and so is replaced.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1; c = lead & 0x1F; minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2; c = lead & 0x0F; minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3; c = lead & 0x07; minimum = 0x10000;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        // The last byte needed is at i + extra, so that index must lie inside the text.
        if (i + static_cast<std::size_t>(extra) >= size) {  // truncated sequence
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80) { valid = false; break; }
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<char16_t>(kReplacement);
            // Steps over the lead byte alone, so the byte that broke the sequence is read again on
            // its own: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string JavaString::utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    const std::size_t size = utf16.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // The reverse of appendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form, so such a Java string does
            // not survive a round trip unchanged.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace brisk
