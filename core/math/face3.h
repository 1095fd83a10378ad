#pragma once

// Triangle in 3D given by its three corners A, B, C (vertex[0..2]): the unit
// in which triangle soups travel between physics, navigation, baking and
// meshes. Clockwise seen from the side the normal points to is the engine's
// front-face winding.

#include "core/math/plane.h"

class String;
struct AABB;
struct Transform3D;

// 36 bytes.
struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	constexpr Face3() = default;
	constexpr Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) :
			vertex{ p_v1, p_v2, p_v3 } {}

	// Squared length of (A - B) x (A - C) below 1e-10.
	bool is_degenerate() const;
	// A non-finite normal becomes zero with the vector warning; a degenerate
	// face gives a zero normal silently.
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	float get_area() const;
	// Starts at A, then grows to B and C.
	AABB get_aabb() const;
	// Uniform over the triangle; draws twice from the global generator.
	Vector3 get_random_point() const;

	// Smallest and largest of p_normal . (transformed corner).
	void project_range(const Vector3 &p_normal, const Transform3D &p_transform, float &r_min, float &r_max) const;
	// The transformed corners supporting the face along p_normal: all three
	// when the face looks that way, an edge when one lies across it, else one
	// corner. Writes at most p_max points; nothing when p_max <= 0.
	void get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const;

	// No guard against a degenerate face: the result is then not a number.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;
	// A ray starting on the face does not hit it.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection = nullptr) const;
	// The end point counts, the start point does not.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection = nullptr) const;
	// Separating-axis test: the face's plane, the box axes and the cross
	// products of box and face edges.
	bool intersects_aabb(const AABB &p_aabb) const;

	// Writes up to three faces, each flagged true when over the plane, and
	// returns their count. A degenerate face, or a split that would need more
	// than four points on a side, reports and returns 0 with nothing written.
	int split_by_plane(const Plane &p_plane, Face3 *p_res, bool *p_is_point_over) const;

	constexpr bool operator==(const Face3 &p_face) const { return vertex[0] == p_face.vertex[0] && vertex[1] == p_face.vertex[1] && vertex[2] == p_face.vertex[2]; }
	constexpr bool operator!=(const Face3 &p_face) const { return !(*this == p_face); }

	// "(ax, ay, az), (bx, by, bz), (cx, cy, cz)".
	operator String() const;
};
