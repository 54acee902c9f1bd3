#pragma once

#include "core/ServiceInstance.h"
#include "data/SavingData.h"
#include "data/UserPropertyState.h"
#include "platform/VideoClickRecord.h"

// The player's properties: the save document "Property" and a process-wide singleton, loaded once on
// first use (the load resets unfinished skin videos, ends a finished ball-recovery wait and runs the
// daily refill). Fields are changed directly or through the operations below; the operations that save
// by themselves say so. It is the ads wrapper's VideoClickRecord. GL thread.
class UserPropertyData : public SavingData, public UserPropertyState, public VideoClickRecord {
public:
    static constexpr const char* kName = "Property";
    static constexpr double kBallRecoverySeconds = 120.0;
    static constexpr int kRecoveredBalls = 2;
    static constexpr int kFreeRevives = 5;

    static UserPropertyData* getInstance();
    static void destroyInstance();

    void loadDataFromJson(rapidjson::Value& value) override;
    void writeDataToJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator) override;
    void init() override;

    // By shop item kind (0 ball, 1 heart, 2 shield, 5 key; others ignored): an unlimited counter stays, a
    // negative amount makes the counter unlimited. Does not save.
    void addItem(int type, int amount);
    // Seconds left of the ball-recovery wait, -1 when none runs; when the wait is over it grants 2 balls,
    // ends the wait and saves, and the (negative) rest is returned.
    float getRestBallTime();
    void resetFreeRevive();
    void startGame(int mode);
    void finishGame();
    void failGame();

    // False for a skin without a record; a skin-level skin only through unlockedSkins.
    bool isSkinUnlocked(int id) const;
    // Back to the default skin when the selected one is not unlocked. Does not save.
    void fixSelectedSkin();
    int getWatchedSkinVideo(int id) const;
    // Counts one video toward the skin and saves.
    void watchSkinVideo(int id);
    void checkSkin(int id);
    bool haveNewSkin() const;
    void unlockSkin(int id);

    void openChest(int id);
    bool isOpendChest(int id) const;
    int getOpendChestNumber() const;

    // Counters behind the play-day and video milestones (their events go to logEventFB).
    void facebookLogDayCount();    // saves on a new day
    void facebookLogDailyVideo();  // saves
    void facebookLogVideoClick() override;
    void facebookLogReachLayer();

private:
    UserPropertyData();
    ~UserPropertyData() override = default;
    // Unfinished video counts of skins in the table start again at 0.
    void resetIncompleteSkinVideos();

    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<UserPropertyData> _instance;
};
