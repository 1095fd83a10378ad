#include "core/math/math_fieldwise.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "core/variant/variant.h"

#include "math_report_recorder.h"

namespace {

using FieldwiseTest = MathReportTest;

TEST_F(FieldwiseTest, Vectors) {
	EXPECT_EQ(fieldwise_assign(Vector3(1, 2, 3), Vector3(7, 8, 9), "y"), Vector3(1, 8, 3));
	EXPECT_EQ(fieldwise_assign(Vector3(1, 2, 3), Vector3(7, 8, 9), "z"), Vector3(1, 2, 9));
	EXPECT_EQ(fieldwise_assign(Vector3i(1, 2, 3), Vector3i(7, 8, 9), "x"), Vector3i(7, 2, 3));
	EXPECT_EQ(fieldwise_assign(Vector2(1, 2), Vector2(7, 8), "y"), Vector2(1, 8));
	EXPECT_EQ(fieldwise_assign(Vector2i(1, 2), Vector2i(7, 8), "x"), Vector2i(7, 2));
	EXPECT_EQ(fieldwise_assign(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), "w"), Vector4(1, 2, 3, 8));
	EXPECT_EQ(fieldwise_assign(Vector4i(1, 2, 3, 4), Vector4i(5, 6, 7, 8), "z"), Vector4i(1, 2, 7, 4));
	EXPECT_EQ(fieldwise_assign(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), "w"), Quaternion(1, 2, 3, 8));
	EXPECT_EQ(fieldwise_assign(Quaternion(1, 2, 3, 4), Quaternion(5, 6, 7, 8), "x"), Quaternion(5, 2, 3, 4));
	// Integer types copy integers whole.
	EXPECT_EQ(fieldwise_assign(Vector2i(1, 2), Vector2i(-2147483647 - 1, 2147483647), "y"), Vector2i(1, 2147483647));
}

TEST_F(FieldwiseTest, RectanglesPlanesAndBoxes) {
	const Rect2 r(1, 2, 3, 4), rs(5, 6, 7, 8);
	EXPECT_EQ(fieldwise_assign(r, rs, "x"), Rect2(5, 2, 3, 4));
	EXPECT_EQ(fieldwise_assign(r, rs, "y"), Rect2(1, 6, 3, 4));
	EXPECT_EQ(fieldwise_assign(r, rs, "w"), Rect2(1, 2, 7, 4));
	EXPECT_EQ(fieldwise_assign(r, rs, "h"), Rect2(1, 2, 3, 8));
	EXPECT_EQ(fieldwise_assign(Rect2i(1, 2, 3, 4), Rect2i(5, 6, 7, 8), "w"), Rect2i(1, 2, 7, 4));

	const Plane p(1, 2, 3, 4), ps(5, 6, 7, 8);
	EXPECT_EQ(fieldwise_assign(p, ps, "z"), Plane(1, 2, 7, 4));
	EXPECT_EQ(fieldwise_assign(p, ps, "d"), Plane(1, 2, 3, 8));

	const AABB b(Vector3(1, 2, 3), Vector3(4, 5, 6)), bs(Vector3(7, 8, 9), Vector3(10, 11, 12));
	struct Case {
		const char *name;
		AABB expected;
	};
	const Case cases[] = {
		{ "px", AABB(Vector3(7, 2, 3), Vector3(4, 5, 6)) },
		{ "py", AABB(Vector3(1, 8, 3), Vector3(4, 5, 6)) },
		{ "pz", AABB(Vector3(1, 2, 9), Vector3(4, 5, 6)) },
		{ "sx", AABB(Vector3(1, 2, 3), Vector3(10, 5, 6)) },
		{ "sy", AABB(Vector3(1, 2, 3), Vector3(4, 11, 6)) },
		{ "sz", AABB(Vector3(1, 2, 3), Vector3(4, 5, 12)) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(fieldwise_assign(b, bs, c.name), c.expected) << c.name;
	}
}

TEST_F(FieldwiseTest, Transform2DColumns) {
	const Transform2D t(1, 2, 3, 4, 5, 6), ts(11, 12, 13, 14, 15, 16);
	struct Case {
		const char *name;
		Transform2D expected;
	};
	const Case cases[] = {
		{ "xx", Transform2D(11, 2, 3, 4, 5, 6) },
		{ "xy", Transform2D(1, 12, 3, 4, 5, 6) },
		{ "yx", Transform2D(1, 2, 13, 4, 5, 6) },
		{ "yy", Transform2D(1, 2, 3, 14, 5, 6) },
		{ "ox", Transform2D(1, 2, 3, 4, 15, 6) },
		{ "oy", Transform2D(1, 2, 3, 4, 5, 16) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(fieldwise_assign(t, ts, c.name), c.expected) << c.name;
	}
	// "xy" is the x column's y component.
	EXPECT_EQ(fieldwise_assign(t, ts, "xy").columns[0].y, 12.0f);
}

TEST_F(FieldwiseTest, BasisRowByRow) {
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Basis bs(11, 12, 13, 14, 15, 16, 17, 18, 19);
	const char *const names[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz" };
	for (int i = 0; i < 9; i++) {
		const Basis got = fieldwise_assign(b, bs, names[i]);
		for (int k = 0; k < 9; k++) {
			// The first letter names the row, the second the column.
			EXPECT_EQ(got.rows[k / 3][k % 3], k == i ? 11.0f + k : 1.0f + k) << names[i] << " element " << k;
		}
	}
}

TEST_F(FieldwiseTest, Transform3DBasisThenOrigin) {
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	const Transform3D ts(21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
	EXPECT_EQ(fieldwise_assign(t, ts, "yo"), Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31, 12));
	EXPECT_EQ(fieldwise_assign(t, ts, "xo"), Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 11, 12));
	EXPECT_EQ(fieldwise_assign(t, ts, "zy"), Transform3D(1, 2, 3, 4, 5, 6, 7, 28, 9, 10, 11, 12));
	EXPECT_EQ(fieldwise_assign(t, ts, "xz"), Transform3D(1, 2, 23, 4, 5, 6, 7, 8, 9, 10, 11, 12));
	EXPECT_EQ(fieldwise_assign(t, ts, "ox"), t);
}

TEST_F(FieldwiseTest, ProjectionColumnByColumn) {
	Projection p, ps;
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			p.columns[c][r] = (float)(c * 4 + r);
			ps.columns[c][r] = (float)(100 + c * 4 + r);
		}
	}
	struct Case {
		const char *name;
		int column;
		int component;
	};
	const Case cases[] = {
		{ "xx", 0, 0 }, { "xy", 0, 1 }, { "xz", 0, 2 }, { "xw", 0, 3 },
		{ "yx", 1, 0 }, { "yy", 1, 1 }, { "yz", 1, 2 }, { "yw", 1, 3 },
		{ "zx", 2, 0 }, { "zy", 2, 1 }, { "zz", 2, 2 }, { "zw", 2, 3 },
		{ "xo", 3, 0 }, { "yo", 3, 1 }, { "zo", 3, 2 }, { "wo", 3, 3 },
	};
	for (const Case &k : cases) {
		const Projection got = fieldwise_assign(p, ps, k.name);
		for (int c = 0; c < 4; c++) {
			for (int r = 0; r < 4; r++) {
				const bool edited = c == k.column && r == k.component;
				EXPECT_EQ(got.columns[c][r], edited ? ps.columns[c][r] : p.columns[c][r]) << k.name << " column " << c << " component " << r;
			}
		}
	}
	// The fourth column has no "w" letter names.
	EXPECT_EQ(fieldwise_assign(p, ps, "wx"), p);
	EXPECT_EQ(fieldwise_assign(p, ps, "ww"), p);
}

TEST_F(FieldwiseTest, UnknownNamesChangeNothingSilently) {
	const char *const names[] = { "X", "q", "", "xx", "yo", " x", "x " };
	for (const char *name : names) {
		EXPECT_EQ(fieldwise_assign(Vector3(1, 2, 3), Vector3(7, 8, 9), name), Vector3(1, 2, 3)) << name;
	}
	EXPECT_EQ(fieldwise_assign(Basis(), Basis(2, 2, 2, 2, 2, 2, 2, 2, 2), "x"), Basis());
	EXPECT_EQ(fieldwise_assign(Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8), "z"), Rect2(1, 2, 3, 4));
	EXPECT_EQ(fieldwise_assign(Plane(1, 2, 3, 4), Plane(5, 6, 7, 8), "w"), Plane(1, 2, 3, 4));
	EXPECT_TRUE(reports.empty());
}

TEST_F(FieldwiseTest, ValuesOfOneMathType) {
	const Variant result = fieldwise_assign(Variant(Vector3(1, 2, 3)), Variant(Vector3(7, 8, 9)), String("y"));
	ASSERT_EQ(result.get_type(), Variant::VECTOR3);
	EXPECT_EQ(result.operator Vector3(), Vector3(1, 8, 3));

	Transform3D target;
	Transform3D source;
	source.origin = Vector3(4, 5, 6);
	const Variant moved = fieldwise_assign(Variant(target), Variant(source), String("yo"));
	EXPECT_EQ(moved.operator Transform3D().origin, Vector3(0, 5, 0));
	EXPECT_TRUE(reports.empty());
}

TEST_F(FieldwiseTest, ValuesOfOtherTypesAreReported) {
	const Variant mixed = fieldwise_assign(Variant(Vector2(1, 2)), Variant(Vector2i(3, 4)), String("x"));
	EXPECT_EQ(mixed.operator Vector2(), Vector2(1, 2));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_target.get_type() != p_source.get_type()\" is true. Returning: p_target");
	EXPECT_EQ(reports[0].function, "fieldwise_assign");

	const Variant colour = fieldwise_assign(Variant(Color(1, 0, 0)), Variant(Color(0, 1, 0)), String("r"));
	EXPECT_EQ(colour.operator Color(), Color(1, 0, 0));
	const Variant number = fieldwise_assign(Variant(int64_t(1)), Variant(int64_t(2)), String("x"));
	EXPECT_EQ(int64_t(number), 1);
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[1].error, "Method/function failed. Returning: p_target");
	EXPECT_EQ(reports[2].error, "Method/function failed. Returning: p_target");
}

} // namespace
