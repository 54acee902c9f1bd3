// gallery: plays the game through its screens with the `game` executable, headless and by touch
// scripts, as one player would (a new player's first launch, which is the demonstration road, then the
// same player's later launches), and writes a half-size picture of each screen into <docs>/screens/
// with <docs>/screens.md listing them. The screens a few touches do not reach (a page that a random
// draw offers, a player without balls, a chest, the developers' list) come from the layout check,
// which stages them in the game's own scenes on the same package (tests/src/flow/ScreenLayoutTest).
// Run it again when a screen changes:
//
//   gallery <game executable> <game_tests executable> <docs folder>
//                                                  (or: cmake --build --preset default --target screens)
//
// Exit status 0 when every screen was written, 1 otherwise (each problem on stderr), 2 for bad usage.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace fs = std::filesystem;

namespace {

struct Screen {
    long frame;
    const char* file;     // under screens/
    const char* title;
    const char* reached;  // how a player gets there
};

struct Session {
    const char* what;
    std::string script;  // empty: the demonstration road of a new player
    long frames;
    std::vector<Screen> screens;
};

std::string tap(long frame, const char* point) {
    return std::to_string(frame) + " down 0 " + point + "\n" + std::to_string(frame + 1) + " up 0 " + point + "\n";
}

// A finger drawn upwards across the list, which scrolls it on towards its end.
std::string dragUp(long frame) {
    std::string text = std::to_string(frame) + " down 0 360 300\n";
    for (int i = 1; i <= 12; ++i) text += std::to_string(frame + i) + " move 0 360 " + std::to_string(300 + 700 * i / 12) + "\n";
    return text + std::to_string(frame + 13) + " up 0 360 1000\n";
}

// Places on the 720 x 1280 canvas (origin lower left).
constexpr const char* kTitle = "360 900";
constexpr const char* kShopTab = "120 60";
constexpr const char* kLevelsTab = "360 60";
constexpr const char* kOptionsTab = "600 60";
constexpr const char* kSelectedCard = "360 708";
constexpr const char* kStartButton = "360 130";
constexpr const char* kPauseButton = "672 1232";
constexpr const char* kSkinButton = "648 72";
constexpr const char* kDeathPageClose = "615 900";
constexpr const char* kPreviousLevel = "40 492";

// The second level, from its level page's Start, shot as the touch script that clears it shoots until
// its turning bucket: the ball is let go at once, flies wide and is lost; the player is revived at
// the checkpoint and lets go at once again.
std::string loseTheSecondLevel() {
    std::string text = tap(30, kTitle) + tap(110, kSelectedCard) + tap(170, kStartButton);
    for (long frame : {320L, 348L, 380L, 760L}) text += tap(frame, "360 640");
    return text;
}

std::vector<Session> sessions() {
    return {
        {"a new player's first launch: the demonstration road", "", 0,
         {{0, "title.png", "Title", "the first launch; the consent box is ticked, a touch starts"},
          {1, "level-in-play.png", "Level in play", "the first level, the ball between its buckets; the HUD"},
          {2, "level-won.png", "Level won", "the ball in the first level's goal"},
          {3, "result-first-clear.png", "Result page, first clear", "after the goal: time, collection, continue"},
          {4, "home-levels.png", "Home: the level carousel", "continue, then the next level page's back button"}}},
        {"the same player again: the home scene's tabs and the end of the level list",
         tap(30, kTitle) + tap(110, kShopTab) + tap(180, kOptionsTab) + tap(250, kLevelsTab) + dragUp(320) + dragUp(360) +
             dragUp(400) + dragUp(440),
         481,
         {{170, "home-shop.png", "Home: the shop", "the SHOP tab"},
          {240, "home-options.png", "Home: the options", "the OPTIONS tab"},
          {350, "home-skin-level.png", "Home: the skin level's card", "the LEVELS tab, the list scrolled on"},
          {480, "home-coming-soon.png", "Home: the end of the level list", "the list scrolled to its end"}}},
        {"the same player into the next level, paused",
         tap(30, kTitle) + tap(110, kSelectedCard) + tap(170, kStartButton) + tap(340, kPauseButton), 401,
         {{160, "level-page.png", "Level page", "the selected card of the carousel"},
          {300, "level-two.png", "The second level in play", "the level page's Start"},
          {400, "pause.png", "Pause page", "the HUD's pause button"}}},
        {"the same player into the next level, choosing a ball",
         tap(30, kTitle) + tap(110, kSelectedCard) + tap(170, kStartButton) + tap(300, kSkinButton), 381,
         {{380, "skin-picker.png", "Ball skin picker", "the HUD's ball button"}}},
        {"the same player loses the next level", loseTheSecondLevel() + tap(1120, kDeathPageClose), 1301,
         {{1100, "death.png", "Death page", "the ball lost twice, the second time past the checkpoint"},
          {1300, "result-fail.png", "Result page, failed", "the death page's close button"}}},
        // The first level's two shots, as its touch script has them, from its level page's Start.
        {"the same player replays the first level",
         tap(30, kTitle) + tap(110, kSelectedCard) + tap(160, kPreviousLevel) + tap(220, kStartButton) +
             tap(370, "360 640") + tap(398, "360 640"),
         901,
         {{900, "result-clear.png", "Result page, clear", "the level page's previous level, played and won again"}}},
    };
}

struct StagedScreen {
    const char* shot;  // the layout check's picture: layout-eng-<shot>.png
    const char* file;
    const char* title;
    const char* staged;
};

// The layout check's scenes, in English, that no session above reaches.
const std::vector<StagedScreen>& stagedScreens() {
    static const std::vector<StagedScreen> screens = {
        {"consent", "consent.png", "Title with the consent box open", "a player who has not ticked the consent box"},
        {"level-start", "level-start.png", "Level start", "the first level before its start"},
        {"shield-offer", "shield-offer.png", "Shield offer", "offered by chance at a level's start to a player who got partway through it before"},
        {"result-poor", "result-poor.png", "Result page, out of balls", "a player with no ball left, waiting for the next one"},
        {"chest", "chest.png", "Chest", "a chest the ball touched in its level"},
        {"store-tomorrow", "home-shop-tomorrow.png", "Home: the shop, free items used", "the day's free heart and shield taken"},
        {"debug-list", "debug-list.png", "Developers' level list", "the developers' scene"},
    };
    return screens;
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Half the size, each pixel the mean of four; opaque.
bool writeHalfSize(const std::string& from, const std::string& to) {
    brisk::Image full;
    if (!full.loadFile(from)) return false;
    const int w = full.width() / 2, h = full.height() / 2;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint32_t p = full.rgbaAt(2 * x + dx, 2 * y + dy);
                    sum[0] += p >> 24;
                    sum[1] += (p >> 16) & 0xff;
                    sum[2] += (p >> 8) & 0xff;
                }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + 2) / 4);
            out[3] = 255;
        }
    }
    brisk::Image half;
    std::vector<std::uint8_t> png;
    if (!half.setPixels(w, h, brisk::PixelFormat::RGBA8888, std::move(pixels), false) || !half.encodePng(png, false)) return false;
    std::ofstream out(to, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// Writes the half-size picture of `shot` as <docs>/screens/<file> and lists it in `list`; false (and
// the reason on stderr) when there is no picture.
bool addPicture(const fs::path& shot, const fs::path& docs, const char* file, const char* title, const char* how,
                std::string& list) {
    if (!writeHalfSize(shot.string(), (docs / "screens" / file).string())) {
        std::fprintf(stderr, "gallery: no picture of '%s' (%s)\n", title, shot.c_str());
        return false;
    }
    list += "| " + std::string(title) + " | " + how + " | ![" + title + "](screens/" + file + ") |\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gallery <game executable> <game_tests executable> <docs folder>\n");
        return 2;
    }
    const std::string game = argv[1];
    const std::string layoutTests = argv[2];
    const fs::path docs = argv[3];
    std::error_code ec;
    const fs::path work = fs::temp_directory_path() / ("gallery-" + std::to_string(::getpid()));
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    fs::remove_all(docs / "screens", ec);
    fs::create_directories(docs / "screens", ec);

    // The demonstration's pictures, in the order of its road.
    const char* const demoShots[] = {"demo-1-title.png", "demo-2-level.png", "demo-3-won.png", "demo-4-result.png",
                                     "demo-5-home.png"};
    bool ok = true;
    std::string list;
    int number = 0;
    for (const Session& session : sessions()) {
        const fs::path shots = work / ("session-" + std::to_string(++number));
        std::string command = "\"" + game + "\" --headless --seed 7 --screenshot-dir \"" + shots.string() + "\"";
        if (session.script.empty()) {
            // The road plays on <data>/demo as a new player; the later launches are that player's.
            command += " --data-dir \"" + (work / "data").string() + "\"";
        } else {
            const fs::path script = work / ("session-" + std::to_string(number) + ".txt");
            std::ofstream(script) << session.script;
            std::string frames;
            for (const Screen& screen : session.screens) frames += (frames.empty() ? "" : ",") + std::to_string(screen.frame);
            command += " --data-dir \"" + (work / "data" / "demo").string() + "\" --script \"" + script.string() +
                       "\" --frames " + std::to_string(session.frames) + " --screenshot-at " + frames;
        }
        command += " > \"" + (work / ("session-" + std::to_string(number) + ".log")).string() + "\" 2>&1";
        std::printf("gallery: %s\n", session.what);
        std::fflush(stdout);
        if (shell(command) != 0) {
            std::fprintf(stderr, "gallery: the session '%s' failed; see %s\n", session.what, work.c_str());
            ok = false;
            continue;
        }
        list += "\n## " + std::string(session.what) + "\n\n| screen | how it is reached | picture |\n|---|---|---|\n";
        for (const Screen& screen : session.screens) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05ld.png", screen.frame);
            const fs::path shot = shots / (session.script.empty() ? demoShots[screen.frame] : name);
            ok = addPicture(shot, docs, screen.file, screen.title, screen.reached, list) && ok;
        }
    }
    // The layout check's scenes, drawn by the check itself into a folder of the gallery's.
    const fs::path staged = work / "staged";
    std::printf("gallery: the layout check's scenes\n");
    std::fflush(stdout);
    const std::string check = "GAME_SCENE_SHOTS=\"" + staged.string() + "\" \"" + layoutTests +
                              "\" --gtest_filter='Languages/ScreenLayoutTest.*/eng' > \"" +
                              (work / "staged.log").string() + "\" 2>&1";
    if (shell(check) != 0) {
        std::fprintf(stderr, "gallery: the layout check failed; see %s\n", (work / "staged.log").c_str());
        ok = false;
    }
    list += "\n## staged by the layout check in the game's scenes\n\n| screen | what is staged | picture |\n|---|---|---|\n";
    for (const StagedScreen& screen : stagedScreens()) {
        const fs::path shot = staged / ("layout-eng-" + std::string(screen.shot) + ".png");
        ok = addPicture(shot, docs, screen.file, screen.title, screen.staged, list) && ok;
    }

    std::ofstream(docs / "screens.md")
        << "# The game's screens\n\n"
           "What a player sees, played through the `game` executable headless on the built package (half size).\n"
           "Written by `tools/gallery` (`cmake --build --preset default --target screens`); run it again when a\n"
           "screen changes. Each section is one launch of the game, by the same player, in this order; the last\n"
           "one holds the screens the layout check stages in the game's scenes (tests/src/flow/ScreenLayoutTest).\n"
        << list;
    if (ok) fs::remove_all(work, ec);
    return ok ? 0 : 1;
}
