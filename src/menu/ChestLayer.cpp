/*
 * Plays a reward chest from its fall to its end. After init, setChsetPoint starts the fall and a
 * repeating shake whose rounds call readyStep, which frees the buttons. The open button leads to
 * AdsEnd, which settles the reward, saves it and only then plays the opening. The close button and
 * the end of the opening both lead to closeChest, which removes the layer and resumes the game.
 * _rewards carries the items from the grant to the display, and _landed tells the first round of
 * the shake from later ones.
 */
#include "menu/ChestLayer.h"

#include "core/AudioEffect.h"
#include "data/InfoShop.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Delay.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Jump.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/Tween.h"
#include "engine/base/KeepAlive.h"
#include "engine/base/Random.h"
#include "engine/input/InputRouter.h"
#include "engine/render/ColorLayer.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "flow/GamePlayScene.h"
#include "platform/SdkAds.h"
#include "ui/ItemButtonLight.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

namespace {

// Takes a reference of its own, which the destructor gives back through releaseEffect. An unknown
// name gives null, so the code tests each effect before playing it.
AudioEffect* heldEffect(const char* name) {
    AudioEffect* effect = AudioEffect::getEffectByName(name);
    if (effect != nullptr) effect->retain();
    return effect;
}

// Takes the pointer by reference to clear it, which makes a second call on the same field do
// nothing.
void releaseEffect(AudioEffect*& effect) {
    if (effect != nullptr) effect->release();
    effect = nullptr;
}

// Shifting the drawn numbers gives x from -191 to 191 and y from -302 to 3, in the group's
// coordinates.
brisk::Vec2 randomStarPoint() {
    return {static_cast<float>(brisk::Random::integer(0, 382) - 191), static_cast<float>(brisk::Random::integer(0, 305) - 302)};
}

const char* rewardFrame(int itemType) {
    switch (itemType) {
        case InfoShop::kBall: return "ui/chest/chest_reward_3.png";
        case InfoShop::kHeart: return "ui/chest/chest_reward_1.png";
        case InfoShop::kShield: return "ui/chest/chest_reward_2.png";
        case InfoShop::kKey: return "ui/chest/chest_reward_key.png";
        default: return nullptr;
    }
}

// Two pictures stand at x 131 and 331, evenly around 231, where a single one goes. A third is
// centred at 231 too, but at y 350 instead of 250. More than three have no layout and get the
// origin.
brisk::Vec2 rewardTarget(std::size_t i, std::size_t n) {
    const float x = 131.0f + 200.0f * static_cast<float>(i);
    switch (n) {
        case 1: return {231.0f, 250.0f};
        case 2: return {x, 250.0f};
        case 3: return i < 2 ? brisk::Vec2(x, 250.0f) : brisk::Vec2(231.0f, 350.0f);
        default: return {0.0f, 0.0f};
    }
}

}  // namespace

ChestLayer* ChestLayer::create() { return brisk::createInitialised<ChestLayer>(); }

ChestLayer::ChestLayer() = default;

ChestLayer::~ChestLayer() {
    releaseEffect(_landSound);
    releaseEffect(_shakeSound);
    releaseEffect(_boomSound);
}

bool ChestLayer::init() {
    if (!Node::init()) return false;
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    _landed = false;
    _landSound = heldEffect("chest_land");
    _shakeSound = heldEffect("chest_shake");
    _boomSound = heldEffect("chest_boom");

    _group = brisk::Node::create();
    _group->setPosition(visible.width * 0.5f, visible.height * 0.6f);
    addChild(_group, 1);

    brisk::TouchListener* listener = brisk::TouchListener::createBlocking();
    if (listener == nullptr) return false;
    _listener.reset(listener);
    brisk::Stage::shared().inputRouter().addListener(listener, this);

    _chest = brisk::Sprite::createWithFrameName("ui/chest/chest_bg_1.png");
    // Without the chest picture init fails, because setChsetPoint and AdsEnd use _chest untested.
    // Missing stars, buttons or backdrop are only left out.
    if (_chest == nullptr) return false;
    _chest->setPosition(visible.width * 0.5f, visible.height * 0.6f);
    _group->addChild(_chest);

    const int starCount = brisk::Random::integer(4, 7);
    for (int i = 0; i < starCount; ++i) {
        brisk::Sprite* star = brisk::Sprite::createWithFrameName("ui/chest/chest_star.png");
        if (star == nullptr) break;
        star->setScale(0.0f);
        star->setPosition(randomStarPoint());
        _group->addChild(star);
        // One draw sets both the largest scale and the pause. A star of size 0.6 grows for 0.5 s,
        // shrinks for 0.5 s and rests for 0.6 s, a round of 1.6 s, so stars of different sizes run
        // out of step. It changes place at scale 0, where the jump can't be seen.
        const float size = 0.2f + 0.8f * brisk::Random::real(0.0f, 1.0f);
        star->runAction(brisk::RepeatForever::create(brisk::Sequence::create(
            {brisk::Tween::scaleTo(0.5f, size), brisk::Tween::scaleTo(0.5f, 0.0f), brisk::Delay::create(size),
             brisk::Instant::callWithNode([](brisk::Node* node) { node->setPosition(randomStarPoint()); })})));
        star->setVisible(false);
        _stars.push_back(star);
    }

    _closeButton = ItemButtonLight::create("ui/gameplay/dead/btn_exit.png");
    if (_closeButton != nullptr) {
        _closeButton->setPosition(200.0f, 105.0f);
        _closeButton->setReleasedCallback([this]() { closeChest(); });
        // Both buttons start locked and hidden until readyStep frees them; otherwise the chest
        // could be opened or closed while it is still falling.
        _closeButton->lockButton();
        _closeButton->setVisible(false);
        _group->addChild(_closeButton);
    }
    _openButton = ItemButtonLightScale::create("ui/global/btn_0_1.png", brisk::Size(290.0f, 120.0f), "ui_btn_result_0",
                                               "chest_open");
    if (_openButton != nullptr) {
        _openButton->setPosition(0.0f, -410.0f);
        if (_openButton->getLabel() != nullptr) _openButton->getLabel()->setPositionX(186.0f);
        if (ShiningSprite* mark = ShiningSprite::create("ui/global/icon_ad.png")) {
            mark->setPosition(72.0f, 60.0f);
            _openButton->addChild(mark);
            _openButton->addShiningChild(mark);
        }
        _openButton->setReleasedCallback([this]() { openChest(); });
        _openButton->lockButton();
        _openButton->setVisible(false);
        _group->addChild(_openButton);
    }

    _backdrop = brisk::ColorLayer::create(brisk::Rgba8(0, 0, 0, 255), visible.width * 2.0f, visible.height * 2.0f);
    if (_backdrop != nullptr) {
        _backdrop->setOpacity(0);
        _backdrop->setPosition(-visible.width * 0.5f, -visible.height * 0.6f);
        // Order 0 puts the backdrop behind the group, which has order 1, although it is added
        // last.
        addChild(_backdrop, 0);
        _backdrop->runAction(brisk::Tween::fadeTo(0.4f, 255));
    }
    return true;
}

void ChestLayer::onExit() {
    // Takes back the registration made in init, so the router doesn't keep calling a listener
    // whose layer has left the stage.
    if (_listener) brisk::Stage::shared().inputRouter().removeListener(_listener.get());
    Node::onExit();
}

void ChestLayer::setChsetPoint(const brisk::Vec2& point) {
    const brisk::Vec2 landing(0.0f, -150.0f);
    _chest->setPosition(point);
    _chest->setScale(0.25f);
    // Fall, spin and growth are separate actions that run side by side for the same second. The
    // spin of 1440 degrees is four full turns, so the chest comes down upright.
    _chest->runAction(brisk::Ease::sineIn(brisk::Tween::rotateBy(1.0f, 1440.0f)));
    _chest->runAction(brisk::Sequence::create(
        {brisk::Ease::sineIn(brisk::Jump::to(1.0f, landing, 512.0f, 1)), brisk::Instant::callWithNode([landing](brisk::Node* chest) {
             // The second, smaller hop starts and ends at the landing point while the chest grows
             // from half to full size.
             chest->setRotation(0.0f);
             chest->runAction(brisk::Ease::backInOut(brisk::Tween::scaleTo(0.32f, 1.0f)));
             chest->runAction(brisk::Ease::sineIn(brisk::Jump::to(0.32f, landing, 128.0f, 1)));
         })}));
    _chest->runAction(brisk::Tween::scaleTo(1.0f, 0.5f));
    // The delay of 1 s matches the fall, so the first readyStep comes at the landing. The six
    // turns add up to 0 degrees and take 0.4 s, so the later calls follow every 1.4 s and the
    // chest doesn't drift from its angle.
    _chest->runAction(brisk::RepeatForever::create(brisk::Sequence::create(
        {brisk::Delay::create(1.0f), brisk::Instant::call([this]() { readyStep(); }), brisk::Tween::rotateBy(0.05f, 5.0f),
         brisk::Tween::rotateBy(0.1f, -10.0f), brisk::Tween::rotateBy(0.05f, 5.0f), brisk::Tween::rotateBy(0.05f, 5.0f),
         brisk::Tween::rotateBy(0.1f, -10.0f), brisk::Tween::rotateBy(0.05f, 5.0f)})));
}

void ChestLayer::readyStep() {
    if (_closeButton != nullptr) {
        _closeButton->unlockButton();
        _closeButton->setVisible(true);
    }
    if (_openButton != nullptr) {
        _openButton->unlockButton();
        _openButton->setVisible(true);
    }
    for (brisk::Sprite* star : _stars) star->setVisible(true);
    // The first call belongs to the landing and later ones to the shakes, so the flag is set only
    // after the sound has been picked.
    AudioEffect* sound = _landed ? _shakeSound : _landSound;
    _landed = true;
    if (sound != nullptr) sound->playEffect();
}

int ChestLayer::getRewardNumber(int itemType) {
    // One draw is read against a different scale for each kind. A draw of 75, for example, gives 4
    // balls, 2 hearts, 2 keys or 2 shields.
    const int a = brisk::Random::integer(0, 100);
    switch (itemType) {
        case InfoShop::kBall: return a <= 49 ? 2 : a <= 69 ? 3 : a <= 79 ? 4 : 5;
        case InfoShop::kHeart:
        case InfoShop::kKey: return a <= 49 ? 1 : a <= 79 ? 2 : 3;
        case InfoShop::kShield: return a <= 69 ? 1 : 2;
        default: return 0;
    }
}

void ChestLayer::getChestReward() {
    _rewards.clear();
    // The shield draw is 1 or 2 and the lower bound lifts it to 2, so the list holds a single
    // entry of 2 shields.
    _rewards.emplace_back(InfoShop::kShield, std::max(getRewardNumber(InfoShop::kShield), 2));
}

void ChestLayer::openChest() { AdsEnd(); }

void ChestLayer::AdsEnd() {
    getChestReward();
    for (brisk::Sprite* star : _stars) star->setVisible(false);
    // Locking the buttons before the grant keeps a further tap from granting again or closing the
    // layer during the opening.
    if (_closeButton != nullptr) {
        _closeButton->lockButton();
        _closeButton->setVisible(false);
    }
    if (_openButton != nullptr) {
        _openButton->lockButton();
        _openButton->setVisible(false);
    }
    // The grant reaches the save before any of the opening plays.
    UserPropertyData* player = UserPropertyData::getInstance();
    for (const ChestReward& reward : _rewards) player->addItem(reward.itemType, reward.count);
    player->openChest(_chestId);
    // Saved once, after both the items and the opened chest are recorded, so the two reach the
    // save together.
    player->saveData();

    // Ends the shaking loop, whose next round would call readyStep and bring back the buttons and
    // stars just hidden. Stopping can catch the chest in mid-turn or mid-growth, hence the reset
    // of scale and rotation.
    _chest->stopAllActions();
    _chest->setScale(1.0f);
    _chest->setRotation(0.0f);
    std::vector<brisk::TimedAction*> steps;
    // Three pulses of 0.2 s make 0.6 s before the chest opens. With the 2 s wait and the 1 s fade,
    // closeChest comes about 3.6 s after the start.
    for (int i = 0; i < 3; ++i) {
        steps.push_back(brisk::Tween::scaleTo(0.1f, 0.9f));
        steps.push_back(brisk::Tween::scaleTo(0.1f, 1.0f));
    }
    steps.push_back(brisk::Instant::call([this]() {
        if (brisk::ImageFrame* open = brisk::FrameCatalog::shared().frame("ui/chest/chest_bg_2.png")) _chest->setFrame(open);
        if (_boomSound != nullptr) _boomSound->playEffect();
        showAdsReward();
    }));
    steps.push_back(brisk::Delay::create(2.0f));
    steps.push_back(brisk::Instant::callWithNode([this](brisk::Node* chest) {
        // This also stops the sequence the callback belongs to, which has no step left; the growth
        // and the fade must therefore be started after it.
        chest->stopAllActions();
        chest->runAction(brisk::Tween::scaleTo(1.0f, 1.5f));
        chest->runAction(brisk::Sequence::create({brisk::Tween::fadeOut(1.0f), brisk::Instant::call([this]() { closeChest(); })}));
    }));
    _chest->runAction(brisk::Sequence::create(steps));
}

void ChestLayer::showAdsReward() {
    const std::size_t n = _rewards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char* frame = rewardFrame(_rewards[i].itemType);
        brisk::Sprite* picture = frame != nullptr ? brisk::Sprite::createWithFrameName(frame) : nullptr;
        // A reward without a picture is skipped but still counts in i and n, so its place in the
        // layout stays empty.
        if (picture == nullptr) continue;
        picture->setPosition(191.0f, 152.0f);
        picture->setScale(0.0f);
        _chest->addChild(picture, 10);
        if (SmartLabel* count = SmartLabel::create("ui_btn_item_num_1", "")) {
            count->setString("+" + std::to_string(_rewards[i].count));
            count->setPosition(picture->contentSize().width * 0.5f, picture->contentSize().height * 0.5f);
            picture->addChild(count);
        }
        // Growth and movement share the first 0.2 s, so the picture seems to fly out of the chest
        // to its place.
        picture->runAction(brisk::Sequence::create(
            {brisk::Tween::scaleTo(0.2f, 1.0f), brisk::Delay::create(2.0f), brisk::Tween::fadeOut(1.0f)}));
        picture->runAction(brisk::Tween::moveTo(0.2f, rewardTarget(i, n)));
    }
    brisk::Sprite* ray = brisk::Sprite::createWithFrameName("ui/chest/chest_line.png");
    if (ray == nullptr) return;
    ray->setPosition(231.0f, 250.0f);
    ray->setScale(0.0f);
    // Order 9 keeps the turning ray just behind the pictures at order 10. It sits where a single
    // reward lands and is drawn half as large again for two or more.
    _chest->addChild(ray, 9);
    ray->runAction(brisk::RepeatForever::create(brisk::Tween::rotateBy(4.0f, 360.0f)));
    ray->runAction(brisk::Sequence::create(
        {brisk::Tween::scaleTo(0.2f, n >= 2 ? 1.5f : 1.0f), brisk::Delay::create(2.0f), brisk::Tween::fadeOut(1.0f)}));
}

void ChestLayer::closeChest() {
    // Removal can drop the last reference to the layer while a button or action callback of its
    // own is still running, so this one holds it until the method ends.
    const brisk::KeepAlive keep(this);
    removeFromParent(true);
    if (GamePlayScene::instance != nullptr) GamePlayScene::instance->resumeGame();
}

void ChestLayer::updateAdsState(float) {
    SdkAds* ads = SdkAds::getInstance();
    if (ads->isVideoPlaying()) return;
    // Leaves the schedule before looking at the award, so a finished video is handled once,
    // whether or not it earned the chest.
    unschedule(&ChestLayer::updateAdsState);
    if (ads->isVideoAward()) AdsEnd();
}
