/*
 * Reads and writes one path segment as JSON. The JSON constructor fills the fields, the name
 * included, in one pass, and the writer puts them back key by key. The two key lists have to stay
 * in step: a key missing from either one would lose its value when a level is saved and loaded
 * again.
 */
#include "level/ResourceObjectMotion.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceObjectMotion::ResourceObjectMotion(const rapidjson::Value& value) {
    J::readFields(value, {{"name", name}, {"autoRotate", autoRotate}, {"rotateOrigin", rotateOrigin},
                          {"rotateSpeed", rotateSpeed}, {"motionType", motionType}, {"speedType", speedType},
                          {"motionTime", motionTime}, {"motionOrigin", motionOrigin}, {"motionAngle", motionAngle},
                          {"motionSpeed", motionSpeed}, {"motionRadius", motionRadius}});
}

ResourceObjectMotion::ResourceObjectMotion(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceObjectMotion::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    // The base goes first so that "name" leads the object; the calls below fix the order of the
    // other keys in the saved text.
    ResourceUnit::writeDataToJson(value, allocator);
    J::writeFlag(value, allocator, "autoRotate", autoRotate);
    J::writeFloat(value, allocator, "rotateOrigin", rotateOrigin);
    J::writeFloat(value, allocator, "rotateSpeed", rotateSpeed);
    J::writeInt(value, allocator, "motionType", motionType);
    J::writeInt(value, allocator, "speedType", speedType);
    J::writeFloat(value, allocator, "motionTime", motionTime);
    J::writePoint(value, allocator, "motionOrigin", motionOrigin);
    J::writeFloat(value, allocator, "motionAngle", motionAngle);
    J::writeFloat(value, allocator, "motionSpeed", motionSpeed);
    J::writeFloat(value, allocator, "motionRadius", motionRadius);
}
