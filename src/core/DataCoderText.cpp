// Encoded text files: position-dependent character codec, plain and coded readers, line readers and the
// batch conversion driven by a list file.
#include <string>
#include <vector>

#include "core/DataCoder.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace {

// Splits at line feeds and carriage returns, leaving out empty lines; the last line counts only when
// `keepUnclosedLast` is set.
void splitLines(const std::string& text, std::vector<std::string>& lines, bool keepUnclosedLast) {
    std::string line;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            // Dropping empty lines also handles "\r\n": in "a\r\nb" the line between the two
            // breaks is empty, so "a" and "b" remain.
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (keepUnclosedLast && !line.empty()) lines.push_back(line);
}

}  // namespace

// Runs encodeChar on a character as many times as positionRepeatCount gives for its position.
// firstPosition lets a text encoded in parts continue the count of the part before it.
std::string DataCoder::encodePositional(const std::string& text, std::size_t firstPosition) const {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (int k = positionRepeatCount(firstPosition + i); k > 0; --k) out[i] = encodeChar(out[i]);
    }
    return out;
}

std::string DataCoder::decodePositional(const std::string& text) const {
    // Line feeds keep their place but take no position: the next character decodes at the position
    // the line feed would have had.
    std::string out(text);
    std::size_t n = 0;
    for (char& c : out) {
        if (c == '\n') continue;
        // The count comes from n, not from the index in the text: in "a\nb" the 'b' has index 2
        // but decodes at position 1.
        for (int k = positionRepeatCount(n); k > 0; --k) c = decodeChar(c);
        ++n;
    }
    return out;
}

// Removes the device code from the end: with the code "XY", "abcXY" becomes "abc". An empty code
// matches any text and removes nothing.
bool DataCoder::stripDeviceCode(std::string& text) const {
    const std::size_t length = m_deviceCode.size();
    if (length > text.size() || text.compare(text.size() - length, length, m_deviceCode) != 0) {
        // Cleared so that a caller ignoring the result does not go on with text whose code did not
        // match.
        text.clear();
        return false;
    }
    text.resize(text.size() - length);
    return true;
}

bool DataCoder::writeStringToEncodeFile(const std::string& path, const std::string& text, bool withDeviceCode) {
    std::string encoded = encodePositional(text, 0);
    // The code continues the positions of the text: after 10 characters its first one is encoded
    // at position 10, as if both had been encoded in one piece.
    if (withDeviceCode) encoded += encodePositional(m_deviceCode, text.size());
    return brisk::Files::shared().writeText(path, encoded);
}

bool DataCoder::readStringFromEncodeFile(const std::string& name, std::string& text, bool withDeviceCode, bool coded) {
    text.clear();
    // The name is looked up through Files first; an empty path means it was not found.
    const std::string path = brisk::Files::shared().fullPathFor(name);
    if (path.empty()) return false;
    // The flag selects the decoder: decodePositional through this call, deepDecodeString below.
    // Both decode before the device code is compared, because the code is stored encoded.
    if (coded) return _readStringFromCodedZipFile(path, text, withDeviceCode);
    std::vector<std::uint8_t> bytes;
    if (!brisk::Files::shared().readBytes(path, bytes)) return false;
    text = deepDecodeString(std::string(bytes.begin(), bytes.end()));
    return !withDeviceCode || stripDeviceCode(text);
}

// Expects a path already resolved by the caller. False means an unreadable file or a wrong device
// code, and text is empty in both cases.
bool DataCoder::_readStringFromCodedZipFile(const std::string& path, std::string& text, bool withDeviceCode) {
    text.clear();
    std::vector<std::uint8_t> bytes;
    if (!brisk::Files::shared().readBytes(path, bytes)) return false;
    text = decodePositional(std::string(bytes.begin(), bytes.end()));
    return !withDeviceCode || stripDeviceCode(text);
}

void DataCoder::readStringLinesFromEncodeFile(const std::string& name, std::vector<std::string>& lines,
                                              bool withDeviceCode) {
    lines.clear();
    std::string text;
    // A last line without a line break is kept here, unlike in readStringLinesFromDecodeFile. When
    // reading fails, lines stays empty.
    if (readStringFromEncodeFile(name, text, withDeviceCode, true)) splitLines(text, lines, true);
}

void DataCoder::readStringLinesFromDecodeFile(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::uint8_t> bytes;
    // The bytes are split as they are, without decoding. A last line not closed by a line break is
    // left out.
    if (brisk::Files::shared().readBytes(path, bytes)) splitLines(std::string(bytes.begin(), bytes.end()), lines, false);
}

bool DataCoder::writeStringToFile(const std::string& text, const std::string& path) {
    return brisk::Files::shared().writeText(path, text);
}

bool DataCoder::copyTextFile(const std::string& source, const std::string& target) {
    // The source is read completely before the target is written, so the two may be the same file.
    return brisk::Files::shared().writeText(target, brisk::Files::shared().readText(source));
}

namespace {

// The list file's lines as (source, target) pairs; an unpaired last line is left out with a warning.
bool readBatchList(DataCoder& coder, std::vector<std::string>& lines) {
    const auto& searchPaths = brisk::Files::shared().searchPaths();
    if (searchPaths.empty()) {
        BRISK_LOG_WARN("DataCoder: no search path holds %s", DataCoder::kBatchListFile);
        return false;
    }
    // The list is looked for in the first search path alone.
    std::string folder = searchPaths.front();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    coder.readStringLinesFromDecodeFile(folder + DataCoder::kBatchListFile, lines);
    // Because an unclosed last line is left out, "a.txt\nb.txt" without a final break gives just
    // "a.txt", which is then dropped as a source without target.
    if (lines.size() % 2 != 0) {
        BRISK_LOG_WARN("DataCoder: %s has no target for %s", DataCoder::kBatchListFile, lines.back().c_str());
        lines.pop_back();
    }
    return true;
}

}  // namespace

void DataCoder::startEncode() {
    std::vector<std::string> lines;
    if (!readBatchList(*this, lines)) return;
    // Writing the test as i + 1 < size avoids subtracting from an unsigned size, which would wrap
    // for an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        // Pairs are independent: a failure is logged and the loop goes on. The files are written
        // without a device code, which is what startDecode expects.
        if (!writeStringToEncodeFile(lines[i + 1], brisk::Files::shared().readText(lines[i]), false))
            BRISK_LOG_WARN("DataCoder: batch encode of %s into %s failed", lines[i].c_str(), lines[i + 1].c_str());
    }
}

void DataCoder::startDecode() {
    std::vector<std::string> lines;
    if (!readBatchList(*this, lines)) return;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        // Declared inside the loop so that a pair starts with an empty text.
        std::string text;
        if (!readStringFromEncodeFile(lines[i], text, false, true))
            BRISK_LOG_WARN("DataCoder: batch decode cannot read %s; %s is written empty", lines[i].c_str(),
                           lines[i + 1].c_str());
        // Runs after a failed read too, so an existing target is then replaced by an empty text.
        if (!writeStringToFile(text, lines[i + 1]))
            BRISK_LOG_WARN("DataCoder: batch decode cannot write %s", lines[i + 1].c_str());
    }
}
