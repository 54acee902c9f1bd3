#pragma once

#include <cstdint>

#include "engine/scene/Node.h"

class GameUtils;

// The stage's notification node while the job pump runs: its visit, once per drawn frame after the
// running scene, runs the queued jobs of `GameUtils`. It has no children and draws nothing; delayed
// calls run as its actions.
class MainThreadNode : public brisk::Node {
public:
    MainThreadNode() = default;
    ~MainThreadNode() override = default;

    void visit(brisk::Renderer* renderer, const brisk::Mat4& parentTransform, std::uint32_t parentFlags) override;
    bool init() override;

private:
    GameUtils* m_utils = nullptr;
};
