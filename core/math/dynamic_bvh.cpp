#include "core/math/dynamic_bvh.h"

#include "core/error/error_macros.h"

#include <cmath>
#include <utility>

namespace {

// Visits every node below and including p_top children first (first child's
// subtree, then the second's, then the node), using only the parent links so
// that degenerate trees need no stack. The node's parent is read before the
// visitor runs, so the visitor may free the node.
template <typename Visitor>
void walk_postorder(DynamicBVH::Node *p_top, Visitor &&p_visitor) {
	DynamicBVH::Node *n = p_top;
	while (true) {
		while (n->is_internal()) {
			n = n->children[0];
		}
		while (true) {
			if (n == p_top) {
				p_visitor(n);
				return;
			}
			DynamicBVH::Node *p = n->parent;
			const bool was_first = p->children[0] == n;
			p_visitor(n);
			if (was_first) {
				n = p->children[1];
				break;
			}
			n = p;
		}
	}
}

} // namespace

int DynamicBVH::Node::get_index_in_parent() const {
	ERR_FAIL_NULL_V(parent, 0);
	return parent->children[1] == this ? 1 : 0;
}

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, const Volume &p_volume) {
	Node *node = node_pool.alloc();
	node->parent = p_parent;
	node->volume = p_volume;
	return node;
}

void DynamicBVH::_attach_leaf(Node *p_root, Node *p_leaf) {
	if (bvh_root == nullptr) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	Node *sibling = p_root;
	while (sibling->is_internal()) {
		const float d0 = p_leaf->volume.get_proximity_to(sibling->children[0]->volume);
		const float d1 = p_leaf->volume.get_proximity_to(sibling->children[1]->volume);
		sibling = sibling->children[d0 < d1 ? 0 : 1];
	}

	Node *prev = sibling->parent;
	Node *node = _create_node(prev, p_leaf->volume.merge(sibling->volume));
	if (prev != nullptr) {
		prev->children[sibling->get_index_in_parent()] = node;
	} else {
		bvh_root = node;
	}
	node->children[0] = sibling;
	sibling->parent = node;
	node->children[1] = p_leaf;
	p_leaf->parent = node;

	// Ancestors above one that already holds the new box cannot grow either.
	Node *child = node;
	while (prev != nullptr && !prev->volume.contains(child->volume)) {
		prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
		child = prev;
		prev = prev->parent;
	}
}

void DynamicBVH::_detach_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return;
	}

	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev != nullptr) {
		prev->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = prev;
		node_pool.free(parent);
		// Once a box comes out unchanged, every box above it is unchanged too.
		while (prev != nullptr) {
			const Volume before = prev->volume;
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			if (before == prev->volume) {
				break;
			}
			prev = prev->parent;
		}
	} else {
		bvh_root = sibling;
		sibling->parent = nullptr;
		node_pool.free(parent);
	}
}

DynamicBVH::Node *DynamicBVH::_node_sort(Node *n) {
	ERR_FAIL_COND_V(!n->is_internal(), nullptr);
	Node *p = n->parent;
	if (p == nullptr || !(reinterpret_cast<uintptr_t>(n) < reinterpret_cast<uintptr_t>(p))) {
		return n;
	}
	const int i = n->get_index_in_parent();
	ERR_FAIL_COND_V(n != p->children[i], nullptr);
	Node *s = p->children[1 - i];
	Node *q = p->parent;

	if (q != nullptr) {
		q->children[p->get_index_in_parent()] = n;
	} else {
		bvh_root = n;
	}
	s->parent = n;
	p->parent = n;
	n->parent = q;
	p->children[0] = n->children[0];
	p->children[1] = n->children[1];
	n->children[0]->parent = p;
	n->children[1]->parent = p;
	n->children[i] = p;
	n->children[1 - i] = s;
	SWAP(p->volume, n->volume);
	return p;
}

void DynamicBVH::_free_subtree(Node *p_node) {
	walk_postorder(p_node, [this](Node *p_n) { node_pool.free(p_n); });
}

void DynamicBVH::_collect_leaves(LocalVector<Node *> &r_leaves) {
	if (bvh_root == nullptr) {
		return;
	}
	walk_postorder(bvh_root, [this, &r_leaves](Node *p_n) {
		if (p_n->is_leaf()) {
			r_leaves.push_back(p_n);
		} else {
			node_pool.free(p_n);
		}
	});
	bvh_root = nullptr;
}

void DynamicBVH::_free_internal_nodes(Node *p_node) {
	walk_postorder(p_node, [this](Node *p_n) {
		if (p_n->is_internal()) {
			node_pool.free(p_n);
		}
	});
}

DynamicBVH::Volume DynamicBVH::_bounds_of(Node **p_leaves, int p_count) {
	Volume volume = p_leaves[0]->volume;
	for (int i = 1; i < p_count; i++) {
		volume = volume.merge(p_leaves[i]->volume);
	}
	return volume;
}

int DynamicBVH::_partition_leaves(Node **p_leaves, int p_count, const Vector3 &p_origin, const Vector3 &p_axis) {
	auto on_negative_side = [&](const Node *p_leaf) {
		return p_axis.dot(p_leaf->volume.get_center() - p_origin) <= 0;
	};
	int begin = 0;
	int end = p_count;
	while (true) {
		while (begin != end && on_negative_side(p_leaves[begin])) {
			begin++;
		}
		if (begin == end) {
			break;
		}
		while (begin != end && !on_negative_side(p_leaves[end - 1])) {
			end--;
		}
		if (begin == end) {
			break;
		}
		SWAP(p_leaves[begin], p_leaves[end - 1]);
		begin++;
		end--;
	}
	return begin;
}

DynamicBVH::Node *DynamicBVH::_build_bottom_up(Node **p_leaves, int p_count) {
	while (p_count > 1) {
		float best_size = INFINITY;
		// Start from the first pair so that boxes whose sizes are all NaN still merge.
		int best_i = 0;
		int best_j = 1;
		for (int i = 0; i < p_count; i++) {
			for (int j = i + 1; j < p_count; j++) {
				const float size = p_leaves[i]->volume.merge(p_leaves[j]->volume).get_size();
				if (size < best_size) {
					best_size = size;
					best_i = i;
					best_j = j;
				}
			}
		}
		Node *a = p_leaves[best_i];
		Node *b = p_leaves[best_j];
		Node *node = _create_node(nullptr, a->volume.merge(b->volume));
		node->children[0] = a;
		node->children[1] = b;
		a->parent = node;
		b->parent = node;
		p_leaves[best_i] = node;
		p_leaves[best_j] = p_leaves[p_count - 1];
		p_count--;
	}
	return p_leaves[0];
}

DynamicBVH::Node *DynamicBVH::_top_down(Node **p_leaves, int p_count, int p_bu_threshold) {
	ERR_FAIL_COND_V(p_bu_threshold <= 1, nullptr);
	if (p_count == 1) {
		return p_leaves[0];
	}
	if (p_count <= p_bu_threshold) {
		return _build_bottom_up(p_leaves, p_count);
	}

	const Volume vol = _bounds_of(p_leaves, p_count);
	const Vector3 origin = vol.get_center();
	static const Vector3 axes[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	int split_count[3][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	for (int i = 0; i < p_count; i++) {
		const Vector3 x = p_leaves[i]->volume.get_center() - origin;
		for (int j = 0; j < 3; j++) {
			split_count[j][x.dot(axes[j]) > 0 ? 1 : 0]++;
		}
	}

	int best_axis = -1;
	int best_midp = p_count;
	for (int i = 0; i < 3; i++) {
		if (split_count[i][0] > 0 && split_count[i][1] > 0) {
			const int midp = Math::abs(split_count[i][0] - split_count[i][1]);
			if (midp < best_midp) {
				best_axis = i;
				best_midp = midp;
			}
		}
	}

	int partition;
	if (best_axis >= 0) {
		partition = _partition_leaves(p_leaves, p_count, origin, axes[best_axis]);
		ERR_FAIL_COND_V(partition == 0 || partition == p_count, nullptr);
	} else {
		partition = p_count / 2 + 1;
	}

	Node *node = _create_node(nullptr, vol);
	Node *first = _top_down(p_leaves, partition, p_bu_threshold);
	Node *second = _top_down(p_leaves + partition, p_count - partition, p_bu_threshold);
	if (first == nullptr || second == nullptr) {
		// Undo this level; the leaves themselves are put back by the caller.
		node_pool.free(node);
		if (first != nullptr) {
			_free_internal_nodes(first);
		}
		if (second != nullptr) {
			_free_internal_nodes(second);
		}
		return nullptr;
	}
	node->children[0] = first;
	node->children[1] = second;
	first->parent = node;
	second->parent = node;
	return node;
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node(nullptr, Volume::from_aabb(p_box));
	leaf->data = p_userdata;
	_attach_leaf(bvh_root, leaf);
	leaf_count++;
	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;
	const Volume volume = Volume::from_aabb(p_box);
	if (leaf->volume.min.is_equal_approx(volume.min) && leaf->volume.max.is_equal_approx(volume.max)) {
		return false;
	}
	_detach_leaf(leaf);
	leaf->volume = volume;
	_attach_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_detach_leaf(leaf);
	node_pool.free(leaf);
	leaf_count--;
}

void DynamicBVH::clear() {
	if (bvh_root != nullptr) {
		_free_subtree(bvh_root);
	}
	bvh_root = nullptr;
	pass_counter = 0;
	leaf_count = 0;
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	for (int pass = 0; pass < p_passes; pass++) {
		if (bvh_root == nullptr) {
			return;
		}
		Node *node = bvh_root;
		uint32_t bit = 0;
		while (node->is_internal()) {
			node = _node_sort(node);
			if (node == nullptr) {
				// The tree's links are broken (already reported); re-inserting would spread the damage.
				return;
			}
			node = node->children[(pass_counter >> bit) & 1];
			bit = (bit + 1) & 31;
		}
		_detach_leaf(node);
		_attach_leaf(bvh_root, node);
		pass_counter++;
	}
}

void DynamicBVH::optimize_bottom_up() {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> leaves;
	_collect_leaves(leaves);
	Node *root = _build_bottom_up(leaves.ptr(), int(leaves.size()));
	root->parent = nullptr;
	bvh_root = root;
}

void DynamicBVH::optimize_top_down(int p_bu_threshold) {
	if (bvh_root == nullptr) {
		return;
	}
	if (bvh_root->is_internal() && p_bu_threshold <= 1) {
		// Refused before the tree is taken apart, so it stays as it was.
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr", "");
		return;
	}
	LocalVector<Node *> leaves;
	_collect_leaves(leaves);
	if (leaves.size() == 1) {
		leaves[0]->parent = nullptr;
		bvh_root = leaves[0];
		return;
	}
	// The build overwrites the array with subtree roots; keep the leaves in
	// case a split fails and they must be put back.
	LocalVector<Node *> kept = leaves;
	Node *root = _top_down(leaves.ptr(), int(leaves.size()), p_bu_threshold);
	if (root != nullptr) {
		root->parent = nullptr;
		bvh_root = root;
		return;
	}
	// Only non-finite boxes make a split fail: rebuild by plain insertion.
	for (Node *leaf : kept) {
		leaf->parent = nullptr;
		_attach_leaf(bvh_root, leaf);
	}
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	tree_index = p_index;
}

int DynamicBVH::get_max_depth() const {
	if (bvh_root == nullptr) {
		return 0;
	}
	struct Pending {
		const Node *node;
		int depth;
	};
	LocalVector<Pending> stack;
	stack.push_back({ bvh_root, 1 });
	int max_depth = 0;
	while (!stack.is_empty()) {
		const Pending top = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (top.node->is_internal()) {
			stack.push_back({ top.node->children[0], top.depth + 1 });
			stack.push_back({ top.node->children[1], top.depth + 1 });
		} else {
			max_depth = MAX(max_depth, top.depth);
		}
	}
	return max_depth;
}

void DynamicBVH::get_leaf_ids(List<ID> &r_ids) const {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> stack;
	stack.push_back(bvh_root);
	while (!stack.is_empty()) {
		Node *n = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (n->is_internal()) {
			// Second pushed first so that the first child's leaves come out first.
			stack.push_back(n->children[1]);
			stack.push_back(n->children[0]);
		} else {
			ID id;
			id.node = n;
			r_ids.push_back(id);
		}
	}
}

DynamicBVH::~DynamicBVH() {
	clear();
}
