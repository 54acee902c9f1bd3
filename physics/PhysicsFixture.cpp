/*
 * Fills a fixture definition that only points at the shape, which must therefore outlive the
 * CreateFixture call.
 */
#include "physics/PhysicsFixture.h"

namespace brisk {

b2FixtureDef PhysicsFixture::make(const b2Shape* shape, std::int16_t group) {
    b2FixtureDef definition;
    definition.shape = shape;
    definition.filter.categoryBits = kCategory;
    definition.filter.maskBits = kEveryCategory;
    definition.filter.groupIndex = group;
    return definition;
}

}  // namespace brisk
