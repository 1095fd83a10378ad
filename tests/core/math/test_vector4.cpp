#include "core/math/vector4.h"
#include "core/math/vector4i.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Vector4Test = MathReportTest;

TEST_F(Vector4Test, NormalizeFallbacks) {
	Vector4 v(1, 1, 1, 1);
	v.normalize();
	EXPECT_EQ(v, Vector4(0.5f, 0.5f, 0.5f, 0.5f));
	EXPECT_TRUE(v.is_normalized());
	EXPECT_EQ(Vector4().normalized(), Vector4());
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Vector4(1, 2, 3, INF).normalized(), Vector4());
	EXPECT_EQ(Vector4().direction_to(Vector4(NaN, 0, 0, 0)), Vector4());
	ASSERT_EQ(reports.size(), 2u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "normalize");
		EXPECT_EQ(r.error, "Vector4 cannot be normalized, the elements must be finite. Making (0, 0, 0, 0) as a fallback.");
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
	}
	EXPECT_TRUE(Vector4(0, 0, 3, 4).direction_to(Vector4(0, 0, 0, 0)).is_equal_approx(Vector4(0, 0, -0.6f, -0.8f)));
}

TEST_F(Vector4Test, AxisIndexTies) {
	struct Case {
		Vector4i v;
		Vector4::Axis min_axis;
		Vector4::Axis max_axis;
	};
	const Case cases[] = {
		{ Vector4i(1, 1, 1, 1), Vector4::AXIS_W, Vector4::AXIS_X },
		{ Vector4i(0, 5, 0, 5), Vector4::AXIS_Z, Vector4::AXIS_Y },
		{ Vector4i(3, 2, 1, 0), Vector4::AXIS_W, Vector4::AXIS_X },
		{ Vector4i(-1, 2, 7, 7), Vector4::AXIS_X, Vector4::AXIS_Z },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(math_str(String(c.v)));
		const Vector4 f(c.v);
		EXPECT_EQ(f.min_axis_index(), c.min_axis);
		EXPECT_EQ(f.max_axis_index(), c.max_axis);
		EXPECT_EQ((int)c.v.min_axis_index(), (int)c.min_axis);
		EXPECT_EQ((int)c.v.max_axis_index(), (int)c.max_axis);
	}
}

TEST_F(Vector4Test, ComponentWise) {
	const Vector4 v(-1.5f, 2.5f, -0.5f, 0.5f);
	EXPECT_EQ(v.round(), Vector4(-2, 3, -1, 1));
	EXPECT_EQ(v.floor(), Vector4(-2, 2, -1, 0));
	EXPECT_EQ(v.ceil(), Vector4(-1, 3, 0, 1));
	EXPECT_EQ(v.abs(), Vector4(1.5f, 2.5f, 0.5f, 0.5f));
	EXPECT_EQ(Vector4(-2, 0, NaN, 3).sign(), Vector4(-1, 0, 0, 1));
	EXPECT_EQ(v.clampf(-1, 1), Vector4(-1, 1, -0.5f, 0.5f));
	EXPECT_EQ(v.clamp(Vector4(0, 0, 0, 0), Vector4(-1, -1, -1, -1)), Vector4(0, -1, 0, -1));
	EXPECT_EQ(v.min(Vector4(0, 0, 0, 0)), Vector4(-1.5f, 0, -0.5f, 0));
	EXPECT_EQ(v.maxf(0), Vector4(0, 2.5f, 0, 0.5f));
	EXPECT_EQ(Vector4(2, 4, 8, -0.5f).inverse(), Vector4(0.5f, 0.25f, 0.125f, -2));
	EXPECT_EQ(Vector4(-1.5f, 1.5f, -2, 3).posmod(1), Vector4(0.5f, 0.5f, 0, 0));
	EXPECT_EQ(Vector4(-1.5f, 1.5f, -2, 3).posmodv(Vector4(1, -1, 1, 2)), Vector4(0.5f, -0.5f, 0, 1));
}

TEST_F(Vector4Test, Snapping) {
	Vector4 v(7.3f, -2.5f, 2.5f, 1.2f);
	EXPECT_EQ(v.snapped(Vector4(0.5f, 1, 1, 0)), Vector4(7.5f, -2, 3, 1.2f));
	v.snapf(1);
	EXPECT_EQ(v, Vector4(7, -2, 3, 1));
	v.snap(Vector4(2, 0, 4, 3));
	EXPECT_EQ(v, Vector4(8, -2, 4, 0));
}

TEST_F(Vector4Test, Comparisons) {
	EXPECT_TRUE(Vector4(100000, 0, 0, 0).is_equal_approx(Vector4(100000.5f, 0, 0, 0)));
	EXPECT_FALSE(Vector4(0, 0, 0, 0).is_equal_approx(Vector4(0, 0, 0, 0.00001f)));
	EXPECT_FALSE(Vector4(0, 0, 0, NaN).is_equal_approx(Vector4(0, 0, 0, NaN)));
	EXPECT_TRUE(Vector4(0, 0, 0, NaN).is_same(Vector4(0, 0, 0, NaN)));
	EXPECT_FALSE(Vector4(0, 0, 0, 0.00001f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, -INF).is_finite());
	EXPECT_TRUE(Vector4(1, 0, 0.0316f, 0).is_normalized());
	EXPECT_FALSE(Vector4(1, 0, 0.0317f, 0).is_normalized());
	EXPECT_LT(Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 5));
	EXPECT_GT(Vector4(1, 2, 4, 0), Vector4(1, 2, 3, 5));
	EXPECT_LE(Vector4i(1, 2, 3, 4), Vector4i(1, 2, 3, 4));
}

TEST_F(Vector4Test, Interpolation) {
	const Vector4 a(0, 0, 0, 0), b(1, 2, 3, 4);
	EXPECT_EQ(a.lerp(b, 0.5f), Vector4(0.5f, 1, 1.5f, 2));
	EXPECT_EQ(a.cubic_interpolate(b, a, b, 0), a);
	EXPECT_EQ(a.cubic_interpolate(b, a, b, 1), b);
	EXPECT_EQ(a.cubic_interpolate_in_time(b, a, b, 0.7f, 0, -1, 1), Vector4(0.5f, 1, 1.5f, 2));
	EXPECT_FLOAT_EQ(a.distance_to(Vector4(1, 1, 1, 1)), 2);
	EXPECT_FLOAT_EQ(a.distance_squared_to(b), 30);
}

TEST_F(Vector4Test, TextAndConversions) {
	EXPECT_EQ(math_str(String(Vector4(1, 0, -3, 2))), "(1.0, 0.0, -3.0, 2.0)");
	EXPECT_EQ(math_str(String(Vector4i(1, 0, -3, 2))), "(1, 0, -3, 2)");
	EXPECT_EQ(Vector4i(Vector4(-1.7f, 2.7f, 0.5f, -0.5f)), Vector4i(-1, 2, 0, 0));
	EXPECT_EQ(Vector4(Vector4i(1, -2, 3, INT32_MAX)), Vector4(1, -2, 3, 2147483648.0f));
}

TEST_F(Vector4Test, IntegerVector) {
	EXPECT_EQ(Vector4i(46341, 46341, -46341, 46341).length_squared(), int64_t(4) * 46341 * 46341);
	EXPECT_DOUBLE_EQ(Vector4i(1, 1, 1, 1).length(), 2.0);
	EXPECT_EQ(Vector4i(7, -7, 6, 5).snappedi(4), Vector4i(8, -8, 8, 4));
	EXPECT_EQ(Vector4i(7, -7, 6, 5).snapped(Vector4i(0, 2, 5, 10)), Vector4i(7, -6, 5, 10));
	EXPECT_EQ(Vector4i(5, -5, 0, 9).clampi(-2, 2), Vector4i(2, -2, 0, 2));
	EXPECT_EQ(-Vector4i(INT32_MIN, 1, 0, -1), Vector4i(INT32_MIN, -1, 0, 1));
	EXPECT_EQ(Vector4i(2, 3, 4, 5) * Vector4i(1, -1, 2, 0), Vector4i(2, -3, 8, 0));
}

} // namespace
