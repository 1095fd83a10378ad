#include "core/math/transform_blend.h"

#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"

void TransformBlend::blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, float p_fraction) {
	// A NaN determinant counts as negative.
	const bool prev_positive = p_prev.determinant() >= 0;
	const bool curr_positive = p_curr.determinant() >= 0;
	if (prev_positive != curr_positive) {
		// Blending through a mirror would collapse the axes mid-way.
		r_result.columns[0] = p_curr.columns[0];
		r_result.columns[1] = p_curr.columns[1];
		r_result.columns[2] = p_prev.columns[2] + (p_curr.columns[2] - p_prev.columns[2]) * p_fraction;
		return;
	}
	r_result = p_prev.interpolate_with(p_curr, p_fraction);
}

void TransformBlend::blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction) {
	r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	blend_basis(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
}

void TransformBlend::blend_transform_3d_by_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, float p_fraction, Method p_method) {
	r_result.origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	blend_basis_by_method(p_prev.basis, p_curr.basis, r_result.basis, p_fraction, p_method);
}

void TransformBlend::blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction) {
	blend_basis_by_method(p_prev, p_curr, r_result, p_fraction, choose_method(p_prev, p_curr));
}

void TransformBlend::blend_basis_by_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction, Method p_method) {
	switch (p_method) {
		case BLEND_SLERP: {
			r_result = basis_slerp_unchecked(p_prev, p_curr, p_fraction);
		} break;
		case BLEND_SCALED_SLERP: {
			blend_basis_scaled_slerp(p_prev, p_curr, r_result, p_fraction);
		} break;
		default: {
			blend_basis_linear(p_prev, p_curr, r_result, p_fraction);
		} break;
	}
}

TransformBlend::Method TransformBlend::choose_method(const Basis &p_a, const Basis &p_b) {
	Quaternion qa;
	Quaternion qb;
	const Method method_a = test_basis(p_a, qa);
	if (method_a == BLEND_LERP) {
		return method_a;
	}
	const Method method_b = test_basis(p_b, qb);
	if (method_b == BLEND_LERP) {
		return method_b;
	}
	// Nearly equal rotations: the linear blend is exact enough and keeps any
	// change of scale.
	if ((1.0f - Math::abs(qa.dot(qb))) <= 0.00001f) {
		return BLEND_LERP;
	}
	return method_b;
}

TransformBlend::Method TransformBlend::test_basis(Basis p_basis, Quaternion &r_quat) {
	const float lx = p_basis.get_column(0).length_squared();
	const float ly = p_basis.get_column(1).length_squared();
	const float lz = p_basis.get_column(2).length_squared();

	bool normalized = false;
	auto is_unit = [](float p_sq) { return p_sq == 1.0f || Math::abs(p_sq - 1.0f) < 0.001f; };
	if (!is_unit(lx) || !is_unit(ly) || !is_unit(lz)) {
		if (lx < 0.00001f || ly < 0.00001f || lz < 0.00001f) {
			return BLEND_LERP;
		}
		p_basis.set_column(0, p_basis.get_column(0) / Math::sqrt(lx));
		p_basis.set_column(1, p_basis.get_column(1) / Math::sqrt(ly));
		p_basis.set_column(2, p_basis.get_column(2) / Math::sqrt(lz));
		normalized = true;
	}

	const float det = p_basis.determinant();
	if (det != 1.0f && !(Math::abs(det - 1.0f) < 0.01f)) {
		return BLEND_LERP;
	}
	if (!is_orthogonal(p_basis, 0.01f)) {
		return BLEND_LERP;
	}

	r_quat = basis_to_quaternion_unchecked(p_basis);
	if (!r_quat.is_normalized()) {
		return BLEND_LERP;
	}
	return normalized ? BLEND_SCALED_SLERP : BLEND_SLERP;
}

void TransformBlend::blend_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, float p_fraction) {
	r_result = p_prev.lerp(p_curr, p_fraction);
	// A collapsed row would make the basis singular; keep it invertible.
	for (int n = 0; n < 3; n++) {
		if (r_result[n].length_squared() < 9.999999e-9f) {
			r_result[n][n] = 0.0001f;
		}
	}
}

void TransformBlend::blend_basis_scaled_slerp(Basis p_prev, Basis p_curr, Basis &r_result, float p_fraction) {
	const Vector3 lengths_prev = orthonormalize_returning_lengths(p_prev);
	const Vector3 lengths_curr = orthonormalize_returning_lengths(p_curr);
	r_result = basis_slerp_unchecked(p_prev, p_curr, p_fraction);
	const Vector3 lengths = lengths_prev + (lengths_curr - lengths_prev) * p_fraction;
	for (int n = 0; n < 3; n++) {
		r_result[n] *= lengths;
	}
}

Basis TransformBlend::basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, float p_fraction) {
	const Quaternion from = basis_to_quaternion_unchecked(p_from);
	const Quaternion to = basis_to_quaternion_unchecked(p_to);
	// The quaternion basis scales by 2 / |q|^2, so the result is a rotation
	// even when the blended quaternion is not of unit length.
	return Basis(quaternion_slerp_unchecked(from, to, p_fraction));
}

Quaternion TransformBlend::basis_to_quaternion_unchecked(const Basis &p_basis) {
	const Basis &m = p_basis;
	const float trace = m.rows[0][0] + m.rows[1][1] + m.rows[2][2];
	float temp[4];

	if (trace > 0.0f) {
		float s = Math::sqrt(trace + 1.0f);
		temp[3] = s * 0.5f;
		s = 0.5f / s;
		temp[0] = (m.rows[2][1] - m.rows[1][2]) * s;
		temp[1] = (m.rows[0][2] - m.rows[2][0]) * s;
		temp[2] = (m.rows[1][0] - m.rows[0][1]) * s;
	} else {
		const int i = m.rows[0][0] < m.rows[1][1] ? (m.rows[1][1] < m.rows[2][2] ? 2 : 1) : (m.rows[0][0] < m.rows[2][2] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		float s = Math::sqrt(m.rows[i][i] - m.rows[j][j] - m.rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;
		temp[3] = (m.rows[k][j] - m.rows[j][k]) * s;
		temp[j] = (m.rows[j][i] + m.rows[i][j]) * s;
		temp[k] = (m.rows[k][i] + m.rows[i][k]) * s;
	}
	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

Quaternion TransformBlend::quaternion_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, float p_fraction) {
	Quaternion to = p_to;
	float cosom = p_from.dot(p_to);
	// Take the shorter way round.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to = Quaternion(-to.x, -to.y, -to.z, -to.w);
	}

	float scale0;
	float scale1;
	if ((1.0f - cosom) > 0.00001f) {
		const float omega = Math::acos(cosom);
		const float sinom = Math::sin(omega);
		scale0 = Math::sin((1.0f - p_fraction) * omega) / sinom;
		scale1 = Math::sin(p_fraction * omega) / sinom;
	} else {
		// Nearly equal: a straight blend avoids dividing by a tiny sine.
		scale0 = 1.0f - p_fraction;
		scale1 = p_fraction;
	}
	return Quaternion(
			scale0 * p_from.x + scale1 * to.x,
			scale0 * p_from.y + scale1 * to.y,
			scale0 * p_from.z + scale1 * to.z,
			scale0 * p_from.w + scale1 * to.w);
}

Vector3 TransformBlend::orthonormalize_returning_lengths(Basis &r_basis) {
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	const float lx = normalize_returning_length(x);
	y = y - x * x.dot(y);
	const float ly = normalize_returning_length(y);
	z = z - x * x.dot(z) - y * y.dot(z);
	const float lz = normalize_returning_length(z);

	r_basis.set_column(0, x);
	r_basis.set_column(1, y);
	r_basis.set_column(2, z);
	return Vector3(lx, ly, lz);
}

float TransformBlend::normalize_returning_length(Vector3 &r_vec) {
	const float lengthsq = r_vec.length_squared();
	if (lengthsq == 0.0f) {
		r_vec = Vector3();
		return 0.0f;
	}
	const float length = Math::sqrt(lengthsq);
	r_vec.x /= length;
	r_vec.y /= length;
	r_vec.z /= length;
	return length;
}

bool TransformBlend::is_orthogonal(const Basis &p_basis, float p_epsilon) {
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			const float v = p_basis.rows[r].dot(p_basis.rows[c]);
			const float expected = r == c ? 1.0f : 0.0f;
			if (v != expected && !(Math::abs(v - expected) < p_epsilon)) {
				return false;
			}
		}
	}
	return true;
}

bool TransformBlend::is_right_handed_rotation(const Basis &p_basis) {
	const Vector3 x = p_basis.get_column(0);
	const Vector3 y = p_basis.get_column(1);
	const Vector3 z = p_basis.get_column(2);

	// Each cross product, normalised, must line up with the remaining axis.
	auto lines_up = [](const Vector3 &p_cross, const Vector3 &p_axis) {
		const float lsq = p_cross.length_squared();
		if (lsq == 0.0f) {
			return false;
		}
		const float l = Math::sqrt(lsq);
		if (l < 0.001f) {
			return false;
		}
		return (p_cross / l).dot(p_axis) >= 0.9995f;
	};
	return lines_up(x.cross(y), z) && lines_up(y.cross(z), x);
}

float TransformBlend::transform_checksum(const Transform3D &p_transform) {
	const Vector3 &o = p_transform.origin;
	const Basis &b = p_transform.basis;
	float sum = o.x + o.y + o.z;
	sum -= b.rows[0].x + b.rows[0].y + b.rows[0].z;
	sum += b.rows[1].x + b.rows[1].y + b.rows[1].z;
	sum -= b.rows[2].x + b.rows[2].y + b.rows[2].z;
	return sum;
}
