#pragma once

#include "core/ServiceInstance.h"
#include "data/DataPool.h"
#include "data/InfoBallSkin.h"

// The "InfoBallSkin" pool: the ball skins. Created and loaded on the first getInstance(); lives to the end
// of the process.
class BallSkinPool : public DataPool<InfoBallSkin> {
public:
    static constexpr const char* kPoolName = "InfoBallSkin";

    // Null only when memory runs out (a later call tries again).
    static BallSkinPool* getInstance();
    static void destroyInstance();

    // One CSV row as the record object of this pool's file (CsvRows).
    bool createJasonUnitCSV(const std::vector<std::string>& row, rapidjson::Value& object,
                            rapidjson::Document::AllocatorType& allocator) override;

private:
    BallSkinPool();
    template <typename, AtExit>
    friend class ServiceInstance;
    static ServiceInstance<BallSkinPool> _instance;
};
