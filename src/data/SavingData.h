#pragma once

#include <rapidjson/document.h>

#include <initializer_list>
#include <string>

// Base of the player's save documents ("Level", "Property"): an in-memory state read from and written to
// one JSON object in "UserData/<name>.sav" (GameIOTools keeps the file, its encoding and device code).
// Nothing saves by itself: callers call saveData() right after a change.
//
// A save file that exists but is refused (another device's code, or damaged) is never overwritten: before
// the new-player state can be written over it, loadData moves it aside to "<name>.sav.refused-<n>"
// (the first free n) and logs where it went.
class SavingData {
public:
    static constexpr const char* kRefusedSuffix = ".refused-";
    // Refused saves kept aside per document. Past it a newly refused save stays where it is and the
    // document is not saved over it.
    static constexpr int kMaxRefusedKept = 100;

    SavingData() = default;
    SavingData(const SavingData&) = delete;
    SavingData& operator=(const SavingData&) = delete;
    virtual ~SavingData() = default;

    // Fills the state from the parsed save object.
    virtual void loadDataFromJson(rapidjson::Value& value);
    // Adds the state's members to an empty object.
    virtual void writeDataToJson(rapidjson::Value& value, rapidjson::Document::AllocatorType& allocator);
    // The new-player state.
    virtual void init();

    // Reads the save of `name`: loadDataFromJson when accepted, otherwise init() (a refused file is
    // first moved aside). Writes nothing.
    void loadData();
    // Writes the whole state to the save of `name`, replacing the file. Failures are logged only; a
    // refused save that could not be moved aside is not replaced.
    void saveData();
    // Writes the documents changed at one moment of the game as one change: after a kill at any point
    // the next start reads all of them as saved here or all of them as before. Otherwise as saveData.
    static void saveTogether(std::initializer_list<SavingData*> documents);

    const std::string& getName() const { return name; }

protected:
    std::string name;

private:
    // False when a refused save could not be moved aside: saving then leaves the file alone.
    [[nodiscard]] bool keepRefusedSave();
    bool refusedSaveInPlace_ = false;
};
