/*
 * Follows the one current music track as it is rebuilt, played and destroyed, and compares the
 * resulting Java calls by position. The call list starts at a mark set once SetUp has cleaned up.
 * The last argument of createMusic is the track's number, which its later calls repeat, so tests
 * cut it out of the first entry. A track lives while the static instance, the pool or a test holds
 * it, so the moment removeMusic appears depends on when the pool is drained.
 */
#include "core/AudioMusic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AudioMusicAndroid.h"
#include "engine/base/DrainPool.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using brisk::hosttest::LoggedCall;

// The real JVM and stand-in host; the call log shows what Java was asked, with each track's number.
// A new track is autoreleased, so tests drain the pool where a frame would end.
class AudioMusicTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        AudioMusic::destroyInstance();
        brisk::DrainPool::current().drain();
        // Taken after the old track is gone, so a removeMusic caused by the clean-up is not
        // counted.
        mark_ = brisk::hosttest::readCallLog().size();
    }
    void TearDown() override {
        AudioMusic::destroyInstance();
        brisk::DrainPool::current().drain();
        brisk::JavaVm::setHiddenForTesting({});
    }
    // "method args" of the music calls since the test began.
    std::vector<std::string> musicCalls() const {
        std::vector<std::string> calls;
        const auto log = brisk::hosttest::readCallLog();
        // Entries of other Java classes are skipped, so they can't shift the positions the tests
        // compare.
        for (std::size_t i = mark_; i < log.size(); ++i)
            if (log[i].className == "AudioMusic") calls.push_back(log[i].method + " " + log[i].args);
        return calls;
    }
    std::size_t mark_ = 0;
};

TEST_F(AudioMusicTest, NoTrackBeforeTheFirstRebuild) { EXPECT_EQ(AudioMusic::getInstance(), nullptr); }

TEST_F(AudioMusicTest, RebuildMakesANewTrackEvenForTheSameName) {
    package_.write("Audio/Music/home.ogg", "");
    AudioMusic::rebuildInstance("home");
    AudioMusic* first = AudioMusic::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(static_cast<AudioMusicAndroid*>(first)->hasPlayer());
    first->playMusic(true);
    // While the pool still held the first track, the rebuild could not destroy it, and its
    // removeMusic would come after the second createMusic.
    brisk::DrainPool::current().drain();
    AudioMusic::rebuildInstance("home");
    AudioMusic::getInstance()->playMusic(true);
    const auto calls = musicCalls();
    ASSERT_EQ(calls.size(), 5u);
    // rfind with position 0 is a prefix test. The track number that follows is not known in
    // advance.
    EXPECT_EQ(calls[0].rfind("createMusic [\"Audio/Music/home.ogg\",", 0), 0u) << calls[0];
    // Takes the text between the last comma and the closing bracket: an entry ending in ",7]"
    // gives "7", as the 2 subtracted covers the comma and the bracket.
    const std::string firstTrack = calls[0].substr(calls[0].rfind(',') + 1, calls[0].size() - calls[0].rfind(',') - 2);
    EXPECT_EQ(calls[1], "play [" + firstTrack + ",true]");
    EXPECT_EQ(calls[2], "removeMusic [" + firstTrack + "]");  // the old track goes before the new is made
    EXPECT_EQ(calls[3].rfind("createMusic [\"Audio/Music/home.ogg\",", 0), 0u) << calls[3];
    // Name and path are the same in both entries, so a difference can only come from the track
    // number.
    EXPECT_NE(calls[3], calls[0]);
    EXPECT_EQ(calls[4].rfind("play [", 0), 0u);
}

TEST_F(AudioMusicTest, TrackCallsReachItsJavaObject) {
    package_.write("Audio/Music/level1.mp3", "");
    AudioMusic::rebuildInstance("level1");
    AudioMusic* track = AudioMusic::getInstance();
    track->playMusic(false);
    track->pauseMusic();
    track->resumeMusic();
    track->stopMusic();
    const auto calls = musicCalls();
    ASSERT_EQ(calls.size(), 5u);
    // Cut out as in the rebuild test, so the four entries below prove that each call went to this
    // very track.
    const std::string number = calls[0].substr(calls[0].rfind(',') + 1, calls[0].size() - calls[0].rfind(',') - 2);
    EXPECT_EQ(calls[1], "play [" + number + ",false]");
    EXPECT_EQ(calls[2], "pause [" + number + "]");
    EXPECT_EQ(calls[3], "resume [" + number + "]");
    EXPECT_EQ(calls[4], "stop [" + number + "]");
}

TEST_F(AudioMusicTest, MissingFileStillMakesATrackWithAnEmptyPath) {
    AudioMusic::rebuildInstance("no_such_music");
    ASSERT_NE(AudioMusic::getInstance(), nullptr);
    const auto calls = musicCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The path is empty, yet a track number still follows, so only the start is compared.
    EXPECT_EQ(calls[0].rfind("createMusic [\"\",", 0), 0u) << calls[0];
}

TEST_F(AudioMusicTest, TrackHeldElsewhereOutlivesTheRebuild) {
    AudioMusic::rebuildInstance("home");
    brisk::DrainPool::current().drain();  // a frame ends
    AudioMusic* old = AudioMusic::getInstance();
    // After the drain the static instance is the only holder. This makes the test a second one, so
    // the rebuild drops its reference without destroying the track.
    old->retain();
    AudioMusic::rebuildInstance("victory");
    EXPECT_NE(AudioMusic::getInstance(), old);
    auto calls = musicCalls();
    ASSERT_EQ(calls.size(), 2u);  // no removeMusic yet
    // The last reference goes here, so removeMusic is logged at once, with no drain needed.
    old->release();
    calls = musicCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].rfind("removeMusic [", 0), 0u);
}

TEST_F(AudioMusicTest, PauseAllThenRebuildAndPlayKeepsTheCallOrder) {
    AudioMusic::rebuildInstance("home");
    // Lets the rebuild free the first track immediately, which puts removeMusic before the second
    // createMusic in the expected list.
    brisk::DrainPool::current().drain();
    AudioMusic::pauseAllMusic();
    AudioMusic::rebuildInstance("level2");
    AudioMusic::getInstance()->playMusic(true);
    AudioMusic::resumeAllMusic();
    AudioMusic::setGlobalVolume(1.0f);
    std::vector<std::string> methods;
    // Keeps the text before the first space, the method name, because track numbers differ from
    // run to run.
    for (const std::string& call : musicCalls()) methods.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(methods, (std::vector<std::string>{"createMusic", "pauseAllMusic", "removeMusic", "createMusic", "play",
                                                 "resumeAllMusic", "setGlobalVolume"}));
    EXPECT_EQ(musicCalls().back(), "setGlobalVolume [1.0]");
}

TEST_F(AudioMusicTest, WithoutTheJavaClassTracksAreSilentAndAskNothing) {
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/audio/AudioMusic"});
    AudioMusic::rebuildInstance("home");
    AudioMusic* track = AudioMusic::getInstance();
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(static_cast<AudioMusicAndroid*>(track)->hasPlayer());
    track->playMusic(true);
    track->pauseMusic();
    AudioMusic::pauseAllMusic();
    AudioMusic::destroyInstance();
    brisk::DrainPool::current().drain();
    EXPECT_TRUE(musicCalls().empty());
}

TEST_F(AudioMusicTest, RemoveMissingStillDropsTheTrack) {
    AudioMusic::rebuildInstance("home");
    brisk::DrainPool::current().drain();
    // Hides a single method, and only after the track was created in the normal way.
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/audio/AudioMusic.removeMusic"});
    // Counted after the drain, so the destroyed track is the only change between the two readings.
    const std::int64_t live = brisk::Counted::liveObjects();
    AudioMusic::destroyInstance();
    EXPECT_EQ(brisk::Counted::liveObjects(), live - 1);
    EXPECT_EQ(musicCalls().size(), 1u);  // only its creation
}

}  // namespace
