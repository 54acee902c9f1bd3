#pragma once

#include <rapidjson/document.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ServiceInstance.h"
#include "engine/base/Counted.h"

namespace brisk {
class Node;
}

namespace brisk {
class ImageFrame;
class Texture;
class TextureRequest;
}  // namespace brisk

// The game's file layer: one process-wide object that knows the writable data root
// ("<writable path>Data/") and this device's code, resolves names first against the data root and then
// against the package, reads and writes the game's own encodings (SecretCodec) and keeps the
// device-bound save files ("UserData/<name>.sav", SaveFileFormat).
//
// Every writer replaces its file atomically (a temporary file in the same folder, synced, then renamed),
// so a crash or a full disk in the middle of a write leaves the previous file whole. Readers empty their
// output first and give an empty text (or false) for anything missing or damaged.
// GL thread only.
class GameIOTools {
public:
    static constexpr const char* kDataFolder = "Data";
    static constexpr const char* kSaveFolder = "UserData";
    static constexpr const char* kSaveExtension = ".sav";
    static constexpr unsigned kFolderMode = 0700;

    // Created on the first call: sets the data root, creates "Data" and "Data/UserData" (finishing or
    // rolling back saves written together that a crash cut off, and removing the temporary files of
    // single saves cut off), and reads the device code from SystemManager (DeviceAnswers). Null
    // only when memory runs out.
    static GameIOTools* getInstance();
    // Destroys the instance; the next getInstance makes a fresh one.
    static void destroyInstance();
    // The same, spelled so by the game's callers.
    static void destoryInstance() { destroyInstance(); }
    static ServiceInstance<GameIOTools> _instance;

    const std::string& getDataRootPath() const { return dataRoot_; }
    const std::string& getDeviceCode() const { return deviceCode_; }

    // The path to open for `name`: the data-root path when the data root holds it, else `name` itself
    // when the package holds it, else "". A relative name that climbs out of its folder is found nowhere.
    std::string getCorrectFilePath(const std::string& name) const;

    // One folder, mode 0700, no missing parents: 0 on success, -1 on failure (also when it exists).
    static int createFolder(const std::string& path);
    void createFolderInDataRoot(const std::string& name) const;

    // Sprite sheets: a texture ("<name>.pvr.ccz", else "<name>.png") in the engine's texture store and
    // the frames of "<name>.plist" bound to it in the frame catalog. Returns the texture, or null when
    // neither picture loads (then nothing is registered); a sheet without its ".plist" registers no frames.
    // A frame list read ahead (FrameListsAhead) is taken as it was parsed.
    brisk::Texture* loadFrameRes(const std::string& name) const;
    // The picture of a sprite sheet asked for ahead of loadFrameRes (decoded on the worker threads, see
    // brisk::TextureStore::requestImage), and its frame list read ahead (FrameListsAhead); null when
    // neither picture exists.
    brisk::Retained<brisk::TextureRequest> requestFrameRes(const std::string& name) const;
    // Removes the frames listed in "<name>.plist" from the catalog; the texture stays.
    void releaseFrameRes(const std::string& name) const;
    // A new frame (autoreleased) covering the whole picture "<name>.pvr.ccz" or "<name>.png", else the
    // fallback icon "Icon/error.pvr.ccz"; null when not even that loads.
    brisk::ImageFrame* getIconSpriteFrame(const std::string& name) const;

    // Substitution table of both encodings.
    static unsigned char getCodedByte(unsigned char b);
    static unsigned char getUncodedByte(unsigned char b);

    // Chained text encoding (".xson" documents, ".xua" scripts).
    static void readSecretFromDataBuffer(std::string& out, const unsigned char* data, long size);
    // `path` is a full path; the package is not searched.
    static void readSecretFromFullPath(std::string& out, const std::string& path);
    // Writes a random seed and the encoded text; false when the file cannot be written.
    [[nodiscard]] static bool writeSecretToFullPath(const std::string& text, const std::string& path);
    // Reads data root + "UIS/" + name with each '.' as a folder + ".xua"; true when the text is not empty.
    [[nodiscard]] bool readSecretScript(std::string& out, const std::string& name) const;

    // A JSON document stored encoded ("<name>.xson") or plain ("<name>.json"); the encoded one wins.
    // Empty when neither exists.
    void readJsonBuffer(std::string& out, const std::string& name) const;

    // Compressed encoding (level files ".res", save files). The writer reports false when compression
    // or the write fails, and then leaves the previous file as it was.
    [[nodiscard]] static bool zipSecretToFullPath(const std::string& text, const std::string& path);
    // A relative path is searched in the package too. Empty text for a missing or damaged file.
    static void unzipSecretFromFullPath(std::string& out, const std::string& path);
    static void unzipSecretFromBytes(std::string& out, const unsigned char* data, long size);
    // Resolves `name` with getCorrectFilePath; a name found nowhere leaves `out` as it was.
    void unzipSecretFromPath(std::string& out, const std::string& name) const;

    // Save files. `name` is a plain file name ("Level", "Property"). The writer appends "user device"
    // to the document and replaces the file atomically; false (old file kept) on any failure.
    [[nodiscard]] bool writeSavingData(const std::string& name, rapidjson::Document& doc) const;
    // Several saves (name, document) written as one change (brisk::FileCommit): after a kill at any
    // point the next start finds all of them new or all of them old. False (nothing written) when a
    // name or a document is refused.
    [[nodiscard]] bool writeSavingData(const std::vector<std::pair<std::string, rapidjson::Document*>>& documents) const;
    // True when the save exists, inflates, parses as a non-empty object and carries this device's code.
    // A missing file leaves `doc` untouched. Never changes the file.
    [[nodiscard]] bool readSavingData(const std::string& name, rapidjson::Document& doc) const;
    // Where the save of `name` lives ("" for a name that is not a plain file name).
    std::string savePath(const std::string& name) const;

    // ---- File and folder utilities (GameIOToolsFolders.cpp) -------------------------------------------
    // Folder removal never follows symbolic links: a link is removed as a file. 0 or -1 (DirDelete).
    static int removeFolder(const std::string& path);
    void removeFolderInDataRoot(const std::string& name) const;
    // The parent-folder prefixes of `path`, shortest first ("a/b/c" gives "a" and "a/b").
    void getFoldersFromPath(const std::string& path, std::vector<std::string>& out) const;
    // Spelled so by the game's callers: creates each parent prefix of `path` under the data root.
    void cheateAllNeededFolders(const std::string& path) const;
    // Extracts data root + `zipName` into data root + `folder` (ending in '/'), then deletes the archive.
    // An archive name or folder that climbs out of the data root, and entries with absolute names, ".."
    // components or names too long for an entry name are refused before anything is written; false
    // then, and the archive is kept. An entry inflating beyond `kMaxUnzipEntryBytes`, or all of them
    // beyond `kMaxUnzipTotalBytes`, stops the extraction: what it wrote is removed, false.
    static constexpr std::uint64_t kMaxUnzipEntryBytes = std::uint64_t{32} << 20;
    static constexpr std::uint64_t kMaxUnzipTotalBytes = std::uint64_t{64} << 20;
    [[nodiscard]] bool unzipFile(const std::string& zipName, const std::string& folder, const std::string& password) const;
    // Copies `from` to `to` and removes `from` only once the copy is complete and flushed.
    [[nodiscard]] bool moveFile(const std::string& from, const std::string& to) const;
    // Reads `from` (the package is searched too) into data root + `toName`; true when bytes were written.
    [[nodiscard]] bool copyFileToDataRoot(const std::string& from, const std::string& toName) const;
    static void readBufferFromFullPath(std::string& out, const std::string& path);
    static void writeBufferToFullPath(const std::string& bytes, const std::string& path);
    static bool isCharInStr(char c, const std::string& text);
    // Splits at `flag`, dropping characters of `ignored` and empty pieces.
    static void cutStringByFlag(const std::string& text, std::vector<std::string>& out, char flag,
                                const std::string& ignored);
    // Random symbols then the wall-clock milliseconds in base 36 (0-9, A-Z), most significant first.
    std::string createIdentifyCode(unsigned int length) const;
    // Clears the subtree below `node`, deepest first; a null node is ignored.
    static void loopClearChild(brisk::Node* node);
    // Forwards to the host activity's static "logEvent" when the host has one.
    void logEvent(const std::string& name) const;
    // Lists nothing: `out` is left as it was.
    static void findFiles(std::string folder, std::vector<std::string>& out);
    static constexpr const char* kHostActivityClass = "brisk/host/Host";

private:
    GameIOTools() = default;
    void initialise();
    void removeLeftoverTemporaries() const;

    std::string deviceCode_;
    std::string dataRoot_;
};
