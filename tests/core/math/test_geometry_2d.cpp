#include "core/math/geometry_2d.h"

#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"

#include "math_report_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<Vector2> Pts;

Vector<Vector2> poly(const Pts &p_points) {
	Vector<Vector2> ret;
	for (const Vector2 &p : p_points) {
		ret.push_back(p);
	}
	return ret;
}

Pts pts(const Vector<Vector2> &p_poly) {
	return Pts(p_poly.ptr(), p_poly.ptr() + p_poly.size());
}

std::vector<Pts> paths(const Vector<Vector<Vector2>> &p_paths) {
	std::vector<Pts> ret;
	for (int64_t i = 0; i < p_paths.size(); i++) {
		ret.push_back(pts(p_paths[i]));
	}
	return ret;
}

double area(const Pts &p_poly) {
	double sum = 0.0;
	for (size_t i = 0; i < p_poly.size(); i++) {
		const Vector2 &a = p_poly[i];
		const Vector2 &b = p_poly[(i + 1) % p_poly.size()];
		sum += (double)a.x * b.y - (double)b.x * a.y;
	}
	return sum * 0.5;
}

Pts reversed(Pts p_poly) {
	std::reverse(p_poly.begin(), p_poly.end());
	return p_poly;
}

// The same closed cycle, whatever vertex it starts at.
bool same_cycle(const Pts &p_a, const Pts &p_b) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	if (p_a.empty()) {
		return true;
	}
	for (size_t start = 0; start < p_b.size(); start++) {
		bool equal = true;
		for (size_t i = 0; i < p_a.size() && equal; i++) {
			equal = p_a[i] == p_b[(start + i) % p_b.size()];
		}
		if (equal) {
			return true;
		}
	}
	return false;
}

// The same open chain, in either direction.
bool same_chain(const Pts &p_a, const Pts &p_b) {
	return p_a == p_b || p_a == reversed(p_b);
}

std::string str(const Pts &p_poly) {
	std::string ret = "[";
	for (const Vector2 &p : p_poly) {
		ret += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
	}
	return ret + "]";
}

std::string str(const std::vector<Pts> &p_paths) {
	std::string ret;
	for (const Pts &p : p_paths) {
		ret += str(p) + " ";
	}
	return ret;
}

bool is_convex_ccw(const Pts &p_poly) {
	const size_t n = p_poly.size();
	for (size_t i = 0; i < n; i++) {
		const Vector2 &a = p_poly[(i + n - 1) % n];
		const Vector2 &b = p_poly[i];
		const Vector2 &c = p_poly[(i + 1) % n];
		if ((b - a).cross(c - b) < 0.0f) {
			return false;
		}
	}
	return area(p_poly) > 0.0;
}

// Point strictly inside a convex counter-clockwise polygon.
bool inside_convex(const Pts &p_poly, const Vector2 &p_point) {
	for (size_t i = 0; i < p_poly.size(); i++) {
		const Vector2 &a = p_poly[i];
		const Vector2 &b = p_poly[(i + 1) % p_poly.size()];
		if ((b - a).cross(p_point - a) <= 0.0f) {
			return false;
		}
	}
	return true;
}

Pts rect(float p_x0, float p_y0, float p_x1, float p_y1) {
	return { Vector2(p_x0, p_y0), Vector2(p_x1, p_y0), Vector2(p_x1, p_y1), Vector2(p_x0, p_y1) };
}

// 0..10 square and the one overlapping its top right quarter.
const Pts SQUARE_A = rect(0, 0, 10, 10);
const Pts SQUARE_B = rect(5, 5, 15, 15);
const Pts L_SHAPE = { Vector2(0, 0), Vector2(2, 0), Vector2(2, 1), Vector2(1, 1), Vector2(1, 2), Vector2(0, 2) };

class Geometry2DTest : public MathReportTest {};

// ---- Boolean operations ----

TEST_F(Geometry2DTest, BooleanOperationsOfOverlappingSquares) {
	struct Case {
		const char *name;
		Vector<Vector<Vector2>> (*op)(const Vector<Vector2> &, const Vector<Vector2> &);
		std::vector<Pts> expected;
	};
	const Case cases[] = {
		{ "merge", Geometry2D::merge_polygons,
				{ { Vector2(0, 0), Vector2(10, 0), Vector2(10, 5), Vector2(15, 5), Vector2(15, 15), Vector2(5, 15), Vector2(5, 10), Vector2(0, 10) } } },
		{ "clip", Geometry2D::clip_polygons,
				{ { Vector2(0, 0), Vector2(10, 0), Vector2(10, 5), Vector2(5, 5), Vector2(5, 10), Vector2(0, 10) } } },
		{ "intersect", Geometry2D::intersect_polygons, { rect(5, 5, 10, 10) } },
	};
	for (const Case &c : cases) {
		// The orientation of the inputs does not matter (even-odd fill).
		for (int flip = 0; flip < 4; flip++) {
			const Pts a = flip & 1 ? reversed(SQUARE_A) : SQUARE_A;
			const Pts b = flip & 2 ? reversed(SQUARE_B) : SQUARE_B;
			const std::vector<Pts> result = paths(c.op(poly(a), poly(b)));
			ASSERT_EQ(result.size(), c.expected.size()) << c.name << " " << str(result);
			for (size_t i = 0; i < result.size(); i++) {
				EXPECT_TRUE(same_cycle(result[i], c.expected[i])) << c.name << " flip " << flip << ": " << str(result[i]);
			}
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, ExcludeGivesBothRemainders) {
	const std::vector<Pts> result = paths(Geometry2D::exclude_polygons(poly(SQUARE_A), poly(SQUARE_B)));
	ASSERT_FALSE(result.empty());
	double total = 0.0;
	for (const Pts &p : result) {
		EXPECT_GT(area(p), 0.0) << str(p);
		total += area(p);
	}
	EXPECT_DOUBLE_EQ(total, 150.0);
	// The shared quarter is in neither piece.
	for (const Pts &p : result) {
		EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(7.5f, 7.5f), poly(p))) << str(p);
	}
}

TEST_F(Geometry2DTest, HolesComeBackAsPathsOfOppositeOrientation) {
	const Pts outer = rect(0, 0, 10, 10);
	const Pts inner = rect(2, 2, 8, 8);
	for (auto op : { Geometry2D::clip_polygons, Geometry2D::exclude_polygons }) {
		const std::vector<Pts> result = paths(op(poly(outer), poly(reversed(inner))));
		ASSERT_EQ(result.size(), 2u) << str(result);
		const Pts &boundary = area(result[0]) > 0.0 ? result[0] : result[1];
		const Pts &hole = area(result[0]) > 0.0 ? result[1] : result[0];
		EXPECT_TRUE(same_cycle(boundary, outer)) << str(boundary);
		EXPECT_TRUE(same_cycle(hole, reversed(inner))) << str(hole);
	}
	// Cutting the big one out of the small one leaves nothing.
	EXPECT_TRUE(Geometry2D::clip_polygons(poly(inner), poly(outer)).is_empty());
}

TEST_F(Geometry2DTest, DisjointAndEmptyInputs) {
	const Pts far = rect(20, 0, 30, 10);
	EXPECT_TRUE(Geometry2D::intersect_polygons(poly(SQUARE_A), poly(far)).is_empty());
	EXPECT_EQ(Geometry2D::merge_polygons(poly(SQUARE_A), poly(far)).size(), 2);

	struct Case {
		const char *name;
		Geometry2D::PolyBooleanOperation op;
		Pts a;
		Pts b;
		std::vector<Pts> expected;
	};
	const Pts segment = { Vector2(1, 1), Vector2(4, 4) };
	const Case cases[] = {
		{ "merge with empty", Geometry2D::OPERATION_UNION, {}, SQUARE_A, { SQUARE_A } },
		{ "clip by empty", Geometry2D::OPERATION_DIFFERENCE, SQUARE_A, {}, { SQUARE_A } },
		{ "clip empty", Geometry2D::OPERATION_DIFFERENCE, {}, SQUARE_A, {} },
		{ "intersect with empty", Geometry2D::OPERATION_INTERSECTION, SQUARE_A, {}, {} },
		{ "both empty", Geometry2D::OPERATION_XOR, {}, {}, {} },
		// Two points enclose nothing.
		{ "merge with two points", Geometry2D::OPERATION_UNION, segment, SQUARE_A, { SQUARE_A } },
		{ "intersect with two points", Geometry2D::OPERATION_INTERSECTION, SQUARE_A, segment, {} },
	};
	for (const Case &c : cases) {
		const std::vector<Pts> result = paths(Geometry2D::_polypaths_do_operation(c.op, poly(c.a), poly(c.b)));
		ASSERT_EQ(result.size(), c.expected.size()) << c.name << ": " << str(result);
		for (size_t i = 0; i < result.size(); i++) {
			EXPECT_TRUE(same_cycle(result[i], c.expected[i])) << c.name << ": " << str(result[i]);
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, UnknownOperationActsAsUnion) {
	const Vector<Vector<Vector2>> merged = Geometry2D::merge_polygons(poly(SQUARE_A), poly(SQUARE_B));
	for (int op : { 7, -1, 4 }) {
		const Vector<Vector<Vector2>> result = Geometry2D::_polypaths_do_operation((Geometry2D::PolyBooleanOperation)op, poly(SQUARE_A), poly(SQUARE_B));
		EXPECT_EQ(paths(result), paths(merged)) << op;
	}
}

TEST_F(Geometry2DTest, ResultsKeepFractionalCoordinates) {
	// Five decimals survive the integer round trip.
	const Pts a = rect(0.12345f, 0.5f, 1.75f, 2.25f);
	const Pts b = rect(1.0f, 1.0f, 3.0f, 3.0f);
	const std::vector<Pts> result = paths(Geometry2D::intersect_polygons(poly(a), poly(b)));
	ASSERT_EQ(result.size(), 1u);
	ASSERT_EQ(result[0].size(), 4u);
	for (const Vector2 &p : result[0]) {
		EXPECT_TRUE(p.is_equal_approx(Vector2(1.0f, 1.0f)) || p.is_equal_approx(Vector2(1.75f, 1.0f)) ||
				p.is_equal_approx(Vector2(1.75f, 2.25f)) || p.is_equal_approx(Vector2(1.0f, 2.25f)))
				<< str(result[0]);
	}
	EXPECT_NEAR(area(result[0]), 0.75 * 1.25, 1e-5);
}

TEST_F(Geometry2DTest, PathsBeyondTheIntegerRangeAreLeftOut) {
	// 1e15 scaled by 2^17 is past 2^61; 1e10 scaled is far past 32 bits but fine.
	const Pts huge = rect(0, 0, 1e15f, 1e15f);
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Pts broken = { Vector2(0, 0), Vector2(nan, 0), Vector2(5, 5) };
	for (const Pts &bad : { huge, broken }) {
		const std::vector<Pts> merged = paths(Geometry2D::merge_polygons(poly(bad), poly(SQUARE_A)));
		ASSERT_EQ(merged.size(), 1u);
		EXPECT_TRUE(same_cycle(merged[0], SQUARE_A));
		EXPECT_TRUE(Geometry2D::intersect_polygons(poly(SQUARE_A), poly(bad)).is_empty());
		const std::vector<Pts> clipped = paths(Geometry2D::clip_polygons(poly(SQUARE_A), poly(bad)));
		ASSERT_EQ(clipped.size(), 1u);
		EXPECT_TRUE(same_cycle(clipped[0], SQUARE_A));
	}

	const Pts big_a = rect(0, 0, 1e10f, 1e10f);
	const Pts big_b = rect(5e9f, 5e9f, 1.5e10f, 1.5e10f);
	const std::vector<Pts> big = paths(Geometry2D::merge_polygons(poly(big_a), poly(big_b)));
	ASSERT_EQ(big.size(), 1u);
	EXPECT_NEAR(area(big[0]), 1.75e20, 1e14);
}

// ---- Polylines ----

TEST_F(Geometry2DTest, PolylineAgainstSquare) {
	const Pts line = { Vector2(-5, 5), Vector2(15, 5) };
	const std::vector<Pts> inside = paths(Geometry2D::intersect_polyline_with_polygon(poly(line), poly(SQUARE_A)));
	ASSERT_EQ(inside.size(), 1u) << str(inside);
	EXPECT_TRUE(same_chain(inside[0], { Vector2(0, 5), Vector2(10, 5) })) << str(inside);

	std::vector<Pts> outside = paths(Geometry2D::clip_polyline_with_polygon(poly(line), poly(SQUARE_A)));
	ASSERT_EQ(outside.size(), 2u) << str(outside);
	std::sort(outside.begin(), outside.end(), [](const Pts &p_a, const Pts &p_b) { return p_a[0].x < p_b[0].x; });
	EXPECT_TRUE(same_chain(outside[0], { Vector2(-5, 5), Vector2(0, 5) })) << str(outside);
	EXPECT_TRUE(same_chain(outside[1], { Vector2(10, 5), Vector2(15, 5) })) << str(outside);

	// A bent polyline keeps its inner vertex.
	const Pts bent = { Vector2(-5, 2), Vector2(5, 2), Vector2(5, 20) };
	const std::vector<Pts> piece = paths(Geometry2D::intersect_polyline_with_polygon(poly(bent), poly(SQUARE_A)));
	ASSERT_EQ(piece.size(), 1u) << str(piece);
	EXPECT_TRUE(same_chain(piece[0], { Vector2(0, 2), Vector2(5, 2), Vector2(5, 10) })) << str(piece);

	// No closed paths leak into a polyline result, and a missed polygon
	// leaves the whole line outside.
	const Pts away = { Vector2(-5, 50), Vector2(15, 50) };
	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(poly(away), poly(SQUARE_A)).is_empty());
	const std::vector<Pts> whole = paths(Geometry2D::clip_polyline_with_polygon(poly(away), poly(SQUARE_A)));
	ASSERT_EQ(whole.size(), 1u);
	EXPECT_TRUE(same_chain(whole[0], away));
	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(Vector<Vector2>(), poly(SQUARE_A)).is_empty());
}

// ---- Offsetting ----

TEST_F(Geometry2DTest, OffsetPolygonByJoinType) {
	struct Case {
		const char *name;
		Pts polygon;
		float delta;
		Geometry2D::PolyJoinType join;
		double min_area;
		double max_area;
	};
	const double round_area = 100.0 + 40.0 + Math_PI;
	const Case cases[] = {
		{ "miter grows", SQUARE_A, 1, Geometry2D::JOIN_MITER, 144.0, 144.0 },
		{ "round grows", SQUARE_A, 1, Geometry2D::JOIN_ROUND, round_area - 0.02, round_area },
		// Square corners are cut: more than round, less than miter.
		{ "square grows", SQUARE_A, 1, Geometry2D::JOIN_SQUARE, round_area, 143.99 },
		{ "clockwise grows too", reversed(SQUARE_A), 1, Geometry2D::JOIN_MITER, 144.0, 144.0 },
		{ "shrinks", SQUARE_A, -1, Geometry2D::JOIN_ROUND, 64.0, 64.0 },
		{ "L miter", L_SHAPE, 0.5f, Geometry2D::JOIN_MITER, 8.0, 8.0 },
	};
	for (const Case &c : cases) {
		const std::vector<Pts> result = paths(Geometry2D::offset_polygon(poly(c.polygon), c.delta, c.join));
		ASSERT_EQ(result.size(), 1u) << c.name << ": " << str(result);
		EXPECT_GE(area(result[0]), c.min_area - 1e-9) << c.name;
		EXPECT_LE(area(result[0]), c.max_area + 1e-9) << c.name;
	}

	const std::vector<Pts> miter = paths(Geometry2D::offset_polygon(poly(SQUARE_A), 1, Geometry2D::JOIN_MITER));
	EXPECT_TRUE(same_cycle(miter[0], rect(-1, -1, 11, 11))) << str(miter);
	const std::vector<Pts> l_shape = paths(Geometry2D::offset_polygon(poly(L_SHAPE), 0.5f, Geometry2D::JOIN_MITER));
	EXPECT_TRUE(same_cycle(l_shape[0], { Vector2(-0.5f, -0.5f), Vector2(2.5f, -0.5f), Vector2(2.5f, 1.5f), Vector2(1.5f, 1.5f), Vector2(1.5f, 2.5f), Vector2(-0.5f, 2.5f) })) << str(l_shape);

	// Shrunk past its half width, the square is gone; a thin bridge splits.
	EXPECT_TRUE(Geometry2D::offset_polygon(poly(SQUARE_A), -6).is_empty());
	const Pts dumbbell = { Vector2(0, 0), Vector2(4, 0), Vector2(4, 1.5f), Vector2(6, 1.5f), Vector2(6, 0), Vector2(10, 0),
		Vector2(10, 4), Vector2(6, 4), Vector2(6, 2.5f), Vector2(4, 2.5f), Vector2(4, 4), Vector2(0, 4) };
	EXPECT_EQ(Geometry2D::offset_polygon(poly(dumbbell), -1, Geometry2D::JOIN_MITER).size(), 2);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, ZeroOffsetReturnsTheInput) {
	for (const Pts &p : { SQUARE_A, reversed(L_SHAPE), Pts{ Vector2(0.3f, 0.7f), Vector2(1, 1) }, Pts{} }) {
		const std::vector<Pts> polygon = paths(Geometry2D::offset_polygon(poly(p), 0));
		ASSERT_EQ(polygon.size(), 1u);
		EXPECT_EQ(polygon[0], p);
		const std::vector<Pts> polyline = paths(Geometry2D::offset_polyline(poly(p), 0, Geometry2D::JOIN_ROUND, Geometry2D::END_ROUND));
		ASSERT_EQ(polyline.size(), 1u);
		EXPECT_EQ(polyline[0], p);
	}
}

TEST_F(Geometry2DTest, UnknownJoinAndEndTypesFallBack) {
	EXPECT_EQ(paths(Geometry2D::offset_polygon(poly(L_SHAPE), 0.7f, (Geometry2D::PolyJoinType)5)),
			paths(Geometry2D::offset_polygon(poly(L_SHAPE), 0.7f, Geometry2D::JOIN_SQUARE)));
	EXPECT_EQ(paths(Geometry2D::_polypath_offset(poly(L_SHAPE), 0.7f, Geometry2D::JOIN_ROUND, (Geometry2D::PolyEndType)9)),
			paths(Geometry2D::offset_polygon(poly(L_SHAPE), 0.7f, Geometry2D::JOIN_ROUND)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, OffsetPolylineByEndType) {
	const Pts line = { Vector2(0, 0), Vector2(10, 0) };
	struct Case {
		Geometry2D::PolyEndType end;
		double min_area;
		double max_area;
	};
	const Case cases[] = {
		{ Geometry2D::END_BUTT, 20.0, 20.0 },
		{ Geometry2D::END_SQUARE, 24.0, 24.0 },
		{ Geometry2D::END_ROUND, 20.0 + Math_PI - 0.02, 20.0 + Math_PI },
	};
	for (const Case &c : cases) {
		const std::vector<Pts> result = paths(Geometry2D::offset_polyline(poly(line), 1, Geometry2D::JOIN_MITER, c.end));
		ASSERT_EQ(result.size(), 1u) << c.end;
		EXPECT_GT(area(result[0]), 0.0) << c.end;
		EXPECT_GE(area(result[0]), c.min_area - 1e-9) << c.end;
		EXPECT_LE(area(result[0]), c.max_area + 1e-9) << c.end;
	}
	const std::vector<Pts> butt = paths(Geometry2D::offset_polyline(poly(line), 1, Geometry2D::JOIN_MITER, Geometry2D::END_BUTT));
	EXPECT_TRUE(same_cycle(butt[0], rect(0, -1, 10, 1))) << str(butt);

	// Joined: the open square outline becomes a band with a hole.
	const Pts open_square = { Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10) };
	std::vector<Pts> band = paths(Geometry2D::offset_polyline(poly(open_square), 1, Geometry2D::JOIN_MITER, Geometry2D::END_JOINED));
	ASSERT_EQ(band.size(), 2u) << str(band);
	std::sort(band.begin(), band.end(), [](const Pts &p_a, const Pts &p_b) { return area(p_a) > area(p_b); });
	EXPECT_TRUE(same_cycle(band[0], rect(-1, -1, 11, 11))) << str(band);
	EXPECT_TRUE(same_cycle(band[1], reversed(rect(1, 1, 9, 9)))) << str(band);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, OffsetPolylineRefusesPolygonEnds) {
	const Vector<Vector<Vector2>> result = Geometry2D::offset_polyline(poly(SQUARE_A), 1, Geometry2D::JOIN_ROUND, Geometry2D::END_POLYGON);
	EXPECT_TRUE(result.is_empty());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "offset_polyline");
	EXPECT_EQ(reports[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(reports[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
}

TEST_F(Geometry2DTest, OffsetOutOfRangeIsEmpty) {
	// 1e14 scaled by 10^5 is past 2^61; so is a delta that would carry a
	// small square there.
	EXPECT_TRUE(Geometry2D::offset_polygon(poly(rect(0, 0, 1e14f, 1e14f)), 1).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(poly(SQUARE_A), 2e13f).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(poly(SQUARE_A), std::numeric_limits<float>::quiet_NaN()).is_empty());
	EXPECT_TRUE(reports.empty());
}

// ---- Merging many polygons ----

TEST_F(Geometry2DTest, MergeManySortsOutlinesAndHoles) {
	Vector<Vector<Vector2>> outlines;
	Vector<Vector<Vector2>> holes;

	// Overlapping squares of the same orientation unite (non-zero fill).
	Vector<Vector<Vector2>> overlapping;
	overlapping.push_back(poly(SQUARE_A));
	overlapping.push_back(poly(SQUARE_B));
	Geometry2D::merge_many_polygons(overlapping, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_TRUE(holes.is_empty());
	EXPECT_DOUBLE_EQ(area(pts(outlines[0])), 175.0);

	// Four bars round an empty centre; the outputs are cleared first.
	Vector<Vector<Vector2>> ring;
	ring.push_back(poly(rect(0, 0, 10, 2)));
	ring.push_back(poly(rect(8, 0, 10, 10)));
	ring.push_back(poly(rect(0, 8, 10, 10)));
	ring.push_back(poly(rect(0, 0, 2, 10)));
	ring.push_back(Vector<Vector2>());
	Geometry2D::merge_many_polygons(ring, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	ASSERT_EQ(holes.size(), 1);
	EXPECT_TRUE(same_cycle(pts(outlines[0]), rect(0, 0, 10, 10))) << str(pts(outlines[0]));
	EXPECT_TRUE(same_cycle(pts(holes[0]), reversed(rect(2, 2, 8, 8)))) << str(pts(holes[0]));

	Geometry2D::merge_many_polygons(Vector<Vector<Vector2>>(), outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, MergeManySimplifiesNearlyStraightVertices) {
	struct Case {
		float bump;
		size_t points;
	};
	// Two decimals are kept (steps of 1/128): a bump of 0.005 rounds to one
	// step, closer than 0.01 to the edge; 0.05 stays.
	const Case cases[] = { { 0.005f, 4 }, { 0.05f, 5 } };
	for (const Case &c : cases) {
		Vector<Vector<Vector2>> input;
		input.push_back(poly({ Vector2(0, 0), Vector2(5, -c.bump), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10) }));
		Vector<Vector<Vector2>> outlines;
		Vector<Vector<Vector2>> holes;
		Geometry2D::merge_many_polygons(input, outlines, holes);
		ASSERT_EQ(outlines.size(), 1);
		EXPECT_EQ((size_t)outlines[0].size(), c.points) << c.bump << ": " << str(pts(outlines[0]));
		EXPECT_TRUE(holes.is_empty());
	}
}

TEST_F(Geometry2DTest, MergeManyOutOfRangeYieldsNothing) {
	Vector<Vector<Vector2>> input;
	input.push_back(poly(SQUARE_A));
	input.push_back(poly(rect(0, 0, 1e17f, 1)));
	Vector<Vector<Vector2>> outlines;
	outlines.push_back(poly(SQUARE_B));
	Vector<Vector<Vector2>> holes;
	holes.push_back(poly(SQUARE_B));
	Geometry2D::merge_many_polygons(input, outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
}

// ---- Convex decomposition ----

// Every part convex and counter-clockwise, the parts' areas summing to the
// region's, and no part covering a point of a hole.
void expect_partition(const std::vector<Pts> &p_parts, double p_area, const Pts &p_outside_points, const std::string &p_name) {
	ASSERT_FALSE(p_parts.empty()) << p_name;
	double total = 0.0;
	for (const Pts &part : p_parts) {
		EXPECT_TRUE(is_convex_ccw(part)) << p_name << ": " << str(part);
		total += area(part);
		for (const Vector2 &p : p_outside_points) {
			EXPECT_FALSE(inside_convex(part, p)) << p_name << ": " << str(part);
		}
	}
	EXPECT_NEAR(total, p_area, 1e-6 * std::max(1.0, p_area)) << p_name;
}

TEST_F(Geometry2DTest, DecomposeConvexPolygonGivesItBack) {
	const Pts hexagon = { Vector2(0, 0), Vector2(2, 0), Vector2(3, 1), Vector2(2, 2), Vector2(0, 2), Vector2(-1, 1) };
	EXPECT_EQ(paths(Geometry2D::decompose_polygon_in_convex(poly(hexagon))), std::vector<Pts>{ hexagon });
	// Turned positive; a point in the middle of an edge does not stop it.
	EXPECT_EQ(paths(Geometry2D::decompose_polygon_in_convex(poly(reversed(hexagon)))), std::vector<Pts>{ hexagon });
	const Pts with_midpoint = { Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) };
	EXPECT_EQ(paths(Geometry2D::decompose_polygon_in_convex(poly(with_midpoint))), std::vector<Pts>{ with_midpoint });
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, DecomposeConcavePolygons) {
	const std::vector<Pts> l_parts = paths(Geometry2D::decompose_polygon_in_convex(poly(reversed(L_SHAPE))));
	EXPECT_EQ(l_parts.size(), 2u) << str(l_parts);
	expect_partition(l_parts, 3.0, { Vector2(1.5f, 1.5f) }, "L");

	// A comb: three teeth on a bar need at least three parts.
	const Pts comb = { Vector2(0, 0), Vector2(7, 0), Vector2(7, 3), Vector2(6, 3), Vector2(6, 1), Vector2(4, 1), Vector2(4, 3),
		Vector2(3, 3), Vector2(3, 1), Vector2(1, 1), Vector2(1, 3), Vector2(0, 3) };
	const std::vector<Pts> comb_parts = paths(Geometry2D::decompose_polygon_in_convex(poly(comb)));
	EXPECT_GE(comb_parts.size(), 3u);
	expect_partition(comb_parts, 7.0 + 6.0, { Vector2(2, 2), Vector2(5, 2) }, "comb");

	// Random star polygons (simple, star-shaped about the origin).
	std::mt19937 rng(7);
	for (int round = 0; round < 40; round++) {
		const int n = 5 + (int)(rng() % 20);
		Pts star;
		for (int i = 0; i < n; i++) {
			const double angle = Math_TAU * i / n;
			const double radius = 1.0 + (double)(rng() % 1000) / 100.0;
			star.push_back(Vector2((float)(radius * std::cos(angle)), (float)(radius * std::sin(angle))));
		}
		const std::vector<Pts> parts = paths(Geometry2D::decompose_polygon_in_convex(poly(star)));
		expect_partition(parts, area(star), {}, "star " + std::to_string(round));
		// Every hull vertex of a part is a vertex of the star.
		for (const Pts &part : parts) {
			for (const Vector2 &p : part) {
				EXPECT_NE(std::find(star.begin(), star.end(), p), star.end());
			}
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, DecomposeWithHoles) {
	Vector<Vector<Vector2>> outer;
	outer.push_back(poly(rect(0, 0, 10, 10)));
	outer.push_back(poly(reversed(rect(20, 0, 30, 10))));
	Vector<Vector<Vector2>> holes;
	// Either orientation; each hole inside its own outline.
	holes.push_back(poly(rect(3, 3, 7, 7)));
	holes.push_back(poly(reversed(rect(22, 2, 24, 4))));
	holes.push_back(poly({ Vector2(26, 5), Vector2(28, 8), Vector2(25, 8) }));
	const std::vector<Pts> parts = paths(Geometry2D::decompose_many_polygons_in_convex(outer, holes));
	expect_partition(parts, 200.0 - 16.0 - 4.0 - 4.5, { Vector2(5, 5), Vector2(3.5f, 6.5f), Vector2(23, 3), Vector2(26.5f, 7.5f) }, "holes");
	EXPECT_TRUE(reports.empty());

	// A grid of holes: later holes bridge past, or to, the ones joined
	// before them.
	Vector<Vector<Vector2>> board;
	board.push_back(poly(rect(0, 0, 13, 13)));
	Vector<Vector<Vector2>> grid;
	Pts centres;
	for (int i = 0; i < 9; i++) {
		const float x = 1.0f + 4.0f * (i % 3);
		const float y = 1.0f + 4.0f * (i / 3) + 0.5f * (i % 2);
		const Pts hole = rect(x, y, x + 3, y + 2.5f);
		grid.push_back(poly(i % 2 ? hole : reversed(hole)));
		centres.push_back(Vector2(x + 1.5f, y + 1.25f));
	}
	expect_partition(paths(Geometry2D::decompose_many_polygons_in_convex(board, grid)), 169.0 - 9 * 7.5, centres, "grid");
	EXPECT_TRUE(reports.empty());

	// Nothing to split is not a failure.
	EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(Vector<Vector<Vector2>>(), Vector<Vector<Vector2>>()).is_empty());
	EXPECT_TRUE(reports.empty());
}

TEST_F(Geometry2DTest, DecomposeFailures) {
	Vector<Vector<Vector2>> one_hole;
	one_hole.push_back(poly(rect(3, 3, 7, 7)));
	struct Case {
		const char *name;
		Vector<Vector<Vector2>> outlines;
		Vector<Vector<Vector2>> holes;
	};
	Vector<Vector<Vector2>> two_points;
	two_points.push_back(poly({ Vector2(0, 0), Vector2(1, 1) }));
	Vector<Vector<Vector2>> good_and_bad;
	good_and_bad.push_back(poly(SQUARE_A));
	good_and_bad.push_back(Vector<Vector2>());
	Vector<Vector<Vector2>> square;
	square.push_back(poly(SQUARE_A));
	Vector<Vector<Vector2>> hole_elsewhere;
	hole_elsewhere.push_back(poly(rect(20, 20, 22, 22)));
	const Case cases[] = {
		{ "two points", two_points, {} },
		{ "hole outside its outline", square, hole_elsewhere },
		{ "one bad outline spoils all", good_and_bad, {} },
		{ "hole without outline", {}, one_hole },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(c.outlines, c.holes).is_empty()) << c.name;
		ASSERT_EQ(reports.size(), 1u) << c.name;
		EXPECT_EQ(reports[0].message, "Convex decomposing failed!") << c.name;
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
		reports.clear();
	}
}

// ---- Convex hull ----

TEST_F(Geometry2DTest, ConvexHull) {
	struct Case {
		const char *name;
		Pts points;
		Pts hull;
	};
	const Vector2 p(1, 2);
	const Vector2 q(3, -1);
	const Case cases[] = {
		{ "none", {}, {} },
		{ "one", { p }, { p } },
		{ "two", { q, p }, { p, q, p } },
		{ "square and centre", { Vector2(2, 2), Vector2(0, 2), Vector2(1, 1), Vector2(2, 0), Vector2(0, 0) },
				{ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2), Vector2(0, 0) } },
		// Points on edges and repeated points are dropped.
		{ "edges and repeats", { Vector2(1, 0), Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(2, 1), Vector2(0, 0), Vector2(1, 1) },
				{ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 0) } },
		{ "collinear", { Vector2(2, 2), Vector2(0, 0), Vector2(1, 1) }, { Vector2(0, 0), Vector2(2, 2), Vector2(0, 0) } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(pts(Geometry2D::convex_hull(poly(c.points))), c.hull) << c.name << ": " << str(pts(Geometry2D::convex_hull(poly(c.points))));
	}
}

// ---- Point and segment tests ----

TEST_F(Geometry2DTest, SegmentIntersectsSegment) {
	struct Case {
		const char *name;
		Vector2 a0, a1, b0, b1;
		bool hit;
		Vector2 point;
	};
	const Case cases[] = {
		{ "cross", Vector2(0, 0), Vector2(4, 4), Vector2(0, 4), Vector2(4, 0), true, Vector2(2, 2) },
		{ "touch at the end of b", Vector2(0, 0), Vector2(4, 0), Vector2(2, 0), Vector2(2, 3), true, Vector2(2, 0) },
		{ "touch at the end of a", Vector2(0, 0), Vector2(4, 0), Vector2(4, -1), Vector2(4, 1), true, Vector2(4, 0) },
		{ "b short of a", Vector2(0, 0), Vector2(4, 0), Vector2(2, 1), Vector2(2, 3), false, Vector2() },
		{ "crossing beyond a", Vector2(0, 0), Vector2(4, 0), Vector2(5, -1), Vector2(5, 1), false, Vector2() },
		{ "parallel", Vector2(0, 0), Vector2(4, 0), Vector2(0, 1), Vector2(4, 1), false, Vector2() },
		{ "collinear overlap", Vector2(0, 0), Vector2(4, 0), Vector2(2, 0), Vector2(6, 0), false, Vector2() },
		{ "degenerate a", Vector2(1, 1), Vector2(1, 1), Vector2(0, 0), Vector2(2, 2), false, Vector2() },
		{ "degenerate b", Vector2(0, 0), Vector2(4, 0), Vector2(2, 0), Vector2(2, 0), false, Vector2() },
	};
	for (const Case &c : cases) {
		Vector2 point(-99, -99);
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1, &point), c.hit) << c.name;
		EXPECT_EQ(point, c.hit ? c.point : Vector2(-99, -99)) << c.name;
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1), c.hit) << c.name;
	}
}

TEST_F(Geometry2DTest, PointInPolygon) {
	// A U: the notch between the arms is outside.
	const Pts u = { Vector2(0, 0), Vector2(6, 0), Vector2(6, 6), Vector2(4, 6), Vector2(4, 2), Vector2(2, 2), Vector2(2, 6), Vector2(0, 6) };
	struct Case {
		const char *name;
		Pts polygon;
		Vector2 point;
		bool inside;
	};
	const Case cases[] = {
		{ "inside", SQUARE_A, Vector2(3, 7), true },
		{ "outside", SQUARE_A, Vector2(11, 5), false },
		{ "on an edge", SQUARE_A, Vector2(10, 4), true },
		{ "on a vertex", SQUARE_A, Vector2(0, 0), true },
		{ "clockwise", reversed(SQUARE_A), Vector2(3, 7), true },
		{ "arm", u, Vector2(1, 5), true },
		{ "notch", u, Vector2(3, 4), false },
		{ "below the notch", u, Vector2(3, 1), true },
		{ "two points", { Vector2(0, 0), Vector2(10, 10) }, Vector2(5, 5), false },
		{ "empty", {}, Vector2(0, 0), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(c.point, poly(c.polygon)), c.inside) << c.name;
	}
}

TEST_F(Geometry2DTest, SegmentAgainstPolygon) {
	struct Case {
		const char *name;
		Vector2 from, to;
		bool hit;
	};
	const Case cases[] = {
		{ "crosses", Vector2(-1, 5), Vector2(5, 5), true },
		{ "passes through", Vector2(-1, 5), Vector2(11, 6), true },
		{ "inside", Vector2(2, 2), Vector2(8, 8), false },
		{ "outside", Vector2(11, 0), Vector2(11, 10), false },
		// Along an edge is parallel, not a crossing, until it meets a side.
		{ "along an edge", Vector2(2, 0), Vector2(8, 0), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Geometry2D::is_segment_intersecting_polygon(c.from, c.to, poly(SQUARE_A)), c.hit) << c.name;
	}
	EXPECT_FALSE(Geometry2D::is_segment_intersecting_polygon(Vector2(0, 0), Vector2(1, 1), Vector<Vector2>()));
}

} // namespace
