#pragma once

// One reward of a chest: an item kind (0 ball, 1 heart, 2 shield, 5 key) and how many.
class ChestReward {
public:
    ChestReward() = default;
    ChestReward(int type, int count) : itemType(type), count(count) {}

    int itemType;
    int count;
};
