#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float HALF_PI = (float)(Math_PI / 2);

using Vector3Test = MathReportTest;

TEST_F(Vector3Test, NormalizeFallbacks) {
	EXPECT_TRUE(Vector3(0, 3, 4).normalized().is_equal_approx(Vector3(0, 0.6f, 0.8f)));
	EXPECT_EQ(Vector3().normalized(), Vector3());
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Vector3(1, NaN, 0).normalized(), Vector3());
	EXPECT_EQ(Vector3(0, 0, 0).direction_to(Vector3(-INF, 0, 0)), Vector3());
	EXPECT_EQ(Vector3::octahedron_decode(Vector2(NaN, 0.5f)), Vector3());
	ASSERT_EQ(reports.size(), 3u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "normalize");
		EXPECT_EQ(r.error, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
	}
}

TEST_F(Vector3Test, AxisIndexTies) {
	struct Case {
		Vector3 v;
		Vector3::Axis min_axis;
		Vector3::Axis max_axis;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 0), Vector3::AXIS_Z, Vector3::AXIS_X },
		{ Vector3(2, 2, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
		{ Vector3(1, 1, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
		{ Vector3(0, 1, 1), Vector3::AXIS_X, Vector3::AXIS_Y },
		{ Vector3(1, 0, 1), Vector3::AXIS_Y, Vector3::AXIS_X },
		{ Vector3(0, 1, 2), Vector3::AXIS_X, Vector3::AXIS_Z },
		{ Vector3(3, 2, 1), Vector3::AXIS_Z, Vector3::AXIS_X },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(math_str(String(c.v)));
		EXPECT_EQ(c.v.min_axis_index(), c.min_axis);
		EXPECT_EQ(c.v.max_axis_index(), c.max_axis);
		const Vector3i vi(c.v);
		EXPECT_EQ((int)vi.min_axis_index(), (int)c.min_axis);
		EXPECT_EQ((int)vi.max_axis_index(), (int)c.max_axis);
	}
}

TEST_F(Vector3Test, ProductsAndAngles) {
	EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(0, -1, 0)), HALF_PI);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), HALF_PI);
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -HALF_PI);
	const Vector3 inv = Vector3(2, 4, 0).inverse();
	EXPECT_EQ(inv.x, 0.5f);
	EXPECT_EQ(inv.y, 0.25f);
	EXPECT_TRUE(std::isinf(inv.z));
}

TEST_F(Vector3Test, Rotation) {
	EXPECT_TRUE(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), HALF_PI).is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(Vector3(0, 0, 1).rotated(Vector3(1, 0, 0), HALF_PI).is_equal_approx(Vector3(0, -1, 0)));
	Vector3 v(0, 1, 0);
	v.rotate(Vector3(0, 1, 0), 1.0f);
	EXPECT_TRUE(v.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Vector3(1, 2, 3).rotated(Vector3(0, 0, 2), HALF_PI), Vector3(1, 2, 3));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "set_axis_angle");
	EXPECT_EQ(reports[0].error, "Condition \"!p_axis.is_normalized()\" is true.");
	EXPECT_EQ(reports[0].message, "The axis Vector3 (0.0, 0.0, 2.0) must be normalized.");
}

TEST_F(Vector3Test, Slerp) {
	// Opposite vectors have no rotation axis: linear, through the origin.
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0));
	EXPECT_EQ(Vector3().slerp(Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0));
	const float c = (float)(1.5 * Math_SQRT12);
	EXPECT_TRUE(Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f).is_equal_approx(Vector3(c, c, 0)));
	EXPECT_TRUE(Vector3(1, 0, 0).slerp(Vector3(0, 0, 1), 1.0f).is_equal_approx(Vector3(0, 0, 1)));
}

TEST_F(Vector3Test, SlideReflectBounce) {
	const Vector3 v(1, -1, 2);
	const Vector3 n(0, 1, 0);
	EXPECT_EQ(v.slide(n), Vector3(1, 0, 2));
	EXPECT_EQ(v.reflect(n), Vector3(-1, -1, -2));
	EXPECT_EQ(v.bounce(n), Vector3(1, 1, 2));
	EXPECT_TRUE(reports.empty());

	const Vector3 b = v.bounce(Vector3(0, 2, 0));
	EXPECT_EQ(b, Vector3());
	EXPECT_TRUE(std::signbit(b.x) && std::signbit(b.y) && std::signbit(b.z));
	EXPECT_EQ(v.slide(Vector3(0, 2, 0)), Vector3());
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].function, "reflect");
	EXPECT_EQ(reports[1].function, "slide");
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector3()");
		EXPECT_EQ(r.message, "The normal Vector3 (0.0, 2.0, 0.0) must be normalized.");
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
}

TEST_F(Vector3Test, Octahedral) {
	EXPECT_EQ(Vector3(0, 0, 1).octahedron_encode(), Vector2(0.5f, 0.5f));
	EXPECT_EQ(Vector3(0, 0, -1).octahedron_encode(), Vector2(1, 1));
	EXPECT_EQ(Vector3::octahedron_decode(Vector2(1, 1)), Vector3(0, 0, -1));

	const Vector3 samples[] = {
		Vector3(0.6f, 0, -0.8f),
		Vector3(-0.48f, 0.6f, 0.64f),
		Vector3(0, -1, 0),
		Vector3(-0.36f, -0.48f, -0.8f),
	};
	for (const Vector3 &s : samples) {
		SCOPED_TRACE(math_str(String(s)));
		const Vector2 e = s.octahedron_encode();
		EXPECT_TRUE(e.x >= 0 && e.x <= 1 && e.y >= 0 && e.y <= 1);
		const Vector3 d = Vector3::octahedron_decode(e);
		EXPECT_NEAR(d.x, s.x, 1e-5);
		EXPECT_NEAR(d.y, s.y, 1e-5);
		EXPECT_NEAR(d.z, s.z, 1e-5);

		for (float sign : { 1.0f, -1.0f, 0.0f, NaN }) {
			const Vector2 t = s.octahedron_tangent_encode(sign);
			const bool positive = sign >= 0;
			EXPECT_EQ(t.y > 0.5f, positive);
			EXPECT_NE(t.y, 0.5f);
			float decoded_sign = 0;
			const Vector3 td = Vector3::octahedron_tangent_decode(t, &decoded_sign);
			EXPECT_EQ(decoded_sign, positive ? 1.0f : -1.0f);
			EXPECT_NEAR(td.x, s.x, 1e-3);
			EXPECT_NEAR(td.z, s.z, 1e-3);
		}
	}
	// The zero vector is not guarded.
	EXPECT_TRUE(std::isnan(Vector3().octahedron_encode().x));
}

TEST_F(Vector3Test, SnappingAndModulo) {
	Vector3 v(7.3f, -2.5f, 1.2f);
	v.snap(Vector3(0.5f, 1, 0));
	EXPECT_EQ(v, Vector3(7.5f, -2, 1.2f));
	v.snapf(2);
	EXPECT_EQ(v, Vector3(8, -2, 2));
	EXPECT_EQ(Vector3(-1.5f, 1.5f, -2).posmod(1), Vector3(0.5f, 0.5f, 0));
	EXPECT_FALSE(std::signbit(Vector3(-2, 0, 0).posmod(1).x));
	EXPECT_EQ(Vector3(1.5f, 3, -3).posmodv(Vector3(-1, 2, 2)), Vector3(-0.5f, 1, 1));
}

TEST_F(Vector3Test, LengthControlAndInterpolation) {
	EXPECT_EQ(Vector3(0, 3, 4).limit_length(5), Vector3(0, 3, 4));
	EXPECT_TRUE(Vector3(0, 3, 4).limit_length(2.5f).is_equal_approx(Vector3(0, 1.5f, 2)));
	EXPECT_EQ(Vector3(1, 1, 1).move_toward(Vector3(1, 1, 1.000009f), 0), Vector3(1, 1, 1.000009f));
	EXPECT_TRUE(Vector3().move_toward(Vector3(0, 0, 10), 4).is_equal_approx(Vector3(0, 0, 4)));
	EXPECT_EQ(Vector3(0, 0, 0).bezier_interpolate(Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), 0.5f), Vector3(0.5f, 0.75f, 0));
	EXPECT_EQ(Vector3(1, 2, 3).cubic_interpolate(Vector3(4, 5, 6), Vector3(), Vector3(), 1), Vector3(4, 5, 6));
	EXPECT_EQ(Vector3(1, 2, 3).cubic_interpolate_in_time(Vector3(3, 4, 5), Vector3(), Vector3(), 0.9f, 0, -1, 1), Vector3(2, 3, 4));
	EXPECT_FALSE(Vector3(1, 0.0317f, 0).is_normalized());
	EXPECT_TRUE(Vector3(1, 0.0316f, 0).is_normalized());
}

TEST_F(Vector3Test, TextAndConversions) {
	EXPECT_EQ(math_str(String(Vector3(1.5f, -2, 0))), "(1.5, -2.0, 0.0)");
	EXPECT_EQ(math_str(String(Vector3i(1, -2, 0))), "(1, -2, 0)");
	EXPECT_EQ(Vector3i(Vector3(-1.7f, 2.7f, -0.5f)), Vector3i(-1, 2, 0));
	EXPECT_EQ(Vector3(Vector3i(-1, 2, 3)), Vector3(-1, 2, 3));
}

TEST_F(Vector3Test, IntegerVector) {
	EXPECT_EQ(Vector3i(46341, -46341, 46341).length_squared(), int64_t(3) * 46341 * 46341);
	EXPECT_DOUBLE_EQ(Vector3i(2, 3, 6).length(), 7.0);
	EXPECT_EQ(Vector3i(5, -6, 9).snappedi(4), Vector3i(4, -4, 8));
	EXPECT_EQ(Vector3i(5, -5, 0).clampi(-2, 2), Vector3i(2, -2, 0));
	EXPECT_EQ(Vector3i(3, 2, 1).clamp(Vector3i(4, 0, 2), Vector3i(0, 1, 3)), Vector3i(4, 1, 2));
	EXPECT_EQ(Vector3i(7, -7, 8) % 3, Vector3i(1, -1, 2));
	EXPECT_LT(Vector3i(1, 2, 3), Vector3i(1, 2, 4));
	EXPECT_LT(Vector3(1, 2, 9), Vector3(1, 3, 0));
}

} // namespace
