/*
 * Checks a skeleton node from its data files to its pixels. The fixture writes a small picture
 * page, reads the atlas and the skeleton text that use it, and creates the node from that data and
 * a mix table. Drawing tests render one frame and compare pixels at positions worked out from the
 * bones. Animation tests advance the tracks with update and then read the arm bone, which is posed
 * by a draw call without a renderer. Times and distances are exact binary fractions or small whole
 * numbers, so the expected values can be worked out by hand.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <gtest/gtest.h>

#include "engine/render/TextureStore.h"
#include "engine/skeleton/SkeletonJsonReader.h"
#include "tests/engine/skeleton/SkeletonTestFiles.h"

namespace brisk::testing {
namespace {

class SkeletonNodeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        writeSkeletonPage(folder_, "page.png");
        atlas_ = SkeletonAtlas::readText(skeletonAtlasText("page.png"), folder_.path());
        ASSERT_NE(atlas_, nullptr);
        // Without smoothing, neighbouring texels are not blended, so the drawn pixels can be
        // compared with the page's colours exactly.
        atlas_->pages()[0]->texture->setSmooth(false);
        AttachmentMaker maker(atlas_.get());
        SkeletonJsonReader reader(maker);
        data_ = reader.readText(skeletonJsonText());
        ASSERT_NE(data_, nullptr);
        mixes_ = std::make_unique<MixTable>(data_.get());
        // The node is given plain pointers to the data and the mix table, which the fixture keeps
        // owning.
        node_.reset(SkeletonNode::create(data_.get(), mixes_.get()));
        ASSERT_TRUE(node_);
    }
    void TearDown() override {
        // The node goes before the shared textures do. Leaving it to the fixture's destructor
        // would be too late, as that runs after TearDown.
        node_.reset();
        TextureStore::shared().removeAll();
    }

    Image drawNode() {
        return drawFrame([&](Renderer& r) { node_->visit(&r, Mat4::identity(), 0); });
    }
    // Rows are listed top first while y grows upwards, so row 0 is read at y + 2 and row 2 at y.
    // With y = 10 the top row is expected at 12.
    static void expectPicture(const Image& frame, int x, int y, const std::uint32_t (&rows)[3][2]) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                EXPECT_EQ(hex(at(frame, x + col, y + 2 - row)), hex(rows[row][col])) << "at " << x << "," << y
                                                                                     << " row " << row << " col " << col;
            }
        }
    }
    float armX() {
        node_->draw(nullptr, Mat4::identity(), 0);  // poses without drawing
        return node_->findBone("arm")->worldX;
    }

    // Members are destroyed in reverse order, so the node, the mix table and the data go before
    // the atlas and the folder they came from.
    testsupport::TempFolder folder_;
    std::unique_ptr<SkeletonAtlas> atlas_;
    std::unique_ptr<SkeletonData> data_;
    std::unique_ptr<MixTable> mixes_;
    Retained<SkeletonNode> node_;
};

// The body is 2 x 3 around (11, 11.5), so its lower left corner is (10, 10). The hand is centred
// at (20 + 1, 10 + 1.5), which puts its corner at (20, 10). Its region is stored turned on the
// page and must still come out upright.
TEST_F(SkeletonNodeTest, DrawsUprightAndTurnedRegionsWhereTheirBonesPutThem) {
    Image frame = drawNode();
    const std::uint32_t picture[3][2] = {{kA, kB}, {kC, kD}, {kE, kF}};
    expectPicture(frame, 10, 10, picture);
    expectPicture(frame, 20, 10, picture);
    EXPECT_EQ(hex(at(frame, 15, 11)), hex(rgba(0, 0, 0)));
}

TEST_F(SkeletonNodeTest, DrawsMeshAttachments) {
    PoseSlot* hand = node_->findSlot("hand");
    ASSERT_NE(hand, nullptr);
    // Slot 1 is "hand", the second slot in the skeleton text. The mesh spans (0, 0) to (2, 3) from
    // the arm bone, so it covers the same pixels as the region it replaces.
    hand->attachment = data_->defaultSkin->find(1, "strip");
    ASSERT_NE(hand->attachment, nullptr);
    Image frame = drawNode();
    const std::uint32_t picture[3][2] = {{kA, kB}, {kC, kD}, {kE, kF}};
    expectPicture(frame, 20, 10, picture);
}

// Mirroring swaps the columns and keeps the rows. The body covers x from 10 to 12, so after the
// flip around 40 it starts at 28.
TEST_F(SkeletonNodeTest, FlipXMirrorsThePose) {
    node_->setPosition(40, 0);
    node_->setFlipX(true);
    Image frame = drawNode();
    const std::uint32_t mirrored[3][2] = {{kB, kA}, {kD, kC}, {kF, kE}};
    expectPicture(frame, 28, 10, mirrored);  // 40 - 12
    expectPicture(frame, 18, 10, mirrored);  // 40 - 22
}

TEST_F(SkeletonNodeTest, TracksPlayLoopAndQueue) {
    EXPECT_EQ(node_->setAnimation(0, "nothing", true), nullptr);
    TrackEntry* slide = node_->setAnimation(0, "slide", false);
    ASSERT_NE(slide, nullptr);
    // Half of the one-second slide moves the arm by 5 from its resting x of 20.
    node_->update(0.5f);
    EXPECT_FLOAT_EQ(armX(), 25);
    node_->update(1.0f);
    EXPECT_FLOAT_EQ(armX(), 30) << "a played animation holds its last key";

    // Looping wraps; a queued entry with a delay starts that long after the current one's start.
    node_->setAnimation(0, data_->findAnimation("slide"), true);
    TrackEntry* turn = node_->addAnimation(0, "turn", false, 1.25f);
    ASSERT_NE(turn, nullptr);
    // The loop is 0.125 s into its second round, so the arm is at 20 + 1.25. The queued entry is
    // still 0.125 s away.
    node_->update(1.125f);
    EXPECT_FLOAT_EQ(armX(), 21.25f);
    EXPECT_NE(node_->currentEntry(0), turn);
    // The total is now 1.375 s, so the turn has run for 0.125 s of its 0.5 s and the arm stands at
    // 22.5 degrees.
    node_->update(0.25f);
    EXPECT_EQ(node_->currentEntry(0), turn);
    EXPECT_FLOAT_EQ(node_->findBone("arm")->rotation, 90.0f * 0.125f / 0.5f);

    // A queued entry on an empty track waits out its delay.
    TrackEntry* late = node_->addAnimation(1, "turn", false, 0.5f);
    node_->update(0.25f);
    EXPECT_FLOAT_EQ(late->delay, 0.25f);
}

TEST_F(SkeletonNodeTest, MixTableCrossfadesBetweenAnimations) {
    // A mix can be set from an animation to itself, which lets one animation show both sides of
    // the fade. A name the data does not have is refused.
    ASSERT_TRUE(mixes_->setMix("slide", "slide", 0.5f));
    EXPECT_FALSE(mixes_->setMix("slide", "ghost", 0.5f));
    node_->setAnimation(0, "slide", false);
    node_->update(1.0f);
    EXPECT_FLOAT_EQ(armX(), 30);
    node_->setAnimation(0, "slide", false);
    node_->update(0.25f);
    // Halfway through the fade: halfway between the old end (30) and the new start (22.5).
    EXPECT_FLOAT_EQ(armX(), 26.25f);
    // The new slide is now at 0.75 s, past the 0.5 s fade, so only its own offset of 7.5 counts.
    node_->update(0.5f);
    EXPECT_FLOAT_EQ(armX(), 27.5f) << "the fade is over";
}

TEST_F(SkeletonNodeTest, NoDataNoNode) { EXPECT_EQ(SkeletonNode::create(nullptr), nullptr); }

}  // namespace
}  // namespace brisk::testing
