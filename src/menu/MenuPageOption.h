#pragma once

#include <functional>

#include "menu/MenuPage.h"

// The options tab: switches for sound effects and music (kept for the rest of the process, never saved),
// a line of thanks and a button that opens a mail to the contact address.
class MenuPageOption : public MenuPage {
public:
    static constexpr const char* kContactAddress = "support@bucketball.example";
    static constexpr float kSlideSeconds = 0.4f;

    static bool soundOn;
    static bool musicOn;
    // The stored rebuilders of the two switches; each build of the page replaces them.
    static std::function<void()> rebuildSoundSwitch;
    static std::function<void()> rebuildMusicSwitch;

    static MenuPageOption* create();
    bool init() override;
    void exitPage() override;

    MenuPageOption() = default;
};
