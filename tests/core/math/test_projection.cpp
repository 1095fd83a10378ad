#include "core/math/projection.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

using ProjectionTest = MathReportTest;

::testing::AssertionResult approx(const Projection &p_a, const Projection &p_b) {
	for (int i = 0; i < 4; i++) {
		if (!p_a[i].is_equal_approx(p_b[i])) {
			return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult approx(const Vector3 &p_a, const Vector3 &p_b) {
	if (p_a.is_equal_approx(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
}

::testing::AssertionResult approx(const Plane &p_a, const Plane &p_b) {
	if (p_a.normal.is_equal_approx(p_b.normal) && std::abs(p_a.d - p_b.d) < 1e-4f) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
}

// Normalised device depth of a view-space point.
float ndc_depth(const Projection &p_proj, float p_view_z) {
	const Vector4 clip = p_proj.xform(Vector4(0, 0, p_view_z, 1));
	return clip.z / clip.w;
}

float ndc_x(const Projection &p_proj, const Vector3 &p_view) {
	const Vector4 clip = p_proj.xform(Vector4(p_view.x, p_view.y, p_view.z, 1));
	return clip.x / clip.w;
}

// A well-conditioned matrix with no zero elements.
const Projection general(Vector4(2, 1, -1, 0.5f), Vector4(0.25f, 3, 1, -2), Vector4(1, -1, 4, 1), Vector4(-3, 0.5f, 2, 5));

TEST_F(ProjectionTest, LayoutProductsAndText) {
	static_assert(sizeof(Projection) == 64);
	const Projection id;
	EXPECT_EQ(id, Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	EXPECT_EQ(math_str(String(id)), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(math_str(String(general)), "[X: (2.0, 1.0, -1.0, 0.5), Y: (0.25, 3.0, 1.0, -2.0), Z: (1.0, -1.0, 4.0, 1.0), W: (-3.0, 0.5, 2.0, 5.0)]");

	// Columns scaled by the components and summed; the transpose dots them.
	const Vector4 v(1, 2, -1, 0.5f);
	EXPECT_EQ(general.xform(v), Vector4(0, 8.25f, -2, -2));
	EXPECT_EQ(general * v, general.xform(v));
	EXPECT_EQ(general.xform_transposed(v), Vector4(5.25f, 4.25f, -4.5f, -1.5f));
	const Projection scale = Projection(Vector4(2, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 2, 0), Vector4(0, 0, 0, 1));
	EXPECT_EQ(scale.xform_plane(Plane(0, 1, 0, 3)), Plane(0, 2, 0, 3));

	// The product applies the right operand first.
	const Projection other(Vector4(1, 0, 2, 0), Vector4(0, 1, 0, 3), Vector4(1, 1, 1, 1), Vector4(0, -1, 0, 2));
	EXPECT_TRUE((general * other).xform(v).is_equal_approx(general.xform(other.xform(v))));
	EXPECT_FALSE((other * general).xform(v).is_equal_approx(general.xform(other.xform(v))));
}

TEST_F(ProjectionTest, ConversionWithTransform3D) {
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	const Projection p(t);
	EXPECT_EQ(p, Projection(Vector4(1, 4, 7, 0), Vector4(2, 5, 8, 0), Vector4(3, 6, 9, 0), Vector4(10, 11, 12, 1)));
	EXPECT_EQ(Transform3D(p), t);
	const Vector4 mapped = p.xform(Vector4(1, -2, 3, 1));
	EXPECT_EQ(Vector3(mapped.x, mapped.y, mapped.z), t.xform(Vector3(1, -2, 3)));
	// The bottom row is dropped on the way back.
	EXPECT_EQ(Transform3D(general), Transform3D(2, 0.25f, 1, 1, 3, -1, -1, 1, 4, -3, 0.5f, 2));
}

TEST_F(ProjectionTest, Perspective) {
	const Projection p = Projection::create_perspective(90, 1, 0.05f, 4000, false);
	EXPECT_FLOAT_EQ(p[0][0], 1.0f);
	EXPECT_FLOAT_EQ(p[1][1], 1.0f);
	EXPECT_EQ(p[2][3], -1.0f);
	EXPECT_EQ(p[3][3], 0.0f);
	EXPECT_EQ(p[0][1], 0.0f);
	EXPECT_EQ(p[3][0], 0.0f);
	EXPECT_NEAR(p.get_z_near(), 0.05f, 1e-6f);
	// The far distance comes from a difference of nearly equal elements.
	EXPECT_NEAR(p.get_z_far(), 4000.0f, 10.0f);
	EXPECT_FLOAT_EQ(p.get_fov(), 90.0f);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_NEAR(ndc_depth(p, -0.05f), -1.0f, 1e-5f);
	EXPECT_NEAR(ndc_depth(p, -4000.0f), 1.0f, 1e-5f);

	// A 90 degree vertical angle at aspect 2.
	const Projection wide = Projection::create_perspective(90, 2, 1, 10);
	EXPECT_FLOAT_EQ(wide.get_aspect(), 2.0f);
	EXPECT_TRUE(wide.get_viewport_half_extents().is_equal_approx(Vector2(2, 1)));
	EXPECT_TRUE(wide.get_far_plane_half_extents().is_equal_approx(Vector2(20, 10)));
	EXPECT_FLOAT_EQ(wide.get_lod_multiplier(), 4.0f);

	// With flip_fov the angle is horizontal.
	const Projection flipped = Projection::create_perspective(60, 2, 1, 100, true);
	EXPECT_NEAR(flipped.get_fov(), 60.0f, 1e-4f);
	EXPECT_FLOAT_EQ(flipped.get_aspect(), 2.0f);
	EXPECT_NEAR(Projection::create_perspective(60, 2, 1, 100, false).get_fov(), 2 * std::atan(2 * std::tan(30 * Math_PI / 180)) * 180 / Math_PI, 1e-4);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, DegeneratePerspectiveIsRefusedSilently) {
	struct Case {
		float fovy, aspect, z_near, z_far;
	};
	const Case cases[] = {
		{ 70, 1.5f, 3, 3 }, // No depth range.
		{ 70, 0, 0.1f, 100 }, // No aspect.
		{ 0, 1.5f, 0.1f, 100 }, // No angle.
	};
	for (const Case &c : cases) {
		Projection p = general;
		p.set_perspective(c.fovy, c.aspect, c.z_near, c.z_far);
		EXPECT_EQ(p, general) << c.fovy << " " << c.aspect << " " << c.z_near;
		EXPECT_EQ(Projection::create_perspective(c.fovy, c.aspect, c.z_near, c.z_far), Projection());
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, Frustum) {
	const Projection f = Projection::create_frustum(-1, 3, -2, 1, 1, 10);
	EXPECT_EQ(f, Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 2.0f / 3.0f, 0, 0), Vector4(0.5f, -1.0f / 3.0f, -11.0f / 9.0f, -1), Vector4(0, 0, -20.0f / 9.0f, 0)));
	EXPECT_NEAR(f.get_z_near(), 1.0f, 1e-6f);
	EXPECT_NEAR(f.get_z_far(), 10.0f, 1e-5f);
	// Off centre: 45 degrees to the left edge, atan(3) to the right one.
	EXPECT_NEAR(f.get_fov(), 45.0 + std::atan(3.0) * 180 / Math_PI, 1e-4);
	EXPECT_NEAR(ndc_x(f, Vector3(-1, 0, -1)), -1.0f, 1e-6f);
	EXPECT_NEAR(ndc_x(f, Vector3(6, 0, -2)), 1.0f, 1e-6f);

	// The size form: the width is size * aspect unless flip_fov, centred on the offset.
	EXPECT_EQ(Projection::create_frustum_aspect(2, 2, Vector2(0.5f, 0), 1, 10, false), Projection::create_frustum(-1.5f, 2.5f, -1, 1, 1, 10));
	EXPECT_EQ(Projection::create_frustum_aspect(2, 2, Vector2(0.5f, 0), 1, 10, true), Projection::create_frustum(-0.5f, 1.5f, -0.5f, 0.5f, 1, 10));
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, FrustumChecksReportTheFirstFailure) {
	struct Case {
		float left, right, bottom, top, near, far;
		const char *error;
	};
	const Case cases[] = {
		{ 1, -1, -1, 1, 1, 10, "Condition \"p_right <= p_left\" is true." },
		{ 1, 1, 1, -1, 10, 1, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, 1, 10, 1, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 1, 1, "Condition \"p_far <= p_near\" is true." },
	};
	for (const Case &c : cases) {
		reports.clear();
		EXPECT_EQ(Projection::create_frustum(c.left, c.right, c.bottom, c.top, c.near, c.far), Projection());
		Projection p = general;
		p.set_frustum(c.left, c.right, c.bottom, c.top, c.near, c.far);
		EXPECT_EQ(p, general);
		ASSERT_EQ(reports.size(), 2u);
		EXPECT_EQ(reports[0].function, "set_frustum");
		EXPECT_EQ(reports[0].error, c.error);
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
	}
	// The comparisons let NaN bounds through.
	reports.clear();
	Projection p = Projection::create_frustum(NaN, 1, -1, 1, 1, 10);
	EXPECT_TRUE(reports.empty());
	EXPECT_TRUE(Math::is_nan(p[0][0]));
}

TEST_F(ProjectionTest, Orthogonal) {
	const Projection o = Projection::create_orthogonal(-10, 10, -5, 5, 0, 100);
	EXPECT_EQ(o, Projection(Vector4(0.1f, 0, 0, 0), Vector4(0, 0.2f, 0, 0), Vector4(0, 0, -0.02f, 0), Vector4(0, 0, -1, 1)));
	EXPECT_EQ(o.get_pixels_per_meter(1920), 96);
	EXPECT_EQ(o.get_z_near(), 0.0f);
	EXPECT_FLOAT_EQ(o.get_z_far(), 100.0f);
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_TRUE(o.get_viewport_half_extents().is_equal_approx(Vector2(10, 5)));
	EXPECT_NEAR(ndc_depth(o, 0), -1.0f, 1e-6f);
	EXPECT_NEAR(ndc_depth(o, -100), 1.0f, 1e-6f);

	EXPECT_EQ(Projection::create_orthogonal_aspect(4, 2, 1, 5, false), Projection::create_orthogonal(-4, 4, -2, 2, 1, 5));
	EXPECT_EQ(Projection::create_orthogonal_aspect(4, 2, 1, 5, true), Projection::create_orthogonal(-2, 2, -1, 1, 1, 5));

	// Not checked: equal bounds give infinities.
	const Projection flat = Projection::create_orthogonal(1, 1, -1, 1, 0, 1);
	EXPECT_TRUE(std::isinf(flat[0][0]));
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, StereoEyesConvergeAtTheConvergenceDistance) {
	const float convergence = 5;
	const Projection left = Projection::create_perspective_hmd(80, 1.25f, 0.1f, 100, false, 1, 0.065f, convergence);
	const Projection right = Projection::create_perspective_hmd(80, 1.25f, 0.1f, 100, false, 2, 0.065f, convergence);
	const Projection mono = Projection::create_perspective_hmd(80, 1.25f, 0.1f, 100, false, 0, 0.065f, convergence);
	EXPECT_TRUE(approx(mono, Projection::create_perspective(80, 1.25f, 0.1f, 100)));

	// The same point on the convergence plane lands on the same spot for both eyes.
	for (const float x : { -1.0f, 0.0f, 2.5f }) {
		const Vector3 point(x, 0.5f, -convergence);
		EXPECT_NEAR(ndc_x(left, point), ndc_x(right, point), 1e-5f) << x;
	}
	EXPECT_NEAR(ndc_x(left, Vector3(0, 0, -convergence)), 0.0f, 1e-6f);
	// Beyond it the left eye sees the point to the left, the right eye to the right.
	const Vector3 far_point(0, 0, -4 * convergence);
	EXPECT_LT(ndc_x(left, far_point), -0.001f);
	EXPECT_NEAR(ndc_x(left, far_point), -ndc_x(right, far_point), 1e-6f);
	EXPECT_NEAR(left.get_z_near(), 0.1f, 1e-6f);

	// The frustum's checks apply.
	EXPECT_EQ(Projection::create_perspective_hmd(80, 1.25f, 10, 1, false, 0, 0.065f, convergence), Projection());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_far <= p_near\" is true.");
}

TEST_F(ProjectionTest, ForHmd) {
	// Lens at 0.05 from a 0.14 wide display, eyes 0.06 apart: at unit
	// distance 0.6 towards the nose, 0.8 outwards, 0.7 up and down.
	const float n = 0.1f;
	const Projection left = Projection::create_for_hmd(1, 1, 0.06f, 0.14f, 0.05f, 1, n, 50);
	const Projection right = Projection::create_for_hmd(2, 1, 0.06f, 0.14f, 0.05f, 1, n, 50);
	EXPECT_TRUE(approx(left, Projection::create_frustum(-0.8f * n, 0.6f * n, -0.7f * n, 0.7f * n, n, 50)));
	EXPECT_TRUE(approx(right, Projection::create_frustum(-0.6f * n, 0.8f * n, -0.7f * n, 0.7f * n, n, 50)));

	// Oversampling 2 widens each side by half the total width; aspect 2 halves the height.
	const Projection over = Projection::create_for_hmd(1, 2, 0.06f, 0.14f, 0.05f, 2, n, 50);
	EXPECT_TRUE(approx(over, Projection::create_frustum(-1.5f * n, 1.3f * n, -0.7f * n, 0.7f * n, n, 50)));

	EXPECT_EQ(Projection::create_for_hmd(0, 1, 0.06f, 0.14f, 0.05f, 1, n, 50), Projection());
	Projection unchanged = general;
	unchanged.set_for_hmd(3, 1, 0.06f, 0.14f, 0.05f, 1, n, 50);
	EXPECT_EQ(unchanged, general);
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, DepthCorrection) {
	struct Case {
		bool flip_y, reverse_z, remap_z;
		float y, a, b;
	};
	const Case cases[] = {
		{ false, false, false, 1, 1, 0 },
		{ true, true, false, -1, -1, 0 },
		{ false, false, true, 1, 0.5f, 0.5f },
		{ true, true, true, -1, -0.5f, 0.5f },
	};
	for (const Case &c : cases) {
		Projection p = general;
		p.set_depth_correction(c.flip_y, c.reverse_z, c.remap_z);
		EXPECT_EQ(p, Projection(Vector4(1, 0, 0, 0), Vector4(0, c.y, 0, 0), Vector4(0, 0, c.a, 0), Vector4(0, 0, c.b, 1))) << c.reverse_z << c.remap_z;
	}
	const Projection dc = Projection::create_depth_correction(true);
	EXPECT_EQ(dc, Projection(Vector4(1, 0, 0, 0), Vector4(0, -1, 0, 0), Vector4(0, 0, -0.5f, 0), Vector4(0, 0, 0.5f, 1)));
	// Near (-1) goes to 1, far (1) to 0.
	EXPECT_EQ(dc.xform(Vector4(0, 0, -1, 1)).z, 1.0f);
	EXPECT_EQ(dc.xform(Vector4(0, 0, 1, 1)).z, 0.0f);
	EXPECT_EQ(Projection::create_depth_correction(false)[1][1], 1.0f);
}

TEST_F(ProjectionTest, FixedMatrices) {
	Projection p = general;
	p.set_light_bias();
	EXPECT_EQ(p, Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.5f, 0, 0), Vector4(0, 0, 0.5f, 0), Vector4(0.5f, 0.5f, 0.5f, 1)));
	EXPECT_EQ(p.xform(Vector4(-1, 1, -1, 1)), Vector4(0, 1, 0, 1));

	EXPECT_EQ(Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.5f, 0.25f)), Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.25f, 0, 0), Vector4(0, 0, 1, 0), Vector4(0.25f, 0.5f, 0, 1)));

	// The box maps onto -1..1 on every axis, z included and not flipped.
	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(-1, 2, 4), Vector3(4, 2, 8)));
	EXPECT_EQ(fit, Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0.25f, 0), Vector4(-0.5f, -3, -2, 1)));
	EXPECT_EQ(fit.xform(Vector4(-1, 2, 4, 1)), Vector4(-1, -1, -1, 1));
	EXPECT_EQ(fit.xform(Vector4(3, 4, 12, 1)), Vector4(1, 1, 1, 1));

	p.set_scale(Vector3(2, 3, 4));
	EXPECT_EQ(p, Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(0, 0, 0, 1)));
	p.set_zero();
	EXPECT_EQ(p, Projection(Vector4(), Vector4(), Vector4(), Vector4()));
	p.set_identity();
	EXPECT_EQ(p, Projection());
}

TEST_F(ProjectionTest, Modifiers) {
	const Projection p = Projection::create_perspective(70, 1.5f, 0.05f, 400);
	const Projection adjusted = p.perspective_znear_adjusted(2);
	EXPECT_TRUE(approx(adjusted, Projection::create_perspective(70, 1.5f, 2, 400)));
	EXPECT_NEAR(adjusted.get_z_near(), 2.0f, 1e-4f);
	EXPECT_NEAR(adjusted.get_z_far(), 400.0f, 0.1f);
	Projection in_place = p;
	in_place.adjust_perspective_znear(2);
	EXPECT_EQ(in_place, adjusted);

	const Projection jittered = p.jitter_offseted(Vector2(0.25f, -0.5f));
	EXPECT_EQ(jittered, Projection(p[0], p[1], p[2], p[3] + Vector4(0.25f, -0.5f, 0, 0)));
	in_place = p;
	in_place.add_jitter_offset(Vector2(0.25f, -0.5f));
	EXPECT_EQ(in_place, jittered);

	EXPECT_EQ(general.flipped_y(), Projection(general[0], -general[1], general[2], general[3]));
	in_place = general;
	in_place.flip_y();
	EXPECT_EQ(in_place, general.flipped_y());
}

TEST_F(ProjectionTest, Determinant) {
	EXPECT_EQ(Projection().determinant(), 1.0f);
	EXPECT_EQ(Projection::create_depth_correction(true).determinant(), 0.5f);

	// Permutation matrices: the sign of each row order.
	struct Case {
		int rows[4];
		float det;
	};
	const Case cases[] = {
		{ { 3, 2, 1, 0 }, 1 },
		{ { 1, 0, 2, 3 }, -1 },
		{ { 1, 2, 0, 3 }, 1 },
		{ { 1, 2, 3, 0 }, -1 },
		{ { 0, 3, 2, 1 }, -1 },
	};
	for (const Case &c : cases) {
		Projection m;
		m.set_zero();
		for (int col = 0; col < 4; col++) {
			m[col][c.rows[col]] = 2;
		}
		EXPECT_EQ(m.determinant(), 16 * c.det) << c.rows[0] << c.rows[1] << c.rows[2] << c.rows[3];
	}

	// Against a double-precision cofactor expansion.
	double a[4][4];
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			a[r][c] = general[c][r];
		}
	}
	double expected = 0;
	for (int c0 = 0; c0 < 4; c0++) {
		double minor3[3][3];
		for (int r = 1; r < 4; r++) {
			int k = 0;
			for (int c = 0; c < 4; c++) {
				if (c != c0) {
					minor3[r - 1][k++] = a[r][c];
				}
			}
		}
		const double m = minor3[0][0] * (minor3[1][1] * minor3[2][2] - minor3[1][2] * minor3[2][1]) - minor3[0][1] * (minor3[1][0] * minor3[2][2] - minor3[1][2] * minor3[2][0]) + minor3[0][2] * (minor3[1][0] * minor3[2][1] - minor3[1][1] * minor3[2][0]);
		expected += ((c0 & 1) ? -1 : 1) * a[0][c0] * m;
	}
	EXPECT_NEAR(general.determinant(), expected, 1e-3);
	EXPECT_NEAR(general.inverse().determinant() * general.determinant(), 1.0f, 1e-5f);
}

TEST_F(ProjectionTest, Inverse) {
	EXPECT_EQ(Projection().inverse(), Projection());
	EXPECT_TRUE(approx(general * general.inverse(), Projection()));
	EXPECT_TRUE(approx(general.inverse() * general, Projection()));

	// Powers of two invert exactly; a zero first pivot needs a row swap.
	const Projection diag(Vector4(2, 0, 0, 0), Vector4(0, 4, 0, 0), Vector4(0, 0, 8, 0), Vector4(0, 0, 0, 0.5f));
	EXPECT_EQ(diag.inverse(), Projection(Vector4(0.5f, 0, 0, 0), Vector4(0, 0.25f, 0, 0), Vector4(0, 0, 0.125f, 0), Vector4(0, 0, 0, 2)));
	const Projection perm(Vector4(0, 0, 1, 0), Vector4(1, 0, 0, 0), Vector4(0, 0, 0, 1), Vector4(0, 1, 0, 0));
	EXPECT_EQ(perm.inverse(), Projection(Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0), Vector4(0, 0, 1, 0)));

	// Unprojecting a clip-space point gives back the view-space point.
	const Projection p = Projection::create_perspective(75, 1.6f, 0.5f, 200);
	const Vector4 clip = p.xform(Vector4(1, -2, -7, 1));
	const Vector4 back = p.inverse().xform(clip);
	EXPECT_TRUE(Vector3(back.x / back.w, back.y / back.w, back.z / back.w).is_equal_approx(Vector3(1, -2, -7)));

	Projection in_place = general;
	in_place.invert();
	EXPECT_EQ(in_place, general.inverse());
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, SingularInverseIsReportedAndLeavesTheMatrix) {
	// Zeroing column k leaves no pivot at step k.
	const char *const errors[4] = {
		"Condition \"0.0 == r0[0]\" is true.",
		"Condition \"0.0 == r1[1]\" is true.",
		"Condition \"0.0 == r2[2]\" is true.",
		"Condition \"0.0 == r3[3]\" is true.",
	};
	for (int k = 0; k < 4; k++) {
		reports.clear();
		Projection m = general;
		m[k] = Vector4();
		const Projection before = m;
		m.invert();
		EXPECT_TRUE(m.is_same(before));
		EXPECT_EQ(m.inverse(), before);
		ASSERT_EQ(reports.size(), 2u);
		EXPECT_EQ(reports[0].function, "invert");
		EXPECT_EQ(reports[0].error, errors[k]);
		EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
	}
}

TEST_F(ProjectionTest, ProjectionPlanes) {
	const Projection p = Projection::create_perspective(90, 1, 1, 10);
	const float h = (float)Math_SQRT12;
	struct Case {
		Projection::Planes plane;
		Plane expected;
	};
	const Case cases[] = {
		{ Projection::PLANE_NEAR, Plane(0, 0, 1, -1) },
		{ Projection::PLANE_FAR, Plane(0, 0, -1, 10) },
		{ Projection::PLANE_LEFT, Plane(-h, 0, h, 0) },
		{ Projection::PLANE_TOP, Plane(0, h, h, 0) },
		{ Projection::PLANE_RIGHT, Plane(h, 0, h, 0) },
		{ Projection::PLANE_BOTTOM, Plane(0, -h, h, 0) },
	};
	const Transform3D moved(Basis(Vector3(0, 1, 0), 0.5f).scaled(Vector3(1, 2, 0.5f)), Vector3(3, -1, 2));
	const Vector<Plane> local = p.get_projection_planes(Transform3D());
	const Vector<Plane> world = p.get_projection_planes(moved);
	ASSERT_EQ(local.size(), 6);
	ASSERT_EQ(world.size(), 6);
	for (const Case &c : cases) {
		EXPECT_TRUE(approx(p.get_projection_plane(c.plane), c.expected)) << c.plane;
		EXPECT_TRUE(approx(local[c.plane], c.expected)) << c.plane;
		EXPECT_TRUE(world[c.plane].normal.is_normalized()) << c.plane;
	}
	EXPECT_EQ(p.get_projection_plane(Projection::Planes(6)), Plane());

	// Frustum corners moved into world space lie on the moved planes: each
	// corner on the far or near plane and on one side and one cap plane.
	Vector3 corners[8];
	ASSERT_TRUE(p.get_endpoints(moved, corners));
	const int on[8][3] = {
		{ 1, 2, 3 }, { 1, 2, 5 }, { 1, 4, 3 }, { 1, 4, 5 },
		{ 0, 2, 3 }, { 0, 2, 5 }, { 0, 4, 3 }, { 0, 4, 5 }
	};
	for (int i = 0; i < 8; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(world[on[i][j]].distance_to(corners[i]), 0.0f, 1e-4f) << i << " " << on[i][j];
		}
		for (int j = 0; j < 6; j++) {
			EXPECT_LE(world[j].distance_to(corners[i]), 1e-4f) << i << " " << j;
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, Endpoints) {
	const Projection o = Projection::create_orthogonal(-1, 1, -1, 1, 1, 3);
	Vector3 corners[8];
	ASSERT_TRUE(o.get_endpoints(Transform3D(), corners));
	const Vector3 expected[8] = {
		Vector3(-1, 1, -3), Vector3(-1, -1, -3), Vector3(1, 1, -3), Vector3(1, -1, -3),
		Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(approx(corners[i], expected[i])) << i;
	}
	const Transform3D moved(Basis::from_scale(Vector3(2, 1, 1)), Vector3(10, 0, 0));
	ASSERT_TRUE(o.get_endpoints(moved, corners));
	EXPECT_TRUE(approx(corners[0], Vector3(8, 1, -3)));
	EXPECT_TRUE(approx(corners[7], Vector3(12, -1, -1)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(ProjectionTest, EndpointsWithoutACommonPointStopThere) {
	// Rows (1,0,0,0), (0,1,0,0), (0,0,1,0), (0,0,-1,0): the far, side and
	// cap planes meet at the origin, the near plane is degenerate.
	const Projection m(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, -1), Vector4(0, 0, 0, 0));
	const Vector3 unset(99, 99, 99);
	Vector3 corners[8];
	for (Vector3 &c : corners) {
		c = unset;
	}
	EXPECT_FALSE(m.get_endpoints(Transform3D(Basis(), Vector3(1, 2, 3)), corners));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_endpoints");
	EXPECT_EQ(reports[0].error, "Condition \"!res\" is true. Returning: false");
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(approx(corners[i], Vector3(1, 2, 3))) << i;
	}
	for (int i = 4; i < 8; i++) {
		EXPECT_EQ(corners[i], unset) << i;
	}
}

TEST_F(ProjectionTest, IsSame) {
	Projection a = general;
	a[2][1] = NaN;
	const Projection b = a;
	EXPECT_TRUE(a.is_same(b));
	EXPECT_NE(a, b);
	Projection c = a;
	c[0][0] = -2;
	EXPECT_FALSE(a.is_same(c));
}

} // namespace
