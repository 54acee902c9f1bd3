package brisk.host;

import com.nimbelutils.lib.ads.AdsGroupController;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The desktop stand-in for the phone's host activity: the runner starts it once after creating the JVM.
 * It reads the settings, opens the call log, loads the game's library as an activity would and starts the
 * simulated SDKs. Flags of boot():
 *
 * --data=DIR         the host's data folder (device code, leaderboard, analytics, default call log)
 * --settings=FILE    a properties file of settings (see HostSettings)
 * --set=KEY=VALUE    one setting, applied after the file
 * --call-log=FILE    where the call log goes (default DIR/host-calls.jsonl)
 * --library=PATH     the game's shared library, loaded with System.load
 */
public final class Host {
    private static volatile Path dataFolder = Paths.get("host-data");
    private static volatile ScheduledExecutorService timers;
    private static volatile boolean libraryLoaded;
    private static JsonLinesFile callLogFile;

    private Host() {}

    public static synchronized boolean boot(String[] args) {
        boolean ok = true;
        String settingsFile = null;
        String callLog = null;
        String library = null;
        List<String> assignments = new ArrayList<>();
        for (String arg : args) {
            if (arg.startsWith("--data=")) dataFolder = Paths.get(arg.substring(7));
            else if (arg.startsWith("--settings=")) settingsFile = arg.substring(11);
            else if (arg.startsWith("--set=")) assignments.add(arg.substring(6));
            else if (arg.startsWith("--call-log=")) callLog = arg.substring(11);
            else if (arg.startsWith("--library=")) library = arg.substring(10);
            else {
                System.err.println("host: unknown flag " + arg);
                ok = false;
            }
        }
        HostSettings.reset();
        if (settingsFile != null && !settingsFile.isEmpty() && !HostSettings.loadFile(Paths.get(settingsFile))) ok = false;
        for (String assignment : assignments) {
            if (!HostSettings.apply(assignment)) {
                System.err.println("host: setting without '=': " + assignment);
                ok = false;
            }
        }
        try {
            Files.createDirectories(dataFolder);
        } catch (IOException e) {
            System.err.println("host: cannot create data folder " + dataFolder + ": " + e);
            ok = false;
        }
        callLogFile = new JsonLinesFile(callLog != null ? Paths.get(callLog) : dataFolder.resolve("host-calls.jsonl"));
        CallLog.open(callLogFile);
        if (timers == null) timers = Executors.newScheduledThreadPool(2, daemonThreads("host-sdk"));

        if (library != null && !library.isEmpty()) {
            try {
                System.load(Paths.get(library).toAbsolutePath().toString());
                libraryLoaded = true;
            } catch (UnsatisfiedLinkError | SecurityException e) {
                System.err.println("host: cannot load the game library " + library + ": " + e);
                ok = false;
            }
        }
        CallLog.record("Host", "boot", (Object[]) args);
        sdk.group.advertisement.AdsManager.startLoading();
        if (libraryLoaded && HostSettings.getBool("ads.autostart", true)) AdsGroupController.startAds();
        return ok;
    }

    public static synchronized void shutdown() {
        CallLog.record("Host", "shutdown");
        ScheduledExecutorService t = timers;
        timers = null;
        if (t != null) t.shutdownNow();
        SoundOut.closeAll();
        sdk.group.statistics.StatisticsManager.closeFile();
        CallLog.close();
    }

    public static Path dataFolder() {
        return dataFolder;
    }

    public static boolean libraryLoaded() {
        return libraryLoaded;
    }

    /** Runs work on a host thread after a delay (the simulated SDKs' latencies). */
    public static void later(long delayMs, Runnable work) {
        ScheduledExecutorService t = timers;
        if (t == null) return;
        try {
            t.schedule(() -> {
                try {
                    work.run();
                } catch (Throwable e) {
                    System.err.println("host: timed job failed: " + e);
                }
            }, Math.max(0, delayMs), TimeUnit.MILLISECONDS);
        } catch (java.util.concurrent.RejectedExecutionException e) {
            // shutting down
        }
    }

    static java.util.concurrent.ThreadFactory daemonThreads(String prefix) {
        AtomicInteger count = new AtomicInteger();
        return work -> {
            Thread thread = new Thread(work, prefix + "-" + count.incrementAndGet());
            thread.setDaemon(true);
            return thread;
        };
    }
}
