#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "math_report_recorder.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float PI = (float)Math_PI;

using QuaternionTest = MathReportTest;

const Vector3 Y_AXIS(0, 1, 0);

Quaternion about_y(float p_angle) {
	return Quaternion(Y_AXIS, p_angle);
}

std::string q_str(const Quaternion &p_q) {
	return math_str(String(p_q));
}

// The same rotation: q and -q both count.
void expect_same_rotation(const Quaternion &p_a, const Quaternion &p_b) {
	EXPECT_TRUE(p_a.is_equal_approx(p_b) || p_a.is_equal_approx(-p_b)) << q_str(p_a) << " vs " << q_str(p_b);
}

TEST_F(QuaternionTest, TextForm) {
	EXPECT_EQ(q_str(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(q_str(Quaternion(0.5f, -1.25f, 0, 2)), "(0.5, -1.25, 0, 2)");
}

TEST_F(QuaternionTest, NormalizeWarnsButDivides) {
	Quaternion q(0, 3, 0, 4);
	q.normalize();
	EXPECT_EQ(q, Quaternion(0, 0.6f, 0, 0.8f));
	EXPECT_TRUE(q.is_normalized());
	EXPECT_FALSE(Quaternion(0, 0, 0, 1.001f).is_normalized());
	EXPECT_TRUE(Quaternion(0, 0, 0, 1.0004f).is_normalized());

	Quaternion zero(0, 0, 0, 0);
	zero.normalize();
	EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.w));
	EXPECT_TRUE(std::isnan(Quaternion(INF, 0, 0, 1).normalized().x));
	EXPECT_TRUE(reports.empty());

	Quaternion inf(INF, 0, 0, 1);
	inf.normalize();
	EXPECT_TRUE(std::isnan(inf.x));
	EXPECT_EQ(inf.w, 0.0f);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "normalize");
	EXPECT_EQ(reports[0].error, "Quaternion cannot be normalized, the elements should be finite.");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(QuaternionTest, ProductInverseAndRotation) {
	const Quaternion a(Vector3(1, 2, 3).normalized(), 0.7f);
	const Quaternion b(Vector3(-2, 0, 1).normalized(), 1.9f);
	// The right operand is applied first, as with matrices.
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(Basis(a * b)[i].is_equal_approx((Basis(a) * Basis(b))[i]));
	}
	const Vector3 v(0.5f, -2, 1);
	EXPECT_TRUE((a * b).xform(v).is_equal_approx(a.xform(b.xform(v))));
	EXPECT_TRUE((a * a.inverse()).is_equal_approx(Quaternion()));
	EXPECT_TRUE(a.xform_inv(a.xform(v)).is_equal_approx(v));
	EXPECT_NEAR(about_y(0.3f).angle_to(about_y(1.0f)), 0.7f, 1e-5f);
	EXPECT_EQ(a.angle_to(-a), 0.0f);
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Quaternion(0, 0, 0, 2).inverse(), Quaternion());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "inverse");
	EXPECT_EQ(reports[0].error, "Condition \"!is_normalized()\" is true. Returning: Quaternion()");
	EXPECT_EQ(reports[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
}

TEST_F(QuaternionTest, AxisAngleLogAndExp) {
	const float h = std::sin(PI / 4);
	EXPECT_TRUE(Quaternion(Vector3(0, 0, 1), PI / 2).is_equal_approx(Quaternion(0, 0, h, std::cos(PI / 4))));
	const Quaternion q(Vector3(1, -2, 2).normalized(), 2.2f);
	EXPECT_TRUE(q.get_axis().is_equal_approx(Vector3(1, -2, 2).normalized()));
	EXPECT_NEAR(q.get_angle(), 2.2f, 1e-5f);

	EXPECT_EQ(Quaternion(0, 0, 0, 1.0000001f).get_angle(), 0.0f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1.0000001f).get_angle(), 6.2831855f);
	// Near the identity the vector part comes back unscaled.
	EXPECT_EQ(Quaternion(0.001f, 0, 0, 0.999995f).get_axis(), Vector3(0.001f, 0, 0));

	EXPECT_EQ(Quaternion(0, 0, 0, 0.3f).exp(), Quaternion());
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	const Quaternion samples[] = { q, about_y(0.3f), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), Quaternion(1, 0, 0, 0) };
	for (const Quaternion &s : samples) {
		SCOPED_TRACE(q_str(s));
		EXPECT_TRUE(s.log().exp().is_equal_approx(s)) << q_str(s.log().exp());
	}
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Quaternion(Vector3(0, 2, 0), 1.0f), Quaternion());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "Quaternion");
	EXPECT_EQ(reports[0].error, "Condition \"!p_axis.is_normalized()\" is true.");
	EXPECT_EQ(reports[0].message, "The axis Vector3 (0.0, 2.0, 0.0) must be normalized.");
}

TEST_F(QuaternionTest, EulerAngles) {
	EXPECT_EQ(Quaternion::from_euler(Vector3()), Quaternion());
	EXPECT_EQ(Quaternion::from_euler(Vector3(0, PI / 2, 0)), Quaternion(0, std::sin(PI / 4), 0, std::cos(PI / 4)));

	const Vector3 e(0.4f, -1.1f, 2.5f);
	const Quaternion q = Quaternion::from_euler(e);
	// Z first, then X, then Y: the YXZ order of the matrix.
	const Basis from_q(q);
	const Basis from_e = Basis::from_euler(e, EULER_ORDER_YXZ);
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(from_q[i].is_equal_approx(from_e[i]));
	}
	EXPECT_TRUE(q.get_euler(EULER_ORDER_YXZ).is_equal_approx(e));
	EXPECT_TRUE(q.get_euler(EULER_ORDER_ZYX).is_equal_approx(from_e.get_euler(EULER_ORDER_ZYX)));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Quaternion(0, 0, 0, 2).get_euler(EULER_ORDER_YXZ), Vector3(0, 0, 0));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_euler");
	EXPECT_EQ(reports[0].error, "Condition \"!is_normalized()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(reports[0].message, "The quaternion (0, 0, 0, 2) must be normalized.");
}

TEST_F(QuaternionTest, ShortestArc) {
	const Vector3 a(1, 2, 0);
	const Vector3 b(0, -1, 3);
	EXPECT_TRUE(Quaternion(a, b).xform(a.normalized()).is_equal_approx(b.normalized()));
	EXPECT_TRUE(Quaternion(a, b).is_normalized());
	// Opposite directions: a half turn about (1, 0, 0) x (0, 1, 0).
	EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(-1, 0, 0)), Quaternion(0, 0, 1, 0));
	EXPECT_EQ(Quaternion(Vector3(0, 0, 2), Vector3(0, 0, 7)), Quaternion());
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Quaternion(Vector3(0, 0, 0.000001f), Vector3(1, 0, 0)), Quaternion());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.");
	EXPECT_EQ(reports[0].message, "The vectors must not be zero.");
}

TEST_F(QuaternionTest, SlerpTakesTheShortPath) {
	const Quaternion from = about_y(0.2f);
	const Quaternion to = about_y(1.4f);
	EXPECT_TRUE(from.slerp(to, 0).is_equal_approx(from));
	EXPECT_TRUE(from.slerp(to, 1).is_equal_approx(to));
	EXPECT_TRUE(from.slerp(to, 0.5f).is_equal_approx(about_y(0.8f)));
	// Extrapolation follows the arc.
	EXPECT_TRUE(from.slerp(to, 2).is_equal_approx(about_y(2.6f)));

	// -far is the same rotation as far; the target is flipped and the turn
	// goes the short way, ending on the flipped target.
	const Quaternion far = about_y(3.0f);
	EXPECT_LT(Quaternion().dot(-far), 0.0f);
	EXPECT_TRUE(Quaternion().slerp(-far, 0.5f).is_equal_approx(about_y(1.5f)));
	EXPECT_TRUE(Quaternion().slerp(-far, 1).is_equal_approx(far));

	// q to -q: the linear branch gives q back.
	EXPECT_TRUE(from.slerp(-from, 0.3f).is_equal_approx(from));

	// Within the epsilon the weights are linear and nothing is renormalized.
	const float c = 0.999995f;
	const Quaternion near(std::sqrt(1 - c * c), 0, 0, c);
	const Quaternion linear = Quaternion().slerp(near, 0.5f);
	EXPECT_EQ(linear, Quaternion(0.5f * near.x, 0, 0, 0.5f + 0.5f * near.w));
	EXPECT_TRUE(reports.empty());
}

TEST_F(QuaternionTest, SlerpniKeepsTheSign) {
	const Quaternion q = about_y(1.0f);
	EXPECT_EQ(q.slerpni(-q, 0.4f), q);
	EXPECT_TRUE(Quaternion().slerpni(q, 0.5f).is_equal_approx(about_y(0.5f)));
	// Towards -q the turn goes the long way round.
	expect_same_rotation(Quaternion().slerpni(-q, 0.5f), about_y(0.5f - PI));
	EXPECT_TRUE(reports.empty());
}

TEST_F(QuaternionTest, InterpolationInputsAreChecked) {
	const Quaternion bad(0, 0, 0, 2);
	const Quaternion good = about_y(0.5f);
	struct Case {
		const char *function;
		Quaternion result;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "slerp", bad.slerp(good, 0.5f), "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The start quaternion (0, 0, 0, 2) must be normalized." },
		{ "slerp", good.slerp(bad, 0.5f), "Condition \"!p_to.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized." },
		{ "slerpni", good.slerpni(bad, 0.5f), "Condition \"!p_to.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized." },
		{ "spherical_cubic_interpolate", bad.spherical_cubic_interpolate(good, good, good, 0.5f), "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The start quaternion (0, 0, 0, 2) must be normalized." },
		{ "spherical_cubic_interpolate_in_time", good.spherical_cubic_interpolate_in_time(bad, good, good, 0.5f, 1, -1, 2), "Condition \"!p_b.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized." },
	};
	ASSERT_EQ(reports.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(cases[i].result, Quaternion());
		EXPECT_EQ(reports[i].function, cases[i].function);
		EXPECT_EQ(reports[i].error, cases[i].error);
		EXPECT_EQ(reports[i].message, cases[i].message);
	}

	// Only the first of two bad inputs is reported.
	reports.clear();
	EXPECT_EQ(bad.slerp(bad, 0.5f), Quaternion());
	EXPECT_EQ(reports.size(), 1u);
}

TEST_F(QuaternionTest, SphericalCubic) {
	const Quaternion pre = about_y(0.0f);
	const Quaternion a = about_y(0.5f);
	const Quaternion b = about_y(1.0f);
	const Quaternion post = about_y(1.5f);
	// Evenly spaced keys on one axis: the curve is the even turn between them.
	expect_same_rotation(a.spherical_cubic_interpolate(b, pre, post, 0), a);
	expect_same_rotation(a.spherical_cubic_interpolate(b, pre, post, 1), b);
	expect_same_rotation(a.spherical_cubic_interpolate(b, pre, post, 0.5f), about_y(0.75f));
	// Keys given with the other sign describe the same curve.
	expect_same_rotation(a.spherical_cubic_interpolate(-b, -pre, post, 0.5f), about_y(0.75f));
	expect_same_rotation(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.5f, 1, -1, 2), about_y(0.75f));
	// With all times zero the blend is halfway between the neighbours, whatever the weight.
	expect_same_rotation(a.spherical_cubic_interpolate_in_time(b, pre, post, 0.2f, 0, 0, 0), about_y(0.75f));
	// The neighbours are not checked: a scaled one is used as its rotation.
	expect_same_rotation(a.spherical_cubic_interpolate(b, Quaternion(0, 0, 0, 2), post, 0.5f), about_y(0.75f));
	EXPECT_TRUE(reports.empty());
}

} // namespace
