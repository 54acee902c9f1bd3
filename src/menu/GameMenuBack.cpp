/*
 * Animates and draws the moving water behind the home scene. GameMenuBack runs one clock: update
 * advances the ripple through EffectWave, pulses the light through EffectShining and sways the
 * tiles, while backBlackInStep and backBlackOutStep change the fade factor the light is multiplied
 * by. The ripple multiples are static, so pages can raise them through inputSpeed without holding
 * the background, and waveStep lets them sink again. visit sends the tiles either through the
 * canvas or straight to the renderer, and onExit drops the tiles before their texture.
 */
#include "menu/GameMenuBack.h"

#include <algorithm>
#include <cmath>

#include "core/GLProgramFree.h"
#include "core/GLProgramStateFree.h"
#include "core/GameIOTools.h"
#include "engine/base/Random.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/Stage.h"
#include "platform/SystemManager.h"

GameMenuBack* GameMenuBack::instance = nullptr;
float GameMenuBack::EffectWave::timeMultiple = 1.0f;
float GameMenuBack::EffectWave::offsetMultiple = 1.0f;
float GameMenuBack::EffectWave::offsetFinal = GameMenuBack::EffectWave::kBaseOffset;
brisk::Vec2 GameMenuBack::EffectWave::waterTime;

namespace {

// Loads a package texture with the given default upload format, restoring the previous one.
brisk::Texture* loadTexture(const std::string& name, brisk::PixelFormat format) {
    const std::string path = GameIOTools::getInstance()->getCorrectFilePath(name);
    if (path.empty()) return nullptr;
    // The default format is global to all texture loads, so it is changed just for this one
    // addImage call and put back even when the load returns null.
    const brisk::PixelFormat saved = brisk::Texture::defaultPixelFormat();
    brisk::Texture::setDefaultPixelFormat(format);
    brisk::Texture* texture = brisk::TextureStore::shared().addImage(path);
    brisk::Texture::setDefaultPixelFormat(saved);
    return texture;
}

}  // namespace

// ---- EffectShining ------------------------------------------------------------------------------

GameMenuBack::EffectShining::EffectShining() : _programState(GLProgramStateFree::createOnFragment(GLProgramFree::_GL_MultipleLightRGB)) {
    if (_programState != nullptr) _programState->setFloat("_multiple", 1.0f);
}

GameMenuBack::EffectShining::~EffectShining() {
    if (_programState != nullptr) _programState->release();
}

void GameMenuBack::EffectShining::setLightMultiple(float multiple) {
    if (_programState != nullptr) _programState->setFloat("_multiple", multiple * fade);
}

// ---- EffectWave ---------------------------------------------------------------------------------

void GameMenuBack::EffectWave::inputSpeed(float speed) {
    // A drag speed of 1500 gives 1 + 0.999 = 1.999; from about 6006 upwards the cap of 5 applies.
    // Taking the maximum with the current value means a slow drag cannot cut short the ripple of a
    // faster one.
    const float multiple = std::min(1.0f + speed * 0.000666f, kMaxMultiple);
    timeMultiple = std::max(timeMultiple, multiple);
    offsetMultiple = std::max(offsetMultiple, multiple);
}

GameMenuBack::EffectWave::EffectWave()
    : _programState(GLProgramStateFree::createOnFragment(GLProgramFree::_GL_WaveEffect)),
      _time(static_cast<float>(brisk::Random::integer(0, 1000)) * 0.001f) {
    timeMultiple = 1.0f;
    offsetMultiple = 1.0f;
    if (_programState == nullptr) return;
    _programState->bindWaterNormalMap();
    _programState->setFloat("scale", 0.333333f);
    _programState->setVec2("time", brisk::Vec2(0.0f, 0.0f));
    _programState->setFloat("refraction", 0.0f);
    _programState->setFloat("offset", offsetFinal);
}

GameMenuBack::EffectWave::~EffectWave() {
    if (_programState != nullptr) _programState->release();
}

void GameMenuBack::EffectWave::waveStep(float dt) {
    // Loses about a third of its value per second and stops at 1: a multiple of 2 becomes 1.933
    // after a step of 0.1 s.
    if (timeMultiple > 1.0f) timeMultiple = std::max(1.0f, timeMultiple * (1.0f - dt * 0.333333f));
    _time += dt * 0.0333333f * timeMultiple;
    // The program gets the fraction alone, while _time keeps growing. At a multiple of 1 the
    // fraction runs from 0 to 1 in 30 seconds, at 5 in 6 seconds.
    const float wrapped = std::fmod(_time, 1.0f);
    waterTime = brisk::Vec2(wrapped, wrapped);
    if (_programState != nullptr) _programState->setVec2("time", waterTime);
    // Skipped at rest, so the offset is not uploaded on calm frames. The step that falls below 1
    // snaps to exactly 1 and writes the base offset one last time: 1.005 with dt 0.016 becomes
    // 0.994, then 1.
    if (offsetMultiple > 1.0f) {
        offsetMultiple *= 1.0f - dt * 0.666666f;
        float offset = offsetMultiple * kBaseOffset;
        if (offsetMultiple < 1.0f) {
            offsetMultiple = 1.0f;
            offset = kBaseOffset;
        }
        offsetFinal = offset;
        if (_programState != nullptr) _programState->setFloat("offset", offset);
    }
}

// ---- BackSprite ---------------------------------------------------------------------------------

GameMenuBack::BackSprite* GameMenuBack::BackSprite::create(brisk::Texture* texture, const brisk::Vec2& position,
                                                           bool flipY) {
    return brisk::createInitialised<BackSprite>(texture, position, flipY);
}

bool GameMenuBack::BackSprite::init(brisk::Texture* texture, const brisk::Vec2& position, bool flipY) {
    if (texture == nullptr) return false;
    const brisk::Size size = texture->contentSize();
    if (!initWithTexture(texture, brisk::Rect(0, 0, size.width, size.height), false)) return false;
    // With the anchor in the lower left corner, the positions in the grid are tile corners, not
    // centres.
    setAnchorPoint({0.0f, 0.0f});
    setFlippedY(flipY);
    setPosition(position);
    _restY = position.y;
    return true;
}

// Sets an absolute place from the rest position, so repeated calls do not add up: a tile resting
// at 779 with y 256 stands at 1035.
void GameMenuBack::BackSprite::setGlobelPosY(float y) { setPositionY(y + _restY); }

// ---- GameMenuBack -------------------------------------------------------------------------------

GameMenuBack* GameMenuBack::create() { return brisk::createInitialised<GameMenuBack>(); }

GameMenuBack::GameMenuBack()
    : _powerful(SystemManager::getInstance()->isDevicePowerful()),
      _screen(brisk::Stage::shared().visibleSize().width + kCanvasMargin, brisk::Stage::shared().visibleSize().height,
              brisk::PixelFormat::RGBA4444, _wave.programState()),
      _clock(static_cast<double>(brisk::Random::integer(0, 1000))) {
}

GameMenuBack::~GameMenuBack() = default;

bool GameMenuBack::init() {
    if (!Node::init()) return false;
    const brisk::Size visible = brisk::Stage::shared().visibleSize();
    brisk::Texture* tileTexture = loadTexture(kTilePicture, brisk::PixelFormat::RGBA4444);
    // Whatever default loadTexture put back, later loads start from RGBA8888.
    brisk::Texture::setDefaultPixelFormat(brisk::PixelFormat::RGBA8888);

    // The middle of the canvas, which is 256 wider than the screen: 360 + 128 = 488 on a screen
    // 720 wide.
    _tileRestX = visible.width * 0.5f + kCanvasMargin * 0.5f;
    _tileNode = brisk::Node::create();
    _tileNode->setPosition(_tileRestX, visible.height * 0.5f);
    addChild(_tileNode, 0);
    struct Row {
        float y;
        bool flip;
    };
    // Rows lie 779 apart and alternate in flip, so two neighbours meet with the same edge of the
    // picture and the seam does not show. With three columns this makes 18 tiles.
    static constexpr Row kRows[] = {{1558, false}, {779, true}, {0, false}, {-779, true}, {-1558, false}, {-2337, true}};
    for (float x : {-720.0f, 0.0f, 720.0f}) {
        for (const Row& row : kRows) {
            BackSprite* tile = BackSprite::create(tileTexture, brisk::Vec2(x, row.y), row.flip);
            if (tile == nullptr) continue;
            if (_shining.programState() != nullptr) tile->setShaderState(_shining.programState());
            _tileNode->addChild(tile);
            _tiles.push_back(tile);
        }
    }

    // Turns the random start of 0 to 1000 into 0 to 10 seconds, so the sway does not begin at the
    // same phase each time.
    _clock *= 0.01;
    // Places the tiles and sets the light before the first frame; fade is still 0, so that frame
    // starts out black.
    update(0.0f);
    scheduleUpdate();
    schedule(&GameMenuBack::backBlackInStep);
    return true;
}

void GameMenuBack::update(float dt) {
    _clock += dt;
    _wave.waveStep(dt);
    const float clock = static_cast<float>(_clock);
    // The pulse swings between 1.0 and 1.48, about once in 3.8 seconds, before the fade factor is
    // applied.
    _shining.setLightMultiple(std::sin(clock * 1.666667f) * 0.24f + 1.24f);
    if (_tileNode != nullptr) {
        _tileNode->setRotation(std::cos(clock * 0.0666666f) * 16.0f);
        // The sideways sway is at most 64 either way, within the 128 of spare canvas width on each
        // side.
        _tileNode->setPositionX(std::cos(clock * 0.1666667f) * 64.0f + _tileRestX);
    }
    const float drift = std::sin(clock * 0.1666667f) * 256.0f;
    for (BackSprite* tile : _tiles) tile->setGlobelPosY(drift);
}

void GameMenuBack::backBlackOut() {
    _blackOutMultiple = 1.0f;
    schedule(&GameMenuBack::backBlackOutStep);
}

// Raises the fade from 0 to 1 in 1 / 1.28, about 0.78 seconds, then unschedules itself.
void GameMenuBack::backBlackInStep(float dt) {
    _shining.fade += dt * kFadeSpeed;
    if (_shining.fade > 1.0f) {
        _shining.fade = 1.0f;
        unschedule(&GameMenuBack::backBlackInStep);
    }
}

void GameMenuBack::backBlackOutStep(float dt) {
    _shining.fade = std::max(0.0f, _shining.fade - dt * kFadeSpeed);
    _blackOutMultiple += dt * kBlackOutGrowth;
    // Overwrites the static from a counter of its own, so the decay in waveStep cannot hold the
    // growth back and the cap in inputSpeed does not apply: after 0.78 seconds the multiple is
    // about 53.
    EffectWave::offsetMultiple = _blackOutMultiple;
}

void GameMenuBack::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    // On a weaker device, or without a canvas, the tiles are drawn directly, with their light
    // pulse but without the refraction.
    if (!_powerful || _screen.canvas() == nullptr || renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _screen.drawChildrenOf(*this, renderer, parentTransform, parentFlags);
}

void GameMenuBack::onExit() {
    // The tiles go first so that they no longer use the texture when the store drops it. The
    // pointer and the list do not own them and must be cleared along with them.
    removeAllChildren(true);
    _tileNode = nullptr;
    _tiles.clear();
    const std::string tilePath = GameIOTools::getInstance()->getCorrectFilePath(kTilePicture);
    if (!tilePath.empty()) brisk::TextureStore::shared().removeTextureForKey(tilePath);
    Node::onExit();
}
