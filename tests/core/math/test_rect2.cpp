#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"

#include "math_report_recorder.h"

#include <limits>

namespace {

const char *const RECT2_NEGATIVE = "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";
const char *const RECT2I_NEGATIVE = "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

class Rect2Test : public MathReportTest {
protected:
	void expect_report(const char *p_function, const char *p_message) {
		ASSERT_EQ(reports.size(), 1u) << p_function;
		EXPECT_EQ(reports[0].function, p_function);
		EXPECT_EQ(reports[0].message, p_message);
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
		reports.clear();
	}
};

TEST_F(Rect2Test, BoundsAreHalfOpenForPointsAndInclusiveForEnclosure) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_TRUE(r.has_point(Vector2(0, 0)));
	EXPECT_TRUE(r.has_point(Vector2(9.999f, 9.999f)));
	EXPECT_FALSE(r.has_point(Vector2(10, 5)));
	EXPECT_FALSE(r.has_point(Vector2(5, 10)));
	EXPECT_FALSE(r.has_point(Vector2(-0.001f, 5)));
	EXPECT_TRUE(r.encloses(r));
	EXPECT_TRUE(r.encloses(Rect2(2, 2, 8, 8)));
	EXPECT_FALSE(r.encloses(Rect2(2, 2, 8.5f, 8)));

	const Rect2i ri(0, 0, 10, 10);
	EXPECT_TRUE(ri.has_point(Vector2i(0, 0)));
	EXPECT_TRUE(ri.has_point(Vector2i(9, 9)));
	EXPECT_FALSE(ri.has_point(Vector2i(10, 5)));
	EXPECT_FALSE(ri.has_point(Vector2i(5, 10)));
	EXPECT_TRUE(ri.encloses(ri));
	EXPECT_FALSE(ri.encloses(Rect2i(-1, 0, 5, 5)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Rect2Test, TouchingRectangles) {
	const Rect2 a(0, 0, 10, 10);
	const Rect2 b(10, 0, 5, 5);
	EXPECT_FALSE(a.intersects(b));
	EXPECT_FALSE(a.intersects(b, false));
	EXPECT_TRUE(a.intersects(b, true));
	EXPECT_TRUE(b.intersects(a, true));
	EXPECT_EQ(a.intersection(b), Rect2());
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).intersects(Rect2i(10, 0, 5, 5)));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(10, 0, 5, 5)), Rect2i());
	// A corner contact counts only with borders.
	EXPECT_FALSE(a.intersects(Rect2(10, 10, 1, 1)));
	EXPECT_TRUE(a.intersects(Rect2(10, 10, 1, 1), true));
	EXPECT_FALSE(a.intersects(Rect2(10.5f, 0, 1, 1), true));

	EXPECT_EQ(a.intersection(Rect2(5, -5, 10, 8)), Rect2(5, 0, 5, 3));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(5, -5, 10, 8)), Rect2i(5, 0, 5, 3));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Rect2Test, BuildingRectangles) {
	const Rect2 a(0, 0, 2, 2);
	EXPECT_EQ(a.merge(Rect2(5, -3, 1, 1)), Rect2(0, -3, 6, 5));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).merge(Rect2i(5, -3, 1, 1)), Rect2i(0, -3, 6, 5));
	EXPECT_EQ(a.expand(Vector2(1, 1)), a);
	EXPECT_EQ(a.expand(Vector2(-1, 4)), Rect2(-1, 0, 3, 4));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(3, -2)), Rect2i(0, -2, 3, 4));

	const Rect2 r(1, 2, 10, 10);
	EXPECT_EQ(r.grow(1), Rect2(0, 1, 12, 12));
	EXPECT_EQ(r.grow_individual(1, 2, 3, 4), Rect2(0, 0, 14, 16));
	EXPECT_EQ(Rect2i(1, 2, 10, 10).grow_individual(1, 2, 3, 4), Rect2i(0, 0, 14, 16));
	struct SideCase {
		int side;
		Rect2 expected;
	};
	const SideCase sides[] = {
		{ SIDE_LEFT, Rect2(-2, 2, 13, 10) },
		{ SIDE_TOP, Rect2(1, -1, 10, 13) },
		{ SIDE_RIGHT, Rect2(1, 2, 13, 10) },
		{ SIDE_BOTTOM, Rect2(1, 2, 10, 13) },
		{ 7, r },
		{ -1, r },
	};
	for (const SideCase &c : sides) {
		SCOPED_TRACE(c.side);
		EXPECT_EQ(r.grow_side((Side)c.side, 3), c.expected);
		EXPECT_EQ(Rect2i(1, 2, 10, 10).grow_side((Side)c.side, 3), Rect2i(c.expected));
	}

	EXPECT_EQ(Rect2(5, 5, -2, 3).abs(), Rect2(3, 5, 2, 3));
	EXPECT_EQ(Rect2i(5, 5, -2, 3).abs(), Rect2i(3, 5, 2, 3));
	EXPECT_TRUE(reports.empty());

	// Growing past zero is silent; the next size-checking query reports it.
	const Rect2 shrunk = Rect2(0, 0, 10, 10).grow(-6);
	EXPECT_EQ(shrunk, Rect2(6, 6, -2, -2));
	EXPECT_TRUE(reports.empty());
	EXPECT_FALSE(shrunk.has_point(Vector2(5, 5)));
	expect_report("has_point", RECT2_NEGATIVE);
}

TEST_F(Rect2Test, MeasuresAndSupport) {
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_area(), 12.0f);
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_center(), Vector2(2.5f, 4));
	EXPECT_TRUE(Rect2(0, 0, 1, 1).has_area());
	EXPECT_FALSE(Rect2(0, 0, 1, 0).has_area());
	EXPECT_FALSE(Rect2(0, 0, -1, -1).has_area());
	EXPECT_EQ(Rect2i(1, 2, 3, 4).get_area(), 12);
	EXPECT_FALSE(Rect2i(0, 0, 0, 5).has_area());

	// Integer centres truncate toward zero.
	EXPECT_EQ(Rect2i(0, 0, 3, 3).get_center(), Vector2i(1, 1));
	EXPECT_EQ(Rect2i(0, 0, -3, -3).get_center(), Vector2i(-1, -1));

	const Rect2 r(1, 2, 3, 4);
	EXPECT_EQ(r.get_support(Vector2(0, 1)), Vector2(1, 6));
	EXPECT_EQ(r.get_support(Vector2(1, -1)), Vector2(4, 2));
	EXPECT_EQ(r.get_support(Vector2(0, 0)), Vector2(1, 2));
}

TEST_F(Rect2Test, NegativeSizeReports) {
	const Rect2 neg(0, 0, -1, 1);
	const Rect2 pos(0, 0, 1, 1);
	// Each check names the operation that made it; intersection and expand
	// leave it to the operation they build on.
	(void)neg.has_point(Vector2());
	expect_report("has_point", RECT2_NEGATIVE);
	(void)pos.encloses(neg);
	expect_report("encloses", RECT2_NEGATIVE);
	(void)pos.intersects(neg, true);
	expect_report("intersects", RECT2_NEGATIVE);
	(void)neg.intersection(pos);
	expect_report("intersects", RECT2_NEGATIVE);
	(void)pos.merge(neg);
	expect_report("merge", RECT2_NEGATIVE);
	// Computed from the values as they are: ends are -1 and 1, so max is 1.
	EXPECT_EQ(neg.merge(pos), pos);
	reports.clear();
	EXPECT_EQ(neg.expand(Vector2(2, 0)), Rect2(0, 0, 2, 1));
	expect_report("expand_to", RECT2_NEGATIVE);
	(void)neg.intersects_segment(Vector2(-1, 0.5f), Vector2(2, 0.5f));
	expect_report("intersects_segment", RECT2_NEGATIVE);
	(void)pos.intersects_transformed(Transform2D(), neg);
	expect_report("intersects_transformed", RECT2_NEGATIVE);

	const Rect2i negi(0, 0, 1, -1);
	const Rect2i posi(0, 0, 1, 1);
	(void)negi.has_point(Vector2i());
	expect_report("has_point", RECT2I_NEGATIVE);
	(void)posi.encloses(negi);
	expect_report("encloses", RECT2I_NEGATIVE);
	(void)negi.intersects(posi);
	expect_report("intersects", RECT2I_NEGATIVE);
	(void)posi.intersection(negi);
	expect_report("intersects", RECT2I_NEGATIVE);
	(void)negi.merge(posi);
	expect_report("merge", RECT2I_NEGATIVE);
	(void)negi.expand(Vector2i(3, 3));
	expect_report("expand_to", RECT2I_NEGATIVE);

	// The rest never checks.
	(void)neg.grow(1);
	(void)neg.abs();
	(void)neg.get_support(Vector2(1, 1));
	(void)neg.get_center();
	(void)negi.grow_side(SIDE_TOP, 2);
	EXPECT_TRUE(reports.empty());
}

struct SegmentCase {
	const char *name;
	Vector2 from;
	Vector2 to;
	bool hit;
	Vector2 point;
	Vector2 normal;
};

TEST_F(Rect2Test, SegmentTest) {
	const Rect2 r(0, 0, 10, 10);
	const SegmentCase cases[] = {
		{ "entering the left edge", Vector2(-1, 5), Vector2(5, 5), true, Vector2(0, 5), Vector2(-1, 0) },
		{ "entering the right edge", Vector2(12, 5), Vector2(5, 5), true, Vector2(10, 5), Vector2(1, 0) },
		{ "entering the top", Vector2(5, -4), Vector2(5, 4), true, Vector2(5, 0), Vector2(0, -1) },
		{ "ending on the left edge", Vector2(-3, 5), Vector2(0, 5), true, Vector2(0, 5), Vector2(-1, 0) },
		{ "through the corner, x wins the tie", Vector2(-1, -1), Vector2(11, 11), true, Vector2(0, 0), Vector2(-1, 0) },
		{ "starting inside", Vector2(2, 3), Vector2(20, 30), true, Vector2(2, 3), Vector2() },
		{ "a point inside", Vector2(2, 3), Vector2(2, 3), true, Vector2(2, 3), Vector2() },
		{ "touching a corner", Vector2(-1, 1), Vector2(1, -1), true, Vector2(0, 0), Vector2(-1, 0) },
		{ "stopping short", Vector2(-5, 5), Vector2(-1, 5), false, Vector2(), Vector2() },
		{ "passing outside", Vector2(-1, 12), Vector2(12, 11), false, Vector2(), Vector2() },
		{ "missing a corner", Vector2(-2, 1), Vector2(1, -2), false, Vector2(), Vector2() },
	};
	for (const SegmentCase &c : cases) {
		SCOPED_TRACE(c.name);
		Vector2 point(9, 9), normal(9, 9);
		EXPECT_EQ(r.intersects_segment(c.from, c.to, &point, &normal), c.hit);
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << math_str(String(point));
			EXPECT_EQ(normal, c.normal);
		} else {
			EXPECT_EQ(point, Vector2(9, 9));
			EXPECT_EQ(normal, Vector2(9, 9));
		}
		EXPECT_EQ(r.intersects_segment(c.from, c.to), c.hit);
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Rect2Test, TransformedOverlap) {
	const Rect2 a(0, 0, 10, 10);
	// Sharing only an edge is no overlap.
	EXPECT_FALSE(a.intersects_transformed(Transform2D(), Rect2(10, 0, 5, 5)));
	EXPECT_TRUE(a.intersects_transformed(Transform2D(), Rect2(9, 0, 5, 5)));
	EXPECT_TRUE(a.intersects_transformed(Transform2D(0, Vector2(9, 9)), Rect2(0, 0, 5, 5)));
	EXPECT_FALSE(a.intersects_transformed(Transform2D(0, Vector2(11, 0)), Rect2(0, 0, 5, 5)));

	// A diamond (square turned 45 degrees about its corner) beside the corner
	// of a: it passes the tests on a's axes, and only its own axes separate.
	const Transform2D turned((float)(Math_PI / 4), Vector2(12, 12));
	const Rect2 square(-1, -6, 2, 12);
	EXPECT_FALSE(a.intersects_transformed(turned, square));
	EXPECT_TRUE(a.intersects_transformed(Transform2D((float)(Math_PI / 4), Vector2(10, 10)), square));

	// Scaled: the transformed rectangle covers (20, 0)-(30, 10) and then (9, 0)-(19, 10).
	EXPECT_FALSE(a.intersects_transformed(Transform2D(2, 0, 0, 2, 20, 0), Rect2(0, 0, 5, 5)));
	EXPECT_TRUE(a.intersects_transformed(Transform2D(2, 0, 0, 2, 9, 0), Rect2(0, 0, 5, 5)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Rect2Test, ComparisonsConversionsAndText) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Rect2 with_nan(nan, 0, 1, 1);
	EXPECT_TRUE(with_nan != with_nan);
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_TRUE(Rect2(1, 2, 3, 4).is_finite());
	EXPECT_TRUE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1.000001f, 2, 3, 4.000001f)));
	EXPECT_FALSE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1, 2, 3.01f, 4)));
	EXPECT_FALSE(Rect2(1, 2, 3, 4) != Rect2(1, 2, 3, 4));

	EXPECT_EQ(Rect2i(Rect2(1.9f, -1.9f, 2.5f, -0.5f)), Rect2i(1, -1, 2, 0));
	EXPECT_EQ(Rect2(Rect2i(1, -2, 3, 4)), Rect2(1, -2, 3, 4));

	EXPECT_EQ(math_str(String(Rect2(1, 2, 3, 4))), "[P: (1.0, 2.0), S: (3.0, 4.0)]");
	EXPECT_EQ(math_str(String(Rect2i(1, 2, 3, 4))), "[P: (1, 2), S: (3, 4)]");
	EXPECT_EQ(math_str(String(Rect2(0.5f, -2, 3, 4))), "[P: (0.5, -2.0), S: (3.0, 4.0)]");
}

} // namespace
