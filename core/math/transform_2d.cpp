#include "core/math/transform_2d.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

Transform2D::Transform2D(float p_rot, const Vector2 &p_pos) {
	const float cr = Math::cos(p_rot);
	const float sr = Math::sin(p_rot);
	columns[0] = Vector2(cr, sr);
	columns[1] = Vector2(-sr, cr);
	columns[2] = p_pos;
}

Transform2D::Transform2D(float p_rot, const Vector2 &p_scale, float p_skew, const Vector2 &p_pos) {
	columns[0] = Vector2(Math::cos(p_rot) * p_scale.x, Math::sin(p_rot) * p_scale.x);
	columns[1] = Vector2(-Math::sin(p_rot + p_skew) * p_scale.y, Math::cos(p_rot + p_skew) * p_scale.y);
	columns[2] = p_pos;
}

void Transform2D::invert() {
	const float swap = columns[0].y;
	columns[0].y = columns[1].x;
	columns[1].x = swap;
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
	Transform2D inv = *this;
	inv.invert();
	return inv;
}

void Transform2D::affine_invert() {
	const float det = determinant();
	ERR_FAIL_COND(det == 0);
	const float idet = 1.0f / det;

	const Vector2 x(columns[1].y * idet, -columns[0].y * idet);
	const Vector2 y(-columns[1].x * idet, columns[0].x * idet);
	columns[0] = x;
	columns[1] = y;
	columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
	Transform2D inv = *this;
	inv.affine_invert();
	return inv;
}

void Transform2D::rotate(float p_angle) {
	const float c = Math::cos(p_angle);
	const float s = Math::sin(p_angle);
	for (Vector2 &v : columns) {
		v = Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
	}
}

Transform2D Transform2D::rotated(float p_angle) const {
	Transform2D copy = *this;
	copy.rotate(p_angle);
	return copy;
}

Transform2D Transform2D::rotated_local(float p_angle) const {
	const float c = Math::cos(p_angle);
	const float s = Math::sin(p_angle);
	return Transform2D(columns[0] * c + columns[1] * s, columns[0] * -s + columns[1] * c, columns[2]);
}

void Transform2D::scale(const Vector2 &p_scale) {
	scale_basis(p_scale);
	columns[2] *= p_scale;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
	Transform2D copy = *this;
	copy.scale(p_scale);
	return copy;
}

void Transform2D::scale_basis(const Vector2 &p_scale) {
	columns[0][0] *= p_scale.x;
	columns[0][1] *= p_scale.y;
	columns[1][0] *= p_scale.x;
	columns[1][1] *= p_scale.y;
}

Transform2D Transform2D::scaled_local(const Vector2 &p_scale) const {
	return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

void Transform2D::translate_local(float p_tx, float p_ty) {
	translate_local(Vector2(p_tx, p_ty));
}

void Transform2D::translate_local(const Vector2 &p_translation) {
	columns[2] += basis_xform(p_translation);
}

Transform2D Transform2D::translated_local(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + basis_xform(p_offset));
}

Transform2D Transform2D::translated(const Vector2 &p_offset) const {
	return Transform2D(columns[0], columns[1], columns[2] + p_offset);
}

Transform2D Transform2D::untranslated() const {
	return Transform2D(columns[0], columns[1], Vector2());
}

void Transform2D::orthonormalize() {
	Vector2 x = columns[0];
	Vector2 y = columns[1];
	x.normalize();
	y = y - x * x.dot(y);
	y.normalize();
	columns[0] = x;
	columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
	Transform2D copy = *this;
	copy.orthonormalize();
	return copy;
}

void Transform2D::set_rotation(float p_rot) {
	// Taken first: its y carries the determinant's sign, which keeps a mirror.
	const Vector2 scale = get_scale();
	const float cr = Math::cos(p_rot);
	const float sr = Math::sin(p_rot);
	columns[0] = Vector2(cr, sr);
	columns[1] = Vector2(-sr, cr);
	set_scale(scale);
}

Vector2 Transform2D::get_scale() const {
	const float det_sign = Math::sign(determinant());
	return Vector2(columns[0].length(), det_sign * columns[1].length());
}

void Transform2D::set_scale(const Vector2 &p_scale) {
	columns[0].normalize();
	columns[1].normalize();
	columns[0] *= p_scale.x;
	columns[1] *= p_scale.y;
}

float Transform2D::get_skew() const {
	const float det_sign = Math::sign(determinant());
	const float d = columns[0].normalized().dot(det_sign * columns[1].normalized());
	if (d < -1.0f) {
		return (float)(Math_PI * 0.5);
	}
	if (d > 1.0f) {
		return (float)(-Math_PI * 0.5);
	}
	return Math::acos(d) - (float)(Math_PI * 0.5);
}

void Transform2D::set_skew(float p_angle) {
	const float det_sign = Math::sign(determinant());
	columns[1] = det_sign * columns[0].rotated((float)(Math_PI * 0.5) + p_angle).normalized() * columns[1].length();
}

bool Transform2D::is_conformal() const {
	// Rotation with uniform scale.
	if (Math::is_equal_approx(columns[0][0], columns[1][1]) && Math::is_equal_approx(columns[0][1], -columns[1][0])) {
		return true;
	}
	// The same, mirrored.
	if (Math::is_equal_approx(columns[0][0], -columns[1][1]) && Math::is_equal_approx(columns[0][1], columns[1][0])) {
		return true;
	}
	return false;
}

bool Transform2D::is_equal_approx(const Transform2D &p_transform) const {
	return columns[0].is_equal_approx(p_transform.columns[0]) && columns[1].is_equal_approx(p_transform.columns[1]) && columns[2].is_equal_approx(p_transform.columns[2]);
}

bool Transform2D::is_same(const Transform2D &p_transform) const {
	return columns[0].is_same(p_transform.columns[0]) && columns[1].is_same(p_transform.columns[1]) && columns[2].is_same(p_transform.columns[2]);
}

bool Transform2D::is_finite() const {
	return columns[0].is_finite() && columns[1].is_finite() && columns[2].is_finite();
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
	Transform2D result = Transform2D(get_rotation(), get_origin());
	const Vector2 target_position = affine_inverse().xform(p_target);
	result.set_rotation(result.get_rotation() + (target_position * get_scale()).angle());
	return result;
}

// Shortest way round, so 3 and -3 radians meet through pi rather than through 0.
static float _lerp_angle(float p_from, float p_to, float p_weight) {
	const float tau = (float)Math_TAU;
	const float difference = Math::fmod(p_to - p_from, tau);
	const float distance = Math::fmod(2.0f * difference, tau) - difference;
	return p_from + distance * p_weight;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, float p_weight) const {
	const Vector2 from_scale = get_scale();
	return Transform2D(
			_lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
			from_scale + (p_transform.get_scale() - from_scale) * p_weight,
			_lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
			get_origin() + (p_transform.get_origin() - get_origin()) * p_weight);
}

Transform2D Transform2D::operator*(const Transform2D &p_transform) const {
	Transform2D t = *this;
	t *= p_transform;
	return t;
}

void Transform2D::operator*=(const Transform2D &p_transform) {
	columns[2] = xform(p_transform.columns[2]);
	const Vector2 x = basis_xform(p_transform.columns[0]);
	const Vector2 y = basis_xform(p_transform.columns[1]);
	columns[0] = x;
	columns[1] = y;
}

Transform2D::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}
