#include "core/math/face3.h"

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/math/math_funcs.h"

#include "math_report_recorder.h"

#include <limits>

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// The unit right triangle in the z = 0 plane used by most cases.
const Face3 UNIT(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));

using Face3Test = MathReportTest;

TEST_F(Face3Test, DegeneracyAreaAndPlanes) {
	EXPECT_FALSE(UNIT.is_degenerate());
	EXPECT_TRUE(Face3(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6)).is_degenerate());
	EXPECT_TRUE(Face3(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)).is_degenerate());
	// Cross product (0, 0, 1e-5.5): squared length about 1e-11, below the 1e-10 bound.
	const float tiny = 3.1622776e-6f;
	EXPECT_TRUE(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, tiny, 0)).is_degenerate());
	EXPECT_FALSE(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1e-4f, 0)).is_degenerate());

	EXPECT_EQ(UNIT.get_area(), 0.5f);
	EXPECT_EQ(Face3(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 0, 3)).get_area(), 6.0f);

	EXPECT_EQ(UNIT.get_plane(COUNTERCLOCKWISE), Plane(0, 0, 1, 0));
	EXPECT_EQ(UNIT.get_plane(CLOCKWISE), Plane(0, 0, -1, 0));
	EXPECT_EQ(UNIT.get_plane(), UNIT.get_plane(CLOCKWISE));
	// d is taken from A.
	const Face3 raised(Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2));
	EXPECT_EQ(raised.get_plane(COUNTERCLOCKWISE), Plane(0, 0, 1, 2));
	EXPECT_TRUE(reports.empty());

	// Collinear corners: a zero normal without a report.
	EXPECT_EQ(Face3(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)).get_plane(), Plane(0, 0, 0, 0));
	EXPECT_TRUE(reports.empty());

	// A non-finite normal warns and falls back to zero.
	EXPECT_EQ(Face3(Vector3(0, 0, 0), Vector3(INF, 0, 0), Vector3(0, 1, 0)).get_plane().normal, Vector3());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(Face3Test, AabbAndText) {
	const Face3 f(Vector3(1, -2, 3), Vector3(-1, 4, 0), Vector3(2, 0, -5));
	EXPECT_EQ(f.get_aabb(), AABB(Vector3(-1, -2, -5), Vector3(3, 6, 8)));
	EXPECT_EQ(UNIT.get_aabb(), AABB(Vector3(0, 0, 0), Vector3(1, 1, 0)));
	EXPECT_EQ(math_str(UNIT), "(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)");
	EXPECT_EQ(math_str(Face3(Vector3(0.5f, -2, 3), Vector3(), Vector3())), "(0.5, -2.0, 3.0), (0.0, 0.0, 0.0), (0.0, 0.0, 0.0)");
}

TEST_F(Face3Test, RandomPointFollowsTheGlobalGenerator) {
	const Face3 f(Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4));
	Math::seed(12345);
	for (int i = 0; i < 200; i++) {
		const Vector3 p = f.get_random_point();
		// Barycentric weights are p.x / 2, p.y / 3, p.z / 4: all in [0, 1], summing to 1.
		EXPECT_GE(p.x, 0.0f);
		EXPECT_GE(p.y, 0.0f);
		EXPECT_GE(p.z, 0.0f);
		EXPECT_NEAR(p.x / 2 + p.y / 3 + p.z / 4, 1.0f, 1e-5f);
	}

	// The point is A * lo + B * (hi - lo) + C * (1 - hi) from two sorted draws.
	Math::seed(777);
	const float a = (float)Math::random(0.0, 1.0);
	const float b = (float)Math::random(0.0, 1.0);
	const float lo = MIN(a, b), hi = MAX(a, b);
	Math::seed(777);
	EXPECT_EQ(f.get_random_point(), f.vertex[0] * lo + f.vertex[1] * (hi - lo) + f.vertex[2] * (1.0f - hi));
}

TEST_F(Face3Test, ProjectRange) {
	float mn = 99, mx = -99;
	UNIT.project_range(Vector3(1, 1, 0), Transform3D(), mn, mx);
	EXPECT_EQ(mn, 0.0f);
	EXPECT_EQ(mx, 1.0f);

	// The transform moves every corner before projecting; the old min and max are ignored.
	mn = -99;
	mx = 99;
	const Basis scale(2, 0, 0, 0, 1, 0, 0, 0, 1);
	UNIT.project_range(Vector3(1, 0, 0), Transform3D(scale, Vector3(10, 0, 0)), mn, mx);
	EXPECT_EQ(mn, 10.0f);
	EXPECT_EQ(mx, 12.0f);
}

TEST_F(Face3Test, Support) {
	Vector3 out[3] = { Vector3(7, 7, 7), Vector3(7, 7, 7), Vector3(7, 7, 7) };
	int count = -1;

	// Nothing is written with no room.
	UNIT.get_support(Vector3(0, 0, -1), Transform3D(), out, &count, 0);
	EXPECT_EQ(count, -1);
	EXPECT_EQ(out[0], Vector3(7, 7, 7));

	// Along the clockwise normal: the whole face, cut to the room given.
	UNIT.get_support(Vector3(0, 0, -1), Transform3D(), out, &count, 2);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(out[0], UNIT.vertex[0]);
	EXPECT_EQ(out[1], UNIT.vertex[1]);
	EXPECT_EQ(out[2], Vector3(7, 7, 7));
	UNIT.get_support(Vector3(0, 0, -1), Transform3D(Basis(), Vector3(0, 0, 5)), out, &count, 3);
	EXPECT_EQ(count, 3);
	EXPECT_EQ(out[2], Vector3(0, 1, 5));

	// Along +x the corner B supports alone.
	UNIT.get_support(Vector3(1, 0, 0.1f), Transform3D(), out, &count, 3);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(out[0], Vector3(1, 0, 0));

	// Along -y the edge A-B lies across the direction.
	UNIT.get_support(Vector3(0, -1, 0), Transform3D(), out, &count, 3);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(out[0], Vector3(0, 0, 0));
	EXPECT_EQ(out[1], Vector3(1, 0, 0));

	// Along -x the support corner is A (tie with C keeps A) and the edge from C
	// back to A is found, written C then A.
	UNIT.get_support(Vector3(-1, 0, 0), Transform3D(), out, &count, 3);
	EXPECT_EQ(count, 2);
	EXPECT_EQ(out[0], Vector3(0, 1, 0));
	EXPECT_EQ(out[1], Vector3(0, 0, 0));
	UNIT.get_support(Vector3(-1, 0, 0), Transform3D(), out, &count, 1);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(out[0], Vector3(0, 1, 0));

	// The direction is taken into the face's space by the transposed basis:
	// a basis swapping x and y turns world +y into face +x (corner B, mapped to (0, 1, 0)).
	const Basis swap_xy(0, 1, 0, 1, 0, 0, 0, 0, 1);
	UNIT.get_support(Vector3(0, 1, 0.1f), Transform3D(swap_xy), out, &count, 3);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(out[0], Vector3(0, 1, 0));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Face3Test, ClosestPoint) {
	struct Case {
		Vector3 point;
		Vector3 expected;
	};
	const Case cases[] = {
		{ Vector3(-1, -1, 0), Vector3(0, 0, 0) }, // Beyond A.
		{ Vector3(2, 0, 5), Vector3(1, 0, 0) }, // Beyond B.
		{ Vector3(-0.5f, 3, 0), Vector3(0, 1, 0) }, // Beyond C.
		{ Vector3(1, 1, 0), Vector3(0.5f, 0.5f, 0) }, // Beyond the edge B-C.
		{ Vector3(0.5f, -2, 1), Vector3(0.5f, 0, 0) }, // Beyond the edge A-B.
		{ Vector3(-3, 0.25f, 0), Vector3(0, 0.25f, 0) }, // Beyond the edge C-A.
		{ Vector3(0.25f, 0.25f, 4), Vector3(0.25f, 0.25f, 0) }, // Over the inside.
		{ Vector3(2, -1, 0), Vector3(1, 0, 0) }, // Past B on the A-B side.
		{ Vector3(-1, 2, 0), Vector3(0, 1, 0) }, // Past C on the C-A side.
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(UNIT.get_closest_point_to(c.point).is_equal_approx(c.expected)) << math_str(c.point) << " gave " << math_str(UNIT.get_closest_point_to(c.point));
	}
}

TEST_F(Face3Test, RayAndSegment) {
	Vector3 hit(9, 9, 9);
	EXPECT_TRUE(UNIT.intersects_ray(Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), &hit));
	EXPECT_EQ(hit, Vector3(0.25f, 0.25f, 0));
	EXPECT_TRUE(UNIT.intersects_ray(Vector3(0.25f, 0.25f, -1), Vector3(0, 0, 1)));
	// Starting on the face is no hit; nor is pointing away, missing or running parallel.
	hit = Vector3(9, 9, 9);
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(0.25f, 0.25f, 0), Vector3(0, 0, -1), &hit));
	EXPECT_EQ(hit, Vector3(9, 9, 9));
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(0.25f, 0.25f, 1), Vector3(0, 0, 1)));
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(0.75f, 0.75f, 1), Vector3(0, 0, -1)));
	EXPECT_FALSE(UNIT.intersects_ray(Vector3(-1, 0.25f, 0), Vector3(1, 0, 0)));
	// A degenerate face fails the determinant test.
	EXPECT_FALSE(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)).intersects_ray(Vector3(0.5f, 0, 1), Vector3(0, 0, -1)));

	// A segment ending on the face hits at its end; one starting there does not.
	hit = Vector3(9, 9, 9);
	EXPECT_TRUE(UNIT.intersects_segment(Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, 0), &hit));
	EXPECT_EQ(hit, Vector3(0.25f, 0.25f, 0));
	EXPECT_FALSE(UNIT.intersects_segment(Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, 1)));
	EXPECT_TRUE(UNIT.intersects_segment(Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, -2), &hit));
	EXPECT_EQ(hit, Vector3(0.25f, 0.25f, 0));
	// Too short to reach the face.
	EXPECT_FALSE(UNIT.intersects_segment(Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, 1)));
	// On an edge counts (u + w == 1).
	EXPECT_TRUE(UNIT.intersects_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1)));
}

TEST_F(Face3Test, BoxOverlap) {
	struct Case {
		AABB box;
		bool expected;
		const char *why;
	};
	const Case cases[] = {
		{ AABB(Vector3(-1, -1, -1), Vector3(3, 3, 2)), true, "encloses the face" },
		{ AABB(Vector3(0.1f, 0.1f, -0.1f), Vector3(0.1f, 0.1f, 0.2f)), true, "small box through the inside" },
		{ AABB(Vector3(0.1f, 0.1f, 0.5f), Vector3(0.1f, 0.1f, 0.2f)), false, "above the plane" },
		{ AABB(Vector3(2, 2, -1), Vector3(1, 1, 2)), false, "cuts the plane, off to the side" },
		{ AABB(Vector3(0.7f, 0.7f, -0.5f), Vector3(0.2f, 0.2f, 1)), false, "in the bounding box, beyond the hypotenuse" },
		{ AABB(Vector3(0.4f, 0.4f, -0.5f), Vector3(0.2f, 0.2f, 1)), true, "straddles the hypotenuse" },
		// The clockwise normal is (0, 0, -1): corners at distance 0 count as not over.
		{ AABB(Vector3(0, 0, -1), Vector3(1, 1, 1)), true, "touches from the normal's side" },
		{ AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), false, "touches from behind" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(UNIT.intersects_aabb(c.box), c.expected) << c.why;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Face3Test, SplitByPlane) {
	Face3 res[3];
	bool over[3] = { false, false, false };

	// x = 0.5 cuts off the corner B.
	ASSERT_EQ(UNIT.split_by_plane(Plane(1, 0, 0, 0.5f), res, over), 3);
	EXPECT_EQ(res[0], Face3(Vector3(0.5f, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 0.5f, 0)));
	EXPECT_TRUE(over[0]);
	EXPECT_EQ(res[1], Face3(Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(0.5f, 0.5f, 0)));
	EXPECT_FALSE(over[1]);
	EXPECT_EQ(res[2], Face3(Vector3(0.5f, 0.5f, 0), Vector3(0, 1, 0), Vector3(0, 0, 0)));
	EXPECT_FALSE(over[2]);
	// The pieces cover the face.
	EXPECT_FLOAT_EQ(res[0].get_area() + res[1].get_area() + res[2].get_area(), UNIT.get_area());

	// Wholly on one side.
	over[0] = true;
	ASSERT_EQ(UNIT.split_by_plane(Plane(1, 0, 0, 2), res, over), 1);
	EXPECT_EQ(res[0], UNIT);
	EXPECT_FALSE(over[0]);
	ASSERT_EQ(UNIT.split_by_plane(Plane(1, 0, 0, -2), res, over), 1);
	EXPECT_TRUE(over[0]);
	EXPECT_TRUE(reports.empty());

	// A plane through A and across the opposite edge: A comes back as the
	// crossing at the end of C-A, both sides fill up, and nothing is written.
	res[0] = Face3();
	const Plane through_a(Vector3(1, -1, 0).normalized(), 0);
	EXPECT_EQ(UNIT.split_by_plane(through_a, res, over), 0);
	EXPECT_EQ(res[0], Face3());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "split_by_plane");
	EXPECT_EQ(reports[0].error, "Condition \"above_count >= 4 && below_count >= 4\" is true. Returning: 0");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);

	reports.clear();
	EXPECT_EQ(Face3(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)).split_by_plane(Plane(1, 0, 0, 0.5f), res, over), 0);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"is_degenerate()\" is true. Returning: 0");
}

} // namespace
