/*
 * Checks how skeleton JSON becomes bones, slots, skins and animations, with pictures taken from an
 * atlas. The fixture sets up a chain: a page picture on disk, the atlas read from text, then an
 * attachment maker over that atlas, which each test hands to its reader. References by name in the
 * JSON come out as indices in the data, and mesh coordinates are mapped into the atlas region. Bad
 * input yields null, with the reason left in the reader's error text.
 */
#include "engine/skeleton/SkeletonJsonReader.h"

#include <gtest/gtest.h>

#include "engine/render/TextureStore.h"
#include "tests/engine/skeleton/SkeletonTestFiles.h"

namespace brisk::testing {
namespace {

class SkeletonJsonReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(OffscreenRenderView::sharedForTests(), nullptr);
        // The picture must be on disk before the atlas is read, or its page would have no texture
        // for the attachments to share.
        writeSkeletonPage(folder_, "page.png");
        atlas_ = SkeletonAtlas::readText(skeletonAtlasText("page.png"), folder_.path());
        ASSERT_NE(atlas_, nullptr);
        maker_ = std::make_unique<AttachmentMaker>(atlas_.get());
    }
    void TearDown() override { TextureStore::shared().removeAll(); }

    testsupport::TempFolder folder_;
    // Declared before maker_, so it is destroyed after it; the maker was given only a raw pointer
    // to this atlas.
    std::unique_ptr<SkeletonAtlas> atlas_;
    std::unique_ptr<AttachmentMaker> maker_;
};

TEST_F(SkeletonJsonReaderTest, ReadsBonesSlotsSkinsAndAnimations) {
    SkeletonJsonReader reader(*maker_);
    auto data = reader.readFile(folder_.write("hero.json", skeletonJsonText()));
    ASSERT_NE(data, nullptr) << reader.error();
    ASSERT_EQ(data->bones.size(), 2u);
    // Parents are stored as indices into bones, so 0 means the first bone; slots and timelines
    // refer to bones in the same way.
    EXPECT_EQ(data->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(data->bones[1].x, 20);
    EXPECT_FLOAT_EQ(data->bones[1].scaleX, 1);
    ASSERT_EQ(data->slots.size(), 2u);
    EXPECT_EQ(data->slots[1].bone, 1);
    EXPECT_EQ(data->slots[1].attachmentName, "turned");
    ASSERT_NE(data->defaultSkin, nullptr);
    ASSERT_EQ(data->defaultSkin->entries.size(), 3u);
    EXPECT_EQ(data->defaultSkin->entries[2].name, "strip");

    // Skin lookups take the slot's index and the attachment's name, and the cast also checks which
    // kind of attachment was made.
    auto* upright = dynamic_cast<RegionPicture*>(data->defaultSkin->find(0, "upright"));
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->texture(), atlas_->pages()[0]->texture.get());
    // Lower-left corner at (10, 10), upper-right at (12, 13).
    EXPECT_FLOAT_EQ(upright->offsets[0], 10);
    // Offsets are x, y pairs, one per corner: the pair at 0 and 1 is the lower left, and the pair
    // at 4 and 5 is the corner opposite. Their difference, 2 by 3, is the picture's size.
    EXPECT_FLOAT_EQ(upright->offsets[1], 10);
    EXPECT_FLOAT_EQ(upright->offsets[4], 12);
    EXPECT_FLOAT_EQ(upright->offsets[5], 13);

    auto* mesh = dynamic_cast<MeshPicture*>(data->defaultSkin->find(1, "strip"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->triangles.size(), 6u);
    // Region coordinates map into the upright region: (1, 1) is its lower-right corner on the page.
    EXPECT_FLOAT_EQ(mesh->uvs[2], 2.0f / 8);
    // The second vertex lands on pixel (2, 3) of the 8 by 4 page, hence 2/8 and 3/4.
    EXPECT_FLOAT_EQ(mesh->uvs[3], 3.0f / 4);

    ASSERT_EQ(data->animations.size(), 2u);
    BoneAnimation* slide = data->findAnimation("slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_FLOAT_EQ(slide->duration, 1);
    ASSERT_EQ(slide->timelines.size(), 1u);
    EXPECT_EQ(slide->timelines[0].channel, BoneTimeline::Channel::Translate);
    EXPECT_EQ(slide->timelines[0].bone, 1);
    EXPECT_FLOAT_EQ(data->findAnimation("turn")->duration, 0.5f);
}

// Here skins is an array of named objects instead of an object keyed by skin name. The linked mesh
// gives no uvs, vertices or triangles and names its parent mesh and that mesh's skin.
TEST_F(SkeletonJsonReaderTest, ReadsSkinArraysAndLinkedMeshes) {
    SkeletonJsonReader reader(*maker_);
    auto data = reader.readText(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
        "skins": [{"name": "default", "attachments": {"s": {
                     "m": {"type": "mesh", "path": "upright", "uvs": [0,0, 1,0, 1,1], "vertices": [0,0, 1,0, 1,1],
                           "triangles": [0,1,2]}}}},
                  {"name": "red", "attachments": {"s": {"m": {"type": "linkedmesh", "path": "turned", "parent": "m",
                                                             "skin": "default"}}}}]})");
    ASSERT_NE(data, nullptr) << reader.error();
    ASSERT_EQ(data->skins.size(), 2u);
    auto* linked = dynamic_cast<MeshPicture*>(data->skins[1]->find(0, "m"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->kind(), AttachmentKind::LinkedMesh);
    // The three indices can only come from the parent "m", while the turned region comes from the
    // linked mesh's own path.
    EXPECT_EQ(linked->triangles.size(), 3u);
    EXPECT_TRUE(linked->regionRotate);
}

TEST_F(SkeletonJsonReaderTest, MissingOrMalformedSkeletonsGiveNoData) {
    SkeletonJsonReader reader(*maker_);
    EXPECT_EQ(reader.readFile(""), nullptr);
    EXPECT_EQ(reader.readFile(folder_.file("missing.json")), nullptr);
    EXPECT_FALSE(reader.error().empty());
    // In order: not an object, cut-off text, no bones, an undeclared parent, a slot on an unknown
    // bone, an attachment with no region in the atlas, a triangle index of 5 with a single vertex,
    // an animation of an unknown bone, and key times that run backwards.
    const char* bad[] = {
        "[1, 2]",
        "{\"bones\": ",
        R"({"slots": []})",
        R"({"bones": [{"name": "arm", "parent": "root"}]})",
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "nothing"}]})",
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
            "skins": {"default": {"s": {"gone": {}}}}})",
        R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "upright", "uvs": [0,0], "vertices": [0,0],
                                              "triangles": [0, 5, 0]}}}}})",
        R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"ghost": {"rotate": []}}}}})",
        R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [{"time": 1}, {"time": 0}]}}}}})",
    };
    for (const char* text : bad) {
        EXPECT_EQ(reader.readText(text), nullptr) << text;
        EXPECT_FALSE(reader.error().empty()) << text;
    }
}

TEST_F(SkeletonJsonReaderTest, AMeshWithANumberThatIsNoVertexIndexOrNoFloatIsRefusedByName) {
    SkeletonJsonReader reader(*maker_);
    const auto skeleton = [](const std::string& vertices, const std::string& triangles) {
        return R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                   "skins": {"default": {"s": {"wing": {"type": "mesh", "path": "upright", "uvs": [0,0, 1,0, 1,1],
                   "vertices": )" + vertices + R"(, "triangles": )" + triangles + "}}}}}";
    };
    // The unchanged mesh has to load first, so that each refusal below can be put down to the one
    // number that differs.
    ASSERT_NE(reader.readText(skeleton("[0,0, 1,0, 1,1]", "[0,1,2]")), nullptr) << reader.error();
    // 1e39 is beyond the largest float, about 3.4e38, and converting it straight to an integer is
    // undefined in C++. 65537 would wrap to 1 in a 16-bit index and pass for a real vertex, so the
    // range has to be checked before any narrowing. The last pair puts the oversized number in a
    // coordinate instead.
    const std::pair<const char*, const char*> bad[] = {
        {"[0,0, 1,0, 1,1]", "[0,1,1e39]"}, {"[0,0, 1,0, 1,1]", "[0,1,-1e39]"}, {"[0,0, 1,0, 1,1]", "[0,1,1.5]"},
        {"[0,0, 1,0, 1,1]", "[0,1,-1]"},   {"[0,0, 1,0, 1,1]", "[0,1,65537]"}, {"[0,0, 1e39,0, 1,1]", "[0,1,2]"},
    };
    for (const auto& [vertices, triangles] : bad) {
        EXPECT_EQ(reader.readText(skeleton(vertices, triangles)), nullptr) << vertices << " " << triangles;
        // The message has to name the attachment, so that a bad mesh can be found in a large
        // skeleton.
        EXPECT_NE(reader.error().find("mesh wing"), std::string::npos) << reader.error();
    }
}

}  // namespace
}  // namespace brisk::testing
