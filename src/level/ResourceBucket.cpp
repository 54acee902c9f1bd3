/*
 * Builds a bucket record from its JSON object and writes it back under the same keys. Reading
 * fills the plain members first, then the motions, and last lets the goal rule overwrite what the
 * file gave. Writing uses the members as they then stand, so a goal bucket is saved with its
 * forced values.
 */
#include "level/ResourceBucket.h"

#include "data/JsonMembers.h"

using J = JsonMembers;

ResourceBucket::ResourceBucket(const rapidjson::Value& value) {
    const rapidjson::Value* motionList = nullptr;
    J::readFields(value, {{"name", name}, {"bucketType", bucketType}, {"timer", timer}, {"progress", progress},
                          {"position", position}, {"camera", camera}, {"cameraFollow", cameraFollow},
                          {"rotation", rotation}, {"autoRotate", autoRotate}, {"autoOrigin", autoOrigin},
                          {"autoSpeed", autoSpeed}, {"power", power}, {"gravity", gravity}, {"motionOn", motionOn},
                          {"motionTimeFix", motionTimeFix}, {"motions", motionList}, {"otherValue", otherValue}});
    motions.read(motionList);
    // Has to come after readFields, since it tests the progress just read and its values would
    // otherwise be overwritten by the file's.
    applyGoalRule();
}

ResourceBucket::ResourceBucket(const std::string& recordName) : ResourceUnit(recordName) {}

void ResourceBucket::applyGoalRule() {
    // Progress 99 stays ordinary, while 100 and 250 both turn into the goal with progress 100.
    if (progress <= kLastOrdinaryProgress) return;
    bucketType = kGoalBucketType;
    progress = kGoalProgress;
    timer = 0;
    power = kGoalPower;
    gravity = 0.0f;
    rotation = 0;
    autoRotate = false;
    cameraFollow = true;
    // Switches the path off but leaves its motions in the record, so they are still written out.
    motionOn = false;
}

void ResourceBucket::writeDataToJson(rapidjson::Value& value, Allocator& allocator) const {
    ResourceUnit::writeDataToJson(value, allocator);
    J::writeInt(value, allocator, "bucketType", bucketType);
    J::writeUnsigned(value, allocator, "timer", timer);
    J::writeUnsigned(value, allocator, "progress", progress);
    J::writePoint(value, allocator, "position", position);
    J::writePoint(value, allocator, "camera", camera);
    J::writeFlag(value, allocator, "cameraFollow", cameraFollow);
    J::writeInt(value, allocator, "rotation", rotation);
    J::writeFlag(value, allocator, "autoRotate", autoRotate);
    J::writeFloat(value, allocator, "autoOrigin", autoOrigin);
    J::writeFloat(value, allocator, "autoSpeed", autoSpeed);
    J::writeFloat(value, allocator, "power", power);
    J::writeFloat(value, allocator, "gravity", gravity);
    J::writeFlag(value, allocator, "motionOn", motionOn);
    J::writeFloat(value, allocator, "motionTimeFix", motionTimeFix);
    motions.writeDataToJson(value, allocator, "motions");
    J::writeInt(value, allocator, "otherValue", otherValue);
}
