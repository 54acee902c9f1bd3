#pragma once

#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace brisk {

class Sprite;

// A parent for sprites that all show one texture. The renderer already merges equal neighbours into one
// draw; the batch keeps its children to its texture (others are refused with a log line) so that they
// always do, whatever else the scene holds.
class SpriteBatch : public Node {
public:
    static SpriteBatch* create(Texture* texture, std::size_t capacity = kDefaultCapacity);
    static SpriteBatch* createWithFile(const std::string& nameOrPath, std::size_t capacity = kDefaultCapacity);
    static constexpr std::size_t kDefaultCapacity = 29;

    bool init() override;
    bool init(Texture* texture, std::size_t capacity);
    ~SpriteBatch() override;

    Texture* texture() const { return texture_; }
    std::size_t capacity() const { return capacity_; }

    // Children must be sprites of the batch's texture.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZ) override;
    void addChild(Node* child, int localZ, int tag) override;
    void addChild(Node* child, int localZ, const std::string& name) override;

    SpriteBatch() = default;

private:
    bool accepts(Node* child) const;

    Texture* texture_ = nullptr;
    std::size_t capacity_ = kDefaultCapacity;
};

}  // namespace brisk
