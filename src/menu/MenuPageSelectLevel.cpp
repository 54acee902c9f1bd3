/*
 * Shows the level list as a vertical carousel in which a few card nodes are moved and refilled.
 * manageUnitsPos turns the selected entry and an offset into card positions and contents;
 * dragging, inertia and snapping all end there. A touch runs from onTouchBegan through
 * onTouchMoved to onTouchEnded, which either opens the pressed card or schedules afterTouchStep or
 * rollConfirmStep to bring the selected card to rest. The page is drawn through a canvas whose
 * shader fades it towards top and bottom. The selection is static and outlives the page.
 */
#include "menu/MenuPageSelectLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Animate/FrameAnimation.h"
#include "core/AudioEffect.h"
#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "core/GameIOTools.h"
#include "data/BallSkinPool.h"
#include "data/InfoLevelList.h"
#include "data/InfoLevelS.h"
#include "data/LevelData.h"
#include "data/LevelListPool.h"
#include "data/LevelPlayData.h"
#include "data/UserPropertyData.h"
#include "engine/actions/Instant.h"
#include "engine/base/KeepAlive.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/input/InputRouter.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Stage.h"
#include "menu/GameMenuBack.h"
#include "menu/GameMenuScene.h"
#include "menu/MenuPageLevel.h"
#include "ui/KitEngine.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

MenuPageSelectLevel* MenuPageSelectLevel::instance = nullptr;
std::int32_t MenuPageSelectLevel::_selected_count = 0;
// Shared by the cards and refilled by the page's init before it creates them; setIndex looks
// entries up by their position here.
std::vector<int> MenuPageSelectLevel::SelecterUnit::infoIdsList;

namespace {

// True until the first init, which then takes the selection from the saved lastPlay unless this is
// the player's first play. Later pages keep the static selection instead.
bool g_firstVisit = true;

const brisk::Rect kBoardInsets(64.0f, 64.0f, 32.0f, 32.0f);

// Adds a child and makes it follow the leader's brightness.
template <typename Part>
Part* addPart(brisk::Node* parent, Part* part, const brisk::Vec2& position, int z, ShiningObject* leader) {
    // Null in gives null out, so the result of a create can be passed straight in and the caller
    // tests just the returned pointer.
    if (part == nullptr) return nullptr;
    part->setPosition(position);
    parent->addChild(part, z);
    if (leader != nullptr) leader->addShiningChild(part);
    return part;
}

// Pads to two digits but doesn't cut: 7 gives 07 and 123 stays 123. formatTime passes values from
// 0 up.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", value < 10 ? "0" : "", value);
    return text;
}

}  // namespace

// ---- Band programs ------------------------------------------------------------------------------

#define BAND_HEAD                                    \
    "\n"                                             \
    "precision mediump float;\n"                     \
    "varying vec4 v_fragmentColor;\n"                \
    "varying vec2 v_texCoord;\n"                     \
    "uniform sampler2D u_texture;\n"                 \
    "uniform float bb0;\n"                           \
    "uniform float bt0;\n"                           \
    "uniform float bb1;\n"                           \
    "uniform float bt1;\n"                           \
    "uniform float bbm;\n"                           \
    "uniform float btm;\n"                           \
    "float bandMultiple(float y) {\n"                \
    "    if (y < bb0 || y > bt0) return 0.0;\n"      \
    "    if (y < bb1) return (y - bb0) / bbm;\n"     \
    "    if (y > bt1) return (y - bt0) / btm;\n"     \
    "    return 1.0;\n"                              \
    "}\n"

// bandMultiple gives 0 outside bb0 to bt0, 1 between bb1 and bt1, and a linear ramp in between;
// the colour is multiplied by it. The ripple applies on the ramps alone and grows as the picture
// fades, through the factor 1 - m. With a ratio of 0, refract returns the negated normal, so the
// shift follows the normal map's xy. wrapCoord brings coordinates above 1 back into range, 2.3 to
// 0.3, and leaves smaller ones, negative ones included, as they are.
const char* const MenuPageSelectLevel::EffectWave::_shader_buffer = BAND_HEAD
    "uniform sampler2D u_normalMap;\n"
    "uniform vec2 time;\n"
    "uniform float scale;\n"
    "uniform float offset;\n"
    "vec2 wrapCoord(vec2 t) {\n"
    "    if (t.x > 1.0) t.x -= ceil(t.x - 1.0);\n"
    "    if (t.y > 1.0) t.y -= ceil(t.y - 1.0);\n"
    "    return t;\n"
    "}\n"
    "void main() {\n"
    "    float m = bandMultiple(v_texCoord.y);\n"
    "    vec2 coord = v_texCoord;\n"
    "    if (m > 0.0 && m < 1.0) {\n"
    "        vec3 n = normalize(texture2D(u_normalMap, wrapCoord(v_texCoord * scale + time)).xyz * 2.0 - 1.0);\n"
    "        vec2 p = v_texCoord * 2.0 - vec2(1.0, 1.0);\n"
    "        vec3 e = normalize(vec3(p, 0.0) - vec3(0.0, 0.0, 10.0));\n"
    "        coord += refract(e, n, 0.0).xy * offset * (1.0 - m);\n"
    "    }\n"
    "    gl_FragColor = texture2D(u_texture, coord) * m * v_fragmentColor;\n"
    "}\n";

// The same band without the ripple, so it needs neither the normal map nor the time.
const char* const MenuPageSelectLevel::EffectWave::_shader_buffer_low = BAND_HEAD
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord) * bandMultiple(v_texCoord.y) * v_fragmentColor;\n"
    "}\n";

#undef BAND_HEAD

MenuPageSelectLevel::EffectWave::EffectWave() {
    _states[0] = GLProgramStateFree::createOnFragment(_shader_buffer);
    _states[1] = GLProgramStateFree::createOnFragment(_shader_buffer_low);
    const float h = brisk::Stage::shared().visibleSize().height;
    // The same height as the container in init, which keeps the opaque band around the resting
    // selected card. With h = 1280, middle is 708: the picture is opaque from 504 to 912 and fades
    // to nothing at 160 and 1256. The ramps need h above 592, where bb1 would meet bb0.
    const float middle = (h - 184.0f) * 0.5f + 160.0f;
    const float bb0 = 160.0f / h, bt0 = (h - 24.0f) / h;
    const float bb1 = (middle - 204.0f) / h, bt1 = (middle + 204.0f) / h;
    for (GLProgramStateFree* state : _states) {
        if (state == nullptr) continue;
        state->setFloat("bb0", bb0);
        state->setFloat("bt0", bt0);
        state->setFloat("bb1", bb1);
        state->setFloat("bt1", bt1);
        state->setFloat("bbm", bb1 - bb0);
        // Negative, as bt1 lies below bt0. The shader divides y - bt0, also negative on the upper
        // ramp, by it and so gets 1 at bt1 and 0 at bt0. For h = 1280 it is (912 - 1256) / 1280 =
        // -0.26875.
        state->setFloat("btm", bt1 - bt0);
    }
    if (GLProgramStateFree* refraction = _states[0]) {
        refraction->bindWaterNormalMap();
        refraction->setFloat("scale", 0.333333f);
        refraction->setVec2("time", brisk::Vec2(0.0f, 0.0f));
        refraction->setFloat("offset", 0.016667f);
    }
}

MenuPageSelectLevel::EffectWave::~EffectWave() {
    for (GLProgramStateFree* state : _states) {
        if (state != nullptr) state->release();
    }
}

void MenuPageSelectLevel::EffectWave::waveStep(float) {
    if (_states[0] == nullptr) return;
    // Time and strength come from the menu background's wave, so the ripples on the ramps run in
    // step with it, at two thirds of its offset.
    _states[0]->setVec2("time", GameMenuBack::EffectWave::waterTime);
    _states[0]->setFloat("offset", GameMenuBack::EffectWave::offsetFinal * 0.666666f);
}

// ---- SelecterUnit -------------------------------------------------------------------------------

MenuPageSelectLevel::SelecterUnit* MenuPageSelectLevel::SelecterUnit::create() {
    return brisk::createInitialised<SelecterUnit>();
}

bool MenuPageSelectLevel::SelecterUnit::init() {
    if (!Node::init()) return false;
    LevelData::getInstance()->updateLevelUnlock();
    _board = ShiningS9Sprite::create("ui/global/board_1.png", brisk::Size(666.0f, 480.0f), kBoardInsets);
    if (_board == nullptr) return false;
    // A top edge at 240 and a height of 480 put the card's origin at the board's middle, the point
    // that manageUnitsPos moves and onTouchConfirmed compares with kTapZone.
    _board->setAnchorPoint({0.5f, 1.0f});
    _board->setPosition(0.0f, 240.0f);
    addChild(_board, 0);

    _frame = ShiningS9Sprite::create("ui/home/level/white.png", brisk::Size(534.0f, 824.0f));
    if (_frame == nullptr) return false;
    // Children of the frame are placed in its unscaled 534 x 824 space and shrink with it, so the
    // cover's centre is (267, 412). The lock hangs on the board instead and has to be given the
    // same 0.46 itself.
    _frame->setScale(0.46f);
    addPart(_board, _frame, {172.0f, 240.0f}, 0, _board);
    _cover = addPart(_frame, ShiningSprite::create(static_cast<brisk::ImageFrame*>(nullptr)), {267.0f, 412.0f}, 0, _board);
    _coverTop = ShiningSprite::create("ui/home/level/face_top.png");
    if (_coverTop != nullptr) _coverTop->setAnchorPoint({0.0f, 0.0f});
    addPart(_frame, _coverTop, {0.0f, 0.0f}, 0, _frame);
    _timeLabel = addPart(_frame, SmartLabel::create("ui_home_lv_time", ""), {280.0f, 782.0f}, 1, _frame);

    // Emptied and refilled by setIndex for skin levels. What goes in here is not registered with a
    // leader, unlike the parts added through addPart.
    _skinNode = brisk::Node::create();
    _skinNode->setPosition(172.0f, 284.16f);
    _board->addChild(_skinNode, 1);
    _lock = addPart(_board, ShiningSprite::create("ui/home/level/lock.png"), {172.0f, 240.0f}, 2, _board);
    if (_lock != nullptr) _lock->setScale(0.46f);

    _badge = ShiningSprite::create("ui/home/level/rb.png");
    if (_badge != nullptr) _badge->setAnchorPoint({1.0f, 0.0f});
    addPart(_board, _badge, {622.0f, 43.5f}, 0, _board);
    _numberLabel = SmartLabel::create("ui_home_lv_rb", "");
    if (_numberLabel != nullptr) _numberLabel->setAnchorPoint({1.0f, 0.0f});
    addPart(_board, _numberLabel, {618.0f, 43.5f}, 1, _board);
    _titleBox = addPart(_board, ShiningSprite::create("ui/home/level/bluebox.png"), {460.0f, 397.0f}, 0, _board);
    _titleLabel = addPart(_board, SmartLabel::create("ui_home_lv_title", ""), {460.0f, 395.0f}, 0, _board);
    _progressLabel = addPart(_board, SmartLabel::create("ui_home_lv_progress", ""), {460.0f, 290.0f}, 0, _board);
    _collectionIcon = addPart(_board, ShiningSprite::create("ui/global/icon_collection.png"), {460.0f, 192.0f}, 0, _board);
    if (_collectionIcon != nullptr) _collectionIcon->setColor(brisk::Rgb8(144, 144, 144));
    _collectionLabel = addPart(_board, SmartLabel::create("ui_home_lv_collection", ""), {460.0f, 108.0f}, 0, _board);
    // setIndex uses these parts without a null test, so a card lacking one has to fail here. The
    // lock, badge, title box and collection icon are tested there and may be missing.
    return _timeLabel != nullptr && _numberLabel != nullptr && _titleLabel != nullptr && _progressLabel != nullptr &&
           _collectionLabel != nullptr && _cover != nullptr;
}

void MenuPageSelectLevel::SelecterUnit::setIndex(int index) {
    // manageUnitsPos calls this for its cards on each layout, so an unchanged index must cost next
    // to nothing. It also means that a play record changed meanwhile doesn't show until the card
    // is given another index.
    if (index == _index) return;
    const std::vector<int>& ids = infoIdsList;
    if (index < 0 || index >= static_cast<int>(ids.size())) {
        // Outside the list (a short or empty list): the card stands hidden and shows nothing.
        _index = -1;
        setVisible(false);
        return;
    }
    _index = index;
    setVisible(true);

    InfoLevelList* entry = LevelListPool::getInstance()->findRecord(ids[static_cast<std::size_t>(index)]);
    InfoLevel* level = entry != nullptr ? entry->level : nullptr;
    LevelPlayData* record = LevelData::getInstance()->getLevelData(level);
    // Writes into the play record itself, so the lock test further down sees it; nothing is saved
    // here.
    if (level != nullptr && record != nullptr && level->unlock) record->unlocked = true;

    brisk::Rgb8 titleColour(0, 180, 220), doneColour(255, 171, 0), notDoneColour(144, 144, 144);
    brisk::Rgb8 badgeColour(144, 144, 144), boardColour(255, 255, 255);
    // Cards are reused for other entries, so what an earlier skin level added must go even when
    // the new entry is of another kind.
    _skinNode->removeAllChildren(true);
    if (level != nullptr && level->kind == InfoLevel::kSkin) {
        titleColour = brisk::Rgb8(100, 0, 0);
        notDoneColour = brisk::Rgb8(142, 93, 11);
        doneColour = badgeColour = brisk::Rgb8(100, 0, 0);
        boardColour = brisk::Rgb8(240, 160, 0);
        // The cast is unchecked and relies on levels of kind kSkin being InfoLevelS objects.
        const InfoBallSkin* skin = BallSkinPool::getInstance()->findRecord(static_cast<InfoLevelS*>(level)->skin);
        if (skin != nullptr) {
            if (FrameAnimation* flying = FrameAnimation::create(skin->getAnimNameFly())) {
                flying->playAnimationLoop(0.0f);
                _skinNode->addChild(flying);
            }
        }
        // With a collectMax of 0 the first comparison passes and full progress alone decides. The
        // collection colour at the end of this method asks for most > 0 as well, so there such a
        // level keeps the not-done colour.
        const bool cleared = record != nullptr && record->collectCurrent >= record->collectMax && record->progress > 99;
        SmartLabel* note = cleared ? SmartLabel::create("ui_btn_result_2", "skin_level_clear")
                                   : SmartLabel::create("ui_btn_result_4", "skin_level_unlock");
        if (note != nullptr) {
            if (cleared) note->setTextColor(brisk::Rgba8(240, 160, 0, 255));
            note->setPositionY(-128.0f);
            _skinNode->addChild(note);
        }
    }
    _board->setColor(boardColour);
    _frame->setColor(boardColour);
    if (_badge != nullptr) _badge->setColor(badgeColour);
    if (_titleBox != nullptr) _titleBox->setColor(titleColour);
    _titleLabel->setTextColor(brisk::Rgba8(titleColour, 255));
    if (_lock != nullptr) _lock->setVisible(record == nullptr || !record->unlocked);
    _titleLabel->setText(level != nullptr ? level->title : "");
    _numberLabel->setString(std::to_string(index + 1) + "/" + std::to_string(ids.size()));

    // A missing cover leaves the cover empty rather than showing the previous entry's.
    _cover->setTexture(nullptr);
    _cover->setTextureRect(brisk::Rect());
    if (level != nullptr) {
        const std::string cover = GameIOTools::getInstance()->getCorrectFilePath("Texture/face/" + level->cover + ".pvr.ccz");
        if (!cover.empty()) _cover->viewPicture(cover, brisk::PixelFormat::RGB888);
        _cover->setColor(level->color);
    }

    // formatTime shows a negative time as dashes, so -1 serves as "no time" when there is no
    // record.
    const int best = record != nullptr ? record->fastTime.getValue() : -1;
    _timeLabel->setString(formatTime(best));
    const int progress = record != nullptr ? record->progress : 0;
    _progressLabel->viewNumber(progress, "%");
    _progressLabel->setTextColor(brisk::Rgba8(progress > 99 ? doneColour : notDoneColour, 255));
    const int current = record != nullptr ? record->collectCurrent : 0;
    const int most = record != nullptr ? record->collectMax : 0;
    _collectionLabel->setString(most <= 0 ? std::string("-/-") : std::to_string(current) + "/" + std::to_string(most));
    const brisk::Rgb8 collected = most > 0 && current >= most ? doneColour : notDoneColour;
    if (_collectionIcon != nullptr) _collectionIcon->setColor(collected);
    _collectionLabel->setTextColor(brisk::Rgba8(collected, 255));
}

void MenuPageSelectLevel::SelecterUnit::comingSoon() {
    ShiningS9Sprite* panel = ShiningS9Sprite::create("ui/global/board_1.png", brisk::Size(666.0f, 175.0f), kBoardInsets);
    if (panel == nullptr) return;
    panel->setAnchorPoint({0.5f, 1.0f});
    // Reaches from y = -216 down to -391, just under the board, whose lower edge is at -240. As a
    // child of the card it moves and hides with it.
    panel->setPosition(0.0f, -216.0f);
    addChild(panel);
    ShiningSprite* sign = ShiningSprite::create("ui/home/level/coming.png");
    if (sign != nullptr) sign->setAnchorPoint({0.0f, 0.5f});
    addPart(panel, sign, {50.0f, 88.0f}, 0, panel);
    addPart(panel, SmartLabel::create("ui_home_more", "ui_lv_more"), {160.0f, 88.0f}, 1, panel);
    addPart(panel, SmartLabel::create("ui_home_coming", "ui_lv_come"), {445.0f, 88.0f}, 0, panel);
    panel->startShining(3.0f);
}

bool MenuPageSelectLevel::SelecterUnit::onTouchConfirmed(brisk::Touch* touch) {
    if (_index < 0 || !isVisible()) return false;
    // The card can be pressed only while its origin is within kTapZone of the container's. A touch
    // on a card further off still starts a drag, but opens nothing.
    if (positionY() > kTapZone || positionY() < -kTapZone) return false;
    const brisk::Vec2 point = _board->touchToNodeSpace(*touch);
    const brisk::Size size = _board->contentSize();
    if (point.x < 0.0f || point.x > size.width || point.y < 0.0f || point.y > size.height) return false;
    // Stays lit until onTouchCanceled or onTouchAccessed sets the factor back to 1.
    _board->setLightMultiple(1.6f);
    return true;
}

void MenuPageSelectLevel::SelecterUnit::onTouchCanceled() { _board->setLightMultiple(1.0f); }

void MenuPageSelectLevel::SelecterUnit::onTouchAccessed() {
    _board->setLightMultiple(1.0f);
    if (_index < 0) return;
    LevelData* levels = LevelData::getInstance();
    // Saved before the detail page opens, so that the first init of a later run can start on this
    // entry.
    levels->lastPlay = _index;
    levels->saveData();
    // Measured with the card at rest: onTouchEnded and openSelectedCard both lay the cards out at
    // offset 0 before calling this.
    const brisk::Vec2 point = _board->nodeToWorldSpace(_frame->position());
    MenuPageLevel* page = MenuPageLevel::create(_index, point);
    GameMenuScene* scene = GameMenuScene::instance;
    if (scene != nullptr) {
        scene->switchBottom(false);
        if (page != nullptr) scene->addChild(page, GameMenuScene::kDetailZ);
    }
    if (MenuPageSelectLevel::instance != nullptr) MenuPageSelectLevel::instance->effectFadeOut();
}

// ---- MenuPageSelectLevel ------------------------------------------------------------------------

std::string MenuPageSelectLevel::formatTime(int t) {
    if (t < 0) return "-- -- --";
    // t counts hundredths of a second: 7512 gives 1 minute, 75 - 60 = 15 seconds and 12
    // hundredths, shown as 01:15.12.
    const int minutes = t / 6000;
    const int secs = t / 100 - 60 * minutes;
    return twoDigits(minutes) + ":" + twoDigits(secs) + "." + twoDigits(t % 100);
}

MenuPageSelectLevel* MenuPageSelectLevel::create() { return brisk::createInitialised<MenuPageSelectLevel>(); }

// _wave has to be declared before _screen in the class: members are built in declaration order,
// and _screen takes a shader state from _wave. Destruction runs in reverse, so the canvas goes
// before the states are released.
MenuPageSelectLevel::MenuPageSelectLevel()
    : _screen(brisk::Stage::shared().visibleSize().width, brisk::Stage::shared().visibleSize().height,
              brisk::PixelFormat::RGBA8888, _wave.plainState()),
      _pressSound(AudioEffect::getEffectByName("button")) {
}

MenuPageSelectLevel::~MenuPageSelectLevel() = default;

void MenuPageSelectLevel::forgetSelection() {
    _selected_count = 0;
    // Lets the next init read lastPlay again, as at the first visit.
    g_firstVisit = true;
}

bool MenuPageSelectLevel::init() {
    if (!MenuPage::init()) return false;
    std::vector<int>& ids = SelecterUnit::infoIdsList;
    LevelListPool::getInstance()->getAllUnitId(ids);
    UserPropertyData* player = UserPropertyData::getInstance();
    if (g_firstVisit) {
        g_firstVisit = false;
        if (!player->firstPlay) _selected_count = LevelData::getInstance()->lastPlay;
    }
    _lastIndex = static_cast<int>(ids.size()) - 1;
    // An empty list has a _lastIndex of -1 and still gets selection 0; a saved 12 in a list of ten
    // entries becomes 9.
    _selected_count = std::max(0, std::min(_selected_count, std::max(_lastIndex, 0)));

    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    _container = brisk::Node::create();
    _container->setPosition(visible.width * 0.5f, (visible.height - 184.0f) * 0.5f + 160.0f);
    addChild(_container);
    for (int slot = 0; slot < kCardCount; ++slot) {
        SelecterUnit* card = SelecterUnit::create();
        if (card == nullptr) return false;
        _container->addChild(card);
        _cards[slot] = card;
    }
    // Near the end of a longer list the last slot holds the final entry, so this panel comes up
    // right below it.
    _cards[kCardCount - 1]->comingSoon();

    brisk::TouchListener* listener = brisk::TouchListener::createSwallowingFor(this);
    if (listener == nullptr) return false;
    // Stays off until effectFadeIn, so a page that opens a detail page at once takes no touches
    // meanwhile.
    listener->setEnabled(false);
    _listener.reset(listener);
    brisk::Stage::shared().inputRouter().addListener(listener, this);

    scheduleUpdate();
    setOpacity(0);
    manageUnitsPos(0.0f);

    bool openAtOnce = player->firstPlay;
    // The flag is cleared on both ways out below, so it advances the selection for one page at
    // most. On the last entry the selection stays, and firstPlay alone decides whether a card
    // opens.
    if (GamePlayCache::continueNextLevel && _selected_count < _lastIndex) {
        ++_selected_count;
        openAtOnce = true;
    }
    // With no entry there is no card to open: the page fades in as usual and the tab bar stays usable.
    if (_lastIndex < 0) openAtOnce = false;
    if (!openAtOnce) {
        effectFadeIn();
        if (GameMenuScene::instance != nullptr) GameMenuScene::instance->switchBottom(true);
        GamePlayCache::continueNextLevel = false;
        return true;
    }
    openSelectedCard();
    if (GameMenuScene::instance != nullptr) GameMenuScene::instance->switchBottom(false);
    GamePlayCache::continueNextLevel = false;
    return true;
}

void MenuPageSelectLevel::openSelectedCard() {
    // The selection may have moved since the last layout, as in init with continueNextLevel;
    // without a new layout the card opened would still be the old entry's.
    manageUnitsPos(0.0f);
    selectedCard()->onTouchAccessed();
}

void MenuPageSelectLevel::cancelPressedCard() {
    if (_pressedCard != nullptr) _pressedCard->onTouchCanceled();
    _pressedCard = nullptr;
}

// Two ways to let go of a finger that is still down. With stopClock the touch is merely forgotten,
// for a page that is leaving; without it the touch counts as released, so the settling steps get
// scheduled. With no tracked touch nothing happens.
void MenuPageSelectLevel::endTrackedTouch(bool stopClock) {
    if (_touch == nullptr) return;
    if (stopClock) {
        _touch = nullptr;
        unschedule(&MenuPageSelectLevel::touchSpeedListenStep);
    } else {
        onTouchEnded(_touch, nullptr);
    }
}

void MenuPageSelectLevel::effectFadeIn() {
    manageUnitsPos(0.0f);
    setVisible(true);
    // Drops a fade-out still running, whose hide at the end would make the page vanish again.
    stopAllActions();
    runAction(brisk::Tween::fadeTo(kFadeSeconds, 255));
    endTrackedTouch(false);
    if (_listener) _listener->setEnabled(true);
    GameMenuBack::EffectWave::inputSpeed(kTouchPulse);
}

void MenuPageSelectLevel::effectFadeOut() {
    // Has to come first: endTrackedTouch(false) goes through onTouchEnded, which would open a card
    // that is still pressed.
    cancelPressedCard();
    if (_listener) _listener->setEnabled(false);
    endTrackedTouch(false);
    stopAllActions();
    runAction(brisk::Sequence::create({brisk::Tween::fadeTo(kFadeSeconds, 0), brisk::Instant::hide()}));
    GameMenuBack::EffectWave::inputSpeed(kTouchPulse);
}

void MenuPageSelectLevel::exitPage() {
    cancelPressedCard();
    if (_listener) _listener->setEnabled(false);
    endTrackedTouch(true);
    stopAllActions();
    runAction(brisk::Sequence::create({brisk::Tween::fadeTo(kFadeSeconds, 0), brisk::Instant::removeSelf(true)}));
    GameMenuBack::EffectWave::inputSpeed(kLeavePulse);
}

void MenuPageSelectLevel::manageUnitsPos(float offset) {
    _offset = offset;
    const int s = _selected_count;
    const int last = _lastIndex;
    // Picks the slot for the selected entry: 0 or 1 at the start of the list, 3 or 4 at its end, 2
    // in between. Slot i then shows entry i - _selectedSlot + s. With entries 0 to 9, s = 5 sits
    // in slot 2 and slots 0 to 4 show 3 to 7; s = 8 sits in slot 3 and they show 5 to 9. In a
    // short list some of these indexes fall outside, which setIndex checks for.
    if (s <= 1) {
        _selectedSlot = s;
    } else if (last - s <= 1) {
        _selectedSlot = 4 - (last - s);
    } else {
        _selectedSlot = 2;
    }
    for (int i = 0; i < kCardCount; ++i) {
        if (_cards[i] == nullptr) continue;
        // Higher slots lie lower on the screen, so a positive offset moves the cards up and brings
        // the next entry towards the middle.
        _cards[i]->setPositionY(static_cast<float>(_selectedSlot - i) * kSpacing + offset);
        _cards[i]->setIndex(i - _selectedSlot + s);
    }
}

void MenuPageSelectLevel::moveUnitsY(float dy) {
    // A move is taken in steps of at most one spacing, so each step changes the selection by one entry at
    // most. The steps run on the selection and the offset alone, with one layout at the end; a move can
    // never go further than across the whole list, so a far jump costs a few steps per entry, no more.
    if (std::isnan(dy)) return;
    const float span = (static_cast<float>(std::max(_lastIndex, 0)) + 2.0f) * kSpacing;
    // An infinite move is cut down here too, which keeps the conversion to int below in range.
    dy = std::max(-span, std::min(dy, span));
    int selected = _selected_count;
    float offset = selectedCard()->positionY();
    // The part beyond whole spacings goes first, then the whole spacings.
    int wholeSteps = static_cast<int>(std::fabs(dy) / kSpacing);
    // For a move of 2.5 spacings, first is half a spacing and two whole ones follow. For exactly 2
    // the remainder is 0, so one whole spacing is taken as first and one is left.
    float first = dy - std::copysign(static_cast<float>(wholeSteps) * kSpacing, dy);
    if (first == 0.0f && wholeSteps > 0) {
        first = std::copysign(kSpacing, dy);
        --wholeSteps;
    }
    bool atEnd = false;
    const auto step = [&](float by) {
        const float y = by + offset;
        // Past kSwitchOffset the next entry takes over the selection. It lies one spacing below
        // the old one, so y - kSpacing is where it already stands and the cards don't jump. At the
        // end of the list the offset stops at the limit instead.
        if (y > kSwitchOffset) {
            if (selected + 1 <= _lastIndex) {
                ++selected;
                offset = y - kSpacing;
            } else {
                offset = kSwitchOffset;
                atEnd = true;
            }
        } else if (y < -kSwitchOffset) {
            if (selected - 1 >= 0) {
                --selected;
                offset = y + kSpacing;
            } else {
                offset = -kSwitchOffset;
                atEnd = true;
            }
        } else {
            offset = y;
        }
    };
    step(first);
    // Once at an end, further steps the same way stay there.
    for (int i = 0; i < wholeSteps && !atEnd; ++i) step(std::copysign(kSpacing, dy));
    // Ends the inertia: afterTouchStep then finds a speed of 0 and hands over to the snap.
    if (atEnd) _speed = 0.0f;
    _selected_count = selected;
    manageUnitsPos(offset);
}

bool MenuPageSelectLevel::onTouchBegan(brisk::Touch* touch, brisk::Event*) {
    // The newest touch takes over; moves and the release of an earlier one no longer match _touch
    // and are ignored.
    _touch = touch;
    cancelPressedCard();
    if (selectedCard()->onTouchConfirmed(touch)) {
        _pressedCard = selectedCard();
        if (_pressSound != nullptr) _pressSound->playEffect();
    }
    _lastTouchY = touch->location().y;
    _speed = 0.0f;
    _touchClock = 0.0f;
    _lastMoveClock = 0.0f;
    // Stops inertia and snapping left from the previous touch, which would otherwise move the list
    // against the finger.
    unschedule(&MenuPageSelectLevel::afterTouchStep);
    unschedule(&MenuPageSelectLevel::rollConfirmStep);
    unschedule(&MenuPageSelectLevel::touchSpeedListenStep);
    schedule(&MenuPageSelectLevel::touchSpeedListenStep);
    GameMenuBack::EffectWave::inputSpeed(kTouchPulse);
    return true;
}

void MenuPageSelectLevel::onTouchMoved(brisk::Touch* touch, brisk::Event*) {
    if (touch != _touch) return;
    if (_pressedCard != nullptr) {
        const brisk::Vec2 travel = touch->location() - touch->startLocation();
        // Beyond kTapTolerance from its starting point the touch is a drag for good; moving back
        // doesn't restore the press.
        if (travel.x * travel.x + travel.y * travel.y > kTapTolerance * kTapTolerance) cancelPressedCard();
    }
    const float y = touch->location().y;
    const float dy = (y - _lastTouchY) * kDragFactor;
    _lastTouchY = y;
    moveUnitsY(dy);
    // Units per second since the previous move: 15 in 0.02 s give 750. Moves arriving within one
    // frame see no advance of the clock and keep the old speed, which avoids a division by 0.
    if (_touchClock > _lastMoveClock) _speed = dy / (_touchClock - _lastMoveClock);
    _lastMoveClock = _touchClock;
    GameMenuBack::EffectWave::inputSpeed(std::fabs(_speed));
}

void MenuPageSelectLevel::onTouchEnded(brisk::Touch* touch, brisk::Event*) {
    if (touch != _touch) return;
    // Cleared before a card is opened: effectFadeOut, reached through onTouchAccessed, then finds
    // no tracked touch and doesn't call back into this method.
    _touch = nullptr;
    unschedule(&MenuPageSelectLevel::touchSpeedListenStep);
    if (_pressedCard != nullptr) {
        // Opening the detail page fades this page out, which may be the last thing holding it.
        const brisk::KeepAlive keep(this);
        SelecterUnit* card = _pressedCard;
        _pressedCard = nullptr;
        manageUnitsPos(0.0f);
        _speed = 0.0f;
        card->onTouchAccessed();
        return;
    }
    // A slow release snaps straight away, a faster one runs on by inertia first. Comparing squares
    // covers both directions.
    if (_speed * _speed < kInertiaEndSquared) {
        schedule(&MenuPageSelectLevel::rollConfirmStep);
    } else {
        schedule(&MenuPageSelectLevel::afterTouchStep);
    }
}

void MenuPageSelectLevel::touchSpeedListenStep(float dt) {
    if (dt > 0.0f) _touchClock += dt;
}

void MenuPageSelectLevel::afterTouchStep(float dt) {
    if (dt <= 0.0f) return;
    moveUnitsY(dt * _speed);
    // Loses the share kDecay * dt per step: if that is 0.1, a speed of 1000 becomes 900, then 810.
    // The step swaps itself for the snap once the speed is low enough.
    _speed *= 1.0f - kDecay * dt;
    GameMenuBack::EffectWave::inputSpeed(std::fabs(_speed));
    if (_speed * _speed < kInertiaEndSquared) {
        unschedule(&MenuPageSelectLevel::afterTouchStep);
        schedule(&MenuPageSelectLevel::rollConfirmStep);
    }
}

void MenuPageSelectLevel::rollConfirmStep(float dt) {
    if (dt <= 0.0f) return;
    // Shrinks the offset towards 0 in the same manner, so a share of 0.1 takes 100 to 90, then 81.
    // Such a series never quite reaches 0, hence the threshold that sets kSnapRest and stops the
    // step.
    const float c = (1.0f - kDecay * dt) * _offset;
    float offset = c;
    if (c * c < kSnapEndSquared) {
        offset = kSnapRest;
        unschedule(&MenuPageSelectLevel::rollConfirmStep);
    }
    manageUnitsPos(offset);
    GameMenuBack::EffectWave::inputSpeed(std::fabs(offset * 0.0666667f / dt));
}

void MenuPageSelectLevel::setOpacity(std::uint8_t opacity) {
    MenuPage::setOpacity(opacity);
    // The children reach the screen through the canvas's sprite, so a fade has to be applied to
    // that sprite as well.
    if (brisk::Sprite* shown = _screen.sprite()) shown->setOpacity(opacity);
}

void MenuPageSelectLevel::update(float dt) { _wave.waveStep(dt); }

void MenuPageSelectLevel::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    // Without a canvas sprite the children are drawn directly: the list still works, but lacks the
    // fading band.
    if (_screen.sprite() == nullptr || renderer == nullptr) {
        MenuPage::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _screen.drawChildrenOf(*this, renderer, parentTransform, parentFlags);
}

void MenuPageSelectLevel::onExit() {
    // The router was given a bare pointer to a listener that the page holds, so it is taken out
    // before the page can go.
    if (_listener) brisk::Stage::shared().inputRouter().removeListener(_listener.get());
    removeAllChildren(true);
    // These pointers would dangle once the children are removed; manageUnitsPos skips null cards.
    // Since init alone creates the cards, a page that has been through here is not ready to be
    // shown again.
    for (SelecterUnit*& card : _cards) card = nullptr;
    _pressedCard = nullptr;
    _container = nullptr;
    // Comes after the removal of the children, so that textures held by them alone can count as
    // unused.
    brisk::TextureStore::shared().removeUnusedTextures();
    MenuPage::onExit();
}
