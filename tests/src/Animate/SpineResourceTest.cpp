/*
 * Checks the caches and the reference counts behind spine resources, and how attachments are found
 * by name and given another picture. AtlasResource and SpineResource each keep a static map by
 * name; a SpineResource holds a reference to its atlas, and a replacement texture is held by the
 * resource's map and by the attachment. Objects from the create functions live until a DrainPool
 * drains, so the tests work inside one and read the final counts after it has gone. The fixture
 * compares live objects before and after each test, so a missed release fails the test that caused
 * it.
 */
#include "Animate/SpineResource.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/DrainPool.h"
#include "engine/platform/OffscreenRenderView.h"
#include "engine/render/TextureStore.h"
#include "tests/engine/skeleton/SkeletonTestFiles.h"
#include "tests/src/support/GameDataRoot.h"

namespace {

using brisk::testing::skeletonAtlasText;
using brisk::testing::skeletonJsonText;

// Two skins: "upright" and "turned" appear in both, so name walks see duplicates in skin order.
const char* kTwoSkins = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "upright"}, {"name": "hand", "bone": "root"}],
  "skins": {
    "default": {"body": {"upright": {"width": 2, "height": 3}},
                "hand": {"turned": {}, "strip": {"type": "mesh", "path": "upright", "uvs": [0,0, 1,0, 1,1],
                                                 "vertices": [0,0, 1,0, 1,1], "triangles": [0,1,2]}}},
    "gold": {"body": {"upright": {"name": "turned"}}}
  },
  "animations": {"wave": {}, "nod": {}}
})";

// The hero resource is the ordinary skeleton; twins, from kTwoSkins, has two skins with shared
// names and a mesh. Their atlases have the same regions but separate page textures, which lets the
// replacement tests tell them apart.
class SpineResourceTest : public testsupport::GameDataRoot {
protected:
    void SetUp() override {
        testsupport::GameDataRoot::SetUp();
        ASSERT_NE(brisk::OffscreenRenderView::sharedForTests(), nullptr);
        // Entries left in the static maps would be counted in liveBefore_ and, once freed, make
        // the later comparison fail.
        clearCaches();
        liveBefore_ = brisk::Counted::liveObjects();
        writeHero("hero", skeletonJsonText());
        writeHero("twins", kTwoSkins);
    }
    void TearDown() override {
        // Cached resources and stored textures are still alive at this point, so they must go
        // before the count is compared.
        clearCaches();
        brisk::TextureStore::shared().removeAll();
        EXPECT_EQ(brisk::Counted::liveObjects(), liveBefore_) << "resources leaked";
        testsupport::GameDataRoot::TearDown();
    }
    static void clearCaches() {
        SpineResource::clearCachedResources();
        AtlasResource::clearCachedAtalas();
    }
    // An atlas, its page and a skeleton under "Animation/Spine/" of the package.
    void writeHero(const std::string& name, const std::string& json) {
        // The atlas text names its page file, so the page is written under the same name.
        package_.write("Animation/Spine/" + name + ".atlas", skeletonAtlasText(name + ".png"));
        brisk::testing::writeSkeletonPage(package_, "Animation/Spine/" + name + ".png");
        package_.write("Animation/Spine/" + name + ".json", json);
    }
    // A white texture held by the caller alone.
    static brisk::Retained<brisk::Texture> solid(int w, int h) {
        // createFromData leaves a reference to this pool. The returned handle takes its own before
        // the pool is destroyed, so the caller ends up with a count of 1.
        brisk::DrainPool pool;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * h * 4), 255);
        return brisk::Retained<brisk::Texture>(
            brisk::Texture::createFromData(bytes.data(), brisk::PixelFormat::RGBA8888, w, h, true));
    }

    std::int64_t liveBefore_ = 0;
};

TEST_F(SpineResourceTest, CachesAtlasesAndResourcesByName) {
    {
        // Pending references drain at the end of this block; only then do the counts below show
        // the caches and resources alone.
        brisk::DrainPool pool;
        AtlasResource* atlas = AtlasResource::getAtalasByName("hero");
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->getAtlas(), nullptr);
        EXPECT_EQ(AtlasResource::getAtalasByName("hero"), atlas);
        // A missing atlas is cached too, without atlas; so is the empty name.
        AtlasResource* missing = AtlasResource::getAtalasByName("nobody");
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->getAtlas(), nullptr);
        EXPECT_EQ(AtlasResource::getAtalasByName("nobody"), missing);
        EXPECT_NE(AtlasResource::getAtalasByName(""), nullptr);

        SpineResource* hero = SpineResource::getSpineResourceByName("hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(SpineResource::getSpineResourceByName("hero"), hero);
        // The resource uses the atlas already cached under its name instead of loading a second
        // one.
        EXPECT_EQ(hero->getAtlasResource(), atlas);
        ASSERT_NE(hero->getSkeletonData(), nullptr);
        ASSERT_NE(hero->getStateData(), nullptr);
        EXPECT_EQ(hero->getStateData()->skeletonData(), hero->getSkeletonData());
        EXPECT_EQ(hero->getAnimation("slide"), hero->getSkeletonData()->findAnimation("slide"));
        EXPECT_EQ(hero->getAnimation("ghost"), nullptr);
    }
    EXPECT_EQ(AtlasResource::_cached_atlas.size(), 3u);
    EXPECT_EQ(SpineResource::_cached_res.size(), 1u);
    EXPECT_EQ(AtlasResource::_cached_atlas["hero"]->referenceCount(), 2u) << "the cache's and the resource's";
    EXPECT_EQ(SpineResource::_cached_res["hero"]->referenceCount(), 1u);
    clearCaches();
    EXPECT_TRUE(AtlasResource::_cached_atlas.empty());
    EXPECT_TRUE(SpineResource::_cached_res.empty());
}

TEST_F(SpineResourceTest, ResourceOnAMissingOrBrokenSkeletonFailsItsInit) {
    // Its page is the hero's, so this atlas can load and it is the cut-off JSON that fails.
    package_.write("Animation/Spine/broken.atlas", skeletonAtlasText("hero.png"));
    package_.write("Animation/Spine/broken.json", "{\"bones\": [");
    // Its attachments need regions that an atlas-less resource does not have.
    package_.write("Animation/Spine/lost.json", skeletonJsonText());
    {
        brisk::DrainPool pool;
        EXPECT_EQ(SpineResource::getSpineResourceByName("nobody"), nullptr);
        EXPECT_EQ(SpineResource::getSpineResourceByName("broken"), nullptr);
        EXPECT_EQ(SpineResource::getSpineResourceByName("lost"), nullptr);
        EXPECT_TRUE(SpineResource::_cached_res.empty()) << "failures are not cached";
        EXPECT_EQ(SpineResource::getSpineResourceByName("nobody"), nullptr) << "asking again fails again";

        const std::string atlasPath = package_.file("Animation/Spine/hero.atlas");
        EXPECT_EQ(SpineResource::create(atlasPath, package_.file("Animation/Spine/none.json")), nullptr);
        EXPECT_EQ(SpineResource::create(atlasPath, ""), nullptr);
        // The cast picks the overload taking an atlas; a null atlas is refused although the
        // skeleton file is there.
        EXPECT_EQ(SpineResource::create(static_cast<AtlasResource*>(nullptr), package_.file("Animation/Spine/hero.json")),
                  nullptr);
        SpineResource* fromFiles = SpineResource::create(atlasPath, package_.file("Animation/Spine/hero.json"));
        ASSERT_NE(fromFiles, nullptr);
        // Creating from paths goes round the cache, so the atlas has no second holder.
        EXPECT_EQ(fromFiles->getAtlasResource()->referenceCount(), 1u) << "held by the resource alone";
    }
    // The atlas entry outlives the failed resource: asking for nobody cached it without an atlas.
    EXPECT_EQ(AtlasResource::_cached_atlas.count("nobody"), 1u);
}

TEST_F(SpineResourceTest, AtlasFromLooseTexturesHasOnePageAndRegionPerTexture) {
    brisk::Retained<brisk::Texture> wide = solid(6, 4);
    brisk::Retained<brisk::Texture> tall = solid(2, 3);
    brisk::Retained<brisk::Texture> other = solid(1, 1);
    AtlasTextures textures;
    textures.insertTexture("upright", tall.get());
    textures.insertTexture("turned", wide.get());
    // The first texture under a name stays: turned keeps the 6 by 4 one.
    textures.insertTexture("turned", other.get());  // does not replace
    textures.insertTexture("gone", static_cast<brisk::Texture*>(nullptr));
    textures.insertTexture("missing", package_.file("no_such.png"));
    textures.insertTexture("dropped", other.get());
    textures.removeTexture("dropped");
    EXPECT_EQ(textures.textures().at("turned"), wide.get());
    {
        brisk::DrainPool pool;
        SpineResource* resource = SpineResource::create(textures, package_.file("Animation/Spine/hero.json"));
        ASSERT_NE(resource, nullptr);
        const brisk::SkeletonAtlas* atlas = resource->getAtlasResource()->getAtlas();
        ASSERT_NE(atlas, nullptr);
        // Only upright and turned remain; gone and missing have no texture, and dropped was
        // removed.
        ASSERT_EQ(atlas->pages().size(), 2u) << "entries without texture are skipped";
        // Name order.
        const brisk::AtlasPage& page = *atlas->pages()[0];
        EXPECT_EQ(page.name, "turned");
        EXPECT_EQ(atlas->pages()[1]->name, "upright");
        EXPECT_EQ(page.format, brisk::AtlasFormat::RGBA4444);
        EXPECT_EQ(page.minFilter, brisk::AtlasFilter::Linear);
        EXPECT_EQ(page.magFilter, brisk::AtlasFilter::Linear);
        EXPECT_EQ(page.uWrap, brisk::AtlasWrap::ClampToEdge);
        EXPECT_EQ(page.vWrap, brisk::AtlasWrap::ClampToEdge);
        EXPECT_EQ(page.texture.get(), wide.get());
        EXPECT_EQ(page.width, 6);
        EXPECT_EQ(page.height, 4);
        // With the caller's own reference that makes 3, which leaves none for the textures map:
        // the caller has to keep its textures alive while the map is in use.
        EXPECT_EQ(wide->referenceCount(), 3u) << "one reference for the page, one for the attachment showing it";
        ASSERT_EQ(atlas->regions().size(), 2u);
        const brisk::AtlasRegion& region = *atlas->regions()[0];
        EXPECT_EQ(region.name, "turned");
        EXPECT_EQ(region.page, &page);
        EXPECT_EQ(region.x, 0);
        EXPECT_EQ(region.width, 6);
        EXPECT_EQ(region.originalHeight, 4);
        EXPECT_EQ(region.offsetX, 0);
        EXPECT_FALSE(region.rotate);
        EXPECT_FLOAT_EQ(region.u, 0);
        EXPECT_FLOAT_EQ(region.v2, 1);
        auto* turned = dynamic_cast<brisk::RegionPicture*>(resource->getAttachment("turned"));
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->texture(), wide.get());
    }
    textures.clear();
    EXPECT_TRUE(textures.textures().empty());
    // Draining the pool destroyed the resource, which no cache held, and only the caller's handle
    // is left.
    EXPECT_EQ(wide->referenceCount(), 1u) << "the page and attachment references went with the resource";
}

TEST_F(SpineResourceTest, AttachmentNamesAndLookupWalkSkinsInOrder) {
    brisk::DrainPool pool;
    SpineResource* twins = SpineResource::getSpineResourceByName("twins");
    ASSERT_NE(twins, nullptr);
    // Already filled on purpose: the call must replace the contents and not append.
    std::vector<std::string> names = {"stale"};
    twins->getAllAttachmentName(names);
    // The default skin gives three names and gold one. Gold's entry is listed under its key
    // upright, not under the picture name turned that it carries, and the repeat is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"upright", "turned", "strip", "upright"}));
    brisk::SkeletonAttachment* first = twins->getAttachment("upright");
    ASSERT_NE(first, nullptr);
    // Two entries match; the one in the default skin wins because that skin is searched first.
    EXPECT_EQ(first, twins->getSkeletonData()->skins[0]->entries[0].attachment.get());
    EXPECT_EQ(twins->getAttachment("nothing"), nullptr);
}

TEST_F(SpineResourceTest, RegionReplacementCopiesTheRegion) {
    brisk::DrainPool pool;
    SpineResource* twins = SpineResource::getSpineResourceByName("twins");
    ASSERT_NE(twins, nullptr);
    AtlasResource* other = AtlasResource::getAtalasByName("hero");
    const brisk::AtlasRegion* turned = other->getAtlas()->findRegion("turned");
    brisk::Texture* otherPage = other->getAtlas()->pages()[0]->texture.get();

    // Every "upright" entry of every skin takes the hero atlas's "upright" region; meshes too.
    twins->replaceAtlas("hero");
    // Entry 0 of each skin is its upright entry, following the order in kTwoSkins; the casts rely
    // on that.
    auto* defaultUpright = static_cast<brisk::RegionPicture*>(twins->getSkeletonData()->skins[0]->entries[0].attachment.get());
    auto* goldUpright = static_cast<brisk::RegionPicture*>(twins->getSkeletonData()->skins[1]->entries[0].attachment.get());
    EXPECT_EQ(defaultUpright->texture(), otherPage);
    EXPECT_EQ(goldUpright->texture(), otherPage);
    auto* strip = static_cast<brisk::MeshPicture*>(twins->getAttachment("strip"));
    // The mesh's path is upright, but replacement goes by entry name, and the hero atlas has no
    // strip region.
    EXPECT_NE(strip->texture(), otherPage) << "no region of its name";

    // A turned region: coordinates, rotation, sizes and offsets follow it.
    twins->replaceTexture(strip, turned);
    EXPECT_EQ(strip->texture(), otherPage);
    EXPECT_TRUE(strip->regionRotate);
    EXPECT_FLOAT_EQ(strip->regionU, turned->u);
    EXPECT_FLOAT_EQ(strip->regionV2, turned->v2);
    EXPECT_FLOAT_EQ(strip->regionWidth, 2);
    twins->replaceTexture(defaultUpright, turned);
    EXPECT_FLOAT_EQ(defaultUpright->uvs[0], turned->u) << "turned: the lower-left is the stored top-left";
    EXPECT_FLOAT_EQ(defaultUpright->uvs[1], turned->v);
    // The 2 by 3 attachment is centred on its origin, so its lower-left corner is (-2 / 2, -3 /
    // 2).
    EXPECT_FLOAT_EQ(defaultUpright->offsets[0], -1);
    EXPECT_FLOAT_EQ(defaultUpright->offsets[1], -1.5f);

    // Null does nothing.
    twins->replaceTexture(static_cast<AtlasResource*>(nullptr));
    twins->replaceTexture(static_cast<const brisk::AtlasRegion*>(nullptr));
    twins->replaceTexture(defaultUpright, static_cast<const brisk::AtlasRegion*>(nullptr));
    EXPECT_TRUE(twins->replacements().empty()) << "regions are not counted as replacements";
}

TEST_F(SpineResourceTest, TextureReplacementKeepsOneReferencePerAttachment) {
    brisk::Retained<brisk::Texture> first = solid(5, 7);
    brisk::Retained<brisk::Texture> second = solid(3, 2);
    {
        brisk::DrainPool pool;
        SpineResource* twins = SpineResource::getSpineResourceByName("twins");
        ASSERT_NE(twins, nullptr);
        auto* upright = static_cast<brisk::RegionPicture*>(twins->getAttachment("upright"));
        std::uint32_t base = first->referenceCount();

        twins->replaceTexture(upright, first.get());
        EXPECT_EQ(twins->replacements().at(upright), first.get());
        // One for the map, one for the attachment's vertices.
        EXPECT_EQ(first->referenceCount(), base + 2);
        EXPECT_EQ(upright->texture(), first.get());
        EXPECT_FLOAT_EQ(upright->regionWidth, 5);
        EXPECT_FLOAT_EQ(upright->regionOriginalHeight, 7);
        // Corners start at the lower left and v grows downwards, so the whole texture runs from
        // (0, 1) here to (1, 0) at uvs[4] and uvs[5].
        EXPECT_FLOAT_EQ(upright->uvs[0], 0);
        EXPECT_FLOAT_EQ(upright->uvs[1], 1);
        EXPECT_FLOAT_EQ(upright->uvs[4], 1);
        EXPECT_FLOAT_EQ(upright->uvs[5], 0);
        EXPECT_FLOAT_EQ(upright->regionOffsetX, 0);

        // The same texture again changes nothing; the attachment put back by hand stays as it is.
        upright->setUVs(0.5f, 0.5f, 1, 1, false);
        // Had the replacement been applied again, uvs[0] would be back at 0; the 0.5 set by hand
        // shows that it was not.
        twins->replaceTexture(upright, first.get());
        EXPECT_EQ(first->referenceCount(), base + 2);
        EXPECT_FLOAT_EQ(upright->uvs[0], 0.5f);

        // Another texture takes its place and the first one's references go.
        twins->replaceTexture(upright, second.get());
        // Both references to the first texture are released, the map's and the one for the
        // vertices.
        EXPECT_EQ(first->referenceCount(), base);
        EXPECT_EQ(twins->replacements().at(upright), second.get());
        EXPECT_FLOAT_EQ(upright->regionWidth, 3);

        // By name: both "upright" entries; a mesh gets the whole texture too.
        twins->replaceTexture("upright", first.get());
        // The default entry already had a place in the map, so only gold's adds one. Two
        // attachments with two references each make base + 4.
        EXPECT_EQ(twins->replacements().size(), 2u);
        EXPECT_EQ(first->referenceCount(), base + 4);
        auto* strip = static_cast<brisk::MeshPicture*>(twins->getAttachment("strip"));
        // This adds a third entry to the map; the mesh then spans the whole 3 by 2 texture without
        // rotation.
        twins->replaceTexture("strip", second.get());
        EXPECT_EQ(strip->texture(), second.get());
        EXPECT_FLOAT_EQ(strip->regionU2, 1);
        EXPECT_FLOAT_EQ(strip->regionHeight, 2);
        EXPECT_FALSE(strip->regionRotate);

        // Null on either side does nothing; a path the store cannot load neither.
        twins->replaceTexture(upright, static_cast<brisk::Texture*>(nullptr));
        twins->replaceTexture(static_cast<brisk::SkeletonAttachment*>(nullptr), first.get());
        twins->replaceTexture("strip", package_.file("no_such.png"));
        // Still the two upright entries and strip: the calls above neither added nor removed one.
        EXPECT_EQ(twins->replacements().size(), 3u);
        EXPECT_EQ(strip->texture(), second.get());

        // A picture file through the texture store.
        const std::string path = brisk::testing::writeAtlasPng(package_, "skin.png", 4, 4, std::vector<std::uint32_t>(16, 0xffffffffu));
        // The path goes through the store, so asking the store for the same key must give the very
        // texture the attachment shows.
        twins->replaceTexture("turned", path);
        EXPECT_EQ(twins->getAttachment("turned")->texture(), brisk::TextureStore::shared().textureForKey(path));
    }
    // Only now does the cached resource die, together with its map and attachments. Draining the
    // pool alone could not free it, as the cache held a reference.
    clearCaches();
    EXPECT_EQ(first->referenceCount(), 1u) << "the resource released its replacements";
    EXPECT_EQ(second->referenceCount(), 1u);
}

}  // namespace
