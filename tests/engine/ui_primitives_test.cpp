// The UI draw list's plain-colour lines and triangles (the minimap draws with them).
#include "engine/ui/UiDrawList.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The cross product of r with a unit vector has the distance from the line as its size: for p (10,
// 12) and a line along x through (10, 10) it is |0 * 0 - 2 * 1| = 2. The two line points must
// differ, or there is no direction to normalize.
float distanceToLine(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 d = glm::normalize(b - a);
    const Vec2 r = p - a;
    return std::abs(r.x * d.y - r.y * d.x);
}

TEST(UiPrimitives, ALineIsAQuadOfItsWidthFromEndToEnd) {
    struct Case {
        Vec2 a, b;
        float width;
    };
    for (const Case& c : {Case{{10, 10}, {110, 10}, 4}, Case{{20, 30}, {80, 110}, 6}}) {
        UiDrawList list;
        list.addLine(c.a, c.b, c.width, {1, 0, 0, 1});
        ASSERT_EQ(list.quadCount(), 1u);
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_EQ(list.commands()[0].texture, nullptr);
        const Vec2 along = glm::normalize(c.b - c.a);
        float nearest = 1e9f, furthest = -1e9f;
        for (const UiVertex& v : list.vertices()) {
            EXPECT_NEAR(distanceToLine(v.position, c.a, c.b), c.width / 2, 1e-3f) << "on either edge";
            // Distance along the line from its start. The extremes must be 0 and the full length,
            // 100 in both cases, so the ends are not extended by the width.
            const float s = glm::dot(v.position - c.a, along);
            nearest = std::min(nearest, s);
            furthest = std::max(furthest, s);
            EXPECT_EQ(v.color, Vec4(1, 0, 0, 1));
        }
        EXPECT_NEAR(nearest, 0, 1e-3f);
        EXPECT_NEAR(furthest, glm::length(c.b - c.a), 1e-3f);
    }
}

TEST(UiPrimitives, ATriangleCoversItsThreeCornersAndNothingEmptyIsDrawn) {
    UiDrawList list;
    list.addTriangle({0, 0}, {10, 20}, {20, 0}, {0, 1, 0, 1});
    ASSERT_EQ(list.vertices().size(), 6u);
    // The first three vertices are the triangle; the other three add no area.
    const auto& v = list.vertices();
    EXPECT_EQ(v[0].position, Vec2(0, 0));
    EXPECT_EQ(v[1].position, Vec2(10, 20));
    EXPECT_EQ(v[2].position, Vec2(20, 0));
    // A zero cross product means the second triangle is flat, so padding the shape to six vertices
    // draws nothing extra.
    const Vec2 e1 = v[4].position - v[3].position, e2 = v[5].position - v[3].position;
    EXPECT_FLOAT_EQ(e1.x * e2.y - e1.y * e2.x, 0);

    UiDrawList empty;
    // A line without length, one without width and a fully transparent triangle must each add no
    // vertices.
    empty.addLine({5, 5}, {5, 5}, 3, {1, 1, 1, 1});
    empty.addLine({0, 0}, {9, 9}, 0, {1, 1, 1, 1});
    empty.addTriangle({0, 0}, {1, 1}, {2, 0}, {1, 1, 1, 0});
    EXPECT_TRUE(empty.vertices().empty());
}

} // namespace
