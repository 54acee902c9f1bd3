package com.nimbelutils.lib;

import brisk.host.CallLog;
import brisk.host.GlThread;

/**
 * The game library's bridge: Java asks native code for named values and runs the native job queue on the
 * GL thread. The natives are the library's exported entries; the receivers are not used.
 */
public final class PlatformBridge {
    private static final String NAME = "PlatformBridge";

    private PlatformBridge() {}

    /** Asks for queryNativeEvent to run on the GL thread at the start of the next frame. */
    public static void queryNativeEventOnGLThread() {
        CallLog.record(NAME, "queryNativeEventOnGLThread");
        GlThread.post(PlatformBridge::queryNativeEvent);
    }

    public static native void queryNativeEvent();

    public static native int getNativeInt(String name, int value, String detail);

    public static native boolean getNativeBool(String name, int value, String detail);

    public static native String getNativeString(String name, int value, String detail);

    public static native void callNativeVoid(String name, int value, String detail);
}
