package com.nimbelutils.lib.ads;

import brisk.host.CallLog;
import brisk.host.GlThread;
import brisk.host.Host;
import brisk.host.HostSettings;
import com.nimbelutils.lib.PlatformBridge;

import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Random;
import java.util.Set;

/**
 * Simulated ad controller of the desktop host. The host starts its ads by calling the library's initNative
 * on the GL thread; the library then initialises networks (doAdsInit), loads, checks, shows and destroys
 * ads. Loads answer after "ads.latencyMs" on a host thread: filled with the chance "ads.fillRate" when the
 * platform is one of "ads.networks" and was initialised ("onAdsReady"), else "onAdsLoadError" (1 for no
 * fill, 0 for an unknown or uninitialised network). A shown ad closes after "ads.showMs" with
 * "onAdsClosed" (the instance id; "1" for a rewarded unit, type 1, when "ads.reward" holds, else "0").
 *
 * Each placement may be set apart with "ads.unit.PLACEMENT.KEY": "readyMs" (its load latency), "load"
 * ("fill", "nofill" or "error": the answer of every load, whatever the network), "closeFrames" (a shown
 * ad closes that many GL frames after the show instead of after "ads.showMs"; "ads.closeFrames" sets it
 * for every placement) and "reward" (whether its rewarded close earns the reward). Every report comes
 * from a host thread, never from the thread that asked.
 */
public final class AdsGroupController {
    private static final String NAME = "AdsGroupController";
    private static final int REWARDED_TYPE = 1;

    private enum State { LOADING, READY, SHOWING }

    private static final Map<String, State> units = new HashMap<>();
    private static final Set<Integer> initialised = new HashSet<>();
    private static Random random;

    private AdsGroupController() {}

    public static native void initNative();

    /** The host starts its ads: the library's initNative runs on the GL thread at the next frame. */
    public static void startAds() {
        CallLog.record(NAME, "startAds");
        GlThread.post(() -> {
            CallLog.record(NAME, "initNative");
            initNative();
        });
    }

    public static synchronized boolean isAdsReady(int platform, int type, String placement) {
        return CallLog.answer(NAME, "isAdsReady", units.get(key(platform, type, placement)) == State.READY,
                              platform, type, placement);
    }

    public static synchronized void loadAds(int platform, int type, String placement) {
        CallLog.record(NAME, "loadAds", platform, type, placement);
        final String key = key(platform, type, placement);
        if (units.containsKey(key)) return;  // loading, ready or showing already
        units.put(key, State.LOADING);
        long latency = HostSettings.getLong(unitKey(placement, "readyMs"), HostSettings.getLong("ads.latencyMs", 200));
        Host.later(latency, () -> finishLoad(key, platform, placement));
    }

    public static synchronized void destroyAds(int platform, int type, String placement) {
        CallLog.record(NAME, "destroyAds", platform, type, placement);
        units.remove(key(platform, type, placement));
    }

    public static synchronized void doAdsClose(int platform, int type, String placement) {
        CallLog.record(NAME, "doAdsClose", platform, type, placement);
        units.remove(key(platform, type, placement));
    }

    public static synchronized void doAdsInit(int platform, int type, String appId) {
        boolean known = networks().contains(platform);
        if (known) initialised.add(platform);
        CallLog.record(NAME, "doAdsInit", platform, type, appId, known);
    }

    public static void showAds(int platform, int type, int instanceId, String placement) {
        final String key = key(platform, type, placement);
        final boolean ready;
        synchronized (AdsGroupController.class) {
            ready = units.get(key) == State.READY;
            if (ready) units.put(key, State.SHOWING);
            CallLog.record(NAME, "showAds", platform, type, instanceId, placement, ready);
        }
        boolean rewarded = ready && type == REWARDED_TYPE
                && HostSettings.getBool(unitKey(placement, "reward"), HostSettings.getBool("ads.reward", true));
        Runnable close = () -> {
            synchronized (AdsGroupController.class) {
                if (units.get(key) == State.SHOWING) units.remove(key);
            }
            report("onAdsClosed", instanceId, rewarded ? "1" : "0");
        };
        long frames = HostSettings.getLong(unitKey(placement, "closeFrames"), HostSettings.getLong("ads.closeFrames", -1));
        if (ready && frames >= 0) {
            afterFrames(frames, close);
        } else {
            Host.later(ready ? HostSettings.getLong("ads.showMs", 1000) : 0, close);
        }
    }

    /** Host side: asks the library to show an ads scene ("showAdsScene"). */
    public static void requestAdsScene(String scene) {
        CallLog.record(NAME, "requestAdsScene", scene);
        report("showAdsScene", 0, scene);
    }

    /** Host side: the library's extra argument for a key ("getAdsSettingExtraArgs"). */
    public static String extraArgs(String key) {
        try {
            return CallLog.answer(NAME, "extraArgs", PlatformBridge.getNativeString("getAdsSettingExtraArgs", 0, key), key);
        } catch (UnsatisfiedLinkError e) {
            return "";
        }
    }

    /**
     * Test load: `threads` host threads each send `events` random reports through the library's entries
     * ("onAdsReady" and "onAdsLoadError" for the placements, "onAdsClosed" for the instance ids, with "1"
     * or "0", and "showAdsScene" for the scenes). Blocks until all are done; answers how many rewarded
     * closes ("1") were sent for each instance id, in the order given.
     */
    public static int[] soakReports(int threads, int events, String[] placements, int[] instances, String[] scenes,
                                    long seed) throws InterruptedException {
        final java.util.concurrent.atomic.AtomicIntegerArray rewarded =
                new java.util.concurrent.atomic.AtomicIntegerArray(instances.length);
        Thread[] running = new Thread[threads];
        for (int t = 0; t < threads; ++t) {
            final Random own = new Random(seed + t);
            running[t] = new Thread(() -> {
                for (int i = 0; i < events; ++i) {
                    String placement = placements[own.nextInt(placements.length)];
                    int which = own.nextInt(instances.length);
                    switch (own.nextInt(4)) {
                        case 0: PlatformBridge.callNativeVoid("onAdsReady", 0, placement); break;
                        case 1: PlatformBridge.callNativeVoid("onAdsLoadError", own.nextInt(2), placement); break;
                        case 2:
                            boolean earned = own.nextInt(8) != 0;
                            if (earned) rewarded.incrementAndGet(which);
                            PlatformBridge.callNativeVoid("onAdsClosed", instances[which], earned ? "1" : "0");
                            break;
                        default:
                            PlatformBridge.callNativeVoid("showAdsScene", 0, scenes[own.nextInt(scenes.length)]);
                    }
                }
            }, "ads-soak-" + t);
            running[t].start();
        }
        for (Thread thread : running) thread.join();
        int[] counts = new int[instances.length];
        for (int i = 0; i < counts.length; ++i) counts[i] = rewarded.get(i);
        return counts;
    }

    private static void finishLoad(String key, int platform, String placement) {
        boolean filled;
        boolean noFill;
        String answer = HostSettings.getString(unitKey(placement, "load"), "");
        synchronized (AdsGroupController.class) {
            if (units.get(key) != State.LOADING) return;  // destroyed meanwhile
            boolean known = initialised.contains(platform);
            if (answer.isEmpty()) {
                filled = known && random().nextDouble() < HostSettings.getDouble("ads.fillRate", 1.0);
                noFill = known;
            } else {
                filled = answer.equals("fill");
                noFill = answer.equals("nofill");
            }
            if (filled) units.put(key, State.READY);
            else units.remove(key);
        }
        if (filled) report("onAdsReady", 0, placement);
        else report("onAdsLoadError", noFill ? 1 : 0, placement);
    }

    /** Runs work on a host thread once `frames` more GL frames have started. */
    private static void afterFrames(long frames, Runnable work) {
        if (frames <= 0) {
            Host.later(0, work);
            return;
        }
        GlThread.post(() -> afterFrames(frames - 1, work));
    }

    private static String unitKey(String placement, String key) {
        return "ads.unit." + placement + "." + key;
    }

    private static void report(String callback, int value, String detail) {
        CallLog.record(NAME, "report", callback, value, detail);
        try {
            PlatformBridge.callNativeVoid(callback, value, detail);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("host: the game library is not loaded: " + e);
        }
    }

    private static Set<Integer> networks() {
        Set<Integer> found = new HashSet<>();
        for (String part : HostSettings.getString("ads.networks", "0,1,2,3,4,5").split(",")) {
            try {
                if (!part.trim().isEmpty()) found.add(Integer.parseInt(part.trim()));
            } catch (NumberFormatException e) {
                System.err.println("host: bad ad network '" + part + "'");
            }
        }
        return found;
    }

    private static Random random() {
        if (random == null) random = new Random(HostSettings.getLong("ads.seed", 1));
        return random;
    }

    private static String key(int platform, int type, String placement) {
        return platform + ":" + type + ":" + placement;
    }
}
