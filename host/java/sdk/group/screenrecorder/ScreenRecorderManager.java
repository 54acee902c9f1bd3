package sdk.group.screenrecorder;

import brisk.host.CallLog;
import brisk.host.HostSettings;

/**
 * Simulated screen recording: available by the setting "recorder.available"; a finished recording is
 * counted, a stopped one is thrown away. Nothing is captured.
 */
public final class ScreenRecorderManager {
    private static final String NAME = "ScreenRecorderManager";
    private static boolean recording;
    private static int finishedRecordings;

    private ScreenRecorderManager() {}

    public static synchronized boolean isAvailable() {
        return CallLog.answer(NAME, "isAvailable", HostSettings.getBool("recorder.available", true));
    }

    public static synchronized boolean isRecording() {
        return CallLog.answer(NAME, "isRecording", recording);
    }

    public static synchronized void startRecord() {
        CallLog.record(NAME, "startRecord");
        if (HostSettings.getBool("recorder.available", true)) recording = true;
    }

    public static synchronized void finishRecord() {
        if (recording) ++finishedRecordings;
        recording = false;
        CallLog.record(NAME, "finishRecord", finishedRecordings);
    }

    public static synchronized void stopRecord() {
        CallLog.record(NAME, "stopRecord");
        recording = false;
    }
}
