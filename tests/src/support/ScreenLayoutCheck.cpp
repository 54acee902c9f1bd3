#include "tests/src/support/ScreenLayoutCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "engine/render/ColorLayer.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/RenderCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "ui/TextController.h"
#include "world/CameraRenderNode.h"

namespace testsupport {
namespace {

constexpr float kScreenWidth = 720.0f;
constexpr float kScreenHeight = 1280.0f;
// Rounding of glyph boxes: a point of slack on every edge.
constexpr float kSlack = 1.0f;
// Texts fainter than this (fading in or out) are not read.
constexpr float kReadableAlpha = 0.25f;
// An outline at least this wide (pixels) is what a text's fill is read against.
constexpr float kMinOutline = 2.0f;
// Pictures up to this size (points) are icons; icons may touch by this much.
constexpr float kIconSize = 100.0f;
constexpr float kIconSlack = 4.0f;
// Below this share of its fill colour in the frame a text is drawn faded.
constexpr float kFadedFill = 0.8f;

std::string className(const brisk::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? name.get() : mangled;
    if (text.rfind("brisk::", 0) == 0) text = text.substr(7);
    return text;
}

bool isPicture(brisk::Node* node) {
    return dynamic_cast<brisk::Sprite*>(node) != nullptr || dynamic_cast<brisk::NineSliceSprite*>(node) != nullptr ||
           dynamic_cast<brisk::ColorLayer*>(node) != nullptr;
}

// The bounding box in scene points of a rectangle of a node's space.
brisk::Rect toScene(const brisk::Node* node, const brisk::Rect& local) {
    const brisk::Vec2 corners[4] = {node->nodeToWorldSpace({local.origin.x, local.origin.y}),
                                    node->nodeToWorldSpace({local.origin.x + local.size.width, local.origin.y}),
                                    node->nodeToWorldSpace({local.origin.x, local.origin.y + local.size.height}),
                                    node->nodeToWorldSpace({local.origin.x + local.size.width, local.origin.y + local.size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const brisk::Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

brisk::Rect contentRect(const brisk::Node* node) { return toScene(node, {0.0f, 0.0f, node->contentSize().width, node->contentSize().height}); }

brisk::Rect intersection(const brisk::Rect& a, const brisk::Rect& b) {
    const float x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
    const float x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool contains(const brisk::Rect& outer, const brisk::Rect& inner) {
    return inner.origin.x >= outer.origin.x - kSlack && inner.origin.y >= outer.origin.y - kSlack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + kSlack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + kSlack;
}

std::string box(const brisk::Rect& r) {
    std::ostringstream out;
    out << "[" << std::lround(r.origin.x) << "," << std::lround(r.origin.y) << " " << std::lround(r.size.width) << "x"
        << std::lround(r.size.height) << "]";
    return out.str();
}

// Drawn later than `text` in the frame: a higher global z, or the same one and a later visit.
bool drawnAfter(const brisk::Node* picture, const brisk::Node* text) {
    if (picture->globalZOrder() != text->globalZOrder()) return picture->globalZOrder() > text->globalZOrder();
    return picture->drawOrder() > text->drawOrder();
}

// The nearest picture a text stands on.
const brisk::Node* holderOf(const brisk::Node* node) {
    for (const brisk::Node* up = node->parent(); up != nullptr; up = up->parent())
        if (isPicture(const_cast<brisk::Node*>(up)) && up->drawOrder() != 0) return up;
    return nullptr;
}

// A small picture on the screen: a mark, a badge, a counter's symbol.
bool isIcon(const brisk::Node* picture, const brisk::Rect& area) {
    return dynamic_cast<const brisk::ColorLayer*>(picture) == nullptr && area.size.width <= kIconSize &&
           area.size.height <= kIconSize && area.size.width > 0.0f && area.size.height > 0.0f &&
           intersection(area, {0.0f, 0.0f, kScreenWidth, kScreenHeight}).size.width > 0.0f;
}

// The child of the running scene a node belongs to: a page, a bar, an overlay, the world.
const brisk::Node* layerOf(const brisk::Node* node) {
    while (node->parent() != nullptr && dynamic_cast<const brisk::Scene*>(node->parent()) == nullptr) node = node->parent();
    return node;
}

bool isAncestor(const brisk::Node* ancestor, const brisk::Node* node) {
    for (const brisk::Node* up = node->parent(); up != nullptr; up = up->parent())
        if (up == ancestor) return true;
    return false;
}

void visitPictures(brisk::Node* node, std::vector<brisk::Node*>& out) {
    if (!node->isVisible()) return;
    if (dynamic_cast<CameraRenderNode*>(node) != nullptr || dynamic_cast<brisk::RenderCanvas*>(node) != nullptr) {
        out.push_back(node);  // drawn into a texture shown in its place: one picture
        return;
    }
    if (isPicture(node) && node->drawOrder() != 0 && node->displayedOpacity() > 0) out.push_back(node);
    for (brisk::Node* child : node->children()) visitPictures(child, out);
}

double channel(std::uint32_t value) {
    const double c = static_cast<double>(value & 0xff) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t rgb) {
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

}  // namespace

ScreenLayoutCheck::ScreenLayoutCheck(GameScene& game) : game_(game) {}

float ScreenLayoutCheck::contrastRatio(std::uint32_t rgbA, std::uint32_t rgbB) {
    const double a = luminance(rgbA), b = luminance(rgbB);
    return static_cast<float>((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
}

ScreenLayoutCheck::ClearRun ScreenLayoutCheck::longestClearRun() {
    ClearRun longest;
    if (!game_.canDraw()) return longest;
    const brisk::Image onBlack = game_.kit().drawOnClear({0.0f, 0.0f, 0.0f, 1.0f});
    const brisk::Image onMagenta = game_.kit().drawOnClear({1.0f, 0.0f, 1.0f, 1.0f});
    const int width = onBlack.width(), height = onBlack.height();
    // Red of a pixel, y up; straight from the bytes when they are RGBA (a frame has 900 000 pixels).
    const auto red = [height](const brisk::Image& frame, int x, int y) -> int {
        if (frame.format() != brisk::PixelFormat::RGBA8888) return static_cast<int>(kittest::KitStage::at(frame, x, y) >> 24);
        return frame.pixels()[(static_cast<std::size_t>(height - 1 - y) * frame.width() + x) * 4];
    };
    for (int x = 0; x < width; ++x) {
        int run = 0;
        for (int y = 0; y < height; ++y) {
            // More than half the clear colour shows through: the red channel moves by over 127.
            run = red(onMagenta, x, y) - red(onBlack, x, y) > 127 ? run + 1 : 0;
            if (run > longest.rows) longest = {x, y + 1 - run, run};
        }
    }
    return longest;
}

std::string ScreenLayoutCheck::keyOf(const std::string& text) {
    TextController* texts = TextController::getInstance();
    if (keysFolder_ != texts->textFolder()) {
        keysFolder_ = texts->textFolder();
        keys_.clear();
        std::error_code error;
        std::vector<std::string> tags;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(PACKAGE_DIR) + "/" + keysFolder_, error))
            if (entry.is_regular_file() && entry.path().extension().empty()) tags.push_back(entry.path().filename().string());
        std::sort(tags.begin(), tags.end());
        for (const std::string& tag : tags) keys_.emplace(texts->getTextByTag(tag), tag);
    }
    const auto found = keys_.find(text);
    return found != keys_.end() ? found->second : "\"" + text + "\"";
}

void ScreenLayoutCheck::collect(brisk::Node* node, std::vector<Text>& out) {
    if (!node->isVisible()) return;
    // The world's own drawing goes through a texture; its nodes do not stand where they are drawn.
    if (dynamic_cast<CameraRenderNode*>(node) != nullptr || dynamic_cast<brisk::RenderCanvas*>(node) != nullptr) return;
    if (auto* label = dynamic_cast<brisk::TextLabel*>(node)) {
        const float alpha = label->displayedOpacity() / 255.0f * label->textColor().a / 255.0f;
        const brisk::Rect glyphs = label->glyphBounds();
        const brisk::Rect ink = toScene(label, glyphs);
        const brisk::Rect screen(0.0f, 0.0f, kScreenWidth, kScreenHeight);
        if (label->drawOrder() != 0 && alpha >= kReadableAlpha && glyphs.size.width > 0.0f &&
            intersection(ink, screen).size.width > 0.0f) {
            const brisk::Vec2 foot = label->nodeToWorldSpace({0.0f, 0.0f});
            const brisk::Vec2 head = label->nodeToWorldSpace({0.0f, label->capitalHeight()});
            const float height = std::hypot(head.x - foot.x, head.y - foot.y);
            std::string path;
            for (const brisk::Node* up = label; up != nullptr && dynamic_cast<const brisk::Scene*>(up) == nullptr;
                 up = up->parent()) {
                const std::string name = className(up);
                if (name == "Node") continue;
                path = path.empty() ? name : name + "/" + path;
            }
            out.push_back({label, ink, height, path});
        }
    }
    for (brisk::Node* child : node->children()) collect(child, out);
}

std::string ScreenLayoutCheck::describe(const std::string& screen, const Text& text) const {
    return screen + ": " + text.name + " " + const_cast<ScreenLayoutCheck*>(this)->keyOf(text.label->string());
}

// The share of the text's glyph box whose pixels differ between two frames.
float ScreenLayoutCheck::changedShare(const Text& text, const brisk::Image& a, const brisk::Image& b) {
    const brisk::Rect area = intersection(text.ink, {0.0f, 0.0f, kScreenWidth, kScreenHeight});
    int changed = 0, total = 0;
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(area.origin.y + area.size.height); ++y) {
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(area.origin.x + area.size.width); ++x) {
            const std::uint32_t one = kittest::KitStage::at(a, x, y);
            const std::uint32_t two = kittest::KitStage::at(b, x, y);
            int difference = 0;
            for (int shift = 8; shift < 32; shift += 8)
                difference += std::abs(static_cast<int>((one >> shift) & 0xff) - static_cast<int>((two >> shift) & 0xff));
            changed += difference > 60 ? 1 : 0;
            ++total;
        }
    }
    return total > 0 ? static_cast<float>(changed) / static_cast<float>(total) : 0.0f;
}

// Pixels of `area` that both pictures draw: the upper one changes `frame` against `withoutUpper`, and
// the lower one changes that against `withoutBoth`.
int ScreenLayoutCheck::drawnBy(const brisk::Rect& area, const brisk::Image& frame, const brisk::Image& withoutUpper,
                               const brisk::Image& withoutBoth) {
    const auto differs = [](std::uint32_t a, std::uint32_t b) {
        int difference = 0;
        for (int shift = 8; shift < 32; shift += 8)
            difference += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        return difference > 24;
    };
    int count = 0;
    const brisk::Rect clipped = intersection(area, {0.0f, 0.0f, kScreenWidth, kScreenHeight});
    for (int y = static_cast<int>(clipped.origin.y); y < static_cast<int>(clipped.origin.y + clipped.size.height); ++y) {
        for (int x = static_cast<int>(clipped.origin.x); x < static_cast<int>(clipped.origin.x + clipped.size.width); ++x) {
            const std::uint32_t middle = kittest::KitStage::at(withoutUpper, x, y);
            if (differs(kittest::KitStage::at(frame, x, y), middle) && differs(middle, kittest::KitStage::at(withoutBoth, x, y))) ++count;
        }
    }
    return count;
}

float ScreenLayoutCheck::contrastBehind(const Text& text, const brisk::Image& frame, const brisk::Image& behind) const {
    const brisk::Rgba8& colour = text.label->textColor();
    const brisk::Rgb8& tint = text.label->displayedColor();
    const double alpha = text.label->displayedOpacity() / 255.0 * colour.a / 255.0;
    const double red = colour.r * tint.r / 255.0, green = colour.g * tint.g / 255.0, blue = colour.b * tint.b / 255.0;
    std::vector<float> ratios, shown;
    const brisk::Rect area = intersection(text.ink, {0.0f, 0.0f, kScreenWidth, kScreenHeight});
    for (int y = static_cast<int>(area.origin.y); y < static_cast<int>(area.origin.y + area.size.height); ++y) {
        for (int x = static_cast<int>(area.origin.x); x < static_cast<int>(area.origin.x + area.size.width); ++x) {
            const std::uint32_t pixel = kittest::KitStage::at(behind, x, y);
            const double br = (pixel >> 24) & 0xff, bg = (pixel >> 16) & 0xff, bb = (pixel >> 8) & 0xff;
            const auto blend = [alpha](double fore, double back) {
                return static_cast<std::uint32_t>(std::lround(fore * alpha + back * (1.0 - alpha)));
            };
            const std::uint32_t fore = blend(red, br) << 16 | blend(green, bg) << 8 | blend(blue, bb);
            const std::uint32_t back = static_cast<std::uint32_t>(br) << 16 | static_cast<std::uint32_t>(bg) << 8 |
                                       static_cast<std::uint32_t>(bb);
            ratios.push_back(contrastRatio(fore, back));
            // How much of the fill the frame shows here: its pixel between the one behind and the fill.
            const std::uint32_t drawn = kittest::KitStage::at(frame, x, y);
            const double dr = ((drawn >> 24) & 0xff) - br, dg = ((drawn >> 16) & 0xff) - bg, db = ((drawn >> 8) & 0xff) - bb;
            const double fr = red - br, fg = green - bg, fb = blue - bb;
            const double span = fr * fr + fg * fg + fb * fb;
            if (span > 900.0) shown.push_back(static_cast<float>((dr * fr + dg * fg + db * fb) / span));
        }
    }
    // A text its layer shows faded (a card away from a carousel's focus) is not meant to be read:
    // even its fill's own pixels stand closer to the background than to the fill.
    if (!shown.empty()) {
        std::nth_element(shown.begin(), shown.begin() + shown.size() * 9 / 10, shown.end());
        if (shown[shown.size() * 9 / 10] < kFadedFill) return 21.0f;
    }
    if (ratios.empty()) return 21.0f;
    // Most of the text must stand out; a corner over a brighter edge may not.
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 4, ratios.end());
    float ratio = ratios[ratios.size() / 4];
    // An outline of two pixels or more rings every glyph: the fill is read against it.
    const brisk::Vec2 origin = text.label->nodeToWorldSpace({0.0f, 0.0f});
    const brisk::Vec2 across = text.label->nodeToWorldSpace({static_cast<float>(text.label->outlineSize()), 0.0f});
    const brisk::Rgba8& ring = text.label->outlineColor();
    if (std::hypot(across.x - origin.x, across.y - origin.y) >= kMinOutline && ring.a >= 192) {
        const auto channelOf = [](std::uint8_t value, std::uint8_t by) {
            return static_cast<std::uint32_t>(value * by / 255);
        };
        const std::uint32_t fill = static_cast<std::uint32_t>(std::lround(red)) << 16 |
                                   static_cast<std::uint32_t>(std::lround(green)) << 8 |
                                   static_cast<std::uint32_t>(std::lround(blue));
        const std::uint32_t outline = channelOf(ring.r, tint.r) << 16 | channelOf(ring.g, tint.g) << 8 | channelOf(ring.b, tint.b);
        ratio = std::max(ratio, contrastRatio(fill, outline));
    }
    return ratio;
}

std::vector<std::string> ScreenLayoutCheck::check(const std::string& screen) {
    std::vector<std::string> faults;
    if (!game_.canDraw()) return faults;
    game_.screenshot(screen);
    const brisk::Image frame = game_.draw();
    brisk::Scene* scene = brisk::Stage::shared().runningScene();
    if (scene == nullptr) return {screen + ": no running scene"};

    std::vector<Text> texts;
    collect(scene, texts);
    std::vector<brisk::Node*> pictures;
    visitPictures(scene, pictures);
    const brisk::Rect screenRect(0.0f, 0.0f, kScreenWidth, kScreenHeight);

    // Pictures drawn over a text's glyph box: hidden all at once, the frame shows what they cover.
    std::vector<std::vector<brisk::Node*>> over(texts.size());
    std::vector<brisk::Node*> coverers;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (brisk::Node* picture : pictures) {
            if (!drawnAfter(picture, texts[i].label) || isAncestor(texts[i].label, picture) ||
                isAncestor(picture, texts[i].label))
                continue;
            const brisk::Rect both = intersection(contentRect(picture), texts[i].ink);
            if (both.size.width < 2.0f || both.size.height < 2.0f) continue;
            over[i].push_back(picture);
            if (std::find(coverers.begin(), coverers.end(), picture) == coverers.end()) coverers.push_back(picture);
        }
    }
    brisk::Image uncovered;
    if (!coverers.empty()) {
        for (brisk::Node* picture : coverers) picture->setVisible(false);
        uncovered = game_.draw();
        for (brisk::Node* picture : coverers) picture->setVisible(true);
    }
    // A text covered by a layer drawn above its own (a page over the carousel, the tab bar over a card
    // scrolled under it, a shade) is behind that layer: the player is not meant to read it. A picture of
    // its own layer standing on its glyphs is a fault.
    std::vector<Text> read;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        brisk::Node* culprit = nullptr;
        if (!over[i].empty() && changedShare(texts[i], frame, uncovered) > 0.1f) {
            bool behindLayer = false;
            for (brisk::Node* picture : over[i]) {
                if (layerOf(picture) != layerOf(texts[i].label)) behindLayer = true;
                else culprit = picture;
            }
            if (behindLayer) continue;
        }
        if (culprit != nullptr)
            faults.push_back(describe(screen, texts[i]) + " is covered by " + className(culprit) + " " + box(contentRect(culprit)));
        read.push_back(texts[i]);
    }

    for (std::size_t i = 0; i < read.size(); ++i) {
        const Text& text = read[i];
        const std::string who = describe(screen, text);
        if (!contains(screenRect, text.ink)) faults.push_back(who + " leaves the screen " + box(text.ink));
        if (const brisk::Node* up = holderOf(text.label)) {
            const brisk::Rect holder = contentRect(up);
            if (!contains(holder, text.ink))
                faults.push_back(who + " leaves its " + className(up) + " " + box(holder) + ": " + box(text.ink));
        }
        for (std::size_t j = i + 1; j < read.size(); ++j) {
            const brisk::Rect both = intersection(text.ink, read[j].ink);
            if (both.size.width > kSlack && both.size.height > kSlack)
                faults.push_back(who + " overlaps " + read[j].name + " " + keyOf(read[j].label->string()) + " at " + box(both));
            if (holderOf(text.label) != nullptr && holderOf(text.label) == holderOf(read[j].label) &&
                text.label->string() == read[j].label->string())
                faults.push_back(who + " is shown twice on its " + className(holderOf(text.label)));
        }
        // A picture under the text either holds all of it or stays clear of it: glyphs across a
        // picture's edge run into its drawing. (Nine-slice boards may keep clear margins in their frame;
        // the boards that hold a text are checked above.)
        for (brisk::Node* picture : pictures) {
            if (drawnAfter(picture, text.label) || isAncestor(picture, text.label) || isAncestor(text.label, picture) ||
                layerOf(picture) != layerOf(text.label) || dynamic_cast<brisk::Sprite*>(picture) == nullptr)
                continue;
            const brisk::Rect area = contentRect(picture);
            const brisk::Rect both = intersection(area, text.ink);
            if (both.size.width > 2.0f && both.size.height > 2.0f && !contains(area, text.ink))
                faults.push_back(who + " runs across the edge of " + className(picture) + " " + box(area) + ": " + box(text.ink));
        }
        if (text.glyphHeight + 0.01f < kMinGlyphHeight) {
            std::ostringstream out;
            out << who << " glyphs are " << text.glyphHeight << " px high";
            faults.push_back(out.str());
        }
    }

    // Icons stand apart: two small pictures of one layer, neither holding the other, do not overlap.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const brisk::Rect a = contentRect(pictures[i]);
        if (!isIcon(pictures[i], a)) continue;
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            const brisk::Rect b = contentRect(pictures[j]);
            if (!isIcon(pictures[j], b) || layerOf(pictures[i]) != layerOf(pictures[j]) ||
                isAncestor(pictures[i], pictures[j]) || isAncestor(pictures[j], pictures[i]))
                continue;
            const brisk::Rect both = intersection(a, b);
            // A part drawn within another (a clock's hand, a mark on its badge) belongs to it.
            if (both.size.width > kIconSlack && both.size.height > kIconSlack && !contains(a, b) && !contains(b, a))
                faults.push_back(screen + ": icons " + className(pictures[i]) + " " + box(a) + " and " +
                                 className(pictures[j]) + " " + box(b) + " overlap");
        }
    }

    // Boards stand apart: where two nine-slice boards of one layer meet, at most one of them draws.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (dynamic_cast<brisk::NineSliceSprite*>(pictures[i]) == nullptr) continue;
        for (std::size_t j = 0; j < pictures.size(); ++j) {
            brisk::Node* lower = pictures[i];
            brisk::Node* upper = pictures[j];
            if (i == j || dynamic_cast<brisk::NineSliceSprite*>(upper) == nullptr || !drawnAfter(upper, lower) ||
                layerOf(lower) != layerOf(upper) || isAncestor(lower, upper) || isAncestor(upper, lower))
                continue;
            const brisk::Rect both = intersection(contentRect(lower), contentRect(upper));
            if (both.size.width < 2.0f || both.size.height < 2.0f) continue;
            upper->setVisible(false);
            const brisk::Image withoutUpper = game_.draw();
            lower->setVisible(false);
            const brisk::Image withoutBoth = game_.draw();
            lower->setVisible(true);
            upper->setVisible(true);
            if (drawnBy(both, frame, withoutUpper, withoutBoth) > kSlack * both.size.width)
                faults.push_back(screen + ": boards " + className(lower) + " " + box(contentRect(lower)) + " and " +
                                 className(upper) + " " + box(contentRect(upper)) + " overlap");
        }
    }

    for (const Text& text : texts) text.label->setVisible(false);
    const brisk::Image behind = game_.draw();
    for (const Text& text : texts) text.label->setVisible(true);
    for (const Text& text : read) {
        const float needed = text.glyphHeight < kLargeGlyphHeight ? kSmallContrast : kLargeContrast;
        const float ratio = contrastBehind(text, frame, behind);
        if (ratio < needed) {
            std::ostringstream out;
            out.precision(2);
            out << describe(screen, text) << " contrast " << std::fixed << ratio << ":1 (needs " << needed << ")";
            faults.push_back(out.str());
        }
    }
    return faults;
}

}  // namespace testsupport
