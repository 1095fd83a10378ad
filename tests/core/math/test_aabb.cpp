#include "core/math/aabb.h"
#include "core/math/plane.h"

#include "math_report_recorder.h"

#include <limits>
#include <string>

namespace {

const char *const NEGATIVE_SIZE = "AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size.";

const AABB UNIT(Vector3(0, 0, 0), Vector3(1, 1, 1));

class AABBTest : public MathReportTest {
protected:
	void expect_negative_size_report(const char *p_function) {
		ASSERT_EQ(reports.size(), 1u) << p_function;
		EXPECT_EQ(reports[0].function, p_function);
		EXPECT_EQ(reports[0].message, NEGATIVE_SIZE);
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
		reports.clear();
	}
};

TEST_F(AABBTest, Measures) {
	const AABB box(Vector3(1, 2, 3), Vector3(2, 4, 6));
	EXPECT_EQ(box.get_end(), Vector3(3, 6, 9));
	EXPECT_EQ(box.get_volume(), 48.0f);
	EXPECT_EQ(box.get_center(), Vector3(2, 4, 6));
	EXPECT_TRUE(box.has_volume());
	EXPECT_TRUE(box.has_surface());

	const AABB flat(Vector3(), Vector3(1, 0, 1));
	EXPECT_FALSE(flat.has_volume());
	EXPECT_TRUE(flat.has_surface());
	EXPECT_FALSE(AABB().has_surface());
	EXPECT_EQ(AABB().position, Vector3());
	EXPECT_EQ(AABB().size, Vector3());

	EXPECT_EQ(math_str(String(box)), "[P: (1.0, 2.0, 3.0), S: (2.0, 4.0, 6.0)]");
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, ContainmentAndOverlapBounds) {
	// Closed box for points, strict overlap, inclusive enclosure.
	const AABB box(Vector3(), Vector3(10, 10, 10));
	EXPECT_TRUE(box.has_point(Vector3(10, 10, 10)));
	EXPECT_TRUE(box.has_point(Vector3(0, 0, 0)));
	EXPECT_FALSE(box.has_point(Vector3(10.001f, 5, 5)));
	EXPECT_FALSE(box.has_point(Vector3(5, -0.001f, 5)));

	const AABB touching(Vector3(10, 0, 0), Vector3(5, 5, 5));
	EXPECT_FALSE(box.intersects(touching));
	EXPECT_FALSE(touching.intersects(box));
	EXPECT_TRUE(box.intersects(AABB(Vector3(9.5f, 9.5f, 9.5f), Vector3(1, 1, 1))));

	EXPECT_TRUE(box.encloses(box));
	EXPECT_TRUE(box.encloses(AABB(Vector3(0, 0, 0), Vector3(10, 10, 0))));
	EXPECT_FALSE(box.encloses(AABB(Vector3(1, 1, 1), Vector3(10, 1, 1))));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, Intersection) {
	const AABB a(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_EQ(a.intersection(AABB(Vector3(1, 1, 1), Vector3(4, 4, 4))), AABB(Vector3(1, 1, 1), Vector3(1, 1, 1)));
	// A shared face leaves a box of zero thickness.
	EXPECT_EQ(a.intersection(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))), AABB(Vector3(2, 0, 0), Vector3(0, 1, 1)));
	// A gap on any axis gives the zero box, wherever the boxes are.
	EXPECT_EQ(AABB(Vector3(5, 5, 5), Vector3(1, 1, 1)).intersection(AABB(Vector3(5, 5, 7), Vector3(1, 1, 1))), AABB());
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, MergeAndExpand) {
	const AABB a(Vector3(1, 1, 1), Vector3(1, 1, 1));
	EXPECT_EQ(a.merge(AABB(Vector3(-2, 3, 1), Vector3(1, 1, 4))), AABB(Vector3(-2, 1, 1), Vector3(4, 3, 4)));
	// The zero box is a box at the origin, not "nothing".
	EXPECT_EQ(a.merge(AABB()), AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)));

	AABB b = a;
	b.expand_to(Vector3(3, 0.5f, 1.5f));
	EXPECT_EQ(b, AABB(Vector3(1, 0.5f, 1), Vector3(2, 1.5f, 1)));
	EXPECT_EQ(a.expand(Vector3(1.5f, 1.5f, 1.5f)), a);

	EXPECT_EQ(a.grow(0.5f), AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(2, 2, 2)));
	// Shrinking past zero is not checked or reported.
	EXPECT_EQ(a.grow(-1), AABB(Vector3(2, 2, 2), Vector3(-1, -1, -1)));
	EXPECT_EQ(AABB(Vector3(5, 5, 5), Vector3(-2, 3, -1)).abs(), AABB(Vector3(3, 5, 4), Vector3(2, 3, 1)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, NegativeSizeIsReportedAndComputedAnyway) {
	const AABB neg(Vector3(0, 0, 0), Vector3(-1, 1, 1));
	const AABB pos(Vector3(0, 0, 0), Vector3(1, 1, 1));

	AABB merged = neg;
	merged.merge_with(pos);
	expect_negative_size_report("merge_with");
	// min(0, 0) = 0 and max(-1, 1) = 1 per the plain arithmetic.
	EXPECT_EQ(merged, AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));

	// Either operand triggers the report of the two-box operations, once.
	// The other box's end (-1) lies below this position (0): separated.
	EXPECT_EQ(pos.intersection(neg), AABB());
	expect_negative_size_report("intersection");
	EXPECT_FALSE(pos.intersects(neg));
	expect_negative_size_report("intersects");
	EXPECT_FALSE(neg.encloses(pos));
	expect_negative_size_report("encloses");

	EXPECT_FALSE(neg.has_point(Vector3(0.5f, 0.5f, 0.5f)));
	expect_negative_size_report("has_point");
	AABB grown = neg;
	grown.expand_to(Vector3(2, 0, 0));
	expect_negative_size_report("expand_to");
	EXPECT_EQ(grown, AABB(Vector3(0, 0, 0), Vector3(2, 1, 1)));

	bool inside = true;
	// The slab from -1 to 0 is crossed like any other.
	EXPECT_TRUE(neg.find_intersects_ray(Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), inside));
	expect_negative_size_report("find_intersects_ray");
	EXPECT_FALSE(inside);
	neg.intersects_segment(Vector3(-5, 0.5f, 0.5f), Vector3(5, 0.5f, 0.5f));
	expect_negative_size_report("intersects_segment");

	// Operations that do not depend on the sign stay silent.
	(void)neg.get_volume();
	(void)neg.get_support(Vector3(1, 1, 1));
	(void)neg.abs();
	(void)neg.grow(1);
	(void)neg.intersects_plane(Plane(0, 1, 0, 0));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, SupportAndAxes) {
	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_EQ(box.get_support(Vector3(0, 0, 0)), Vector3(1, 2, 3));
	EXPECT_EQ(box.get_support(Vector3(1, -1, 0)), Vector3(5, 2, 3));
	EXPECT_EQ(box.get_support(Vector3(0.1f, 2, 3)), Vector3(5, 7, 9));

	struct Case {
		Vector3 size;
		int longest;
		int shortest;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), 0, 0 },
		{ Vector3(1, 3, 3), 1, 0 },
		{ Vector3(2, 1, 1), 0, 1 },
		{ Vector3(1, 2, 3), 2, 0 },
		{ Vector3(3, 2, 1), 0, 2 },
		{ Vector3(2, 2, 1), 0, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(math_str(String(c.size)));
		const AABB b(Vector3(), c.size);
		EXPECT_EQ(b.get_longest_axis_index(), c.longest);
		EXPECT_EQ(b.get_shortest_axis_index(), c.shortest);
		Vector3 unit;
		unit[c.longest] = 1;
		EXPECT_EQ(b.get_longest_axis(), unit);
		unit = Vector3();
		unit[c.shortest] = 1;
		EXPECT_EQ(b.get_shortest_axis(), unit);
		EXPECT_EQ(b.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(b.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST_F(AABBTest, EndpointsAndEdges) {
	const AABB box(Vector3(1, 2, 3), Vector3(1, 1, 1));
	const Vector3 p = box.position;
	const Vector3 e = box.get_end();
	const Vector3 corners[8] = {
		Vector3(p.x, p.y, p.z), Vector3(p.x, p.y, e.z), Vector3(p.x, e.y, p.z), Vector3(p.x, e.y, e.z),
		Vector3(e.x, p.y, p.z), Vector3(e.x, p.y, e.z), Vector3(e.x, e.y, p.z), Vector3(e.x, e.y, e.z)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(box.get_endpoint(i), corners[i]) << i;
	}

	const Vector3 edges[12][2] = {
		{ Vector3(e.x, p.y, p.z), Vector3(p.x, p.y, p.z) },
		{ Vector3(e.x, p.y, e.z), Vector3(e.x, p.y, p.z) },
		{ Vector3(p.x, p.y, e.z), Vector3(e.x, p.y, e.z) },
		{ Vector3(p.x, p.y, p.z), Vector3(p.x, p.y, e.z) },
		{ Vector3(p.x, e.y, p.z), Vector3(e.x, e.y, p.z) },
		{ Vector3(e.x, e.y, p.z), Vector3(e.x, e.y, e.z) },
		{ Vector3(e.x, e.y, e.z), Vector3(p.x, e.y, e.z) },
		{ Vector3(p.x, e.y, e.z), Vector3(p.x, e.y, p.z) },
		{ Vector3(p.x, p.y, e.z), Vector3(p.x, e.y, e.z) },
		{ Vector3(p.x, p.y, p.z), Vector3(p.x, e.y, p.z) },
		{ Vector3(e.x, p.y, p.z), Vector3(e.x, e.y, p.z) },
		{ Vector3(e.x, p.y, e.z), Vector3(e.x, e.y, e.z) },
	};
	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		box.get_edge(i, from, to);
		EXPECT_EQ(from, edges[i][0]) << i;
		EXPECT_EQ(to, edges[i][1]) << i;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, BadCornerAndEdgeIndices) {
	const AABB box(Vector3(1, 2, 3), Vector3(1, 1, 1));
	for (int bad : { 8, -1 }) {
		EXPECT_EQ(box.get_endpoint(bad), Vector3());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_endpoint");
		EXPECT_EQ(reports[0].error, "Method/function failed. Returning: Vector3()");
		reports.clear();
	}
	for (int bad : { 12, -1 }) {
		Vector3 from(7, 7, 7), to(8, 8, 8);
		box.get_edge(bad, from, to);
		EXPECT_EQ(from, Vector3(7, 7, 7));
		EXPECT_EQ(to, Vector3(8, 8, 8));
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "get_edge");
		EXPECT_EQ(reports[0].error, "Index p_edge = " + std::to_string(bad) + " is out of bounds (12 = 12).");
		reports.clear();
	}
}

TEST_F(AABBTest, PlaneCrossing) {
	EXPECT_TRUE(UNIT.intersects_plane(Plane(Vector3(0, 1, 0), 0.5f)));
	// Through a face: the face lies "under" (distance 0), the rest over.
	EXPECT_TRUE(UNIT.intersects_plane(Plane(Vector3(0, 1, 0), 0)));
	// The top face is at distance 0 and the rest below: all under.
	EXPECT_FALSE(UNIT.intersects_plane(Plane(Vector3(0, 1, 0), 1)));
	EXPECT_FALSE(UNIT.intersects_plane(Plane(Vector3(0, 1, 0), 2)));
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).intersects_plane(Plane(Vector3(0, 1, 0), 0)));
}

struct RayCase {
	const char *name;
	Vector3 from;
	Vector3 dir;
	bool hit;
	bool inside;
	Vector3 point;
	Vector3 normal;
};

TEST_F(AABBTest, RayCast) {
	const RayCase cases[] = {
		{ "along +x", Vector3(-5, 0.5f, 0.5f), Vector3(1, 0, 0), true, false, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ "along -x", Vector3(5, 0.5f, 0.5f), Vector3(-1, 0, 0), true, false, Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0) },
		{ "from the centre", Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), true, true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		// Equal entry times on x and y: the later axis gives the normal.
		{ "diagonal tie", Vector3(-1, -1, 0.5f), Vector3(1, 1, 0), true, false, Vector3(0, 0, 0.5f), Vector3(0, -1, 0) },
		{ "parallel outside the slab", Vector3(-5, 2, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },
		{ "box behind the origin", Vector3(5, 0.5f, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },
		{ "passes beside", Vector3(-5, 0.5f, 0.5f), Vector3(1, 1, 0), false, false, Vector3(), Vector3() },
	};
	for (const RayCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool inside = !c.inside;
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(UNIT.find_intersects_ray(c.from, c.dir, inside, &point, &normal), c.hit);
		EXPECT_EQ(inside, c.inside);
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << math_str(String(point));
			EXPECT_EQ(normal, c.normal);
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9));
			EXPECT_EQ(normal, Vector3(9, 9, 9));
		}
		// The outputs are optional.
		bool unused;
		EXPECT_EQ(UNIT.find_intersects_ray(c.from, c.dir, unused), c.hit);
	}
	// The hit coordinate on the entry axis is exactly on the face.
	bool inside;
	Vector3 point;
	ASSERT_TRUE(UNIT.find_intersects_ray(Vector3(-0.3f, 0.1f, 0.7f), Vector3(0.7f, 0.3f, 0.1f), inside, &point));
	EXPECT_EQ(point.x, 0.0f);
	EXPECT_TRUE(reports.empty());
}

struct SegmentCase {
	const char *name;
	Vector3 from;
	Vector3 to;
	bool hit;
	Vector3 point;
	Vector3 normal;
};

TEST_F(AABBTest, SegmentCast) {
	const SegmentCase cases[] = {
		{ "through along +x", Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ "through along -x", Vector3(2, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), true, Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0) },
		{ "wholly inside", Vector3(0.2f, 0.3f, 0.4f), Vector3(0.8f, 0.7f, 0.6f), true, Vector3(0.2f, 0.3f, 0.4f), Vector3() },
		{ "zero length inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), true, Vector3(0.5f, 0.5f, 0.5f), Vector3() },
		{ "ends on the face", Vector3(-1, 0.5f, 0.5f), Vector3(0, 0.5f, 0.5f), true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		// Equal entry parameters on x and y: the earlier axis keeps the normal.
		{ "diagonal tie", Vector3(-1, -1, 0.5f), Vector3(1, 1, 0.5f), true, Vector3(0, 0, 0.5f), Vector3(-1, 0, 0) },
		{ "from above, downward", Vector3(0.5f, 3, 0.5f), Vector3(0.5f, 0.5f, 0.5f), true, Vector3(0.5f, 1, 0.5f), Vector3(0, 1, 0) },
		{ "stops short", Vector3(-3, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), false, Vector3(), Vector3() },
		{ "zero length outside", Vector3(2, 2, 2), Vector3(2, 2, 2), false, Vector3(), Vector3() },
		{ "misses the corner", Vector3(-1, 0.5f, 0.5f), Vector3(0.5f, 2.5f, 0.5f), false, Vector3(), Vector3() },
	};
	for (const SegmentCase &c : cases) {
		SCOPED_TRACE(c.name);
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(UNIT.intersects_segment(c.from, c.to, &point, &normal), c.hit);
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << math_str(String(point));
			EXPECT_EQ(normal, c.normal);
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9));
			EXPECT_EQ(normal, Vector3(9, 9, 9));
		}
		EXPECT_EQ(UNIT.intersects_segment(c.from, c.to), c.hit);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AABBTest, ApproxSameAndFinite) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const AABB a(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_TRUE(a.is_equal_approx(AABB(Vector3(1.000001f, 2, 3), Vector3(4, 5, 6.000001f))));
	EXPECT_FALSE(a.is_equal_approx(AABB(Vector3(1.001f, 2, 3), Vector3(4, 5, 6))));

	const AABB with_nan(Vector3(nan, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_FALSE(AABB(Vector3(), Vector3(std::numeric_limits<float>::infinity(), 1, 1)).is_finite());
	EXPECT_TRUE(a.is_finite());
}

// A unit cube [0, 1]^3 against the half-spaces x <= c (a plane whose normal
// points along +x, "over" meaning beyond it).
TEST(AABBConvex, PlanesAndPoints) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	const Vector3 inside_points[] = { Vector3(0.5f, 0.5f, 0.5f), Vector3(2, 2, 2) };

	const Plane cuts_through(Vector3(1, 0, 0), 0.5f); // x <= 0.5: part of the box.
	const Plane beyond(Vector3(1, 0, 0), 2.0f); // x <= 2: the whole box.
	const Plane before(Vector3(1, 0, 0), -1.0f); // x <= -1: none of it.

	EXPECT_TRUE(box.overlaps_convex_shape(&cuts_through, 1, inside_points, 2));
	EXPECT_FALSE(box.is_inside_planes(&cuts_through, 1));
	EXPECT_TRUE(box.overlaps_convex_shape(&beyond, 1, inside_points, 2));
	EXPECT_TRUE(box.is_inside_planes(&beyond, 1));
	EXPECT_FALSE(box.overlaps_convex_shape(&before, 1, inside_points, 2));
	EXPECT_FALSE(box.is_inside_planes(&before, 1));

	// Every point beyond the box's top on one axis: no overlap; no points at all: none either.
	const Vector3 above[] = { Vector3(0.5f, 3, 0.5f), Vector3(0.2f, 4, 0.1f) };
	EXPECT_FALSE(box.overlaps_convex_shape(&beyond, 1, above, 2));
	EXPECT_FALSE(box.overlaps_convex_shape(&beyond, 1, nullptr, 0));
	// No planes: inside all of them.
	EXPECT_TRUE(box.is_inside_planes(nullptr, 0));
}

} // namespace
