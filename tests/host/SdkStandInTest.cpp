// The simulated SDK classes and the audio stand-ins, driven through JNI as the game drives them.
#include "HostTestSupport.h"

#include "engine/host/JavaLocalRef.h"
#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace brisk {
namespace {

class SdkStandInTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this runs before each test body. The pointer
    // comes from a returned reference, so the fixture does not own the host.
    void SetUp() override { host_ = &hosttest::startTestHost(); }
    const hosttest::TestHost* host_ = nullptr;
};

TEST_F(SdkStandInTest, MusicTrackIsAnObjectWhoseInstanceCallsAreRecorded) {
    constexpr const char* kMusic = "tool/velbrook/audio/AudioMusic";
    JavaMethod create = JavaMethod::findStatic(kMusic, "createMusic", "(Ljava/lang/String;)Ltool/velbrook/audio/AudioMusic;");
    JavaMethod play = JavaMethod::findInstance(kMusic, "play", "(Z)V");
    JavaMethod pause = JavaMethod::findInstance(kMusic, "pause", "()V");
    JavaMethod remove = JavaMethod::findStatic(kMusic, "removeMusic", "(Ltool/velbrook/audio/AudioMusic;)V");
    JavaMethod volume = JavaMethod::findStatic(kMusic, "setGlobalVolume", "(F)V");
    ASSERT_TRUE(create && play && pause && remove && volume);
    JNIEnv* env = create.env();
    // The track is held until the end of the test because play, pause and removeMusic must all
    // receive this same object.
    JavaLocalRef<jobject> track(env, create.callObject(JavaString(env, "Audio/Music/home.wav")));
    ASSERT_TRUE(track);
    play.callVoidOn(track.get(), true);
    pause.callVoidOn(track.get());
    volume.callVoid(0.0f);
    remove.callVoid(track.get());

    const auto created = hosttest::callsOf("AudioMusic", "createMusic");
    ASSERT_FALSE(created.empty());
    const std::string& args = created.back().args;  // ["Audio/Music/home.wav",N]
    // The log shows an object as a number that cannot be known beforehand, so it is cut out of the
    // createMusic record. For ["Audio/Music/home.wav",7] the last comma is at 23 and the size is
    // 26, so substr(24, 1) gives "7". The calls below must then carry that same number.
    const std::size_t comma = args.rfind(',');
    const std::string number = args.substr(comma + 1, args.size() - comma - 2);
    EXPECT_EQ(args, "[\"Audio/Music/home.wav\"," + number + "]");
    ASSERT_FALSE(hosttest::callsOf("AudioMusic", "play").empty());
    // An instance call is logged with its object's number as the first argument, ahead of the real
    // ones. The last record is used because the log may also hold calls from other tests.
    EXPECT_EQ(hosttest::callsOf("AudioMusic", "play").back().args, "[" + number + ",true]");
    EXPECT_EQ(hosttest::callsOf("AudioMusic", "pause").back().args, "[" + number + "]");
    EXPECT_EQ(hosttest::callsOf("AudioMusic", "removeMusic").back().args, "[" + number + "]");
    // A static call that takes no track has no number in its record, and the float shows as 0.0.
    EXPECT_EQ(hosttest::callsOf("AudioMusic", "setGlobalVolume").back().args, "[0.0]");
}

TEST_F(SdkStandInTest, EffectsGiveSoundAndStreamIdsFromOne) {
    constexpr const char* kEffect = "tool/velbrook/audio/AudioEffect";
    JavaMethod create = JavaMethod::findStatic(kEffect, "createEffect", "(Ljava/lang/String;)I");
    JavaMethod play = JavaMethod::findStatic(kEffect, "playEffect", "(II)I");
    JavaMethod stop = JavaMethod::findStatic(kEffect, "stopEffect", "(I)V");
    JavaMethod remove = JavaMethod::findStatic(kEffect, "removeEffect", "(I)V");
    ASSERT_TRUE(create && play && stop && remove);
    const jint sound = create.callInt(-1, JavaString(create.env(), ""));  // no file found: still a sound
    EXPECT_GE(sound, 1);
    // Playing takes a sound id and returns a stream id. The two are not interchangeable:
    // stopEffect below is given the stream, removeEffect the sound.
    const jint stream = play.callInt(-1, sound, -1);
    EXPECT_GE(stream, 1);
    // The same sound played a second time must get a stream of its own, or stopping one playback
    // by id could not leave the other alone.
    EXPECT_NE(play.callInt(-1, sound, 0), stream);
    // The leading argument is not part of the Java signature (II)I. It is set to 0 here, a value
    // the expectation rejects, so the test passes only if -1 really comes from Java. The other
    // calls in these tests choose theirs the same way.
    EXPECT_EQ(play.callInt(0, 999999, 0), -1) << "an unknown sound does not play";
    stop.callVoid(stream);
    remove.callVoid(sound);
    EXPECT_EQ(hosttest::callsOf("AudioEffect", "stopEffect").back().args, "[" + std::to_string(stream) + "]");
}

TEST_F(SdkStandInTest, AnalyticsEventsGoToTheJsonLinesFile) {
    JavaMethod makeMap = JavaMethod::findConstructor("java/util/HashMap", "()V");
    JavaMethod put = JavaMethod::findInstance("java/util/HashMap", "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    JavaMethod logEvent = JavaMethod::findStatic("sdk/group/statistics/StatisticsManager", "logEvent",
                                                 "(Ljava/lang/String;Ljava/util/HashMap;I)V");
    JavaMethod levelStart = JavaMethod::findStatic("sdk/group/statistics/StatisticsManager", "levelStart", "(Ljava/lang/String;)V");
    ASSERT_TRUE(makeMap && put && logEvent && levelStart);
    JNIEnv* env = makeMap.env();
    JavaLocalRef<jobject> params(env, makeMap.newObject());
    JavaLocalRef<jobject> previous(env, put.callObjectOn(params.get(), JavaString(env, "Page"), JavaString(env, "ask")));
    // HashMap.put returns the value the key held before, which is null for a new key, so the
    // reference must be empty.
    EXPECT_FALSE(previous);
    logEvent.callVoid(JavaString(env, "ads_interstitial_ask"), params.get(), static_cast<jint>(1));
    levelStart.callVoid(JavaString(env, "1004"));

    const std::string analytics = hosttest::readFile(host_->dataFolder + "/analytics.jsonl");
    // The file is searched rather than compared whole, since it may hold lines of other events.
    // The text searched for still fixes the key order and the absence of spaces.
    EXPECT_NE(analytics.find("{\"event\":\"ads_interstitial_ask\",\"params\":{\"Page\":\"ask\"},\"value\":1}"), std::string::npos)
        << analytics;
    // A level report has its own shape, with level and report keys in place of event, params and
    // value.
    EXPECT_NE(analytics.find("{\"level\":\"1004\",\"report\":\"start\"}"), std::string::npos) << analytics;
}

TEST_F(SdkStandInTest, LeaderboardKeepsUploadedScoresInAFile) {
    JavaMethod upload = JavaMethod::findStatic("sdk/group/leaderboard/LeaderBoard", "uploadScore", "(ILjava/lang/String;)V");
    ASSERT_TRUE(upload);
    upload.callVoid(1234, JavaString(upload.env(), "level_7"));
    // The second score is lower than the first, and the expected line still holds both, so a later
    // upload neither replaces the earlier one nor is dropped for being lower.
    upload.callVoid(987, JavaString(upload.env(), "level_7"));
    EXPECT_EQ(hosttest::callsOf("LeaderBoard", "uploadScore").back().args, "[987,\"level_7\"]");
    const std::string scores = hosttest::readFile(host_->dataFolder + "/leaderboard.properties");
    EXPECT_NE(scores.find("level_7=1234,987"), std::string::npos) << scores;
}

TEST_F(SdkStandInTest, ScreenRecorderRecordsBetweenStartAndFinish) {
    constexpr const char* kRecorder = "sdk/group/screenrecorder/ScreenRecorderManager";
    JavaMethod available = JavaMethod::findStatic(kRecorder, "isAvailable", "()Z");
    JavaMethod recording = JavaMethod::findStatic(kRecorder, "isRecording", "()Z");
    JavaMethod start = JavaMethod::findStatic(kRecorder, "startRecord", "()V");
    JavaMethod finish = JavaMethod::findStatic(kRecorder, "finishRecord", "()V");
    JavaMethod stop = JavaMethod::findStatic(kRecorder, "stopRecord", "()V");
    ASSERT_TRUE(available && recording && start && finish && stop);
    EXPECT_TRUE(available.callBool(false));
    start.callVoid();
    EXPECT_TRUE(recording.callBool(false));
    finish.callVoid();
    EXPECT_FALSE(recording.callBool(true));
    // The second recording is ended by stopRecord instead of finishRecord. It has to be started
    // again first, because otherwise isRecording would already be false and the last check would
    // prove nothing.
    start.callVoid();
    stop.callVoid();
    EXPECT_FALSE(recording.callBool(true));
}

TEST_F(SdkStandInTest, RewardedVideoFollowsThePollingContract) {
    constexpr const char* kAds = "sdk/group/advertisement/AdsManager";
    JavaMethod ready = JavaMethod::findStatic(kAds, "isVideoReady", "()Z");
    JavaMethod playing = JavaMethod::findStatic(kAds, "isVideoPlaying", "()Z");
    JavaMethod award = JavaMethod::findStatic(kAds, "isVideoAward", "()Z");
    JavaMethod display = JavaMethod::findStatic(kAds, "displayVideoAds", "()V");
    ASSERT_TRUE(ready && playing && award && display);
    // The test host's network setting is off, so no video ever loads.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // longer than video.loadMs
    // The wait has outlasted the load time, so a false here comes from the network setting and not
    // from a load still in progress.
    EXPECT_FALSE(ready.callBool(true));
    // Asking for a video when none is ready must neither start playback nor leave an award behind.
    display.callVoid();
    EXPECT_FALSE(playing.callBool(true));
    EXPECT_FALSE(award.callBool(true));
}

TEST_F(SdkStandInTest, RewardedVideoPlaysThenGrantsItsReward) {
    constexpr const char* kAds = "sdk/group/advertisement/AdsManager";
    JavaMethod set = JavaMethod::findStatic("brisk/host/HostSettings", "set", "(Ljava/lang/String;Ljava/lang/String;)V");
    JavaMethod ready = JavaMethod::findStatic(kAds, "isVideoReady", "()Z");
    JavaMethod playing = JavaMethod::findStatic(kAds, "isVideoPlaying", "()Z");
    JavaMethod award = JavaMethod::findStatic(kAds, "isVideoAward", "()Z");
    JavaMethod display = JavaMethod::findStatic(kAds, "displayVideoAds", "()V");
    ASSERT_TRUE(set && ready && playing && award && display);
    set.callVoid(JavaString(set.env(), "network"), JavaString(set.env(), "true"));
    // Loading takes time, so readiness is polled while frames run. In both waits of this test the
    // leading argument is the answer that keeps the wait going, so it can never end one by itself.
    ASSERT_TRUE(hosttest::runFramesUntil([&] { return ready.callBool(false); }));
    display.callVoid();
    EXPECT_TRUE(playing.callBool(false));
    EXPECT_FALSE(award.callBool(true)) << "no award while the video plays";
    ASSERT_TRUE(hosttest::runFramesUntil([&] { return !playing.callBool(true); }));
    // The award is asked for only after playback has ended; the same question during playback had
    // to give false.
    EXPECT_TRUE(award.callBool(false));
    // The setting goes back to false because RewardedVideoFollowsThePollingContract relies on the
    // network being off.
    set.callVoid(JavaString(set.env(), "network"), JavaString(set.env(), "false"));
}

}  // namespace
}  // namespace brisk
