// Encoded binary files, the streaming writer and reader, and the checksummed value files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "engine/platform/Files.h"

namespace {

// A checksummed file of n values is 4 * n + 3 bytes long: n words and then this trailer.
constexpr std::size_t kTrailerSize = 3;
constexpr std::size_t kWordSize = 4;

void putWord(std::vector<unsigned char>& out, std::uint32_t word) {
    // The lowest byte goes first whatever the machine's byte order: 0x01020304 is stored as 04 03
    // 02 01. getWord reads the same order.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(word >> (8 * i)));
}

std::uint32_t getWord(const unsigned char* in) {
    // Widening before the shift matters: a byte would otherwise become a signed int, and shifting
    // it by 24 could reach the sign bit.
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// Folders and devices open as streams too; only regular files hold data here.
bool isRegularFile(std::FILE* file) {
    struct stat info {};
    // Asking the open handle instead of the path means the answer is about the very file that will
    // be read.
    return ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// The length of an open file, left positioned at its start; -1 when it cannot be told.
long fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

// An empty regular file is a success with no bytes; callers that need content must test for that.
// A short read fails and leaves bytes empty.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    if (!isRegularFile(file)) {
        std::fclose(file);
        return false;
    }
    const long length = fileLength(file);
    bool ok = length >= 0;
    if (ok && length > 0) {
        bytes.resize(static_cast<std::size_t>(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace

bool DataCoder::writeDataToEncodeBinFile(const std::string& path, const void* data, unsigned int size,
                                         bool withDeviceCode, bool encode) {
    // Null data counts as size 0, so the file then holds at most the device code.
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + (data ? size : 0));
    // The code is appended before the encoding loop, so it is stored encoded whenever the payload
    // is.
    if (withDeviceCode) bytes.insert(bytes.end(), m_deviceCode.begin(), m_deviceCode.end());
    if (encode) {
        for (unsigned char& b : bytes) b = m_binEncodeKey[b];
    }
    return brisk::Files::shared().writeBytes(path, bytes.data(), bytes.size());
}

bool DataCoder::readDataFromEncodeBinFile(const std::string& path, DataIO& out, bool withDeviceCode, bool decode) {
    out.clear();
    std::vector<unsigned char> bytes;
    // An empty file is refused even when no device code is asked for.
    if (!readWholeFile(path, bytes) || bytes.empty()) return false;
    // Decoding comes before the device code check, because the code was encoded together with the
    // payload.
    if (decode) {
        for (unsigned char& b : bytes) b = m_binDecodeKey[b];
    }
    std::size_t payload = bytes.size();
    if (withDeviceCode) {
        const std::size_t length = m_deviceCode.size();
        if (length > payload) return false;
        for (std::size_t i = 0; i < length; ++i) {
            // Compares from the last byte backwards. On a mismatch out stays cleared, as the
            // payload is copied after this check.
            if (bytes[payload - 1 - i] != static_cast<unsigned char>(m_deviceCode[length - 1 - i])) return false;
        }
        payload -= length;
    }
    if (!out.allocate(static_cast<std::uint32_t>(payload))) return false;
    if (payload > 0) std::memcpy(out.data, bytes.data(), payload);
    return true;
}

// Opens a temporary file beside the target; endWriteDataToEncodeBinFile renames it into place. The
// encode and device code choices are kept in members for the calls that follow. If the open fails,
// an earlier unfinished writer is already gone.
bool DataCoder::startWriteDataToEncodeBinFile(const std::string& path, bool withDeviceCode, bool encode) {
    if (m_writer != nullptr) {
        // One writer at a time: a second start abandons the unfinished file, whose target keeps its
        // old content.
        std::fclose(m_writer);
        ::unlink(m_writerTemporary.c_str());
        m_writer = nullptr;
    }
    // Being in the target's own folder keeps the later rename within one file system. The process
    // id keeps two processes from sharing a temporary file.
    const std::string temporary = path + ".part" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    ::fchmod(::fileno(file), 0600);
    m_writer = file;
    m_writerPath = path;
    m_writerTemporary = temporary;
    m_writerFailed = false;
    m_writeEncode = encode;
    m_writeWithDeviceCode = withDeviceCode;
    return true;
}

// Returns nothing: a failed write sets m_writerFailed, which stays set until the next start and
// makes the end call fail.
void DataCoder::continueWriteDataToEncodeBinFile(const void* data, unsigned int size) {
    if (m_writer == nullptr || data == nullptr || size == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!m_writeEncode) {
        if (std::fwrite(bytes, 1, size, m_writer) != size) m_writerFailed = true;
        return;
    }
    // Encoding goes through a local chunk, so the caller's data is left unchanged. 600 bytes are
    // written as 256, 256 and 88.
    unsigned char chunk[256];
    for (unsigned int done = 0; done < size;) {
        const unsigned int count = std::min<unsigned int>(size - done, sizeof chunk);
        for (unsigned int i = 0; i < count; ++i) chunk[i] = m_binEncodeKey[bytes[done + i]];
        if (std::fwrite(chunk, 1, count, m_writer) != count) m_writerFailed = true;
        done += count;
    }
}

bool DataCoder::endWriteDataToEncodeBinFile() {
    if (m_writer == nullptr) return false;
    if (m_writeWithDeviceCode) {
        // Uses the normal write path, so the code gets the same encoding as the data. It must come
        // before the flush, or it would miss the sync.
        continueWriteDataToEncodeBinFile(m_deviceCode.data(), static_cast<unsigned int>(m_deviceCode.size()));
    }
    // The data is forced to disk before the rename, so that a crash does not leave the target's
    // name on an incomplete file.
    bool ok = !m_writerFailed && std::fflush(m_writer) == 0 && ::fsync(::fileno(m_writer)) == 0;
    // fclose stands first in the condition so that the file is closed even when an earlier step
    // failed.
    ok = std::fclose(m_writer) == 0 && ok;
    m_writer = nullptr;
    // The rename replaces the old target in one step. On failure the target keeps its old content
    // and the temporary file is removed.
    if (ok) ok = std::rename(m_writerTemporary.c_str(), m_writerPath.c_str()) == 0;
    if (!ok) ::unlink(m_writerTemporary.c_str());
    return ok;
}

// Returns the number of payload bytes, without the device code, or 0 when nothing can be read. The
// code itself is not checked until endReadDataFromEncodeBinFile, so data read before that is
// unconfirmed. A reader still open is closed first.
unsigned int DataCoder::startReadDataFromEncodeBinFile(const std::string& path, bool withDeviceCode, bool decode) {
    if (m_reader != nullptr) {
        std::fclose(m_reader);
        m_reader = nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    const long length = isRegularFile(file) ? fileLength(file) : -1;
    if (length <= 0) {
        std::fclose(file);
        return 0;
    }
    unsigned int payload = static_cast<unsigned int>(length);
    if (withDeviceCode) {
        // A file shorter than the device code cannot carry it: nothing to read.
        if (m_deviceCode.size() > payload) {
            std::fclose(file);
            return 0;
        }
        // A file holding just the code gives 0 but stays open, so the end call can still check it.
        payload -= static_cast<unsigned int>(m_deviceCode.size());
    }
    m_reader = file;
    m_readerRemaining = payload;
    m_readDecode = decode;
    m_readWithDeviceCode = withDeviceCode;
    return payload;
}

void DataCoder::continueReadDataFromEncodeBinFile(void* buffer, unsigned int size) {
    if (m_reader == nullptr || buffer == nullptr) return;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // Only the payload is read; whatever is asked beyond it is zeros.
    const unsigned int available = std::min(size, m_readerRemaining);
    const std::size_t got = std::fread(bytes, 1, available, m_reader);
    // The full request is counted off even after a short read; the missing bytes are zeroed below.
    m_readerRemaining -= available;
    // With 3 bytes remaining and 4 asked, 3 are read and the fourth is 0. Decoding then covers the
    // bytes really read, so the padding stays 0.
    std::memset(bytes + got, 0, size - got);
    if (m_readDecode) {
        for (std::size_t i = 0; i < got; ++i) bytes[i] = m_binDecodeKey[bytes[i]];
    }
}

void DataCoder::continueReadDataFromEncodeBinFile(DataIO& out, unsigned int size) {
    // If the allocation fails nothing is read and the reader keeps its position.
    if (!out.allocate(size)) return;
    continueReadDataFromEncodeBinFile(out.data, size);
}

// Closes the reader and tells whether the device code matched. False also means that no reader was
// open; without a device code the answer is true.
bool DataCoder::endReadDataFromEncodeBinFile() {
    if (m_reader == nullptr) return false;
    bool ok = true;
    if (m_readWithDeviceCode && !m_deviceCode.empty()) {
        const long length = static_cast<long>(m_deviceCode.size());
        unsigned char tail[256];
        // Seeking from the end makes the check independent of how much payload was read. A code
        // longer than the 256-byte buffer fails.
        ok = length <= static_cast<long>(sizeof tail) && std::fseek(m_reader, -length, SEEK_END) == 0 &&
             std::fread(tail, 1, static_cast<std::size_t>(length), m_reader) == static_cast<std::size_t>(length);
        for (long i = length - 1; ok && i >= 0; --i) {
            const unsigned char b = m_readDecode ? m_binDecodeKey[tail[i]] : tail[i];
            ok = b == static_cast<unsigned char>(m_deviceCode[static_cast<std::size_t>(i)]);
        }
    }
    std::fclose(m_reader);
    m_reader = nullptr;
    m_readerRemaining = 0;
    return ok;
}

// Must run before the first value of a sequence; the sums and the slot index are members shared by
// writing and reading.
void DataCoder::startGenIntChecksum() {
    m_checksum[0] = m_checksum[1] = m_checksum[2] = 0;
    m_checksumIndex = 0;
}

void DataCoder::continueGenIntChecksum(int value) {
    // Values go to the three slots in turn, summed modulo 256: 1, 2, 3, 4 leave 5, 2, 3. A sum of
    // 250 plus 10 wraps to 4, and -1 lowers a slot by one.
    m_checksum[m_checksumIndex] = static_cast<unsigned char>(m_checksum[m_checksumIndex] + static_cast<unsigned>(value));
    m_checksumIndex = (m_checksumIndex + 1) % 3;
}

// Overwrites the running sums with the trailer, so startGenIntChecksum is needed before another
// sequence.
DataIO DataCoder::endGenIntChecksum() {
    // The encoded sums are taken into locals first, because the lines below overwrite m_checksum
    // while still needing the old values.
    const unsigned e0 = m_binEncodeKey[m_checksum[0]];
    const unsigned e1 = m_binEncodeKey[m_checksum[1]];
    const unsigned e2 = m_binEncodeKey[m_checksum[2]];
    // A = e0 | e1 << 8 and B = e1 | e2 << 8 as 16-bit numbers; modulo 256 only their low bytes count:
    // t0 = e0 + A*B, t1 = e1 + A + B, t2 = e2 + (A ^ B).
    m_checksum[0] = static_cast<unsigned char>(e0 + e0 * e1);
    m_checksum[1] = static_cast<unsigned char>(e0 + 2 * e1);
    // If e0, e1, e2 were 3, 5, 7, the trailer would be 3 + 15 = 18, 3 + 10 = 13 and 7 + (3 ^ 5) =
    // 13.
    m_checksum[2] = static_cast<unsigned char>(e2 + (e0 ^ e1));
    DataIO trailer;
    if (trailer.allocate(kTrailerSize)) std::memcpy(trailer.data, m_checksum, kTrailerSize);
    return trailer;
}

// Shares the one streaming writer, so an unfinished binary write is abandoned. Call
// continueWriteIntWithChecksum per value, then endWriteIntWithChecksum.
bool DataCoder::startWriteIntWithChecksum(const std::string& name) {
    startGenIntChecksum();
    return startWriteDataToEncodeBinFile(m_userDataPath + name, false, true);
}

void DataCoder::continueWriteIntWithChecksum(int value) {
    // The sum is taken over the plain value; the writer encodes the bytes afterwards. The reader
    // therefore decodes before it sums.
    continueGenIntChecksum(value);
    std::vector<unsigned char> bytes;
    putWord(bytes, static_cast<std::uint32_t>(value));
    continueWriteDataToEncodeBinFile(bytes.data(), kWordSize);
}

bool DataCoder::endWriteIntWithChecksum() {
    DataIO trailer = endGenIntChecksum();
    // The trailer passes through the encoding writer like the words, so on disk it is encoded once
    // more.
    continueWriteDataToEncodeBinFile(trailer.data, trailer.size);
    return endWriteDataToEncodeBinFile();
}

bool DataCoder::writeChecksummedWords(const std::string& name, const std::vector<std::uint32_t>& words) {
    if (!startWriteIntWithChecksum(name)) return false;
    // Write errors inside the loop are not seen here; the end call reports them.
    for (std::uint32_t word : words) continueWriteIntWithChecksum(static_cast<int>(word));
    return endWriteIntWithChecksum();
}

bool DataCoder::writeIntVecWithChecksum(const std::string& name, const std::vector<int>& values) {
    // The conversion to unsigned keeps the bits of negative values: -1 is stored as FF FF FF FF.
    return writeChecksummedWords(name, std::vector<std::uint32_t>(values.begin(), values.end()));
}

bool DataCoder::writeFloatVecWithChecksum(const std::string& name, const std::vector<float>& values) {
    std::vector<std::uint32_t> words(values.size());
    // Copies bit patterns instead of converting numbers: 1.0f becomes the word 0x3F800000, so no
    // precision is lost.
    if (!values.empty()) std::memcpy(words.data(), values.data(), values.size() * kWordSize);
    return writeChecksummedWords(name, words);
}

bool DataCoder::writeIntSetWithChecksum(const std::string& name, const std::set<int>& values) {
    // A set iterates in ascending order, so equal sets give the same bytes.
    return writeChecksummedWords(name, std::vector<std::uint32_t>(values.begin(), values.end()));
}

// Fills words when the result is Ok and leaves it empty otherwise. The stored trailer is compared
// with one computed from the words just read.
DataCoder::ChecksumRead DataCoder::readChecksummedWords(const std::string& name, std::vector<std::uint32_t>& words) {
    words.clear();
    unsigned int remaining = startReadDataFromEncodeBinFile(m_userDataPath + name, false, true);
    startGenIntChecksum();
    // Nothing needs closing here: without a device code, a zero length means that no reader was
    // opened.
    if (remaining == 0) return ChecksumRead::Empty;
    if (remaining % kWordSize == 1 || remaining % kWordSize == 2) {
        static_cast<void>(endReadDataFromEncodeBinFile());  // refused already; this only closes the file
        return ChecksumRead::BadLength;
    }
    // Every file this service writes ends in the 3-byte trailer; one whose length is a multiple of 4
    // lost it and cannot be trusted.
    if (remaining % kWordSize == 0) {
        static_cast<void>(endReadDataFromEncodeBinFile());  // refused already; this only closes the file
        return ChecksumRead::BadTrailer;
    }
    unsigned char word[kWordSize];
    // For 11 bytes the loop runs at 11 and 7 and stops at 3, leaving the trailer unread. The
    // length checks above guarantee a remainder of exactly 3.
    while (remaining > kTrailerSize) {
        continueReadDataFromEncodeBinFile(word, kWordSize);
        const std::uint32_t value = getWord(word);
        continueGenIntChecksum(static_cast<int>(value));
        words.push_back(value);
        remaining -= kWordSize;
    }
    unsigned char stored[kTrailerSize];
    continueReadDataFromEncodeBinFile(stored, kTrailerSize);
    // Opened without a device code, so closing checks nothing: the trailer below decides.
    static_cast<void>(endReadDataFromEncodeBinFile());
    DataIO expected = endGenIntChecksum();
    if (expected.size != kTrailerSize || std::memcmp(expected.data, stored, kTrailerSize) != 0) {
        words.clear();
        return ChecksumRead::BadTrailer;
    }
    return ChecksumRead::Ok;
}

namespace {

int checksumAnswer(int count, bool ok, bool badTrailer) {
    // A missing file, a bad length and a valid file without values all answer 0; a bad trailer
    // answers -1.
    if (ok) return count;
    return badTrailer ? -1 : 0;
}

}  // namespace

int DataCoder::readIntVecWithChecksum(const std::string& name, std::vector<int>& out) {
    std::vector<std::uint32_t> words;
    const ChecksumRead result = readChecksummedWords(name, words);
    // The old content of out is replaced even on failure, when it becomes empty.
    out.assign(words.begin(), words.end());
    return checksumAnswer(static_cast<int>(out.size()), result == ChecksumRead::Ok, result == ChecksumRead::BadTrailer);
}

int DataCoder::readFloatVecWithChecksum(const std::string& name, std::vector<float>& out) {
    std::vector<std::uint32_t> words;
    const ChecksumRead result = readChecksummedWords(name, words);
    out.resize(words.size());
    // The reverse of the bit copy in writeFloatVecWithChecksum, so the floats return exactly.
    if (!words.empty()) std::memcpy(out.data(), words.data(), words.size() * kWordSize);
    return checksumAnswer(static_cast<int>(out.size()), result == ChecksumRead::Ok, result == ChecksumRead::BadTrailer);
}

int DataCoder::readIntSetWithChecksum(const std::string& name, std::set<int>& out) {
    std::vector<std::uint32_t> words;
    const ChecksumRead result = readChecksummedWords(name, words);
    out.clear();
    for (std::uint32_t word : words) out.insert(static_cast<int>(word));
    // The count is that of the set, so values repeated in the file count once.
    return checksumAnswer(static_cast<int>(out.size()), result == ChecksumRead::Ok, result == ChecksumRead::BadTrailer);
}

bool DataCoder::deleteIntVecWithChecksum(const std::string& name) {
    return brisk::Files::shared().removeFile(m_userDataPath + name);
}
