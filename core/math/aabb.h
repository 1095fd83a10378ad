#pragma once

// Axis-aligned box in 3D: the minimum corner and the extent along each axis.
// Operations assume a non-negative size; the ones that depend on it report a
// negative size and then compute from the values as they are.

#include "core/math/vector3.h"

class Plane;

class String;
struct Plane;

// 24 bytes.
struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_position, const Vector3 &p_size) :
			position(p_position), size(p_size) {}

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_position) { position = p_position; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }
	// The maximum corner; derived, never stored.
	Vector3 get_end() const { return position + size; }
	void set_end(const Vector3 &p_end) { size = p_end - position; }

	float get_volume() const { return size.x * size.y * size.z; }
	Vector3 get_center() const { return position + size * 0.5f; }
	bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }
	bool has_surface() const { return size.x > 0 || size.y > 0 || size.z > 0; }

	// Both faces count as inside.
	bool has_point(const Vector3 &p_point) const;
	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }
	// Identical components, NaN matching NaN.
	bool is_same(const AABB &p_aabb) const { return position.is_same(p_aabb.position) && size.is_same(p_aabb.size); }
	bool is_finite() const { return position.is_finite() && size.is_finite(); }

	// Strict: boxes that only touch do not intersect.
	bool intersects(const AABB &p_aabb) const;
	// Inclusive: a box encloses itself.
	bool encloses(const AABB &p_aabb) const;
	// False for a flat box lying in the plane (a distance of 0 counts as under).
	bool intersects_plane(const Plane &p_plane) const;

	// The common part; the zero box when separated on any axis.
	AABB intersection(const AABB &p_aabb) const;
	// Grows to hold both; the zero box is not special, so merging with it includes the origin.
	void merge_with(const AABB &p_aabb);
	AABB merge(const AABB &p_aabb) const;
	void expand_to(const Vector3 &p_point);
	AABB expand(const Vector3 &p_point) const;
	// Moved out by the amount on every face; a negative amount shrinks, unchecked.
	AABB grow(float p_by) const;
	// The same region with a non-negative size.
	AABB abs() const;

	// The corner furthest along the direction; a zero component keeps the minimum.
	Vector3 get_support(const Vector3 &p_direction) const;

	// Ties go to the earlier axis (x before y before z).
	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	float get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	float get_shortest_axis_size() const;

	// Bit 2 of the index selects the end's x, bit 1 its y, bit 0 its z.
	// Outside 0..7 reported, giving (0, 0, 0).
	Vector3 get_endpoint(int p_point) const;
	// Edges 0-3 run around the bottom face, 4-7 around the top, 8-11 are
	// vertical. Outside 0..11 reported, leaving both outputs untouched.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;

	// Slab test. r_inside is written whenever the sizes were checked, also on a miss.
	// When the origin is inside, the hit is the entry point behind it.
	bool find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// A segment starting inside hits at its start with the zero normal.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;

	// False when the box lies wholly over one of the planes, or when every
	// point lies beyond the box on one side of some axis (so false with no points).
	bool overlaps_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count) const;
	// Whether the box lies wholly on the inner side of every plane.
	bool is_inside_planes(const Plane *p_planes, int p_plane_count) const;

	constexpr bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
	constexpr bool operator!=(const AABB &p_aabb) const { return position != p_aabb.position || size != p_aabb.size; }

	// "[P: (x, y, z), S: (x, y, z)]".
	operator String() const;
};
