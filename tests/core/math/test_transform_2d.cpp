#include "core/math/transform_2d.h"

#include "math_report_recorder.h"

#include <cmath>
#include <limits>

namespace {

constexpr float PI = (float)Math_PI;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const char *const SINGULAR = "Condition \"det == 0\" is true.";

using Transform2DTest = MathReportTest;

::testing::AssertionResult approx(const Transform2D &p_a, const Transform2D &p_b) {
	if (p_a.is_equal_approx(p_b)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << math_str(String(p_a)) << " vs " << math_str(String(p_b));
}

TEST_F(Transform2DTest, LayoutAndMapping) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(t[0], Vector2(1, 2));
	EXPECT_EQ(t[1], Vector2(3, 4));
	EXPECT_EQ(t.get_origin(), Vector2(5, 6));
	EXPECT_EQ(t.xform(Vector2(1, 1)), Vector2(9, 12));
	EXPECT_EQ(t.basis_xform(Vector2(1, 1)), Vector2(4, 6));
	EXPECT_EQ(t.determinant(), -2.0f);
	EXPECT_EQ(Transform2D(), Transform2D(1, 0, 0, 1, 0, 0));
	EXPECT_EQ(math_str(String(Transform2D())), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(math_str(String(t)), "[X: (1.0, 2.0), Y: (3.0, 4.0), O: (5.0, 6.0)]");

	const Transform2D rot(PI / 2, Vector2(1, 2));
	EXPECT_TRUE(rot[0].is_equal_approx(Vector2(0, 1)));
	EXPECT_TRUE(rot[1].is_equal_approx(Vector2(-1, 0)));
	EXPECT_FLOAT_EQ(rot.get_rotation(), PI / 2);
	// Rotation-only transforms have an exact transpose inverse.
	EXPECT_TRUE(rot.xform_inv(rot.xform(Vector2(3, -7))).is_equal_approx(Vector2(3, -7)));

	const Transform2D full(0.3f, Vector2(2, 3), 0.2f, Vector2(4, 5));
	EXPECT_FLOAT_EQ(full.get_rotation(), 0.3f);
	EXPECT_TRUE(full.get_scale().is_equal_approx(Vector2(2, 3)));
	EXPECT_NEAR(full.get_skew(), 0.2f, 1e-5f);
	EXPECT_EQ(full.get_origin(), Vector2(4, 5));
}

TEST_F(Transform2DTest, CompositionAppliesTheRightOperandFirst) {
	const Transform2D a(0.5f, Vector2(2, 1), 0, Vector2(3, -1));
	const Transform2D b(-1.2f, Vector2(1, 3), 0.1f, Vector2(-2, 4));
	const Vector2 p(1.5f, -2.5f);
	EXPECT_TRUE((a * b).xform(p).is_equal_approx(a.xform(b.xform(p))));
	EXPECT_FALSE((b * a).xform(p).is_equal_approx(a.xform(b.xform(p))));
	Transform2D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);
}

TEST_F(Transform2DTest, Inverses) {
	const Transform2D t(2, 0, 0, 3, 4, 6);
	const Transform2D inv = t.affine_inverse();
	EXPECT_TRUE(inv.get_scale().is_equal_approx(Vector2(0.5f, 1.0f / 3.0f)));
	EXPECT_TRUE(inv.get_origin().is_equal_approx(Vector2(-2, -2)));
	// inverse() assumes no scale, so it leaves the scale alone.
	EXPECT_TRUE(t.inverse().get_scale().is_equal_approx(Vector2(2, 3)));

	const Transform2D general(0.7f, Vector2(2, -3), 0.4f, Vector2(5, -1));
	EXPECT_TRUE(approx(general * general.affine_inverse(), Transform2D()));
	EXPECT_TRUE(approx(general.affine_inverse() * general, Transform2D()));
	const Transform2D rigid(1.1f, Vector2(3, 4));
	EXPECT_TRUE(approx(rigid.inverse() * rigid, Transform2D()));
	Transform2D in_place = rigid;
	in_place.invert();
	EXPECT_EQ(in_place, rigid.inverse());
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform2DTest, SingularInverseIsReportedAndLeavesTheValue) {
	// Parallel axes.
	const Transform2D singular(1, 2, 2, 4, 5, 6);
	Transform2D t = singular;
	t.affine_invert();
	EXPECT_EQ(t, singular);
	EXPECT_EQ(singular.affine_inverse(), singular);
	ASSERT_EQ(reports.size(), 2u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "affine_invert");
		EXPECT_EQ(r.error, SINGULAR);
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
	reports.clear();

	// looking_at goes on with the uninverted copy after the same report.
	const Transform2D zero(0, 0, 0, 0, 1, 1);
	const Transform2D looked = zero.looking_at(Vector2(3, 3));
	EXPECT_EQ(looked.get_origin(), Vector2(1, 1));
	ASSERT_GE(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, SINGULAR);
}

TEST_F(Transform2DTest, RotationAndScaleInParentAndLocalFrames) {
	const Transform2D t(0, Vector2(1, 0));
	EXPECT_TRUE(t.rotated(PI / 2).get_origin().is_equal_approx(Vector2(0, 1)));
	EXPECT_EQ(t.rotated_local(PI / 2).get_origin(), Vector2(1, 0));
	EXPECT_TRUE(approx(t.rotated_local(PI / 2), Transform2D(PI / 2, Vector2(1, 0))));

	const Transform2D s(1, 2, 3, 4, 5, 6);
	// Rotating in the parent frame equals composing with a rotation on the left.
	EXPECT_TRUE(approx(s.rotated(0.8f), Transform2D(0.8f, Vector2()) * s));
	EXPECT_TRUE(approx(s.rotated_local(0.8f), s * Transform2D(0.8f, Vector2())));
	Transform2D r = s;
	r.rotate(0.8f);
	EXPECT_EQ(r, s.rotated(0.8f));

	EXPECT_EQ(s.scaled(Vector2(2, 10)), Transform2D(2, 20, 6, 40, 10, 60));
	EXPECT_EQ(s.scaled_local(Vector2(2, 10)), Transform2D(2, 4, 30, 40, 5, 6));
	Transform2D sb = s;
	sb.scale_basis(Vector2(2, 10));
	EXPECT_EQ(sb, Transform2D(2, 20, 6, 40, 5, 6));

	EXPECT_EQ(s.translated(Vector2(1, 1)).get_origin(), Vector2(6, 7));
	EXPECT_EQ(s.translated_local(Vector2(1, 1)).get_origin(), Vector2(9, 12));
	Transform2D tl = s;
	tl.translate_local(1, 1);
	EXPECT_EQ(tl.get_origin(), Vector2(9, 12));
	EXPECT_EQ(s.untranslated(), Transform2D(1, 2, 3, 4, 0, 0));
}

TEST_F(Transform2DTest, ScaleSignAndMirror) {
	const Transform2D mirror(1, 0, 0, -1, 0, 0);
	EXPECT_EQ(mirror.get_scale(), Vector2(1, -1));
	Transform2D m = mirror;
	m.set_rotation(0.5f);
	EXPECT_LT(m.determinant(), 0);
	EXPECT_TRUE(m.get_scale().is_equal_approx(Vector2(1, -1)));
	EXPECT_NEAR(m.get_rotation(), 0.5f, 1e-6f);

	// A singular transform reports a y scale of 0.
	EXPECT_EQ(Transform2D(1, 0, 2, 0, 0, 0).get_scale(), Vector2(1, 0));

	Transform2D t(0.4f, Vector2(2, 3), 0.3f, Vector2(1, 1));
	t.set_scale(Vector2(5, 6));
	EXPECT_TRUE(t.get_scale().is_equal_approx(Vector2(5, 6)));
	EXPECT_NEAR(t.get_rotation(), 0.4f, 1e-6f);
	EXPECT_NEAR(t.get_skew(), 0.3f, 1e-5f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform2DTest, Skew) {
	EXPECT_EQ(Transform2D().get_skew(), 0.0f);
	EXPECT_NEAR(Transform2D(1, 0, 1, 1, 0, 0).get_skew(), -PI / 4, 1e-6f);
	// Mirrored axes still measure the skew against the flipped y.
	EXPECT_NEAR(Transform2D(0, Vector2(1, -1), 0.25f, Vector2()).get_skew(), 0.25f, 1e-5f);

	Transform2D t(0.2f, Vector2(2, 3), 0, Vector2(7, 8));
	t.set_skew(0.5f);
	EXPECT_NEAR(t.get_skew(), 0.5f, 1e-5f);
	EXPECT_TRUE(t.get_scale().is_equal_approx(Vector2(2, 3)));
	EXPECT_NEAR(t.get_rotation(), 0.2f, 1e-6f);
	EXPECT_EQ(t.get_origin(), Vector2(7, 8));

	// With det = 0 the y axis collapses.
	Transform2D flat(1, 0, 2, 0, 0, 0);
	flat.set_skew(0.3f);
	EXPECT_EQ(flat[1], Vector2(0, 0));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform2DTest, Orthonormalize) {
	const Transform2D t(2, 0, 3, 4, 5, 6);
	const Transform2D o = t.orthonormalized();
	EXPECT_TRUE(o[0].is_equal_approx(Vector2(1, 0)));
	EXPECT_TRUE(o[1].is_equal_approx(Vector2(0, 1)));
	EXPECT_EQ(o.get_origin(), Vector2(5, 6));
	EXPECT_TRUE(reports.empty());

	// A non-finite axis warns through the vector and becomes (0, 0).
	const Transform2D bad = Transform2D(NaN, 0, 0, 3, 0, 0).orthonormalized();
	EXPECT_EQ(bad[0], Vector2(0, 0));
	EXPECT_TRUE(bad[1].is_equal_approx(Vector2(0, 1)));
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "normalize");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(Transform2DTest, Predicates) {
	EXPECT_TRUE(Transform2D(0.7f, Vector2(2, 2), 0, Vector2(1, 1)).is_conformal());
	EXPECT_TRUE(Transform2D(0.7f, Vector2(2, -2), 0, Vector2(1, 1)).is_conformal());
	EXPECT_FALSE(Transform2D(0.7f, Vector2(1, 2), 0, Vector2(1, 1)).is_conformal());
	EXPECT_FALSE(Transform2D(0.7f, Vector2(1, 1), 0.3f, Vector2()).is_conformal());

	const Transform2D with_nan(NaN, 0, 0, 1, 0, 0);
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_FALSE(with_nan.is_equal_approx(with_nan));
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_TRUE(Transform2D().is_finite());
	EXPECT_TRUE(Transform2D().is_equal_approx(Transform2D(1.000001f, 0, 0, 1, 0, 0.000001f)));
}

TEST_F(Transform2DTest, LookingAt) {
	const Transform2D t(0.3f, Vector2(2, 3), 0, Vector2(1, 1));
	const Transform2D looked = t.looking_at(Vector2(1, 5));
	EXPECT_EQ(looked.get_origin(), Vector2(1, 1));
	EXPECT_NEAR(looked.get_rotation(), PI / 2, 1e-5f);
	EXPECT_TRUE(looked.get_scale().is_equal_approx(Vector2(1, 1)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(Transform2DTest, InterpolateWith) {
	const Transform2D a(0.2f, Vector2(1, 2), 0.1f, Vector2(0, 0));
	const Transform2D b(1.0f, Vector2(3, 4), 0.3f, Vector2(10, -10));
	EXPECT_TRUE(approx(a.interpolate_with(b, 0), a));
	EXPECT_TRUE(approx(a.interpolate_with(b, 1), b));
	const Transform2D mid = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(mid.get_rotation(), 0.6f, 1e-5f);
	EXPECT_TRUE(mid.get_scale().is_equal_approx(Vector2(2, 3)));
	EXPECT_NEAR(mid.get_skew(), 0.2f, 1e-5f);
	EXPECT_EQ(mid.get_origin(), Vector2(5, -5));

	// The shorter way from 3 to -3 radians runs through pi, not through 0.
	const Transform2D half = Transform2D(3.0f, Vector2()).interpolate_with(Transform2D(-3.0f, Vector2()), 0.5f);
	EXPECT_TRUE(half[0].is_equal_approx(Vector2(-1, 0))) << math_str(String(half));
	EXPECT_NEAR(std::fabs(half.get_rotation()), PI, 1e-5f);
	const Transform2D quarter = Transform2D(3.0f, Vector2()).interpolate_with(Transform2D(-3.0f, Vector2()), 0.25f);
	EXPECT_NEAR(quarter.get_rotation(), 3.0f + (2 * PI - 6.0f) * 0.25f, 1e-5f);
	EXPECT_TRUE(reports.empty());
}

} // namespace
