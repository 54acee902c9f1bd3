// Creation of the coder service and its key store: one encoded file per key plus the encoded index.
#include "core/DataCoder.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "core/GameUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

ServiceInstance<DataCoder, AtExit::Destroy> DataCoder::_instance;

DataCoder* DataCoder::getInstance() {
    // The first caller may be a Java query thread or the GL thread: construction and `_init` run once,
    // and everyone else waits for them.
    return _instance.get([] { return new (std::nothrow) DataCoder(); }, [](DataCoder& coder) { coder._init(); });
}

void DataCoder::destroyInstance() { _instance.destroy(); }

DataCoder::~DataCoder() {
    if (m_writer != nullptr) std::fclose(m_writer);
    if (m_reader != nullptr) std::fclose(m_reader);
}

void DataCoder::_init() {
    if (brisk::Files::shared().writablePath().empty()) {
        BRISK_LOG_WARN("DataCoder: no writable path yet; the key store goes to %s of the working folder",
                       kUserDataFolder);
    }
    // File names are appended to this path directly, so kUserDataFolder has to end with its
    // separator or the files would land beside the folder.
    m_userDataPath = brisk::Files::shared().writablePath() + kUserDataFolder;
    // Without the folder every key write fails and says so; nothing more to do here.
    static_cast<void>(brisk::Files::shared().createDirectory(m_userDataPath, 0700));
}

bool DataCoder::isStorableKey(const std::string& key) {
    // "/" is the index's separator and the file name keeps "." as it is, so "." and ".." would name
    // folders; the index's own name would overwrite the index.
    return !key.empty() && key.find('/') == std::string::npos && key.find('\0') == std::string::npos &&
           key != "." && key != ".." && key != kIndexKeyName;
}

std::string DataCoder::indexPath() const { return m_userDataPath + encodeFileName(kIndexKeyName); }

std::string DataCoder::keyPath(const std::string& key) const { return m_userDataPath + encodeFileName(key); }

// Accepts "" or keys enclosed by single separators. For "/a/b/" the loop checks "a", then "b", and
// ends when start reaches the size; "/" alone is a valid index with no keys, and "//" fails on the
// empty key.
bool DataCoder::isIndexShaped(const std::string& text) {
    if (text.empty()) return true;
    if (text.front() != '/' || text.back() != '/') return false;
    std::size_t start = 1;
    while (start < text.size()) {
        // Always finds a separator, because the last character was checked to be one.
        const std::size_t end = text.find('/', start);
        if (end == start || !isStorableKey(text.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// Recovers the keys from the file names, which hold each key in encoded form. Starting from "/"
// keeps the result well shaped even when no key file is found.
std::string DataCoder::rebuildIndexFromKeyFiles() const {
    std::vector<std::string> names;
    brisk::Files::shared().listFolder(m_userDataPath, names);
    const std::string indexName = encodeFileName(kIndexKeyName);
    // kWebTimeFile carries the folder as a prefix, while listed names do not, so the prefix is cut
    // off before comparing.
    const std::string webTimeName = std::string(GameUtils::kWebTimeFile).substr(std::strlen(kUserDataFolder));
    std::string index = "/";
    for (const std::string& name : names) {
        // Not key files: the index and its kept copies, the web-time copy, temporaries of writes.
        if (name.compare(0, indexName.size(), indexName) == 0 || name == webTimeName ||
            name.find(".tmp") != std::string::npos) {
            continue;
        }
        const std::string key = decodeFileName(name);
        // A name counts only if encoding the decoded key gives the same name back. That keeps
        // stray files out and ensures keyPath leads to this very file.
        if (isStorableKey(key) && encodeFileName(key) == name) index += key + "/";
    }
    return index;
}

// Although const, this may rename and rewrite the index on disk when the decoded text is not index
// shaped. A file that cannot be read gives "", the same as having no keys.
std::string DataCoder::readIndexText() const {
    std::vector<std::uint8_t> bytes;
    const std::string path = indexPath();
    if (!brisk::Files::shared().readBytes(path, bytes)) return std::string();
    std::string text = deepDecodeString(std::string(bytes.begin(), bytes.end()));
    if (isIndexShaped(text)) return text;
    // Moved before the rebuild is written, so the damaged bytes are kept and the path is free for
    // the new index.
    const std::string aside = brisk::Files::shared().moveAside(path, kDamagedIndexSuffix, kMaxDamagedIndexKept);
    if (aside.empty()) {
        // It cannot be kept aside, so it must not be written over either: no key is reachable.
        BRISK_LOG_ERROR("DataCoder: the key index is damaged and cannot be kept aside");
        return std::string();
    }
    text = rebuildIndexFromKeyFiles();
    BRISK_LOG_WARN("DataCoder: the key index was damaged; kept as %s and rebuilt from the key files: %s", aside.c_str(),
                   text.c_str());
    // When the rebuilt index cannot be written, the next read rebuilds it again from the same files.
    if (!brisk::Files::shared().writeText(path, deepEncodeString(text))) {
        BRISK_LOG_ERROR("DataCoder: the rebuilt key index could not be written");
    }
    return text;
}

bool DataCoder::writeIndexText(const std::string& text) {
    return brisk::Files::shared().writeText(indexPath(), deepEncodeString(text));
}

// Combines two independent facts, whether the key's file exists and whether the index lists it,
// into four states. A key that cannot be stored reads as absent.
int DataCoder::checkUserFileDefaultKey(const std::string& key) const {
    if (!isStorableKey(key)) return kKeyAbsent;
    const bool fileExists = brisk::Files::shared().exists(keyPath(key));
    const std::string index = readIndexText();
    // The separators on both sides make the match whole: looking for "/ab/" does not hit "/abc/".
    const bool indexed = index.find("/" + key + "/") != std::string::npos;
    if (indexed) return fileExists ? kKeyReady : kKeyFileMissing;
    return fileExists ? kKeyNotIndexed : kKeyAbsent;
}

std::string DataCoder::getAndCreateUserFileNameByKey(const std::string& key) {
    if (!isStorableKey(key)) {
        BRISK_LOG_WARN("DataCoder: refused key \"%s\"", key.c_str());
        return std::string();
    }
    const int state = checkUserFileDefaultKey(key);
    // Only a key the index lacks is appended, so it is not listed twice. A listed key whose file
    // is missing just gets its name back, and the caller's write restores the file.
    if (state == kKeyAbsent || state == kKeyNotIndexed) {
        std::string index = readIndexText();
        if (index.empty()) index = "/";
        index += key;
        index += '/';
        // The index is written before the caller makes the file. An empty name tells the caller to
        // stop, so a failed index write leaves no new unlisted file.
        if (!writeIndexText(index)) return std::string();
    }
    return encodeFileName(key);
}

bool DataCoder::writeKeyRecord(const std::string& key, const void* bytes, std::size_t size) {
    const std::string name = getAndCreateUserFileNameByKey(key);
    if (name.empty()) return false;
    // getUserFileDefault reads records with the same two flags, so change them together.
    return writeDataToEncodeBinFile(m_userDataPath + name, bytes, static_cast<unsigned int>(size), false, true);
}

int DataCoder::readKeyRecord(const std::string& key, DataIO& record) {
    // A key that is not ready returns before the record is touched, so without this the caller
    // would see old contents.
    record.clear();
    return getUserFileDefault(key, record);
}

bool DataCoder::setUserFileDefault(const std::string& key, const DataIO& record) {
    return writeKeyRecord(key, record.data, record.size);
}

int DataCoder::getUserFileDefault(const std::string& key, DataIO& record) {
    const int state = checkUserFileDefaultKey(key);
    if (state != kKeyReady) return state;
    // A file that exists but cannot be decoded also answers kKeyFileMissing, so only kKeyReady
    // means the record was filled.
    return readDataFromEncodeBinFile(keyPath(key), record, false, true) ? kKeyReady : kKeyFileMissing;
}

bool DataCoder::setUserFileDefault(const std::string& key, const brisk::Value& value) {
    const std::string name = getAndCreateUserFileNameByKey(key);
    if (name.empty()) return false;
    // Only the string form is stored, so the type is lost: the number 5 comes back as the text
    // "5".
    if (!brisk::Files::shared().writeText(m_userDataPath + name, deepEncodeString(value.asString()))) {
        BRISK_LOG_ERROR("DataCoder: set encode user file failed!");
        return false;
    }
    return true;
}

// Sets out on every path: ifAbsent for a key with neither file nor index entry, ifFailed when only
// one of them exists or the read fails, and otherwise the decoded text.
int DataCoder::getUserFileDefault(const std::string& key, brisk::Value& out, const brisk::Value& ifAbsent,
                                  const brisk::Value& ifFailed) {
    const int state = checkUserFileDefaultKey(key);
    if (state == kKeyAbsent) {
        out = ifAbsent;
        return state;
    }
    if (state != kKeyReady) {
        out = ifFailed;
        return state;
    }
    std::vector<std::uint8_t> bytes;
    if (!brisk::Files::shared().readBytes(keyPath(key), bytes)) {
        out = ifFailed;
        return kKeyNotIndexed;
    }
    out = brisk::Value(deepDecodeString(std::string(bytes.begin(), bytes.end())));
    return kKeyReady;
}

void DataCoder::saveKey(const std::string& key) {
    const std::string name = getAndCreateUserFileNameByKey(key);
    if (name.empty()) return;
    const std::string path = m_userDataPath + name;
    // An existing file is left alone, so registering a key again does not erase its data. A new
    // key gets an empty file, which makes its state ready.
    if (!brisk::Files::shared().exists(path) && !brisk::Files::shared().writeBytes(path, "", 0))
        BRISK_LOG_WARN("DataCoder: the file of key \"%s\" could not be made", key.c_str());
}

void DataCoder::deleteUserFileDefault(const std::string& key) {
    if (!isStorableKey(key)) return;
    // Done before the index lookup, so a file the index does not list is removed as well.
    brisk::Files::shared().removeFile(keyPath(key));
    std::string index = readIndexText();
    // For the index "/a/b/" and key "a" this is 0; erasing two characters from position 1 leaves
    // "/b/".
    const std::size_t at = index.find("/" + key + "/");
    if (at == std::string::npos) return;
    // Drop the key and one of its two separators, so the text keeps its "/a/b/" shape.
    index.erase(at + 1, key.size() + 1);
    if (!writeIndexText(index)) BRISK_LOG_WARN("DataCoder: the key index still lists \"%s\"", key.c_str());
}

void DataCoder::getAllKeys(std::vector<std::string>& keys) const {
    keys.clear();
    cutStringByFlag(readIndexText(), keys, '/');
}

// Works from the index, so key files it does not list stay on disk. The index goes last: if the
// loop is cut short, the keys not yet reached are still listed and can be removed by another call.
void DataCoder::removeAllKeys() {
    std::vector<std::string> keys;
    getAllKeys(keys);
    for (const std::string& key : keys) {
        if (isStorableKey(key)) brisk::Files::shared().removeFile(keyPath(key));
    }
    brisk::Files::shared().removeFile(indexPath());
}
