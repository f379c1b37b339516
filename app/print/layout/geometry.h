#pragma once
// Sizes, insets and constraints of the page layout. Every length is in PDF
// points (1/72 inch); y grows downwards from the top of the page.

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vm::pdf {

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// A millimetre in points.
inline constexpr double kMm = 72.0 / 25.4;

struct Insets {
    double left = 0, top = 0, right = 0, bottom = 0;

    static constexpr Insets all(double v) { return {v, v, v, v}; }
    static constexpr Insets symmetric(double h, double v) { return {h, v, h, v}; }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    constexpr bool operator==(const Insets &) const = default;
};

// What a parent allows a child: a width and a height range. An unbounded
// maximum lets the child take its natural size along that axis.
struct Constraints {
    double minW = 0, maxW = kUnbounded, minH = 0, maxH = kUnbounded;

    static Constraints tight(double w, double h) { return {w, w, h, h}; }
    static Constraints loose(double maxW, double maxH = kUnbounded) { return {0, maxW, 0, maxH}; }

    bool boundedW() const { return std::isfinite(maxW); }
    bool boundedH() const { return std::isfinite(maxH); }
    double clampW(double w) const { return std::clamp(w, minW, std::max(minW, maxW)); }
    double clampH(double h) const { return std::clamp(h, minH, std::max(minH, maxH)); }
    Constraints loosened() const { return {0, maxW, 0, maxH}; }
    Constraints withTightW(double w) const { return {w, w, minH, maxH}; }
    Constraints withTightH(double h) const { return {minW, maxW, h, h}; }
    // The constraints of what lies inside the insets.
    Constraints deflated(const Insets &in) const
    {
        const auto shrink = [](double v, double by) { return std::isfinite(v) ? std::max(0.0, v - by) : v; };
        return {std::max(0.0, minW - in.horizontal()), shrink(maxW, in.horizontal()),
                std::max(0.0, minH - in.vertical()), shrink(maxH, in.vertical())};
    }
};

// Horizontal and vertical placement of a child inside a larger box.
enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

inline double alignOffset(HAlign a, double free)
{
    return a == HAlign::left ? 0 : a == HAlign::center ? free / 2 : free;
}
inline double alignOffset(VAlign a, double free)
{
    return a == VAlign::top ? 0 : a == VAlign::middle ? free / 2 : free;
}

} // namespace vm::pdf
