#include "core/math/delaunay_2d.h"

#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

using Tri = std::vector<int>;

std::vector<Tri> indices_of(const Vector<Delaunay2D::Triangle> &p_triangles) {
	std::vector<Tri> out;
	for (const Delaunay2D::Triangle &t : p_triangles) {
		out.push_back({ t.points[0], t.points[1], t.points[2] });
	}
	return out;
}

TEST(Delaunay2DTest, CreateTriangleComputesCircumcircle) {
	const Vector<Vector2> points = { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(4, 2), Vector2(8, 4) };
	const Delaunay2D::Triangle t = Delaunay2D::create_triangle(points, 0, 1, 2);
	EXPECT_EQ(t.points[0], 0);
	EXPECT_EQ(t.points[1], 1);
	EXPECT_EQ(t.points[2], 2);
	EXPECT_EQ(t.circum_center, Vector2(0.5f, 0.5f));
	EXPECT_EQ(t.circum_radius_squared, 0.5f);

	// The indices keep the order given, whatever the winding.
	const Delaunay2D::Triangle r = Delaunay2D::create_triangle(points, 2, 1, 0);
	EXPECT_EQ(r.points[0], 2);
	EXPECT_EQ(r.points[2], 0);
	EXPECT_TRUE(r.circum_center.is_equal_approx(Vector2(0.5f, 0.5f)));

	// Collinear corners are not guarded: the circle is not finite.
	const Delaunay2D::Triangle flat = Delaunay2D::create_triangle(points, 0, 3, 4);
	EXPECT_FALSE(std::isfinite(flat.circum_radius_squared));
}

TEST(Delaunay2DTest, EdgeStoresSmallerIndexFirst) {
	const Delaunay2D::Edge e(7, 3);
	EXPECT_EQ(e.points[0], 3);
	EXPECT_EQ(e.points[1], 7);
	EXPECT_FALSE(e.bad);
	EXPECT_TRUE(e.has_same_points(Delaunay2D::Edge(3, 7)));
}

struct Case {
	const char *name;
	std::vector<Vector2> points;
	std::vector<Tri> expected;
};

TEST(Delaunay2DTest, ExactResults) {
	const Case cases[] = {
		{ "empty", {}, {} },
		{ "one point", { Vector2(1, 2) }, {} },
		{ "two points", { Vector2(0, 0), Vector2(1, 0) }, {} },
		{ "one triangle", { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }, { { 0, 1, 2 } } },
		// Four cocircular points: the strict test keeps the first triangle.
		{ "square", { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) }, { { 0, 1, 2 }, { 0, 2, 3 } } },
		// (2, 2) lies exactly on the circle of the first triangle and does
		// not remove it.
		{ "point on circumcircle", { Vector2(0, 0), Vector2(2, 0), Vector2(0, 2), Vector2(2, 2) }, { { 0, 1, 2 }, { 1, 2, 3 } } },
		{ "inner point", { Vector2(0, 0), Vector2(4, 0), Vector2(0, 4), Vector2(1, 1) }, { { 0, 1, 3 }, { 1, 2, 3 }, { 0, 2, 3 } } },
		{ "pentagon", { Vector2(0, 0), Vector2(4, 0), Vector2(5, 3), Vector2(2, 5), Vector2(-1, 3) }, { { 0, 1, 3 }, { 1, 2, 3 }, { 0, 3, 4 } } },
		{ "collinear", { Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0) }, {} },
		{ "diagonal collinear", { Vector2(0, 0), Vector2(1, 1), Vector2(2, 2) }, {} },
		{ "duplicate point", { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0, 0) }, { { 0, 1, 2 } } },
		{ "all coincident", { Vector2(1, 1), Vector2(1, 1), Vector2(1, 1) }, {} },
	};
	for (const Case &c : cases) {
		Vector<Vector2> points;
		for (const Vector2 &p : c.points) {
			points.push_back(p);
		}
		EXPECT_EQ(indices_of(Delaunay2D::triangulate(points)), c.expected) << c.name;
	}
}

// Random points with a fixed seed: every triangle's circumcircle is empty of
// other input points, indices stay below n, and the triangles form a proper
// mesh (no edge shared by more than two, the two on opposite sides).
TEST(Delaunay2DTest, RandomPointsHaveEmptyCircumcircles) {
	RandomPCG rng(20240517);
	for (int round = 0; round < 4; round++) {
		const int n = 50 + round * 50;
		Vector<Vector2> points;
		for (int i = 0; i < n; i++) {
			points.push_back(Vector2(rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f)));
		}
		const Vector<Delaunay2D::Triangle> result = Delaunay2D::triangulate(points);
		ASSERT_GT(result.size(), n) << n;

		std::map<std::pair<int, int>, std::vector<int>> edge_opposites;
		for (const Delaunay2D::Triangle &t : result) {
			for (int k = 0; k < 3; k++) {
				ASSERT_GE(t.points[k], 0);
				ASSERT_LT(t.points[k], n);
			}
			// Circle recomputed in double precision for an independent check.
			const double ax = points[t.points[0]].x, ay = points[t.points[0]].y;
			const double bx = points[t.points[1]].x, by = points[t.points[1]].y;
			const double cx = points[t.points[2]].x, cy = points[t.points[2]].y;
			const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
			ASSERT_NE(d, 0.0);
			const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d;
			const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d;
			const double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
			for (int i = 0; i < n; i++) {
				const double dx = points[i].x - ux, dy = points[i].y - uy;
				EXPECT_GE(dx * dx + dy * dy, r2 * (1.0 - 1e-4)) << "point " << i << " inside a circumcircle";
			}

			for (int k = 0; k < 3; k++) {
				const int a = t.points[k], b = t.points[(k + 1) % 3];
				edge_opposites[{ MIN(a, b), MAX(a, b) }].push_back(t.points[(k + 2) % 3]);
			}
		}
		for (const auto &[edge, opposite] : edge_opposites) {
			ASSERT_LE(opposite.size(), 2u);
			if (opposite.size() == 2) {
				const Vector2 a = points[edge.first], b = points[edge.second];
				const float s0 = (b - a).cross(points[opposite[0]] - a);
				const float s1 = (b - a).cross(points[opposite[1]] - a);
				EXPECT_LT(s0 * s1, 0.0f) << "triangles overlap across edge " << edge.first << "-" << edge.second;
			}
		}
	}
}

} // namespace
