package brisk.host;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * An append-only file of JSON lines. Every line is written and flushed at once, so a reader (a test, or a
 * person after a crash) sees everything that happened up to that point. Thread-safe.
 */
public final class JsonLinesFile {
    private final Path path;
    private OutputStream out;

    public JsonLinesFile(Path path) {
        this.path = path;
    }

    public Path path() {
        return path;
    }

    public synchronized void append(String jsonLine) {
        try {
            if (out == null) {
                Path parent = path.toAbsolutePath().getParent();
                if (parent != null) Files.createDirectories(parent);
                out = new FileOutputStream(path.toFile(), true);
            }
            out.write((jsonLine + "\n").getBytes(StandardCharsets.UTF_8));
            out.flush();
        } catch (IOException e) {
            System.err.println("host: cannot write " + path + ": " + e);
        }
    }

    public synchronized void close() {
        if (out == null) return;
        try {
            out.close();
        } catch (IOException e) {
            System.err.println("host: cannot close " + path + ": " + e);
        }
        out = null;
    }
}
