/*
 * Keeps the name-to-handle cache for sound effects and supplies the base class's do-nothing
 * playback. A request by name looks in the map and, on a miss, resolves a file path and makes an
 * AudioEffectAndroid, whose overrides do the real playing. The map owns one reference per entry,
 * taken on insertion and given back on removal. Global volume, pause and resume go straight to
 * static Java methods without touching the map.
 */
#include "core/AudioEffect.h"

#include <vector>

#include "core/AudioEffectAndroid.h"
#include "core/GameIOTools.h"
#include "engine/host/JavaMethod.h"

using brisk::JavaMethod;

namespace {
// Tried in this order; the first file found wins.
constexpr const char* kAudioExtensions[] = {".mp3", ".m4a", ".wav", ".ogg"};
}  // namespace

// Made once and never destroyed: the cache holds a reference to each entry, and destroying the map at
// exit would drop the last pointers to entries it never released.
std::map<std::string, AudioEffect*>& AudioEffect::_cached_effects = *new std::map<std::string, AudioEffect*>();

AudioEffect* AudioEffect::getEffectByName(const std::string& name) {
    if (name.empty()) return nullptr;
    const auto found = _cached_effects.find(name);
    if (found != _cached_effects.end()) return found->second;
    // A name with no file gives the path "", which still yields a handle, so the miss is cached
    // too and the extensions are not probed again until the entry is removed.
    AudioEffect* effect = create(getPreloadPath(kEffectFolder + name));
    if (effect == nullptr) return nullptr;
    // The new handle is autoreleased; without this reference the map would soon point at a
    // destroyed object.
    effect->retain();
    _cached_effects.emplace(name, effect);
    return effect;
}

std::string AudioEffect::getPreloadPath(const std::string& path) {
    GameIOTools* io = GameIOTools::getInstance();
    if (io == nullptr) return std::string();
    for (const char* extension : kAudioExtensions) {
        std::string resolved = io->getCorrectFilePath(path + extension);
        if (!resolved.empty()) return resolved;
    }
    return std::string();
}

AudioEffect* AudioEffect::create(const std::string& path) { return brisk::createInitialised<AudioEffectAndroid>(path); }

void AudioEffect::removeEffect(const std::string& name) {
    const auto found = _cached_effects.find(name);
    if (found == _cached_effects.end()) return;
    // Copied out before the erase, which invalidates the iterator. The entry leaves the map before
    // the release, so the map never lists a dying handle.
    AudioEffect* effect = found->second;
    _cached_effects.erase(found);
    effect->release();
}

void AudioEffect::clearUnusedEffects() {
    // Collected first: removing while walking would change the map under the walk.
    std::vector<std::string> unused;
    // A count of 1 is the cache's own reference. A living copy retains its target, so a sound with
    // copies counts higher and stays.
    for (const auto& [name, effect] : _cached_effects)
        if (effect->referenceCount() == 1) unused.push_back(name);
    for (const std::string& name : unused) removeEffect(name);
}

void AudioEffect::clearEffects() {
    while (!_cached_effects.empty()) {
        AudioEffect* effect = _cached_effects.begin()->second;
        _cached_effects.erase(_cached_effects.begin());
        effect->release();
    }
}

void AudioEffect::setGlobalVolume(float volume) {
    JavaMethod::findStatic(AudioEffectAndroid::kJavaClass, "setGlobalVolume", "(F)V").callVoid(volume);
}

void AudioEffect::pauseAllEffects() {
    JavaMethod::findStatic(AudioEffectAndroid::kJavaClass, "pauseAllEffect", "()V").callVoid();
}

void AudioEffect::resumeAllEffects() {
    JavaMethod::findStatic(AudioEffectAndroid::kJavaClass, "resumeAllEffect", "()V").callVoid();
}

// Runs after the derived destructor, which still needs copyTarget() to tell a copy from the handle
// that made the sound.
AudioEffect::~AudioEffect() { setCopyTarget(nullptr); }

AudioEffect* AudioEffect::copyEffect() { return this; }

void AudioEffect::playEffect() {}

int AudioEffect::playEffect(int) { return -1; }

void AudioEffect::loopEffect() {}

void AudioEffect::stopEffect() {}

void AudioEffect::setCopyTarget(AudioEffect* target) {
    // Retaining the new target before releasing the old keeps it alive when both are the same
    // object.
    if (target != nullptr) target->retain();
    if (copyTarget_ != nullptr) copyTarget_->release();
    copyTarget_ = target;
}
