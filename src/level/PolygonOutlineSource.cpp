#include "level/PolygonOutlineSource.h"

namespace {
const PolygonOutlineSource* g_source = nullptr;
}  // namespace

const PolygonOutlineSource& PolygonOutlineSource::source() {
    static const PolygonOutlineSource nothing;
    return g_source != nullptr ? *g_source : nothing;
}

void PolygonOutlineSource::enter(const PolygonOutlineSource* source) { g_source = source; }
