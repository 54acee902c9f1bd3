package sdk.group.leaderboard;

import brisk.host.CallLog;
import brisk.host.Host;

import java.io.IOException;
import java.io.Reader;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Properties;

/**
 * Simulated leaderboards: the scores uploaded to each board are kept in DATA/leaderboard.properties as
 * "board=score,score,..." in upload order. Opening a board is only recorded.
 */
public final class LeaderBoard {
    private static final String NAME = "LeaderBoard";
    private static final String FILE = "leaderboard.properties";

    private LeaderBoard() {}

    public static synchronized void uploadScore(int score, String board) {
        CallLog.record(NAME, "uploadScore", score, board);
        Path path = Host.dataFolder().resolve(FILE);
        Properties scores = new Properties();
        if (Files.isRegularFile(path)) {
            try (Reader reader = Files.newBufferedReader(path, StandardCharsets.UTF_8)) {
                scores.load(reader);
            } catch (IOException e) {
                System.err.println("host: cannot read " + path + ": " + e);
            }
        }
        String key = board == null ? "" : board;
        String kept = scores.getProperty(key, "");
        scores.setProperty(key, kept.isEmpty() ? Integer.toString(score) : kept + "," + score);
        Path temporary = path.resolveSibling(FILE + ".tmp");
        try (Writer writer = Files.newBufferedWriter(temporary, StandardCharsets.UTF_8)) {
            scores.store(writer, "leaderboard scores");
        } catch (IOException e) {
            System.err.println("host: cannot write " + temporary + ": " + e);
            return;
        }
        try {
            Files.move(temporary, path, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            System.err.println("host: cannot replace " + path + ": " + e);
        }
    }

    public static void openBoards(String board) {
        CallLog.record(NAME, "openBoards", board);
    }
}
