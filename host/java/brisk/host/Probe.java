package brisk.host;

/**
 * Plain methods for checking the JNI path itself (tests and the call benchmark): no log, no side effects.
 */
public final class Probe {
    private final String label;

    public Probe(String label) {
        this.label = label;
    }

    public String describe(int times) {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < times; ++i) out.append(label);
        return out.toString();
    }

    public static int add(int a, int b) {
        return a + b;
    }

    public static String echo(String text) {
        return text;
    }

    public static String nothing() {
        return null;
    }

    public static int codePointCount(String text) {
        return text.codePointCount(0, text.length());
    }

    public static int fail(String message) {
        throw new IllegalStateException(message);
    }

    public static String currentThreadName() {
        return Thread.currentThread().getName();
    }

    public static boolean threadExists(String name) {
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals(name)) return true;
        }
        return false;
    }
}
