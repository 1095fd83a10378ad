#include "core/math/transform_blend.h"

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

#include "math_report_recorder.h"

namespace {

constexpr float PI = 3.14159265358979f;

void expect_basis_near(const Basis &p_a, const Basis &p_b, float p_tol = 1e-5f) {
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_NEAR(p_a.rows[r][c], p_b.rows[r][c], p_tol) << "row " << r << " col " << c;
		}
	}
}

class TransformBlendTest : public MathReportTest {};

} // namespace

TEST_F(TransformBlendTest, ChooseMethodCases) {
	const Basis rot90 = Basis(Vector3(0, 1, 0), PI / 2);
	Basis sheared;
	// Unit columns with 70 degrees between x and y.
	sheared.set_column(0, Vector3(1, 0, 0));
	sheared.set_column(1, Vector3(Math::cos(70 * PI / 180), Math::sin(70 * PI / 180), 0));
	sheared.set_column(2, Vector3(0, 0, 1));
	Basis tiny;
	tiny.set_column(0, Vector3(Math::sqrt(0.000005f), 0, 0));

	struct Case {
		const char *name;
		Basis a, b;
		TransformBlend::Method method;
	};
	const Case cases[] = {
		{ "same rotation, scales 2 and 1", Basis().scaled(Vector3(2, 2, 2)), Basis(), TransformBlend::BLEND_LERP },
		{ "unit, 90 degrees", Basis(), rot90, TransformBlend::BLEND_SLERP },
		{ "scaled, 90 degrees", Basis().scaled(Vector3(2, 2, 2)), rot90.scaled(Vector3(2, 2, 2)), TransformBlend::BLEND_SCALED_SLERP },
		// The second basis decides when the first allows a rotation blend.
		{ "unit then scaled", Basis(), rot90.scaled(Vector3(2, 2, 2)), TransformBlend::BLEND_SCALED_SLERP },
		{ "scaled then unit", Basis().scaled(Vector3(2, 2, 2)), rot90, TransformBlend::BLEND_SLERP },
		{ "tiny column", tiny, rot90, TransformBlend::BLEND_LERP },
		{ "sheared", sheared, rot90, TransformBlend::BLEND_LERP },
		{ "mirrored", Basis().scaled(Vector3(-1, 1, 1)), rot90, TransformBlend::BLEND_LERP },
		{ "mirrored second", rot90, Basis().scaled(Vector3(1, 1, -1)), TransformBlend::BLEND_LERP },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TransformBlend::choose_method(c.a, c.b), c.method) << c.name;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(TransformBlendTest, TestBasisQuaternion) {
	Quaternion q;
	EXPECT_EQ(TransformBlend::test_basis(Basis(Vector3(0, 0, 1), PI / 2).scaled(Vector3(3, 3, 3)), q), TransformBlend::BLEND_SCALED_SLERP);
	EXPECT_NEAR(q.z, Math::sin(PI / 4), 1e-6f);
	EXPECT_NEAR(q.w, Math::cos(PI / 4), 1e-6f);
	EXPECT_NEAR(q.x, 0.0f, 1e-6f);
}

TEST_F(TransformBlendTest, BlendsAtHalf) {
	Basis out;
	// Equal rotations, scales 2 and 1: linear, scale 1.5.
	TransformBlend::blend_basis(Basis().scaled(Vector3(2, 2, 2)), Basis(), out, 0.5f);
	expect_basis_near(out, Basis().scaled(Vector3(1.5f, 1.5f, 1.5f)));

	TransformBlend::blend_basis(Basis(), Basis(Vector3(0, 1, 0), PI / 2), out, 0.5f);
	expect_basis_near(out, Basis(Vector3(0, 1, 0), PI / 4));

	TransformBlend::blend_basis(Basis().scaled(Vector3(2, 2, 2)), Basis(Vector3(0, 1, 0), PI / 2).scaled(Vector3(2, 2, 2)), out, 0.5f);
	expect_basis_near(out, Basis(Vector3(0, 1, 0), PI / 4).scaled(Vector3(2, 2, 2)));

	// Scale blended per axis: (1, 2, 3) to (3, 2, 1) is (2, 2, 2) at half.
	TransformBlend::blend_basis_scaled_slerp(Basis().scaled(Vector3(1, 2, 3)), Basis(Vector3(1, 0, 0), PI / 2).scaled_local(Vector3(3, 2, 1)), out, 0.5f);
	expect_basis_near(out, Basis(Vector3(1, 0, 0), PI / 4).scaled_local(Vector3(2, 2, 2)));

	// The fraction is not clamped.
	TransformBlend::blend_basis_by_method(Basis(), Basis(Vector3(0, 1, 0), PI / 4), out, 2.0f, TransformBlend::BLEND_SLERP);
	expect_basis_near(out, Basis(Vector3(0, 1, 0), PI / 2));

	Transform3D t;
	TransformBlend::blend_transform_3d(Transform3D(Basis(), Vector3(1, 2, 3)), Transform3D(Basis(Vector3(0, 1, 0), PI / 2), Vector3(3, 2, 1)), t, 0.25f);
	expect_basis_near(t.basis, Basis(Vector3(0, 1, 0), PI / 8));
	EXPECT_EQ(t.origin, Vector3(1.5f, 2, 2.5f));
	EXPECT_TRUE(reports.empty());
}

TEST_F(TransformBlendTest, LinearBlendKeepsCollapsedRowsInvertible) {
	Basis a;
	Basis b;
	b.rows[0] = Vector3(-1, 0, 0);
	b.rows[1] = Vector3(0.5f, -1, 0.25f);
	Basis out;
	TransformBlend::blend_basis_linear(a, b, out, 0.5f);
	// Row 0 collapses to zero and gets 0.0001 on the diagonal only.
	EXPECT_EQ(out.rows[0], Vector3(0.0001f, 0, 0));
	// Row 1 is (0.25, 0, 0.125): long enough, left as blended.
	EXPECT_EQ(out.rows[1], Vector3(0.25f, 0, 0.125f));
	EXPECT_EQ(out.rows[2], Vector3(0, 0, 1));

	// Row of squared length just above the threshold stays.
	Basis small;
	small.rows[2] = Vector3(0.0002f, 0, 0);
	TransformBlend::blend_basis_linear(small, small, out, 0.0f);
	EXPECT_EQ(out.rows[2], Vector3(0.0002f, 0, 0));
}

TEST_F(TransformBlendTest, QuaternionHelpers) {
	// Exact values for each branch of the matrix conversion.
	const Quaternion q_trace = TransformBlend::basis_to_quaternion_unchecked(Basis());
	EXPECT_EQ(q_trace, Quaternion(0, 0, 0, 1));
	const Quaternion q_x = TransformBlend::basis_to_quaternion_unchecked(Basis(Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, -1)));
	EXPECT_EQ(q_x, Quaternion(1, 0, 0, 0));
	const Quaternion q_y = TransformBlend::basis_to_quaternion_unchecked(Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)));
	EXPECT_EQ(q_y, Quaternion(0, 1, 0, 0));
	const Quaternion q_z = TransformBlend::basis_to_quaternion_unchecked(Basis(Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 0, 1)));
	EXPECT_EQ(q_z, Quaternion(0, 0, 1, 0));

	// Non-unit inputs are blended silently; the short way round is taken.
	const Quaternion r = TransformBlend::quaternion_slerp_unchecked(Quaternion(0, 0, 0, 2), Quaternion(0, 0, 0, -4), 0.5f);
	EXPECT_EQ(r, Quaternion(0, 0, 0, 3));
	const Quaternion s = TransformBlend::quaternion_slerp_unchecked(Quaternion(0, 0, 0, 1), Quaternion(0, 1, 0, 0), 0.5f);
	EXPECT_NEAR(s.y, Math::sqrt(0.5f), 1e-6f);
	EXPECT_NEAR(s.w, Math::sqrt(0.5f), 1e-6f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(TransformBlendTest, OrthonormalizeAndNormalize) {
	Vector3 zero;
	EXPECT_EQ(TransformBlend::normalize_returning_length(zero), 0.0f);
	EXPECT_EQ(zero, Vector3());
	Vector3 v(3, 0, 4);
	EXPECT_EQ(TransformBlend::normalize_returning_length(v), 5.0f);
	EXPECT_EQ(v, Vector3(0.6f, 0, 0.8f));

	Basis b;
	b.set_column(0, Vector3(2, 0, 0));
	b.set_column(1, Vector3(1, 3, 0));
	b.set_column(2, Vector3(1, 1, 5));
	const Vector3 lengths = TransformBlend::orthonormalize_returning_lengths(b);
	EXPECT_EQ(lengths, Vector3(2, 3, 5));
	expect_basis_near(b, Basis());
}

TEST_F(TransformBlendTest, OrthogonalityAndHandedness) {
	EXPECT_TRUE(TransformBlend::is_orthogonal(Basis(Vector3(1, 1, 0).normalized(), 0.7f), 0.01f));
	EXPECT_FALSE(TransformBlend::is_orthogonal(Basis().scaled(Vector3(1, 1.02f, 1)), 0.01f));
	EXPECT_TRUE(TransformBlend::is_right_handed_rotation(Basis(Vector3(0, 1, 0), 1.0f)));
	EXPECT_FALSE(TransformBlend::is_right_handed_rotation(Basis().scaled(Vector3(1, 1, -1))));
	// The third axis is not normalised.
	EXPECT_FALSE(TransformBlend::is_right_handed_rotation(Basis().scaled(Vector3(1, 1, 0.99f))));
	EXPECT_FALSE(TransformBlend::is_right_handed_rotation(Basis().scaled(Vector3(0, 1, 1))));
}

TEST_F(TransformBlendTest, Blend2D) {
	const Transform2D a(0.0f, Vector2(0, 0));
	const Transform2D mirrored(Vector2(-1, 0), Vector2(0, 1), Vector2(4, 2));
	Transform2D out;
	TransformBlend::blend_transform_2d(a, mirrored, out, 0.5f);
	EXPECT_EQ(out.columns[0], Vector2(-1, 0));
	EXPECT_EQ(out.columns[1], Vector2(0, 1));
	EXPECT_EQ(out.columns[2], Vector2(2, 1));

	const Transform2D b(0.0f, Vector2(4, 2));
	TransformBlend::blend_transform_2d(a, b, out, 0.5f);
	EXPECT_EQ(out, a.interpolate_with(b, 0.5f));
}

TEST_F(TransformBlendTest, Checksum) {
	const Transform3D t(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 20, 30));
	EXPECT_EQ(TransformBlend::transform_checksum(t), 60.0f - 6.0f + 15.0f - 24.0f);
}
