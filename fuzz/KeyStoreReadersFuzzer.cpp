// Feeds arbitrary bytes to the key store as a key file (and, for some inputs, as the index) and runs
// every reader on it: byte records, number holders, 8-byte scalars, texts, checksummed collections,
// byte-record collections and JSON documents. The readers must never read past the data, and a reader
// that answers 0 must have taken a file that its writer could have written.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CoderFuzzFolder.h"
#include "core/EncodeNum.h"

namespace {

const std::string kKey = "AQ7";

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataCoder* coder = coderInFuzzFolder();
    const std::string& folder = coder->getUserDataPath();
    const std::string keyPath = folder + coder->encodeFileName(kKey);
    const std::string indexPath = folder + coder->encodeFileName(DataCoder::kIndexKeyName);

    // First byte: bit 0 chooses a fuzzed index (the next byte gives its length) over a valid one.
    std::size_t at = 0;
    const std::uint8_t mode = size > 0 ? data[at++] : 0;
    if ((mode & 1) != 0 && at < size) {
        const std::size_t wanted = data[at++];
        const std::size_t length = std::min<std::size_t>(wanted, size - at);
        writeFileOrDie(indexPath, data + at, length);
        at += length;
    } else {
        const std::string index = coder->deepEncodeString("/" + kKey + "/");
        writeFileOrDie(indexPath, index.data(), index.size());
    }
    writeFileOrDie(keyPath, data + at, size - at);
    const std::size_t payload = size - at;

    DataIO record;
    const int state = coder->getUserFileDefault(kKey, record);
    check(state >= 0 && state <= 3);
    if (state == 0) check(record.size == payload);

    int number = 1;
    coder->loadValue(kKey, &number);
    bool flag = true;
    coder->loadValue(kKey, &flag);
    float real = 1;
    coder->loadValue(kKey, &real);
    EncodeNum holder(3);
    const int holderCode = coder->loadValue(kKey, &holder);
    if (holderCode == 0) check(payload == 11 || payload == 12);
    std::int64_t wide = 1;
    if (coder->loadValue(kKey, &wide) == 0) check(payload >= 8);
    double precise = 1;
    coder->loadValue(kKey, &precise);
    std::string text;
    coder->loadValue(kKey, &text);
    coder->getUserFileDefaultAsInt(kKey, 5);

    std::set<int> set;
    if (coder->loadSet(kKey, set) == 0) check(payload % 4 == 3);
    std::vector<int> ints;
    if (coder->loadVector(kKey, ints) == 0) check(ints.size() == payload / 4);
    std::vector<float> floats;
    coder->loadVector(kKey, floats);
    std::vector<EncodeNum> holders;
    coder->loadVector(kKey, holders);
    std::map<int, int> intPairs;
    coder->loadMap(kKey, intPairs);
    std::map<int, float> floatPairs;
    coder->loadMap(kKey, floatPairs);
    std::map<int, EncodeNum> holderPairs;
    coder->loadMap(kKey, holderPairs);

    std::vector<std::int64_t> wides;
    if (coder->loadVector(kKey, wides) == 0) check(wides.size() == payload / 8);
    std::vector<double> doubles;
    coder->loadVector(kKey, doubles);
    std::vector<std::string> texts;
    coder->loadVector(kKey, texts);
    std::map<std::string, int> textNumbers;
    coder->loadMap(kKey, textNumbers);
    std::unordered_map<std::string, float> textFloats;
    coder->loadMap(kKey, textFloats);
    std::map<std::string, EncodeNum> textHolders;
    coder->loadMap(kKey, textHolders);
    std::map<int, std::string> numberTexts;
    coder->loadMap(kKey, numberTexts);
    std::map<std::string, std::string> textTexts;
    coder->loadMap(kKey, textTexts);
    std::unordered_map<std::string, std::string> textTextHash;
    coder->loadMap(kKey, textTextHash);

    rapidjson::Document document;
    coder->loadJsonDoc(kKey, document);
    brisk::ValueMap map;
    if (!document.HasParseError()) coder->convertJsonMapToValueMap(document, map);

    std::vector<std::string> keys;
    coder->getAllKeys(keys);
    for (const std::string& key : keys) check(!key.empty() && key.find('/') == std::string::npos);
    std::vector<int> checked;
    const int count = coder->readIntVecWithChecksum(coder->encodeFileName(kKey), checked);
    check(count >= -1 && (count <= 0 || static_cast<std::size_t>(count) == checked.size()));
    return 0;
}
