package sdk.group.advertisement;

import brisk.host.CallLog;
import brisk.host.Host;
import brisk.host.HostSettings;

/**
 * Simulated ads. A rewarded video loads for "video.loadMs" (only while the network setting is on), is then
 * ready; displayVideoAds plays it for "video.durationMs", after which isVideoPlaying turns false and
 * isVideoAward answers "video.reward" for that video; the next video starts loading at once.
 * Interstitials show for "interstitial.durationMs"; blockScreenAdsOnce swallows the next one.
 * "video.ready" false makes every video look unavailable (not ready, and a display request plays nothing)
 * whatever has loaded, so a test or a player can reach the no-video paths at once.
 */
public final class AdsManager {
    private static final String NAME = "AdsManager";
    private static boolean videoReady;
    private static boolean videoLoading;
    private static boolean videoPlaying;
    private static boolean videoAward;
    private static boolean blockNextScreenAd;
    private static boolean screenAdShowing;
    private static boolean nativeViewVisible;
    private static int shownVideos;

    private AdsManager() {}

    /** Starts loading a rewarded video unless one is loading, ready or playing (the host calls it at boot). */
    public static synchronized void startLoading() {
        if (videoReady || videoLoading || videoPlaying || !HostSettings.getBool("network", true)) return;
        videoLoading = true;
        Host.later(HostSettings.getLong("video.loadMs", 300), () -> {
            synchronized (AdsManager.class) {
                videoLoading = false;
                videoReady = true;
            }
        });
    }

    public static synchronized boolean isVideoReady() {
        startLoading();
        return CallLog.answer(NAME, "isVideoReady", videoReady && HostSettings.getBool("video.ready", true));
    }

    public static synchronized boolean isVideoPlaying() {
        return CallLog.answer(NAME, "isVideoPlaying", videoPlaying);
    }

    public static synchronized boolean isVideoAward() {
        return CallLog.answer(NAME, "isVideoAward", videoAward);
    }

    public static synchronized void displayVideoAds() {
        final boolean ready = videoReady && HostSettings.getBool("video.ready", true);
        CallLog.record(NAME, "displayVideoAds", ready);
        if (!ready) {
            startLoading();
            return;
        }
        videoReady = false;
        videoPlaying = true;
        videoAward = false;
        final int video = ++shownVideos;
        Host.later(HostSettings.getLong("video.durationMs", 1500), () -> {
            synchronized (AdsManager.class) {
                if (video != shownVideos) return;
                videoAward = HostSettings.getBool("video.reward", true);
                videoPlaying = false;
                CallLog.record(NAME, "videoClosed", video, videoAward);
                startLoading();
            }
        });
    }

    public static synchronized void displayScreenAds() {
        if (blockNextScreenAd) {
            blockNextScreenAd = false;
            CallLog.record(NAME, "displayScreenAds", "blocked");
            return;
        }
        CallLog.record(NAME, "displayScreenAds", "shown");
        screenAdShowing = true;
        Host.later(HostSettings.getLong("interstitial.durationMs", 500), () -> {
            synchronized (AdsManager.class) {
                screenAdShowing = false;
                CallLog.record(NAME, "screenAdClosed");
            }
        });
    }

    public static synchronized void blockScreenAdsOnce() {
        CallLog.record(NAME, "blockScreenAdsOnce");
        blockNextScreenAd = true;
    }

    public static synchronized void setNativeAdsView(boolean visible) {
        CallLog.record(NAME, "setNativeAdsView", visible);
        nativeViewVisible = visible;
    }

    public static synchronized boolean isScreenAdShowing() {
        return screenAdShowing;
    }

    public static synchronized boolean isNativeAdsViewVisible() {
        return nativeViewVisible;
    }
}
