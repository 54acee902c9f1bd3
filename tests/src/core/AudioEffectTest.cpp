/*
 * Asks for sound effects by name through a real JVM and checks two results side by side: the
 * handles kept in the C++ cache and the calls that reach Java. Tests compare the call log with
 * counts taken earlier in the same test, so older entries do no harm. The cache is static and
 * shared between tests, so it is cleared around each one. Draining the pool plays the end of a
 * frame: it drops the autoreleased references, and reference counts are read only after that.
 */
#include "core/AudioEffect.h"

#include <gtest/gtest.h>

#include <string>

#include "core/AudioEffectAndroid.h"
#include "engine/base/DrainPool.h"
#include "engine/host/JavaVm.h"
#include "tests/host/HostTestSupport.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using brisk::hosttest::callsOf;

// The real JVM and stand-in host (sound output off); empty sound files in a package folder. The call
// log shows what Java was asked.
class AudioEffectTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        brisk::hosttest::startTestHost();
        // A handle left in the cache by an earlier test would be returned without a new
        // createEffect call, and the counts would be off.
        AudioEffect::clearEffects();
    }
    void TearDown() override {
        AudioEffect::clearEffects();
        brisk::DrainPool::current().drain();
        // Java classes become visible again last, so handles made while the class was hidden are
        // also dropped in that state.
        brisk::JavaVm::setHiddenForTesting({});
    }
    static std::size_t count(const char* method) { return callsOf("AudioEffect", method).size(); }
    // Needs at least one logged call of this method, since back() on an empty list is undefined.
    static std::string lastArgs(const char* method) { return callsOf("AudioEffect", method).back().args; }
    // The cast is unchecked and relies on the handles here being AudioEffectAndroid objects. The
    // id is -1 when there is no Java sound behind the handle.
    static int idOf(AudioEffect* effect) { return static_cast<AudioEffectAndroid*>(effect)->soundId(); }
};

TEST_F(AudioEffectTest, EmptyNameGivesNullAndAsksJavaNothing) {
    // Counts the whole log rather than one method, so a call of any kind would fail the test.
    const std::size_t before = brisk::hosttest::readCallLog().size();
    EXPECT_EQ(AudioEffect::getEffectByName(""), nullptr);
    EXPECT_EQ(brisk::hosttest::readCallLog().size(), before);
}

TEST_F(AudioEffectTest, OneHandlePerNameLoadedOnceByItsResolvedPath) {
    package_.write("Audio/Effect/button.mp3", "");
    const std::size_t before = count("createEffect");
    AudioEffect* first = AudioEffect::getEffectByName("button");
    AudioEffect* second = AudioEffect::getEffectByName("button");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    ASSERT_EQ(count("createEffect"), before + 1);
    EXPECT_EQ(lastArgs("createEffect"), "[\"Audio/Effect/button.mp3\"]");
    // The number Java returned from createEffect is the id the handle keeps and later passes to
    // playEffect.
    EXPECT_EQ(callsOf("AudioEffect", "createEffect").back().result, std::to_string(idOf(first)));
    brisk::DrainPool::current().drain();
    EXPECT_EQ(first->referenceCount(), 1u);  // the cache's own reference
}

TEST_F(AudioEffectTest, ExtensionsAreTriedInOrderDataRootFirst) {
    package_.write("Audio/Effect/a.ogg", "");
    package_.write("Audio/Effect/b.wav", "");
    package_.write("Audio/Effect/b.mp3", "");
    package_.write("Audio/Effect/c.m4a", "");
    // "c" is an .ogg in the data root and an .m4a in the package. The .m4a wins, so one extension
    // is looked up in both places before the next is tried. "d" has the same extension in both
    // places, and there the data root wins.
    const std::string mine = writeData("Audio/Effect/c.ogg", "");
    package_.write("Audio/Effect/d.m4a", "");
    const std::string mineFirst = writeData("Audio/Effect/d.m4a", "");
    EXPECT_EQ(AudioEffect::getPreloadPath("Audio/Effect/a"), "Audio/Effect/a.ogg");
    EXPECT_EQ(AudioEffect::getPreloadPath("Audio/Effect/b"), "Audio/Effect/b.mp3");
    EXPECT_EQ(AudioEffect::getPreloadPath("Audio/Effect/c"), "Audio/Effect/c.m4a");  // extension order first
    EXPECT_EQ(AudioEffect::getPreloadPath("Audio/Effect/d"), mineFirst);
    EXPECT_EQ(AudioEffect::getPreloadPath("Audio/Effect/none"), "");
    (void)mine;
}

TEST_F(AudioEffectTest, MissingSoundStillMakesAPlayableCachedHandle) {
    AudioEffect* effect = AudioEffect::getEffectByName("nothing_here");
    ASSERT_NE(effect, nullptr);
    // A name that resolves to no file reaches Java as an empty path; the handle is cached all the
    // same.
    EXPECT_EQ(lastArgs("createEffect"), "[\"\"]");
    EXPECT_EQ(AudioEffect::_cached_effects.count("nothing_here"), 1u);
    const std::size_t plays = count("playEffect");
    effect->playEffect();
    ASSERT_EQ(count("playEffect"), plays + 1);
    // The second argument is the loop value: 0 for a single play, -1 when loopEffect asks for an
    // endless one.
    EXPECT_EQ(lastArgs("playEffect"), "[" + std::to_string(idOf(effect)) + ",0]");
}

TEST_F(AudioEffectTest, LoopsStopTheRunningOneAndStopWithoutLoopAsksNothing) {
    package_.write("Audio/Effect/wind.wav", "");
    AudioEffect* wind = AudioEffect::getEffectByName("wind");
    const std::size_t stops = count("stopEffect");
    // No loop has been started, which a stream id of -1 marks, so there is nothing to ask Java to
    // stop.
    wind->stopEffect();
    EXPECT_EQ(count("stopEffect"), stops);
    auto* android = static_cast<AudioEffectAndroid*>(wind);
    EXPECT_EQ(android->loopStreamId(), -1);

    wind->loopEffect();
    const int firstLoop = android->loopStreamId();
    EXPECT_GT(firstLoop, 0);
    EXPECT_EQ(lastArgs("playEffect"), "[" + std::to_string(idOf(wind)) + ",-1]");
    // Looping again first gives up the running stream: Java is asked to stop firstLoop and the
    // handle takes a new stream id, so one handle never keeps two loops.
    wind->loopEffect();
    ASSERT_EQ(count("stopEffect"), stops + 1);
    EXPECT_EQ(lastArgs("stopEffect"), "[" + std::to_string(firstLoop) + "]");
    EXPECT_NE(android->loopStreamId(), firstLoop);
    wind->stopEffect();
    EXPECT_EQ(count("stopEffect"), stops + 2);
    EXPECT_EQ(android->loopStreamId(), -1);
}

TEST_F(AudioEffectTest, CopyRunsASecondLoopOnTheSameSoundAndKeepsItsTargetAlive) {
    package_.write("Audio/Effect/engine.ogg", "");
    AudioEffect* original = AudioEffect::getEffectByName("engine");
    AudioEffect* copy = original->copyEffect();
    ASSERT_NE(copy, nullptr);
    // The copy is autoreleased, so without this retain the drain below would destroy it.
    copy->retain();
    brisk::DrainPool::current().drain();
    EXPECT_EQ(idOf(copy), idOf(original));
    EXPECT_EQ(copy->copyTarget(), original);
    EXPECT_EQ(original->referenceCount(), 2u);  // the cache and the copy
    original->loopEffect();
    copy->loopEffect();
    // Both handles share one sound id, but each keeps its own loop stream.
    EXPECT_NE(static_cast<AudioEffectAndroid*>(copy)->loopStreamId(),
              static_cast<AudioEffectAndroid*>(original)->loopStreamId());

    const std::size_t removes = count("removeEffect");
    AudioEffect::clearEffects();  // the copy still holds the original
    EXPECT_EQ(count("removeEffect"), removes);
    // Frees the copy, which gives up the last reference to the original. The original's end then
    // sends the single removeEffect.
    copy->release();
    EXPECT_EQ(count("removeEffect"), removes + 1);  // only the creating handle removes the sound
}

TEST_F(AudioEffectTest, DroppingACopyKeepsTheSharedSound) {
    package_.write("Audio/Effect/engine.ogg", "");
    AudioEffect* original = AudioEffect::getEffectByName("engine");
    // Not retained, so this pointer is dead after the drain and must not be used there.
    AudioEffect* copy = original->copyEffect();
    ASSERT_NE(copy, nullptr);
    const std::size_t removes = count("removeEffect");
    brisk::DrainPool::current().drain();  // the copy goes; the original stays in the cache
    EXPECT_EQ(count("removeEffect"), removes);
    EXPECT_EQ(original->referenceCount(), 1u);
    const std::size_t plays = count("playEffect");
    original->playEffect();
    EXPECT_EQ(count("playEffect"), plays + 1);
    EXPECT_EQ(lastArgs("playEffect"), "[" + std::to_string(idOf(original)) + ",0]");
}

TEST_F(AudioEffectTest, ClearUnusedKeepsHandlesHeldElsewhere) {
    package_.write("Audio/Effect/button.mp3", "");
    package_.write("Audio/Effect/boom.mp3", "");
    AudioEffect* held = AudioEffect::getEffectByName("button");
    AudioEffect* unused = AudioEffect::getEffectByName("boom");
    // Leaves the cache as the only holder of both handles, so the retain that follows is what sets
    // "button" apart from "boom".
    brisk::DrainPool::current().drain();
    held->retain();  // a button holds it
    // Read now, because clearUnusedEffects destroys this handle.
    const int unusedId = idOf(unused);
    const std::size_t removes = count("removeEffect");
    AudioEffect::clearUnusedEffects();
    EXPECT_EQ(AudioEffect::_cached_effects.count("button"), 1u);
    EXPECT_EQ(AudioEffect::_cached_effects.count("boom"), 0u);
    ASSERT_EQ(count("removeEffect"), removes + 1);
    EXPECT_EQ(lastArgs("removeEffect"), "[" + std::to_string(unusedId) + "]");
    held->release();
}

TEST_F(AudioEffectTest, ClassWideCallsReachJava) {
    const std::size_t volumes = count("setGlobalVolume");
    AudioEffect::setGlobalVolume(0.0f);
    AudioEffect::pauseAllEffects();
    AudioEffect::resumeAllEffects();
    ASSERT_EQ(count("setGlobalVolume"), volumes + 1);
    EXPECT_EQ(lastArgs("setGlobalVolume"), "[0.0]");
    const auto log = brisk::hosttest::readCallLog();
    ASSERT_GE(log.size(), 2u);
    // The Java names end in the singular "Effect", unlike the C++ ones. Taking the last two log
    // entries also checks the order of the calls.
    EXPECT_EQ(log[log.size() - 2].method, "pauseAllEffect");
    EXPECT_EQ(log.back().method, "resumeAllEffect");
}

TEST_F(AudioEffectTest, WithoutTheJavaClassHandlesExistAndSkipEveryCall) {
    // Hidden before the first lookup, so the handle is made without a Java sound and its calls end
    // before reaching the log.
    brisk::JavaVm::setHiddenForTesting({"tool/velbrook/audio/AudioEffect"});
    const std::size_t before = brisk::hosttest::readCallLog().size();
    AudioEffect* effect = AudioEffect::getEffectByName("button");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(idOf(effect), -1);
    EXPECT_EQ(effect->playEffect(0), -1);
    effect->loopEffect();
    effect->stopEffect();
    AudioEffect::removeEffect("button");
    EXPECT_EQ(brisk::hosttest::readCallLog().size(), before);
}

}  // namespace
