#include "core/math/transform_3d.h"

#include "core/math/quaternion.h"

#include "math_report_recorder.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace {

constexpr float PI = (float)Math_PI;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

using Transform3DTest = MathReportTest;

::testing::AssertionResult approx(const Transform3D &p_a, const Transform3D &p_b) {
	if (p_a.is_equal_approx(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
}

::testing::AssertionResult approx(const Vector3 &p_a, const Vector3 &p_b) {
	if (p_a.is_equal_approx(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
}

// A transform with rotation, non-uniform scale and a shear-free origin.
Transform3D sample() {
	Basis b(Vector3(1, 2, 3).normalized(), 0.7f);
	b.scale_local(Vector3(2, 0.5f, 3));
	return Transform3D(b, Vector3(4, -5, 6));
}

TEST_F(Transform3DTest, LayoutMappingAndText) {
	static_assert(sizeof(Transform3D) == 48);
	static_assert(offsetof(Transform3D, origin) == 36);
	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	float raw[12];
	std::memcpy(raw, &t, sizeof(raw));
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(raw[i], float(i + 1)) << i;
	}
	EXPECT_EQ(t.basis[1], Vector3(4, 5, 6));
	EXPECT_EQ(t.origin, Vector3(10, 11, 12));
	// Rows dotted with the point, then the origin.
	EXPECT_EQ(t.xform(Vector3(1, 0, -1)), Vector3(8, 9, 10));
	EXPECT_EQ(t * Vector3(1, 0, -1), Vector3(8, 9, 10));
	EXPECT_EQ(Transform3D(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9), Vector3(10, 11, 12)), t);
	EXPECT_EQ(Transform3D(), Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));

	EXPECT_EQ(math_str(String(Transform3D())), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	// The basis prints by columns.
	EXPECT_EQ(math_str(String(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9.5f, 10, 11, -12))), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5), O: (10.0, 11.0, -12.0)]");

	const Transform3D r = sample();
	EXPECT_TRUE(approx(r.xform_inv(r.xform(Vector3(1, 2, 3))), r.basis.transposed().xform(r.basis.xform(Vector3(1, 2, 3)))));
}

TEST_F(Transform3DTest, CompositionAppliesTheRightOperandFirst) {
	const Transform3D a = sample();
	const Transform3D b(Basis(Vector3(0, 0, 1), -1.2f).scaled(Vector3(1, 3, 2)), Vector3(-2, 4, 1));
	const Vector3 p(1.5f, -2.5f, 0.25f);
	EXPECT_TRUE(approx((a * b).xform(p), a.xform(b.xform(p))));
	EXPECT_FALSE((b * a).xform(p).is_equal_approx(a.xform(b.xform(p))));
	EXPECT_EQ((a * b).origin, a.basis.xform(b.origin) + a.origin);
	Transform3D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);
}

TEST_F(Transform3DTest, Inverses) {
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(2, 0, 0));
	const Transform3D inv = t.affine_inverse();
	EXPECT_TRUE(approx(inv.basis.get_scale(), Vector3(0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(approx(inv.origin, Vector3(-1, 0, 0)));
	// inverse() only transposes, so the scale stays.
	EXPECT_TRUE(approx(t.inverse().basis.get_scale(), Vector3(2, 2, 2)));
	EXPECT_TRUE(approx(t.inverse().origin, Vector3(-4, 0, 0)));

	const Transform3D general = sample();
	EXPECT_TRUE(approx(general * general.affine_inverse(), Transform3D()));
	EXPECT_TRUE(approx(general.affine_inverse() * general, Transform3D()));
	const Transform3D rigid(Basis(Vector3(0, 1, 0), 1.1f), Vector3(3, 4, 5));
	EXPECT_TRUE(approx(rigid.inverse() * rigid, Transform3D()));
	Transform3D in_place = general;
	in_place.affine_invert();
	EXPECT_EQ(in_place, general.affine_inverse());
	in_place = rigid;
	in_place.invert();
	EXPECT_EQ(in_place, rigid.inverse());
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform3DTest, SingularAffineInverseKeepsTheBasisButMovesTheOrigin) {
	const Transform3D t(1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 3);
	const Transform3D inv = t.affine_inverse();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "invert");
	EXPECT_EQ(reports[0].error, "Condition \"det == 0\" is true.");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(inv.basis, t.basis);
	// The origin step still runs, through the unchanged basis.
	EXPECT_EQ(inv.origin, Vector3(-1, 0, -6));
}

TEST_F(Transform3DTest, RotationsInParentAndLocalFrames) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	const Vector3 up(0, 1, 0);
	EXPECT_TRUE(approx(t.rotated(up, PI / 2).origin, Vector3(0, 0, -1)));
	EXPECT_EQ(t.rotated_local(up, PI / 2).origin, Vector3(1, 0, 0));

	// On a scaled, rotated basis the two frames give different bases.
	const Transform3D s = sample();
	const Vector3 axis = Vector3(1, -1, 2).normalized();
	const Basis p(axis, 0.4f);
	const Transform3D parent = s.rotated(axis, 0.4f);
	const Transform3D local = s.rotated_local(axis, 0.4f);
	EXPECT_EQ(parent.basis, p * s.basis);
	EXPECT_EQ(parent.origin, p.xform(s.origin));
	EXPECT_EQ(local.basis, s.basis * p);
	EXPECT_EQ(local.origin, s.origin);
	EXPECT_FALSE(parent.basis.is_equal_approx(local.basis));

	Transform3D in_place = s;
	in_place.rotate(axis, 0.4f);
	EXPECT_EQ(in_place, parent);
	// rotate_basis turns the basis as rotate does but leaves the origin.
	in_place = s;
	in_place.rotate_basis(axis, 0.4f);
	EXPECT_TRUE(in_place.basis.is_equal_approx(parent.basis));
	EXPECT_EQ(in_place.origin, s.origin);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform3DTest, NonUnitAxisIsReportedAndChangesNothing) {
	const Transform3D s = sample();
	EXPECT_EQ(s.rotated(Vector3(0, 2, 0), 1.0f), s);
	EXPECT_EQ(s.rotated_local(Vector3(0, 2, 0), 1.0f), s);
	Transform3D in_place = s;
	in_place.rotate(Vector3(0, 2, 0), 1.0f);
	EXPECT_EQ(in_place, s);
	ASSERT_EQ(reports.size(), 3u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "set_axis_angle");
		EXPECT_EQ(r.error, "Condition \"!p_axis.is_normalized()\" is true.");
		EXPECT_EQ(r.message, "The axis Vector3 (0.0, 2.0, 0.0) must be normalized.");
	}
}

TEST_F(Transform3DTest, ScaleAndTranslate) {
	const Transform3D s = sample();
	const Vector3 k(2, -3, 0.5f);

	const Transform3D parent = s.scaled(k);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(parent.basis[i], s.basis[i] * k[i]) << i;
	}
	EXPECT_EQ(parent.origin, s.origin * k);
	Transform3D in_place = s;
	in_place.scale(k);
	EXPECT_EQ(in_place, parent);
	in_place = s;
	in_place.scale_basis(k);
	EXPECT_EQ(in_place.basis, parent.basis);
	EXPECT_EQ(in_place.origin, s.origin);

	const Transform3D local = s.scaled_local(k);
	for (int j = 0; j < 3; j++) {
		EXPECT_EQ(local.basis.get_column(j), s.basis.get_column(j) * k[j]) << j;
	}
	EXPECT_EQ(local.origin, s.origin);

	const Vector3 v(1, 2, -1);
	EXPECT_EQ(s.translated(v), Transform3D(s.basis, s.origin + v));
	EXPECT_TRUE(approx(s.translated_local(v).origin, s.origin + s.basis.xform(v)));
	EXPECT_EQ(s.translated_local(v).basis, s.basis);
	in_place = s;
	in_place.translate_local(v);
	EXPECT_TRUE(approx(in_place.origin, s.translated_local(v).origin));
	Transform3D three = s;
	three.translate_local(1, 2, -1);
	EXPECT_EQ(three, in_place);
}

TEST_F(Transform3DTest, OrthonormalizeAndOrthogonalizeKeepTheOrigin) {
	const Transform3D sheared(1, 0.5f, 0, 0, 2, 0, 0.25f, 0, 3, 7, 8, 9);
	EXPECT_EQ(sheared.orthonormalized(), Transform3D(sheared.basis.orthonormalized(), sheared.origin));
	EXPECT_EQ(sheared.orthogonalized(), Transform3D(sheared.basis.orthogonalized(), sheared.origin));
	EXPECT_TRUE(sheared.orthonormalized().basis.is_orthonormal());
	Transform3D in_place = sheared;
	in_place.orthonormalize();
	EXPECT_EQ(in_place, sheared.orthonormalized());
	in_place = sheared;
	in_place.orthogonalize();
	EXPECT_EQ(in_place, sheared.orthogonalized());
}

TEST_F(Transform3DTest, LookingAt) {
	const Transform3D from(Basis::from_scale(Vector3(3, 3, 3)), Vector3(1, 2, 3));
	const Vector3 target(4, -2, 3);
	const Vector3 dir = (target - from.origin).normalized();

	const Transform3D looking = from.looking_at(target);
	EXPECT_EQ(looking.origin, from.origin);
	EXPECT_TRUE(approx(looking.basis.get_column(2), -dir));
	EXPECT_TRUE(looking.basis.is_rotation());
	EXPECT_TRUE(approx(from.looking_at(target, Vector3(0, 1, 0), true).basis.get_column(2), dir));

	Transform3D eye;
	eye.set_look_at(Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0), false);
	EXPECT_TRUE(approx(eye, Transform3D(Basis(), Vector3(0, 0, 5))));
	eye.set_look_at(Vector3(1, 2, 3), target);
	EXPECT_TRUE(approx(eye, looking));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform3DTest, LookingAtItsOwnOriginIsReported) {
	const Transform3D from = sample();
	EXPECT_EQ(from.looking_at(from.origin + Vector3(0, 0.000001f, 0)), Transform3D());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "looking_at");
	EXPECT_EQ(reports[0].error, "Condition \"origin.is_equal_approx(p_target)\" is true. Returning: Transform3D()");
	EXPECT_EQ(reports[0].message, "The transform's origin and target can't be equal.");

	Transform3D eye = from;
	eye.set_look_at(Vector3(1, 1, 1), Vector3(1, 1, 1));
	EXPECT_EQ(eye, from);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[1].function, "set_look_at");
	EXPECT_EQ(reports[1].error, "Condition \"p_eye.is_equal_approx(p_target)\" is true.");
	EXPECT_EQ(reports[1].message, "The eye and target vectors can't be equal.");
	EXPECT_EQ(reports[1].type, ERR_HANDLER_ERROR);
}

TEST_F(Transform3DTest, InterpolateWith) {
	const Basis rot(Vector3(0, 1, 0), 0.3f);
	const Transform3D small(rot, Vector3(0, 0, 0));
	const Transform3D big(rot.scaled_local(Vector3(3, 3, 3)), Vector3(2, 4, -6));
	EXPECT_TRUE(approx(small.interpolate_with(big, 0).basis.get_scale(), Vector3(1, 1, 1)));
	const Transform3D half = small.interpolate_with(big, 0.5f);
	EXPECT_TRUE(approx(half.basis.get_scale(), Vector3(2, 2, 2)));
	EXPECT_TRUE(approx(half.origin, Vector3(1, 2, -3)));
	EXPECT_TRUE(half.basis.is_equal_approx(rot.scaled_local(Vector3(2, 2, 2))));

	// Rotations go spherically: halfway between 0 and 90 degrees about Y.
	const Transform3D a;
	const Transform3D b(Basis(Vector3(0, 1, 0), PI / 2), Vector3());
	EXPECT_TRUE(a.interpolate_with(b, 0.5f).basis.is_equal_approx(Basis(Vector3(0, 1, 0), PI / 4)));

	// Shear is not carried: only scale, rotation and origin survive.
	const Transform3D sheared(1, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
	EXPECT_TRUE(sheared.interpolate_with(sheared, 0.5f).basis.is_orthogonal());

	// A mirrored basis keeps its negative determinant.
	const Transform3D mirrored(Basis::from_scale(Vector3(-1, 1, 1)), Vector3(1, 0, 0));
	const Transform3D m = mirrored.interpolate_with(mirrored, 0.5f);
	EXPECT_LT(m.basis.determinant(), 0.0f);
	EXPECT_TRUE(approx(m, mirrored));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform3DTest, Comparisons) {
	const Transform3D s = sample();
	Transform3D near_s = s;
	near_s.origin.x += 0.000001f;
	EXPECT_TRUE(s.is_equal_approx(near_s));
	EXPECT_FALSE(s.is_same(near_s));
	near_s.basis[2][1] += 0.01f;
	EXPECT_FALSE(s.is_equal_approx(near_s));

	Transform3D with_nan = s;
	with_nan.origin.y = NaN;
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_NE(with_nan, with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	Transform3D with_inf = s;
	with_inf.basis[1][1] = INF;
	EXPECT_FALSE(with_inf.is_finite());
	EXPECT_TRUE(s.is_finite());
}

} // namespace
