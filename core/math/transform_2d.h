#pragma once

// 2D affine transform: two axis columns and an origin. A point p maps to
// x * p.x + y * p.y + origin. Angles are radians; a rotation by r has
// x = (cos r, sin r) and y = (-sin r, cos r).

#include "core/math/vector2.h"

class String;

// 24 bytes.
struct [[nodiscard]] Transform2D {
	// x axis, y axis, origin.
	Vector2 columns[3] = {
		{ 1, 0 },
		{ 0, 1 },
		{ 0, 0 },
	};

	constexpr Transform2D() = default;
	constexpr Transform2D(float p_xx, float p_xy, float p_yx, float p_yy, float p_ox, float p_oy) :
			columns{ { p_xx, p_xy }, { p_yx, p_yy }, { p_ox, p_oy } } {}
	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
			columns{ p_x, p_y, p_origin } {}
	Transform2D(float p_rot, const Vector2 &p_pos);
	// Skew turns the y axis by the extra angle.
	Transform2D(float p_rot, const Vector2 &p_scale, float p_skew, const Vector2 &p_pos);

	_FORCE_INLINE_ Vector2 &operator[](int p_idx) { return columns[p_idx]; }
	_FORCE_INLINE_ const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }

	const Vector2 &get_origin() const { return columns[2]; }
	void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	// Dot products with the rows of the 2x2 part.
	float tdotx(const Vector2 &p_v) const { return columns[0][0] * p_v.x + columns[1][0] * p_v.y; }
	float tdoty(const Vector2 &p_v) const { return columns[0][1] * p_v.x + columns[1][1] * p_v.y; }

	// Inverse of a rotation-and-translation transform; wrong for scale or
	// skew, and not checked.
	void invert();
	Transform2D inverse() const;
	// Inverse of any non-singular transform; a singular one is reported and
	// left unchanged.
	void affine_invert();
	Transform2D affine_inverse() const;

	// Rotation in the parent frame: basis and origin turn about the parent origin.
	void rotate(float p_angle);
	Transform2D rotated(float p_angle) const;
	// Rotation in the local frame: the basis only.
	Transform2D rotated_local(float p_angle) const;

	// Scale in the parent frame, origin included.
	void scale(const Vector2 &p_scale);
	Transform2D scaled(const Vector2 &p_scale) const;
	// As scale without touching the origin.
	void scale_basis(const Vector2 &p_scale);
	// Scale in the local frame: each axis by its factor, origin unchanged.
	Transform2D scaled_local(const Vector2 &p_scale) const;

	// Moves the origin along the transform's own axes.
	void translate_local(float p_tx, float p_ty);
	void translate_local(const Vector2 &p_translation);
	Transform2D translated_local(const Vector2 &p_offset) const;
	// Moves the origin in the parent frame.
	Transform2D translated(const Vector2 &p_offset) const;
	Transform2D untranslated() const;

	// Gram-Schmidt: x normalised, then y made perpendicular to it and normalised.
	void orthonormalize();
	Transform2D orthonormalized() const;

	float determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
	float get_rotation() const { return Math::atan2(columns[0].y, columns[0].x); }
	// Keeps the scale, so a mirrored transform stays mirrored.
	void set_rotation(float p_rot);
	// The y scale carries the sign of the determinant (0 when singular).
	Vector2 get_scale() const;
	void set_scale(const Vector2 &p_scale);
	// 0 for perpendicular axes.
	float get_skew() const;
	void set_skew(float p_angle);

	// Rotation with uniform scale, mirrored or not.
	bool is_conformal() const;
	bool is_equal_approx(const Transform2D &p_transform) const;
	// Identical columns, NaN matching NaN.
	bool is_same(const Transform2D &p_transform) const;
	bool is_finite() const;

	// Keeps the origin, unit scale, x axis pointing at the target.
	Transform2D looking_at(const Vector2 &p_target) const;
	// Rotation and skew take the shorter way round; scale and origin are linear.
	Transform2D interpolate_with(const Transform2D &p_transform, float p_weight) const;

	// Points map with the origin, directions without.
	Vector2 xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)) + columns[2]; }
	Vector2 basis_xform(const Vector2 &p_vec) const { return Vector2(tdotx(p_vec), tdoty(p_vec)); }
	// Through the transpose: the inverse only for orthonormal axes.
	Vector2 xform_inv(const Vector2 &p_vec) const { return basis_xform_inv(p_vec - columns[2]); }
	Vector2 basis_xform_inv(const Vector2 &p_vec) const { return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec)); }

	// this * t applies t first.
	Transform2D operator*(const Transform2D &p_transform) const;
	void operator*=(const Transform2D &p_transform);
	constexpr bool operator==(const Transform2D &p_transform) const {
		return columns[0] == p_transform.columns[0] && columns[1] == p_transform.columns[1] && columns[2] == p_transform.columns[2];
	}
	constexpr bool operator!=(const Transform2D &p_transform) const { return !(*this == p_transform); }

	// "[X: (x, y), Y: (x, y), O: (x, y)]".
	operator String() const;
};
