/*
 * Pairs sprites with particles by slot: slot i belongs to the particle at the group's first index
 * plus i. Both init overloads check their arguments and set up the batch, then share initSprites,
 * which fixes the slot count and creates the children. Drawing copies particle positions into the
 * sprites first, while setImpulse and boom push the particles themselves, so their effect shows
 * only once the particles have moved. onExit ends the pairing, and from then on these methods
 * leave particles alone.
 */
#include "world/PhysicsParticleView.h"

#include <cmath>

#include "engine/base/Random.h"
#include "engine/render/FrameCatalog.h"
#include "physics/ParticleGroup.h"
#include "physics/ParticleSystem.h"
#include "physics/PhysicsWorld.h"

PhysicsParticleView* PhysicsParticleView::create(brisk::Texture* texture, const std::vector<brisk::ImageFrame*>& frames,
                                                 brisk::ParticleGroup* group) {
    return brisk::createInitialised<PhysicsParticleView>(texture, frames, group);
}

PhysicsParticleView* PhysicsParticleView::create(brisk::ImageFrame* frame, brisk::ParticleGroup* group) {
    return brisk::createInitialised<PhysicsParticleView>(frame, group);
}

PhysicsParticleView* PhysicsParticleView::create(const std::string& frameName, brisk::ParticleGroup* group) {
    return create(brisk::FrameCatalog::shared().frame(frameName), group);
}

bool PhysicsParticleView::init(brisk::Texture* texture, const std::vector<brisk::ImageFrame*>& frames,
                               brisk::ParticleGroup* group) {
    if (group == nullptr || frames.empty() || texture == nullptr) return false;
    if (!SpriteBatch::init(texture, kCapacity)) return false;
    return initSprites(frames, group);
}

bool PhysicsParticleView::init(brisk::ImageFrame* frame, brisk::ParticleGroup* group) {
    if (frame == nullptr || group == nullptr) return false;
    if (!SpriteBatch::init(frame->texture(), kCapacity)) return false;
    return initSprites({frame}, group);
}

bool PhysicsParticleView::initSprites(const std::vector<brisk::ImageFrame*>& frames, brisk::ParticleGroup* group) {
    group_ = group;
    system_ = group->system();
    // The last index is one past the group's end, so a first index of 40 and a last of 52 give 12
    // slots. The count is taken once, here.
    count_ = static_cast<unsigned int>(group->lastIndex() - group->firstIndex());
    sprites_.assign(count_, nullptr);
    hasSprites_ = true;
    for (unsigned int i = 0; i < count_; ++i) {
        // The list cannot be empty at this point: one init refuses an empty list and the other
        // passes a single frame, so the upper bound is at least 0.
        brisk::ImageFrame* frame = frames[static_cast<std::size_t>(brisk::Random::integer(0, static_cast<int>(frames.size()) - 1))];
        // A missing frame (a null slot of the list) or one of another texture leaves that particle
        // undrawn; the others are drawn.
        if (frame == nullptr || frame->texture() != texture()) continue;
        brisk::Sprite* sprite = brisk::Sprite::createWithFrame(frame);
        if (sprite == nullptr) continue;
        sprites_[i] = sprite;
        addChild(sprite);
    }
    placeSprites();
    return true;
}

void PhysicsParticleView::placeSprites() {
    if (!hasSprites_ || group_ == nullptr || system_ == nullptr) return;
    const int first = group_->firstIndex();
    const int total = system_->particleCount();
    for (unsigned int i = 0; i < count_; ++i) {
        const int index = first + static_cast<int>(i);
        // A slot without a sprite is stepped over but still counted, which keeps slot i matched to
        // its particle. The bound prevents reading a position past the system's current particles.
        if (sprites_[i] == nullptr || index >= total) continue;
        const b2Vec2 p = system_->particlePosition(index);
        sprites_[i]->setPosition(p.x * brisk::PhysicsWorld::kPointsPerMetre, p.y * brisk::PhysicsWorld::kPointsPerMetre);
    }
}

void PhysicsParticleView::visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) {
    placeSprites();
    SpriteBatch::visit(renderer, parentTransform, parentFlags);
}

void PhysicsParticleView::setImpulse(const b2Vec2& impulse) {
    if (!hasSprites_ || group_ == nullptr || system_ == nullptr) return;
    const int first = group_->firstIndex();
    for (unsigned int i = 0; i < count_; ++i) {
        const int index = first + static_cast<int>(i);
        system_->applyLinearImpulse(index, index + 1, impulse);
    }
}

void PhysicsParticleView::boom(const b2Vec2& centre, float strength, const b2Vec2& base) {
    if (!hasSprites_ || group_ == nullptr || system_ == nullptr) return;
    const int first = group_->firstIndex();
    for (unsigned int i = 0; i < count_; ++i) {
        const int index = first + static_cast<int>(i);
        const b2Vec2 d = system_->particlePosition(index) - centre;
        const float l = d.Length();
        b2Vec2 impulse = base;
        // Dividing by the length makes the push equally strong at any distance. With d = (3, 4)
        // and strength 10, l is 5, the factor is 2 and (6, 8) is added to the base.
        if (l > 0.0f && std::isfinite(l)) impulse += (strength / l) * d;
        system_->applyLinearImpulse(index, index + 1, impulse);
    }
}

// The batch owns the sprites, so clearing the list only drops pointers. Nulling the group and
// system after the destroy call keeps a second exit from destroying again and turns later visits
// and impulses into no-ops on the particles.
void PhysicsParticleView::onExit() {
    sprites_.clear();
    hasSprites_ = false;
    if (group_ != nullptr && system_ != nullptr) system_->destroyGroupParticles(group_, false);
    group_ = nullptr;
    system_ = nullptr;
    SpriteBatch::onExit();
}
