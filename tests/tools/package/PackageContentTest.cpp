// The generated package, read through the game's own readers: the file layer and its encodings, the
// frame-animation description parser, the data pools, the text controller and the level reader. Every
// name the game asks for is there, and the records point only at assets the package holds.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <set>

#include "Animate/FrameDescription.h"
#include "Animate/FrameResource.h"
#include "core/GameIOTools.h"
#include "core/SecretCodec.h"
#include "data/InfoLevelList.h"
#include "data/InfoLevelS.h"
#include "data/InfoShop.h"
#include "data/LevelListPool.h"
#include "data/LevelPool.h"
#include "data/LevelSPool.h"
#include "data/ShopPool.h"
#include "engine/platform/Files.h"
#include "engine/platform/PropertyList.h"
#include "engine/render/FrameCatalog.h"
#include "engine/render/TextureStore.h"
#include "level/ResourceLevel.h"
#include "tests/src/support/ServiceReset.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/package/PackageTestSupport.h"
#include "tools/package/LevelChecker.h"
#include "tools/package/PackageNames.h"
#include "ui/TextController.h"

namespace {

using namespace packagetest;

// The engine's files point at the package and a fresh writable folder; the game's singletons that cache
// package data are made anew for each test.
class PackageContentTest : public ::testing::Test {
protected:
    // The old paths are saved before they are replaced. The singletons are dropped once the new
    // paths are set, so whatever is made anew afterwards reads from the package.
    void SetUp() override {
        savedSearch_ = brisk::Files::shared().searchPaths();
        savedWritable_ = brisk::Files::shared().writablePath();
        // The package is the only search path, so a file it lacks cannot be found in some other
        // folder and pass by accident.
        brisk::Files::shared().setSearchPaths({packageDir() + "/"});
        brisk::Files::shared().setWritablePath(writable_.path());
        dropSingletons();
        ASSERT_TRUE(names_.scan(packageDir()));
    }
    // Dropping the singletons again keeps package data from reaching later tests, which run with
    // the restored paths.
    void TearDown() override {
        dropSingletons();
        brisk::Files::shared().setSearchPaths(savedSearch_);
        brisk::Files::shared().setWritablePath(savedWritable_);
    }
    static void dropSingletons() {
        // Monster records fetch their animations into the kit's cache.
        testsupport::resetAll();
    }
    static GameIOTools& io() { return *GameIOTools::getInstance(); }

    // A text tag is a file of its own in each language's folder, so a tag missing from a single
    // language is enough for false.
    bool hasText(const std::string& tag) const {
        for (const std::string& language : PackageBuilder::languages()) {
            if (!names_.hasFile("Text/" + language + "/" + tag)) return false;
        }
        return true;
    }
    // Reads a table as plain JSON instead of through its pool class. The table's name is both the
    // file name and the key of the root array: "InfoShop" would need {"InfoShop": [...]}. Failures
    // here are not fatal, because the function has to return a document.
    rapidjson::Document pool(const std::string& name) {
        std::string text;
        io().readJsonBuffer(text, "Data/Static/Pool/" + name);
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << name;
        // The order matters: HasMember may only be asked of an object, and the index operator
        // needs a member that exists.
        EXPECT_TRUE(doc.IsObject() && doc.HasMember(name.c_str()) && doc[name.c_str()].IsArray()) << name;
        return doc;
    }

    // The test framework builds a new fixture object for each test, so each one starts with its
    // own writable folder.
    testsupport::TempFolder writable_;
    PackageNames names_;
    std::vector<std::string> savedSearch_;
    std::string savedWritable_;
};

TEST_F(PackageContentTest, EveryNameTheGameAsksForIsThere) {
    rapidjson::Document required;
    ASSERT_TRUE(readSourceJson("required.json", required));
    // Each row pairs a list in required.json with the set scanned from the package. The sets are
    // held by reference, so names_ must outlive the rows.
    const struct {
        const char* list;
        const std::set<std::string>& held;
    } groups[] = {{"frames", names_.frames}, {"animations", names_.animations}, {"sounds", names_.sounds},
                  {"music", names_.music},   {"files", names_.files}};
    for (const auto& group : groups) {
        // Indexing a missing member is an error in rapidjson, so a list left out of the source
        // stops the test here.
        ASSERT_TRUE(required.HasMember(group.list)) << group.list;
        for (const auto& name : required[group.list].GetArray()) {
            // Not fatal, so a single run reports all the missing names together.
            EXPECT_EQ(group.held.count(name.GetString()), 1u) << group.list << ": " << name.GetString();
        }
    }
}

TEST_F(PackageContentTest, AnimationsParseAndTheirAtlasesHoldTheirFrames) {
    rapidjson::Document sources;
    ASSERT_TRUE(readSourceJson("animations.json", sources));
    ASSERT_GE(sources["animations"].Size(), 30u);
    for (const auto& item : sources["animations"].GetArray()) {
        const std::string name = item["name"].GetString();
        std::string text;
        io().readJsonBuffer(text, "Animation/Frame/" + name);
        FrameDescription description;
        ASSERT_TRUE(FrameDescription::parse(text, description)) << name;
        // The source number is a double and is narrowed to float first; otherwise a value such as
        // 0.1 would differ by its lost digits.
        EXPECT_FLOAT_EQ(description.delay, static_cast<float>(item["delay"].GetDouble())) << name;
        // Fatal because atlases[0] is used below, and exact because the frames are looked up in
        // that one atlas only.
        ASSERT_EQ(description.atlases.size(), 1u) << name;
        EXPECT_FALSE(description.frames.empty()) << name;
        // The encoded form wins; its plain twin says the same.
        EXPECT_EQ(text, readFile(packageDir() + "/Animation/Frame/" + name + ".json")) << name;

        brisk::ValueMap atlas;
        // The atlas name is taken relative to the Animation/Frame folder, not to the package root.
        ASSERT_TRUE(brisk::PropertyList::readFile(packageDir() + "/Animation/Frame/" + description.atlases[0] + ".plist", atlas))
            << name;
        const brisk::ValueMap& frames = atlas["frames"].asMap();
        for (const std::string& frame : description.frames) EXPECT_EQ(frames.count(frame), 1u) << name << ": " << frame;
    }
}

TEST_F(PackageContentTest, PoolsLoadAndPointAtRealAssets) {
    LevelListPool* list = LevelListPool::getInstance();
    ASSERT_NE(list, nullptr);
    std::vector<int> ids;
    list->getAllUnitId(ids);
    ASSERT_GE(ids.size(), 9u);
    int skinLevels = 0;
    for (int id : ids) {
        auto* entry = static_cast<InfoLevelList*>(list->findUnit(id));
        ASSERT_NE(entry, nullptr);
        // The link from the list entry to its level must be filled in before the level's fields
        // can be read.
        ASSERT_NE(entry->level, nullptr) << "list entry " << id;
        const InfoLevel& level = *entry->level;
        // The record holds bare names; folder and extension are added here, so a level named "a"
        // needs Data/Res/Level/a.res.
        EXPECT_TRUE(names_.hasFile("Data/Res/Level/" + level.name + ".res")) << level.name;
        EXPECT_EQ(names_.music.count(level.music), 1u) << level.name << ": music " << level.music;
        EXPECT_TRUE(names_.hasFile("Texture/face/" + level.cover + ".pvr.ccz")) << level.name << ": cover " << level.cover;
        EXPECT_TRUE(hasText(level.title)) << level.name << ": title " << level.title;
        EXPECT_FALSE(level.leaderboard_android.empty()) << level.name;
        skinLevels += level.kind == InfoLevel::kSkin ? 1 : 0;
    }
    // Makes sure the list really holds a level of the skin kind, not only ordinary ones.
    EXPECT_GE(skinLevels, 1);
    // Looked up by position in the list, whereas the loop above looks entries up by id.
    auto* first = static_cast<InfoLevelList*>(list->findUnitByIndex(0));
    ASSERT_TRUE(first != nullptr && first->level != nullptr);
    EXPECT_TRUE(first->level->unlock) << "the first level of the list is open from the start";

    // The skin table (read as a document: every tag names its icon, animations, burst frames and name).
    rapidjson::Document skins = pool("InfoBallSkin");
    // Filled while the skins are walked and used twice afterwards: for the default skin and for
    // the skin each skin level names.
    std::set<int> skinIds;
    for (const auto& skin : skins["InfoBallSkin"].GetArray()) {
        const std::string tag = skin["tag"].GetString();
        skinIds.insert(skin["id"].GetInt());
        EXPECT_EQ(names_.frames.count("ball/icon/" + tag + ".png"), 1u) << tag;
        for (const char* anim : {"/fly", "/finish", "/boom"}) EXPECT_EQ(names_.animations.count("ball/" + tag + anim), 1u) << tag;
        // framesDead is a count and the pictures are numbered from zero: 3 asks for 0.png, 1.png
        // and 2.png.
        for (int i = 0; i < skin["framesDead"].GetInt(); ++i) {
            EXPECT_EQ(names_.frames.count("ballboom/" + tag + "/" + std::to_string(i) + ".png"), 1u) << tag << " " << i;
        }
        EXPECT_TRUE(hasText("skin_name_" + tag)) << tag;
    }
    EXPECT_EQ(skinIds.count(5000), 1u) << "the default skin";
    std::vector<int> skinLevelIds;
    LevelSPool::getInstance()->getAllUnitId(skinLevelIds);
    for (int id : skinLevelIds) {
        // A skin level must name a skin that exists in the table read above.
        EXPECT_EQ(skinIds.count(static_cast<InfoLevelS*>(LevelSPool::getInstance()->findUnit(id))->skin), 1u) << id;
    }

    std::vector<int> rows;
    ShopPool::getInstance()->getAllUnitId(rows);
    // With no rows the loop below would check nothing and still pass.
    ASSERT_FALSE(rows.empty());
    for (int id : rows) {
        auto* row = static_cast<InfoShop*>(ShopPool::getInstance()->findUnit(id));
        EXPECT_TRUE(hasText(row->title)) << id;
        if (row->type == 0) continue;  // a section title: its title is all it shows
        // The row text is shown as it stands, not looked up.
        EXPECT_FALSE(row->text.empty()) << id;
        EXPECT_EQ(names_.frames.count("ui/home/shop/" + row->icon + ".png"), 1u) << row->icon;
        EXPECT_GT(row->itemNumber.getValue(), 0) << id;
    }
}

TEST_F(PackageContentTest, TextsAndStylesReadThroughTheTextController) {
    for (const std::string& language : PackageBuilder::languages()) {
        SCOPED_TRACE(language);
        // The controller is destroyed for each language so that texts loaded for the previous one
        // cannot answer. The reference taken next is valid only until the following round destroys
        // it again.
        TextController::destoryInstance();
        TextController& texts = *TextController::getInstance();
        // Set before the first style or text is asked for.
        texts.setLanguageTag(language);
        rapidjson::Document styles, tags;
        ASSERT_TRUE(readSourceJson("text/" + language + "/config.json", styles));
        ASSERT_TRUE(readSourceJson("text/" + language + "/texts.json", tags));
        for (auto m = styles.MemberBegin(); m != styles.MemberEnd(); ++m) {
            const LabelConfig& style = texts.getLabelConfig(m->name.GetString());
            EXPECT_EQ(style.fontSize, m->value["fontSize"].GetInt()) << m->name.GetString();
            // Checked through the engine's file layer, so the font path has to resolve inside the
            // package.
            EXPECT_TRUE(brisk::Files::shared().exists(style.font.fontFilePath)) << style.font.fontFilePath;
        }
        for (auto m = tags.MemberBegin(); m != tags.MemberEnd(); ++m) {
            // The controller must return the source string unchanged, whatever form the package
            // stores it in.
            EXPECT_EQ(texts.getTextByTag(m->name.GetString()), m->value.GetString()) << m->name.GetString();
        }
    }
    // The comparison is of the whole file, so even a trailing newline would fail it.
    EXPECT_EQ(readFile(packageDir() + "/default_text"), "Text");
}

TEST_F(PackageContentTest, LevelsReadThroughTheLevelReaderAndTogetherUseEverything) {
    std::vector<std::string> levelNames;
    std::vector<int> ids;
    LevelPool::getInstance()->getAllUnitId(ids);
    for (int id : ids) levelNames.push_back(static_cast<InfoLevel*>(LevelPool::getInstance()->findUnit(id))->name);
    // Checked before the skin levels are added, so they cannot make up for missing ordinary ones.
    ASSERT_GE(levelNames.size(), 8u);
    LevelSPool::getInstance()->getAllUnitId(ids);
    for (int id : ids) levelNames.push_back(static_cast<InfoLevel*>(LevelSPool::getInstance()->findUnit(id))->name);

    // These sets and the flags below gather over all the levels and are judged only after the
    // loop: a single level need not use every type, but together they must.
    std::set<int> bucketTypes, monsterTypes, motionTypes, speedTypes, scenes, windSkins;
    std::set<std::string> kinds;
    bool timer = false, fixedCamera = false, flipX = false, flipY = false, autoBucket = false, autoMonster = false;
    // Shared by buckets, monsters, foods, chests and skills, so a motion type counts as used
    // whichever of them carries it.
    auto motions = [&](const ResourceVector<ResourceObjectMotion>& list) {
        for (const ResourceObjectMotion* m : list) {
            motionTypes.insert(m->motionType);
            speedTypes.insert(m->speedType);
            EXPECT_GT(m->motionTime, 0.0f);
        }
    };
    LevelChecker checker(names_, PackageBuilder::languages());
    for (const std::string& name : levelNames) {
        SCOPED_TRACE(name);
        rapidjson::Document doc;
        ASSERT_TRUE(ResourceUnit::loadJson(doc, ResourceLevel::resourceType, name));
        // The level is built from the packaged document, while source below is the file it was
        // generated from; the two are then compared.
        ResourceLevel level(doc);
        rapidjson::Document source;
        ASSERT_TRUE(readSourceJson("levels/" + name + ".json", source));
        // Nothing of the source is lost to repeated names.
        const struct {
            const char* key;
            std::size_t size;
        } lists[] = {{"buckets", level.buckets.size()},         {"monsters", level.monsters.size()},
                     {"foods", level.foods.size()},             {"winds", level.winds.size()},
                     {"checkpoints", level.checkpoints.size()}, {"guides", level.guides.size()},
                     {"skills", level.skills.size()},           {"chests", level.chests.size()}};
        for (const auto& l : lists) {
            // A list absent from the source counts as empty. Three monsters in the source and two
            // in the level, because two shared a name, would fail here.
            EXPECT_EQ(l.size, source.HasMember(l.key) ? source[l.key].Size() : 0u) << l.key;
            if (l.size > 0) kinds.insert(l.key);
        }
        int goals = 0;
        for (const ResourceBucket* b : level.buckets) {
            bucketTypes.insert(b->bucketType);
            // Counted per level, since each level needs exactly one bucket that carries the goal
            // progress.
            goals += b->progress == ResourceBucket::kGoalProgress ? 1 : 0;
            // These flags only ever turn true: once one level has used a feature, later levels
            // cannot clear it.
            timer = timer || b->timer > 0;
            fixedCamera = fixedCamera || !b->cameraFollow;
            autoBucket = autoBucket || b->autoRotate;
            motions(b->motions);
        }
        EXPECT_EQ(goals, 1);
        for (const ResourceMonster* m : level.monsters) {
            monsterTypes.insert(static_cast<int>(m->monsterType));
            // A fault in one monster is reported by name and the rest of the level is still
            // examined.
            EXPECT_TRUE(m->hasBodyShape()) << "monster " << m->name;
            flipX = flipX || m->flipX;
            flipY = flipY || m->flipY;
            autoMonster = autoMonster || m->autoRotate;
            motions(m->motions);
        }
        for (const ResourceFood* f : level.foods) motions(f->motions);
        for (const ResourceChest* c : level.chests) motions(c->motions);
        for (const ResourceSkill* s : level.skills) motions(s->motions);
        scenes.insert(level.scene);
        // A wind skin counts only when the level has winds; otherwise a skin that nothing displays
        // would pass as covered.
        if (level.winds.size() > 0) windSkins.insert(level.windSkin);

        // The same checker class is run on the finished .res file, and each fault it returns
        // becomes a failure of its own.
        for (const auto& fault : checker.checkFile(packageDir() + "/Data/Res/Level/" + name + ".res", packageDir())) {
            ADD_FAILURE() << LevelChecker::describe(fault);
        }
    }
    // Sets are compared for equality, so an unexpected type fails as surely as a missing one: a
    // bucket of type 8 would need this list extended.
    EXPECT_EQ(bucketTypes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 100}));
    EXPECT_EQ(monsterTypes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(motionTypes, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(speedTypes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(scenes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(windSkins, (std::set<int>{0, 1, 2, 3}));
    // The eight keys of the lists table above, each non-empty in at least one level.
    EXPECT_EQ(kinds.size(), 8u);
    EXPECT_TRUE(timer && fixedCamera && flipX && flipY && autoBucket && autoMonster);
}

TEST_F(PackageContentTest, SoundsAreWholePcmWaves) {
    std::size_t count = 0;
    for (const std::string& file : names_.files) {
        // rfind with position 0 can match only at the start, which makes this a plain prefix test.
        if (file.rfind("Audio/", 0) != 0) continue;
        SCOPED_TRACE(file);
        const std::string wav = readFile(packageDir() + "/" + file);
        // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the
        // head of the data chunk. A longer file has sample bytes, and the fixed offsets read below
        // lie within it.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        // Reads four bytes, lowest first: 24 08 00 00 in hex gives 2084. The cast to unsigned char
        // is needed because a signed char of 0x80 or more would spread its sign over the upper
        // bytes.
        auto le32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24;
        };
        // The RIFF size leaves out its own first 8 bytes and the data size leaves out the whole
        // header: a file of 2092 bytes must say 2084 here and 2048 at offset 40.
        EXPECT_EQ(le32(4), wav.size() - 8);
        EXPECT_EQ(le32(40), wav.size() - 44);
        EXPECT_TRUE(std::any_of(wav.begin() + 44, wav.end(), [](char c) { return c != 0; })) << "silent";
        ++count;
    }
    // Ties the files to the scanned names: an audio file that is in neither set, or a name without
    // a file, upsets the sum.
    EXPECT_EQ(count, names_.sounds.size() + names_.music.size());
}

TEST_F(PackageContentTest, FontsAreTrueTypeFiles) {
    for (const char* font : {"fonts/almonte.ttf", "ui/cfont_light.ttf", "fonts/cfont_light.ttf"}) {
        const std::string bytes = readFile(packageDir() + "/" + font);
        ASSERT_GT(bytes.size(), 1000u) << font;
        // The length is passed explicitly because the tag begins with a zero byte, at which a
        // plain C string would end and leave an empty string to compare with.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4)) << font;
    }
}

}  // namespace
