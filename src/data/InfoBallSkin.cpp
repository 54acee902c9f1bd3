/*
 * Builds one skin from its JSON record and derives each resource name by joining its tag to fixed
 * prefixes and suffixes. The unlock test compares the record's thresholds with progress held by
 * two singletons, and the cache loader turns the derived names into animations and frames.
 */
#include "data/InfoBallSkin.h"

#include "Animate/FrameResource.h"
#include "data/BallSkinEntries.h"
#include "data/JsonMembers.h"
#include "data/LevelData.h"
#include "data/UserPropertyData.h"
#include "engine/render/FrameCatalog.h"

InfoBallSkin::InfoBallSkin(const rapidjson::Value& record) : DataUnit(record) {
    JsonMembers::readText(record, "tag", tag);
    JsonMembers::readInt(record, "framesDead", framesDead);
    JsonMembers::readInt(record, "type", type);
    JsonMembers::readInt(record, "full_collection", full_collection);
    JsonMembers::readInt(record, "ads_collection", ads_collection);
}

std::string InfoBallSkin::getFrameNameIcon() const { return "ball/icon/" + tag + ".png"; }
std::string InfoBallSkin::getAnimNameFly() const { return "ball/" + tag + "/fly"; }
std::string InfoBallSkin::getAnimNameFinish() const { return "ball/" + tag + "/finish"; }
std::string InfoBallSkin::getAnimNameBoom() const { return "ball/" + tag + "/boom"; }
std::string InfoBallSkin::getSkinNameTag() const { return "skin_name_" + tag; }
std::string InfoBallSkin::getFrameNameBoom(int index) const {
    return "ballboom/" + tag + "/" + std::to_string(index) + ".png";
}

bool InfoBallSkin::isUnlocked() const {
    LevelData* levels = LevelData::getInstance();
    // Without level data the count is 0, so a skin whose full_collection is 0 is still unlocked.
    const int fullyCollected = levels != nullptr ? levels->getFullCollectionNumber() : 0;
    if (fullyCollected >= full_collection) return true;
    // A threshold of 0 means there is no unlock by video; without this test a watched count of 0
    // would pass as 0 >= 0.
    if (ads_collection == 0) return false;
    UserPropertyData* player = UserPropertyData::getInstance();
    return player != nullptr && player->getWatchedSkinVideo(id) >= ads_collection;
}

void InfoBallSkin::loadSkinCache() const {
    BallSkinEntries* cache = BallSkinEntries::held();
    if (cache == nullptr) return;
    cache->skinFly = FrameResource::getAnimationByName(getAnimNameFly());
    cache->skinFinish = FrameResource::getAnimationByName(getAnimNameFinish());
    cache->skinBoom = FrameResource::getAnimationByName(getAnimNameBoom());
    // Frames of the previously loaded skin must go first, as the loop only appends. With
    // framesDead at 3 it adds frames 0, 1 and 2; with 0 the list stays empty.
    cache->skinBoomFrames.clear();
    for (int i = 0; i < framesDead; ++i) cache->skinBoomFrames.push_back(brisk::FrameCatalog::shared().frame(getFrameNameBoom(i)));
}
