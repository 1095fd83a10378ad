#include "core/math/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

Vector<Vector2> contour_of(const std::vector<Vector2> &p_points) {
	Vector<Vector2> out;
	for (const Vector2 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

std::vector<int> to_std(const Vector<int> &p_vector) {
	return std::vector<int>(p_vector.begin(), p_vector.end());
}

TEST(TriangulateTest, AreaGivesWinding) {
	const Vector<Vector2> square = contour_of({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	const Vector<Vector2> reversed = contour_of({ Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0) });
	EXPECT_EQ(Triangulate::get_area(square), 1.0f);
	EXPECT_EQ(Triangulate::get_area(reversed), -1.0f);
	EXPECT_EQ(Triangulate::get_area(contour_of({ Vector2(0, 0), Vector2(4, 0), Vector2(0, 3) })), 6.0f);
	EXPECT_EQ(Triangulate::get_area(contour_of({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) })), 0.0f);
	EXPECT_EQ(Triangulate::get_area(Vector<Vector2>()), 0.0f);
}

TEST(TriangulateTest, PointInTriangleStrictAndInclusive) {
	struct Case {
		Vector2 p;
		bool strict;
		bool inclusive;
	};
	// Counter-clockwise triangle (0, 0), (4, 0), (0, 4).
	const Case cases[] = {
		{ Vector2(1, 1), true, true },
		{ Vector2(2, 0), false, true }, // on an edge
		{ Vector2(2, 2), false, true }, // on the hypotenuse
		{ Vector2(0, 0), false, true }, // a corner
		{ Vector2(3, 3), false, false },
		{ Vector2(-1, 1), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Triangulate::is_point_in_triangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y, true), c.strict) << c.p.x << "," << c.p.y;
		EXPECT_EQ(Triangulate::is_point_in_triangle(0, 0, 4, 0, 0, 4, c.p.x, c.p.y, false), c.inclusive) << c.p.x << "," << c.p.y;
	}
	// A clockwise triangle holds nothing.
	EXPECT_FALSE(Triangulate::is_point_in_triangle(0, 0, 0, 4, 4, 0, 1, 1, false));
}

struct Case {
	const char *name;
	std::vector<Vector2> contour;
	bool ok;
	std::vector<int> expected;
};

TEST(TriangulateTest, ExactResults) {
	const Case cases[] = {
		{ "counter-clockwise square", { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }, true, { 3, 0, 1, 1, 2, 3 } },
		{ "clockwise square", { Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0) }, true, { 0, 3, 2, 2, 1, 0 } },
		{ "concave arrow", { Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(1, 1), Vector2(0, 2) }, true, { 1, 2, 3, 3, 4, 0, 0, 1, 3 } },
		// The normal tests reject the flat triangle; the relaxed pass takes it.
		{ "collinear", { Vector2(0, 0), Vector2(1, 0), Vector2(2, 0) }, true, { 0, 2, 1 } },
		{ "repeated vertex", { Vector2(0, 0), Vector2(1, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }, true, { 3, 4, 0, 0, 1, 2, 2, 3, 0 } },
		// Self-intersecting: fails, the triangle found first stays appended.
		{ "crossed quad", { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) }, false, { 0, 3, 2 } },
		{ "two points", { Vector2(0, 0), Vector2(1, 0) }, false, {} },
		{ "empty", {}, false, {} },
	};
	for (const Case &c : cases) {
		Vector<int> out;
		EXPECT_EQ(Triangulate::triangulate(contour_of(c.contour), out), c.ok) << c.name;
		EXPECT_EQ(to_std(out), c.expected) << c.name;
	}
}

TEST(TriangulateTest, AppendsWithoutClearing) {
	Vector<int> out = { 42 };
	EXPECT_TRUE(Triangulate::triangulate(contour_of({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }), out));
	EXPECT_EQ(to_std(out), (std::vector<int>{ 42, 2, 0, 1 }));

	out = { 42 };
	EXPECT_FALSE(Triangulate::triangulate(contour_of({ Vector2(0, 0), Vector2(1, 0) }), out));
	EXPECT_EQ(to_std(out), (std::vector<int>{ 42 }));

	out = { 42 };
	EXPECT_FALSE(Triangulate::triangulate(contour_of({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) }), out));
	EXPECT_EQ(to_std(out), (std::vector<int>{ 42, 0, 3, 2 }));
}

// Larger concave outlines in both windings: n - 2 triangles using valid
// indices, each turning counter-clockwise, none holding another vertex,
// their areas adding up to the polygon's.
TEST(TriangulateTest, ConcavePolygonsCoverTheirArea) {
	std::vector<std::vector<Vector2>> shapes;

	std::vector<Vector2> star;
	for (int i = 0; i < 40; i++) {
		const float angle = (float)i * 6.2831853f / 40.0f;
		const float radius = (i % 2) ? 3.0f : 10.0f;
		star.push_back(Vector2(std::cos(angle) * radius, std::sin(angle) * radius));
	}
	shapes.push_back(star);

	// A comb: teeth along the top of a bar, with a collinear run on the base.
	std::vector<Vector2> comb = { Vector2(0, 0), Vector2(6, 0), Vector2(12, 0) };
	for (int t = 5; t >= 0; t--) {
		comb.push_back(Vector2(t * 2.0f + 2.0f, 1));
		comb.push_back(Vector2(t * 2.0f + 2.0f, 6));
		comb.push_back(Vector2(t * 2.0f + 1.0f, 6));
		comb.push_back(Vector2(t * 2.0f + 1.0f, 1));
	}
	comb.push_back(Vector2(0, 1));
	shapes.push_back(comb);

	for (size_t s = 0; s < shapes.size(); s++) {
		for (int winding = 0; winding < 2; winding++) {
			std::vector<Vector2> points = shapes[s];
			if (winding == 1) {
				points.assign(shapes[s].rbegin(), shapes[s].rend());
			}
			const Vector<Vector2> contour = contour_of(points);
			const int n = (int)points.size();
			Vector<int> out;
			ASSERT_TRUE(Triangulate::triangulate(contour, out)) << s << " " << winding;
			ASSERT_EQ(out.size(), 3 * (n - 2));

			double total = 0.0;
			for (int i = 0; i < out.size(); i += 3) {
				const Vector2 a = points[out[i]], b = points[out[i + 1]], c = points[out[i + 2]];
				const float twice_area = (b - a).cross(c - a);
				EXPECT_GT(twice_area, 0.0f);
				total += twice_area * 0.5;
				for (int p = 0; p < n; p++) {
					EXPECT_FALSE(Triangulate::is_point_in_triangle(a.x, a.y, b.x, b.y, c.x, c.y, points[p].x, points[p].y, true)) << p;
				}
			}
			EXPECT_NEAR(total, std::abs(Triangulate::get_area(contour)), 1e-3) << s << " " << winding;
		}
	}
}

} // namespace
