#include "core/math/geometry_3d.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/delaunay_3d.h"
#include "core/math/math_funcs.h"
#include "core/math/vector3i.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Convex meshes and plane sets.

void Geometry3D::ConvexMeshData::compact_vertices() {
	HashMap<int32_t, int32_t> remap;
	int32_t next = 0;

	auto renumber = [&](int32_t &r_index) {
		int32_t *found = remap.getptr(r_index);
		if (found) {
			r_index = *found;
			return;
		}
		remap.insert(r_index, next);
		r_index = next++;
	};

	// Remember the old number of each new one, to move the points after.
	LocalVector<int32_t> old_of_new;
	auto track = [&](int32_t &r_index) {
		const int32_t before = next;
		const int32_t old = r_index;
		renumber(r_index);
		if (next != before) {
			old_of_new.push_back(old);
		}
	};

	for (Face &face : faces) {
		for (int32_t &index : face.indices) {
			track(index);
		}
	}
	for (Edge &edge : edges) {
		track(edge.vertex_from);
		track(edge.vertex_to);
	}

	LocalVector<Vector3> new_vertices;
	new_vertices.resize(next);
	for (int32_t i = 0; i < next; i++) {
		const int32_t old = old_of_new[i];
		if (old >= 0 && (uint32_t)old < vertices.size()) {
			new_vertices[i] = vertices[old];
		}
	}
	vertices = new_vertices;
}

Geometry3D::ConvexMeshData Geometry3D::build_convex_mesh(const Vector<Plane> &p_planes) {
	ConvexMeshData mesh;
	const int plane_count = p_planes.size();

	for (int i = 0; i < plane_count; i++) {
		const Plane &p = p_planes[i];

		const Vector3 ref = Math::abs(p.normal.dot(Vector3(0, 1, 0))) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();
		const Vector3 center = p.normal * p.d;

		// A square large enough to stand for the whole plane, clockwise seen
		// from over it; clipping keeps the winding.
		LocalVector<Vector3> vertices;
		vertices.push_back(center - up * 1024.0f + right * 1024.0f);
		vertices.push_back(center - up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f + right * 1024.0f);

		for (int j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}
			const Plane &clip = p_planes[j];
			if (clip.normal.dot(p.normal) > 0.95f) {
				continue;
			}
			if (vertices.size() < 3) {
				break;
			}

			LocalVector<Vector3> new_vertices;
			const uint32_t n = vertices.size();
			for (uint32_t k = 0; k < n; k++) {
				const Vector3 &a = vertices[k];
				const Vector3 &b = vertices[(k + 1) % n];
				const float da = clip.distance_to(a);
				const float db = clip.distance_to(b);
				if (da <= 0) {
					new_vertices.push_back(a);
				}
				if (da * db < 0) {
					const Vector3 rel = b - a;
					const float den = clip.normal.dot(rel);
					if (Math::abs(den) < 1e-5f) {
						continue;
					}
					const float dist = -(clip.normal.dot(a) - clip.d) / den;
					new_vertices.push_back(a + rel * dist);
				}
			}
			vertices = new_vertices;
			if (vertices.size() == 0) {
				break;
			}
		}

		if (vertices.size() < 3) {
			continue;
		}

		ConvexMeshData::Face face;
		face.plane = p;
		for (const Vector3 &v : vertices) {
			int32_t index = -1;
			for (uint32_t k = 0; k < mesh.vertices.size(); k++) {
				if (mesh.vertices[k].distance_to(v) < 0.001f) {
					index = (int32_t)k;
					break;
				}
			}
			if (index == -1) {
				index = (int32_t)mesh.vertices.size();
				mesh.vertices.push_back(v);
			}
			face.indices.push_back(index);
		}
		const int32_t face_index = (int32_t)mesh.faces.size();
		mesh.faces.push_back(face);

		const uint32_t side_count = face.indices.size();
		for (uint32_t j = 0; j < side_count; j++) {
			const int32_t a = face.indices[j];
			const int32_t b = face.indices[(j + 1) % side_count];
			bool found = false;
			for (ConvexMeshData::Edge &edge : mesh.edges) {
				if ((edge.vertex_from == a && edge.vertex_to == b) || (edge.vertex_from == b && edge.vertex_to == a)) {
					edge.face_second = face_index;
					found = true;
					break;
				}
			}
			if (!found) {
				ConvexMeshData::Edge edge;
				edge.vertex_from = a;
				edge.vertex_to = b;
				edge.face_first = face_index;
				edge.face_second = -1;
				mesh.edges.push_back(edge);
			}
		}
	}

	return mesh;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int32_t p_plane_count) {
	Vector<Vector3> points;

	for (int32_t i = p_plane_count - 1; i >= 0; i--) {
		for (int32_t j = i - 1; j >= 0; j--) {
			for (int32_t k = j - 1; k >= 0; k--) {
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}
				bool excluded = false;
				for (int32_t m = 0; m < p_plane_count; m++) {
					if (m == i || m == j || m == k) {
						continue;
					}
					if (p_planes[m].normal.dot(convex_shape_point) - p_planes[m].d > 1e-5f) {
						excluded = true;
						break;
					}
				}
				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}

	return points;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
	return planes;
}

namespace {

// Unit normal of side p_index of p_count around the axis: cosine on the next
// axis, sine on the one after. The angle is taken in double precision.
Vector3 _side_normal(int p_index, int p_count, int p_axis) {
	const double angle = p_index * (Math_TAU / p_count);
	Vector3 normal;
	normal[(p_axis + 1) % 3] = (float)Math::cos(angle);
	normal[(p_axis + 2) % 3] = (float)Math::sin(angle);
	return normal;
}

Vector3 _axis_vector(int p_axis) {
	Vector3 axis;
	axis[p_axis] = 1.0f;
	return axis;
}

Vector3 _mirror_vector(int p_axis) {
	Vector3 mirror(1, 1, 1);
	mirror[p_axis] = -1.0f;
	return mirror;
}

} // namespace

Vector<Plane> Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(_side_normal(i, p_sides, p_axis), p_radius));
	}
	const Vector3 axis = _axis_vector(p_axis);
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_sphere_planes(float p_radius, int p_lats, int p_lons, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	const Vector3 axis = _axis_vector(p_axis);
	const Vector3 mirror = _mirror_vector(p_axis);

	for (int i = 0; i < p_lons; i++) {
		const Vector3 normal = _side_normal(i, p_lons, p_axis);
		planes.push_back(Plane(normal, p_radius));
		for (int j = 1; j <= p_lats; j++) {
			const Vector3 lat_normal = normal.lerp(axis, (float)j / (float)p_lats).normalized();
			planes.push_back(Plane(lat_normal, p_radius));
			planes.push_back(Plane(lat_normal * mirror, p_radius));
		}
	}
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	const Vector3 axis = _axis_vector(p_axis);
	const Vector3 mirror = _mirror_vector(p_axis);

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = _side_normal(i, p_sides, p_axis);
		planes.push_back(Plane(normal, p_radius));
		for (int j = 1; j <= p_lats; j++) {
			const Vector3 lat_normal = normal.lerp(axis, (float)j / (float)p_lats).normalized();
			const Vector3 pos = axis * p_height * 0.5f + lat_normal * p_radius;
			planes.push_back(Plane(lat_normal, pos));
			planes.push_back(Plane(lat_normal * mirror, pos * mirror));
		}
	}
	return planes;
}

// ---------------------------------------------------------------------------
// Distance fields.

namespace {

constexpr float EDF_INFINITY = 1e20f;

// Squared distance transform of one strided row: the lower envelope of the
// parabolas (x - i)^2 + f[i]. The scratch arrays hold at least n, n and
// n + 1 entries.
void _edt(float *p_f, int p_stride, int p_n, float *p_d, int *p_v, float *p_z) {
	if (p_n <= 1) {
		return;
	}
	float *f = p_f;
	int k = 0;
	p_v[0] = 0;
	p_z[0] = -EDF_INFINITY;
	p_z[1] = EDF_INFINITY;

	for (int q = 1; q < p_n; q++) {
		float s = ((f[q * p_stride] + (float)(q * q)) - (f[p_v[k] * p_stride] + (float)(p_v[k] * p_v[k]))) / (float)(2 * q - 2 * p_v[k]);
		while (s <= p_z[k]) {
			k--;
			s = ((f[q * p_stride] + (float)(q * q)) - (f[p_v[k] * p_stride] + (float)(p_v[k] * p_v[k]))) / (float)(2 * q - 2 * p_v[k]);
		}
		k++;
		p_v[k] = q;
		p_z[k] = s;
		p_z[k + 1] = EDF_INFINITY;
	}

	k = 0;
	for (int q = 0; q < p_n; q++) {
		while (p_z[k + 1] < (float)q) {
			k++;
		}
		p_d[q] = (float)((q - p_v[k]) * (q - p_v[k])) + f[p_v[k] * p_stride];
	}

	for (int i = 0; i < p_n; i++) {
		f[i * p_stride] = p_d[i];
	}
}

} // namespace

Vector<uint32_t> Geometry3D::generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	const uint32_t float_count = (uint32_t)p_size.x * (uint32_t)p_size.y * (uint32_t)p_size.z;

	ERR_FAIL_COND_V((uint32_t)p_voxels.size() != float_count, Vector<uint32_t>());

	Vector<uint32_t> result;
	if (float_count == 0) {
		return result;
	}

	float *work = (float *)Memory::alloc_static(sizeof(float) * float_count);
	if (work == nullptr) {
		// The allocator has reported it.
		return result;
	}

	const bool *voxels = p_voxels.ptr();
	for (uint32_t i = 0; i < float_count; i++) {
		work[i] = voxels[i] != p_negative ? 0.0f : EDF_INFINITY;
	}

	// One scratch set sized for the longest row serves every pass.
	const int longest = MAX(p_size.x, MAX(p_size.y, p_size.z));
	LocalVector<float> scratch_d;
	LocalVector<int> scratch_v;
	LocalVector<float> scratch_z;
	scratch_d.resize(longest);
	scratch_v.resize(longest);
	scratch_z.resize(longest + 1);

	const int slice = p_size.x * p_size.y;

	for (int x = 0; x < p_size.x; x++) {
		for (int y = 0; y < p_size.y; y++) {
			_edt(&work[x + y * p_size.x], slice, p_size.z, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}
	for (int x = 0; x < p_size.x; x++) {
		for (int z = 0; z < p_size.z; z++) {
			_edt(&work[x + z * slice], p_size.x, p_size.y, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}
	for (int y = 0; y < p_size.y; y++) {
		for (int z = 0; z < p_size.z; z++) {
			_edt(&work[y * p_size.x + z * slice], 1, p_size.x, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}

	result.resize(float_count);
	uint32_t *out = result.ptrw();
	for (uint32_t i = 0; i < float_count; i++) {
		if (work[i] >= EDF_INFINITY) {
			// No seed reaches this voxel: the largest distance there is.
			out[i] = UINT32_MAX;
			continue;
		}
		out[i] = (uint32_t)(int64_t)Math::sqrt(work[i]);
	}

	Memory::free_static(work);
	return result;
}

Vector<int8_t> Geometry3D::generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative) {
	ERR_FAIL_COND_V(p_positive.size() != p_negative.size(), Vector<int8_t>());

	Vector<int8_t> sdf8;
	const int s = p_positive.size();
	sdf8.resize(s);

	const uint32_t *rpos = p_positive.ptr();
	const uint32_t *rneg = p_negative.ptr();
	int8_t *wsdf = sdf8.ptrw();
	for (int i = 0; i < s; i++) {
		const int32_t diff = (int32_t)rpos[i] - (int32_t)rneg[i];
		wsdf[i] = (int8_t)CLAMP(diff, -128, 127);
	}
	return sdf8;
}

// ---------------------------------------------------------------------------
// Voxel wrapping.

namespace {

// Cell byte layout: solid and exterior flags, then the flood's step (what it
// tries next from this cell) and the back link to where it came from.
enum : uint8_t {
	_CELL_SOLID = 1,
	_CELL_EXTERIOR = 2,
	_CELL_STEP_MASK = 0x1C,
	_CELL_STEP_NONE = 0 << 2,
	_CELL_STEP_Y_POS = 1 << 2,
	_CELL_STEP_Y_NEG = 2 << 2,
	_CELL_STEP_X_POS = 3 << 2,
	_CELL_STEP_X_NEG = 4 << 2,
	_CELL_STEP_Z_POS = 5 << 2,
	_CELL_STEP_Z_NEG = 6 << 2,
	_CELL_STEP_DONE = 7 << 2,
	_CELL_PREV_MASK = 0xE0,
	_CELL_PREV_NONE = 0 << 5,
	_CELL_PREV_Y_POS = 1 << 5,
	_CELL_PREV_Y_NEG = 2 << 5,
	_CELL_PREV_X_POS = 3 << 5,
	_CELL_PREV_X_NEG = 4 << 5,
	_CELL_PREV_Z_POS = 5 << 5,
	_CELL_PREV_Z_NEG = 6 << 5,
	_CELL_PREV_FIRST = 7 << 5,
};

// Marks the cells the face touches, halving the block until single cells.
void _plot_face(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z, const Vector3 &p_voxelsize, const Face3 &p_face) {
	const AABB aabb(Vector3(x, y, z) * p_voxelsize, Vector3(len_x, len_y, len_z) * p_voxelsize);
	if (!p_face.intersects_aabb(aabb)) {
		return;
	}

	if (len_x == 1 && len_y == 1 && len_z == 1) {
		p_cell_status[x][y][z] = _CELL_SOLID;
		return;
	}

	const int div_x = len_x > 1 ? 2 : 1;
	const int div_y = len_y > 1 ? 2 : 1;
	const int div_z = len_z > 1 ? 2 : 1;

	for (int i = 0; i < div_x; i++) {
		const int nx = (div_x == 2 && i == 1) ? x + len_x / 2 : x;
		const int nlen_x = div_x == 1 ? 1 : (i == 0 ? len_x / 2 : len_x - len_x / 2);
		for (int j = 0; j < div_y; j++) {
			const int ny = (div_y == 2 && j == 1) ? y + len_y / 2 : y;
			const int nlen_y = div_y == 1 ? 1 : (j == 0 ? len_y / 2 : len_y - len_y / 2);
			for (int k = 0; k < div_z; k++) {
				const int nz = (div_z == 2 && k == 1) ? z + len_z / 2 : z;
				const int nlen_z = div_z == 1 ? 1 : (k == 0 ? len_z / 2 : len_z - len_z / 2);
				_plot_face(p_cell_status, nx, ny, nz, nlen_x, nlen_y, nlen_z, p_voxelsize, p_face);
			}
		}
	}
}

// Depth-first flood of the empty cells reachable from (x, y, z). The whole
// walk state lives in the cell bytes, so it needs no stack.
void _mark_outside(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z) {
	if (p_cell_status[x][y][z] & (_CELL_SOLID | _CELL_EXTERIOR)) {
		return;
	}
	p_cell_status[x][y][z] = _CELL_PREV_FIRST;

	while (true) {
		uint8_t &c = p_cell_status[x][y][z];

		if ((c & _CELL_STEP_MASK) == _CELL_STEP_NONE) {
			c |= _CELL_EXTERIOR;
		}
		if ((c & _CELL_STEP_MASK) != _CELL_STEP_DONE) {
			c = (uint8_t)(c + (1 << 2));
		}

		if ((c & _CELL_STEP_MASK) == _CELL_STEP_DONE) {
			// Every direction tried: go back.
			switch (c & _CELL_PREV_MASK) {
				case _CELL_PREV_FIRST: {
					return;
				}
				case _CELL_PREV_Y_POS: {
					y++;
					ERR_FAIL_COND(y >= len_y);
				} break;
				case _CELL_PREV_Y_NEG: {
					y--;
					ERR_FAIL_COND(y < 0);
				} break;
				case _CELL_PREV_X_POS: {
					x++;
					ERR_FAIL_COND(x >= len_x);
				} break;
				case _CELL_PREV_X_NEG: {
					x--;
					ERR_FAIL_COND(x < 0);
				} break;
				case _CELL_PREV_Z_POS: {
					z++;
					ERR_FAIL_COND(z >= len_z);
				} break;
				case _CELL_PREV_Z_NEG: {
					z--;
					ERR_FAIL_COND(z < 0);
				} break;
				default: {
					ERR_FAIL();
				}
			}
			continue;
		}

		int next_x = x;
		int next_y = y;
		int next_z = z;
		uint8_t prev = 0;

		switch (c & _CELL_STEP_MASK) {
			case _CELL_STEP_Y_POS: {
				next_y++;
				prev = _CELL_PREV_Y_NEG;
			} break;
			case _CELL_STEP_Y_NEG: {
				next_y--;
				prev = _CELL_PREV_Y_POS;
			} break;
			case _CELL_STEP_X_POS: {
				next_x++;
				prev = _CELL_PREV_X_NEG;
			} break;
			case _CELL_STEP_X_NEG: {
				next_x--;
				prev = _CELL_PREV_X_POS;
			} break;
			case _CELL_STEP_Z_POS: {
				next_z++;
				prev = _CELL_PREV_Z_NEG;
			} break;
			case _CELL_STEP_Z_NEG: {
				next_z--;
				prev = _CELL_PREV_Z_POS;
			} break;
			default: {
				// Not reachable: the step was advanced above.
			} break;
		}

		if (next_x < 0 || next_x >= len_x || next_y < 0 || next_y >= len_y || next_z < 0 || next_z >= len_z) {
			continue;
		}
		uint8_t &next = p_cell_status[next_x][next_y][next_z];
		if (next & (_CELL_SOLID | _CELL_EXTERIOR)) {
			continue;
		}

		x = next_x;
		y = next_y;
		z = next_z;
		next |= prev;
	}
}

void _build_faces(uint8_t ***p_cell_status, int x, int y, int z, int len_x, int len_y, int len_z, Vector<Face3> &p_faces) {
	if (p_cell_status[x][y][z] & _CELL_EXTERIOR) {
		return;
	}

	static const int side_corners[6][4] = {
		{ 7, 6, 4, 5 },
		{ 7, 3, 2, 6 },
		{ 7, 5, 1, 3 },
		{ 0, 2, 3, 1 },
		{ 0, 1, 5, 4 },
		{ 0, 4, 6, 2 },
	};

	for (int i = 0; i < 6; i++) {
		Vector3i n(x, y, z);
		n[i % 3] += i < 3 ? 1 : -1;

		const bool outside_grid = n.x < 0 || n.x >= len_x || n.y < 0 || n.y >= len_y || n.z < 0 || n.z >= len_z;
		if (!outside_grid && !(p_cell_status[n.x][n.y][n.z] & _CELL_EXTERIOR)) {
			continue;
		}

		Vector3 corners[4];
		for (int j = 0; j < 4; j++) {
			const int k = side_corners[i][j];
			corners[j] = Vector3((float)(x + ((k >> 2) & 1)), (float)(y + ((k >> 1) & 1)), (float)(z + (k & 1)));
		}
		p_faces.push_back(Face3(corners[0], corners[1], corners[2]));
		p_faces.push_back(Face3(corners[2], corners[3], corners[0]));
	}
}

void _free_grid(uint8_t ***p_cell_status, int p_len_x, int p_len_y) {
	if (p_cell_status == nullptr) {
		return;
	}
	for (int i = 0; i < p_len_x; i++) {
		if (p_cell_status[i] == nullptr) {
			continue;
		}
		for (int j = 0; j < p_len_y; j++) {
			if (p_cell_status[i][j] != nullptr) {
				Memory::free_static(p_cell_status[i][j]);
			}
		}
		Memory::free_static(p_cell_status[i]);
	}
	Memory::free_static(p_cell_status);
}

} // namespace

Vector<Face3> Geometry3D::voxel_wrap_faces(const Vector<Face3> &p_array, float *p_error) {
	static const int max_length = 20;

	const int face_count = p_array.size();
	const Face3 *faces = p_array.ptr();

	AABB global_aabb;
	for (int i = 0; i < face_count; i++) {
		if (i == 0) {
			global_aabb = faces[i].get_aabb();
		} else {
			global_aabb.merge_with(faces[i].get_aabb());
		}
	}
	global_aabb.position -= Vector3(0.01f, 0.01f, 0.01f);
	global_aabb.size += Vector3(0.01f, 0.01f, 0.01f) * 2.0f;

	const Vector3 &size = global_aabb.size;
	const int div_x = size.x < max_length ? (int)Math::floor(size.x) + 1 : max_length;
	const int div_y = size.y < max_length ? (int)Math::floor(size.y) + 1 : max_length;
	const int div_z = size.z < max_length ? (int)Math::floor(size.z) + 1 : max_length;

	Vector3 voxelsize = size;
	voxelsize.x /= div_x;
	voxelsize.y /= div_y;
	voxelsize.z /= div_z;

	// The grid as x planes of rows, all cells zero.
	uint8_t ***cell_status = (uint8_t ***)Memory::alloc_static_zeroed(sizeof(uint8_t **) * div_x);
	if (cell_status == nullptr) {
		return Vector<Face3>();
	}
	for (int i = 0; i < div_x; i++) {
		cell_status[i] = (uint8_t **)Memory::alloc_static_zeroed(sizeof(uint8_t *) * div_y);
		if (cell_status[i] == nullptr) {
			_free_grid(cell_status, div_x, div_y);
			return Vector<Face3>();
		}
		for (int j = 0; j < div_y; j++) {
			cell_status[i][j] = (uint8_t *)Memory::alloc_static_zeroed(sizeof(uint8_t) * div_z);
			if (cell_status[i][j] == nullptr) {
				_free_grid(cell_status, div_x, div_y);
				return Vector<Face3>();
			}
		}
	}

	for (int i = 0; i < face_count; i++) {
		Face3 f = faces[i];
		for (int j = 0; j < 3; j++) {
			f.vertex[j] -= global_aabb.position;
		}
		_plot_face(cell_status, 0, 0, 0, div_x, div_y, div_z, voxelsize, f);
	}

	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(cell_status, i, j, 0, div_x, div_y, div_z);
			_mark_outside(cell_status, i, j, div_z - 1, div_x, div_y, div_z);
		}
	}
	for (int i = 0; i < div_z; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(cell_status, 0, j, i, div_x, div_y, div_z);
			_mark_outside(cell_status, div_x - 1, j, i, div_x, div_y, div_z);
		}
	}
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_z; j++) {
			_mark_outside(cell_status, i, 0, j, div_x, div_y, div_z);
			_mark_outside(cell_status, i, div_y - 1, j, div_x, div_y, div_z);
		}
	}

	Vector<Face3> wrapped_faces;
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			for (int k = 0; k < div_z; k++) {
				_build_faces(cell_status, i, j, k, div_x, div_y, div_z, wrapped_faces);
			}
		}
	}

	Face3 *wrapped = wrapped_faces.ptrw();
	const int wrapped_count = wrapped_faces.size();
	for (int i = 0; i < wrapped_count; i++) {
		for (int j = 0; j < 3; j++) {
			Vector3 &v = wrapped[i].vertex[j];
			v = v * voxelsize + global_aabb.position;
		}
	}

	_free_grid(cell_status, div_x, div_y);

	if (p_error) {
		*p_error = voxelsize.length();
	}

	return wrapped_faces;
}

// ---------------------------------------------------------------------------
// Segment tests.

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	const Vector3 p = p_p1 - p_p0;
	const Vector3 q = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;

	const float a = p.dot(p);
	const float b = p.dot(q);
	const float c = q.dot(q);
	const float dv = p.dot(r);
	const float ev = q.dot(r);
	const float det = a * c - b * b;

	float s = 0.0f;
	float t = 0.0f;

	// Clamped s for t fixed at 0 and at 1.
	auto s_at_t0 = [&]() -> float {
		if (dv >= 0) {
			return 0.0f;
		}
		if (-dv >= a) {
			return 1.0f;
		}
		return -dv / a;
	};
	auto s_at_t1 = [&]() -> float {
		if (b - dv <= 0) {
			return 0.0f;
		}
		if (b - dv >= a) {
			return 1.0f;
		}
		return (b - dv) / a;
	};

	if ((double)det > 1e-5) {
		const float bte = b * ev;
		const float ctd = c * dv;
		if (bte <= ctd) {
			// s on its lower edge.
			if (ev <= 0) {
				if (-dv >= a) {
					s = 1.0f;
				} else if (dv < 0) {
					s = -dv / a;
				} else {
					s = 0.0f;
				}
				t = 0.0f;
			} else if (ev >= c) {
				if (b - dv >= a) {
					s = 1.0f;
				} else if (b - dv > 0) {
					s = (b - dv) / a;
				} else {
					s = 0.0f;
				}
				t = 1.0f;
			} else {
				s = 0.0f;
				t = ev / c;
			}
		} else {
			const float sn = bte - ctd;
			if (sn >= det) {
				// s on its upper edge.
				if (b + ev <= 0) {
					s = s_at_t0();
					t = 0.0f;
				} else if (b + ev < c) {
					s = 1.0f;
					t = (b + ev) / c;
				} else {
					s = s_at_t1();
					t = 1.0f;
				}
			} else {
				const float ate = a * ev;
				const float btd = b * dv;
				if (ate <= btd) {
					s = s_at_t0();
					t = 0.0f;
				} else {
					const float tn = ate - btd;
					if (tn >= det) {
						s = s_at_t1();
						t = 1.0f;
					} else {
						s = sn / det;
						t = tn / det;
					}
				}
			}
		}
	} else {
		// Parallel segments.
		if (ev <= 0) {
			s = s_at_t0();
			t = 0.0f;
		} else if (ev >= c) {
			s = s_at_t1();
			t = 1.0f;
		} else {
			s = 0.0f;
			t = ev / c;
		}
	}

	r_ps = p_p0 * (1.0f - s) + p_p1 * s;
	r_qt = p_q0 * (1.0f - t) + p_q1 * t;
}

float Geometry3D::get_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1) {
	Vector3 ps;
	Vector3 qt;
	get_closest_points_between_segments(p_p0, p_p1, p_q0, p_q1, ps, qt);
	return (qt - ps).length();
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
	const Vector3 rel = p_to - p_from;
	const float rel_l = rel.length();
	if (rel_l < 1e-5f) {
		return false; // Both points are the same.
	}

	ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
	ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
	Vector3 cylinder_axis;
	cylinder_axis[p_cylinder_axis] = 1.0f;

	// The segment's plane of closest approach to the axis.
	const Vector3 crs = (rel / rel_l).cross(cylinder_axis);
	Vector3 axis_dir;
	if (crs.length() < 1e-5f) {
		// Along the axis: any side direction does.
		axis_dir[(p_cylinder_axis + 1) % 3] = 1.0f;
	} else {
		axis_dir = crs / crs.length();
	}

	const float dist = axis_dir.dot(p_from);
	if (dist >= p_radius) {
		return false;
	}

	const float w2 = p_radius * p_radius - dist * dist;
	if (w2 < 1e-5f) {
		return false; // Avoid numerical error.
	}

	// In that plane the cylinder is a rectangle.
	const float size[2] = { Math::sqrt(w2), p_height * 0.5f };
	const Vector3 side_dir = axis_dir.cross(cylinder_axis).normalized();
	const float from2d[2] = { side_dir.dot(p_from), p_from[p_cylinder_axis] };
	const float to2d[2] = { side_dir.dot(p_to), p_to[p_cylinder_axis] };

	float min = 0.0f;
	float max = 1.0f;
	int axis = -1;

	for (int i = 0; i < 2; i++) {
		const float seg_from = from2d[i];
		const float seg_to = to2d[i];
		const float box_begin = -size[i];
		const float box_end = size[i];
		const float length = seg_to - seg_from;
		float cmin;
		float cmax;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0.0f;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0.0f;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1.0f;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	const Vector3 result = p_from + rel * min;
	Vector3 res_normal = result;
	if (axis == 0) {
		res_normal[p_cylinder_axis] = 0.0f;
	} else {
		res_normal[(p_cylinder_axis + 1) % 3] = 0.0f;
		res_normal[(p_cylinder_axis + 2) % 3] = 0.0f;
	}
	res_normal.normalize();

	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = res_normal;
	}
	return true;
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	const Vector<Delaunay3D::OutputSimplex> simplices = Delaunay3D::tetrahedralize(p_points);
	Vector<int32_t> indices;
	indices.resize(simplices.size() * 4);
	int32_t *w = indices.ptrw();
	for (int64_t i = 0; i < simplices.size(); i++) {
		for (int32_t j = 0; j < 4; j++) {
			w[i * 4 + j] = int32_t(simplices[i].points[j]);
		}
	}
	return indices;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
	enum LocationCache : int8_t {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1,
	};
	constexpr float epsilon = 0.00001f;

	if (p_polygon.is_empty()) {
		return p_polygon;
	}

	const int64_t count = p_polygon.size();
	LocalVector<int8_t> location;
	location.resize(uint32_t(count));
	int64_t inside_count = 0;
	int64_t outside_count = 0;
	for (int64_t i = 0; i < count; i++) {
		const float distance = p_plane.distance_to(p_polygon[i]);
		if (distance < -epsilon) {
			location[uint32_t(i)] = LOC_INSIDE;
			inside_count++;
		} else if (distance > epsilon) {
			location[uint32_t(i)] = LOC_OUTSIDE;
			outside_count++;
		} else {
			location[uint32_t(i)] = LOC_BOUNDARY;
		}
	}
	if (outside_count == 0) {
		return p_polygon;
	}
	if (inside_count == 0) {
		return Vector<Vector3>();
	}

	// The crossing of the edge from inside vertex v to outside vertex w.
	auto crossing = [&](const Vector3 &p_v, const Vector3 &p_w) {
		const Vector3 edge = p_v - p_w;
		const float den = p_plane.normal.dot(edge);
		const float t = -p_plane.distance_to(p_v) / den;
		return p_v + edge * t;
	};

	Vector<Vector3> clipped;
	int64_t previous = count - 1;
	for (int64_t i = 0; i < count; i++) {
		const int8_t loc = location[uint32_t(i)];
		if (loc == LOC_OUTSIDE) {
			if (location[uint32_t(previous)] == LOC_INSIDE) {
				clipped.push_back(crossing(p_polygon[previous], p_polygon[i]));
			}
		} else {
			if (loc == LOC_INSIDE && location[uint32_t(previous)] == LOC_OUTSIDE) {
				clipped.push_back(crossing(p_polygon[i], p_polygon[previous]));
			}
			clipped.push_back(p_polygon[i]);
		}
		previous = i;
	}
	return clipped;
}
