#pragma once

// Exact 3D convex hull of a point set. The points are snapped to an integer
// grid and hulled by divide and conquer with exact integer predicates, so the
// result never depends on rounding.

#include "core/error/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"

#include <cstdint>

class ConvexHullBuilder {
public:
	// One output half-edge; twins occupy the index pair 2k, 2k + 1. 12 bytes.
	struct HullEdge {
		// Index distance to the next half-edge leaving the same source vertex.
		int32_t next_edge_offset = 0;
		// +1 or -1: the distance to the twin half-edge.
		int32_t reverse_edge_offset = 0;
		int32_t target_vertex_index = 0;

		const HullEdge *get_next_edge_of_vertex() const { return this + next_edge_offset; }
		const HullEdge *get_reverse_edge() const { return this + reverse_edge_offset; }
		const HullEdge *get_next_edge_of_face() const {
			return get_reverse_edge()->get_next_edge_of_vertex();
		}
		int32_t get_source_vertex() const { return get_reverse_edge()->target_vertex_index; }
		int32_t get_target_vertex() const { return target_vertex_index; }
	};

	// Output vertex positions, snapped to the hull's quantisation grid.
	LocalVector<Vector3> hull_vertices;
	// Twice the number of hull edges.
	LocalVector<HullEdge> hull_edges;
	// For each face, the index of one of its half-edges.
	LocalVector<int32_t> hull_faces;

	// Builds the hull of p_count points into the three lists (emptied first).
	// A positive p_shrink_amount moves every face plane inward by that
	// distance (at most p_shrink_clamp times the least distance from the
	// hull's centre to a face, when p_shrink_clamp > 0) and cuts the hull back
	// to the moved planes. Returns the distance applied: 0 without shrinking,
	// or the negated distance with empty lists when a face could not move.
	float build(const Vector3 *p_points, int32_t p_count, float p_shrink_amount, float p_shrink_clamp);

	// Fills r_mesh (reset first) with the hull of the points: corners,
	// edges with the face on each side, and faces whose indices run
	// clockwise seen from outside. FAILED for an empty array.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::ConvexMeshData &r_mesh);
};
