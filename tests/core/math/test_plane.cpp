#include "core/math/plane.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

const char *const VECTOR3_WARNING = "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.";

using PlaneTest = MathReportTest;

TEST_F(PlaneTest, ConstructionFromPointsAndWinding) {
	const Vector3 a(0, 2, 0), b(1, 2, 0), c(0, 2, 1);
	const Plane cw(a, b, c, CLOCKWISE);
	EXPECT_EQ(cw.normal, Vector3(0, 1, 0));
	EXPECT_EQ(cw.d, 2.0f);
	const Plane ccw(a, b, c, COUNTERCLOCKWISE);
	EXPECT_EQ(ccw.normal, Vector3(0, -1, 0));
	EXPECT_EQ(ccw.d, -2.0f);
	// The default winding is clockwise.
	EXPECT_EQ(Plane(a, b, c), cw);
	// Scaled edges still give a unit normal.
	EXPECT_TRUE(Plane(Vector3(0, 0, 5), Vector3(0, 3, 5), Vector3(4, 0, 5)).normal.is_equal_approx(Vector3(0, 0, 1)));

	EXPECT_EQ(Plane(Vector3(0, 1, 0), Vector3(7, 3, 9)), Plane(0, 1, 0, 3));
	EXPECT_TRUE(reports.empty());

	// Collinear points: a zero normal silently, and d from it.
	const Plane line(Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3));
	EXPECT_EQ(line, Plane(0, 0, 0, 0));
	EXPECT_TRUE(reports.empty());

	const Plane bad(Vector3(0, 0, 0), Vector3(INF, 0, 0), Vector3(0, 0, 1));
	EXPECT_EQ(bad.normal, Vector3());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, VECTOR3_WARNING);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(PlaneTest, Normalize) {
	EXPECT_EQ(Plane(0, 0, 0, 5).normalized(), Plane(0, 0, 0, 0));
	EXPECT_EQ(Plane(0, 3, 0, 6).normalized(), Plane(0, 1, 0, 2));
	Plane p(3, 0, 4, 10);
	p.normalize();
	EXPECT_TRUE(p.is_equal_approx(Plane(0.6f, 0, 0.8f, 2)));
	EXPECT_TRUE(reports.empty());

	// A non-finite plane warns once and is divided anyway.
	const Plane inf_d = Plane(0, 2, 0, INF).normalized();
	EXPECT_TRUE(std::isinf(inf_d.d) || std::isnan(inf_d.d));
	EXPECT_EQ(inf_d.normal, Vector3(0, 1, 0));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "normalize");
	EXPECT_EQ(reports[0].message, "Plane cannot be normalized, the distance and the normal should be finite.");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
	reports.clear();

	// A NaN length is not zero: the division spreads the NaN.
	const Plane nan_normal = Plane(NaN, 0, 0, 1).normalized();
	EXPECT_TRUE(std::isnan(nan_normal.d));
	EXPECT_EQ(reports.size(), 1u);
}

TEST_F(PlaneTest, PointQueries) {
	const Plane p(0, 1, 0, 2);
	EXPECT_EQ(p.get_center(), Vector3(0, 2, 0));
	EXPECT_EQ(p.distance_to(Vector3(5, 7, -1)), 5.0f);
	EXPECT_EQ(p.distance_to(Vector3(5, -1, -1)), -3.0f);
	EXPECT_TRUE(p.is_point_over(Vector3(0, 2.001f, 0)));
	EXPECT_FALSE(p.is_point_over(Vector3(0, 2, 0)));
	EXPECT_TRUE(p.has_point(Vector3(9, 2, 9)));
	EXPECT_TRUE(p.has_point(Vector3(0, 2.000005f, 0)));
	EXPECT_FALSE(p.has_point(Vector3(0, 2.0001f, 0)));
	// The tolerance itself counts.
	EXPECT_TRUE(p.has_point(Vector3(0, 2.5f, 0), 0.5f));
	EXPECT_EQ(p.project(Vector3(3, 5, 7)), Vector3(3, 2, 7));
}

TEST_F(PlaneTest, AnyPerpendicularNormal) {
	EXPECT_EQ(Plane(1, 0, 0, 0).get_any_perpendicular_normal(), Vector3(0, 1, 0));
	EXPECT_EQ(Plane(0, 0, 1, 0).get_any_perpendicular_normal(), Vector3(1, 0, 0));
	EXPECT_EQ(Plane(-1, 0, 0, 0).get_any_perpendicular_normal(), Vector3(0, 1, 0));

	// x of exactly 0.99 is not above the threshold: the X axis is the start.
	const Vector3 n(0.99f, std::sqrt(1.0f - 0.99f * 0.99f), 0);
	const Vector3 from_x = Plane(n, 0).get_any_perpendicular_normal();
	EXPECT_TRUE(from_x.is_equal_approx(Vector3(n.y, -n.x, 0))) << math_str(String(from_x));
	const Vector3 n2(0.995f, std::sqrt(1.0f - 0.995f * 0.995f), 0);
	const Vector3 from_y = Plane(n2, 0).get_any_perpendicular_normal();
	EXPECT_TRUE(from_y.is_equal_approx(Vector3(-n2.y, n2.x, 0))) << math_str(String(from_y));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Plane(NaN, 0, 0, 0).get_any_perpendicular_normal(), Vector3());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, VECTOR3_WARNING);
}

TEST_F(PlaneTest, ThreePlanes) {
	const Plane x(1, 0, 0, 1), y(0, 1, 0, 2), z(0, 0, 1, 3);
	Vector3 point;
	ASSERT_TRUE(x.intersect_3(y, z, &point));
	EXPECT_TRUE(point.is_equal_approx(Vector3(1, 2, 3)));
	EXPECT_TRUE(z.intersect_3(x, y));

	point = Vector3(9, 9, 9);
	EXPECT_FALSE(x.intersect_3(Plane(1, 0, 0, 5), z, &point));
	EXPECT_FALSE(x.intersect_3(Plane(-1, 0, 0, 5), z, &point));
	EXPECT_EQ(point, Vector3(9, 9, 9));
	EXPECT_TRUE(reports.empty());
}

TEST_F(PlaneTest, RayAndSegment) {
	const Plane ground(0, 1, 0, 0);
	struct Case {
		const char *name;
		Vector3 from;
		Vector3 dir;
		bool hit;
		Vector3 point;
	};
	const Case rays[] = {
		{ "down onto the plane", Vector3(0, 1, 0), Vector3(0, -1, 0), true, Vector3() },
		{ "slanted, not unit", Vector3(1, 2, 0), Vector3(1, -4, 0), true, Vector3(1.5f, 0, 0) },
		{ "pointing away", Vector3(0, 1, 0), Vector3(0, 1, 0), false, Vector3() },
		{ "parallel", Vector3(0, 1, 0), Vector3(1, 0, 0), false, Vector3() },
		{ "origin on the plane", Vector3(3, 0, 4), Vector3(0, 1, 0), true, Vector3(3, 0, 4) },
		{ "from below, upward", Vector3(0, -2, 0), Vector3(0, 1, 0), true, Vector3() },
	};
	for (const Case &c : rays) {
		SCOPED_TRACE(c.name);
		Vector3 point(9, 9, 9);
		EXPECT_EQ(ground.intersects_ray(c.from, c.dir, &point), c.hit);
		EXPECT_TRUE(point.is_equal_approx(c.hit ? c.point : Vector3(9, 9, 9))) << math_str(String(point));
		EXPECT_EQ(ground.intersects_ray(c.from, c.dir), c.hit);
	}

	const Case segments[] = {
		{ "crossing", Vector3(0, 1, 0), Vector3(0, -1, 0), true, Vector3() },
		{ "ending on the plane", Vector3(2, 1, 0), Vector3(2, 0, 0), true, Vector3(2, 0, 0) },
		{ "starting on the plane", Vector3(2, 0, 0), Vector3(2, 1, 0), true, Vector3(2, 0, 0) },
		{ "short of the plane", Vector3(0, 2, 0), Vector3(0, 1, 0), false, Vector3() },
		{ "parallel", Vector3(0, 1, 0), Vector3(5, 1, 0), false, Vector3() },
	};
	for (const Case &c : segments) {
		SCOPED_TRACE(c.name);
		Vector3 point(9, 9, 9);
		EXPECT_EQ(ground.intersects_segment(c.from, c.dir, &point), c.hit);
		EXPECT_TRUE(point.is_equal_approx(c.hit ? c.point : Vector3(9, 9, 9))) << math_str(String(point));
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(PlaneTest, EqualityForms) {
	const Plane p(0, 1, 0, 5);
	const Plane flipped = -p;
	EXPECT_EQ(flipped, Plane(0, -1, 0, -5));
	EXPECT_FALSE(p.is_equal_approx(flipped));
	EXPECT_TRUE(p.is_equal_approx_either_side(flipped));
	EXPECT_TRUE(p.is_equal_approx_either_side(Plane(0, 1, 0, 5.000001f)));
	EXPECT_FALSE(p.is_equal_approx_either_side(Plane(0, -1, 0, 5)));

	// The d tolerance scales with this plane's own d.
	const Plane big(0, 1, 0, 100000);
	EXPECT_TRUE(big.is_equal_approx(Plane(0, 1, 0, 100000.5f)));
	EXPECT_FALSE(Plane(0, 1, 0, 1).is_equal_approx(Plane(0, 1, 0, 1.5f)));

	const Plane nan_d(0, 1, 0, NaN);
	EXPECT_TRUE(nan_d.is_same(Plane(0, 1, 0, NaN)));
	EXPECT_FALSE(nan_d.is_equal_approx(Plane(0, 1, 0, NaN)));
	EXPECT_FALSE(nan_d.is_same(Plane(0, 1, 0, 0)));

	EXPECT_TRUE(p.is_finite());
	EXPECT_FALSE(nan_d.is_finite());
	EXPECT_FALSE(Plane(0, INF, 0, 0).is_finite());
	EXPECT_TRUE(Plane(0, 1, 0, std::numeric_limits<float>::max()).is_finite());
}

TEST_F(PlaneTest, Text) {
	EXPECT_EQ(math_str(String(Plane(0, 1, 0, 5))), "[N: (0.0, 1.0, 0.0), D: 5]");
	EXPECT_EQ(math_str(String(Plane(0, 1, 0, 2.5f))), "[N: (0.0, 1.0, 0.0), D: 2.5]");
	EXPECT_EQ(math_str(String(Plane())), "[N: (0.0, 0.0, 0.0), D: 0]");
}

} // namespace
