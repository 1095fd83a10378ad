#pragma once

// 3D affine transform: a basis (the linear part) and an origin. A point p
// maps to basis.xform(p) + origin. Angles are radians.

#include "core/math/basis.h"

class String;

// 48 bytes: the nine basis floats row by row, then the origin.
struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	constexpr Transform3D() = default;
	explicit constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
			basis(p_basis), origin(p_origin) {}
	// The three axis columns and the origin.
	constexpr Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			basis(p_x.x, p_y.x, p_z.x, p_x.y, p_y.y, p_z.y, p_x.z, p_y.z, p_z.z), origin(p_origin) {}
	// Basis elements row by row, then the origin.
	constexpr Transform3D(float p_xx, float p_xy, float p_xz, float p_yx, float p_yy, float p_yz, float p_zx, float p_zy, float p_zz, float p_ox, float p_oy, float p_oz) :
			basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}

	const Basis &get_basis() const { return basis; }
	void set_basis(const Basis &p_basis) { basis = p_basis; }
	const Vector3 &get_origin() const { return origin; }
	void set_origin(const Vector3 &p_origin) { origin = p_origin; }

	// Inverse of a rotation-and-translation transform (the basis is
	// transposed); wrong with scale or shear, and not checked.
	void invert();
	Transform3D inverse() const;
	// Inverse of any non-singular transform. A singular basis is reported
	// and kept, and the origin is still run through it.
	void affine_invert();
	Transform3D affine_inverse() const;

	// Rotation about a unit axis in the parent frame: basis and origin turn.
	// A non-unit axis is reported and leaves the transform as it was.
	void rotate(const Vector3 &p_axis, float p_angle);
	Transform3D rotated(const Vector3 &p_axis, float p_angle) const;
	// Rotation in the local frame: the basis only.
	Transform3D rotated_local(const Vector3 &p_axis, float p_angle) const;
	// The basis turned in the parent frame; the origin stays where it is.
	void rotate_basis(const Vector3 &p_axis, float p_angle);

	// Scale in the parent frame: basis rows and origin components.
	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	// As scale without touching the origin.
	void scale_basis(const Vector3 &p_scale);
	// Scale in the local frame: each axis column by its factor, origin unchanged.
	Transform3D scaled_local(const Vector3 &p_scale) const;

	// Moves the origin along the transform's own axes.
	void translate_local(float p_tx, float p_ty, float p_tz);
	void translate_local(const Vector3 &p_translation);
	Transform3D translated_local(const Vector3 &p_translation) const;
	// Moves the origin in the parent frame.
	Transform3D translated(const Vector3 &p_translation) const;

	void orthonormalize();
	Transform3D orthonormalized() const;
	// Perpendicular axes with their lengths kept.
	void orthogonalize();
	Transform3D orthogonalized() const;

	// -Z (or +Z with p_use_model_front) aimed at the target, Y as close to
	// up as it can be; the origin is kept. A target on the origin is
	// reported and gives the identity.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	// As looking_at from p_eye, which becomes the origin. An eye on the
	// target is reported and changes nothing.
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// Scale and origin linearly, rotation spherically; shear is lost.
	Transform3D interpolate_with(const Transform3D &p_transform, float p_weight) const;

	bool is_equal_approx(const Transform3D &p_transform) const;
	// Identical values, NaN matching NaN.
	bool is_same(const Transform3D &p_transform) const;
	bool is_finite() const;

	// Points map with the origin, directions through the basis alone.
	Vector3 xform(const Vector3 &p_vector) const { return basis.xform(p_vector) + origin; }
	// Through the transposed basis: the inverse only for an orthonormal basis.
	Vector3 xform_inv(const Vector3 &p_vector) const { return basis.xform_inv(p_vector - origin); }

	// this * t applies t first.
	Transform3D operator*(const Transform3D &p_transform) const {
		return Transform3D(basis * p_transform.basis, basis.xform(p_transform.origin) + origin);
	}
	void operator*=(const Transform3D &p_transform) { *this = *this * p_transform; }
	Vector3 operator*(const Vector3 &p_vector) const { return xform(p_vector); }

	constexpr bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	constexpr bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }

	// "[X: (..), Y: (..), Z: (..), O: (..)]": the basis by columns, then the origin.
	operator String() const;
};
