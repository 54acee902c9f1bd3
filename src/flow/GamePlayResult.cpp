// The level-start and result page: construction, frame, top views, the level-start view and the start.
#include "flow/GamePlayResult.h"

#include <cmath>
#include <cstdio>

#include "data/UserPropertyData.h"
#include "engine/base/KeepAlive.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Tween.h"
#include "engine/input/TouchListener.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "flow/OverlayPage.h"
#include "platform/SdkScreenRecorder.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ItemProgressBar.h"
#include "ui/ItemProgressCircle.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

using namespace brisk;

// Stays null until the first page is built, and also if the canvas can't be created, so every use
// checks it first.
RenderCanvas* GamePlayResult::_catch_self_render = nullptr;

namespace {

// Seconds for one swing. The dim fade, the frame's slide and both halves of the clock turn share
// it, so they stay in step.
constexpr float kSwing = 0.4f;
// Out of 255, so the scene behind the page is darkened by a little over a quarter.
constexpr std::uint8_t kDimOpacity = 71;
// Seconds between the start of the count-up and the end of the screen recording, so the recording
// still catches the numbers running.
constexpr float kRecordingWait = 2.0f;
const Rgba8 kAllCollected(255, 191, 31, 255);
const Rgba8 kSomeMissing(255, 31, 31, 255);

// Returns null when the label can't be made, and callers keep that null and test it later. The
// text starts empty, so callers fill it in afterwards.
SmartLabel* addLabel(Node* parent, const char* style, const Vec2& anchor, const Vec2& position) {
    SmartLabel* label = SmartLabel::create(style, "");
    if (label == nullptr) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

}  // namespace

GamePlayResult* GamePlayResult::create() { return createInitialised<GamePlayResult>(); }

// The canvas is made once, at whole-pixel size, and reused by later pages. If creation fails it
// stays null and the next page tries again.
GamePlayResult::GamePlayResult() {
    if (_catch_self_render == nullptr) {
        const Size visible = Stage::shared().visibleSize();
        _catch_self_render =
            RenderCanvas::create(std::trunc(visible.width), std::trunc(visible.height), PixelFormat::RGBA4444);
        // Drawn once when the start is tapped and shown while the level starts.
        if (_catch_self_render != nullptr) _catch_self_render->setKeepsContent(true);
    }
    // Every page takes a reference and none gives it back: the snapshot canvas lives for the process.
    if (_catch_self_render != nullptr) _catch_self_render->retain();
}

GamePlayResult::~GamePlayResult() = default;

void GamePlayResult::onExit() {
    OverlayPage::removeTouchBlocker(touchBlocker);
    Node::onExit();
}

// The order matters: showResult fades dimLayer and copies the touchBlocker pointer into its
// release step, so both must be in place before it runs. At -10 the dim layer lies behind the
// frame, which is added at -1.
bool GamePlayResult::init() {
    if (!Node::init()) return false;
    const Size visible = Stage::shared().visibleSize();
    dimLayer = ColorLayer::create(Rgba8::black(), visible.width, visible.height);
    if (dimLayer != nullptr) {
        addChild(dimLayer, -10);
        dimLayer->setOpacity(0);
    }
    touchBlocker = OverlayPage::addTouchBlocker(this);
    showResult();
    return true;
}

// Builds the frame one screen width to the left, fills it from gameResult, then swings it in. A
// finished play shows the status with the failed or clear view, so progress 99 is failed and 100
// is clear. Without a play, the ball count decides: zero gives the recovery clock and the poor
// view, and any other value, negative included, gives the start view.
void GamePlayResult::showResult() {
    const Size visible = Stage::shared().visibleSize();
    const float height = visible.height;
    if (dimLayer != nullptr) {
        dimLayer->stopAllActions();
        dimLayer->runAction(Tween::fadeTo(kSwing, kDimOpacity));
    }
    frameNode = Node::create();
    frameNode->setPosition(-visible.width, 0);
    addChild(frameNode, -1);
    bottomHolder = Node::create();
    frameNode->addChild(bottomHolder);
    topHolder = Node::create();
    topHolder->setPositionX(visible.width / 2);
    frameNode->addChild(topHolder);

    if (ItemButtonLight* menu = ItemButtonLight::create("ui/global/btn_menu.png")) {
        menu->setPosition(48, height - 48);
        menu->setReleasedCallback([this] { doExit(); });
        frameNode->addChild(menu);
    }
    OverlayPage::addShiningIcon(frameNode, nullptr, "ui/gameplay/clear/icon_shield.png", Vec2(174, height - 48));
    shieldLabel = addLabel(frameNode, "ui_result_item_num_1", Vec2(0.0f, 0.5f), Vec2(212, height - 56));
    updateItems();

    const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
    if (result.played) {
        viewTopGameStatus();
        if (result.progress <= 99)
            viewBottomFailed();
        else
            viewBottomClear();
    } else if (UserPropertyData::getInstance()->ball.getValue() != 0) {
        viewTopGameStatus();
        viewBottomStart();
    } else {
        viewTopBallTimer();
        viewBottomPoor();
    }

    // A local copy lets the release step work without capturing the page.
    TouchListener* blocker = touchBlocker;
    auto release = [blocker] {
        if (blocker != nullptr) blocker->setEnabled(false);
    };
    // The count-up begins after the slide, so the numbers don't run while the frame is still
    // moving.
    Instant* countUp = Instant::call([this] { runResultView(); });
    // While recording, the blocker is released only after the recorder has finished, about 2.4
    // seconds after the page appears (0.4 sliding, 2.0 waiting). Otherwise it is released right
    // after the slide.
    if (SdkScreenRecorder::getInstance()->isRecording()) {
        frameNode->runAction(Sequence::create({Ease::sineOut(Tween::moveTo(kSwing, Vec2(0, 0))), countUp,
                                               Delay::create(kRecordingWait),
                                               Instant::call([] { SdkScreenRecorder::getInstance()->finishRecorder(); }),
                                               Instant::call(release)}));
    } else {
        frameNode->runAction(
            Sequence::create({Ease::sineOut(Tween::moveTo(kSwing, Vec2(0, 0))), countUp, Instant::call(release)}));
    }
    // The tween is relative, so the start angle has to match it: from -60 it adds 60 and the frame
    // lands flat just as the slide ends.
    frameNode->setRotation3D({0.0f, -60.0f, 0.0f});
    frameNode->runAction(Ease::sineOut(Tween::rotateBy(kSwing, Vec3{0.0f, 60.0f, 0.0f})));
}

// Reads the stored count again on each call, so it must run after the count has changed. A
// negative count is shown as "#" instead of a number.
void GamePlayResult::updateItems() {
    if (shieldLabel == nullptr) return;
    const int shields = UserPropertyData::getInstance()->shield.getValue();
    if (shields < 0)
        shieldLabel->setString("#");
    else
        shieldLabel->viewNumber(shields, "");
}

// Fills topHolder with the bar, percentage and collection count, for a new page or in place of the
// clock. The clock pointers are cleared because their nodes go with the old children, and
// ballTimerStep tests them for null before use.
void GamePlayResult::viewTopGameStatus() {
    const float height = Stage::shared().visibleSize().height;
    clockCircle = nullptr;
    clockLabel = nullptr;
    clockPointer = nullptr;
    topHolder->removeAllChildren(true);

    progressBar = ItemProgressBar::create("ui/gameplay/clear/progress_p.png", "ui/gameplay/clear/progress_b.png");
    if (progressBar != nullptr) {
        // Bar and percentage start at zero here, and runResultView later moves them to the real
        // result.
        progressBar->setProgress(0);
        progressBar->setPosition(0, height - 480);
        topHolder->addChild(progressBar);
    }
    percentLabel = addLabel(topHolder, "ui_result_progress", Vec2(0.5f, 0.0f), Vec2(0, height - 456));
    if (percentLabel != nullptr) percentLabel->viewNumber(0, "%");
    OverlayPage::addShiningIcon(topHolder, nullptr, "ui/global/icon_collection.png", Vec2(0, height - 596));

    const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
    collectionLabel = addLabel(topHolder, "ui_result_item_num_0", Vec2(1.0f, 0.5f), Vec2(0, height - 676));
    SmartLabel* totalLabel = SmartLabel::create("ui_result_item_num_0", "");
    if (collectionLabel == nullptr || totalLabel == nullptr) return;
    // The real count is set first only so that its width can be measured below. The label goes
    // back to 0 at the end, ready for the count-up.
    collectionLabel->viewNumber(result.collected, "");
    totalLabel->setAnchorPoint({0.0f, 0.5f});
    totalLabel->setPositionY(height - 676);
    // A level with nothing to collect shows "-/-" and keeps the default colour.
    if (result.total < 1) {
        collectionLabel->setString("-");
        totalLabel->setString("/-");
    } else {
        // The "all collected" colour needs at least one item and none missing: 3 of 3 gets it, 2
        // of 3 gets the other colour.
        const bool all = result.collected >= 1 && result.collected >= result.total;
        collectionLabel->setTextColor(all ? kAllCollected : kSomeMissing);
        totalLabel->setString("/" + std::to_string(result.total));
    }
    topHolder->addChild(totalLabel);
    // The first label is anchored at its right edge and the second at its left, so both take the
    // same x and meet there. With widths 60 and 40 the seam is at 60 - 50 = 10, the text runs from
    // -50 to 50, and the pair is centred.
    const float w1 = collectionLabel->contentSize().width;
    const float w2 = totalLabel->contentSize().width;
    collectionLabel->setPositionX(w1 - (w1 + w2) / 2);
    totalLabel->setPositionX(w1 - (w1 + w2) / 2);
    // Skipped when there is no total, so that the dash set above stays.
    if (result.total > 0) collectionLabel->viewNumber(0, "");
}

// Runs the bar and numbers from zero to the result, at a steady rate and not for a fixed time.
// Progress 50 takes 0.8 seconds and fills the bar to 0.5; progress 100 takes 1.6. With the clock
// on top, progressBar and collectionLabel are null and nothing happens.
void GamePlayResult::runResultView() {
    const GamePlayScene::GameResult& result = GamePlayScene::gameResult;
    if (progressBar != nullptr) {
        const int p = result.progress;
        const float seconds = static_cast<float>(p) * 0.016f;
        progressBar->runProgressTo(seconds, static_cast<float>(p) * 0.01f);
        // Tested inside the progressBar check because viewTopBallTimer clears progressBar but
        // leaves percentLabel as it was.
        if (percentLabel != nullptr) percentLabel->runNumberView(0, p, seconds, "%");
    }
    // About thirty items a second. A count of zero needs no run, since the label already shows its
    // final text.
    if (collectionLabel != nullptr && result.collected != 0) {
        const int c = result.collected;
        collectionLabel->runNumberView(0, c, static_cast<float>(c) * 0.0333333f, "");
    }
}

// Swaps the status for the recovery clock. The status pointers are cleared before their nodes are
// removed, which makes runResultView do nothing while the clock is up.
void GamePlayResult::viewTopBallTimer() {
    const float height = Stage::shared().visibleSize().height;
    progressBar = nullptr;
    collectionLabel = nullptr;
    topHolder->removeAllChildren(true);

    const Vec2 centre(0, height - 384);
    struct Mark {
        int seconds;
        Vec2 anchor;
        Vec2 offset;
    };
    // Seconds left, set clockwise around a dial where a full turn is 120: 30 at the right, 60
    // below, 90 at the left and 120 on top. Each anchor faces the centre, so the numbers grow
    // outwards.
    const Mark marks[] = {{30, {0.0f, 0.5f}, {174, 0}},
                          {60, {0.5f, 1.0f}, {0, -166}},
                          {90, {1.0f, 0.5f}, {-174, 0}},
                          {120, {0.5f, 0.0f}, {0, 166}}};
    for (const Mark& mark : marks) {
        if (SmartLabel* label = addLabel(topHolder, "ui_clock_num_0", mark.anchor, centre + mark.offset))
            label->viewNumber(mark.seconds, "");
    }
    clockCircle = ItemProgressCircle::create("ui/gameplay/cold_clock_p.png", "ui/gameplay/cold_clock_b.png");
    if (clockCircle != nullptr) {
        clockCircle->setRotationSkewY(180);
        clockCircle->setPosition(centre);
        topHolder->addChild(clockCircle);
    }
    clockPointer = ShiningSprite::create("ui/gameplay/cold_clock_pointer.png");
    if (clockPointer != nullptr) {
        clockPointer->setPosition(centre);
        topHolder->addChild(clockPointer);
    }
    if (SmartLabel* caption = SmartLabel::create("ui_recharge_ball_0", "ball_recharge")) {
        caption->setAnchorPoint({0.0f, 0.5f});
        caption->setPosition(-144, height - 668);
        topHolder->addChild(caption);
    }
    clockLabel = addLabel(topHolder, "ui_recharge_ball_1", Vec2(0.0f, 0.5f), Vec2(72, height - 668));

    // The direct call sets the dial and digits before the first scheduled step comes round.
    ballTimerStep(0);
    schedule(&GamePlayResult::ballTimerStep);
}

// Turns the remaining time into dial and digits. With 30 seconds left, turn is 0.25, the pointer
// stands at 90 degrees on the 30 mark, the circle is at 0.75 and the text is "30.00".
void GamePlayResult::ballTimerStep(float) {
    const float rest = UserPropertyData::getInstance()->getRestBallTime();
    float turn = rest / 120.0f;
    int hundredths = static_cast<int>(rest * 100.0f);
    // Time has run out once the rest is below zero. The step unschedules itself, the start button
    // replaces the poor view at once, and the clock turns edge-on before ballTimerFinish swaps the
    // top.
    if (turn < 0) {
        unschedule(&GamePlayResult::ballTimerStep);
        viewBottomStart();
        topHolder->stopAllActions();
        topHolder->runAction(Sequence::create({Ease::sineIn(Tween::rotateBy(kSwing, Vec3{0.0f, 90.0f, 0.0f})),
                                               Instant::call([this] { ballTimerFinish(); })}));
        // Keeps the last reading at "0.00" instead of a negative time while the clock turns away.
        turn = 0;
        hundredths = 0;
    }
    if (clockPointer != nullptr) clockPointer->setRotation(turn * 360.0f);
    if (clockCircle != nullptr) clockCircle->setProgress(1.0f - turn);
    if (clockLabel != nullptr) {
        char text[32];
        // Two padded digits keep the hundredths readable: 750 gives "7.50".
        std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
        clockLabel->setString(text);
    }
}

// Runs when topHolder stands edge-on at 90 degrees, so the contents can change unseen. Jumping to
// 270 and adding 90 ends at a full turn, with the new side facing the player, and only then do the
// numbers run.
void GamePlayResult::ballTimerFinish() {
    viewTopGameStatus();
    topHolder->stopAllActions();
    topHolder->setRotation3D({0.0f, 270.0f, 0.0f});
    topHolder->runAction(Sequence::create({Ease::sineOut(Tween::rotateBy(kSwing, Vec3{0.0f, 90.0f, 0.0f})),
                                           Instant::call([this] { runResultView(); })}));
}

// Records itself in bottomView so that a shield award can rebuild this view with the new counts.
void GamePlayResult::viewBottomStart() {
    bottomView = &GamePlayResult::viewBottomStart;
    bottomHolder->removeAllChildren(true);
    const float width = Stage::shared().visibleSize().width;
    ItemButtonLightScale* play = addMainButton("ui/global/btn_0_0.png", "ui_btn_result_0", "btn_play_start", 128);
    if (play != nullptr) {
        play->setReleasedCallback([this] { prepareStart(); });
        play->startShining(6);
        // A cancelled touch starts the shine again, so the button keeps drawing the eye.
        play->setCanceledCallback([play] { play->startShining(6); });
        OverlayPage::addShiningIcon(play, play, "ui/global/icon_bucket.png", Vec2(88, 60));
        OverlayPage::addShiningIcon(play, play, "ui/global/icon_ball.png", Vec2(480, 60));
    }
    (void)width;
    // The shield offer is left out while firstPlay is set.
    if (!UserPropertyData::getInstance()->firstPlay) addFreeShieldButton(268);
}

// Blocks touches first, so a second tap can't start the level twice, then draws the whole page
// into the shared canvas. The clear is transparent, so the scene shows through where the page drew
// nothing. The start itself is left to a scheduled step, outside the button's callback.
void GamePlayResult::prepareStart() {
    if (touchBlocker != nullptr) touchBlocker->setEnabled(true);
    if (_catch_self_render != nullptr) {
        _catch_self_render->beginWithClear(RgbaF(0, 0, 0, 0));
        if (Renderer* renderer = Renderer::current()) visit(renderer, Mat4::identity(), 0);
        _catch_self_render->end();
    }
    schedule(&GamePlayResult::doStart);
}

// Unschedules itself at once, so it runs a single time per tap.
void GamePlayResult::doStart(float) {
    unschedule(&GamePlayResult::doStart);
    GamePlayScene* scene = GamePlayScene::instance;
    if (scene == nullptr) return;
    if (_catch_self_render != nullptr && _catch_self_render->sprite() != nullptr) {
        Sprite* own = _catch_self_render->sprite();
        if (Sprite* snapshot = Sprite::createWithTexture(own->texture(), own->textureRect(), own->isTextureRectRotated())) {
            const Size visible = Stage::shared().visibleSize();
            // The texture is shared, not copied; shown the way the canvas's own sprite shows it, upright.
            snapshot->setFlippedY(own->isFlippedY());
            snapshot->setPosition(visible.width / 2, visible.height / 2);
            // Added to the scene and not to this page, because the picture has to outlive the
            // page. It grows to 1.6 times its size while fading for 0.42 seconds, then removes
            // itself.
            scene->addChild(snapshot, 5);
            snapshot->runAction(Tween::scaleTo(0.42f, 1.6f));
            snapshot->runAction(Sequence::create({Tween::fadeTo(0.42f, 0), Instant::removeSelf()}));
        }
    }
    // Starting empties the page layer, this page with it; hold it until the call is over.
    const KeepAlive keep(this);
    scene->startGame();
}
