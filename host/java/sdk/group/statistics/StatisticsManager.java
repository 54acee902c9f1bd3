package sdk.group.statistics;

import brisk.host.CallLog;
import brisk.host.Host;
import brisk.host.HostSettings;
import brisk.host.Json;
import brisk.host.JsonLinesFile;

import java.util.HashMap;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Simulated analytics: every event and level report becomes one line of DATA/analytics.jsonl. Each report
 * takes "analytics.callMs" (default 0) and notes how many reports were inside at once, so tests can see
 * whether the game's reports reach Java one at a time.
 */
public final class StatisticsManager {
    private static final String NAME = "StatisticsManager";
    private static JsonLinesFile file;
    private static final AtomicInteger inside = new AtomicInteger();
    private static final AtomicInteger mostInside = new AtomicInteger();

    private StatisticsManager() {}

    public static void logEvent(String name, HashMap<String, String> params, int value) {
        enter();
        HashMap<String, String> copy = params == null ? new HashMap<>() : new HashMap<>(params);
        CallLog.record(NAME, "logEvent", name, copy, value);
        write(Json.object("event", name, "params", copy, "value", value));
        leave();
    }

    public static void levelStart(String level) {
        enter();
        CallLog.record(NAME, "levelStart", level);
        write(Json.object("level", level, "report", "start"));
        leave();
    }

    public static void levelFinish(String level) {
        enter();
        CallLog.record(NAME, "levelFinish", level);
        write(Json.object("level", level, "report", "finish"));
        leave();
    }

    public static void levelFail(String level) {
        enter();
        CallLog.record(NAME, "levelFail", level);
        write(Json.object("level", level, "report", "fail"));
        leave();
    }

    public static void jumpToPrivacy() {
        CallLog.record(NAME, "jumpToPrivacy");
    }

    /** The most reports that were inside this class at the same time since the last reset. */
    public static int mostConcurrentReports() {
        return mostInside.get();
    }

    public static void resetConcurrentReports() {
        mostInside.set(0);
    }

    private static void enter() {
        int now = inside.incrementAndGet();
        mostInside.accumulateAndGet(now, Math::max);
        long pause = HostSettings.getLong("analytics.callMs", 0);
        if (pause > 0) {
            try {
                Thread.sleep(pause);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }

    private static void leave() {
        inside.decrementAndGet();
    }

    public static synchronized void closeFile() {
        if (file != null) file.close();
        file = null;
    }

    private static synchronized void write(String line) {
        if (file == null) file = new JsonLinesFile(Host.dataFolder().resolve("analytics.jsonl"));
        file.append(line);
    }
}
