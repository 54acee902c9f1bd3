#include "level/MonsterAnimation.h"

#include <cassert>

// The kit's frame-animation cache is not part of the library yet: until it is, no monster has an
// animation, which every reader of a record already handles (a null animation).
FrameResource* MonsterAnimation::find(const std::string&) { return nullptr; }

void MonsterAnimation::retain(FrameResource* animation) { assert(animation == nullptr); }

void MonsterAnimation::release(FrameResource* animation) { assert(animation == nullptr); }
