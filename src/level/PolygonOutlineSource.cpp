/*
 * Hands out the outline builder held for this interface, or a do-nothing one without it.
 */
#include "level/PolygonOutlineSource.h"

#include "core/HeldAbove.h"

PolygonOutlineSource& PolygonOutlineSource::source() {
    static PolygonOutlineSource nothing;
    return HeldAbove<PolygonOutlineSource>::held(nothing);
}

void PolygonOutlineSource::enterHolder(Holder holder) { HeldAbove<PolygonOutlineSource>::enter(holder); }
