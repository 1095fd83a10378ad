#pragma once

// 3x3 float matrix: the rotation, scale and shear part of a 3D transform.
// Stored row-major; the columns are the X, Y and Z axes.

#include "core/math/vector3.h"

class String;
struct Quaternion;

// The order in which Euler angles are composed; the names are the script
// constants.
enum EulerOrder : int32_t {
	EULER_ORDER_XYZ,
	EULER_ORDER_XZY,
	EULER_ORDER_YXZ,
	EULER_ORDER_YZX,
	EULER_ORDER_ZXY,
	EULER_ORDER_ZYX,
};

// 36 bytes.
struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1),
	};

	constexpr Basis() {}
	constexpr Basis(const Vector3 &p_row0, const Vector3 &p_row1, const Vector3 &p_row2) :
			rows{ p_row0, p_row1, p_row2 } {}
	constexpr Basis(float p_xx, float p_xy, float p_xz, float p_yx, float p_yy, float p_yz, float p_zx, float p_zy, float p_zz) :
			rows{ Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }
	// A non-unit axis is reported and leaves the identity.
	Basis(const Vector3 &p_axis, float p_angle) { set_axis_angle(p_axis, p_angle); }
	Basis(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale) { set_axis_angle_scale(p_axis, p_angle, p_scale); }

	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }
	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }

	Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	Vector3 get_main_diagonal() const { return Vector3(rows[0][0], rows[1][1], rows[2][2]); }
	void set_zero() {
		rows[0].zero();
		rows[1].zero();
		rows[2].zero();
	}

	// ---- inversion and products ----

	// A singular matrix (determinant exactly 0) is reported and kept.
	void invert();
	Basis inverse() const;
	void transpose();
	Basis transposed() const;
	float determinant() const;

	// Column 0, 1 or 2 dotted with the vector: the transposed product, one
	// component at a time.
	float tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	float tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	float tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	Vector3 xform(const Vector3 &p_v) const { return Vector3(rows[0].dot(p_v), rows[1].dot(p_v), rows[2].dot(p_v)); }
	Vector3 xform_inv(const Vector3 &p_v) const { return Vector3(tdotx(p_v), tdoty(p_v), tdotz(p_v)); }

	// ---- orthogonality ----

	// Gram-Schmidt on the columns, X first; zero columns stay zero silently.
	void orthonormalize();
	Basis orthonormalized() const;
	// Orthonormalizes and puts the signed column scales back.
	void orthogonalize();
	Basis orthogonalized() const;

	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_conformal() const;
	// Conformal with a determinant of 1.
	bool is_rotation() const;
	bool is_diagonal() const;
	bool is_symmetric() const;
	bool is_equal_approx(const Basis &p_basis) const;
	// Identical elements, a NaN matching a NaN.
	bool is_same(const Basis &p_basis) const;
	bool is_finite() const;

	// ---- scale ----

	static Basis from_scale(const Vector3 &p_scale);
	void set_diagonal(const Vector3 &p_diag);
	// Row i times s[i]: diag(s) x this.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	// Column j times s[j]: this x diag(s).
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;
	// Scales along the basis's own orthonormalized axes.
	void scale_orthogonal(const Vector3 &p_scale);
	Basis scaled_orthogonal(const Vector3 &p_scale) const;

	// Column lengths with the sign of the determinant.
	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;
	// Row lengths with the sign of the determinant.
	Vector3 get_scale_global() const;
	// The mean of the row lengths.
	float get_uniform_scale() const;

	// Splits this into a rotation or reflection (written to r_rotref) and
	// the positive scale it returns; shear is reported and gives zero.
	Vector3 rotref_posscale_decomposition(Basis &r_rotref) const;
	// Jacobi rotations on a symmetric matrix: this becomes diagonal and the
	// accumulated rotation is returned.
	Basis diagonalize();

	// ---- axis-angle ----

	void set_axis_angle(const Vector3 &p_axis, float p_angle);
	void set_axis_angle_scale(const Vector3 &p_axis, float p_angle, const Vector3 &p_scale);
	void rotate(const Vector3 &p_axis, float p_angle);
	Basis rotated(const Vector3 &p_axis, float p_angle) const;
	void rotate_local(const Vector3 &p_axis, float p_angle);
	Basis rotated_local(const Vector3 &p_axis, float p_angle) const;
	// Meaningful for a pure rotation only; not checked.
	void get_axis_angle(Vector3 &r_axis, float &r_angle) const;
	void get_rotation_axis_angle(Vector3 &r_axis, float &r_angle) const;
	void get_rotation_axis_angle_local(Vector3 &r_axis, float &r_angle) const;

	// ---- quaternions ----

	void set_quaternion(const Quaternion &p_quaternion);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);
	void rotate(const Quaternion &p_quaternion);
	Basis rotated(const Quaternion &p_quaternion) const;
	// A basis that is not a pure rotation is reported and gives the identity.
	Quaternion get_quaternion() const;
	// The rotation part, scale and reflection stripped first.
	Quaternion get_rotation_quaternion() const;

	// ---- Euler angles ----

	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	// Meaningful for a rotation; the angles come from the raw elements.
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	// The angles of the rotation part of a scaled or reflected basis.
	Vector3 get_rotation_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void rotate(const Vector3 &p_euler, EulerOrder p_order);
	Basis rotated(const Vector3 &p_euler, EulerOrder p_order) const;
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);

	// ---- construction and interpolation ----

	// Rotates this by the turn that takes the start direction to the end one.
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);
	// Z points away from the target (towards it with p_use_model_front).
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	// Rotations interpolated spherically, row lengths linearly.
	Basis slerp(const Basis &p_to, float p_weight) const;
	Basis lerp(const Basis &p_to, float p_weight) const;
	// Rotates second-order spherical-harmonic coefficients in place.
	void rotate_sh(float *p_values) const;

	// ---- operators ----

	constexpr bool operator==(const Basis &p_matrix) const {
		return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2];
	}
	constexpr bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }

	// The ordinary matrix product, every term included.
	Basis operator*(const Basis &p_matrix) const {
		return Basis(
				p_matrix.rows[0][0] * rows[0][0] + p_matrix.rows[1][0] * rows[0][1] + p_matrix.rows[2][0] * rows[0][2],
				p_matrix.rows[0][1] * rows[0][0] + p_matrix.rows[1][1] * rows[0][1] + p_matrix.rows[2][1] * rows[0][2],
				p_matrix.rows[0][2] * rows[0][0] + p_matrix.rows[1][2] * rows[0][1] + p_matrix.rows[2][2] * rows[0][2],
				p_matrix.rows[0][0] * rows[1][0] + p_matrix.rows[1][0] * rows[1][1] + p_matrix.rows[2][0] * rows[1][2],
				p_matrix.rows[0][1] * rows[1][0] + p_matrix.rows[1][1] * rows[1][1] + p_matrix.rows[2][1] * rows[1][2],
				p_matrix.rows[0][2] * rows[1][0] + p_matrix.rows[1][2] * rows[1][1] + p_matrix.rows[2][2] * rows[1][2],
				p_matrix.rows[0][0] * rows[2][0] + p_matrix.rows[1][0] * rows[2][1] + p_matrix.rows[2][0] * rows[2][2],
				p_matrix.rows[0][1] * rows[2][0] + p_matrix.rows[1][1] * rows[2][1] + p_matrix.rows[2][1] * rows[2][2],
				p_matrix.rows[0][2] * rows[2][0] + p_matrix.rows[1][2] * rows[2][1] + p_matrix.rows[2][2] * rows[2][2]);
	}
	Basis &operator*=(const Basis &p_matrix) { return *this = *this * p_matrix; }
	constexpr Basis operator+(const Basis &p_matrix) const { return Basis(rows[0] + p_matrix.rows[0], rows[1] + p_matrix.rows[1], rows[2] + p_matrix.rows[2]); }
	constexpr Basis &operator+=(const Basis &p_matrix) { return *this = *this + p_matrix; }
	constexpr Basis operator-(const Basis &p_matrix) const { return Basis(rows[0] - p_matrix.rows[0], rows[1] - p_matrix.rows[1], rows[2] - p_matrix.rows[2]); }
	constexpr Basis &operator-=(const Basis &p_matrix) { return *this = *this - p_matrix; }
	constexpr Basis operator*(float p_val) const { return Basis(rows[0] * p_val, rows[1] * p_val, rows[2] * p_val); }
	constexpr Basis &operator*=(float p_val) { return *this = *this * p_val; }
	constexpr Basis operator/(float p_val) const { return Basis(rows[0] / p_val, rows[1] / p_val, rows[2] / p_val); }
	constexpr Basis &operator/=(float p_val) { return *this = *this / p_val; }
	Vector3 operator*(const Vector3 &p_v) const { return xform(p_v); }

	// "[X: (..), Y: (..), Z: (..)]", the columns in the vector text form.
	operator String() const;
};
