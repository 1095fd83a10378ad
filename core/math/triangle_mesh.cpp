#include "core/math/triangle_mesh.h"

#include "core/error/error_macros.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace {

// Traversal stack entries: a node index in the low bits, a visit state on top.
constexpr uint32_t NODE_MASK = (1u << 29) - 1;
constexpr uint32_t STATE_SHIFT = 29;
constexpr uint32_t TEST_NODE = 0u << STATE_SHIFT;
constexpr uint32_t VISIT_LEFT = 1u << STATE_SHIFT;
constexpr uint32_t VISIT_RIGHT = 2u << STATE_SHIFT;
constexpr uint32_t VISIT_DONE = 3u << STATE_SHIFT;
constexpr uint32_t STATE_MASK = 7u << STATE_SHIFT;

// Median splits keep the tree within ceil(log2(n)) + 1 levels, and a node
// index must fit in 29 bits, so 32 levels always suffice.
constexpr int32_t MAX_STACK = 32;

struct BVHCenterCompare {
	const TriangleMesh::BVHNode *nodes = nullptr;
	int axis = 0;
	bool operator()(int32_t p_a, int32_t p_b) const {
		return nodes[p_a].center[axis] < nodes[p_b].center[axis];
	}
};

// Walks the tree depth first, left subtree before right, without recursion.
// p_test(node) returns VISIT_LEFT to descend or VISIT_DONE to skip; it may
// return false through r_abort to stop the walk at once.
template <typename Test>
bool walk_bvh(const TriangleMesh::BVHNode *p_nodes, int32_t p_root, int32_t p_max_depth, Test &p_test) {
	ERR_FAIL_COND_V(p_max_depth > MAX_STACK, false);
	uint32_t stack[MAX_STACK];
	int32_t level = 0;
	stack[0] = uint32_t(p_root) | TEST_NODE;
	while (true) {
		const uint32_t node = stack[level] & NODE_MASK;
		const TriangleMesh::BVHNode &b = p_nodes[node];
		switch (stack[level] & STATE_MASK) {
			case TEST_NODE: {
				bool abort = false;
				stack[level] = node | p_test(b, abort);
				if (abort) {
					return false;
				}
			} break;
			case VISIT_LEFT: {
				stack[level] = node | VISIT_RIGHT;
				level++;
				stack[level] = uint32_t(b.left) | TEST_NODE;
			} break;
			case VISIT_RIGHT: {
				stack[level] = node | VISIT_DONE;
				level++;
				stack[level] = uint32_t(b.right) | TEST_NODE;
			} break;
			default: {
				if (level == 0) {
					return true;
				}
				level--;
			} break;
		}
	}
}


} // namespace

int32_t TriangleMesh::_build_bvh(int32_t *p_refs, int32_t p_from, int32_t p_count, int32_t p_depth, int32_t &r_next_index) {
	if (p_depth > max_depth) {
		max_depth = p_depth;
	}
	if (p_count == 1) {
		return p_refs[p_from];
	} else if (p_count == 0) {
		return -1;
	}

	BVHNode *nodes = bvh.ptrw();
	AABB box = nodes[p_refs[p_from]].aabb;
	for (int32_t i = 1; i < p_count; i++) {
		box.merge_with(nodes[p_refs[p_from + i]].aabb);
	}

	SortArray<int32_t, BVHCenterCompare> sorter;
	sorter.compare.nodes = nodes;
	sorter.compare.axis = box.get_longest_axis_index();
	sorter.nth_element(p_from, p_from + p_count, p_from + p_count / 2, p_refs);

	const int32_t left = _build_bvh(p_refs, p_from, p_count / 2, p_depth + 1, r_next_index);
	const int32_t right = _build_bvh(p_refs, p_from + p_count / 2, p_count - p_count / 2, p_depth + 1, r_next_index);

	const int32_t index = r_next_index++;
	BVHNode &node = bvh.ptrw()[index];
	node.aabb = box;
	node.center = box.position + box.size * 0.5f;
	node.face_index = -1;
	node.left = left;
	node.right = right;
	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	valid = false;

	const int64_t fc = p_faces.size();
	const bool has_surfaces = !p_surface_indices.is_empty();
	ERR_FAIL_COND_MSG(has_surfaces && p_surface_indices.size() != fc / 3, "The surface index count must equal the triangle count.");
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	// Node indices travel in 29 bits during the queries.
	ERR_FAIL_COND_MSG(fc / 3 >= (int64_t(1) << 28), "Too many triangles for one mesh.");
	const int32_t n = int32_t(fc / 3);

	triangles.resize(n);
	bvh.resize(fc);

	const Vector3 *faces = p_faces.ptr();
	const int32_t *surfaces = p_surface_indices.ptr();
	Triangle *tris = triangles.ptrw();
	BVHNode *nodes = bvh.ptrw();

	HashMap<Vector3, int32_t> vertex_map;
	for (int32_t i = 0; i < n; i++) {
		Triangle &t = tris[i];
		AABB box;
		for (int j = 0; j < 3; j++) {
			const Vector3 vs = faces[i * 3 + j].snappedf(0.0001f);
			const int32_t *found = vertex_map.getptr(vs);
			if (found) {
				t.indices[j] = *found;
			} else {
				t.indices[j] = int32_t(vertex_map.size());
				vertex_map.insert(vs, t.indices[j]);
			}
			if (j == 0) {
				box.position = vs;
			} else {
				box.expand_to(vs);
			}
		}
		// The normal comes from the exact input corners, not the welded ones.
		t.normal = Face3(faces[i * 3 + 0], faces[i * 3 + 1], faces[i * 3 + 2]).get_plane(CLOCKWISE).normal;
		t.surface_index = has_surfaces ? surfaces[i] : 0;

		BVHNode &leaf = nodes[i];
		leaf.aabb = box;
		leaf.center = box.position + box.size * 0.5f;
		leaf.left = -1;
		leaf.right = -1;
		leaf.face_index = i;
	}

	vertices.resize(int64_t(vertex_map.size()));
	Vector3 *verts = vertices.ptrw();
	for (const KeyValue<Vector3, int32_t> &E : vertex_map) {
		verts[E.value] = E.key;
	}

	Vector<int32_t> refs;
	refs.resize(n);
	int32_t *ref_ptr = refs.ptrw();
	for (int32_t i = 0; i < n; i++) {
		ref_ptr[i] = i;
	}
	max_depth = 0;
	int32_t next_index = n;
	_build_bvh(ref_ptr, 0, n, 1, next_index);

	bvh.resize(next_index);
	valid = true;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}
	const Vector3 n = (p_end - p_begin).normalized();
	float d = 1e10f;
	bool inters = false;
	const Triangle *tris = triangles.ptr();
	const Vector3 *verts = vertices.ptr();

	auto test = [&](const BVHNode &p_node, bool &) -> uint32_t {
		if (!p_node.aabb.intersects_segment(p_begin, p_end)) {
			return VISIT_DONE;
		}
		if (p_node.face_index < 0) {
			return VISIT_LEFT;
		}
		const Triangle &s = tris[p_node.face_index];
		const Face3 f3(verts[s.indices[0]], verts[s.indices[1]], verts[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_segment(p_begin, p_end, &res)) {
			const float nd = n.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane(CLOCKWISE).normal;
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		return VISIT_DONE;
	};
	walk_bvh(bvh.ptr(), int32_t(bvh.size() - 1), max_depth, test);

	if (inters && n.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}
	return inters;
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}
	float d = 1e20f;
	bool inters = false;
	const Triangle *tris = triangles.ptr();
	const Vector3 *verts = vertices.ptr();

	auto test = [&](const BVHNode &p_node, bool &) -> uint32_t {
		bool inside = false;
		if (!p_node.aabb.find_intersects_ray(p_begin, p_dir, inside)) {
			return VISIT_DONE;
		}
		if (p_node.face_index < 0) {
			return VISIT_LEFT;
		}
		const Triangle &s = tris[p_node.face_index];
		const Face3 f3(verts[s.indices[0]], verts[s.indices[1]], verts[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_ray(p_begin, p_dir, &res)) {
			const float nd = p_dir.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane(CLOCKWISE).normal;
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		return VISIT_DONE;
	};
	walk_bvh(bvh.ptr(), int32_t(bvh.size() - 1), max_depth, test);

	if (inters && p_dir.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}
	return inters;
}

bool TriangleMesh::inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const {
	if (!valid) {
		return false;
	}
	const Triangle *tris = triangles.ptr();
	const Vector3 *verts = vertices.ptr();

	auto test = [&](const BVHNode &p_node, bool &r_abort) -> uint32_t {
		// The box under the diagonal scale: each axis' interval scaled, its
		// ends swapped by a negative factor.
		AABB box;
		for (int k = 0; k < 3; k++) {
			const float a = p_node.aabb.position[k] * p_scale[k];
			const float b = (p_node.aabb.position[k] + p_node.aabb.size[k]) * p_scale[k];
			box.position[k] = a < b ? a : b;
			box.size[k] = (a < b ? b : a) - box.position[k];
		}
		if (!box.overlaps_convex_shape(p_planes, p_plane_count, p_points, p_point_count)) {
			r_abort = true;
			return VISIT_DONE;
		}
		if (box.is_inside_planes(p_planes, p_plane_count)) {
			return VISIT_DONE;
		}
		if (p_node.face_index < 0) {
			return VISIT_LEFT;
		}
		const Triangle &s = tris[p_node.face_index];
		for (int j = 0; j < 3; j++) {
			const Vector3 point = verts[s.indices[j]] * p_scale;
			for (int i = 0; i < p_plane_count; i++) {
				if (p_planes[i].is_point_over(point)) {
					r_abort = true;
					return VISIT_DONE;
				}
			}
		}
		return VISIT_DONE;
	};
	return walk_bvh(bvh.ptr(), int32_t(bvh.size() - 1), max_depth, test);
}

Vector<Face3> TriangleMesh::get_face_list() const {
	Vector<Face3> faces;
	if (!valid) {
		return faces;
	}
	faces.resize(triangles.size());
	Face3 *w = faces.ptrw();
	const Triangle *tris = triangles.ptr();
	const Vector3 *verts = vertices.ptr();
	for (int64_t i = 0; i < triangles.size(); i++) {
		w[i] = Face3(verts[tris[i].indices[0]], verts[tris[i].indices[1]], verts[tris[i].indices[2]]);
	}
	return faces;
}

void TriangleMesh::get_indices(Vector<int32_t> &r_indices) const {
	if (!valid) {
		return;
	}
	r_indices.resize(triangles.size() * 3);
	int32_t *w = r_indices.ptrw();
	const Triangle *tris = triangles.ptr();
	for (int64_t i = 0; i < triangles.size(); i++) {
		w[i * 3 + 0] = tris[i].indices[0];
		w[i * 3 + 1] = tris[i].indices[1];
		w[i * 3 + 2] = tris[i].indices[2];
	}
}

bool TriangleMesh::create_from_faces(const Vector<Vector3> &p_faces) {
	create(p_faces);
	return valid;
}

Vector<Vector3> TriangleMesh::get_faces() const {
	Vector<Vector3> faces;
	if (!valid) {
		return faces;
	}
	faces.resize(triangles.size() * 3);
	Vector3 *w = faces.ptrw();
	const Triangle *tris = triangles.ptr();
	const Vector3 *verts = vertices.ptr();
	for (int64_t i = 0; i < triangles.size(); i++) {
		w[i * 3 + 0] = verts[tris[i].indices[0]];
		w[i * 3 + 1] = verts[tris[i].indices[1]];
		w[i * 3 + 2] = verts[tris[i].indices[2]];
	}
	return faces;
}

namespace {

Dictionary hit_record(const Vector3 &p_point, const Vector3 &p_normal, int32_t p_face_index) {
	Dictionary result;
	result["position"] = p_point;
	result["normal"] = p_normal;
	result["face_index"] = p_face_index;
	return result;
}

} // namespace

Dictionary TriangleMesh::_intersect_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	if (!intersect_segment(p_begin, p_end, point, normal, nullptr, &face_index)) {
		return Dictionary();
	}
	return hit_record(point, normal, face_index);
}

Dictionary TriangleMesh::_intersect_ray_bind(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Vector3 point;
	Vector3 normal;
	int32_t face_index = -1;
	if (!intersect_ray(p_begin, p_dir, point, normal, nullptr, &face_index)) {
		return Dictionary();
	}
	return hit_record(point, normal, face_index);
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_from_faces", "faces"), &TriangleMesh::create_from_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &TriangleMesh::get_faces);
	ClassDB::bind_method(D_METHOD("intersect_segment", "begin", "end"), &TriangleMesh::_intersect_segment_bind);
	ClassDB::bind_method(D_METHOD("intersect_ray", "begin", "dir"), &TriangleMesh::_intersect_ray_bind);
}
