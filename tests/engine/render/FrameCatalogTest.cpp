/*
 * Writes property lists and PNG files into a temporary folder, loads them through the shared
 * FrameCatalog and checks which frames can then be found by name. The picture an atlas names is
 * resolved beside the plist and comes from the shared TextureStore, unless the caller passes a
 * texture. Removal is tested by atlas and by lack of use, refusal by the return value together
 * with the captured log. Both stores outlive a single test, so the fixture empties them after each
 * one.
 */
#include "engine/render/FrameCatalog.h"

#include "engine/base/DrainPool.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/render/AtlasTestSupport.h"

namespace brisk::testing {
namespace {

class FrameCatalogTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The atlases that name this picture need it to exist and load; its single colour is not
        // checked.
        writeAtlasPng(folder_, "sheet.png", 4, 4, std::vector<std::uint32_t>(16, rgba(1, 2, 3)));
    }
    void TearDown() override {
        // Frame names such as "a" and "f" recur between tests, so a frame left behind could
        // satisfy, or break, a lookup in the next one.
        FrameCatalog::shared().removeAll();
        TextureStore::shared().removeAll();
    }
    testsupport::TempFolder folder_;
};

// Every layout describes the same frame: rectangle (1, 0, 2, 3), rotated where the layout can say so,
// offset (1, -1), untrimmed 4 x 5.
TEST_F(FrameCatalogTest, ReadsEveryAtlasLayout) {
    struct Case {
        int format;
        std::string body;
        bool rotated;
    };
    // Each format number goes with its own keys: 0 has flat numbers, 1 and 2 have strings in
    // braces, 3 has different names plus aliases. Formats 0 and 1 carry no rotation key here and
    // must read as not rotated. Format 0 gives the original height as -5, which has to come out as
    // 5.
    const Case cases[] = {
        {0,
         "<key>f</key><dict><key>x</key><integer>1</integer><key>y</key><integer>0</integer><key>width</key><integer>2</integer>"
         "<key>height</key><integer>3</integer><key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
         "<key>originalWidth</key><integer>4</integer><key>originalHeight</key><integer>-5</integer></dict>",
         false},
        {1, "<key>f</key><dict><key>frame</key><string>{{1,0},{2,3}}</string><key>offset</key><string>{1,-1}</string>"
            "<key>sourceSize</key><string>{4,5}</string></dict>",
         false},
        {2, "<key>f</key><dict><key>frame</key><string>{{1,0},{2,3}}</string><key>offset</key><string>{1,-1}</string>"
            "<key>rotated</key><true/><key>sourceSize</key><string>{4,5}</string></dict>",
         true},
        {3, "<key>f</key><dict><key>textureRect</key><string>{{1,0},{2,3}}</string><key>spriteOffset</key>"
            "<string>{1,-1}</string><key>textureRotated</key><true/><key>spriteSourceSize</key><string>{4,5}</string>"
            "<key>spriteSize</key><string>{2,3}</string><key>aliases</key><array><string>alias</string></array></dict>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::string plist = folder_.write("sheet.plist", atlasPlist(c.body, c.format, "sheet.png"));
        ASSERT_TRUE(FrameCatalog::shared().addAtlas(plist));
        ImageFrame* frame = FrameCatalog::shared().frame("f");
        ASSERT_NE(frame, nullptr);
        // A rotated frame reports the same 2 x 3 rectangle as an unrotated one: width and height
        // are not swapped, and the turn shows only in rotated().
        EXPECT_EQ(frame->rect(), Rect(1, 0, 2, 3));
        EXPECT_EQ(frame->rotated(), c.rotated);
        EXPECT_EQ(frame->offset(), Vec2(1, -1));
        EXPECT_EQ(frame->originalSize(), Size(4, 5));
        EXPECT_EQ(frame->originalSizeInPixels(), Size(4, 5));
        // Comparing pointers shows that the frame uses the store's own texture, filed under the
        // picture's full path, and not a second copy.
        EXPECT_EQ(frame->texture(), TextureStore::shared().textureForKey(folder_.file("sheet.png")));
        if (c.format == 3) {
            // An alias is another name for the same frame object.
            EXPECT_EQ(FrameCatalog::shared().frame("alias"), frame);
        }
        // The atlas is removed by the path it was added with. The next pass writes to that same
        // path, so this keeps it from finding the frame of this layout.
        FrameCatalog::shared().removeAtlas(plist);
        EXPECT_EQ(FrameCatalog::shared().frame("f"), nullptr);
    }
}

TEST_F(FrameCatalogTest, BindsToAGivenTextureAndRemovesOnlyItsFrames) {
    std::string body = "<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
                       "<key>b</key><dict><key>frame</key><string>{{1,1},{1,1}}</string></dict>";
    // No picture of this name is written to the folder, so loading can only succeed because the
    // given texture is used in its place.
    std::string plist = folder_.write("two.plist", atlasPlist(body, 1, "unused-name.png"));
    Retained<Texture> texture(makeTexture(2, 2, std::vector<std::uint32_t>(4, rgba(9, 9, 9))));
    ASSERT_TRUE(FrameCatalog::shared().addAtlas(plist, texture.get()));
    // This frame shares the atlas's texture but was added by hand. It must survive removeAtlas,
    // which therefore has to go by the atlas a frame came from and not by its texture.
    Retained<ImageFrame> own(ImageFrame::create(texture.get(), Rect(0, 0, 2, 2)));
    FrameCatalog::shared().addFrame(own.get(), "own");
    EXPECT_EQ(FrameCatalog::shared().frame("a")->texture(), texture.get());
    EXPECT_EQ(FrameCatalog::shared().size(), 3u);
    FrameCatalog::shared().removeAtlas(plist);
    EXPECT_EQ(FrameCatalog::shared().frame("a"), nullptr);
    EXPECT_EQ(FrameCatalog::shared().frame("b"), nullptr);
    EXPECT_EQ(FrameCatalog::shared().frame("own"), own.get());
}

TEST_F(FrameCatalogTest, RemovesUnusedFramesOnly) {
    std::string body = "<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
                       "<key>b</key><dict><key>frame</key><string>{{1,1},{1,1}}</string></dict>";
    std::string plist = folder_.write("two.plist", atlasPlist(body, 1, "sheet.png"));
    ASSERT_TRUE(FrameCatalog::shared().addAtlas(plist));
    // References still waiting in the pool from loading would count as uses, and the frame "b"
    // might then not be removed.
    DrainPool::current().drain();
    // Holds "a" from outside the catalog, which leaves "b" as the one unused frame and makes the
    // count below 1.
    Retained<ImageFrame> kept(FrameCatalog::shared().frame("a"));
    EXPECT_EQ(FrameCatalog::shared().removeUnusedFrames(), 1u);
    EXPECT_EQ(FrameCatalog::shared().frame("a"), kept.get());
    EXPECT_EQ(FrameCatalog::shared().frame("b"), nullptr);
}

// "textureFileName" names the picture beside the atlas: a name that climbs out of the atlas's
// package root, or an absolute one, is refused even when the picture it points at exists.
TEST_F(FrameCatalogTest, ATextureNameThatLeavesThePackageIsRefused) {
    testsupport::TempFolder outside;
    writeAtlasPng(outside, "stolen.png", 4, 4, std::vector<std::uint32_t>(16, rgba(9, 9, 9)));
    // Takes the last folder name with its slash. The search starts at size - 2 to step over the
    // trailing slash: for "/tmp/abc/" it finds the slash at index 4 and yields "abc/".
    const std::string sibling = outside.path().substr(outside.path().rfind('/', outside.path().size() - 2) + 1);
    const std::string frames = "<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>";
    // The search paths are shared by the whole process, so they are saved here and put back at the
    // end of the test.
    const std::vector<std::string> searched = Files::shared().searchPaths();
    // Makes the temporary folder the package root. An atlas in its "sub" folder may then go up one
    // level, but not two.
    Files::shared().addSearchPath(folder_.path());
    // Three ways out: up two levels and into the sibling folder, up past the file system root and
    // down an absolute path, and the absolute path itself. The picture exists, so a refusal cannot
    // be put down to a missing file.
    for (const std::string& name : {"../../" + sibling + "stolen.png", "../../../../../../../.." + outside.file("stolen.png"),
                                    outside.file("stolen.png")}) {
        // A new capture for each name keeps the message of an earlier refusal from passing the
        // check.
        LogCapture log;
        EXPECT_FALSE(FrameCatalog::shared().addAtlas(folder_.write("sub/climbing.plist", atlasPlist(frames, 1, name))))
            << name;
        EXPECT_TRUE(log.contains("outside its package")) << log.text();
        EXPECT_EQ(FrameCatalog::shared().frame("a"), nullptr);
    }
    // Inside the package root a name may go up from the atlas's own folder.
    EXPECT_TRUE(FrameCatalog::shared().addAtlas(folder_.write("sub/fine.plist", atlasPlist(frames, 1, "../sheet.png"))));
    // The same atlas by its relative name, which is found through the search path added above.
    EXPECT_TRUE(FrameCatalog::shared().addAtlas("sub/fine.plist"));
    Files::shared().setSearchPaths(searched);
}

TEST_F(FrameCatalogTest, BadAtlasesAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // The last field is text the log must contain: the picture that was not found, the reason, or
    // the name of the unreadable file.
    const Case cases[] = {
        {"missing-texture.plist", atlasPlist("<key>a</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>", 1,
                                             "nowhere.png"),
         "nowhere.png"},
        {"no-frames.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>",
         "no frames"},
        {"not-xml.plist", "this is not a property list", "not-xml.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(FrameCatalog::shared().addAtlas(folder_.write(c.name, c.text)));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
    LogCapture log;
    // The size of "bad" has one number instead of two. Only that frame is dropped, with a log line
    // naming it, while "good" loads and addAtlas still returns true.
    std::string malformed = folder_.write(
        "malformed.plist", atlasPlist("<key>bad</key><dict><key>frame</key><string>{{0,0},{1}}</string></dict>"
                                      "<key>good</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                                      1, "sheet.png"));
    EXPECT_TRUE(FrameCatalog::shared().addAtlas(malformed));
    EXPECT_EQ(FrameCatalog::shared().frame("bad"), nullptr);
    EXPECT_NE(FrameCatalog::shared().frame("good"), nullptr);
    EXPECT_TRUE(log.contains("'bad' is malformed"));
}

}  // namespace
}  // namespace brisk::testing
