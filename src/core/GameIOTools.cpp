/*
 * Turns names into paths in the data root or the package, and on that basis loads sprite sheets,
 * decodes scripts and documents, and keeps the saves. getInstance hands out the one object after
 * initialise has set the data root, made the folders, settled interrupted saves and fetched the
 * device code. Named resources go through getCorrectFilePath, and encoded bytes then go to
 * SecretCodec. Saves take their own path: savePath checks the name, SaveFileFormat converts the
 * document and FileCommit puts the files in place.
 */
#include "core/GameIOTools.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <new>
#include <vector>

#include "core/DataCoder.h"
#include "core/DeviceAnswers.h"
#include "core/FrameListsAhead.h"
#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"
#include "engine/base/Random.h"
#include "engine/platform/FileCommit.h"
#include "engine/platform/Files.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/ImageFrame.h"
#include "engine/render/TextureStore.h"

using brisk::Files;

namespace {

constexpr const char* kScriptFolder = "UIS/";
constexpr const char* kScriptExtension = ".xua";
constexpr const char* kEncodedDocumentExtension = ".xson";
constexpr const char* kPlainDocumentExtension = ".json";
constexpr const char* kCompressedPictureExtension = ".pvr.ccz";
constexpr const char* kPictureExtension = ".png";
constexpr const char* kFrameListExtension = ".plist";
constexpr const char* kFallbackIcon = "Icon/error.pvr.ccz";

// A name that stays one file inside its folder: no separators, not "." or "..".
bool isPlainFileName(const std::string& name) {
    // An embedded terminator would end the path early in a C file call, so the file opened would
    // not be the one whose name was checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The temporary file of a save replaced atomically ("<name>.sav.tmp<pid>"); one is left behind only when
// the process died in the middle of a save.
bool readAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return Files::shared().readBytes(path, bytes);
}

}  // namespace

ServiceInstance<GameIOTools> GameIOTools::_instance;

GameIOTools* GameIOTools::getInstance() {
    return _instance.get([] {
        GameIOTools* created = new (std::nothrow) GameIOTools();
        if (created != nullptr) created->initialise();
        return created;
    });
}

// A pointer kept from an earlier getInstance must not be used after this.
void GameIOTools::destroyInstance() { _instance.destroy(); }

void GameIOTools::initialise() {
    const std::string writable = Files::shared().writablePath();
    // The trailing slash lets the other methods append a relative name directly: "Icon/a.png"
    // becomes "<writable path>Data/Icon/a.png".
    dataRoot_ = writable + kDataFolder + "/";
    createFolder(writable + kDataFolder);  // present from an earlier run: no error
    // Has to follow the creation of "Data", because mkdir makes no missing parents.
    createFolderInDataRoot(kSaveFolder);
    // Saves written together and cut off by a kill are settled before any save is read.
    static_cast<void>(brisk::FileCommit::recover(dataRoot_ + kSaveFolder));
    removeLeftoverTemporaries();
    // Saves are both encoded and decoded with this one value, so it has to be set before the first
    // save is read or written.
    deviceCode_ = DeviceAnswers::usableDeviceCode(DeviceAnswers::device().getDeviceCode());
}

void GameIOTools::removeLeftoverTemporaries() const {
    // Every folder the game writes into: settings in the writable folder, the key store and the web
    // time in its user-data folder, copies and extractions in the data root, the saves.
    const std::string writable = Files::shared().writablePath();
    for (const std::string& folder :
         {writable, writable + DataCoder::kUserDataFolder, dataRoot_, dataRoot_ + kSaveFolder + "/"}) {
        Files::shared().removeLeftoverTemporaries(folder);
    }
}

std::string GameIOTools::getCorrectFilePath(const std::string& name) const {
    if (name.empty()) return std::string();
    if (!Files::isAbsolute(name)) {
        // Checked before the name is joined to the data root, since "../x" appended to it would
        // point outside.
        if (!Files::staysInsideRoot(name)) return std::string();
        std::string inDataRoot = dataRoot_ + name;
        if (Files::shared().exists(inDataRoot)) return inDataRoot;
    }
    // The name comes back as it was given, not as a full path. A caller that needs one fixed
    // spelling, such as a key, passes it through fullPathFor.
    return Files::shared().exists(name) ? name : std::string();
}

int GameIOTools::createFolder(const std::string& path) {
    return ::mkdir(path.c_str(), static_cast<mode_t>(kFolderMode)) == 0 ? 0 : -1;
}

void GameIOTools::createFolderInDataRoot(const std::string& name) const { createFolder(dataRoot_ + name); }

brisk::Texture* GameIOTools::loadFrameRes(const std::string& name) const {
    brisk::Texture* texture = nullptr;
    for (const char* extension : {kCompressedPictureExtension, kPictureExtension}) {
        // A picture that exists but does not load leaves the texture null, so for "hero" a failing
        // "hero.pvr.ccz" is followed by a try of "hero.png". requestFrameRes differs: it stops at
        // the first picture that exists.
        const std::string path = getCorrectFilePath(name + extension);
        if (!path.empty()) texture = brisk::TextureStore::shared().addImage(path);
        if (texture != nullptr) break;
    }
    if (texture == nullptr) return nullptr;
    const std::string frames = getCorrectFilePath(name + kFrameListExtension);
    if (frames.empty()) return texture;
    // The texture is still of use without its frame list; the catalog has said what was wrong with it.
    brisk::FrameCatalog& catalog = brisk::FrameCatalog::shared();
    // requestFrameRes asks for the list under this same full path. If the two built the key
    // differently, the list already parsed would not be found and the file would be read again.
    const std::string key = Files::shared().fullPathFor(frames);
    if (const brisk::ValueMap* list = FrameListsAhead::find(key))
        static_cast<void>(catalog.addAtlas(*list, texture, key));
    else
        static_cast<void>(catalog.addAtlas(frames, texture));
    return texture;
}

brisk::Retained<brisk::TextureRequest> GameIOTools::requestFrameRes(const std::string& name) const {
    for (const char* extension : {kCompressedPictureExtension, kPictureExtension}) {
        const std::string path = getCorrectFilePath(name + extension);
        if (path.empty()) continue;
        brisk::Retained<brisk::TextureRequest> picture = brisk::TextureStore::shared().requestImage(path);
        const std::string frames = Files::shared().fullPathFor(getCorrectFilePath(name + kFrameListExtension));
        // The list is requested only once a picture has been found, because frames are of no use
        // without a texture to bind them to.
        if (!frames.empty()) FrameListsAhead::request(frames);
        return picture;
    }
    return {};
}

void GameIOTools::releaseFrameRes(const std::string& name) const {
    const std::string frames = getCorrectFilePath(name + kFrameListExtension);
    if (!frames.empty()) brisk::FrameCatalog::shared().removeAtlas(frames);
}

brisk::ImageFrame* GameIOTools::getIconSpriteFrame(const std::string& name) const {
    std::string path = getCorrectFilePath(name + kCompressedPictureExtension);
    if (path.empty()) path = getCorrectFilePath(name + kPictureExtension);
    // The fallback is chosen by existence, before anything is loaded.
    if (path.empty()) path = getCorrectFilePath(kFallbackIcon);
    brisk::Texture* texture = path.empty() ? nullptr : brisk::TextureStore::shared().addImage(path);
    return texture == nullptr ? nullptr : brisk::ImageFrame::create(texture);
}

unsigned char GameIOTools::getCodedByte(unsigned char b) { return SecretCodec::codedByte(b); }

unsigned char GameIOTools::getUncodedByte(unsigned char b) { return SecretCodec::uncodedByte(b); }

void GameIOTools::readSecretFromDataBuffer(std::string& out, const unsigned char* data, long size) {
    out.clear();
    // The size is signed, so zero and negative values are turned away before the cast, where -1
    // would become an enormous length.
    if (data == nullptr || size <= 0) return;
    SecretCodec::decodeChained(data, static_cast<std::size_t>(size), out);
}

void GameIOTools::readSecretFromFullPath(std::string& out, const std::string& path) {
    out.clear();
    std::vector<std::uint8_t> bytes;
    // A relative path is refused here because the read below would search the package for it too.
    if (!Files::isAbsolute(path) || !readAll(path, bytes)) return;
    SecretCodec::decodeChained(bytes.data(), bytes.size(), out);
}

bool GameIOTools::writeSecretToFullPath(const std::string& text, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // A fresh seed is drawn for each write, so the same text can give different bytes. Comparing
    // two files does not tell whether their texts differ.
    SecretCodec::encodeChained(text, static_cast<unsigned char>(brisk::Random::integer(0, 255)), bytes);
    return Files::shared().writeBytes(path, bytes.data(), bytes.size());
}

bool GameIOTools::readSecretScript(std::string& out, const std::string& name) const {
    std::string relative = name;
    for (char& c : relative)
        if (c == '.') c = '/';  // each dot of a script name stands for a sub-folder, so none can climb
    // The script "shop.Main" is read from "UIS/shop/Main.xua" under the data root. The path is
    // built without getCorrectFilePath, so a script held only by the package is not found.
    readSecretFromFullPath(out, dataRoot_ + kScriptFolder + relative + kScriptExtension);
    return !out.empty();
}

void GameIOTools::readJsonBuffer(std::string& out, const std::string& name) const {
    out.clear();
    std::string path = getCorrectFilePath(name + kEncodedDocumentExtension);
    if (!path.empty()) {
        std::vector<std::uint8_t> bytes;
        if (readAll(path, bytes)) SecretCodec::decodeChained(bytes.data(), bytes.size(), out);
        // Leaves even when the encoded file could not be read: the text is then empty, and the
        // plain document is not tried in its place.
        return;
    }
    path = getCorrectFilePath(name + kPlainDocumentExtension);
    if (!path.empty()) out = Files::shared().readText(path);
}

bool GameIOTools::zipSecretToFullPath(const std::string& text, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // Compression finishes in memory first, so a failure here returns before the file is touched.
    if (!SecretCodec::compress(text, bytes)) return false;
    return Files::shared().writeBytes(path, bytes.data(), bytes.size());
}

void GameIOTools::unzipSecretFromFullPath(std::string& out, const std::string& path) {
    out.clear();
    std::vector<std::uint8_t> bytes;
    if (!readAll(path, bytes)) return;
    SecretCodec::decompress(bytes.data(), bytes.size(), out);
}

void GameIOTools::unzipSecretFromBytes(std::string& out, const unsigned char* data, long size) {
    out.clear();
    if (data == nullptr || size <= 0) return;
    SecretCodec::decompress(data, static_cast<std::size_t>(size), out);
}

void GameIOTools::unzipSecretFromPath(std::string& out, const std::string& name) const {
    const std::string path = getCorrectFilePath(name);
    // Returns before the output is cleared, so a caller that reuses a string must empty it
    // beforehand to notice a name that was not found.
    if (path.empty()) return;
    std::vector<std::uint8_t> bytes;
    // The result can be ignored: if no bytes arrive, the size is 0 and unzipSecretFromBytes clears
    // the text and stops.
    readAll(path, bytes);
    unzipSecretFromBytes(out, bytes.data(), static_cast<long>(bytes.size()));
}

std::string GameIOTools::savePath(const std::string& name) const {
    // "Level" gives "UserData/Level.sav" under the data root, while "", ".." and "a/b" give an
    // empty path, which the save methods take as a refusal.
    if (!isPlainFileName(name)) return std::string();
    return dataRoot_ + kSaveFolder + "/" + name + kSaveExtension;
}

bool GameIOTools::writeSavingData(const std::string& name, rapidjson::Document& doc) const {
    // A single save is a batch of one, so both forms share the same checks and the same commit.
    return writeSavingData({{name, &doc}});
}

bool GameIOTools::writeSavingData(const std::vector<std::pair<std::string, rapidjson::Document*>>& documents) const {
    // The batch only gathers files until commit is called, so a refusal at the second document
    // also keeps the first from being written.
    brisk::FileCommit commit(dataRoot_ + kSaveFolder);
    for (const auto& document : documents) {
        // Used only as a check of the name; the batch already knows the folder and takes the bare
        // file name.
        if (savePath(document.first).empty()) return false;
        std::vector<std::uint8_t> bytes;
        // Works on the caller's own document through the pointer, which must not be null, and the
        // entry that the writer appends goes into that document.
        if (!SaveFileFormat::encode(*document.second, deviceCode_, bytes)) return false;
        commit.add(document.first + kSaveExtension, std::move(bytes));
    }
    return commit.commit();
}

bool GameIOTools::readSavingData(const std::string& name, rapidjson::Document& doc) const {
    const std::string path = savePath(name);
    // A refused name or a missing file ends here, before the document is handed to the decoder.
    if (path.empty() || !Files::shared().exists(path)) return false;
    std::vector<std::uint8_t> bytes;
    if (!readAll(path, bytes)) return false;
    // The decoder gets the same device code that the writer used, and a save carrying another code
    // gives false.
    return SaveFileFormat::decode(bytes.data(), bytes.size(), deviceCode_, doc);
}
