package brisk.host;

import java.util.Arrays;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Every call a stand-in class receives, as one JSON line:
 * {"seq":12,"class":"SystemTool","method":"openEmail","args":["help@example.com"],"thread":"main"}
 * Stand-ins that answer something add "result". Tests read the file to see what the game asked for.
 */
public final class CallLog {
    private static final AtomicLong sequence = new AtomicLong();
    private static volatile JsonLinesFile file;

    private CallLog() {}

    static void open(JsonLinesFile target) {
        file = target;
    }

    static void close() {
        JsonLinesFile f = file;
        file = null;
        if (f != null) f.close();
    }

    public static void record(String className, String method, Object... args) {
        write(className, method, args, false, null);
    }

    /** Records the call with its answer and hands the answer back. */
    public static <T> T answer(String className, String method, T result, Object... args) {
        write(className, method, args, true, result);
        return result;
    }

    private static void write(String className, String method, Object[] args, boolean hasResult, Object result) {
        JsonLinesFile f = file;
        if (f == null) return;
        long seq = sequence.incrementAndGet();
        String thread = Thread.currentThread().getName();
        String line = hasResult
            ? Json.object("seq", seq, "class", className, "method", method, "args", Arrays.asList(args),
                          "result", result, "thread", thread)
            : Json.object("seq", seq, "class", className, "method", method, "args", Arrays.asList(args),
                          "thread", thread);
        f.append(line);
    }
}
