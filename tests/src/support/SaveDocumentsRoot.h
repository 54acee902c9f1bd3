#pragma once

#include <cstdint>
#include <string>

#include "data/BallSkinPool.h"
#include "data/LevelData.h"
#include "data/SaveClock.h"
#include "data/UserPropertyData.h"
#include "tests/src/support/DataPoolRoot.h"
#include "tests/src/support/JsonText.h"

namespace testsupport {

// A fresh data root and package with fresh pools and save documents, on a wall clock the test sets
// (day kDay at noon until it says otherwise).
class SaveDocumentsRoot : public DataPoolRoot {
protected:
    static constexpr std::int64_t kDay = 20000;
    static constexpr std::int64_t kNoon = kDay * SaveClock::kSecondsPerDay + 43200;

    void SetUp() override {
        SaveClock::setSecondsForTesting(kNoon);
        DataPoolRoot::SetUp();
    }
    void TearDown() override {
        DataPoolRoot::TearDown();
        SaveClock::setForTesting(nullptr);
    }
    static void destroyDocuments() {
        LevelData::destroyInstance();
        UserPropertyData::destroyInstance();
    }
    // A new process as far as the documents go: they load again from their files.
    static void reloadDocuments() {
        destroyDocuments();
        BallSkinPool::destroyInstance();
        GameIOTools::destoryInstance();
    }
    static void setSeconds(std::int64_t seconds) { SaveClock::setSecondsForTesting(seconds); }
    static void setMilliseconds(std::int64_t ms) {
        SaveClock::setForTesting([ms] { return ms * SaveClock::kNanosPerMillisecond; });
    }
    static LevelData& levels() { return *LevelData::getInstance(); }
    static UserPropertyData& player() { return *UserPropertyData::getInstance(); }

    // A save document as it would be stored (device member included), written straight to its file.
    void writeSave(const std::string& name, const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_TRUE(document.IsObject()) << json;
        ASSERT_TRUE(io().writeSavingData(name, document));
    }
    // The stored object of a save, without its device member; "" when it cannot be read.
    std::string readSave(const std::string& name) {
        rapidjson::Document document;
        if (!io().readSavingData(name, document)) return "";
        document.RemoveMember("user device");
        return compactJson(document);
    }
    static std::string written(SavingData& document) {
        rapidjson::Document out(rapidjson::kObjectType);
        document.writeDataToJson(out, out.GetAllocator());
        return compactJson(out);
    }

    void writeSkins(const std::string& records) { writePool("InfoBallSkin", R"({"InfoBallSkin":[)" + records + "]}"); }
};

}  // namespace testsupport
