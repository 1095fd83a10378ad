#pragma once

// Infinite plane in 3D: points p with normal . p == d. Points on the side the
// normal points to are over the plane; a convex volume given as planes has
// outward normals.

#include "core/math/vector3.h"

class String;

// Winding of three points seen from the side their plane's normal points to.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};

// 16 bytes.
struct [[nodiscard]] Plane {
	Vector3 normal;
	float d = 0;

	constexpr Plane() = default;
	constexpr Plane(float p_a, float p_b, float p_c, float p_d) :
			normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, float p_d = 0.0f) :
			normal(p_normal), d(p_d) {}
	// Through the point: d = normal . point.
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
			normal(p_normal), d(p_normal.dot(p_point)) {}
	// Through three points; the normal is normalised by the Vector3 rule
	// (non-finite gives zero with a warning) and d = normal . point1 even then.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3, ClockDirection p_dir = CLOCKWISE);

	void set_normal(const Vector3 &p_normal) { normal = p_normal; }
	const Vector3 &get_normal() const { return normal; }

	// Divides normal and d by the normal's length; a zero normal gives the
	// all-zero plane. A non-finite plane warns and is divided anyway.
	void normalize();
	Plane normalized() const;

	// normal * d: the point nearest the origin for a unit normal.
	Vector3 get_center() const { return normal * d; }
	// A unit vector perpendicular to the normal.
	Vector3 get_any_perpendicular_normal() const;

	// Signed: positive over the plane.
	float distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	// Not strict: a distance of exactly the tolerance counts.
	bool has_point(const Vector3 &p_point, float p_tolerance = (float)CMP_EPSILON) const { return Math::abs(normal.dot(p_point) - d) <= p_tolerance; }
	Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// False when the three normals are near coplanar; the point is written
	// only when asked for.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// A ray starting on the plane (within 1e-5) hits at its origin.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;
	// The ends count as crossing within 1e-5 of the segment's parameter range.
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection = nullptr) const;

	// Same orientation; the tolerance of d scales with this plane's d, so not symmetric.
	bool is_equal_approx(const Plane &p_plane) const { return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d); }
	// Also true against the flipped form of the other plane.
	bool is_equal_approx_either_side(const Plane &p_plane) const;
	// Identical numbers, NaN matching NaN.
	bool is_same(const Plane &p_plane) const { return normal.is_same(p_plane.normal) && Math::is_same(d, p_plane.d); }
	bool is_finite() const { return normal.is_finite() && Math::is_finite(d); }

	// The flipped plane: the same points, the other side over.
	constexpr Plane operator-() const { return Plane(-normal, -d); }
	constexpr bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	constexpr bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	// "[N: (x, y, z), D: d]", d without a trailing ".0".
	operator String() const;
};
