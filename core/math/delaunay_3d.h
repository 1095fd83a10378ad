#pragma once

// Bowyer-Watson tetrahedralization of a 3D point set. Points are scaled into
// the unit cube and snapped to a 1/65536 lattice; circumspheres and the
// in-sphere test use 64.64 fixed point, and a 16^3 grid over the unit cube
// limits each insertion to the simplices registered near the point.

#include "core/math/r128.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>

class Delaunay3D {
public:
	static constexpr int ACCEL_GRID_SIZE = 16;
	static constexpr int QUANTIZATION_MAX = 65536;

	struct Simplex;

	struct GridPos {
		Vector3i pos;
		List<Simplex *>::Element *E = nullptr;
	};

	struct Simplex {
		uint32_t points[4] = { 0, 0, 0, 0 };
		R128 circum_center_x;
		R128 circum_center_y;
		R128 circum_center_z;
		R128 circum_r2;
		LocalVector<GridPos> grid_positions;
		List<Simplex *>::Element *SE = nullptr;

		Simplex() = default;
		Simplex(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) :
				points{ p_a, p_b, p_c, p_d } {}
	};

	// Indices kept in ascending order so that a face shared by two simplices
	// compares equal whatever the simplices' corner order.
	struct Triangle {
		uint32_t triangle[3] = { 0, 0, 0 };
		bool bad = false;

		Triangle() = default;
		Triangle(uint32_t p_a, uint32_t p_b, uint32_t p_c);
		bool operator==(const Triangle &p_other) const {
			return triangle[0] == p_other.triangle[0] && triangle[1] == p_other.triangle[1] && triangle[2] == p_other.triangle[2];
		}
	};

	struct TriangleHasher {
		static uint32_t hash(const Triangle &p_triangle) {
			uint32_t h = 5381;
			for (int i = 0; i < 3; i++) {
				h = (h * 33) ^ p_triangle.triangle[i];
			}
			h ^= h >> 16;
			h *= 0x85EBCA6B;
			h ^= h >> 13;
			h *= 0xC2B2AE35;
			h ^= h >> 16;
			return h;
		}
	};

	struct OutputSimplex {
		uint32_t points[4] = { 0, 0, 0, 0 };
	};

	// Computes the circumcentre and squared circumradius of p_simplex from
	// the working points. A flat simplex divides by zero; the fixed-point
	// division then saturates.
	static void circum_sphere_compute(const Vector3 *p_points, Simplex *p_simplex);
	static bool simplex_contains(const Vector3 *p_points, const Simplex &p_simplex, uint32_t p_point);
	// Tested on the caller's points, within 0.001; three collinear corners
	// count as coplanar.
	static bool simplex_is_coplanar(const Vector3 *p_points, const Simplex &p_simplex);

	// Fewer than four points, or points that share one coordinate, give no
	// simplices. Of points equal after snapping only the last one is used.
	static Vector<OutputSimplex> tetrahedralize(const Vector<Vector3> &p_points);
};
