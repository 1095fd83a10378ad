#pragma once

// DynamicBVH: a binary tree of axis-aligned boxes over objects that move.
// Each leaf holds one caller pointer and its box as given (no margin); each
// internal node holds a box enclosing its two children. Callers keep the ID
// returned by insert() to move or remove their leaf. The shape is kept good
// over time by re-inserting a few leaves per call to optimize_incremental().
//
// No lock: the owner serialises changes; the queries only read and may run
// on several threads while nothing changes the tree.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"

#include <cstdint>

class DynamicBVH {
public:
	// A box by its two corners. 24 bytes.
	struct Volume {
		Vector3 min;
		Vector3 max;

		static Volume from_aabb(const AABB &p_box) {
			Volume v;
			v.min = p_box.position;
			v.max = p_box.position + p_box.size;
			return v;
		}

		_FORCE_INLINE_ Vector3 get_center() const { return (min + max) * 0.5f; }
		// Volume plus the three edges, so that flat boxes still compare by extent.
		_FORCE_INLINE_ float get_size() const {
			const Vector3 e = max - min;
			return e.x * e.y * e.z + e.x + e.y + e.z;
		}
		// Non-strict on every face; false as soon as a NaN is involved.
		_FORCE_INLINE_ bool contains(const Volume &p_b) const {
			return p_b.min.x >= min.x && p_b.min.y >= min.y && p_b.min.z >= min.z &&
					max.x >= p_b.max.x && max.y >= p_b.max.y && max.z >= p_b.max.z;
		}
		// Touching counts.
		_FORCE_INLINE_ bool overlaps(const Volume &p_q) const {
			return p_q.max.x >= min.x && p_q.min.x <= max.x &&
					p_q.max.y >= min.y && p_q.min.y <= max.y &&
					p_q.max.z >= min.z && p_q.min.z <= max.z;
		}
		// Manhattan distance between the doubled centres; the halving would not change the order.
		_FORCE_INLINE_ float get_proximity_to(const Volume &p_b) const {
			const Vector3 d = (min + max) - (p_b.min + p_b.max);
			return Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z);
		}
		_FORCE_INLINE_ Volume merge(const Volume &p_b) const {
			Volume r;
			r.min = min.min(p_b.min);
			r.max = max.max(p_b.max);
			return r;
		}
		// Exact; NaN never equal.
		_FORCE_INLINE_ bool operator==(const Volume &p_b) const {
			return min.x == p_b.min.x && min.y == p_b.min.y && min.z == p_b.min.z &&
					max.x == p_b.max.x && max.y == p_b.max.y && max.z == p_b.max.z;
		}
		_FORCE_INLINE_ bool operator!=(const Volume &p_b) const { return !(*this == p_b); }
	};

	// One tree node. A leaf keeps the caller's pointer in the first child
	// slot and leaves the second empty. 48 bytes.
	struct Node {
		Volume volume;
		Node *parent = nullptr;
		union {
			Node *children[2] = { nullptr, nullptr };
			void *data;
		};

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return !is_leaf(); }
		// 1 for the parent's second child, else 0; reported (giving 0) without a parent.
		int get_index_in_parent() const;
	};

	// Handle to one leaf; stays valid until that leaf is removed or the tree cleared.
	class ID {
		friend class DynamicBVH;
		Node *node = nullptr;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
		_FORCE_INLINE_ bool operator==(const ID &p_other) const { return node == p_other.node; }
		_FORCE_INLINE_ bool operator!=(const ID &p_other) const { return node != p_other.node; }
	};

private:
	// Slots of the query stack kept on the call stack before it moves to the heap.
	static constexpr int QUERY_STACK_SIZE = 128;

	PagedAllocator<Node> node_pool;
	Node *bvh_root = nullptr;
	int32_t leaf_count = 0;
	uint32_t pass_counter = 0;
	uint32_t tree_index = 0;

	Node *_create_node(Node *p_parent, const Volume &p_volume);
	void _attach_leaf(Node *p_root, Node *p_leaf);
	void _detach_leaf(Node *p_leaf);
	Node *_node_sort(Node *n);
	void _free_subtree(Node *p_node);
	// Frees every internal node below the root and gathers the leaves, first child's first.
	void _collect_leaves(LocalVector<Node *> &r_leaves);
	// Frees the internal nodes a failed build left behind; leaves are kept.
	void _free_internal_nodes(Node *p_node);
	static Volume _bounds_of(Node **p_leaves, int p_count);
	static int _partition_leaves(Node **p_leaves, int p_count, const Vector3 &p_origin, const Vector3 &p_axis);
	Node *_build_bottom_up(Node **p_leaves, int p_count);
	Node *_top_down(Node **p_leaves, int p_count, int p_bu_threshold);

	// Walks the nodes whose volumes pass p_test, handing each passing leaf's
	// pointer to p_visitor until it returns true.
	template <typename Test, typename Visitor>
	void _query(const Test &p_test, Visitor &p_visitor) const;

public:
	ID insert(const AABB &p_box, void *p_userdata);
	// False for an empty ID, or when the box is approximately the stored one.
	bool update(const ID &p_id, const AABB &p_box);
	// The ID must not be used afterwards; it is left as it was.
	void remove(const ID &p_id);
	void clear();

	// Re-inserts one leaf per pass, sweeping the tree over successive calls;
	// a negative count means one pass per leaf.
	void optimize_incremental(int p_passes);
	// Rebuilds by pairwise merging; quadratic per merge, so meant for small trees.
	void optimize_bottom_up();
	// Rebuilds by splitting at the centre of the leaves, merging pairwise at or below p_bu_threshold leaves.
	void optimize_top_down(int p_bu_threshold = 128);

	// Only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return tree_index; }
	int get_leaf_count() const { return leaf_count; }
	// Nodes on the longest root-to-leaf path; 0 when empty.
	int get_max_depth() const;
	// Appends one ID per leaf, first child's leaves before the second's.
	void get_leaf_ids(List<ID> &r_ids) const;

	// Visitors take the leaf's user pointer and return true to stop the query.
	template <typename Visitor>
	void aabb_query(const AABB &p_box, Visitor &&p_visitor) const;
	// Leaves that may meet the convex volume bounded by the planes (outward
	// normals) with the given corner points; without points nothing is found.
	template <typename Visitor>
	void convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, Visitor &&p_visitor) const;
	// Leaves whose volumes the segment from p_from to p_to meets.
	template <typename Visitor>
	void ray_query(const Vector3 &p_from, const Vector3 &p_to, Visitor &&p_visitor) const;

	DynamicBVH() = default;
	~DynamicBVH();
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
};

template <typename Test, typename Visitor>
void DynamicBVH::_query(const Test &p_test, Visitor &p_visitor) const {
	if (bvh_root == nullptr) {
		return;
	}
	const Node *local_stack[QUERY_STACK_SIZE];
	LocalVector<const Node *> heap_stack;
	const Node **stack = local_stack;
	stack[0] = bvh_root;
	int depth = 1;
	// Two below the capacity: an internal node pushes both its children.
	int limit = QUERY_STACK_SIZE - 2;
	while (depth > 0) {
		const Node *n = stack[--depth];
		if (!p_test(n->volume)) {
			continue;
		}
		if (n->is_internal()) {
			if (depth > limit) {
				if (heap_stack.is_empty()) {
					heap_stack.resize(QUERY_STACK_SIZE * 2);
					for (int i = 0; i < QUERY_STACK_SIZE; i++) {
						heap_stack[i] = local_stack[i];
					}
				} else {
					heap_stack.resize(heap_stack.size() * 2);
				}
				stack = heap_stack.ptr();
				limit = int(heap_stack.size()) - 2;
			}
			stack[depth++] = n->children[0];
			stack[depth++] = n->children[1];
		} else if (p_visitor(n->data)) {
			return;
		}
	}
}

template <typename Visitor>
void DynamicBVH::aabb_query(const AABB &p_box, Visitor &&p_visitor) const {
	const Volume query = Volume::from_aabb(p_box);
	_query([&query](const Volume &p_volume) { return p_volume.overlaps(query); }, p_visitor);
}

template <typename Visitor>
void DynamicBVH::convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, Visitor &&p_visitor) const {
	if (bvh_root == nullptr) {
		return;
	}
	Volume bounds;
	for (int i = 0; i < p_point_count; i++) {
		if (i == 0) {
			bounds.min = p_points[0];
			bounds.max = p_points[0];
		} else {
			bounds.min = bounds.min.min(p_points[i]);
			bounds.max = bounds.max.max(p_points[i]);
		}
	}
	auto test = [&](const Volume &p_volume) {
		if (!p_volume.overlaps(bounds)) {
			return false;
		}
		const Vector3 half = (p_volume.max - p_volume.min) * 0.5f;
		const Vector3 center = p_volume.min + half;
		for (int i = 0; i < p_plane_count; i++) {
			const Plane &p = p_planes[i];
			// The corner deepest behind the plane: if even it is over, the whole box is outside.
			const Vector3 corner = center + Vector3(p.normal.x > 0 ? -half.x : half.x, p.normal.y > 0 ? -half.y : half.y, p.normal.z > 0 ? -half.z : half.z);
			if (p.is_point_over(corner)) {
				return false;
			}
		}
		// The volume's corner points all beyond one face of the box means no contact;
		// with no points the counts match trivially and nothing passes.
		for (int k = 0; k < 3; k++) {
			int bad_above = 0;
			int bad_below = 0;
			for (int i = 0; i < p_point_count; i++) {
				if (p_points[i][k] > center[k] + half[k]) {
					bad_above++;
				}
				if (p_points[i][k] < center[k] - half[k]) {
					bad_below++;
				}
			}
			if (bad_above == p_point_count || bad_below == p_point_count) {
				return false;
			}
		}
		return true;
	};
	_query(test, p_visitor);
}

template <typename Visitor>
void DynamicBVH::ray_query(const Vector3 &p_from, const Vector3 &p_to, Visitor &&p_visitor) const {
	if (bvh_root == nullptr) {
		return;
	}
	const Vector3 dir = (p_to - p_from).normalized();
	Vector3 inv;
	int sign[3];
	for (int k = 0; k < 3; k++) {
		// A huge stand-in keeps the slab test finite on axes the ray runs parallel to.
		inv[k] = dir[k] == 0.0f ? 1e20f : 1.0f / dir[k];
		sign[k] = inv[k] < 0.0f ? 1 : 0;
	}
	const float lambda_max = dir.dot(p_to - p_from);
	auto test = [&](const Volume &p_volume) {
		const Vector3 *bounds[2] = { &p_volume.min, &p_volume.max };
		float tmin = ((*bounds[sign[0]]).x - p_from.x) * inv.x;
		float tmax = ((*bounds[1 - sign[0]]).x - p_from.x) * inv.x;
		const float tymin = ((*bounds[sign[1]]).y - p_from.y) * inv.y;
		const float tymax = ((*bounds[1 - sign[1]]).y - p_from.y) * inv.y;
		if (tmin > tymax || tymin > tmax) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}
		const float tzmin = ((*bounds[sign[2]]).z - p_from.z) * inv.z;
		const float tzmax = ((*bounds[1 - sign[2]]).z - p_from.z) * inv.z;
		if (tmin > tzmax || tzmin > tmax) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return tmin < lambda_max && tmax > 0.0f;
	};
	_query(test, p_visitor);
}
