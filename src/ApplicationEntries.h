#pragma once

namespace brisk {
class Application;
class StageRenderer;
}  // namespace brisk

// The library's entries for whatever hosts the game: the desktop runner, or a phone activity that loads
// only this library. A host calls them on its GL thread:
//
//   brisk::Application* app = ApplicationEntries::createApplication();
//   app->initContextAttributes();
//   Stage::shared().setRenderView(createRenderView(options));   // or leave it to onLaunched
//   app->onLaunched();
//   while (running) ApplicationEntries::drawFrame(dt);          // onEnterBackground / onEnterForeground
//                                                                // as the host's window hides and shows
//   ApplicationEntries::endApplication();
//
// The same entries exist with C linkage (gamecore_createApplication, gamecore_drawFrame,
// gamecore_endApplication) for hosts that look them up by name.
class ApplicationEntries {
public:
    // The game's application object, made on the first call; later calls give the same one. It lives
    // until endApplication.
    static brisk::Application* createApplication();
    // One frame of the stage on its view. The stage renderer is set up for the view the first time (and
    // again when the view changed). False when the stage has no view or the renderer cannot start; the
    // frame then still runs, drawing nothing.
    static bool drawFrame(float dt);
    // The renderer of the stage's view (screenshots, the statistics overlay), set up when needed; null
    // without a view or when it cannot start.
    static brisk::StageRenderer* stageRenderer();
    // Ends the scenes, drops the renderer and the view, destroys the application and waits until every
    // write of the game is durable (brisk::FolderSyncer::flush).
    static void endApplication();
};
