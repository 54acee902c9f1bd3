// Drives touch, key and tilt input made of arbitrary bytes through the input router into a running home
// scene (level carousel, tab bar and the pages they open) or a running gameplay view of a sample level,
// on the generated package and the offscreen GL context, as the host would hand it in. The first byte
// picks the scene and the first-play flag; then each record of 10 bytes is one event: its kind, a finger
// (0 to 3) and two raw 32-bit floats (any bits: huge, infinite, not a number) as the view point or the
// tilt; a frame record runs one frame of up to 1/15 s. No input may crash, hang or leave the stage
// unusable: after the records the scene is replaced and the next input starts from a fresh one.
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "FuzzStage.h"
#include "data/UserPropertyData.h"
#include "engine/input/InputRouter.h"
#include "menu/GameMenuScene.h"
#include "world/GamePlayView.h"

namespace {

constexpr float kStep = kFuzzFrameStep;
constexpr std::size_t kRecord = 10;
constexpr std::size_t kMaxRecords = 400;

float rawFloat(const std::uint8_t* bytes) {
    float value = 0.0f;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

brisk::Scene* gameplayScene() {
    brisk::Scene* scene = brisk::Scene::create();
    // As the gameplay scene does: the shared animations of monsters and foods run in a hidden holder.
    brisk::Node* holder = brisk::Node::create();
    scene->addChild(holder, -1);
    GamePlayCache::getInstance()->clearAnimationCopy(holder);
    brisk::Node* camera = brisk::Node::create();
    camera->setPosition(360.0f, 640.0f);
    scene->addChild(camera);
    if (GamePlayView* view = GamePlayView::create("level_01")) {
        camera->addChild(view);
        view->scheduleUpdate();
    }
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startFuzzStage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    brisk::Stage& stage = brisk::Stage::shared();
    brisk::InputRouter& router = stage.inputRouter();
    UserPropertyData::getInstance()->firstPlay = (data[0] & 2) != 0;
    stage.replaceScene((data[0] & 1) != 0 ? gameplayScene() : GameMenuScene::create());
    stage.runFrame(kStep);

    const std::size_t records = std::min((size - 1) / kRecord, kMaxRecords);
    for (std::size_t r = 0; r < records; ++r) {
        const std::uint8_t* record = data + 1 + r * kRecord;
        const int finger = record[1] & 3;
        const brisk::Vec2 point(rawFloat(record + 2), rawFloat(record + 6));
        switch (record[0] % 9) {
            case 0: router.handleTouchesBegin({finger}, {point}); break;
            case 1:
            case 2: router.handleTouchesMove({finger}, {point}); break;
            case 3: router.handleTouchesEnd({finger}, {point}); break;
            case 4: router.handleTouchesCancel({finger}, {point}); break;
            case 5: router.handleKey(static_cast<brisk::KeyCode>(record[1]), (record[2] & 1) != 0); break;
            case 6: {
                router.setAccelerometerEnabled(true);
                brisk::Acceleration sample;
                sample.x = point.x;
                sample.y = point.y;
                sample.z = static_cast<double>(record[1]) - 128.0;
                router.handleAcceleration(sample);
                break;
            }
            default: {
                // A frame of 1/60 s up to 1/15 s; a run of them lets flings, snaps and pages play out.
                stage.runFrame(kStep * static_cast<float>(1 + (record[1] & 3)));
                break;
            }
        }
    }
    // Every finger up, then a fresh empty scene: nothing of this input reaches the next one.
    for (int finger = 0; finger < 4; ++finger) router.handleTouchesCancel({finger}, {brisk::Vec2(0.0f, 0.0f)});
    endFuzzScene();
    return 0;
}
