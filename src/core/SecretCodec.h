#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game's own file encodings, on bytes in memory (no file access here, so the packer tool and the
// fuzzers use exactly this code):
// - the chained text encoding of ".xson" documents and ".xua" scripts: a seed byte, then every text byte
//   added to the previous encoded byte and substituted;
// - the compressed encoding of level files (".res") and save files (".sav"): a zlib stream at the default
//   level with every byte substituted.
// Both share one substitution table and its inverse. The table is part of the file format: every file in
// the package and every player's save depends on it, so it never changes.
class SecretCodec {
public:
    // A compressed file never inflates beyond this; a larger one is treated as damaged, so a crafted or
    // corrupt file cannot make the game allocate without limit.
    static constexpr std::size_t kMaxInflatedBytes = std::size_t{32} << 20;

    static unsigned char codedByte(unsigned char plain);
    static unsigned char uncodedByte(unsigned char coded);

    // Chained text encoding. `seed` is the first byte written; any value serves.
    static void encodeChained(const std::string& text, unsigned char seed, std::vector<std::uint8_t>& out);
    // Empties `out`, then decodes bytes 1..size-1 with byte 0 as the seed. No data gives the empty text.
    // The encoding carries no check: any bytes decode to some text.
    static void decodeChained(const std::uint8_t* data, std::size_t size, std::string& out);

    // Compressed encoding. False (and `out` emptied) only when zlib fails.
    static bool compress(const std::string& text, std::vector<std::uint8_t>& out);
    // Empties `out`, then inflates. False, with `out` empty, for no data, a damaged or truncated stream,
    // or one that would inflate beyond kMaxInflatedBytes.
    static bool decompress(const std::uint8_t* data, std::size_t size, std::string& out);
};
