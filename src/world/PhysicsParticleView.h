#pragma once

#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/render/ImageFrame.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatch.h"

namespace brisk {
class ParticleGroup;
class ParticleSystem;
}  // namespace brisk

// Draws one particle group of the level's particle system as one sprite batch: a sprite per particle,
// moved each frame to where its particle is (the group's first index is read again at every draw, since
// compaction moves the group). When the view leaves the running scene it destroys the group's particles.
// The group must keep all its particles while the view lives.
class PhysicsParticleView : public brisk::SpriteBatch {
public:
    static constexpr std::size_t kCapacity = 29;

    // Every sprite picks one of the frames at random; all frames must be on `texture`. Null for a null
    // group or texture, or an empty list.
    static PhysicsParticleView* create(brisk::Texture* texture, const std::vector<brisk::ImageFrame*>& frames,
                                       brisk::ParticleGroup* group);
    static PhysicsParticleView* create(brisk::ImageFrame* frame, brisk::ParticleGroup* group);
    static PhysicsParticleView* create(const std::string& frameName, brisk::ParticleGroup* group);

    bool init(brisk::Texture* texture, const std::vector<brisk::ImageFrame*>& frames, brisk::ParticleGroup* group);
    bool init(brisk::ImageFrame* frame, brisk::ParticleGroup* group);

    // The same linear impulse (physics units) to every particle of the group.
    void setImpulse(const b2Vec2& impulse);
    // An outward burst from `centre` (metres): base + direction x strength to every particle; a particle
    // exactly at the centre gets the base alone.
    void boom(const b2Vec2& centre, float strength, const b2Vec2& base);

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    void onExit() override;

    unsigned int particleCount() const { return count_; }
    brisk::Sprite* particleSprite(unsigned int i) const { return i < sprites_.size() ? sprites_[i] : nullptr; }
    brisk::ParticleGroup* group() const { return group_; }

    PhysicsParticleView() = default;
    ~PhysicsParticleView() override = default;

private:
    using brisk::SpriteBatch::init;
    bool initSprites(const std::vector<brisk::ImageFrame*>& frames, brisk::ParticleGroup* group);
    void placeSprites();

    brisk::ParticleSystem* system_ = nullptr;
    brisk::ParticleGroup* group_ = nullptr;
    unsigned int count_ = 0;
    std::vector<brisk::Sprite*> sprites_;  // children of the batch, which owns them
    bool hasSprites_ = false;
};
