#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "core/DataIO.h"
#include "core/ServiceInstance.h"
#include "engine/base/Value.h"
#include "engine/math/Color.h"

class EncodeNum;

// The process-wide coder service: substitution codecs for names and texts, encoded binary, checksummed
// and text files, the encoded key store under "<writable path>userdata/", and number, colour, string
// and JSON helpers.
//
// Threads: `getInstance` may be called from any thread (the Java query threads convert strings through
// it). The streaming writer and reader, the running checksum, the float format and the conversion
// buffer are single slots of the one service, so everything else runs on one thread at a time (the GL
// thread). The codecs keep no state and run anywhere.
//
// Key-store readers answer 0 (read), 1 (absent, or a key the store refuses), 2 (key file not in the
// index) or 3 (in the index but the file is missing, unreadable or fails its check).
class DataCoder {
public:
    enum KeyState { kKeyReady = 0, kKeyAbsent = 1, kKeyNotIndexed = 2, kKeyFileMissing = 3 };

    static constexpr const char* kUserDataFolder = "userdata/";
    static constexpr const char* kIndexKeyName = "CHECKD";
    static constexpr const char* kDamagedIndexSuffix = ".damaged-";
    static constexpr int kMaxDamagedIndexKept = 20;
    static constexpr std::size_t kConversionBufferSize = 64;
    // Float texts keep at most this many digits after the point, so the widest float still fits the
    // conversion buffer.
    static constexpr int kMaxFloatPrecision = 20;
    static constexpr const char* kBatchListFile = "tables/inputFilesList.txt";

    // Created on the first call, from whichever thread comes first; creation runs exactly once. Deleted
    // (closing the key store's files) by destroyInstance or when the process exits.
    static DataCoder* getInstance();
    static void destroyInstance();

    ~DataCoder();
    DataCoder(const DataCoder&) = delete;
    DataCoder& operator=(const DataCoder&) = delete;

    // ---- Substitution codecs ----------------------------------------------------------------------
    static const unsigned char m_stringEncodeKey[94];
    static const unsigned char m_stringDecodeKey[94];
    static const unsigned char m_stringEncodeKeyHttp[86];
    static const unsigned char m_stringDecodeKeyHttp[86];
    static const unsigned char m_fileNameEncodeKey[75];
    static const unsigned char m_fileNameDecodeKey[75];
    static const unsigned char m_numEncodeKey[10];
    static const unsigned char m_numDecodeKey[10];
    static const unsigned char m_binEncodeKey[256];
    static const unsigned char m_binDecodeKey[256];

    // How many times the character at position `n` of a text goes through the character codec.
    static int positionRepeatCount(std::size_t n);

    char encodeChar(char c) const;
    char decodeChar(char c) const;
    char encodeCharForHttp(char c) const;
    char decodeCharForHttp(char c) const;
    std::string encodeString(const std::string& text) const;
    std::string decodeString(const std::string& text) const;
    std::string deepEncodeString(const std::string& text) const;
    std::string deepDecodeString(const std::string& text) const;
    std::string deepEncodeStringForHttp(const std::string& text) const;
    std::string deepDecodeStringForHttp(const std::string& text) const;
    std::string encodeFileName(const std::string& text) const;
    std::string decodeFileName(const std::string& text) const;
    std::string encodeNumStr(const std::string& text) const;
    std::string decodeNumStr(const std::string& text) const;

    // ---- Encoded binary and checksummed files ------------------------------------------------------
    // Paths are used as they are; checksummed file names are relative to the user data path.
    // Every writer replaces its file atomically (temporary file, then rename), so a crash leaves the
    // old file or the new one, never a cut one.
    [[nodiscard]] bool writeDataToEncodeBinFile(const std::string& path, const void* data, unsigned int size,
                                  bool withDeviceCode, bool encode);
    [[nodiscard]] bool readDataFromEncodeBinFile(const std::string& path, DataIO& out, bool withDeviceCode, bool decode);

    [[nodiscard]] bool startWriteDataToEncodeBinFile(const std::string& path, bool withDeviceCode, bool encode);
    void continueWriteDataToEncodeBinFile(const void* data, unsigned int size);
    // Closes the writer and puts the file in place; false when any write failed (the old file stays).
    [[nodiscard]] bool endWriteDataToEncodeBinFile();

    // Answers the number of payload bytes; 0 when nothing can be read (and no reader is left open).
    unsigned int startReadDataFromEncodeBinFile(const std::string& path, bool withDeviceCode, bool decode);
    // Reads `size` bytes; bytes the file does not hold (past the payload) are zeros, never stale memory.
    void continueReadDataFromEncodeBinFile(void* buffer, unsigned int size);
    void continueReadDataFromEncodeBinFile(DataIO& out, unsigned int size);
    [[nodiscard]] bool endReadDataFromEncodeBinFile();

    void startGenIntChecksum();
    void continueGenIntChecksum(int value);
    DataIO endGenIntChecksum();

    [[nodiscard]] bool startWriteIntWithChecksum(const std::string& name);
    void continueWriteIntWithChecksum(int value);
    [[nodiscard]] bool endWriteIntWithChecksum();
    [[nodiscard]] bool writeIntVecWithChecksum(const std::string& name, const std::vector<int>& values);
    [[nodiscard]] bool writeFloatVecWithChecksum(const std::string& name, const std::vector<float>& values);
    [[nodiscard]] bool writeIntSetWithChecksum(const std::string& name, const std::set<int>& values);
    // The number of values read; 0 for a missing or empty file or one whose length is 1 or 2 modulo 4;
    // -1 when the trailer is wrong or missing. `out` is empty on every failure.
    int readIntVecWithChecksum(const std::string& name, std::vector<int>& out);
    int readFloatVecWithChecksum(const std::string& name, std::vector<float>& out);
    int readIntSetWithChecksum(const std::string& name, std::set<int>& out);
    [[nodiscard]] bool deleteIntVecWithChecksum(const std::string& name);

    const std::string& refreshDeviceID() const { return m_deviceCode; }

    // ---- Conversions and string helpers ------------------------------------------------------------
    // The fast conversions answer a pointer into the one conversion buffer, valid until the next call.
    const char* fastConvertFloatToString(float value, int precision);
    const char* fastConvertIntToString(int value);
    int fastConvertStringToInt(const char* text) const;
    float fastConvertStringToFloat(const char* text, int precision) const;
    const char* fastConvertColor4BToString(const brisk::Rgba8& colour);
    const char* fastConvertColor3BToString(const brisk::Rgb8& colour);
    static unsigned char _convertHexStringToChar(const char* twoDigits);
    brisk::Rgba8 fastConvertStringToColor4B(const char* text) const;
    brisk::Rgb8 fastConvertStringToColor3B(const char* text) const;
    // A small formatter of its own: %d (int), %s (text), %f (double, printed as "%g"); any other
    // character after "%" is kept with it, and a "%" at the end is dropped.
    std::string formatString(const char* format, ...) const;
    // The UTF-8 bytes of a Java string (a `jstring`); a null string, or no JVM, gives "".
    std::string convertJavaStrToCStr(void* javaString) const;
    // The non-empty pieces of `text` between `flag` characters.
    void cutStringByFlag(const std::string& text, std::vector<std::string>& pieces, char flag) const;
    // Appends the JSON text of `map`: nested maps as objects, every other value as a string of its text
    // form; names and texts are escaped by a real JSON writer, so the text always reads back.
    void _writeValueMapToString(std::ostringstream& out, const brisk::ValueMap& map) const;
    // Walks member names (closed by a null pointer) down from `start`; `*found` is the innermost value.
    bool getJsonMapFromJsonMapByKey(const rapidjson::Value* start, const rapidjson::Value** found, ...) const;
    const std::string& getUserDataPath() const { return m_userDataPath; }

    // ---- Encoded text files and batch conversion ---------------------------------------------------
    [[nodiscard]] bool writeStringToEncodeFile(const std::string& path, const std::string& text, bool withDeviceCode);
    // Resolves `name` through the engine's files; false when it is missing or fails the device code.
    [[nodiscard]] bool readStringFromEncodeFile(const std::string& name, std::string& text, bool withDeviceCode, bool coded);
    // The coded reader: line feeds take no position. False for a missing file.
    [[nodiscard]] bool _readStringFromCodedZipFile(const std::string& path, std::string& text, bool withDeviceCode);
    void readStringLinesFromEncodeFile(const std::string& name, std::vector<std::string>& lines,
                                       bool withDeviceCode);
    void readStringLinesFromDecodeFile(const std::string& path, std::vector<std::string>& lines);
    [[nodiscard]] bool writeStringToFile(const std::string& text, const std::string& path);
    [[nodiscard]] bool copyTextFile(const std::string& source, const std::string& target);
    void startEncode();
    void startDecode();

    // ---- Key store ---------------------------------------------------------------------------------
    int checkUserFileDefaultKey(const std::string& key) const;
    int checkKey(const std::string& key) const { return checkUserFileDefaultKey(key); }
    // Registers the key and answers its file name (no folder); "" when the key is refused or the index
    // cannot be written.
    std::string getAndCreateUserFileNameByKey(const std::string& key);
    bool setUserFileDefault(const std::string& key, const DataIO& record);
    int getUserFileDefault(const std::string& key, DataIO& record);
    bool setUserFileDefault(const std::string& key, const brisk::Value& value);
    int getUserFileDefault(const std::string& key, brisk::Value& out, const brisk::Value& ifAbsent,
                           const brisk::Value& ifFailed);
    void saveKey(const std::string& key);
    void deleteUserFileDefault(const std::string& key);
    void removeKey(const std::string& key) { deleteUserFileDefault(key); }
    void getAllKeys(std::vector<std::string>& keys) const;
    void removeAllKeys();
    // Whether the store can hold the key: not empty, no "/" or zero byte, not "." or "..", and not the
    // index's own name.
    static bool isStorableKey(const std::string& key);

    // ---- Key store values and collections ----------------------------------------------------------
    void saveValue(const std::string& key, int value);
    void saveValue(const std::string& key, bool value);
    void saveValue(const std::string& key, float value);
    void saveValue(const std::string& key, const EncodeNum& value);
    void saveValue(const std::string& key, std::int64_t value);
    void saveValue(const std::string& key, double value);
    void saveValue(const std::string& key, const std::string& value);
    // Without it a literal text would pick the bool overload.
    void saveValue(const std::string& key, const char* value) { saveValue(key, std::string(value ? value : "")); }
    int loadValue(const std::string& key, int* value);
    int loadValue(const std::string& key, bool* value);
    int loadValue(const std::string& key, float* value);
    int loadValue(const std::string& key, EncodeNum* value);
    int loadValue(const std::string& key, std::int64_t* value);
    int loadValue(const std::string& key, double* value);
    int loadValue(const std::string& key, std::string* value);
    int getUserFileDefaultAsInt(const std::string& key, int fallback);
    std::string getUserFileDefaultAsString(const std::string& key, const std::string& fallback);

    void saveSet(const std::string& key, const std::set<int>& values);
    int loadSet(const std::string& key, std::set<int>& values);
    void saveVector(const std::string& key, const std::vector<int>& values);
    void saveVector(const std::string& key, const std::vector<float>& values);
    void saveVector(const std::string& key, const std::vector<EncodeNum>& values);
    void saveVector(const std::string& key, const std::vector<std::int64_t>& values);
    void saveVector(const std::string& key, const std::vector<double>& values);
    void saveVector(const std::string& key, const std::vector<std::string>& values);
    int loadVector(const std::string& key, std::vector<int>& values);
    int loadVector(const std::string& key, std::vector<float>& values);
    int loadVector(const std::string& key, std::vector<EncodeNum>& values);
    int loadVector(const std::string& key, std::vector<std::int64_t>& values);
    int loadVector(const std::string& key, std::vector<double>& values);
    int loadVector(const std::string& key, std::vector<std::string>& values);
    void saveMap(const std::string& key, const std::map<int, int>& values);
    void saveMap(const std::string& key, const std::map<int, float>& values);
    void saveMap(const std::string& key, const std::map<int, EncodeNum>& values);
    void saveMap(const std::string& key, const std::map<std::string, int>& values);
    void saveMap(const std::string& key, const std::unordered_map<std::string, int>& values);
    void saveMap(const std::string& key, const std::map<std::string, float>& values);
    void saveMap(const std::string& key, const std::unordered_map<std::string, float>& values);
    void saveMap(const std::string& key, const std::map<std::string, EncodeNum>& values);
    void saveMap(const std::string& key, const std::map<int, std::string>& values);
    void saveMap(const std::string& key, const std::map<std::string, std::string>& values);
    void saveMap(const std::string& key, const std::unordered_map<std::string, std::string>& values);
    int loadMap(const std::string& key, std::map<int, int>& values);
    int loadMap(const std::string& key, std::map<int, float>& values);
    int loadMap(const std::string& key, std::map<int, EncodeNum>& values);
    int loadMap(const std::string& key, std::map<std::string, int>& values);
    int loadMap(const std::string& key, std::unordered_map<std::string, int>& values);
    int loadMap(const std::string& key, std::map<std::string, float>& values);
    int loadMap(const std::string& key, std::unordered_map<std::string, float>& values);
    int loadMap(const std::string& key, std::map<std::string, EncodeNum>& values);
    int loadMap(const std::string& key, std::map<int, std::string>& values);
    int loadMap(const std::string& key, std::map<std::string, std::string>& values);
    int loadMap(const std::string& key, std::unordered_map<std::string, std::string>& values);

    // ---- JSON and value-map helpers ----------------------------------------------------------------
    [[nodiscard]] bool readJsonDocFromEncodeFile(const std::string& path, rapidjson::Document& document, bool withDeviceCode,
                                   bool encoded, bool fromPackage);
    bool getJsonDocFromString(const char* text, rapidjson::Document& document) const;
    bool getJsonMapFromStringByKey(const char* text, rapidjson::Document* document,
                                   const rapidjson::Value** result, ...) const;
    bool convertJsonMapToValueMap(const rapidjson::Value& value, brisk::ValueMap& map) const;
    std::string writeValueMapToJsonString(const brisk::ValueMap& map) const;
    [[nodiscard]] bool writeValueMapToEncodeFile(const std::string& path, const brisk::ValueMap& map, bool withDeviceCode,
                                   bool encoded);
    void saveValueMap(const std::string& key, const brisk::ValueMap& map);
    // The key state; 3 also when the stored text is not a JSON document (the document then holds the
    // parse error).
    int loadJsonDoc(const std::string& key, rapidjson::Document& document);
    std::string readStringFromNonGameResPackFile(const std::string& path) const;

private:
    static ServiceInstance<DataCoder, AtExit::Destroy> _instance;

    DataCoder() = default;
    void _init();

    std::string indexPath() const;
    std::string keyPath(const std::string& key) const;
    // The decoded index text ("" when there is none). A damaged index (not of the "/key/key/" shape) is never
    // written over: it is moved aside as "<index>.damaged-<n>" and rebuilt from the key files, whose
    // names map back to their keys, so the keys stored before stay reachable.
    std::string readIndexText() const;
    static bool isIndexShaped(const std::string& text);
    std::string rebuildIndexFromKeyFiles() const;
    [[nodiscard]] bool writeIndexText(const std::string& text);
    // Reads the key's byte record when its state is 0; otherwise (or when it cannot be read) `record`
    // is empty and the code says why.
    int readKeyRecord(const std::string& key, DataIO& record);
    [[nodiscard]] bool writeKeyRecord(const std::string& key, const void* bytes, std::size_t size);

    enum class ChecksumRead { Ok, Empty, BadLength, BadTrailer };
    ChecksumRead readChecksummedWords(const std::string& name, std::vector<std::uint32_t>& words);
    [[nodiscard]] bool writeChecksummedWords(const std::string& name, const std::vector<std::uint32_t>& words);
    [[nodiscard]] bool saveKeyWords(const std::string& key, const std::vector<std::uint32_t>& words);
    int loadKeyWords(const std::string& key, std::vector<std::uint32_t>& words);

    std::string encodePositional(const std::string& text, std::size_t firstPosition) const;
    std::string decodePositional(const std::string& text) const;
    bool stripDeviceCode(std::string& text) const;

    std::string m_userDataPath;
    std::string m_deviceCode;

    // Streaming writer: a temporary file put in place by the end call.
    std::FILE* m_writer = nullptr;
    std::string m_writerPath;
    std::string m_writerTemporary;
    bool m_writerFailed = false;
    bool m_writeEncode = false;
    bool m_writeWithDeviceCode = false;

    std::FILE* m_reader = nullptr;
    unsigned int m_readerRemaining = 0;
    bool m_readDecode = false;
    bool m_readWithDeviceCode = false;

    unsigned char m_checksum[3] = {0, 0, 0};
    int m_checksumIndex = 0;

    char m_conversionBuffer[kConversionBufferSize] = {};
    signed char m_floatPrecision = 2;
    char m_floatFormat[16] = "%.2f";
};
