/*
 * Hands callers the entered holder's record, with a function-local base object as the fallback.
 */
#include "platform/VideoClickRecord.h"

#include "core/HeldAbove.h"

VideoClickRecord& VideoClickRecord::record() {
    static VideoClickRecord none;
    return HeldAbove<VideoClickRecord>::held(none);
}

void VideoClickRecord::enterHolder(Holder holder) { HeldAbove<VideoClickRecord>::enter(holder); }
