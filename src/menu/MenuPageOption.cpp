/*
 * Builds a page that slides in from the right with two on/off switches, a line of thanks and a
 * mail button, and later slides out and removes itself. The switch states are static flags, so a
 * page built later shows what was last chosen. Each switch is drawn by a stored function that init
 * stores and runs once. A release of the button then removes that button, changes flag and volume,
 * and runs the stored function again for a fresh one.
 */
#include "menu/MenuPageOption.h"

#include "core/AudioEffect.h"
#include "core/AudioMusic.h"
#include "engine/actions/Ease.h"
#include "engine/actions/Instant.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Tween.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Stage.h"
#include "platform/SystemManager.h"
#include "ui/ItemButtonLabel.h"
#include "ui/ItemButtonLightScale.h"
#include "ui/ShiningS9Sprite.h"
#include "ui/ShiningSprite.h"
#include "ui/SmartLabel.h"

// Building a page reads these flags but sets no volume; that happens on a button's release. Code
// that changes a flag elsewhere has to set the matching volume too, or switch and sound disagree.
bool MenuPageOption::soundOn = true;
bool MenuPageOption::musicOn = true;
std::function<void()> MenuPageOption::rebuildSoundSwitch;
std::function<void()> MenuPageOption::rebuildMusicSwitch;

namespace {

const brisk::Size kBoardSize(668.0f, 192.0f);
const brisk::Rect kBoardInsets(64.0f, 64.0f, 32.0f, 32.0f);

// A board with its icon and caption; the switch is added by its rebuilder.
ShiningS9Sprite* makeBoard(brisk::Node* page, float x, float y, const char* icon, const char* text) {
    ShiningS9Sprite* board = ShiningS9Sprite::create("ui/global/board_1.png", kBoardSize, kBoardInsets);
    if (board == nullptr) return nullptr;
    board->setPosition(x, y);
    page->addChild(board);
    if (ShiningSprite* picture = ShiningSprite::create(icon)) {
        picture->setPosition(96.0f, 96.0f);
        board->addChild(picture);
    }
    if (SmartLabel* label = SmartLabel::create("ui_shop_text_0", text)) {
        label->setAnchorPoint({0.0f, 0.5f});
        label->setPosition(144.0f, 96.0f);
        board->addChild(label);
    }
    return board;
}

// The rebuilder of one switch: a button for the flag's state on `board`; its release removes it, flips
// the flag, sets the volume and builds the button for the new state. The board is not held: only the
// page's build and the board's own button run the rebuilder, and a later build replaces it.
std::function<void()> makeSwitch(ShiningS9Sprite* board, bool* flag, void (*setVolume)(float),
                                 std::function<void()>* self) {
    return [board, flag, setVolume, self]() {
        const bool on = *flag;
        ItemButtonLightScale* button =
            ItemButtonLightScale::create(on ? "ui/global/btn_1_1.png" : "ui/global/btn_1_-1.png",
                                         brisk::Size(200.0f, 80.0f), "ui_shop_text_1", on ? "switch_on" : "switch_off");
        // Without a button the board stays up with no switch, and the flag keeps its value.
        if (button == nullptr) return;
        button->setPosition(516.0f, 92.0f);
        board->addChild(button);
        button->setReleasedCallback([button, flag, setVolume, self]() {
            button->removeFromParent(true);
            *flag = !*flag;
            setVolume(*flag ? 1.0f : 0.0f);
            // The function is looked up through self at the moment of release, so the newest
            // stored one runs. The local copy keeps its captures alive even if the stored one is
            // replaced during the call.
            std::function<void()> rebuild = *self;
            if (rebuild) rebuild();
        });
    };
}

}  // namespace

MenuPageOption* MenuPageOption::create() { return brisk::createInitialised<MenuPageOption>(); }

bool MenuPageOption::init() {
    if (!MenuPage::init()) return false;
    const float width = brisk::Stage::shared().visibleSize().width;

    if (brisk::Sprite* logo = brisk::Sprite::createWithFrameName("ui/home/option/logo.png")) {
        logo->setPosition(width * 0.5f, 1080.0f);
        addChild(logo);
    }
    if (ShiningS9Sprite* board = makeBoard(this, width * 0.5f, 320.0f, "ui/home/option/audio.png", "ui_option_audio")) {
        // Stored before it is run, because the button's callback finds its rebuilder at this
        // address.
        rebuildSoundSwitch = makeSwitch(board, &soundOn, &AudioEffect::setGlobalVolume, &rebuildSoundSwitch);
        rebuildSoundSwitch();
    }
    if (ShiningS9Sprite* board = makeBoard(this, width * 0.5f, 448.0f, "ui/home/option/music.png", "ui_option_music")) {
        rebuildMusicSwitch = makeSwitch(board, &musicOn, &AudioMusic::setGlobalVolume, &rebuildMusicSwitch);
        rebuildMusicSwitch();
    }
    if (ItemButtonLabel* contact = ItemButtonLabel::create("ui_home_contact", "")) {
        contact->setPosition(width * 0.5f, 208.0f);
        contact->setString(std::string("contact us: ") + kContactAddress);
        contact->setReleasedCallback([]() { SystemManager::getInstance()->pushEmailPage(kContactAddress); });
        addChild(contact);
    }
    if (SmartLabel* thanks = SmartLabel::create("ui_home_thank", "ui_option_thank")) {
        thanks->setPosition(width * 0.5f, 576.0f);
        addChild(thanks);
    }

    // Starts one screen width to the right: with a width of 720 the page travels from x = 720 to
    // 0.
    setPosition(width, 0.0f);
    runAction(brisk::Ease::sineInOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(0.0f, 0.0f))));
    return true;
}

void MenuPageOption::exitPage() {
    // An entry slide still running would go on pulling the page to x = 0, against the move out.
    stopAllActions();
    const float width = brisk::Stage::shared().visibleSize().width;
    runAction(brisk::Sequence::create({brisk::Ease::sineInOut(brisk::Tween::moveTo(kSlideSeconds, brisk::Vec2(width, 0.0f))),
                                       brisk::Instant::removeSelf(true)}));
}
