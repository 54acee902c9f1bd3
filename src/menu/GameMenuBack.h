#pragma once

#include <string>
#include <vector>

#include "core/LiveInstance.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "menu/ScreenCanvas.h"

namespace brisk {
class RenderCanvas;
class Texture;
}  // namespace brisk
class GLProgramStateFree;

// The home scene's water background: a grid of tiles of one texture that sways and pulses, drawn into a
// render canvas and shown through the water-refraction program. Pages feed drag speeds into the ripple
// (`EffectWave::inputSpeed`); the scene fades in from black and `backBlackOut` fades it to black before a
// level starts.
class GameMenuBack : public brisk::Node {
public:
    static constexpr const char* kTilePicture = "Texture/ui/back_0.pvr.ccz";
    static constexpr float kFadeSpeed = 1.28f;          // fade factor per second
    static constexpr float kBlackOutGrowth = 66.666664f;  // black-out multiple per second
    static constexpr float kCanvasMargin = 256.0f;      // extra width the sway needs

    static GameMenuBack* instance;

    // The shine program: the tiles' brightness pulse times the fade factor.
    class EffectShining {
    public:
        EffectShining();
        ~EffectShining();
        EffectShining(const EffectShining&) = delete;
        EffectShining& operator=(const EffectShining&) = delete;

        // Sets "_multiple" to the pulse times the fade factor.
        void setLightMultiple(float multiple);
        GLProgramStateFree* programState() const { return _programState; }

        float fade = 0.0f;

    private:
        GLProgramStateFree* _programState = nullptr;  // one reference held
    };

    // The refraction program of the canvas sprite and the ripple statics every page of the home scene
    // feeds.
    class EffectWave {
    public:
        static constexpr float kBaseOffset = 0.0222222f;
        static constexpr float kMaxMultiple = 5.0f;

        static float timeMultiple;
        static float offsetMultiple;
        static float offsetFinal;
        static brisk::Vec2 waterTime;

        // Raises both multiples to 1 + speed x 0.000666 (at most 5), never lowering them.
        static void inputSpeed(float speed);

        EffectWave();
        ~EffectWave();
        EffectWave(const EffectWave&) = delete;
        EffectWave& operator=(const EffectWave&) = delete;

        // Advances the ripple time and lets both multiples decay back to 1.
        void waveStep(float dt);
        GLProgramStateFree* programState() const { return _programState; }
        float timeAccumulator() const { return _time; }

    private:
        GLProgramStateFree* _programState = nullptr;  // one reference held
        float _time = 0.0f;
    };

    // One tile of the grid, resting at its own y and moved as a whole by `setGlobelPosY`.
    class BackSprite : public brisk::Sprite {
    public:
        static BackSprite* create(brisk::Texture* texture, const brisk::Vec2& position, bool flipY);
        virtual bool init(brisk::Texture* texture, const brisk::Vec2& position, bool flipY);
        void setGlobelPosY(float y);
        float restY() const { return _restY; }

    private:
        using brisk::Sprite::init;
        float _restY = 0.0f;
    };

    static GameMenuBack* create();
    bool init() override;
    ~GameMenuBack() override;

    void backBlackOut();
    void backBlackInStep(float dt);
    void backBlackOutStep(float dt);

    void update(float dt) override;
    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void onExit() override;

    const EffectShining& shining() const { return _shining; }
    const EffectWave& wave() const { return _wave; }
    brisk::RenderCanvas* canvas() const { return _screen.canvas(); }
    brisk::Node* tileNode() const { return _tileNode; }
    const std::vector<BackSprite*>& tiles() const { return _tiles; }
    double clock() const { return _clock; }
    float blackOutMultiple() const { return _blackOutMultiple; }
    bool isPowerful() const { return _powerful; }

    GameMenuBack();

private:
    LiveInstance<GameMenuBack> live_{instance, this};
    bool _powerful = false;
    EffectShining _shining;
    EffectWave _wave;
    ScreenCanvas _screen;  // after the wave effect, whose program its sprite takes
    double _clock = 0.0;
    brisk::Node* _tileNode = nullptr;
    float _tileRestX = 0.0f;
    std::vector<BackSprite*> _tiles;  // owned by the tile node
    float _blackOutMultiple = 1.0f;
};
