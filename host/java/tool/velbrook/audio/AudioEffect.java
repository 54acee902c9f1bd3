package tool.velbrook.audio;

import brisk.host.CallLog;
import brisk.host.SoundOut;

import java.util.HashMap;
import java.util.Map;

import javax.sound.sampled.Clip;

/**
 * Sound effects of the desktop host. A sound is a file path; each play makes a stream with an id of its
 * own (ids start at 1). WAV files play through javax.sound.sampled when a mixer exists; everything else is
 * only recorded. Loop -1 repeats until stopped, 0 plays once.
 */
public final class AudioEffect {
    private static final String NAME = "AudioEffect";
    private static final Map<Integer, String> sounds = new HashMap<>();
    private static final Map<Integer, Clip> streams = new HashMap<>();
    private static int nextSoundId = 1;
    private static int nextStreamId = 1;
    private static float volume = 1f;
    private static boolean paused;

    private AudioEffect() {}

    public static synchronized int createEffect(String path) {
        int id = nextSoundId++;
        sounds.put(id, path == null ? "" : path);
        return CallLog.answer(NAME, "createEffect", id, path);
    }

    public static synchronized int playEffect(int soundId, int loop) {
        String path = sounds.get(soundId);
        if (path == null) return CallLog.answer(NAME, "playEffect", -1, soundId, loop);
        int streamId = nextStreamId++;
        Clip clip = SoundOut.open(path);
        if (clip != null) {
            SoundOut.setVolume(clip, volume);
            streams.put(streamId, clip);
            if (!paused) {
                if (loop < 0) clip.loop(Clip.LOOP_CONTINUOUSLY);
                else if (loop > 0) clip.loop(loop);
                else clip.start();
            }
        }
        return CallLog.answer(NAME, "playEffect", streamId, soundId, loop);
    }

    public static synchronized void stopEffect(int streamId) {
        CallLog.record(NAME, "stopEffect", streamId);
        SoundOut.close(streams.remove(streamId));
    }

    public static synchronized void removeEffect(int soundId) {
        CallLog.record(NAME, "removeEffect", soundId);
        sounds.remove(soundId);
    }

    public static synchronized void setGlobalVolume(float value) {
        CallLog.record(NAME, "setGlobalVolume", value);
        volume = value;
        for (Clip clip : streams.values()) SoundOut.setVolume(clip, volume);
    }

    public static synchronized void pauseAllEffect() {
        CallLog.record(NAME, "pauseAllEffect");
        paused = true;
        for (Clip clip : streams.values()) clip.stop();
    }

    public static synchronized void resumeAllEffect() {
        CallLog.record(NAME, "resumeAllEffect");
        paused = false;
        for (Clip clip : streams.values()) {
            if (clip.getFramePosition() < clip.getFrameLength()) clip.start();
        }
    }
}
