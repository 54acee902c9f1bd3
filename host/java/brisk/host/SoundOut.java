package brisk.host;

import java.io.File;
import java.util.Collections;
import java.util.IdentityHashMap;
import java.util.Set;

import javax.sound.sampled.AudioInputStream;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.Clip;
import javax.sound.sampled.FloatControl;
import javax.sound.sampled.Line;

/**
 * WAV playback through javax.sound.sampled for the audio stand-ins. When the setting "audio" is "off", no
 * mixer exists (a headless machine) or the file is not a readable WAV file, nothing plays and the stand-ins
 * only record the calls.
 */
public final class SoundOut {
    private static Boolean available;
    private static final Set<Clip> open = Collections.synchronizedSet(Collections.newSetFromMap(new IdentityHashMap<>()));

    private SoundOut() {}

    public static synchronized boolean available() {
        if (available == null) {
            boolean found = false;
            if (!"off".equalsIgnoreCase(HostSettings.getString("audio", "auto"))) {
                try {
                    found = AudioSystem.getMixerInfo().length > 0 && AudioSystem.isLineSupported(new Line.Info(Clip.class));
                } catch (Throwable t) {
                    found = false;
                }
            }
            available = found;
        }
        return available;
    }

    /** An opened clip of the file, or null when nothing can play. */
    public static Clip open(String path) {
        if (path == null || !path.toLowerCase().endsWith(".wav") || !available()) return null;
        File file = new File(path);
        if (!file.isFile()) return null;
        try (AudioInputStream stream = AudioSystem.getAudioInputStream(file)) {
            Clip clip = AudioSystem.getClip();
            clip.open(stream);
            open.add(clip);
            return clip;
        } catch (Exception e) {
            System.err.println("host: cannot play " + path + ": " + e);
            return null;
        }
    }

    public static void setVolume(Clip clip, float volume) {
        if (clip == null || !clip.isControlSupported(FloatControl.Type.MASTER_GAIN)) return;
        FloatControl gain = (FloatControl) clip.getControl(FloatControl.Type.MASTER_GAIN);
        float clamped = Math.max(0f, Math.min(1f, volume));
        float decibels = clamped <= 0.0001f ? gain.getMinimum() : (float) (20.0 * Math.log10(clamped));
        gain.setValue(Math.max(gain.getMinimum(), Math.min(gain.getMaximum(), decibels)));
    }

    public static void close(Clip clip) {
        if (clip == null) return;
        open.remove(clip);
        clip.close();
    }

    static void closeAll() {
        Clip[] clips;
        synchronized (open) {
            clips = open.toArray(new Clip[0]);
            open.clear();
        }
        for (Clip clip : clips) clip.close();
    }
}
