#pragma once

// A static triangle soup stored as an indexed mesh under a flat bounding
// volume hierarchy (one leaf per triangle). Built once by create(), then only
// read: picking by segment or ray, and frustum selection by convex volume.
// Read-only queries may run on several threads at once.

#include "core/math/aabb.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

#include <cstdint>

class Dictionary;
struct Face3;
struct Plane;

class TriangleMesh : public RefCounted {
	ZVCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		// Unit normal of the clockwise plane of the input corners; zero when
		// the triangle is degenerate.
		Vector3 normal;
		int32_t indices[3] = { 0, 0, 0 };
		int32_t surface_index = 0;
	};

	struct BVHNode {
		AABB aabb;
		Vector3 center;
		int32_t left = -1;
		int32_t right = -1;
		// -1 for internal nodes.
		int32_t face_index = -1;
	};

private:
	Vector<Triangle> triangles;
	Vector<Vector3> vertices;
	// Leaves first (entry i holds triangle i), then internal nodes with
	// children before parents; the root is the last entry.
	Vector<BVHNode> bvh;
	int32_t max_depth = 0;
	bool valid = false;

	int32_t _build_bvh(int32_t *p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next_index);

	// Hit records for scripts: "position", "normal", "face_index"; empty on a miss.
	Dictionary _intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const;

protected:
	static void _bind_methods();

public:
	// Three positions per triangle. p_surface_indices is empty or holds one
	// entry per triangle. Corners are welded on a 0.0001 grid.
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	bool is_valid() const { return valid; }

	// Nearest hit along the segment; the normal faces back towards p_begin.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// Nearest hit along p_dir (not normalised); the normal faces back
	// against p_dir.
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// Whether the whole mesh, scaled by p_scale, lies inside the convex
	// volume given by outward planes and its corner points.
	bool inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const;

	// create() without surface indices, for scripts; returns is_valid().
	bool create_from_faces(const Vector<Vector3> &p_faces);
	// Three corner positions per triangle, in order; empty when not valid.
	Vector<Vector3> get_faces() const;

	Vector<Face3> get_face_list() const;
	// Three indices into the vertex list per triangle; untouched when the
	// mesh is not valid.
	void get_indices(Vector<int32_t> &r_indices) const;

	const Vector<Triangle> &get_triangles() const { return triangles; }
	const Vector<Vector3> &get_vertices() const { return vertices; }
	const Vector<BVHNode> &get_bvh() const { return bvh; }
	int32_t get_max_depth() const { return max_depth; }
};
