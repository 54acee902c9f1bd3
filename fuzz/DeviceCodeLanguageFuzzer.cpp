// Feeds arbitrary device codes and language tags as a host could answer them. The first byte is the
// length of the device code that follows; the rest is the language tag.
// - The code taken (DeviceAnswers::usableDeviceCode) is the host's own only when it is a short plain
//   name, and otherwise the fallback; a save stamped with it reads back with it and with no other code.
//   The save format itself holds any code.
// - The tag taken as a folder name is a plain name or "eng"; the text service's language is a plain
//   tag or the empty language, so its text folder and resource names stay "text/<tag>/", "lang_<tag>/"
//   or "lang/" in the package, and a text read by id comes only from the package's text folders.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "core/LanguageManager.h"
#include "core/SaveFileFormat.h"
#include "core/DeviceAnswers.h"

namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

void checkSaveRoundTrip(const std::string& code) {
    rapidjson::Document document;
    document.Parse(R"({"level":3,"stars":[1,2]})");
    std::vector<std::uint8_t> bytes;
    FUZZ_CHECK(SaveFileFormat::encode(document, code, bytes));
    rapidjson::Document read;
    FUZZ_CHECK(SaveFileFormat::decode(bytes.data(), bytes.size(), code, read));
    FUZZ_CHECK(read.IsObject() && read.HasMember("level") && read["level"].GetInt() == 3);
    rapidjson::Document other;
    FUZZ_CHECK(!SaveFileFormat::decode(bytes.data(), bytes.size(), code + "x", other));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brisk::setLogToStderr(false);
    useFuzzFolderForFiles();
    const std::string package = fuzzSubfolder("package");
    writeFixture(package + "text/hello.atx", "common");
    writeFixture(package + "text/pt/hello.atx", "pt");
    writeFixture(package + "text/de_AT/hello.atx", "de_AT");
    writeFixture(package + "lang/title.png", "common");
    writeFixture(package + "lang_pt/title.png", "pt");
    // Package files no language may reach.
    writeFixture(package + "secret/hello.atx", "secret");
    writeFixture(package + "lang_pt/x/title.png", "secret");
    writeFixture(fuzzSubfolder("writable") + "hello.atx", "secret");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t codeLength = std::min<std::size_t>(data[0], size - 1);
    const std::string code(reinterpret_cast<const char*>(data) + 1, codeLength);
    const std::string tag(reinterpret_cast<const char*>(data) + 1 + codeLength, size - 1 - codeLength);

    const std::string taken = DeviceAnswers::usableDeviceCode(code);
    if (taken != DeviceAnswers::kFallbackDeviceCode) {
        FUZZ_CHECK(taken == code && DeviceAnswers::isPlainName(code, DeviceAnswers::kMaxDeviceCodeLength));
    }
    FUZZ_CHECK(DeviceAnswers::isPlainName(taken, DeviceAnswers::kMaxDeviceCodeLength));
    checkSaveRoundTrip(taken);
    checkSaveRoundTrip(code);

    const std::string folder = DeviceAnswers::usableLanguageTag(tag);
    FUZZ_CHECK(folder == tag || folder == DeviceAnswers::kDefaultLanguage);
    FUZZ_CHECK(DeviceAnswers::isPlainName(folder, DeviceAnswers::kMaxLanguageTagLength));

    LanguageManager* languages = LanguageManager::getInstance();
    for (int smartly = 0; smartly < 2; ++smartly) {
        if (smartly != 0) {
            languages->setLanguageSmartly(tag);
        } else {
            languages->setLanguage(tag);
        }
        const std::string& language = languages->getNowUseLanuage();
        FUZZ_CHECK(language.empty() || DeviceAnswers::isPlainName(language, DeviceAnswers::kMaxLanguageTagLength));
        FUZZ_CHECK(languages->getNowUseTextDir() == (language.empty() ? "text/" : "text/" + language + "/"));
        const std::string text = languages->getStringByTextID("hello");
        FUZZ_CHECK(text == "common" || text == "pt" || text == "de_AT" || text.empty());
        const std::string resource = languages->getLanguageResource("title", ".png");
        FUZZ_CHECK(resource == "title" || resource == "lang/title" || resource == "lang_" + language + "/title");
        FUZZ_CHECK(!startsWith(resource, "lang_pt/x"));
    }
    return 0;
}
