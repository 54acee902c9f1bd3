package brisk.host;

import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/** Writes the few JSON shapes the host's logs need: texts, numbers, booleans, lists and maps. */
public final class Json {
    private Json() {}

    public static String quote(String text) {
        if (text == null) return "null";
        StringBuilder out = new StringBuilder(text.length() + 2);
        out.append('"');
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
                    else out.append(c);
            }
        }
        return out.append('"').toString();
    }

    public static String value(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return quote((String) value);
        if (value instanceof Boolean || value instanceof Integer || value instanceof Long) return value.toString();
        if (value instanceof Float || value instanceof Double) {
            double d = ((Number) value).doubleValue();
            return Double.isFinite(d) ? Double.toString(d) : quote(Double.toString(d));
        }
        if (value instanceof Map) {
            // Sorted keys, so a map always logs the same way.
            Map<String, Object> sorted = new TreeMap<>();
            for (Map.Entry<?, ?> e : ((Map<?, ?>) value).entrySet()) sorted.put(String.valueOf(e.getKey()), e.getValue());
            StringBuilder out = new StringBuilder("{");
            for (Map.Entry<String, Object> e : sorted.entrySet()) {
                if (out.length() > 1) out.append(',');
                out.append(quote(e.getKey())).append(':').append(value(e.getValue()));
            }
            return out.append('}').toString();
        }
        if (value instanceof List) {
            StringBuilder out = new StringBuilder("[");
            for (Object item : (List<?>) value) {
                if (out.length() > 1) out.append(',');
                out.append(value(item));
            }
            return out.append(']').toString();
        }
        if (value instanceof Object[]) return value(java.util.Arrays.asList((Object[]) value));
        return quote(value.toString());
    }

    /** One JSON object from alternating keys and values. */
    public static String object(Object... keysAndValues) {
        StringBuilder out = new StringBuilder("{");
        for (int i = 0; i + 1 < keysAndValues.length; i += 2) {
            if (i > 0) out.append(',');
            out.append(quote(String.valueOf(keysAndValues[i]))).append(':').append(value(keysAndValues[i + 1]));
        }
        return out.append('}').toString();
    }
}
