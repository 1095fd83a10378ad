#pragma once

// Static 3D geometry helpers: convex volumes as plane lists and as
// polyhedra, plane sets approximating curved shapes, distance fields of voxel
// grids, wrapping a triangle soup in a voxel shell, and segment tests.

#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>

struct Vector3i;

class Geometry3D {
public:
	// A convex polyhedron. Faces run clockwise seen from outside; each edge
	// is listed once with the face on each side (face_second -1 while none).
	struct ConvexMeshData {
		struct Face {
			Plane plane;
			LocalVector<int32_t> indices;
		};

		struct Edge {
			int32_t vertex_from = 0;
			int32_t vertex_to = 0;
			int32_t face_first = 0;
			int32_t face_second = -1;
		};

		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;

		// Renumbers the vertices in order of first use (faces, then edges)
		// and drops the ones nothing refers to.
		void compact_vertices();
	};

	// Clips a large square on each plane by all the others. Planes are used
	// as given (not normalised); a plane left with fewer than three corners
	// gives no face.
	static ConvexMeshData build_convex_mesh(const Vector<Plane> &p_planes);
	// Every meeting point of three planes that lies inside the others; not
	// de-duplicated.
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int32_t p_plane_count);

	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// p_axis is 0, 1 or 2; anything else is reported and gives no planes.
	static Vector<Plane> build_cylinder_planes(float p_radius, float p_height, int p_sides, int p_axis = 2);
	static Vector<Plane> build_sphere_planes(float p_radius, int p_lats, int p_lons, int p_axis = 2);
	static Vector<Plane> build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, int p_axis = 2);

	// Euclidean distance (truncated) from each voxel to the nearest seed.
	// Seeds are the voxels whose value differs from p_negative. A voxel no
	// seed reaches gets UINT32_MAX.
	static Vector<uint32_t> generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative);
	// positive - negative clamped to a signed byte.
	static Vector<int8_t> generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative);

	// A closed shell of voxel faces around the soup (at most 20 cells per
	// axis). r_error, when given, receives the length of a cell's diagonal.
	static Vector<Face3> voxel_wrap_faces(const Vector<Face3> &p_array, float *p_error = nullptr);

	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	static float get_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1);

	// The cylinder is centred on the origin along p_cylinder_axis (0, 1, 2).
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2);

	// Delaunay tetrahedra of the points as one flat list: the four point
	// indices of each tetrahedron in turn.
	static Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

	// The part of a planar polygon behind the plane (opposite its normal),
	// vertices within 0.00001 of the plane included.
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane);
};
