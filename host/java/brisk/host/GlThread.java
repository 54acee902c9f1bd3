package brisk.host;

import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * Runs Java work on the game's GL thread, as a phone's GL view queues events for its render thread.
 * post() may be called from any thread; the runner then runs the queue at the start of its next frame
 * (the native side of requestFrameRun posts a job to the engine's frame queue, and that job calls
 * runQueued on the GL thread).
 */
public final class GlThread {
    private static final ConcurrentLinkedQueue<Runnable> queue = new ConcurrentLinkedQueue<>();
    private static final AtomicBoolean requested = new AtomicBoolean();

    private GlThread() {}

    public static void post(Runnable work) {
        queue.add(work);
        if (requested.compareAndSet(false, true)) {
            try {
                requestFrameRun();
            } catch (UnsatisfiedLinkError e) {
                requested.set(false);
                System.err.println("host: no runner frame loop to post to: " + e);
            }
        }
    }

    public static int pendingCount() {
        return queue.size();
    }

    /** Called by the runner on the GL thread; runs what was queued before the call. */
    static void runQueued() {
        requested.set(false);
        for (int n = queue.size(); n > 0; --n) {
            Runnable work = queue.poll();
            if (work == null) break;
            try {
                work.run();
            } catch (Throwable t) {  // one failing job must not stop the others
                System.err.println("host: GL-thread job failed: " + t);
            }
        }
        if (!queue.isEmpty() && requested.compareAndSet(false, true)) requestFrameRun();
    }

    private static native void requestFrameRun();
}
