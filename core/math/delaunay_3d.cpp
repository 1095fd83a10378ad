#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/os/memory.h"
#include "core/templates/a_hash_map.h"

#include <cmath>

namespace {

constexpr int GRID_CELLS = Delaunay3D::ACCEL_GRID_SIZE * Delaunay3D::ACCEL_GRID_SIZE * Delaunay3D::ACCEL_GRID_SIZE;

// Truncates toward zero and clamps to a grid cell. Checked in float first:
// an axis of zero extent makes the scale infinite or NaN, which must not
// reach an integer conversion.
int _to_cell(float p_value) {
	if (!(p_value >= 1.0f)) {
		return 0; // Below one, negative or NaN.
	}
	if (p_value >= float(Delaunay3D::ACCEL_GRID_SIZE - 1)) {
		return Delaunay3D::ACCEL_GRID_SIZE - 1;
	}
	return int(p_value);
}

Vector3i _to_cell(const Vector3 &p_value) {
	return Vector3i(_to_cell(p_value.x), _to_cell(p_value.y), _to_cell(p_value.z));
}

// Lattice step of one coordinate; non-finite inputs (all points equal) snap
// to zero.
float _snap(float p_value) {
	if (!std::isfinite(p_value)) {
		return 0.0f;
	}
	return float(int64_t(p_value)) * (1.0f / Delaunay3D::QUANTIZATION_MAX);
}

int _cell_index(const Vector3i &p_cell) {
	return (p_cell.x * Delaunay3D::ACCEL_GRID_SIZE + p_cell.y) * Delaunay3D::ACCEL_GRID_SIZE + p_cell.z;
}

} // namespace

Delaunay3D::Triangle::Triangle(uint32_t p_a, uint32_t p_b, uint32_t p_c) {
	if (p_a > p_b) {
		SWAP(p_a, p_b);
	}
	if (p_b > p_c) {
		SWAP(p_b, p_c);
	}
	if (p_a > p_b) {
		SWAP(p_a, p_b);
	}
	triangle[0] = p_a;
	triangle[1] = p_b;
	triangle[2] = p_c;
}

void Delaunay3D::circum_sphere_compute(const Vector3 *p_points, Simplex *p_simplex) {
	R128 v0[3], v1[3], v2[3], v3[3];
	const Vector3 &a = p_points[p_simplex->points[0]];
	const Vector3 &b = p_points[p_simplex->points[1]];
	const Vector3 &c = p_points[p_simplex->points[2]];
	const Vector3 &d = p_points[p_simplex->points[3]];
	for (int i = 0; i < 3; i++) {
		v0[i] = R128(double(a[i]));
		v1[i] = R128(double(b[i]));
		v2[i] = R128(double(c[i]));
		v3[i] = R128(double(d[i]));
	}

	R128 r1[3], r2[3], r3[3];
	for (int i = 0; i < 3; i++) {
		r1[i] = v1[i] - v0[i];
		r2[i] = v2[i] - v0[i];
		r3[i] = v3[i] - v0[i];
	}
	const R128 s1 = r1[0] * r1[0] + r1[1] * r1[1] + r1[2] * r1[2];
	const R128 s2 = r2[0] * r2[0] + r2[1] * r2[1] + r2[2] * r2[2];
	const R128 s3 = r3[0] * r3[0] + r3[1] * r3[1] + r3[2] * r3[2];

	const R128 det = r1[0] * (r2[1] * r3[2] - r3[1] * r2[2]) - r2[0] * (r1[1] * r3[2] - r3[1] * r1[2]) + r3[0] * (r1[1] * r2[2] - r2[1] * r1[2]);
	const R128 volume = det / R128(6.0);
	const R128 k = R128(1.0) / (volume * R128(12.0));

	// s1 · (r2 × r3) + s2 · (r3 × r1) + s3 · (r1 × r2), one axis at a time.
	const R128 cx = s1 * (r2[1] * r3[2] - r3[1] * r2[2]) + s2 * (r3[1] * r1[2] - r1[1] * r3[2]) + s3 * (r1[1] * r2[2] - r2[1] * r1[2]);
	const R128 cy = s1 * (r2[2] * r3[0] - r3[2] * r2[0]) + s2 * (r3[2] * r1[0] - r1[2] * r3[0]) + s3 * (r1[2] * r2[0] - r2[2] * r1[0]);
	const R128 cz = s1 * (r2[0] * r3[1] - r3[0] * r2[1]) + s2 * (r3[0] * r1[1] - r1[0] * r3[1]) + s3 * (r1[0] * r2[1] - r2[0] * r1[1]);

	p_simplex->circum_center_x = v0[0] + k * cx;
	p_simplex->circum_center_y = v0[1] + k * cy;
	p_simplex->circum_center_z = v0[2] + k * cz;

	const R128 dx = p_simplex->circum_center_x - v0[0];
	const R128 dy = p_simplex->circum_center_y - v0[1];
	const R128 dz = p_simplex->circum_center_z - v0[2];
	p_simplex->circum_r2 = dx * dx + dy * dy + dz * dz;
}

bool Delaunay3D::simplex_contains(const Vector3 *p_points, const Simplex &p_simplex, uint32_t p_point) {
	const Vector3 &p = p_points[p_point];
	const R128 dx = p_simplex.circum_center_x - R128(double(p.x));
	const R128 dy = p_simplex.circum_center_y - R128(double(p.y));
	const R128 dz = p_simplex.circum_center_z - R128(double(p.z));
	const R128 d2 = dx * dx + dy * dy + dz * dz;
	return d2 < p_simplex.circum_r2 - R128(0.0000000001);
}

bool Delaunay3D::simplex_is_coplanar(const Vector3 *p_points, const Simplex &p_simplex) {
	for (int i = 0; i < 4; i++) {
		const Plane plane(p_points[p_simplex.points[i]], p_points[p_simplex.points[(i + 1) % 4]], p_points[p_simplex.points[(i + 2) % 4]]);
		const double distance = plane.distance_to(p_points[p_simplex.points[(i + 3) % 4]]);
		if (std::fabs(distance) < 0.001) {
			return true;
		}
	}
	return false;
}

Vector<Delaunay3D::OutputSimplex> Delaunay3D::tetrahedralize(const Vector<Vector3> &p_points) {
	const uint32_t point_count = uint32_t(p_points.size());
	Vector<OutputSimplex> ret;
	if (point_count == 0) {
		return ret;
	}
	const Vector3 *input = p_points.ptr();

	AABB bounds(input[0], Vector3());
	for (uint32_t i = 1; i < point_count; i++) {
		bounds.expand_to(input[i]);
	}
	const Vector3 size = bounds.size;
	float longest = size.x;
	if (size.y > longest) {
		longest = size.y;
	}
	if (size.z > longest) {
		longest = size.z;
	}
	const Vector3 proportions = Vector3(longest, longest, longest) / size;

	LocalVector<Vector3> points;
	points.resize(point_count + 4);
	for (uint32_t i = 0; i < point_count; i++) {
		const Vector3 q = (input[i] - bounds.position) / longest * float(QUANTIZATION_MAX);
		points[i] = Vector3(_snap(q.x), _snap(q.y), _snap(q.z));
	}

	const float d = float(Math_SQRT2 * 100.0);
	const Vector3 center(0.5f, 0.5f, 0.5f);
	points[point_count + 0] = center + Vector3(0, 1, 0) * d;
	points[point_count + 1] = center + Vector3(0, -1, 1) * d;
	points[point_count + 2] = center + Vector3(1, -1, -1) * d;
	points[point_count + 3] = center + Vector3(-1, -1, -1) * d;

	List<Simplex *> *grid = memnew_arr(List<Simplex *>, GRID_CELLS);
	List<Simplex *> simplex_list;

	{
		Simplex *root = memnew(Simplex(point_count, point_count + 1, point_count + 2, point_count + 3));
		root->SE = simplex_list.push_back(root);
		for (int x = 0; x < ACCEL_GRID_SIZE; x++) {
			for (int y = 0; y < ACCEL_GRID_SIZE; y++) {
				for (int z = 0; z < ACCEL_GRID_SIZE; z++) {
					GridPos gp;
					gp.pos = Vector3i(x, y, z);
					gp.E = grid[_cell_index(gp.pos)].push_back(root);
					root->grid_positions.push_back(gp);
				}
			}
		}
		circum_sphere_compute(points.ptr(), root);
	}

	LocalVector<Triangle> triangles;
	AHashMap<Triangle, uint32_t, TriangleHasher> triangles_inserted;
	const float grid_scale = float(ACCEL_GRID_SIZE);

	for (uint32_t i = 0; i < point_count; i++) {
		bool duplicate = false;
		for (uint32_t j = i + 1; j < point_count; j++) {
			if (points[j] == points[i]) {
				duplicate = true;
				break;
			}
		}
		if (duplicate) {
			continue;
		}

		const Vector3i cell = _to_cell(points[i] * proportions * grid_scale);
		List<Simplex *>::Element *E = grid[_cell_index(cell)].front();
		while (E) {
			List<Simplex *>::Element *N = E->next();
			Simplex *simplex = E->get();
			if (simplex_contains(points.ptr(), *simplex, i)) {
				static const int faces[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
				for (int f = 0; f < 4; f++) {
					const Triangle t(simplex->points[faces[f][0]], simplex->points[faces[f][1]], simplex->points[faces[f][2]]);
					uint32_t *found = triangles_inserted.getptr(t);
					if (found) {
						triangles[*found].bad = true;
					} else {
						triangles_inserted.insert(t, triangles.size());
						triangles.push_back(t);
					}
				}
				simplex_list.erase(simplex->SE);
				for (const GridPos &gp : simplex->grid_positions) {
					grid[_cell_index(gp.pos)].erase(gp.E);
				}
				memdelete(simplex);
			}
			E = N;
		}

		for (const Triangle &t : triangles) {
			if (t.bad) {
				continue;
			}
			Simplex *new_simplex = memnew(Simplex(t.triangle[0], t.triangle[1], t.triangle[2], i));
			circum_sphere_compute(points.ptr(), new_simplex);
			new_simplex->SE = simplex_list.push_back(new_simplex);

			const Vector3 sphere_center(float(new_simplex->circum_center_x.to_double()), float(new_simplex->circum_center_y.to_double()), float(new_simplex->circum_center_z.to_double()));
			const float r = float(std::sqrt(new_simplex->circum_r2.to_double()) + 0.0001);
			const Vector3i from = _to_cell((sphere_center - Vector3(r, r, r)) * proportions * grid_scale);
			const Vector3i to = _to_cell((sphere_center + Vector3(r, r, r)) * proportions * grid_scale);
			for (int x = from.x; x <= to.x; x++) {
				for (int y = from.y; y <= to.y; y++) {
					for (int z = from.z; z <= to.z; z++) {
						GridPos gp;
						gp.pos = Vector3i(x, y, z);
						gp.E = grid[_cell_index(gp.pos)].push_back(new_simplex);
						new_simplex->grid_positions.push_back(gp);
					}
				}
			}
		}

		triangles.clear();
		triangles_inserted.clear();
	}

	ret.resize(simplex_list.size());
	OutputSimplex *out = ret.ptrw();
	int written = 0;
	for (List<Simplex *>::Element *E = simplex_list.front(); E; E = E->next()) {
		Simplex *simplex = E->get();
		bool keep = true;
		for (int j = 0; j < 4; j++) {
			if (simplex->points[j] >= point_count) {
				keep = false;
				break;
			}
		}
		if (keep && !simplex_is_coplanar(input, *simplex)) {
			for (int j = 0; j < 4; j++) {
				out[written].points[j] = simplex->points[j];
			}
			written++;
		}
		memdelete(simplex);
	}
	ret.resize(written);

	memdelete_arr(grid);
	return ret;
}
