/*
 * Shows a scrolling list of level names read from a JSON file, one button for each name. init()
 * preloads the play cache and builds the list; gotoList() can run again, removing what is on
 * screen and reading the file anew. The names sit in one static list, which the scroll units look
 * up by index.
 */
#include "flow/GameDebugScene.h"

#include <cstdio>

#include "engine/base/JsonReader.h"
#include "engine/platform/Files.h"
#include "engine/scene/Stage.h"
#include "ui/ItemButtonLabel.h"
#include "ui/ItemScrollListY.h"
#include "ui/ItemScrollUnit.h"
#include "ui/SmartLabel.h"
#include "world/GamePlayCache.h"

using namespace brisk;

std::vector<std::string> GameDebugScene::_nameList;

GameDebugScene* GameDebugScene::create() { return createInitialised<GameDebugScene>(); }

bool GameDebugScene::init() {
    if (!Scene::init()) return false;
    GamePlayCache::getInstance()->preload();
    content = Node::create();
    addChild(content);
    gotoList();
    return true;
}

void GameDebugScene::gotoList() {
    unschedule(&GameDebugScene::updateTimer);
    if (second != nullptr) {
        second->removeAllChildren(true);
        second = nullptr;
    }
    content->removeAllChildren(true);

    // Emptied first, so a repeated visit does not list names twice.
    _nameList.clear();
    // An unreadable file reads as an empty text, which parses to no names.
    const std::string text = Files::shared().readText(kLevelFile);
    rapidjson::Document document;
    // The checks come in this order because RapidJSON requires an object for FindMember and an
    // array for GetArray.
    if (JsonReader::parse(document, text) && document.IsObject()) {
        const auto levels = document.FindMember("levels");
        if (levels != document.MemberEnd() && levels->value.IsArray()) {
            // Entries that are not strings are skipped, so a list index counts the accepted names,
            // not positions in the file.
            for (const rapidjson::Value& name : levels->value.GetArray())
                if (name.IsString()) _nameList.emplace_back(name.GetString(), name.GetStringLength());
        }
    }

    const Size visible = Stage::shared().visibleSize();
    ItemScrollListY* list = ItemScrollListY::create(visible, Vec2(0, 520), Vec2(0, -96), 1, "", 0, "");
    if (list == nullptr) return;
    list->setPosition(visible.width / 2, visible.height / 2);
    content->addChild(list, 1);
    list->insertUnits(static_cast<int>(_nameList.size()), [this]() -> ItemScrollUnit* {
        ItemScrollUnit* unit = ItemScrollUnit::create();
        ItemButtonLabel* button = ItemButtonLabel::create("ui_bottom_bottom_0", "");
        if (unit == nullptr || button == nullptr) return unit;
        unit->addChild(button);
        unit->setOnUnitReset([button](int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < _nameList.size())
                button->setString(_nameList[static_cast<std::size_t>(index)]);
        });
        // The index is asked for at the press, not captured at creation, because a unit can be
        // given another row by then.
        button->setPressedCallback([this, unit] { openLevel(static_cast<unsigned>(unit->getCurrentIndex())); });
        return unit;
    });
}

void GameDebugScene::openLevel(unsigned) {}

void GameDebugScene::updateTimer(float) {
    if (timeLabel == nullptr) return;
    const int centiseconds = static_cast<int>(currentS * 100.0f);
    char text[32];
    // A minute is 6000 centiseconds: 83.5 s gives 8350, shown as 01:23:50. Minutes do not wrap at
    // 60.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", centiseconds / 6000, centiseconds / 100 % 60, centiseconds % 100);
    timeLabel->setString(text);
}
