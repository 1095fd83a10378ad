#include "core/math/plane.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

Plane::Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir) {
	if (p_dir == CLOCKWISE) {
		normal = (p_point1 - p_point3).cross(p_point1 - p_point2);
	} else {
		normal = (p_point1 - p_point2).cross(p_point1 - p_point3);
	}
	normal.normalize();
	d = normal.dot(p_point1);
}

void Plane::normalize() {
	if (unlikely(!is_finite())) {
		WARN_PRINT("Plane cannot be normalized, the distance and the normal should be finite.");
	}
	const float l = normal.length();
	if (l == 0) {
		*this = Plane(0, 0, 0, 0);
		return;
	}
	normal /= l;
	d /= l;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

Vector3 Plane::get_any_perpendicular_normal() const {
	static const Vector3 p1 = Vector3(1, 0, 0);
	static const Vector3 p2 = Vector3(0, 1, 0);
	// Start from an axis far enough from the normal to leave a usable remainder.
	const Vector3 &axis = Math::abs(normal.x) > 0.99f ? p2 : p1;
	Vector3 p = axis - normal * normal.dot(axis);
	p.normalize();
	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Plane &p_plane0 = *this;
	const Vector3 normal0 = p_plane0.normal;
	const Vector3 normal1 = p_plane1.normal;
	const Vector3 normal2 = p_plane2.normal;

	const float denom = normal0.cross(normal1).dot(normal2);
	if (Math::is_zero_approx(denom)) {
		return false;
	}
	if (r_result) {
		*r_result = ((normal1.cross(normal2) * p_plane0.d) +
							(normal2.cross(normal0) * p_plane1.d) +
							(normal0.cross(normal1) * p_plane2.d)) /
				denom;
	}
	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	const float den = normal.dot(p_dir);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	const float dist = (normal.dot(p_from) - d) / den;
	if (dist > (float)CMP_EPSILON) {
		// The plane lies behind the ray, or the ray points away from it.
		return false;
	}
	if (r_intersection) {
		*r_intersection = p_from + p_dir * -dist;
	}
	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const {
	const Vector3 segment = p_begin - p_end;
	const float den = normal.dot(segment);
	if (Math::is_zero_approx(den)) {
		return false;
	}
	const float dist = (normal.dot(p_begin) - d) / den;
	if (dist < (float)-CMP_EPSILON || dist > (1.0f + (float)CMP_EPSILON)) {
		return false;
	}
	if (r_intersection) {
		*r_intersection = p_begin + segment * -dist;
	}
	return true;
}

bool Plane::is_equal_approx_either_side(const Plane &p_plane) const {
	return (normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d)) ||
			(normal.is_equal_approx(-p_plane.normal) && Math::is_equal_approx(d, -p_plane.d));
}

Plane::operator String() const {
	return "[N: " + String(normal) + ", D: " + String::num_real(d, false) + "]";
}
