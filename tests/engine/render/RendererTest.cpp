/*
 * Checks the renderer's queue from the outside: a test queues draws in a callback, lets drawFrame
 * flush them, then reads the pixels and the counters in stats(). Pixels show where a shape landed
 * and what covers it, and the draw call count shows which neighbours were merged. Draws wait for
 * the flush, where they are sorted by z with queue order kept for equal z, and callbacks take
 * their place in that same order. The counters describe the latest frame, so they are read before
 * the next one is drawn. The last two tests queue wrong input and look for the captured assert
 * text.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/render/ShaderCache.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace brisk::testing {
namespace {

// googletest builds a new fixture for every test, so renderer_ and its counters start afresh each
// time.
class RendererTest : public RenderTest {};

// Every quad goes in through an addQuads call of its own, so a single draw call proves that
// merging works across calls and not just within one.
TEST_F(RendererTest, QuadsOfOneMaterialShareOneDrawCall) {
    Retained<Texture> texture(makeTexture(1, 1, {rgba(255, 0, 0)}));
    std::vector<Quad> quads;
    // Positions step along a grid 60 wide and stay inside the frame: the largest x is 59, and a
    // quad 2 wide ends there at 61 of 64. Quad 610 starts at (10, 10), the point read below.
    for (int i = 0; i < 2000; ++i) quads.push_back(quad(static_cast<float>(i % 60), static_cast<float>(i / 60 % 60), 2, 2));
    Image frame = drawFrame([&](Renderer& r) {
        for (const Quad& q : quads) r.addQuads(0, Mat4::identity(), &q, 1, {texture.get(), nullptr, BlendFunc::premultiplied()});
    });
    EXPECT_EQ(renderer_.stats().drawCalls, 1u);
    // Four vertices for each quad, 2000 * 4: neighbouring quads share a draw call but no vertices.
    EXPECT_EQ(renderer_.stats().vertices, 8000u);
    EXPECT_EQ(at(frame, 10, 10), rgba(255, 0, 0));
}

// A batch ends where the blend function or the texture differs from the previous draw's. Red
// premultiplied, red additive and blue additive each open one, and the fourth draw joins the
// third.
TEST_F(RendererTest, MaterialChangesSplitBatches) {
    Retained<Texture> red(makeTexture(1, 1, {rgba(255, 0, 0)}));
    Retained<Texture> blue(makeTexture(1, 1, {rgba(0, 0, 255)}));
    Quad q = quad(0, 0, 4, 4);
    drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &q, 1, {red.get(), nullptr, BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &q, 1, {red.get(), nullptr, BlendFunc::additive()});
        r.addQuads(0, Mat4::identity(), &q, 1, {blue.get(), nullptr, BlendFunc::additive()});
        r.addQuads(0, Mat4::identity(), &q, 1, {blue.get(), nullptr, BlendFunc::additive()});
    });
    EXPECT_EQ(renderer_.stats().drawCalls, 3u);
}

// However draws of one material meet in the flushed order (one after another, across a group, or from
// places that z sorting brings together), they share a draw call and each lands where it was queued.
TEST_F(RendererTest, NeighboursOfOneMaterialMergeWhereverTheyWereQueued) {
    Retained<Texture> red(makeTexture(1, 1, {rgba(255, 0, 0)}));
    Retained<Texture> blue(makeTexture(1, 1, {rgba(0, 0, 255)}));
    const DrawMaterial redMaterial{red.get(), nullptr, BlendFunc::premultiplied()};
    const DrawMaterial blueMaterial{blue.get(), nullptr, BlendFunc::premultiplied()};
    const DrawMaterial plain{nullptr, nullptr, BlendFunc::premultiplied()};
    // The gaps between the squares keep each sample point inside exactly one of them, so a quad
    // drawn in the wrong place shows.
    const Quad a = quad(0, 0, 8, 8), b = quad(20, 0, 8, 8), c = quad(40, 0, 8, 8);
    const Quad greenSquare = quad(0, 20, 8, 8, Rgba8(0, 255, 0, 255));
    const Vertex triangle[3] = {{{20, 20, 0}, Rgba8(0, 255, 0, 255), {}}, {{36, 20, 0}, Rgba8(0, 255, 0, 255), {}},
                                {{20, 36, 0}, Rgba8(0, 255, 0, 255), {}}};
    const std::uint16_t triangleIndices[3] = {0, 1, 2};
    // One way of queuing, the draw calls it must cost and the colours expected at scene points.
    // The lambdas capture the locals above by reference, so those have to outlive the loop that
    // runs them.
    struct Case {
        const char* name;
        std::function<void(Renderer&)> queue;
        std::uint32_t drawCalls;
        std::vector<std::pair<Vec2, std::uint32_t>> pixels;
    };
    const std::vector<Case> cases = {
        {"one after another",
         [&](Renderer& r) {
             for (const Quad* q : {&a, &b, &c}) r.addQuads(0, Mat4::identity(), q, 1, redMaterial);
         },
         1, {{{4, 4}, rgba(255, 0, 0)}, {{24, 4}, rgba(255, 0, 0)}, {{44, 4}, rgba(255, 0, 0)}}},
        {"a group in between",
         [&](Renderer& r) {
             // The group has the same z as the quads around it and holds the same material, so
             // opening and closing it must not cut the batch.
             r.addQuads(0, Mat4::identity(), &a, 1, redMaterial);
             r.beginGroup(0);
             r.addQuads(0, Mat4::identity(), &b, 1, redMaterial);
             r.endGroup();
             r.addQuads(0, Mat4::identity(), &c, 1, redMaterial);
         },
         1, {{{4, 4}, rgba(255, 0, 0)}, {{24, 4}, rgba(255, 0, 0)}, {{44, 4}, rgba(255, 0, 0)}}},
        {"brought together by z",
         [&](Renderer& r) {
             // Sorted by z the order becomes b, a, c: blue alone, then both red quads side by
             // side, two draw calls. In queue order it would take three.
             r.addQuads(1, Mat4::identity(), &a, 1, redMaterial);
             r.addQuads(0, Mat4::identity(), &b, 1, blueMaterial);
             r.addQuads(1, Mat4::identity(), &c, 1, redMaterial);
         },
         2, {{{4, 4}, rgba(255, 0, 0)}, {{24, 4}, rgba(0, 0, 255)}, {{44, 4}, rgba(255, 0, 0)}}},
        {"triangles after quads",
         [&](Renderer& r) {
             // The triangle is moved 10 to the right, so its corners land at (30, 20), (46, 20)
             // and (30, 36). (32, 22) is inside; (44, 34) is beyond the slanted edge, where x + y
             // is 66, and keeps the clear colour.
             r.addQuads(0, Mat4::identity(), &greenSquare, 1, plain);
             r.addTriangles(0, Mat4::translation(10, 0), triangle, 3, triangleIndices, 3, plain);
         },
         1, {{{4, 24}, rgba(0, 255, 0)}, {{32, 22}, rgba(0, 255, 0)}, {{44, 34}, rgba(0, 0, 0)}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Image frame = drawFrame(each.queue);
        EXPECT_EQ(renderer_.stats().drawCalls, each.drawCalls);
        for (const auto& [point, colour] : each.pixels) {
            EXPECT_EQ(hex(at(frame, static_cast<int>(point.x), static_cast<int>(point.y))), hex(colour))
                << point.x << ", " << point.y;
        }
    }
}

// Quads are queued without indices while their command holds quads only; however quads and triangles of
// one material mix in a command or a draw call, each shape lands where it was queued, in its place in the
// order.
TEST_F(RendererTest, QuadsAndTrianglesSharingARunOrADrawCallEachLandWhereQueued) {
    const DrawMaterial plain{nullptr, nullptr, BlendFunc::premultiplied()};
    const DrawMaterial added{nullptr, nullptr, BlendFunc::additive()};
    const Rgba8 red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    // far lies away from all the sample points; it only puts another material at z 0 in the
    // sorting case.
    const Quad a = quad(0, 0, 8, 8, red), c = quad(40, 0, 8, 8, blue), far = quad(0, 40, 8, 8, green);
    const Vertex triangle[3] = {{{20, 0, 0}, green, {}}, {{36, 0, 0}, green, {}}, {{20, 16, 0}, green, {}}};
    const std::uint16_t triangleIndices[3] = {0, 1, 2};
    auto addTriangle = [&](Renderer& r, float z) {
        r.addTriangles(z, Mat4::identity(), triangle, 3, triangleIndices, 3, plain);
    };
    // Blue over both quads' places, drawn by a callback of its own.
    const Quad cover = quad(0, 0, 48, 8, blue);
    // Two triangles that share the edge between vertices 1 and 2. drawNow gets the four corners as
    // one array that starts at cover.topLeft.
    const std::uint16_t coverIndices[6] = {0, 1, 2, 2, 1, 3};
    struct Case {
        const char* name;
        std::function<void(Renderer&)> queue;
        std::uint32_t drawCalls;
        std::uint32_t atA, atC;  // colours at the two quads' places
        // Read at (12, 4), in the gap between a and the triangle: the clear colour, unless the
        // cover was drawn.
        std::uint32_t between = rgba(0, 0, 0);
    };
    const std::vector<Case> cases = {
        {"quads after triangles in one run",
         [&](Renderer& r) {
             // With a's vertices behind the triangle's three, its indices have to start at 3;
             // unshifted ones would draw from the triangle's corners.
             addTriangle(r, 0);
             r.addSceneQuads(0, &a, 1, plain);
             r.addSceneQuads(0, &c, 1, plain);
         },
         1, rgba(255, 0, 0), rgba(0, 0, 255)},
        {"triangles between quads of one run",
         [&](Renderer& r) {
             r.addSceneQuads(0, &a, 1, plain);
             // The reverse case: a was queued without indices, so it has to get its own before the
             // triangle's can follow in the same draw call.
             addTriangle(r, 0);
             r.addSceneQuads(0, &c, 1, plain);
         },
         1, rgba(255, 0, 0), rgba(0, 0, 255)},
        {"triangles in a group between quads",
         [&](Renderer& r) {
             r.addSceneQuads(0, &a, 1, plain);
             r.beginGroup(0);
             addTriangle(r, 0);
             r.endGroup();
             r.addSceneQuads(0, &c, 1, plain);
         },
         1, rgba(255, 0, 0), rgba(0, 0, 255)},
        {"quads in a group after triangles",
         [&](Renderer& r) {
             addTriangle(r, 0);
             r.beginGroup(0);
             r.addSceneQuads(0, &a, 1, plain);
             r.endGroup();
             r.addSceneQuads(0, &c, 1, plain);
         },
         1, rgba(255, 0, 0), rgba(0, 0, 255)},
        {"quads and triangles brought together by z",
         [&](Renderer& r) {
             // The additive quad at z 0 is drawn first and alone. a, the triangle and c then
             // become neighbours at z 1 and make up the second draw call, though the additive quad
             // was queued among them.
             r.addSceneQuads(1, &a, 1, plain);
             r.addSceneQuads(0, &far, 1, added);
             addTriangle(r, 1);
             r.addSceneQuads(1, &c, 1, plain);
         },
         2, rgba(255, 0, 0), rgba(0, 0, 255)},
        {"a callback between two quads of one material",
         [&](Renderer& r) {
             r.addSceneQuads(0, &a, 1, plain);
             // The callback runs during the flush, after a and before the red quad, so the equal
             // materials on its two sides must not merge across it. That makes three draw calls:
             // a, the cover that hides it, then the red quad with the triangle.
             r.addCallback(0, [&](Renderer& now) { now.drawNow(&cover.topLeft, 4, coverIndices, 6, plain); });
             // This quad is gone when the queuing lambda returns, before endFrame, so the test
             // relies on the renderer copying its vertices.
             const Quad redC = quad(40, 0, 8, 8, red);
             r.addSceneQuads(0, &redC, 1, plain);
             addTriangle(r, 0);
         },
         3, rgba(0, 0, 255), rgba(255, 0, 0), rgba(0, 0, 255)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Image frame = drawFrame(each.queue);
        EXPECT_EQ(renderer_.stats().drawCalls, each.drawCalls);
        EXPECT_EQ(hex(at(frame, 4, 4)), hex(each.atA));
        // Measured from the triangle's corner at (20, 0) this point is (3, 3), and 3 + 3 is below
        // the leg length of 16, so it is inside. It stays green over the cover too, as the
        // triangle is queued after the callback.
        EXPECT_EQ(hex(at(frame, 23, 3)), hex(rgba(0, 255, 0)));
        EXPECT_EQ(hex(at(frame, 44, 4)), hex(each.atC));
        EXPECT_EQ(hex(at(frame, 12, 4)), hex(each.between));
    }
}

// A run of single quads fills one draw call up to the vertex limit; the next quad opens the next one.
TEST_F(RendererTest, AQuadPastTheVertexLimitOfItsRunGoesIntoTheNextDrawCall) {
    const DrawMaterial plain{nullptr, nullptr, BlendFunc::premultiplied()};
    Image frame = drawFrame([&](Renderer& r) {
        // Fills the run to exactly its limit, one quad per call. The 1 by 1 quads walk the 64 by
        // 64 frame row by row and start over after 4096; quad 1950, for example, lands on (30,
        // 30).
        for (std::size_t i = 0; i < Renderer::kMaxBatchQuads; ++i) {
            const Quad q = quad(static_cast<float>(i % kFrame), static_cast<float>(i / kFrame % kFrame), 1, 1,
                                Rgba8(255, 0, 0, 255));
            r.addSceneQuads(0, &q, 1, plain);
        }
        // One quad more than fits. It lies over red ones, so it reads green only if the second
        // draw call comes after the first.
        const Quad last = quad(10, 10, 2, 2, Rgba8(0, 255, 0, 255));
        r.addSceneQuads(0, &last, 1, plain);
    });
    EXPECT_EQ(renderer_.stats().drawCalls, 2u);
    // A full batch and the four vertices of the last quad.
    EXPECT_EQ(renderer_.stats().vertices, Renderer::kMaxBatchVertices + 4);
    EXPECT_EQ(hex(at(frame, 11, 11)), hex(rgba(0, 255, 0)));
    EXPECT_EQ(hex(at(frame, 30, 30)), hex(rgba(255, 0, 0)));
}

// A surface opened in the middle of a run takes what is queued while it is open; the run goes on after.
TEST_F(RendererTest, AQuadQueuedIntoASurfaceOpenedInARunIsDrawnThere) {
    const DrawMaterial plain{nullptr, nullptr, BlendFunc::premultiplied()};
    // Same size and projection as the frame, so b would cover the same points in either surface,
    // and only the pixels tell which one received it.
    Retained<RenderTarget> inner(RenderTarget::create(kFrame, kFrame));
    ASSERT_NE(inner.get(), nullptr);
    const Quad a = quad(0, 0, 8, 8, Rgba8(255, 0, 0, 255)), b = quad(20, 0, 8, 8, Rgba8(0, 255, 0, 255));
    const Quad c = quad(40, 0, 8, 8, Rgba8(255, 0, 0, 255));
    Image frame = drawFrame([&](Renderer& r) {
        r.addSceneQuads(0, &a, 1, plain);
        inner->beginWithClear(r, {0, 0, 0, 1}, projection());
        r.addSceneQuads(0, &b, 1, plain);
        inner->end(r);
        r.addSceneQuads(0, &c, 1, plain);
    });
    // a and c share a draw call although b was queued between them, because b goes to the inner
    // surface; b's own draw is the second.
    EXPECT_EQ(renderer_.stats().drawCalls, 2u);
    EXPECT_EQ(hex(at(frame, 4, 4)), hex(rgba(255, 0, 0)));
    EXPECT_EQ(hex(at(frame, 24, 4)), hex(rgba(0, 0, 0)));
    EXPECT_EQ(hex(at(frame, 44, 4)), hex(rgba(255, 0, 0)));
    Image drawnInside;
    ASSERT_TRUE(inner->readPixels(drawnInside));
    EXPECT_EQ(hex(at(drawnInside, 24, 4)), hex(rgba(0, 255, 0)));
    EXPECT_EQ(hex(at(drawnInside, 4, 4)), hex(rgba(0, 0, 0)));
}

TEST_F(RendererTest, GlobalZOrdersBeforeSceneOrder) {
    Retained<Texture> red(makeTexture(1, 1, {rgba(255, 0, 0)}));
    Retained<Texture> green(makeTexture(1, 1, {rgba(0, 255, 0)}));
    Retained<Texture> blue(makeTexture(1, 1, {rgba(0, 0, 255)}));
    Quad q = quad(0, 0, 8, 8);
    Image frame = drawFrame([&](Renderer& r) {
        // Queued red (z 5), green (z 0), blue (z 0): green then blue draw first, red last, on top.
        r.addQuads(5, Mat4::identity(), &q, 1, {red.get(), nullptr, BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &q, 1, {green.get(), nullptr, BlendFunc::premultiplied()});
        Quad half = quad(4, 0, 4, 8);
        r.addQuads(0, Mat4::identity(), &half, 1, {blue.get(), nullptr, BlendFunc::premultiplied()});
        Quad right = quad(20, 0, 4, 4);
        r.addQuads(-1, Mat4::identity(), &right, 1, {red.get(), nullptr, BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &right, 1, {blue.get(), nullptr, BlendFunc::premultiplied()});
    });
    // (2, 2) has green under red, and (6, 2) has green, then blue, then red. Red was queued first,
    // so it ends on top only if z outranks queue order.
    EXPECT_EQ(at(frame, 2, 2), rgba(255, 0, 0));
    EXPECT_EQ(at(frame, 6, 2), rgba(255, 0, 0));
    EXPECT_EQ(at(frame, 21, 1), rgba(0, 0, 255)) << "z -1 draws under z 0";
}

TEST_F(RendererTest, TransformIsAppliedWhenQueued) {
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad q = quad(0, 0, 4, 4);
    Image frame = drawFrame([&](Renderer& r) {
        // Moves the quad to the square from (30, 20) to (34, 24), so (31, 21) is covered and its
        // place before the move, at (1, 1), stays clear.
        Mat4 moved = Mat4::translation(30, 20);
        r.addQuads(0, moved, &q, 1, {white.get(), nullptr, BlendFunc::premultiplied()});
        q.topLeft.position.x = 1000;  // the renderer keeps its own copy
    });
    EXPECT_EQ(at(frame, 31, 21), rgba(255, 255, 255));
    EXPECT_EQ(at(frame, 1, 1), rgba(0, 0, 0));
}

TEST_F(RendererTest, AdditiveBlendingAddsColours) {
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad base = quad(0, 0, 16, 16, Rgba8(100, 40, 0, 255));
    // 100 + 50, 40 + 60 and 0 + 200 give (150, 100, 200). No sum passes 255, so clamping cannot
    // hide a wrong one.
    Quad light = quad(0, 0, 16, 16, Rgba8(50, 60, 200, 255));
    Image frame = drawFrame([&](Renderer& r) {
        r.addQuads(0, Mat4::identity(), &base, 1, {white.get(), nullptr, BlendFunc::premultiplied()});
        r.addQuads(0, Mat4::identity(), &light, 1, {white.get(), nullptr, BlendFunc::additive()});
    });
    EXPECT_EQ(at(frame, 8, 8), rgba(150, 100, 200));
}

// With neither a texture nor a state, the vertex colour alone decides the pixels. The long edge
// runs along x + y = 32, so (4, 4) is inside and (30, 30) outside.
TEST_F(RendererTest, UntexturedTrianglesUseTheColourProgram) {
    Vertex v[3] = {{{0, 0, 0}, Rgba8(0, 255, 0, 255), {}}, {{32, 0, 0}, Rgba8(0, 255, 0, 255), {}},
                   {{0, 32, 0}, Rgba8(0, 255, 0, 255), {}}};
    std::uint16_t idx[3] = {0, 1, 2};
    Image frame = drawFrame([&](Renderer& r) {
        r.addTriangles(0, Mat4::identity(), v, 3, idx, 3, {nullptr, nullptr, BlendFunc::premultiplied()});
    });
    EXPECT_EQ(at(frame, 4, 4), rgba(0, 255, 0));
    EXPECT_EQ(at(frame, 30, 30), rgba(0, 0, 0));
}

TEST_F(RendererTest, ScissorCutsToTheRectangle) {
    Retained<Texture> white(makeTexture(1, 1, {rgba(255, 255, 255)}));
    Quad full = quad(0, 0, kFrame, kFrame);
    Image frame = drawFrame([&](Renderer& r) {
        // Push and pop are queued as callbacks so that they run during the flush, around the quad;
        // all three share z 0, which keeps them in queue order.
        r.addCallback(0, [](Renderer& rr) { rr.pushScissor(Rect(10, 20, 8, 6)); });
        r.addQuads(0, Mat4::identity(), &full, 1, {white.get(), nullptr, BlendFunc::premultiplied()});
        r.addCallback(0, [](Renderer& rr) { rr.popScissor(); });
    });
    // The rectangle covers columns 10 to 17 and rows 20 to 25, its far edges excluded. The first
    // two points are opposite corner pixels inside it, the other three lie one pixel beyond the
    // left, right and top edges.
    EXPECT_EQ(at(frame, 10, 20), rgba(255, 255, 255));
    EXPECT_EQ(at(frame, 17, 25), rgba(255, 255, 255));
    EXPECT_EQ(at(frame, 9, 20), rgba(0, 0, 0));
    EXPECT_EQ(at(frame, 18, 25), rgba(0, 0, 0));
    EXPECT_EQ(at(frame, 10, 26), rgba(0, 0, 0));
}

// Stencil: a mask texture whose left column is opaque and right column transparent.
TEST_F(RendererTest, StencilMaskHonoursAlphaThresholdAndInversion) {
    Retained<Texture> mask(makeTexture(2, 1, {rgba(255, 255, 255, 255), rgba(0, 0, 0, 0)}));
    Retained<Texture> red(makeTexture(1, 1, {rgba(255, 0, 0)}));
    // With nearest sampling the two texels split the 32 wide mask at x = 16. The content is larger
    // than the mask, so its effect outside the mask can be read as well.
    Quad maskQuad = quad(0, 0, 32, 32);
    Quad content = quad(0, 0, 64, 64);
    struct Case {
        float threshold;
        bool inverted;
        std::uint32_t left, right, outside;
    };
    // At threshold 0.5 only the opaque half lets content through; inverted, everything but that
    // half does, the area outside the mask included.
    const Case cases[] = {
        {0.5f, false, rgba(255, 0, 0), rgba(0, 0, 0), rgba(0, 0, 0)},
        {0.5f, true, rgba(0, 0, 0), rgba(255, 0, 0), rgba(255, 0, 0)},
        // Threshold 1: the whole mask geometry counts, transparent or not.
        {1.0f, false, rgba(255, 0, 0), rgba(255, 0, 0), rgba(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Image frame = drawFrame([&](Renderer& r) {
            // The steps depend on their order: open the mask, draw its shape, switch to content,
            // draw that, end. The mask's own draw must leave no colour: in the inverted case its
            // opaque white half still reads black.
            r.addCallback(0, [&](Renderer& rr) { rr.beginStencilMask(c.threshold, c.inverted); });
            r.addQuads(0, Mat4::identity(), &maskQuad, 1, {mask.get(), nullptr, BlendFunc::premultiplied()});
            r.addCallback(0, [](Renderer& rr) { rr.beginStencilContent(); });
            r.addQuads(0, Mat4::identity(), &content, 1, {red.get(), nullptr, BlendFunc::premultiplied()});
            r.addCallback(0, [](Renderer& rr) { rr.endStencil(); });
        });
        SCOPED_TRACE(::testing::Message() << "threshold " << c.threshold << " inverted " << c.inverted);
        EXPECT_EQ(hex(at(frame, 8, 8)), hex(c.left));
        EXPECT_EQ(hex(at(frame, 24, 8)), hex(c.right));
        EXPECT_EQ(hex(at(frame, 48, 48)), hex(c.outside));
    }
}

TEST_F(RendererTest, TrianglesWithAnIndexPastTheirVerticesAreRefusedWhereAssertsAreOn) {
    if (!kAssertsEnabled) GTEST_SKIP() << "the index check is the programmer's: on with asserts only";
    Vertex v[3] = {{{0, 0, 0}, Rgba8(0, 255, 0, 255), {}}, {{32, 0, 0}, Rgba8(0, 255, 0, 255), {}},
                   {{0, 32, 0}, Rgba8(0, 255, 0, 255), {}}};
    // Index 3 is the first one past the vertices 0 to 2.
    std::uint16_t idx[3] = {0, 1, 3};
    AssertCapture misuse;
    Image frame = drawFrame([&](Renderer& r) {
        r.addTriangles(0, Mat4::identity(), v, 3, idx, 3, {nullptr, nullptr, BlendFunc::premultiplied()});
    });
    EXPECT_TRUE(misuse.contains("out of 3 vertices"));
    // The draw is refused as a whole, its two valid indices included.
    EXPECT_EQ(renderer_.stats().drawCalls, 0u);
}

// SetUp initialises the renderer but opens no frame, so this addQuads comes before any beginFrame
// and has to be reported.
TEST_F(RendererTest, DrawsOutsideAFrameAreDropped) {
    AssertCapture misuse;
    Quad q = quad(0, 0, 1, 1);
    renderer_.addQuads(0, Mat4::identity(), &q, 1, {});
    EXPECT_TRUE(misuse.contains("outside any frame"));
}

}  // namespace
}  // namespace brisk::testing
