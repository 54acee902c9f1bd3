/*
 * Turns a small JSON recipe into a straight RGBA picture by running one of a fixed table of cairo
 * drawing functions. paint() checks the recipe and the size, readParams() fills one Params from
 * the keys, and the function found by the shape's name draws through a Canvas that bundles the
 * cairo context, frame size, font and parameters. The finished premultiplied surface is then
 * converted into the caller's Picture. Numbers in a recipe may be plain JSON numbers or arithmetic
 * in strings, both read through evaluateNumber(). The FreeType and cairo font handles belong to
 * the painter and are shared by its paint() calls.
 */
#include "tools/package/FramePainter.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Straight components from 0 to 1, not multiplied by alpha, which is the form
// cairo_set_source_rgba and the gradient stops expect.
struct Rgba {
    double r = 1, g = 1, b = 1, a = 1;
};

// The parameters every shape may read; absent ones keep these defaults.
struct Params {
    Rgba color{0.85, 0.35, 0.25, 1};
    // This default holds only when the recipe gives neither colour; a recipe with "color" alone
    // gets a darkened copy of it from readParams().
    Rgba color2{0.25, 0.1, 0.08, 1};
    std::string text;
    double angle = 0;   // degrees, clockwise
    double phase = 0;   // 0..1 through an animation
    // The meaning depends on the shape: sparks around a ring, tips of a star or a spiky monster,
    // humps along a backdrop. At 0 a backdrop is one plain gradient rectangle.
    int count = 5;
    // Outline width, read by the panel and the circle, which both raise it to at least 2 pixels.
    double line = 3;
    // Clear space a panel leaves at its left and right, and at its top and bottom edges.
    double marginX = 0, marginY = 0;
    // Solid ground a backdrop keeps under its hills, in pixels at its bottom edge.
    double ground = 0;
    // Polygons in scene points, y up, around the centre.
    std::vector<std::vector<std::pair<double, double>>> polygons;
};

// ---- numbers ------------------------------------------------------------------------------------

class ExpressionReader {
public:
    // A recursive descent parser: sum() calls product(), which calls factor(), which returns to
    // sum() for a bracket. It keeps a reference, so the text must outlive the reader.
    explicit ExpressionReader(const std::string& text) : text_(text) {}

    // Succeeds only when the whole text is used up: "2 3" fails because the 3 is left over. `out`
    // may already have been written when this returns false.
    bool read(double& out) {
        if (!sum(out)) return false;
        skipBlanks();
        return pos_ == text_.size();
    }

private:
    void skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Folds terms from left to right, so "10-4-3" is (10-4)-3 = 3. The operator is consumed before
    // the right side is read, so a trailing "+" fails in factor().
    bool sum(double& out) {
        if (!product(out)) return false;
        for (;;) {
            skipBlanks();
            if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
            char op = text_[pos_++];
            double rhs = 0;
            if (!product(rhs)) return false;
            out = op == '+' ? out + rhs : out - rhs;
        }
    }
    // Binds tighter than sum() because sum() asks for whole products: "2+3*4" reads 2, then 12,
    // and gives 14.
    bool product(double& out) {
        if (!factor(out)) return false;
        for (;;) {
            skipBlanks();
            if (pos_ >= text_.size() || (text_[pos_] != '*' && text_[pos_] != '/' && text_[pos_] != '%')) return true;
            char op = text_[pos_++];
            double rhs = 0;
            if (!factor(rhs)) return false;
            if (op == '*') {
                out *= rhs;
            } else {
                // Dividing by zero fails the parse for both "/" and "%". The remainder keeps the
                // sign of its left side, so "-7%3" is -1.
                if (rhs == 0) return false;
                out = op == '/' ? out / rhs : std::fmod(out, rhs);
            }
        }
    }
    bool factor(double& out) {
        skipBlanks();
        if (pos_ >= text_.size()) return false;
        // The minus belongs to the factor and recurses, so "2*-3" is -6 and "--2" is 2.
        if (text_[pos_] == '-') {
            ++pos_;
            if (!factor(out)) return false;
            out = -out;
            return true;
        }
        if (text_[pos_] == '(') {
            ++pos_;
            if (!sum(out)) return false;
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ')') return false;
            ++pos_;
            return true;
        }
        // strtod also takes exponents, a leading plus, and words such as "inf";
        // evaluateExpression() rejects results that are not finite.
        const char* start = text_.c_str() + pos_;
        char* end = nullptr;
        out = std::strtod(start, &end);
        if (end == start) return false;
        pos_ += static_cast<std::size_t>(end - start);
        return true;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

// Accepts "hue:" followed by an expression, "#rrggbb" or "#rrggbbaa". `out` is written only on
// success, so a failed parse leaves the old colour.
bool parseColor(const rapidjson::Value& value, Rgba& out) {
    if (!value.IsString()) return false;
    std::string text = value.GetString();
    if (text.rfind("hue:", 0) == 0) {
        // A palette colour: a hue in degrees at a fixed, friendly saturation and brightness.
        double hue = 0;
        if (!evaluateExpression(text.substr(4), hue)) return false;
        // The double fmod brings negative hues into range before the circle is cut into six
        // sectors of 60 degrees: -30 becomes 330, then 5.5, which falls in sector 5.
        hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
        // The usual HSV to RGB conversion: c is the spread between the strongest and weakest
        // channel, x the middle channel, and v - c is added to all three at the end. Hue 120 gives
        // sector 2 with x = 0, so the result is about (0.35, 0.92, 0.35).
        const double s = 0.62, v = 0.92, c = v * s;
        const double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(hue)) {
            case 0: r = c, g = x; break;
            case 1: r = x, g = c; break;
            case 2: g = c, b = x; break;
            case 3: g = x, b = c; break;
            case 4: r = x, b = c; break;
            default: r = c, b = x; break;
        }
        out = {r + v - c, g + v - c, b + v - c, 1};
        return true;
    }
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Each digit is checked first because strtoul would quietly stop at the first bad character or
    // accept a sign.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    unsigned long bits = std::strtoul(text.c_str() + 1, nullptr, 16);
    // Six digits get an opaque alpha appended, so one unpacking serves both lengths: "#ff8000"
    // becomes ff8000ff.
    if (text.size() == 7) bits = (bits << 8) | 0xff;
    out = {((bits >> 24) & 0xff) / 255.0, ((bits >> 16) & 0xff) / 255.0, ((bits >> 8) & 0xff) / 255.0,
           (bits & 0xff) / 255.0};
    return true;
}

Rgba darker(const Rgba& c, double f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Moves each channel the fraction f of the way to white, so 0.5 with f = 0.25 becomes 0.625.
// Unlike plain scaling, this also brightens a channel that is 0 and cannot pass 1.
Rgba lighter(const Rgba& c, double f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a}; }
Rgba faded(const Rgba& c, double a) { return {c.r, c.g, c.b, c.a * a}; }

void setColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---- drawing helpers ----------------------------------------------------------------------------

struct Canvas {
    cairo_t* cr;
    double w, h;
    cairo_font_face_t* font;
    const Params& p;

    double cx() const { return w / 2; }
    double cy() const { return h / 2; }
    double side() const { return std::min(w, h); }
};

// Only adds the outline to the current path; the caller paints it. The new sub-path stops cairo
// from drawing a line from an earlier point, and cairo_arc itself joins the four corner arcs with
// the straight edges.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side, so opposite corners cannot overlap: a 100 by 20
    // box asked for radius 30 gets 10 and has round ends.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Paints and then clears the current path. The stroke is centred on the outline, so half of `line`
// lies outside the shape, and callers inset their outlines to keep it within the frame.
void fillAndStroke(const Canvas& c, const Rgba& fill, const Rgba& stroke, double line) {
    setColor(c.cr, fill);
    cairo_fill_preserve(c.cr);
    cairo_set_line_width(c.cr, line);
    setColor(c.cr, stroke);
    cairo_stroke(c.cr);
}

// Centred text, as large as fits into the box, with a dark outline for readability.
void centredText(const Canvas& c, const std::string& text, double x, double y, double w, double h, const Rgba& color,
                 const Rgba& outline) {
    // The text is appended to the current path, so callers must have painted their own path before
    // calling this.
    if (text.empty()) return;
    cairo_set_font_face(c.cr, c.font);
    double size = h * 0.62;
    cairo_text_extents_t ext;
    // Shrinks by 15% a step until the text takes at most 86% of the box width or the size drops
    // below 6. In a box 100 by 100 the size starts at 62; a text 120 wide there goes through 102
    // and 86.7 to 73.7, ending at size 38.
    for (int i = 0; i < 12; ++i) {
        cairo_set_font_size(c.cr, size);
        cairo_text_extents(c.cr, text.c_str(), &ext);
        if (ext.width <= w * 0.86 || size < 6) break;
        size *= 0.85;
    }
    // The bearings are the distance from the pen position to the ink, so subtracting them centres
    // the visible ink. With ink 40 wide and a bearing of 3 in a box 100 wide at x = 0, the pen
    // goes to 27 and the ink starts at 30.
    double tx = x + (w - ext.width) / 2 - ext.x_bearing;
    double ty = y + (h - ext.height) / 2 - ext.y_bearing;
    cairo_move_to(c.cr, tx, ty);
    cairo_text_path(c.cr, text.c_str());
    cairo_set_line_width(c.cr, std::max(1.5, size / 9));
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    setColor(c.cr, outline);
    // The outline goes down first and the fill covers its inner half, so the letters keep their
    // full weight and the border shows only outside them.
    cairo_stroke_preserve(c.cr);
    setColor(c.cr, color);
    cairo_fill(c.cr);
}

// Cairo applies the transform to points as they are added, so this must run before the path is
// built. It stays in force until a restore. With y pointing down, positive degrees turn clockwise.
void rotateAboutCentre(const Canvas& c, double degrees) {
    cairo_translate(c.cr, c.cx(), c.cy());
    cairo_rotate(c.cr, degrees * kPi / 180.0);
    cairo_translate(c.cr, -c.cx(), -c.cy());
}

// Walks 2 * points corners, alternating the outer and inner radius; five points give ten corners
// 36 degrees apart. The quarter turn subtracted puts the first tip straight up, and `turn` is in
// radians.
void star(cairo_t* cr, double x, double y, double outer, double inner, int points, double turn) {
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = i % 2 == 0 ? outer : inner;
        double a = turn + kPi * i / points - kPi / 2;
        if (i == 0) {
            cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        } else {
            cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

// ---- the shapes ---------------------------------------------------------------------------------

void drawPanel(const Canvas& c) {
    const double m = std::max(2.0, c.p.line);
    const double x = c.p.marginX + m, y = c.p.marginY + m, w = c.w - 2 * x, h = c.h - 2 * y;
    roundedRect(c.cr, x, y, w, h, std::min(c.w - 2 * c.p.marginX, c.h - 2 * c.p.marginY) * 0.18);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, c.p.marginY, 0, c.h - c.p.marginY);
    Rgba top = lighter(c.p.color, 0.25), bottom = darker(c.p.color, 0.8);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(c.cr, g);
    cairo_fill_preserve(c.cr);
    // The context holds its own reference to the pattern from cairo_set_source, so this gives up
    // only the local one.
    cairo_pattern_destroy(g);
    cairo_set_line_width(c.cr, m);
    setColor(c.cr, c.p.color2);
    cairo_stroke(c.cr);
    centredText(c, c.p.text, x, y, w, h, {1, 1, 1, 1}, darker(c.p.color2, 0.6));
}

void drawCircle(const Canvas& c) {
    const double r = c.side() / 2 - std::max(2.0, c.p.line);
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    fillAndStroke(c, c.p.color, c.p.color2, std::max(2.0, c.p.line));
    centredText(c, c.p.text, c.cx() - r, c.cy() - r, 2 * r, 2 * r, {1, 1, 1, 1}, darker(c.p.color2, 0.6));
}

void drawRing(const Canvas& c) {
    // An expanding, fading ring: explosions, catches, checkpoint fades.
    const double t = c.p.phase;
    // On a side of 100 the radius grows from 10 at phase 0 to 47.5 at phase 1, while the stroke
    // thins from 13 to the minimum of 2.
    const double r = (0.2 + 0.75 * t) * c.side() / 2;
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    cairo_set_line_width(c.cr, std::max(2.0, c.side() * 0.12 * (1 - t) + 1));
    setColor(c.cr, faded(c.p.color, 1 - 0.8 * t));
    cairo_stroke(c.cr);
    for (int i = 0; i < c.p.count; ++i) {
        double a = 2 * kPi * i / c.p.count + t;
        // The sparks overtake the ring: they start at half its radius and end at 1.1 times it,
        // turning by one radian on the way.
        double d = r * (0.5 + 0.6 * t);
        cairo_arc(c.cr, c.cx() + d * std::cos(a), c.cy() + d * std::sin(a), c.side() * 0.05 * (1.2 - t) + 1, 0, 2 * kPi);
        setColor(c.cr, faded(c.p.color2, 1 - 0.7 * t));
        cairo_fill(c.cr);
    }
}

void drawGlow(const Canvas& c) {
    // The half sine gives 60% of the full radius at phase 0 and 1 and all of it at 0.5, so the
    // animation closes without a jump.
    const double r = c.side() / 2 * (0.6 + 0.4 * std::sin(c.p.phase * kPi));
    cairo_pattern_t* g = cairo_pattern_create_radial(c.cx(), c.cy(), 0, c.cx(), c.cy(), r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.p.color.r, c.p.color.g, c.p.color.b, c.p.color.a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.p.color.r, c.p.color.g, c.p.color.b, 0);
    cairo_set_source(c.cr, g);
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
}

void drawBucket(const Canvas& c) {
    // A cup whose open mouth points up at angle 0; the frame turns it clockwise by `angle`.
    rotateAboutCentre(c, c.p.angle);
    const double s = c.side();
    const double top = c.cy() - s * 0.30, bottom = c.cy() + s * 0.36;
    const double halfTop = s * 0.34, halfBottom = s * 0.24;
    cairo_move_to(c.cr, c.cx() - halfTop, top);
    cairo_line_to(c.cr, c.cx() - halfBottom, bottom);
    cairo_line_to(c.cr, c.cx() + halfBottom, bottom);
    cairo_line_to(c.cr, c.cx() + halfTop, top);
    cairo_close_path(c.cr);
    fillAndStroke(c, c.p.color, c.p.color2, s * 0.04);
    // The rim is drawn after the cup to cover its top edge, and overhangs it by 4% of the side
    // left and right: at side 100 the mouth is 68 wide and the rim 76.
    roundedRect(c.cr, c.cx() - halfTop - s * 0.04, top - s * 0.05, 2 * halfTop + s * 0.08, s * 0.1, s * 0.04);
    fillAndStroke(c, lighter(c.p.color, 0.35), c.p.color2, s * 0.03);
    // A stripe and a mark tell the rotation steps apart at a glance.
    cairo_rectangle(c.cr, c.cx() - halfBottom * 0.9, c.cy() + s * 0.12, 2 * halfBottom * 0.9, s * 0.06);
    setColor(c.cr, faded(c.p.color2, 0.6));
    cairo_fill(c.cr);
    centredText(c, c.p.text, c.cx() - halfBottom, c.cy() - s * 0.12, 2 * halfBottom, s * 0.26, {1, 1, 1, 1},
                c.p.color2);
}

void drawBall(const Canvas& c) {
    const double r = c.side() / 2 - 2;
    cairo_save(c.cr);
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    // The clip confines the stripes to the disc, and preserving the path lets the same circle be
    // filled next. It is set before the turn, so only the stripes rotate.
    cairo_clip_preserve(c.cr);
    setColor(c.cr, c.p.color);
    cairo_fill(c.cr);
    rotateAboutCentre(c, c.p.angle + 360 * c.p.phase);
    setColor(c.cr, c.p.color2);
    for (int i = -2; i <= 2; ++i) {
        cairo_rectangle(c.cr, c.cx() + i * r * 0.5 - r * 0.1, 0, r * 0.2, c.h);
    }
    cairo_fill(c.cr);
    // Drops both the clip and the turn, so the highlight stays at the upper left while the stripes
    // roll beneath it and the outline is drawn in full.
    cairo_restore(c.cr);
    cairo_arc(c.cr, c.cx() - r * 0.35, c.cy() - r * 0.35, r * 0.28, 0, 2 * kPi);
    setColor(c.cr, {1, 1, 1, 0.55});
    cairo_fill(c.cr);
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    cairo_set_line_width(c.cr, 2);
    setColor(c.cr, darker(c.p.color2, 0.5));
    cairo_stroke(c.cr);
}

void drawMonster(const Canvas& c) {
    const double wobble = 1 + 0.06 * std::sin(c.p.phase * 2 * kPi);
    if (!c.p.polygons.empty()) {
        // The body polygons themselves, in scene points around the frame's centre (y up).
        for (const auto& polygon : c.p.polygons) {
            cairo_new_path(c.cr);
            // The first cairo_line_to after a new path acts as a move. Subtracting y flips the
            // scene's upward axis, and one scene point is one pixel, so the body is not scaled to
            // the frame.
            for (const auto& pt : polygon) cairo_line_to(c.cr, c.cx() + pt.first * wobble, c.cy() - pt.second * wobble);
            cairo_close_path(c.cr);
            fillAndStroke(c, c.p.color, c.p.color2, 4);
        }
    } else {
        // The division cancels the 1.12 used for the tips below: at side 100 they reach 46 pixels
        // at rest and about 48.8 at the widest wobble. The inner corners do not wobble.
        const double r = (c.side() / 2 - 4) / 1.12;
        star(c.cr, c.cx(), c.cy(), r * 1.12 * wobble, r * 0.92, std::max(3, c.p.count), c.p.phase * kPi / 4);
        fillAndStroke(c, c.p.color, c.p.color2, 3);
    }
    const double e = c.side() * 0.09;
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(c.cr, c.cx() + side * e * 1.6, c.cy() - e * 0.6, e, 0, 2 * kPi);
        setColor(c.cr, {1, 1, 1, 1});
        cairo_fill(c.cr);
        // The pupil slides sideways by at most 0.3 of the eye radius and is half as large, so it
        // stays within the white.
        cairo_arc(c.cr, c.cx() + side * e * 1.6 + e * 0.3 * std::cos(c.p.phase * 2 * kPi), c.cy() - e * 0.5, e * 0.5, 0,
                  2 * kPi);
        setColor(c.cr, {0.05, 0.05, 0.05, 1});
        cairo_fill(c.cr);
    }
    cairo_move_to(c.cr, c.cx() - e * 2, c.cy() + e * 1.4);
    cairo_curve_to(c.cr, c.cx() - e, c.cy() + e * 2.4, c.cx() + e, c.cy() + e * 2.4, c.cx() + e * 2, c.cy() + e * 1.4);
    cairo_set_line_width(c.cr, std::max(2.0, e * 0.4));
    setColor(c.cr, c.p.color2);
    cairo_stroke(c.cr);
}

void drawFood(const Canvas& c) {
    const double bob = 1 - 0.08 * std::sin(c.p.phase * 2 * kPi);
    const double r = (c.side() / 2 - 4) * 0.82 * bob;
    cairo_arc(c.cr, c.cx(), c.cy() + c.side() * 0.06, r, 0, 2 * kPi);
    fillAndStroke(c, c.p.color, c.p.color2, 2.5);
    // The squashed, tilted circle is a leaf. Its points are transformed as they are added, so the
    // path keeps its shape after the restore and can be filled in the normal coordinates.
    cairo_save(c.cr);
    cairo_translate(c.cr, c.cx() + r * 0.3, c.cy() - r * 0.85);
    cairo_rotate(c.cr, -0.6);
    cairo_scale(c.cr, 1, 0.5);
    cairo_arc(c.cr, 0, 0, r * 0.4, 0, 2 * kPi);
    cairo_restore(c.cr);
    setColor(c.cr, {0.25, 0.7, 0.25, 1});
    cairo_fill(c.cr);
    cairo_arc(c.cr, c.cx() - r * 0.35, c.cy() - r * 0.2, r * 0.2, 0, 2 * kPi);
    setColor(c.cr, {1, 1, 1, 0.6});
    cairo_fill(c.cr);
}

void drawStar(const Canvas& c) {
    const double r = c.side() / 2 - 3;
    star(c.cr, c.cx(), c.cy(), r, r * 0.45, std::max(3, c.p.count), c.p.angle * kPi / 180);
    fillAndStroke(c, c.p.color, c.p.color2, 2.5);
}

void drawShard(const Canvas& c) {
    // A burst fragment: an irregular triangle, turned per frame.
    rotateAboutCentre(c, c.p.angle);
    const double s = c.side() / 2 - 2;
    cairo_move_to(c.cr, c.cx() - s * 0.9, c.cy() + s * 0.6);
    cairo_line_to(c.cr, c.cx() + s * 0.2, c.cy() - s * 0.95);
    cairo_line_to(c.cr, c.cx() + s * 0.85, c.cy() + s * 0.4);
    cairo_close_path(c.cr);
    fillAndStroke(c, c.p.color, c.p.color2, 1.5);
}

void drawWind(const Canvas& c) {
    // Three streaks drifting with the phase.
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        double y = c.h * (0.25 + 0.25 * i);
        // Staggers the streaks by a third of the cycle and wraps them: at phase 0.5 the third has
        // 1.16, wraps to 0.16 and is shifted by 8% of the width.
        double shift = std::fmod(c.p.phase + i * 0.33, 1.0) * c.w * 0.5;
        cairo_move_to(c.cr, c.w * 0.1 + shift * 0.5, y);
        cairo_curve_to(c.cr, c.w * 0.35 + shift * 0.5, y - c.h * 0.12, c.w * 0.55 + shift * 0.5, y + c.h * 0.12,
                       c.w * 0.5 + shift, y);
        cairo_set_line_width(c.cr, std::max(2.0, c.h * 0.07));
        setColor(c.cr, faded(c.p.color, 0.5 + 0.5 * std::sin((c.p.phase + i * 0.2) * kPi)));
        cairo_stroke(c.cr);
    }
}

void drawCloud(const Canvas& c) {
    const double r = c.h * 0.28;
    const double xs[] = {0.25, 0.42, 0.6, 0.76};
    const double ys[] = {0.6, 0.42, 0.38, 0.6};
    const double rs[] = {0.8, 1.1, 1.25, 0.85};
    cairo_new_path(c.cr);
    // The puffs and the base go into one path that is filled once, so a translucent colour does
    // not turn denser where they overlap. The width limit keeps the puffs from spreading too far
    // in narrow frames.
    for (int i = 0; i < 4; ++i) {
        cairo_new_sub_path(c.cr);
        cairo_arc(c.cr, c.w * xs[i], c.h * ys[i], std::min(r * rs[i], c.w * 0.22), 0, 2 * kPi);
    }
    roundedRect(c.cr, c.w * 0.15, c.h * 0.5, c.w * 0.7, c.h * 0.3, c.h * 0.15);
    setColor(c.cr, c.p.color);
    cairo_fill(c.cr);
}

void drawBackdrop(const Canvas& c) {
    // A background layer: a vertical gradient and a row of rounded hills along the bottom of its band,
    // and under the band the ground in the gradient's lower colour down to the picture's bottom edge.
    const double band = std::max(1.0, c.h - c.p.ground);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, band);
    cairo_pattern_add_color_stop_rgba(g, 0, c.p.color.r, c.p.color.g, c.p.color.b, c.p.color.a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.p.color2.r, c.p.color2.g, c.p.color2.b, c.p.color2.a);
    // Beyond the band the gradient repeats its last colour, which is what paints the ground below
    // it.
    cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
    cairo_set_source(c.cr, g);
    if (c.p.count > 0) {
        cairo_move_to(c.cr, 0, c.h);
        // Eight straight segments per count trace the skyline, which swings between 20% and 70% of
        // the band's height; above it the picture stays clear. With a height of 300 and ground 100
        // the band is 200 and the line runs between y 40 and 140. A phase of 1 shifts it by a
        // whole wave.
        for (int i = 0; i <= c.p.count * 8; ++i) {
            double x = c.w * i / (c.p.count * 8.0);
            double y = band * (0.45 + 0.25 * std::sin(x / c.w * c.p.count * kPi + c.p.phase * 2 * kPi));
            cairo_line_to(c.cr, x, y);
        }
        cairo_line_to(c.cr, c.w, c.h);
        cairo_close_path(c.cr);
    } else {
        cairo_rectangle(c.cr, 0, 0, c.w, c.h);
    }
    cairo_fill(c.cr);
    cairo_pattern_destroy(g);
    centredText(c, c.p.text, 0, band * 0.1, c.w, band * 0.25, {1, 1, 1, 0.9}, darker(c.p.color2, 0.5));
}

void drawChest(const Canvas& c) {
    const double s = c.side();
    // At phase 0 the lid's lower edge meets the top of the body, and at phase 1 it has risen by
    // 15% of the side. The clasp does not move with it.
    const double lift = c.p.phase * s * 0.15;
    roundedRect(c.cr, c.cx() - s * 0.4, c.cy() - s * 0.05, s * 0.8, s * 0.4, s * 0.05);
    fillAndStroke(c, c.p.color, c.p.color2, 3);
    roundedRect(c.cr, c.cx() - s * 0.42, c.cy() - s * 0.3 - lift, s * 0.84, s * 0.25, s * 0.1);
    fillAndStroke(c, lighter(c.p.color, 0.2), c.p.color2, 3);
    roundedRect(c.cr, c.cx() - s * 0.07, c.cy() - s * 0.1, s * 0.14, s * 0.16, s * 0.03);
    fillAndStroke(c, {0.95, 0.8, 0.2, 1}, c.p.color2, 2);
}

void drawFlag(const Canvas& c) {
    cairo_rectangle(c.cr, c.w * 0.2, c.h * 0.08, c.w * 0.08, c.h * 0.86);
    setColor(c.cr, c.p.color2);
    cairo_fill(c.cr);
    // The cloth starts at 0.28 of the width, exactly where the pole's right edge lies.
    cairo_move_to(c.cr, c.w * 0.28, c.h * 0.1);
    cairo_curve_to(c.cr, c.w * 0.5, c.h * 0.02, c.w * 0.7, c.h * 0.25, c.w * 0.92, c.h * 0.15);
    cairo_line_to(c.cr, c.w * 0.92, c.h * 0.5);
    cairo_curve_to(c.cr, c.w * 0.7, c.h * 0.6, c.w * 0.5, c.h * 0.38, c.w * 0.28, c.h * 0.48);
    cairo_close_path(c.cr);
    fillAndStroke(c, c.p.color, c.p.color2, 2);
    centredText(c, c.p.text, c.w * 0.3, c.h * 0.12, c.w * 0.6, c.h * 0.34, {1, 1, 1, 1}, c.p.color2);
}

void drawText(const Canvas& c) { centredText(c, c.p.text, 0, 0, c.w, c.h, c.p.color, c.p.color2); }

void drawShield(const Canvas& c) {
    const double r = c.side() / 2 - 3;
    // The fill is nearly clear up to half the radius and thickens to 0.75 at the rim, so what lies
    // behind stays visible. These alphas replace the one in the recipe's colour.
    cairo_pattern_t* g = cairo_pattern_create_radial(c.cx(), c.cy(), r * 0.5, c.cx(), c.cy(), r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.p.color.r, c.p.color.g, c.p.color.b, 0.1);
    cairo_pattern_add_color_stop_rgba(g, 1, c.p.color.r, c.p.color.g, c.p.color.b, 0.75);
    cairo_set_source(c.cr, g);
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    cairo_fill_preserve(c.cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(c.cr, 3);
    setColor(c.cr, c.p.color2);
    cairo_stroke(c.cr);
    cairo_arc(c.cr, c.cx(), c.cy(), r * 0.8, -2.4, -1.6);
    cairo_set_line_width(c.cr, r * 0.1);
    setColor(c.cr, {1, 1, 1, 0.7});
    cairo_stroke(c.cr);
}

void drawBar(const Canvas& c) {
    const double m = 2;
    roundedRect(c.cr, m, m, c.w - 2 * m, c.h - 2 * m, (c.h - 2 * m) / 2);
    fillAndStroke(c, c.p.color, c.p.color2, 2);
}

void drawClock(const Canvas& c) {
    const double r = c.side() / 2 - 3;
    cairo_arc(c.cr, c.cx(), c.cy(), r, 0, 2 * kPi);
    fillAndStroke(c, c.p.color, c.p.color2, 3);
    // Collects the twelve hour marks in one path, each started by its own move, and strokes them
    // together afterwards.
    for (int i = 0; i < 12; ++i) {
        double a = 2 * kPi * i / 12;
        cairo_move_to(c.cr, c.cx() + r * 0.75 * std::cos(a), c.cy() + r * 0.75 * std::sin(a));
        cairo_line_to(c.cr, c.cx() + r * 0.9 * std::cos(a), c.cy() + r * 0.9 * std::sin(a));
    }
    cairo_set_line_width(c.cr, 2);
    setColor(c.cr, c.p.color2);
    cairo_stroke(c.cr);
}

void drawNeedle(const Canvas& c) {
    // The needle's base lies on the frame's centre, so the turn pivots it there: angle 0 points up
    // and 90 points right.
    rotateAboutCentre(c, c.p.angle);
    cairo_move_to(c.cr, c.cx() - c.w * 0.12, c.cy());
    cairo_line_to(c.cr, c.cx(), c.h * 0.04);
    cairo_line_to(c.cr, c.cx() + c.w * 0.12, c.cy());
    cairo_close_path(c.cr);
    fillAndStroke(c, c.p.color, c.p.color2, 1.5);
}

void drawTick(const Canvas& c) {
    cairo_move_to(c.cr, c.w * 0.15, c.h * 0.55);
    cairo_line_to(c.cr, c.w * 0.42, c.h * 0.82);
    cairo_line_to(c.cr, c.w * 0.88, c.h * 0.18);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(c.cr, c.side() * 0.16);
    setColor(c.cr, c.p.color2);
    // The same path is stroked twice, 16% of the side wide and then 10% on top, which leaves a
    // border of 3% on either side.
    cairo_stroke_preserve(c.cr);
    cairo_set_line_width(c.cr, c.side() * 0.1);
    setColor(c.cr, c.p.color);
    cairo_stroke(c.cr);
}

void drawBox(const Canvas& c) {
    roundedRect(c.cr, 3, 3, c.w - 6, c.h - 6, c.side() * 0.12);
    fillAndStroke(c, c.p.color, c.p.color2, 3);
}

using ShapeFunction = void (*)(const Canvas&);

// Built on the first call and then shared. The map is ordered, so shapes() lists the names
// alphabetically; a new shape becomes usable in recipes by an entry here.
const std::map<std::string, ShapeFunction>& shapeTable() {
    static const std::map<std::string, ShapeFunction> table = {
        {"backdrop", drawBackdrop}, {"ball", drawBall},     {"bar", drawBar},       {"box", drawBox},
        {"bucket", drawBucket},     {"chest", drawChest},   {"circle", drawCircle}, {"clock", drawClock},
        {"cloud", drawCloud},       {"flag", drawFlag},     {"food", drawFood},     {"glow", drawGlow},
        {"monster", drawMonster},   {"needle", drawNeedle}, {"panel", drawPanel},
        {"ring", drawRing},         {"shard", drawShard},   {"shield", drawShield}, {"star", drawStar},
        {"text", drawText},         {"tick", drawTick},     {"wind", drawWind},
    };
    return table;
}

// Fills `p` key by key and stops at the first bad one, leaving `p` partly filled. Unknown keys are
// errors, so a misspelt key is reported instead of silently falling back to a default.
bool readParams(const rapidjson::Value& recipe, Params& p, std::string& error) {
    for (auto it = recipe.MemberBegin(); it != recipe.MemberEnd(); ++it) {
        const std::string key = it->name.GetString();
        const rapidjson::Value& v = it->value;
        double number = 0;
        if (key == "shape") continue;
        if (key == "color" || key == "color2") {
            Rgba& target = key == "color" ? p.color : p.color2;
            if (!parseColor(v, target)) {
                error = "bad colour in '" + key + "'";
                return false;
            }
            // Looks through the whole recipe for "color2", so the result does not depend on which
            // key comes first.
            if (key == "color" && !recipe.HasMember("color2")) p.color2 = darker(p.color, 0.45);
        } else if (key == "margin") {
            if (!v.IsArray() || v.Size() != 2 || !evaluateNumber(v[0], p.marginX) || !evaluateNumber(v[1], p.marginY) ||
                p.marginX < 0 || p.marginY < 0) {
                error = "'margin' must be [x, y] of two numbers, 0 or more";
                return false;
            }
        } else if (key == "text") {
            if (!v.IsString()) {
                error = "'text' must be a string";
                return false;
            }
            p.text = v.GetString();
        } else if (key == "points") {
            // One polygon [[x, y], ...] or several [[[x, y], ...], ...].
            const bool several = v.IsArray() && !v.Empty() && v[0].IsArray() && !v[0].Empty() && v[0][0].IsArray();
            if (!v.IsArray()) {
                error = "'points' must be an array of [x, y]";
                return false;
            }
            // The caller must have checked that `list` is an array. The polygon is stored only
            // once its last point has been read, and coordinates may be expressions.
            auto readPolygon = [&](const rapidjson::Value& list) {
                std::vector<std::pair<double, double>> polygon;
                for (const auto& pt : list.GetArray()) {
                    double x = 0, y = 0;
                    if (!pt.IsArray() || pt.Size() != 2 || !evaluateNumber(pt[0], x) || !evaluateNumber(pt[1], y)) return false;
                    polygon.emplace_back(x, y);
                }
                p.polygons.push_back(std::move(polygon));
                return true;
            };
            bool good = true;
            if (several) {
                for (const auto& polygon : v.GetArray()) good = good && polygon.IsArray() && readPolygon(polygon);
            } else {
                good = readPolygon(v);
            }
            if (!good) {
                error = "'points' must be an array of [x, y]";
                return false;
            }
        } else if (key == "angle" || key == "phase" || key == "count" || key == "line" || key == "ground") {
            if (!evaluateNumber(v, number)) {
                error = "'" + key + "' is not a number";
                return false;
            }
            if (key == "angle") p.angle = number;
            if (key == "phase") p.phase = number;
            // Fractions are cut off, not rounded: "7/2" gives 3.
            if (key == "count") p.count = static_cast<int>(number);
            if (key == "line") p.line = number;
            if (key == "ground") p.ground = std::max(0.0, number);
        } else {
            error = "unknown recipe key '" + key + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

// The finite check also catches overflow such as "1e308*10". On false `out` may hold a partial
// value, so use it only after true.
bool evaluateExpression(const std::string& text, double& out) {
    ExpressionReader reader(text);
    return reader.read(out) && std::isfinite(out);
}

bool evaluateNumber(const rapidjson::Value& value, double& out) {
    if (value.IsNumber()) {
        out = value.GetDouble();
        return true;
    }
    return value.IsString() && evaluateExpression(value.GetString(), out);
}

// Each handle is stored as soon as it exists, so the destructor can release what was opened even
// if a later step fails.
FramePainter::FramePainter(const std::string& fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) return;
    face_ = face;
    fontFace_ = cairo_ft_font_face_create_for_ft_face(face, 0);
}

FramePainter::~FramePainter() {
    // Released in reverse order of creation, because the cairo face draws from the FreeType face
    // and that face belongs to the library.
    if (fontFace_ != nullptr) cairo_font_face_destroy(static_cast<cairo_font_face_t*>(fontFace_));
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

const std::vector<std::string>& FramePainter::shapes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : shapeTable()) out.push_back(entry.first);
        return out;
    }();
    return names;
}

// The checks come before any drawing, so on false `out` is untouched and `error` holds the reason.
bool FramePainter::paint(const rapidjson::Value& recipe, int width, int height, Picture& out, std::string& error) const {
    if (!recipe.IsObject() || !recipe.HasMember("shape") || !recipe["shape"].IsString()) {
        error = "a recipe is an object with a 'shape'";
        return false;
    }
    auto shape = shapeTable().find(recipe["shape"].GetString());
    if (shape == shapeTable().end()) {
        error = std::string("unknown shape '") + recipe["shape"].GetString() + "'";
        return false;
    }
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        error = "frame size out of range";
        return false;
    }
    Params params;
    if (!readParams(recipe, params, error)) return false;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, letter shapes and measured widths are not snapped to whole pixels, so text
    // scales evenly while centredText() looks for a size.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    Canvas canvas{cr, static_cast<double>(width), static_cast<double>(height),
                  static_cast<cairo_font_face_t*>(fontFace_), params};
    shape->second(canvas);
    cairo_destroy(cr);
    // Cairo may still hold drawing back, so the surface must be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied native-endian ARGB words; the package wants straight RGBA bytes.
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may be larger than width * 4, so rows are found through it and
    // not by counting pixels.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t px = row[x];
            unsigned a = px >> 24;
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Skips the division by a zero alpha; the pixel keeps the transparent black from the
            // assign above.
            if (a == 0) continue;
            // Divides the alpha back out, adding a / 2 to round to nearest: a stored 64 at alpha
            // 128 gives (16320 + 64) / 128 = 128. The limit keeps the result within a byte.
            o[0] = static_cast<std::uint8_t>(std::min(255u, (((px >> 16) & 0xff) * 255 + a / 2) / a));
            o[1] = static_cast<std::uint8_t>(std::min(255u, (((px >> 8) & 0xff) * 255 + a / 2) / a));
            o[2] = static_cast<std::uint8_t>(std::min(255u, ((px & 0xff) * 255 + a / 2) / a));
            o[3] = static_cast<std::uint8_t>(a);
        }
    }
    // The pixel memory belongs to the surface, so it is released only after the copy is complete.
    cairo_surface_destroy(surface);
    return true;
}
