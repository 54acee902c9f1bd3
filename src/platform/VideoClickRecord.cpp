#include "platform/VideoClickRecord.h"

namespace {
VideoClickRecord::Holder g_holder = nullptr;
}  // namespace

VideoClickRecord& VideoClickRecord::record() {
    if (VideoClickRecord* held = g_holder != nullptr ? g_holder() : nullptr) return *held;
    static VideoClickRecord none;
    return none;
}

void VideoClickRecord::enterHolder(Holder holder) { g_holder = holder; }
