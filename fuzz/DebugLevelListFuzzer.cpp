// Feeds an arbitrary "debugLevels.json" to the developer level list: the scene reads the file, shows
// its level names in a scroll list and is scrolled and asked to open entries. The names shown must be
// the string members of the "levels" array, in order; no file may crash the scene or leave it hanging.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzStage.h"
#include "engine/base/JsonReader.h"
#include "engine/input/InputRouter.h"
#include "flow/GameDebugScene.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The names the list must show, read here without the scene's code.
std::vector<std::string> expectedNames(const std::string& text) {
    std::vector<std::string> names;
    rapidjson::Document document;
    if (!brisk::JsonReader::parse(document, text) || !document.IsObject()) return names;
    const auto levels = document.FindMember("levels");
    if (levels == document.MemberEnd() || !levels->value.IsArray()) return names;
    for (const rapidjson::Value& name : levels->value.GetArray()) {
        if (name.IsString()) names.emplace_back(name.GetString(), name.GetStringLength());
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzStage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    writeFixture(fuzzSubfolder("package") + GameDebugScene::kLevelFile, text);
    GameDebugScene* scene = GameDebugScene::create();
    check(scene != nullptr);
    brisk::Stage& stage = brisk::Stage::shared();
    stage.replaceScene(scene);
    stage.runFrame(kFuzzFrameStep);
    check(GameDebugScene::_nameList == expectedNames(text));
    // A drag through the list, then entries asked for by index, those past the end included.
    brisk::InputRouter& router = stage.inputRouter();
    router.handleTouchesBegin({0}, {brisk::Vec2(360.0f, 900.0f)});
    stage.runFrame(kFuzzFrameStep);
    router.handleTouchesMove({0}, {brisk::Vec2(360.0f, 100.0f)});
    stage.runFrame(kFuzzFrameStep);
    router.handleTouchesEnd({0}, {brisk::Vec2(360.0f, 100.0f)});
    for (unsigned index : {0u, 1u, static_cast<unsigned>(GameDebugScene::_nameList.size()), 0xffffffffu}) {
        scene->openLevel(index);
        stage.runFrame(kFuzzFrameStep);
    }
    scene->gotoList();
    stage.runFrame(kFuzzFrameStep);
    endFuzzScene();
    return 0;
}
