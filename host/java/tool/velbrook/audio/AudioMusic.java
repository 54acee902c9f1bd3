package tool.velbrook.audio;

import brisk.host.CallLog;
import brisk.host.SoundOut;

import java.util.Collections;
import java.util.IdentityHashMap;
import java.util.Set;

import javax.sound.sampled.Clip;

/**
 * A music track of the desktop host: one object per track, made by createMusic and released by
 * removeMusic (which stops it). WAV tracks play through javax.sound.sampled when a mixer exists; the
 * calls are recorded in every case, each with the track's number.
 */
public final class AudioMusic {
    private static final String NAME = "AudioMusic";
    private static final Set<AudioMusic> tracks = Collections.newSetFromMap(new IdentityHashMap<>());
    private static int nextTrack = 1;
    private static float volume = 1f;
    private static boolean allPaused;

    private final int track;
    private final String path;
    private Clip clip;
    private boolean playing;
    private boolean paused;
    private boolean loopForever;

    private AudioMusic(int track, String path) {
        this.track = track;
        this.path = path;
    }

    public static synchronized AudioMusic createMusic(String path) {
        AudioMusic music = new AudioMusic(nextTrack++, path == null ? "" : path);
        tracks.add(music);
        CallLog.record(NAME, "createMusic", path, music.track);
        return music;
    }

    public static synchronized void removeMusic(AudioMusic music) {
        if (music == null) {
            CallLog.record(NAME, "removeMusic", (Object) null);
            return;
        }
        CallLog.record(NAME, "removeMusic", music.track);
        music.close();
        tracks.remove(music);
    }

    public static synchronized void setGlobalVolume(float value) {
        CallLog.record(NAME, "setGlobalVolume", value);
        volume = value;
        for (AudioMusic music : tracks) SoundOut.setVolume(music.clip, volume);
    }

    public static synchronized void pauseAllMusic() {
        CallLog.record(NAME, "pauseAllMusic");
        allPaused = true;
        for (AudioMusic music : tracks) {
            if (music.clip != null) music.clip.stop();
        }
    }

    public static synchronized void resumeAllMusic() {
        CallLog.record(NAME, "resumeAllMusic");
        allPaused = false;
        for (AudioMusic music : tracks) music.sound();
    }

    public void play(boolean loop) {
        synchronized (AudioMusic.class) {
            CallLog.record(NAME, "play", track, loop);
            close();
            clip = SoundOut.open(path);
            SoundOut.setVolume(clip, volume);
            loopForever = loop;
            playing = true;
            paused = false;
            sound();
        }
    }

    public void stop() {
        synchronized (AudioMusic.class) {
            CallLog.record(NAME, "stop", track);
            close();
        }
    }

    public void pause() {
        synchronized (AudioMusic.class) {
            CallLog.record(NAME, "pause", track);
            paused = true;
            if (clip != null) clip.stop();
        }
    }

    public void resume() {
        synchronized (AudioMusic.class) {
            CallLog.record(NAME, "resume", track);
            paused = false;
            sound();
        }
    }

    // Starts the clip when the track should be heard: playing, not paused itself, not paused by all.
    private void sound() {
        if (clip == null || !playing || paused || allPaused) return;
        if (loopForever) clip.loop(Clip.LOOP_CONTINUOUSLY);
        else clip.start();
    }

    private void close() {
        playing = false;
        SoundOut.close(clip);
        clip = null;
    }
}
