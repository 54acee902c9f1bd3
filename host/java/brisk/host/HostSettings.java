package brisk.host;

import java.io.IOException;
import java.io.Reader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The host's settings: one "key=value" properties file, then the runner's flags on top. Names and defaults:
 *
 * language            language tag handed to the game (default: the locale's three-letter code, else "eng")
 * network             whether the network counts as usable (true)
 * audio               "auto": play WAV files when a mixer exists; "off": record only (auto)
 * video.loadMs        time until a rewarded video is ready after a load (300)
 * video.durationMs    how long a rewarded video plays (1500)
 * video.reward        whether a finished video grants its reward (true)
 * video.ready         false: no video is ever ready, whatever has loaded (true)
 * interstitial.durationMs  how long an interstitial stays up (500)
 * recorder.available  whether screen recording is offered (true)
 * ads.networks        comma-separated ad platforms the simulated controller knows ("0,1,2,3,4,5")
 * ads.fillRate        chance in [0,1] that a load fills (1.0)
 * ads.latencyMs       time a load takes before it reports (200)
 * ads.showMs          time an ad of the controller stays up (1000)
 * ads.reward          whether a closed rewarded unit reports its reward (true)
 * ads.seed            seed of the fill decisions (1)
 * ads.autostart       whether the host starts its ads (calls initNative) at boot (true)
 */
public final class HostSettings {
    private static final Map<String, String> values = new ConcurrentHashMap<>();

    private HostSettings() {}

    static void reset() {
        values.clear();
    }

    /** Reads a properties file; false (and nothing changed) when it cannot be read. */
    static boolean loadFile(Path file) {
        Properties properties = new Properties();
        try (Reader reader = Files.newBufferedReader(file, StandardCharsets.UTF_8)) {
            properties.load(reader);
        } catch (IOException e) {
            System.err.println("host: cannot read settings " + file + ": " + e);
            return false;
        }
        for (String key : properties.stringPropertyNames()) values.put(key, properties.getProperty(key).trim());
        return true;
    }

    /** "key=value"; false when there is no '='. */
    static boolean apply(String assignment) {
        int equals = assignment.indexOf('=');
        if (equals <= 0) return false;
        values.put(assignment.substring(0, equals).trim(), assignment.substring(equals + 1).trim());
        return true;
    }

    public static void set(String key, String value) {
        values.put(key, value);
    }

    public static String getString(String key, String fallback) {
        String v = values.get(key);
        return v == null ? fallback : v;
    }

    public static boolean getBool(String key, boolean fallback) {
        String v = values.get(key);
        if (v == null) return fallback;
        switch (v.toLowerCase()) {
            case "1": case "true": case "yes": case "on": return true;
            case "0": case "false": case "no": case "off": return false;
            default: return fallback;
        }
    }

    public static long getLong(String key, long fallback) {
        String v = values.get(key);
        if (v == null) return fallback;
        try {
            return Long.parseLong(v);
        } catch (NumberFormatException e) {
            return fallback;
        }
    }

    public static double getDouble(String key, double fallback) {
        String v = values.get(key);
        if (v == null) return fallback;
        try {
            return Double.parseDouble(v);
        } catch (NumberFormatException e) {
            return fallback;
        }
    }
}
