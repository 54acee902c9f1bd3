// The game in a real window on a virtual X server, touched through the server as a player would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "tests/support/TempFolder.h"

namespace {

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool have(const char* tool) { return shell(std::string("command -v ") + tool + " > /dev/null 2>&1") == 0; }

// Mostly dark (every channel below 130) in a small square around (x, y) of the picture.
bool looksDark(const brisk::Image& picture, int x, int y) {
    int dark = 0, all = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const std::uint32_t p = picture.rgbaAt(x + dx, y + dy);  // 0xRRGGBBAA
            ++all;
            dark += ((p >> 24) & 0xff) < 130 && ((p >> 16) & 0xff) < 130 && ((p >> 8) & 0xff) < 130;
        }
    return dark * 2 > all;
}

// The start of every window script: a virtual X server of its own (-displayfd picks a free display,
// which keeps parallel runs apart; their servers start one at a time), which has answered a client
// before the game starts on it (a server that does not answer is started again, up to three times).
// The waits last as long as the game runs, so a slow start on a loaded machine only makes the run
// longer. A wait that fails says why on the test's output, with the server's own log.
// The script's arguments: the test folder, the game, the package.
const char* const kWindowScriptStart = R"SH(set -u
dir=$1; game=$2; package=$3
xvfb=
game_pid=
trap 'kill $xvfb $game_pid 2>/dev/null' EXIT
start_server() {
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x1400x24 -nolisten tcp 3> "$dir/display" 2>> "$dir/xvfb.log" 9>&- &
  xvfb=$!
  for i in $(seq 300); do [ -s "$dir/display" ] && break; sleep 0.1; done
  if [ -s "$dir/display" ]; then
    export DISPLAY=:$(cat "$dir/display")
    for i in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && return 0; sleep 0.1; done
  fi
  kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
  return 1
}
server_report() {
  kill -0 $xvfb 2>/dev/null && echo "window test: Xvfb on ${DISPLAY:-} still runs" >&2 || echo "window test: Xvfb is gone" >&2
  cat "$dir/xvfb.log" >&2
}
# Servers of parallel runs start one at a time: each picks its display only once the one before answers.
exec 9> "${TMPDIR:-/tmp}/bucketball-xvfb-start.lock"
flock 9
for attempt in 1 2 3; do
  start_server && break
  echo "window test: the X server of attempt $attempt did not answer" >&2
  [ $attempt = 3 ] && { server_report; exit 2; }
done
flock -u 9
exec 9>&-
started=$(date +%s)
# After 180 s of waiting the game is taken as stuck: where its threads stand goes to the test's output.
too_long() {
  [ $(( $(date +%s) - started )) -ge 180 ] || return 1
  command -v gdb > /dev/null && gdb -p "$game_pid" -batch -ex "thread apply all bt 12" 2>&1 | head -300 >&2
  return 0
}
# Prints the game's window once it is mapped.
game_window() {
  while kill -0 "$game_pid" 2>/dev/null; do
    found=$(xdotool search --onlyvisible --class game 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    too_long && { echo "window test: no game window after 180 s" >&2; server_report; return 1; }
    sleep 0.2
  done
  echo "window test: the game ended before its window showed" >&2
  server_report
  return 1
}
# Waits for a file the game writes (a screenshot).
game_wrote() {
  while [ ! -s "$1" ]; do
    kill -0 "$game_pid" 2>/dev/null || { echo "window test: the game ended before writing $1" >&2; return 1; }
    too_long && { echo "window test: no $1 after 180 s" >&2; return 1; }
    sleep 0.1
  done
}
)SH";

std::string windowScriptCommand(const testsupport::TempFolder& folder, const std::string& body) {
    const std::string script = folder.write("window.sh", std::string(kWindowScriptStart) + body);
    return "bash " + script + " " + folder.path() + " " + GAME_EXECUTABLE + " " + PACKAGE_DIR;
}

// The HUD's dark shield button (its left edge, beside the icon) in the bottom-left corner: the level in
// play, where the title shows its pale sky.
void expectLevelInPlay(const brisk::Image& shot) {
    const float scale = static_cast<float>(shot.width()) / 720.0f;
    const int shieldX = static_cast<int>(30 * scale), shieldY = shot.height() - 1 - static_cast<int>(72 * scale);
    EXPECT_TRUE(looksDark(shot, shieldX, shieldY)) << std::hex << shot.rgbaAt(shieldX, shieldY);
}

TEST(GameWindow, ClickingTheTitleStartsTheFirstLevelAndTheRecordedSessionReplaysHeadless) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are installed by tools/install-deps";
    testsupport::TempFolder folder;
    // The game runs 540 frames in its window. The click lands once the title is up (frame 60 has been
    // photographed), however long the launch took.
    const std::string command = windowScriptCommand(folder, R"SH(
"$game" --frames 540 --data-dir "$dir/data" --assets "$package" --screenshot-dir "$dir/shots" \
  --screenshot-at 60,539 --record "$dir/session.txt" > "$dir/game.log" 2>&1 &
game_pid=$!
window=$(game_window) || exit 3
game_wrote "$dir/shots/frame-00060.png" || exit 3
eval "$(xdotool getwindowgeometry --shell "$window")"
# Halfway across, a third of the way down: the picture, away from the consent buttons.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 3)) click 1
wait $game_pid
)SH");
    ASSERT_EQ(shell(command), 0) << testsupport::TempFolder::read(folder.file("game.log"));

    brisk::Image shot;
    ASSERT_TRUE(shot.loadFile(folder.file("shots/frame-00539.png")))
        << testsupport::TempFolder::read(folder.file("game.log"));
    ASSERT_GT(shot.width(), 100);
    expectLevelInPlay(shot);
    const std::string log = testsupport::TempFolder::read(folder.file("game.log"));
    EXPECT_EQ(log.find("[E]"), std::string::npos) << log;

    // The click was recorded in design points: halfway across, a third of the way down.
    const std::string session = testsupport::TempFolder::read(folder.file("session.txt"));
    float x = 0, y = 0;
    long frame = 0;
    const std::size_t down = session.find(" down 0 ");
    ASSERT_NE(down, std::string::npos) << session;
    ASSERT_EQ(std::sscanf(session.c_str() + session.rfind('\n', down) + 1, "%ld down 0 %f %f", &frame, &x, &y), 3) << session;
    EXPECT_NEAR(x, 360.0f, 4.0f) << session;
    EXPECT_NEAR(y, 1280.0f * 2.0f / 3.0f, 4.0f) << session;
    EXPECT_NE(session.find("--frames 540"), std::string::npos) << session;
    // Replayed headless on a fresh folder, the same click starts the same level by the same frame.
    ASSERT_EQ(shell(std::string(GAME_EXECUTABLE) + " --headless --frames 540 --data-dir " + folder.file("replay") + " --assets " +
                    PACKAGE_DIR + " --script " + folder.file("session.txt") + " --screenshot-dir " + folder.file("replayed") +
                    " --screenshot-at 539 > " + folder.file("replay.log") + " 2>&1"),
              0)
        << testsupport::TempFolder::read(folder.file("replay.log"));
    brisk::Image replayed;
    ASSERT_TRUE(replayed.loadFile(folder.file("replayed/frame-00539.png")));
    expectLevelInPlay(replayed);
    const std::string calls = testsupport::TempFolder::read(folder.file("replay/host/host-calls.jsonl"));
    EXPECT_NE(calls.find(R"("method":"levelStart","args":["1001"])"), std::string::npos) << calls;
}

// Hiding the window sends the application to the background (no frames), showing it brings it back.
TEST(GameWindow, HidingTheWindowStopsFramesUntilItIsShown) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are installed by tools/install-deps";
    testsupport::TempFolder folder;
    const std::string command = windowScriptCommand(folder, R"SH(
# Closing the window, SDL unloads the GL driver, which leaves allocations behind under no module a
# suppression could name: this run keeps its leak check off.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" --frames 300 --no-host --data-dir "$dir/data" --assets "$package" --screenshot-dir "$dir/shots" \
  --screenshot-at 20 > "$dir/game.log" 2>&1 &
game_pid=$!
window=$(game_window) || exit 3
# Hidden only once frames run (however long the launch took): frame 20 has been photographed.
game_wrote "$dir/shots/frame-00020.png" || exit 3
xdotool windowunmap --sync "$window"
sleep 1.5
xdotool windowmap --sync "$window"
wait $game_pid
)SH");
    ASSERT_EQ(shell(command), 0) << testsupport::TempFolder::read(folder.file("game.log"));
    const std::string log = testsupport::TempFolder::read(folder.file("game.log"));
    const std::size_t hidden = log.find("goes to the background");
    const std::size_t shown = log.find("returns to the foreground");
    ASSERT_NE(hidden, std::string::npos) << log;
    ASSERT_NE(shown, std::string::npos) << log;
    EXPECT_LT(hidden, shown);
    // 300 passes of the loop, of which those of the 1.5 s in the background (about 90) drew nothing.
    const std::size_t ran = log.find("ran ");
    ASSERT_NE(ran, std::string::npos) << log;
    const long frames = std::strtol(log.c_str() + ran + 4, nullptr, 10);
    EXPECT_GT(frames, 0) << log;
    EXPECT_LT(frames, 290) << log;
}

}  // namespace
