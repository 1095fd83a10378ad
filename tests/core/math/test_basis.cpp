#include "core/math/basis.h"
#include "core/math/quaternion.h"

#include "math_report_recorder.h"

#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float PI = (float)Math_PI;

using BasisTest = MathReportTest;

std::string basis_str(const Basis &p_b) {
	return math_str(String(p_b));
}

// Element-wise with an absolute tolerance, for results that went through trigonometry.
void expect_basis_near(const Basis &p_a, const Basis &p_b, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_NEAR(p_a[i][j], p_b[i][j], p_tolerance) << "element " << i << ", " << j << " of " << basis_str(p_a) << " vs " << basis_str(p_b);
		}
	}
}

const Basis SKEW(1, 2, 3, 0, 1, 4, 5, 6, 0);

TEST_F(BasisTest, RowsColumnsAndProducts) {
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(b[1], Vector3(4, 5, 6));
	EXPECT_EQ(b.get_column(0), Vector3(1, 4, 7));
	EXPECT_EQ(b.xform(Vector3(1, 0, 0)), Vector3(1, 4, 7));
	EXPECT_EQ(b.xform_inv(Vector3(1, 0, 0)), Vector3(1, 2, 3));
	EXPECT_EQ(b.tdotx(Vector3(1, 1, 1)), 12.0f);
	EXPECT_EQ(b.tdotz(Vector3(0, 0, 1)), 9.0f);

	Basis c;
	c.set_column(2, Vector3(7, 8, 9));
	EXPECT_EQ(c, Basis(1, 0, 7, 0, 1, 8, 0, 0, 9));

	// (A x B)[i][j] = sum over k of A[i][k] * B[k][j].
	const Basis p = b * SKEW;
	EXPECT_EQ(p[0], Vector3(16, 22, 11));
	EXPECT_EQ(p[2], Vector3(52, 76, 53));
	EXPECT_EQ(Basis(), Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
	EXPECT_EQ(b.transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST_F(BasisTest, DeterminantAndInverse) {
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).determinant(), 24.0f);
	EXPECT_EQ(Basis(1, 1, 3, 2, 2, 5, 4, 4, 6).determinant(), 0.0f);
	EXPECT_EQ(SKEW.determinant(), 1.0f);

	EXPECT_EQ(Basis::from_scale(Vector3(2, 4, 8)).inverse(), Basis::from_scale(Vector3(0.5f, 0.25f, 0.125f)));
	expect_basis_near(SKEW * SKEW.inverse(), Basis());
	EXPECT_EQ(SKEW.inverse(), Basis(-24, 18, 5, 20, -15, -4, -5, 4, 1));
	EXPECT_TRUE(reports.empty());

	const Basis singular(1, 2, 3, 0, 0, 0, 4, 5, 6);
	EXPECT_EQ(singular.inverse(), singular);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "invert");
	EXPECT_EQ(reports[0].error, "Condition \"det == 0\" is true.");
	EXPECT_EQ(reports[0].message, "");
}

TEST_F(BasisTest, OrthonormalizeIsGramSchmidtOnColumns) {
	const Basis o = SKEW.orthonormalized();
	EXPECT_TRUE(o.is_orthonormal());
	// The X axis keeps its direction, the Y axis stays in the XY plane of the original.
	EXPECT_TRUE(o.get_column(0).is_equal_approx(SKEW.get_column(0).normalized()));
	EXPECT_NEAR(o.get_column(1).dot(SKEW.get_column(0).cross(SKEW.get_column(1))), 0.0f, 1e-6f);

	// A zero first column stays zero, silently; the others are still orthonormalized.
	const Basis degenerate(0, 2, 0, 0, 0, 0, 0, 0, 3);
	const Basis d = degenerate.orthonormalized();
	EXPECT_EQ(d.get_column(0), Vector3());
	EXPECT_EQ(d.get_column(1), Vector3(1, 0, 0));
	EXPECT_EQ(d.get_column(2), Vector3(0, 0, 1));
	// Two equal columns: the second collapses to zero.
	const Basis twin = Basis(1, 1, 0, 0, 0, 0, 0, 0, 1).orthonormalized();
	EXPECT_EQ(twin.get_column(1), Vector3());
	EXPECT_TRUE(reports.empty());

	const Basis with_nan = Basis(1, 0, 0, NaN, 1, 0, 0, 0, 1).orthonormalized();
	EXPECT_EQ(with_nan.get_column(0), Vector3());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "normalize");
	EXPECT_EQ(reports[0].error, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(BasisTest, OrthogonalizeKeepsSignedScale) {
	const Basis sheared = Basis(2, 1, 0, 0, 3, 0, 0, 0, -4);
	// The determinant is negative, so every column takes a negative scale
	// back; the shear is gone.
	const Basis o = sheared.orthogonalized();
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_TRUE(o.is_equal_approx(Basis::from_scale(Vector3(-2, -Math::sqrt(10.0f), 4))));
}

TEST_F(BasisTest, Predicates) {
	struct Case {
		const char *name;
		Basis b;
		bool orthogonal, orthonormal, conformal, rotation, diagonal, symmetric;
	};
	const Case cases[] = {
		{ "identity", Basis(), true, true, true, true, true, true },
		{ "negated", Basis::from_scale(Vector3(-1, -1, -1)), true, true, true, false, true, true },
		{ "uniform 2", Basis::from_scale(Vector3(2, 2, 2)), true, false, true, false, true, true },
		{ "z 1.0005", Basis::from_scale(Vector3(1, 1, 1.0005f)), true, false, false, false, true, true },
		{ "z 1.000001", Basis::from_scale(Vector3(1, 1, 1.000001f)), true, true, true, true, true, true },
		{ "sheared", Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), false, false, false, false, false, false },
		{ "symmetric", Basis(1, 2, 0, 2, 1, 0, 0, 0, 1), false, false, false, false, false, true },
		{ "turn", Basis(Vector3(0, 0, 1), 0.7f), true, true, true, true, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.b.is_orthogonal(), c.orthogonal);
		EXPECT_EQ(c.b.is_orthonormal(), c.orthonormal);
		EXPECT_EQ(c.b.is_conformal(), c.conformal);
		EXPECT_EQ(c.b.is_rotation(), c.rotation);
		EXPECT_EQ(c.b.is_diagonal(), c.diagonal);
		EXPECT_EQ(c.b.is_symmetric(), c.symmetric);
	}

	EXPECT_TRUE(Basis().is_equal_approx(Basis(1.000001f, 0, 0, 0, 1, 0.000001f, 0, 0, 1)));
	EXPECT_FALSE(Basis().is_equal_approx(Basis(1, 0, 0, 0, 1, 0.0001f, 0, 0, 1)));
	const Basis nan_basis(NaN, 0, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_TRUE(nan_basis.is_same(nan_basis));
	EXPECT_FALSE(nan_basis == nan_basis);
	EXPECT_FALSE(nan_basis.is_finite());
	EXPECT_TRUE(SKEW.is_finite());
}

TEST_F(BasisTest, ScaleOperations) {
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).get_scale(), Vector3(2, 3, 4));
	EXPECT_EQ(Basis::from_scale(Vector3(-1, 1, 1)).get_scale(), Vector3(-1, -1, -1));
	EXPECT_EQ(Basis(1, 1, 0, 1, 1, 0, 0, 0, 1).get_scale(), Vector3(0, 0, 0));
	EXPECT_EQ(Basis::from_scale(Vector3(1, 2, 3)).get_uniform_scale(), 2.0f);
	EXPECT_EQ(Basis::from_scale(Vector3(-1, 1, 1)).get_scale_abs(), Vector3(1, 1, 1));

	// Rows against columns.
	const Basis b(1, 1, 1, 1, 1, 1, 1, 1, 1);
	EXPECT_EQ(b.scaled(Vector3(1, 2, 3)), Basis(1, 1, 1, 2, 2, 2, 3, 3, 3));
	EXPECT_EQ(b.scaled_local(Vector3(1, 2, 3)), Basis(1, 2, 3, 1, 2, 3, 1, 2, 3));
	const Basis rows_differ(3, 4, 0, 0, 0, 2, 0, 1, 0);
	EXPECT_EQ(rows_differ.get_scale_global(), Vector3(5, 2, 1) * -1.0f);
	EXPECT_EQ(Basis().scaled_orthogonal(Vector3(2, 3, 4)), Basis::from_scale(Vector3(2, 3, 4)));
	Basis d;
	d.set_diagonal(Vector3(5, 6, 7));
	EXPECT_EQ(d, Basis::from_scale(Vector3(5, 6, 7)));
}

TEST_F(BasisTest, RotrefPosscaleDecomposition) {
	Basis rotref;
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).rotref_posscale_decomposition(rotref), Vector3(2, 3, 4));
	EXPECT_EQ(rotref, Basis());
	EXPECT_EQ(Basis::from_scale(Vector3(-2, 3, 4)).rotref_posscale_decomposition(rotref), Vector3(2, 3, 4));
	EXPECT_EQ(rotref, Basis::from_scale(Vector3(1, -1, -1)));

	const Basis r = Basis(Vector3(0, 1, 0), 0.5f);
	EXPECT_TRUE(r.scaled_local(Vector3(2, 2, 3)).rotref_posscale_decomposition(rotref).is_equal_approx(Vector3(2, 2, 3)));
	expect_basis_near(rotref, r);
	EXPECT_TRUE(reports.empty());

	struct Case {
		Basis b;
		const char *error;
	};
	const Case cases[] = {
		{ Basis(1, 1, 0, 1, 1, 0, 0, 0, 1), "Condition \"determinant() == 0\" is true. Returning: Vector3()" },
		{ Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), "Condition \"!m.is_diagonal()\" is true. Returning: Vector3()" },
	};
	for (const Case &c : cases) {
		reports.clear();
		EXPECT_EQ(c.b.rotref_posscale_decomposition(rotref), Vector3());
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(reports[0].function, "rotref_posscale_decomposition");
		EXPECT_EQ(reports[0].error, c.error);
	}
}

TEST_F(BasisTest, Diagonalize) {
	const Basis sym(2, 1, 0, 1, 2, 0, 0, 0, 3);
	Basis m = sym;
	const Basis acc = m.diagonalize();
	EXPECT_TRUE(m.is_diagonal());
	EXPECT_TRUE(acc.is_rotation());
	// The accumulated rotation carries the original into the diagonal one.
	expect_basis_near(acc * sym * acc.transposed(), m);
	// Eigenvalues 1, 3 and 3, in some order.
	const Vector3 eig = m.get_main_diagonal();
	EXPECT_NEAR(eig.x + eig.y + eig.z, 7.0f, 1e-5f);
	EXPECT_NEAR(eig.x * eig.y * eig.z, 9.0f, 1e-4f);

	Basis diag = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_EQ(diag.diagonalize(), Basis());
	EXPECT_EQ(diag, Basis::from_scale(Vector3(1, 2, 3)));
	EXPECT_TRUE(reports.empty());

	Basis skew = SKEW;
	EXPECT_EQ(skew.diagonalize(), Basis());
	EXPECT_EQ(skew, SKEW);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"!is_symmetric()\" is true. Returning: Basis()");
}

TEST_F(BasisTest, AxisAngle) {
	const Basis rz(Vector3(0, 0, 1), PI / 2);
	EXPECT_TRUE(rz.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(0, 1, 0)));
	// The columns are the rotated axes.
	EXPECT_TRUE(rz.get_column(1).is_equal_approx(Vector3(-1, 0, 0)));

	const Basis rx(Vector3(1, 0, 0), 0.3f);
	expect_basis_near(rz.rotated(Vector3(1, 0, 0), 0.3f), rx * rz);
	expect_basis_near(rz.rotated_local(Vector3(1, 0, 0), 0.3f), rz * rx);
	Basis r = rz;
	r.rotate_local(Vector3(1, 0, 0), 0.3f);
	expect_basis_near(r, rz * rx);
	expect_basis_near(Basis(Vector3(1, 0, 0), 0.3f, Vector3(2, 3, 4)), rx * Basis::from_scale(Vector3(2, 3, 4)));

	const Vector3 axis = Vector3(1, 2, 3).normalized();
	Vector3 got_axis;
	float got_angle = 0;
	Basis(axis, 1.2f).get_axis_angle(got_axis, got_angle);
	EXPECT_TRUE(got_axis.is_equal_approx(axis));
	EXPECT_NEAR(got_angle, 1.2f, 1e-5f);

	Basis().get_axis_angle(got_axis, got_angle);
	EXPECT_EQ(got_axis, Vector3(0, 1, 0));
	EXPECT_EQ(got_angle, 0.0f);
	Basis::from_scale(Vector3(1, -1, -1)).get_axis_angle(got_axis, got_angle);
	EXPECT_EQ(got_axis, Vector3(1, 0, 0));
	EXPECT_EQ(got_angle, PI);

	// Scale and reflection are stripped first.
	(Basis(axis, 1.2f) * Basis::from_scale(Vector3(-2, -2, -2))).get_rotation_axis_angle(got_axis, got_angle);
	EXPECT_TRUE(got_axis.is_equal_approx(axis));
	EXPECT_NEAR(got_angle, 1.2f, 1e-5f);
	Basis(axis, 1.2f).get_rotation_axis_angle_local(got_axis, got_angle);
	EXPECT_TRUE(got_axis.is_equal_approx(-axis));
	EXPECT_NEAR(got_angle, -1.2f, 1e-5f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(BasisTest, NonUnitAxisIsReported) {
	Basis b;
	b.set_axis_angle(Vector3(0, 2, 0), 1.0f);
	EXPECT_EQ(b, Basis());
	EXPECT_EQ(SKEW.rotated(Vector3(0, 2, 0), 1.0f), SKEW);
	ASSERT_EQ(reports.size(), 2u);
	for (const MathReport &r : reports) {
		EXPECT_EQ(r.function, "set_axis_angle");
		EXPECT_EQ(r.error, "Condition \"!p_axis.is_normalized()\" is true.");
		EXPECT_EQ(r.message, "The axis Vector3 (0.0, 2.0, 0.0) must be normalized.");
	}
}

TEST_F(BasisTest, QuaternionConversions) {
	struct Case {
		const char *name;
		Quaternion q;
	};
	const float h = (float)Math_SQRT12;
	const Case cases[] = {
		{ "positive trace", Quaternion(Vector3(1, 2, 3).normalized(), 0.8f) },
		{ "half turn x", Quaternion(1, 0, 0, 0) },
		{ "mostly y", Quaternion(0.1f, 0.9f, 0.2f, 0.1f).normalized() },
		{ "mostly z", Quaternion(0.2f, 0.1f, 0.9f, -0.1f).normalized() },
		{ "quarter", Quaternion(0, h, 0, h) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Basis b(c.q);
		EXPECT_TRUE(b.is_rotation());
		Quaternion back = b.get_quaternion();
		if (back.dot(c.q) < 0) {
			back = -back;
		}
		EXPECT_TRUE(back.is_equal_approx(c.q)) << math_str(String(back));
		// The matrix rotates vectors as the quaternion does.
		EXPECT_TRUE(b.xform(Vector3(0.3f, -1, 2)).is_equal_approx(c.q.xform(Vector3(0.3f, -1, 2))));
	}
	EXPECT_EQ(Basis::from_scale(Vector3(1, -1, -1)).get_quaternion(), Quaternion(1, 0, 0, 0));
	// Any non-zero length gives the same rotation.
	expect_basis_near(Basis(Quaternion(0, 0, 2, 2)), Basis(Vector3(0, 0, 1), PI / 2));
	const Quaternion q(Vector3(0, 1, 0), 0.4f);
	expect_basis_near(SKEW.rotated(q), Basis(q) * SKEW);
	expect_basis_near(Basis(q, Vector3(2, 3, 4)), Basis(q) * Basis::from_scale(Vector3(2, 3, 4)));
	EXPECT_EQ(Basis::from_scale(Vector3(2, 2, 2)).get_rotation_quaternion(), Quaternion());
	EXPECT_TRUE((Basis(q) * Basis::from_scale(Vector3(-3, -3, -3))).get_rotation_quaternion().is_equal_approx(q));
	EXPECT_TRUE(reports.empty());

	EXPECT_EQ(Basis::from_scale(Vector3(2, 2, 2)).get_quaternion(), Quaternion());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_quaternion");
	EXPECT_EQ(reports[0].error, "Condition \"!is_rotation()\" is true. Returning: Quaternion()");
	EXPECT_EQ(reports[0].message, "Basis [X: (2.0, 0.0, 0.0), Y: (0.0, 2.0, 0.0), Z: (0.0, 0.0, 2.0)] must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");
}

TEST_F(BasisTest, LookingAt) {
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0)), Basis());
	const Basis front = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true);
	EXPECT_EQ(front, Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1));

	const Basis b = Basis::looking_at(Vector3(3, 1, -2), Vector3(0, 1, 0));
	EXPECT_TRUE(b.is_orthonormal());
	EXPECT_TRUE((-b.get_column(2)).is_equal_approx(Vector3(3, 1, -2).normalized()));
	EXPECT_TRUE(reports.empty());

	const Basis colinear = Basis::looking_at(Vector3(0, 1, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(colinear.is_orthonormal());
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(reports[0].message, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");

	reports.clear();
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, 0.000001f), Vector3(0, 1, 0)), Basis());
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, 1), Vector3()), Basis());
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"p_target.is_zero_approx()\" is true. Returning: Basis()");
	EXPECT_EQ(reports[0].message, "The target vector can't be zero.");
	EXPECT_EQ(reports[1].error, "Condition \"p_up.is_zero_approx()\" is true. Returning: Basis()");
	EXPECT_EQ(reports[1].message, "The up vector can't be zero.");
}

TEST_F(BasisTest, RotateToAlign) {
	Basis b;
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(b.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(b.is_rotation());

	Basis parallel = SKEW;
	parallel.rotate_to_align(Vector3(1, 0, 0), Vector3(2, 0, 0));
	EXPECT_EQ(parallel, SKEW);
	EXPECT_TRUE(reports.empty());

	Basis bad = SKEW;
	bad.rotate_to_align(Vector3(NaN, 0, 0), Vector3(0, 1, 0));
	EXPECT_EQ(bad, SKEW);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);
}

TEST_F(BasisTest, SlerpAndLerp) {
	const Basis from(Vector3(0, 1, 0), 0.2f);
	const Basis to(Vector3(0, 1, 0), 1.4f);
	expect_basis_near(from.slerp(to, 0), from);
	expect_basis_near(from.slerp(to, 1), to);
	expect_basis_near(from.slerp(to, 0.5f), Basis(Vector3(0, 1, 0), 0.8f));
	EXPECT_EQ(Basis().lerp(Basis::from_scale(Vector3(3, 5, 9)), 0.5f), Basis::from_scale(Vector3(2, 3, 5)));
	EXPECT_TRUE(reports.empty());

	// Scaled bases are not rotations: reported twice, only the row lengths blend.
	const Basis r = Basis::from_scale(Vector3(2, 2, 2)).slerp(Basis::from_scale(Vector3(4, 4, 4)), 0.5f);
	EXPECT_EQ(r, Basis::from_scale(Vector3(3, 3, 3)));
	EXPECT_EQ(reports.size(), 2u);
}

TEST_F(BasisTest, RotateSphericalHarmonics) {
	const float src[9] = { 0.5f, -0.25f, 0.75f, 1, 0.125f, -0.5f, 0.3f, 0.6f, -0.9f };
	float sh[9];
	std::copy(src, src + 9, sh);
	Basis().rotate_sh(sh);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(sh[i], src[i], 1e-6f) << i;
	}

	// A rotation keeps the energy of each band.
	std::copy(src, src + 9, sh);
	Basis(Vector3(1, 2, 3).normalized(), 0.9f).rotate_sh(sh);
	EXPECT_EQ(sh[0], src[0]);
	const auto band = [](const float *p_v, int p_from, int p_to) {
		float e = 0;
		for (int i = p_from; i < p_to; i++) {
			e += p_v[i] * p_v[i];
		}
		return e;
	};
	EXPECT_NEAR(band(sh, 1, 4), band(src, 1, 4), 1e-5f);
	EXPECT_NEAR(band(sh, 4, 9), band(src, 4, 9), 1e-4f);
}

TEST_F(BasisTest, VectorHelpers) {
	EXPECT_EQ(Vector3(1, 2, 3).outer(Vector3(4, 5, 6)), Basis(4, 5, 6, 8, 10, 12, 12, 15, 18));
	// Vector3::rotated builds the same axis-angle matrix.
	const Vector3 axis = Vector3(2, -1, 2).normalized();
	const Vector3 v(0.3f, 4, -1);
	EXPECT_EQ(v.rotated(axis, 0.9f), Basis(axis, 0.9f).xform(v));
}

TEST_F(BasisTest, TextForm) {
	EXPECT_EQ(basis_str(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	EXPECT_EQ(basis_str(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5)]");
}

} // namespace
