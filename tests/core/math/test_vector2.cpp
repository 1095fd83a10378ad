#include "core/math/vector2.h"
#include "core/math/vector2i.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Vector2Test = MathReportTest;

TEST_F(Vector2Test, NormalizeFallbacks) {
	EXPECT_TRUE(Vector2(3, 4).normalized().is_equal_approx(Vector2(0.6f, 0.8f)));
	EXPECT_EQ(Vector2(0, 0).normalized(), Vector2(0, 0));
	EXPECT_TRUE(reports.empty());

	Vector2 v(NaN, 1);
	v.normalize();
	EXPECT_EQ(v, Vector2(0, 0));
	EXPECT_EQ(Vector2(1, INF).normalized(), Vector2(0, 0));
	EXPECT_EQ(Vector2(1, 2).direction_to(Vector2(INF, 0)), Vector2(0, 0));
	ASSERT_EQ(reports.size(), 3u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "normalize");
		EXPECT_EQ(r.error, "Vector2 cannot be normalized, the elements must be finite. Making (0, 0) as a fallback.");
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
	}
}

TEST_F(Vector2Test, IsNormalizedIsStrictOnTheSquaredLength) {
	// 0.0316^2 = 0.00099856 (inside the tolerance), 0.0317^2 = 0.00100489 (outside).
	EXPECT_TRUE(Vector2(1, 0.0316f).is_normalized());
	EXPECT_FALSE(Vector2(1, 0.0317f).is_normalized());
	EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
	EXPECT_FALSE(Vector2(NaN, 0).is_normalized());
}

TEST_F(Vector2Test, ApproximateComparisons) {
	EXPECT_TRUE(Vector2(100000, 0).is_equal_approx(Vector2(100000.5f, 0)));
	EXPECT_FALSE(Vector2(0, 0).is_equal_approx(Vector2(0.00001f, 0)));
	// The tolerance scales with the receiver, not the argument.
	EXPECT_FALSE(Vector2(1000000, 0).is_equal_approx(Vector2(1000010, 0)));
	EXPECT_TRUE(Vector2(1000010, 0).is_equal_approx(Vector2(1000000, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_equal_approx(Vector2(NaN, 0)));
	EXPECT_TRUE(Vector2(NaN, 0).is_same(Vector2(NaN, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_same(Vector2(0, 0)));
	EXPECT_FALSE(Vector2(0.00001f, 0).is_zero_approx());
	EXPECT_TRUE(Vector2(0.0000099f, -0.0000099f).is_zero_approx());
	EXPECT_TRUE(Vector2(-3.4028235e38f, 3.4028235e38f).is_finite());
	EXPECT_FALSE(Vector2(INF, 0).is_finite());
	EXPECT_FALSE(Vector2(0, NaN).is_finite());
}

TEST_F(Vector2Test, AxisIndexTies) {
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(0, 1).min_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(0, 1).max_axis_index(), Vector2::AXIS_Y);
}

TEST_F(Vector2Test, ComponentWise) {
	EXPECT_EQ(Vector2(-1.5f, 2.5f).round(), Vector2(-2, 3));
	EXPECT_EQ(Vector2(-1.5f, 2.5f).floor(), Vector2(-2, 2));
	EXPECT_EQ(Vector2(-1.5f, 2.5f).ceil(), Vector2(-1, 3));
	EXPECT_EQ(Vector2(-0.0f, NaN).sign(), Vector2(0, 0));
	EXPECT_EQ(Vector2(-3, 2).sign(), Vector2(-1, 1));
	EXPECT_EQ(Vector2(-3, 2).abs(), Vector2(3, 2));
	EXPECT_EQ(Vector2(1, 5).min(Vector2(2, 3)), Vector2(1, 3));
	EXPECT_EQ(Vector2(1, 5).maxf(2), Vector2(2, 5));
	// Bounds crossed: below the lower bound gives it, else above the upper gives that.
	EXPECT_EQ(Vector2(5, -5).clamp(Vector2(3, 3), Vector2(1, 1)), Vector2(1, 3));
	EXPECT_EQ(Vector2(5, -5).clampf(-1, 1), Vector2(1, -1));
}

TEST_F(Vector2Test, PositiveModulo) {
	EXPECT_EQ(Vector2(-1.5f, 1.5f).posmod(1), Vector2(0.5f, 0.5f));
	EXPECT_EQ(Vector2(1.5f, -1.5f).posmod(-1), Vector2(-0.5f, -0.5f));
	const Vector2 z = Vector2(-2, 0).posmodv(Vector2(1, 3));
	EXPECT_EQ(z, Vector2(0, 0));
	EXPECT_FALSE(std::signbit(z.x));
	EXPECT_TRUE(std::isnan(Vector2(1, 1).posmod(0).x));
}

TEST_F(Vector2Test, Snapping) {
	EXPECT_EQ(Vector2(7.3f, -2.5f).snapped(Vector2(0.5f, 1)), Vector2(7.5f, -2));
	// A zero step keeps that component.
	EXPECT_EQ(Vector2(7.3f, 7.3f).snapped(Vector2(0, 1)), Vector2(7.3f, 7));
	EXPECT_EQ(Vector2(2.5f, 0.26f).snappedf(0.5f), Vector2(2.5f, 0.5f));
	// Computed in double: 0.1 steps land on the float nearest the double multiple.
	EXPECT_EQ(Vector2(0.36f, 1.04f).snappedf(0.1f), Vector2((float)(4 * (double)0.1f), (float)(10 * (double)0.1f)));
}

TEST_F(Vector2Test, LengthControl) {
	EXPECT_EQ(Vector2(3, 4).limit_length(5), Vector2(3, 4));
	EXPECT_EQ(Vector2(0, 0).limit_length(1), Vector2(0, 0));
	EXPECT_TRUE(Vector2(3, 4).limit_length(1).is_equal_approx(Vector2(0.6f, 0.8f)));

	const Vector2 to(3, 4);
	EXPECT_EQ(Vector2().move_toward(to, 5), to);
	EXPECT_EQ(Vector2().move_toward(to, 7), to);
	EXPECT_TRUE(Vector2().move_toward(to, 1).is_equal_approx(Vector2(0.6f, 0.8f)));
	// Closer than 1e-5 snaps to the target whatever the delta.
	EXPECT_EQ(Vector2(3.000005f, 4).move_toward(to, 0), to);
	EXPECT_EQ(Vector2(3.000005f, 4).move_toward(to, -1), to);
	EXPECT_TRUE(Vector2(1, 0).move_toward(Vector2(2, 0), -1).is_equal_approx(Vector2(0, 0)));
}

TEST_F(Vector2Test, SlideReflectBounce) {
	const Vector2 v(1, -1);
	const Vector2 n(0, 1);
	EXPECT_EQ(v.slide(n), Vector2(1, 0));
	EXPECT_EQ(v.reflect(n), Vector2(-1, -1));
	EXPECT_EQ(v.bounce(n), Vector2(1, 1));
	EXPECT_EQ(Vector2(2, 3).project(Vector2(0, 5)), Vector2(0, 3));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(v.slide(Vector2(0, 2)), Vector2());
	const Vector2 b = v.bounce(Vector2(0, 2));
	EXPECT_EQ(b, Vector2());
	EXPECT_TRUE(std::signbit(b.x) && std::signbit(b.y));
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "slide");
	EXPECT_EQ(reports[1].function, "reflect");
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector2()");
		EXPECT_EQ(r.message, "The normal Vector2 (0.0, 2.0)must be normalized.");
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
}

TEST_F(Vector2Test, AnglesAndRotation) {
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), (float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(0, 1).angle_to(Vector2(1, 0)), -(float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(1, 3)), (float)Math_PI / 2);
	EXPECT_FLOAT_EQ(Vector2(-1, 0).angle(), (float)Math_PI);
	EXPECT_TRUE(Vector2::from_angle((float)Math_PI / 2).is_equal_approx(Vector2(0, 1)));
	EXPECT_TRUE(Vector2(1, 0).rotated((float)Math_PI / 2).is_equal_approx(Vector2(0, 1)));
	EXPECT_EQ(Vector2(1, 2).orthogonal(), Vector2(2, -1));
	EXPECT_FLOAT_EQ(Vector2(2, 3).cross(Vector2(4, 5)), -2);
	EXPECT_FLOAT_EQ(Vector2(16, 9).aspect(), 16.0f / 9.0f);
	EXPECT_TRUE(std::isinf(Vector2(1, 0).aspect()));
}

TEST_F(Vector2Test, Interpolation) {
	const Vector2 a(1, 0), b(0, 2);
	EXPECT_EQ(a.lerp(b, 0.5f), Vector2(0.5f, 1));
	EXPECT_EQ(a.lerp(b, 2), Vector2(-1, 4));
	// Quarter turn with the length going from 1 to 2.
	EXPECT_TRUE(a.slerp(b, 0.5f).is_equal_approx(Vector2(1.5f * Math_SQRT12, 1.5f * Math_SQRT12)));
	EXPECT_EQ(Vector2().slerp(b, 0.25f), Vector2(0, 0.5f));

	const Vector2 pre(-1, 0), from(0, 0), to(1, 1), post(2, 0);
	EXPECT_EQ(from.cubic_interpolate(to, pre, post, 0), from);
	EXPECT_EQ(from.cubic_interpolate(to, pre, post, 1), to);
	EXPECT_TRUE(from.cubic_interpolate(to, pre, post, 0.5f).is_equal_approx(Vector2(0.5f, 0.5625f)));
	// Evenly spaced times give the plain cubic.
	EXPECT_TRUE(from.cubic_interpolate_in_time(to, pre, post, 0.5f, 1, -1, 2).is_equal_approx(from.cubic_interpolate(to, pre, post, 0.5f)));
	// A zero time to the end point gives the midpoint whatever the weight.
	EXPECT_EQ(from.cubic_interpolate_in_time(to, pre, post, 0.3f, 0, -1, 2), Vector2(0.5f, 0.5f));

	EXPECT_EQ(from.bezier_interpolate(Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), 0.5f), Vector2(0.5f, 0.75f));
	EXPECT_EQ(from.bezier_derivative(Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), 0.5f), Vector2(1.5f, 0));
}

TEST_F(Vector2Test, TextAndConversions) {
	EXPECT_EQ(math_str(String(Vector2(1, -0.5f))), "(1.0, -0.5)");
	EXPECT_EQ(math_str(String(Vector2(0.1f, 12345))), "(0.1, 12345.0)");
	EXPECT_EQ(math_str(String(Vector2i(-7, 0))), "(-7, 0)");
	EXPECT_EQ(Vector2i(Vector2(-1.7f, 2.7f)), Vector2i(-1, 2));
	// Not fixed by the contract, but defined: NaN gives 0, out of range saturates.
	EXPECT_EQ(Vector2i(Vector2(NaN, -1e20f)), Vector2i(0, INT32_MIN));
	EXPECT_EQ(Vector2(Vector2i(16777217, -3)), Vector2(16777216.0f, -3));
}

TEST_F(Vector2Test, OrderingIsLexicographic) {
	EXPECT_LT(Vector2(1, 9), Vector2(2, 0));
	EXPECT_LT(Vector2(1, 0), Vector2(1, 1));
	EXPECT_GE(Vector2(1, 1), Vector2(1, 1));
	EXPECT_LT(Vector2i(-1, 9), Vector2i(0, 0));
}

TEST_F(Vector2Test, IntegerVector) {
	const Vector2i big(46341, 46341);
	EXPECT_EQ(big.length_squared(), int64_t(2) * 46341 * 46341);
	EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_DOUBLE_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	EXPECT_EQ(Vector2i(5, -5).clamp(Vector2i(3, 3), Vector2i(1, 1)), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(5, -5).clampi(-2, 2), Vector2i(2, -2));
	// Snapping in double, then truncation toward zero.
	EXPECT_EQ(Vector2i(7, -7).snappedi(4), Vector2i(8, -8));
	EXPECT_EQ(Vector2i(-6, 5).snapped(Vector2i(4, 0)), Vector2i(-4, 5));
	EXPECT_EQ(Vector2i(1, 1).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(1, 1).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(-3, 0).sign(), Vector2i(-1, 0));
	EXPECT_EQ(Vector2i(-3, 4).abs(), Vector2i(3, 4));
	EXPECT_EQ(Vector2i(7, -7) / 2, Vector2i(3, -3));
	EXPECT_EQ(Vector2i(7, -7) % 2, Vector2i(1, -1));
	// Overflow wraps instead of being undefined.
	EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
}

} // namespace
