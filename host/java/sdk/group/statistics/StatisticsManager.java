package sdk.group.statistics;

import brisk.host.CallLog;
import brisk.host.Host;
import brisk.host.Json;
import brisk.host.JsonLinesFile;

import java.util.HashMap;

/** Simulated analytics: every event and level report becomes one line of DATA/analytics.jsonl. */
public final class StatisticsManager {
    private static final String NAME = "StatisticsManager";
    private static JsonLinesFile file;

    private StatisticsManager() {}

    public static void logEvent(String name, HashMap<String, String> params, int value) {
        HashMap<String, String> copy = params == null ? new HashMap<>() : new HashMap<>(params);
        CallLog.record(NAME, "logEvent", name, copy, value);
        write(Json.object("event", name, "params", copy, "value", value));
    }

    public static void levelStart(String level) {
        CallLog.record(NAME, "levelStart", level);
        write(Json.object("level", level, "report", "start"));
    }

    public static void levelFinish(String level) {
        CallLog.record(NAME, "levelFinish", level);
        write(Json.object("level", level, "report", "finish"));
    }

    public static void levelFail(String level) {
        CallLog.record(NAME, "levelFail", level);
        write(Json.object("level", level, "report", "fail"));
    }

    public static void jumpToPrivacy() {
        CallLog.record(NAME, "jumpToPrivacy");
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
