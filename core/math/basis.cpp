#include "core/math/basis.h"

#include "core/error/error_macros.h"
#include "core/math/quaternion.h"
#include "core/string/ustring.h"

#include <cmath>

namespace {

// Two columns count as perpendicular when their dot product is approximately zero.
bool _columns_perpendicular(const Vector3 &p_a, const Vector3 &p_b) {
	return Math::is_zero_approx(p_a.dot(p_b));
}

} // namespace

// ---- inversion and products ----

void Basis::invert() {
	const float co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0],
	};
	const float det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	ERR_FAIL_COND(det == 0);
	const float s = 1.0f / det;
	*this = Basis(
			co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

Basis Basis::inverse() const {
	Basis b = *this;
	b.invert();
	return b;
}

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis b = *this;
	b.transpose();
	return b;
}

float Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
			rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
			rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
}

// ---- orthogonality ----

void Basis::orthonormalize() {
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);

	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	z = z - x * x.dot(z) - y * y.dot(z);
	z.normalize();

	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis b = *this;
	b.orthonormalize();
	return b;
}

void Basis::orthogonalize() {
	const Vector3 s = get_scale();
	orthonormalize();
	scale_local(s);
}

Basis Basis::orthogonalized() const {
	Basis b = *this;
	b.orthogonalize();
	return b;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return _columns_perpendicular(x, y) && _columns_perpendicular(x, z) && _columns_perpendicular(y, z);
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), 1.0f) && Math::is_equal_approx(y.length_squared(), 1.0f) && Math::is_equal_approx(z.length_squared(), 1.0f) &&
			_columns_perpendicular(x, y) && _columns_perpendicular(x, z) && _columns_perpendicular(y, z);
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const float x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
			_columns_perpendicular(x, y) && _columns_perpendicular(x, z) && _columns_perpendicular(y, z);
}

bool Basis::is_rotation() const {
	return is_conformal() && Math::is_equal_approx(determinant(), 1.0f, (float)UNIT_EPSILON);
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) &&
			Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) &&
			Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

bool Basis::is_symmetric() const {
	return Math::is_equal_approx(rows[0][1], rows[1][0]) && Math::is_equal_approx(rows[0][2], rows[2][0]) && Math::is_equal_approx(rows[1][2], rows[2][1]);
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_same(const Basis &p_basis) const {
	return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

// ---- scale ----

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

void Basis::set_diagonal(const Vector3 &p_diag) {
	*this = from_scale(p_diag);
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale(p_scale);
	return b;
}

void Basis::scale_local(const Vector3 &p_scale) {
	for (int i = 0; i < 3; i++) {
		rows[i] *= p_scale;
	}
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale_local(p_scale);
	return b;
}

void Basis::scale_orthogonal(const Vector3 &p_scale) {
	const Vector3 d = p_scale - Vector3(1, 1, 1);
	const Basis b = orthonormalized();
	const Vector3 e(b.get_column(0).dot(d), b.get_column(1).dot(d), b.get_column(2).dot(d));
	Vector3 k;
	for (int j = 0; j < 3; j++) {
		const Vector3 b_axis = b.get_column(j);
		for (int i = 0; i < 3; i++) {
			k[j] += e[i] * Math::abs(get_column(i).normalized().dot(b_axis));
		}
	}
	// The scale must not flip direction: the total change keeps the sign of
	// the requested one.
	if (std::signbit(d.x + d.y + d.z) != std::signbit(k.x + k.y + k.z)) {
		k = -k;
	}
	scale_local(Vector3(1, 1, 1) + k);
}

Basis Basis::scaled_orthogonal(const Vector3 &p_scale) const {
	Basis b = *this;
	b.scale_orthogonal(p_scale);
	return b;
}

Vector3 Basis::get_scale() const {
	return get_scale_abs() * Math::sign(determinant());
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale_global() const {
	return Vector3(rows[0].length(), rows[1].length(), rows[2].length()) * Math::sign(determinant());
}

float Basis::get_uniform_scale() const {
	return (rows[1].length() + rows[0].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::rotref_posscale_decomposition(Basis &r_rotref) const {
	Basis &rotref = r_rotref;
	ERR_FAIL_COND_V(determinant() == 0, Vector3());
	// Off the diagonal are the column dot products: non-zero means shear.
	const Basis m = transposed() * (*this);
	ERR_FAIL_COND_V(!m.is_diagonal(), Vector3());

	const Vector3 s = get_scale();
	rotref = (*this) * from_scale(Vector3(1.0f / s.x, 1.0f / s.y, 1.0f / s.z));
	ERR_FAIL_COND_V(!rotref.is_orthogonal(), Vector3());
	return s.abs();
}

Basis Basis::diagonalize() {
	ERR_FAIL_COND_V(!is_symmetric(), Basis());

	float off = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];
	Basis acc;
	if (off <= 1e-10) {
		return acc;
	}
	for (int iteration = 0; iteration < 1024; iteration++) {
		const float sq01 = rows[0][1] * rows[0][1];
		const float sq02 = rows[0][2] * rows[0][2];
		const float sq12 = rows[1][2] * rows[1][2];
		int i, j;
		if (sq02 >= sq01) {
			if (sq02 < sq12) {
				i = 1, j = 2;
			} else {
				i = 0, j = 2;
			}
		} else {
			if (sq12 > sq01) {
				i = 1, j = 2;
			} else {
				i = 0, j = 1;
			}
		}
		const float p = rows[i][j];

		float sine, cosine;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			sine = cosine = (float)Math_SQRT12;
		} else {
			const float angle = 0.5f * Math::atan(2 * p / (rows[j][j] - rows[i][i]));
			sine = Math::sin(angle);
			cosine = Math::cos(angle);
		}

		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = cosine;
		rot.rows[j][i] = sine;
		rot.rows[i][j] = -sine;

		// A running estimate: each rotation clears the pivot's share.
		off -= p * p;

		*this = rot * (*this) * rot.transposed();
		acc = rot * acc;
		if (off <= 1e-10) {
			break;
		}
	}
	return acc;
}

// ---- axis-angle ----

void Basis::set_axis_angle(const Vector3 &p_axis, float p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + String(p_axis) + " must be normalized.");
	const float s = Math::sin(p_angle);
	const float c = Math::cos(p_angle);
	const float t = 1 - c;
	const float x = p_axis.x;
	const float y = p_axis.y;
	const float z = p_axis.z;

	rows[0][0] = (1 - x * x) * c + x * x;
	rows[1][1] = (1 - y * y) * c + y * y;
	rows[2][2] = (1 - z * z) * c + z * z;

	rows[0][1] = x * y * t - z * s;
	rows[1][0] = x * y * t + z * s;

	rows[0][2] = x * z * t + y * s;
	rows[2][0] = x * z * t - y * s;

	rows[1][2] = t * (y * z) - x * s;
	rows[2][1] = t * (y * z) + x * s;
}

void Basis::set_axis_angle_scale(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale) {
	*this = Basis(p_axis, p_angle) * from_scale(p_scale);
}

void Basis::rotate(const Vector3 &p_axis, float p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, float p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate_local(const Vector3 &p_axis, float p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, float p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::get_axis_angle(Vector3 &r_axis, float &r_angle) const {
	const float epsilon = (float)CMP_EPSILON;
	if (Math::abs(rows[0][1] - rows[1][0]) < epsilon && Math::abs(rows[0][2] - rows[2][0]) < epsilon && Math::abs(rows[1][2] - rows[2][1]) < epsilon) {
		// Symmetric: either no turn at all or a half turn.
		if (is_diagonal() && Math::abs(rows[0][0] + rows[1][1] + rows[2][2] - 3) < 3 * CMP_EPSILON) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		const float xx = (rows[0][0] + 1) * 0.5f;
		const float yy = (rows[1][1] + 1) * 0.5f;
		const float zz = (rows[2][2] + 1) * 0.5f;
		const float xy = (rows[0][1] + rows[1][0]) * 0.25f;
		const float xz = (rows[0][2] + rows[2][0]) * 0.25f;
		const float yz = (rows[1][2] + rows[2][1]) * 0.25f;
		const float half = (float)Math_SQRT12;
		if (xx > yy && xx > zz) {
			if (xx < CMP_EPSILON) {
				r_axis = Vector3(0, half, half);
			} else {
				const float x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if (yy < CMP_EPSILON) {
				r_axis = Vector3(half, 0, half);
			} else {
				const float y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if (zz < CMP_EPSILON) {
				r_axis = Vector3(half, half, 0);
			} else {
				const float z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		r_angle = (float)Math_PI;
		return;
	}

	const Vector3 v(rows[2][1] - rows[1][2], rows[0][2] - rows[2][0], rows[1][0] - rows[0][1]);
	double n = Math::sqrt(v.dot(v));
	if (Math::abs(n) < CMP_EPSILON) {
		n = 1;
	}
	r_axis = Vector3((float)(v.x / n), (float)(v.y / n), (float)(v.z / n));
	r_angle = Math::acos((rows[0][0] + rows[1][1] + rows[2][2] - 1) * 0.5f);
}

namespace {

// The orthonormalized basis, negated when it reflects, so that only the
// rotation is left.
Basis _pure_rotation(const Basis &p_basis) {
	Basis m = p_basis.orthonormalized();
	if (m.determinant() < 0) {
		m = m * -1.0f;
	}
	return m;
}

} // namespace

void Basis::get_rotation_axis_angle(Vector3 &r_axis, float &r_angle) const {
	_pure_rotation(*this).get_axis_angle(r_axis, r_angle);
}

void Basis::get_rotation_axis_angle_local(Vector3 &r_axis, float &r_angle) const {
	_pure_rotation(transposed()).get_axis_angle(r_axis, r_angle);
	r_angle = -r_angle;
}

// ---- quaternions ----

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	const float d = p_quaternion.length_squared();
	const float s = 2.0f / d;
	const float xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const float wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const float xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const float yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	*this = Basis(
			1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	*this = Basis(p_quaternion) * from_scale(p_scale);
}

void Basis::rotate(const Quaternion &p_quaternion) {
	*this = rotated(p_quaternion);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

Quaternion Basis::get_quaternion() const {
	ERR_FAIL_COND_V_MSG(!is_rotation(), Quaternion(), "Basis " + String(*this) + " must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");

	float q[4];
	const float trace = rows[0][0] + rows[1][1] + rows[2][2];
	if (trace > 0.0f) {
		float s = Math::sqrt(trace + 1.0f);
		q[3] = s * 0.5f;
		s = 0.5f / s;
		q[0] = (rows[2][1] - rows[1][2]) * s;
		q[1] = (rows[0][2] - rows[2][0]) * s;
		q[2] = (rows[1][0] - rows[0][1]) * s;
	} else {
		// Start from the largest diagonal element to keep the square root well away from zero.
		const int i = rows[0][0] < rows[1][1] ? (rows[2][2] > rows[1][1] ? 2 : 1) : (rows[2][2] > rows[0][0] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		float s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		q[i] = s * 0.5f;
		s = 0.5f / s;
		q[3] = (rows[k][j] - rows[j][k]) * s;
		q[j] = (rows[j][i] + rows[i][j]) * s;
		q[k] = (rows[k][i] + rows[i][k]) * s;
	}
	return Quaternion(q[0], q[1], q[2], q[3]);
}

Quaternion Basis::get_rotation_quaternion() const {
	return _pure_rotation(*this).get_quaternion();
}

// ---- Euler angles ----

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	float c = Math::cos(p_euler.x);
	float s = Math::sin(p_euler.x);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);

	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);

	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ:
			*this = xmat * (ymat * zmat);
			break;
		case EULER_ORDER_XZY:
			*this = xmat * zmat * ymat;
			break;
		case EULER_ORDER_YXZ:
			*this = ymat * xmat * zmat;
			break;
		case EULER_ORDER_YZX:
			*this = ymat * zmat * xmat;
			break;
		case EULER_ORDER_ZXY:
			*this = zmat * xmat * ymat;
			break;
		case EULER_ORDER_ZYX:
			*this = zmat * ymat * xmat;
			break;
		default:
			ERR_FAIL_MSG("Invalid Euler order parameter.");
	}
}

Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis b;
	b.set_euler(p_euler, p_order);
	return b;
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// 1 - 2^-22: beyond this the middle angle is treated as locked at +-pi/2.
	const float t = 0.99999976f;
	const float half_pi = (float)(Math_PI / 2.0);
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			const float key = rows[0][2];
			if (key < t) {
				if (key > -t) {
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
						// A pure Y rotation reads back without the detour through asin.
						euler = Vector3(0, Math::atan2(rows[0][2], rows[0][0]), 0);
					} else {
						euler = Vector3(Math::atan2(-rows[1][2], rows[2][2]), Math::asin(rows[0][2]), Math::atan2(-rows[0][1], rows[0][0]));
					}
				} else {
					euler = Vector3(Math::atan2(rows[2][1], rows[1][1]), -half_pi, 0);
				}
			} else {
				euler = Vector3(Math::atan2(rows[2][1], rows[1][1]), half_pi, 0);
			}
		} break;
		case EULER_ORDER_XZY: {
			const float key = rows[0][1];
			if (key < t) {
				if (key > -t) {
					euler = Vector3(Math::atan2(rows[2][1], rows[1][1]), Math::atan2(rows[0][2], rows[0][0]), Math::asin(-rows[0][1]));
				} else {
					euler = Vector3(-Math::atan2(rows[1][2], rows[2][2]), 0, half_pi);
				}
			} else {
				euler = Vector3(-Math::atan2(rows[1][2], rows[2][2]), 0, -half_pi);
			}
		} break;
		case EULER_ORDER_YXZ: {
			const float key = rows[1][2];
			if (key < t) {
				if (key > -t) {
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
						// A pure X rotation reads back without the detour through asin.
						euler = Vector3(Math::atan2(-rows[1][2], rows[1][1]), 0, 0);
					} else {
						euler = Vector3(Math::asin(-rows[1][2]), Math::atan2(rows[0][2], rows[2][2]), Math::atan2(rows[1][0], rows[1][1]));
					}
				} else {
					euler = Vector3(half_pi, Math::atan2(rows[0][1], rows[0][0]), 0);
				}
			} else {
				euler = Vector3(-half_pi, -Math::atan2(rows[0][1], rows[0][0]), 0);
			}
		} break;
		case EULER_ORDER_YZX: {
			const float key = rows[1][0];
			if (key < t) {
				if (key > -t) {
					euler = Vector3(Math::atan2(-rows[1][2], rows[1][1]), Math::atan2(-rows[2][0], rows[0][0]), Math::asin(rows[1][0]));
				} else {
					euler = Vector3(Math::atan2(rows[2][1], rows[2][2]), 0, -half_pi);
				}
			} else {
				euler = Vector3(Math::atan2(rows[2][1], rows[2][2]), 0, half_pi);
			}
		} break;
		case EULER_ORDER_ZXY: {
			const float key = rows[2][1];
			if (key < t) {
				if (key > -t) {
					euler = Vector3(Math::asin(rows[2][1]), Math::atan2(-rows[2][0], rows[2][2]), Math::atan2(-rows[0][1], rows[1][1]));
				} else {
					euler = Vector3(-half_pi, Math::atan2(rows[0][2], rows[0][0]), 0);
				}
			} else {
				euler = Vector3(half_pi, Math::atan2(rows[0][2], rows[0][0]), 0);
			}
		} break;
		case EULER_ORDER_ZYX: {
			const float key = rows[2][0];
			if (key < t) {
				if (key > -t) {
					euler = Vector3(Math::atan2(rows[2][1], rows[2][2]), Math::asin(-rows[2][0]), Math::atan2(rows[1][0], rows[0][0]));
				} else {
					euler = Vector3(0, half_pi, -Math::atan2(rows[0][1], rows[1][1]));
				}
			} else {
				euler = Vector3(0, -half_pi, -Math::atan2(rows[0][1], rows[1][1]));
			}
		} break;
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
		}
	}
	return euler;
}

Vector3 Basis::get_rotation_euler(EulerOrder p_order) const {
	return _pure_rotation(*this).get_euler(p_order);
}

void Basis::rotate(const Vector3 &p_euler, EulerOrder p_order) {
	*this = rotated(p_euler, p_order);
}

Basis Basis::rotated(const Vector3 &p_euler, EulerOrder p_order) const {
	return from_euler(p_euler, p_order) * (*this);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	*this = from_euler(p_euler, p_order) * from_scale(p_scale);
}

// ---- construction and interpolation ----

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	Vector3 axis = p_start_direction.cross(p_end_direction);
	if (!axis.is_finite()) {
		// Reports the non-finite vector; nothing to turn about.
		axis.normalize();
		return;
	}
	const float axis_length_sq = axis.length_squared();
	if (axis_length_sq == 0) {
		return;
	}
	axis /= Math::sqrt(axis_length_sq);
	const float angle = Math::acos(CLAMP(p_start_direction.dot(p_end_direction), -1.0f, 1.0f));
	*this = Basis(axis, angle) * (*this);
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	const Vector3 v_y = v_z.cross(v_x);

	Basis basis;
	basis.set_columns(v_x, v_y, v_z);
	return basis;
}

Basis Basis::slerp(const Basis &p_to, float p_weight) const {
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();

	Basis b(from.slerp(to, p_weight));
	for (int i = 0; i < 3; i++) {
		b.rows[i] *= Math::lerp(rows[i].length(), p_to.rows[i].length(), p_weight);
	}
	return b;
}

Basis Basis::lerp(const Basis &p_to, float p_weight) const {
	Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return b;
}

void Basis::rotate_sh(float *p_values) const {
	// Factors of the second band, as single-precision constants.
	const float s_c4_div_c3 = 1.7320509f;
	const float s_c4_div_c3_x2 = 0.6666667f;
	const float s_scale_dst2 = 0.8660254f;
	const float s_scale_dst4 = 0.50000006f;
	const float one_third = 0.33333334f;

	const float src[9] = {
		p_values[0], p_values[1], p_values[2], p_values[3], p_values[4], p_values[5], p_values[6], p_values[7], p_values[8]
	};
	const Basis &r = *this;

	// Band 1.
	p_values[1] = r[1][1] * src[1] - r[1][2] * src[2] + r[1][0] * src[3];
	p_values[2] = r[2][2] * src[2] - r[2][1] * src[1] - r[2][0] * src[3];
	p_values[3] = r[0][1] * src[1] - r[0][2] * src[2] + r[0][0] * src[3];

	// Band 2.
	const float m5 = -src[5];
	const float m7 = -src[7];
	const float sa = src[7] + 2 * src[8] - src[5];
	const float sb = s_c4_div_c3 * src[6] + src[4] + src[7] + src[8];
	const float a1 = r[1][1] + r[1][0];
	const float a2 = r[1][0] + r[1][2];
	const float a3 = r[2][1] + r[2][2];
	const float a4 = r[2][1] + r[2][0];
	const float a5 = r[2][0] + r[2][2];
	const float a6 = r[1][1] + r[1][2];
	const float pp = r[0][0] * sa;
	const float qq = r[0][2] * sb;
	const float ss = (r[0][0] + r[0][1]) * src[4];
	const float tt = src[4] * a1;
	const float uu = (r[0][0] + r[0][2]) * m7;
	const float ww = m5 * (r[0][1] + r[0][2]);

	p_values[4] = a6 * ww + a1 * ss + r[1][2] * qq + r[1][0] * pp + a2 * uu;
	p_values[5] = -(a3 * m5 * a6 + a4 * tt + r[2][2] * r[1][2] * sb + r[2][0] * r[1][0] * sa + a5 * m7 * a2);
	p_values[6] = ((a3 * a3 - s_c4_div_c3_x2) * m5 + (a5 * a5 - s_c4_div_c3_x2) * m7 + (a4 * a4 - s_c4_div_c3_x2) * src[4] +
						  (r[2][2] * r[2][2] - one_third) * sb + (r[2][0] * r[2][0] - one_third) * sa) *
			s_scale_dst2;
	p_values[7] = -(a3 * ww + a5 * uu + a4 * ss + r[2][0] * pp + r[2][2] * qq);
	p_values[8] = ((r[0][1] + r[0][2]) * ww - a6 * m5 * a6 + (qq * r[0][2] - r[1][2] * sb * r[1][2]) + (pp * r[0][0] - r[1][0] * sa * r[1][0]) +
						  ((r[0][0] + r[0][1]) * ss - a1 * tt) + ((r[0][0] + r[0][2]) * uu - a2 * m7 * a2)) *
			s_scale_dst4;
}

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
