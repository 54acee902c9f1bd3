package tool.velbrook.system;

import brisk.host.CallLog;
import brisk.host.Host;
import brisk.host.HostSettings;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.SecureRandom;
import java.util.Locale;

/**
 * Device services of the desktop host. The device code is made once and kept in the host's data folder,
 * so it is the same at every start; web, e-mail and rating pages and toasts are only recorded.
 */
public final class SystemTool {
    private static final String NAME = "SystemTool";
    private static final String DEVICE_CODE_FILE = "device-code";
    private static final int DEVICE_CODE_LENGTH = 16;
    private static final String LANGUAGE_TAG = "[A-Za-z0-9_-]{1,16}";
    private static String deviceCode;

    private SystemTool() {}

    /**
     * A non-empty host setting "device.code" is answered instead of the kept code ("&lt;empty&gt;" answers
     * an empty text, "&lt;null&gt;" null), as a host that cannot name its device would answer.
     */
    public static synchronized String getDeviceCode() {
        String forced = HostSettings.getString("device.code", "");
        if (!forced.isEmpty()) {
            String answer = forced.equals("<null>") ? null : forced.equals("<empty>") ? "" : forced;
            return CallLog.answer(NAME, "getDeviceCode", answer);
        }
        if (deviceCode == null) deviceCode = loadOrMakeDeviceCode(Host.dataFolder().resolve(DEVICE_CODE_FILE));
        return CallLog.answer(NAME, "getDeviceCode", deviceCode);
    }

    /** The game uses the tag as a folder name, so a setting that is not a plain tag falls back to "eng". */
    public static String getLanguageTag() {
        String tag = HostSettings.getString("language", localeLanguage());
        if (!tag.matches(LANGUAGE_TAG)) {
            System.err.println("host: language setting '" + tag + "' is not a plain tag; using eng");
            tag = "eng";
        }
        return CallLog.answer(NAME, "getLanguageTag", tag);
    }

    public static boolean getNetType() {
        return CallLog.answer(NAME, "getNetType", HostSettings.getBool("network", true));
    }

    public static void openEmail(String address) {
        CallLog.record(NAME, "openEmail", address);
    }

    public static void openHTTPPage(String url) {
        CallLog.record(NAME, "openHTTPPage", url);
    }

    public static void toastText(String message) {
        CallLog.record(NAME, "toastText", message);
    }

    public static void viewRatePage() {
        CallLog.record(NAME, "viewRatePage");
    }

    private static String localeLanguage() {
        try {
            String tag = Locale.getDefault().getISO3Language();
            if (tag != null && tag.matches(LANGUAGE_TAG)) return tag;
        } catch (java.util.MissingResourceException e) {
            // no three-letter code for this locale
        }
        return "eng";
    }

    private static String loadOrMakeDeviceCode(Path file) {
        try {
            if (Files.isRegularFile(file)) {
                String kept = new String(Files.readAllBytes(file), StandardCharsets.UTF_8).trim();
                if (kept.matches("[0-9a-f]{" + DEVICE_CODE_LENGTH + "}")) return kept;
            }
        } catch (IOException e) {
            System.err.println("host: cannot read " + file + ": " + e);
        }
        SecureRandom random = new SecureRandom();
        StringBuilder code = new StringBuilder();
        for (int i = 0; i < DEVICE_CODE_LENGTH; ++i) code.append(Character.forDigit(random.nextInt(16), 16));
        String made = code.toString();
        try {
            Files.createDirectories(file.toAbsolutePath().getParent());
            Path temporary = file.resolveSibling(file.getFileName() + ".tmp");
            Files.write(temporary, made.getBytes(StandardCharsets.UTF_8));
            Files.move(temporary, file, java.nio.file.StandardCopyOption.REPLACE_EXISTING,
                       java.nio.file.StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            System.err.println("host: cannot keep the device code in " + file + ": " + e);
        }
        return made;
    }
}
