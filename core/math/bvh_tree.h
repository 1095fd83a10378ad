#pragma once

// BVH_Tree: a bounding-volume hierarchy of items with an axis-aligned bound
// each, stored in leaves of up to 128 items under inner nodes of two
// children. Two independent trees (roots) share one set of pools. Node boxes
// carry a margin (node_expansion) so that items can move a little without
// touching the tree; refits after removals wait for optimize_step.
//
// Built for Rect2/Vector2 and AABB/Vector3. T is the owner's object type;
// the tree keeps a pointer to it and never dereferences it. PairedBVH turns
// the tree into a broad phase and owns the queries' public face.
//
// Not thread-safe on its own; PairedBVH holds its lock around every call.
// The insertion choice, the split and the balancing live in bvh_logic.h.

#include "core/error/error_macros.h"
#include "core/templates/pooled_list.h"
#include "core/math/bvh_structs.h"
#include "core/templates/local_vector.h"

#include <bit>
#include <cstdint>

template <typename T, typename BOUNDS, typename POINT>
class BVH_Tree {
public:
	static constexpr int AXES = int(sizeof(POINT) / sizeof(float));
	static_assert(AXES == 2 || AXES == 3, "The BVH tree is built for 2D and 3D bounds.");

	using Box = BVHBox<BOUNDS, POINT>;
	using Node = BVHNode<BOUNDS, POINT>;
	using Leaf = BVHLeaf<BOUNDS, POINT>;
	using ItemInfo = BVHItemInfo<T>;
	using ItemPairs = BVHItemPairs<BOUNDS>;

	// An entry of the box walk: a node and whether it lies wholly inside the query.
	struct CullEntry {
		uint32_t node;
		uint32_t fully_inside;
	};

	// The fields below are read by PairedBVH and by tests; change them only
	// through the operations.

	PooledList<BVHItemRef> refs;
	PooledList<ItemInfo> infos;
	PooledList<ItemPairs> pairs;
	PooledList<Node> nodes;
	PooledList<Leaf> leaves;

	// Every item once, in the order optimize_step takes them.
	LocalVector<uint32_t> active_items;
	uint32_t active_cursor = 0;

	// Filled by the walks.
	LocalVector<uint32_t> cull_hits;

	uint32_t roots[BVH_NUM_TREES] = { BVH_INVALID, BVH_INVALID };

	// Margin of leaf node boxes around their items.
	const float node_expansion = 0.5f;
	// Largest margin item_set_bounds adds around a moved item.
	const float pairing_expansion = 0.1f;
	// Shrink (sum of sizes) below which a move inside the stored box is ignored.
	// One float step above 0.44 in 2D; the float nearest 0.66 in 3D.
	const float shrink_threshold = AXES == 2 ? std::bit_cast<float>(uint32_t(0x3ee147af)) : std::bit_cast<float>(uint32_t(0x3f28f5c3));

private:
	// The one-child warning is printed once per tree.
	bool one_child_warned = false;

public:
	BVH_Tree() {
		// Leaf id 0 is never used, so that a num_children of 0 always means an inner node.
		uint32_t reserved;
		leaves.request(reserved);
	}
	BVH_Tree(const BVH_Tree &) = delete;
	BVH_Tree &operator=(const BVH_Tree &) = delete;

	// --- Public operations ---------------------------------------------------

	// Adds an item to p_tree (0 or 1) and returns its id.
	uint32_t item_create(T *p_object, const BOUNDS &p_bound, int32_t p_subindex, uint32_t p_tree, uint32_t p_tree_mask);
	void item_remove(uint32_t p_item);
	// Whether the stored box changed (the caller then re-examines pairs).
	bool item_set_bounds(uint32_t p_item, const BOUNDS &p_bound);
	// Whether the tree or the mask differed.
	bool item_set_tree(uint32_t p_item, uint32_t p_tree, uint32_t p_tree_mask);
	// The stored box in the item's slot, in bound form.
	BOUNDS item_get_bounds(uint32_t p_item) const { return item_get_box(p_item).to_bound(); }
	// Refits dirty leaves and reinserts one item, the items taken in turn.
	void optimize_step();

	T *item_get_object(uint32_t p_item) const { return infos[p_item].object; }
	int32_t item_get_subindex(uint32_t p_item) const { return infos[p_item].subindex; }
	uint32_t item_get_tree(uint32_t p_item) const { return infos[p_item].tree; }
	uint32_t item_get_tree_mask(uint32_t p_item) const { return infos[p_item].tree_mask; }
	// The stored box in the item's slot.
	const Box &item_get_box(uint32_t p_item) const {
		const BVHItemRef &ref = refs[p_item];
		return leaves[nodes[ref.leaf_node].get_leaf_id()].boxes[ref.slot];
	}
	// Items alive.
	uint32_t item_count() const { return active_items.size(); }

	// --- Walks: append hits to cull_hits -------------------------------------

	void _cull_aabb_walk(uint32_t p_root, const Box &p_query, uint32_t p_max_hits);
	void _cull_segment_walk(uint32_t p_root, const POINT &p_from, const POINT &p_to, uint32_t p_max_hits);
	void _cull_point_walk(uint32_t p_root, const POINT &p_point, uint32_t p_max_hits)
		requires(AXES == 3);

	// --- Internal operations -------------------------------------------------

	void _ensure_root(uint32_t p_tree);
	uint32_t _logic_choose_item_add_node(uint32_t p_node, const Box &p_box);
	bool _node_add_item(uint32_t p_node, uint32_t p_item, const Box &p_box);
	uint32_t _node_split(uint32_t p_node, const Box &p_new_box);
	void node_remove_item(uint32_t p_item, uint32_t p_tree, Box *r_old_box = nullptr);
	void _node_unlink_child(uint32_t p_parent, uint32_t p_child, uint32_t p_tree);
	void _node_free(uint32_t p_node);
	void _node_refit(uint32_t p_node);
	void refit_to_root(uint32_t p_node);
	void refit_and_balance_to_root(uint32_t p_node, uint32_t p_tree);
	void refit_dirty(uint32_t p_root);
	uint32_t _logic_balance(uint32_t p_node, uint32_t p_tree);

private:
	// Requests a cleared node that is a leaf node of a fresh cleared leaf.
	uint32_t _create_leaf_node(uint32_t p_parent);
	// Moves the group A entries whose min on p_axis lies above the centre to the end of group B.
	static void _split_on_axis(int p_axis, const POINT &p_center, const Box *p_boxes, uint32_t *r_group_a, uint32_t &r_count_a, uint32_t *r_group_b, uint32_t &r_count_b);
};

// ---------------------------------------------------------------------------

template <typename T, typename BOUNDS, typename POINT>
uint32_t BVH_Tree<T, BOUNDS, POINT>::_create_leaf_node(uint32_t p_parent) {
	uint32_t node_id;
	nodes.request(node_id);
	uint32_t leaf_id;
	leaves.request(leaf_id);
	leaves[leaf_id].clear();
	Node &tnode = nodes[node_id];
	tnode.clear();
	tnode.parent = p_parent;
	tnode.set_leaf_id(leaf_id);
	return node_id;
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_ensure_root(uint32_t p_tree) {
	if (roots[p_tree] == BVH_INVALID) {
		roots[p_tree] = _create_leaf_node(BVH_INVALID);
	}
}

template <typename T, typename BOUNDS, typename POINT>
uint32_t BVH_Tree<T, BOUNDS, POINT>::item_create(T *p_object, const BOUNDS &p_bound, int32_t p_subindex, uint32_t p_tree, uint32_t p_tree_mask) {
	CRASH_BAD_UNSIGNED_INDEX(p_tree, BVH_NUM_TREES);

	// The three pools are requested and freed together, so they hand out one id.
	uint32_t id;
	refs.request(id);
	uint32_t info_id;
	infos.request(info_id);
	uint32_t pairs_id;
	pairs.request(pairs_id);
	DEV_ASSERT(id == info_id && id == pairs_id);

	pairs[id].clear();

	ItemInfo &info = infos[id];
	info.subindex = p_subindex;
	info.object = p_object;
	info.changed_tick = 0;
	info.active_index = active_items.size();
	active_items.push_back(id);
	info.tree = p_tree;
	info.tree_mask = p_tree_mask;

	_ensure_root(p_tree);

	const Box box = Box::from_bound(p_bound);
	const uint32_t leaf_node = _logic_choose_item_add_node(roots[p_tree], box);
	if (_node_add_item(leaf_node, id, box)) {
		const uint32_t parent = nodes[leaf_node].parent;
		if (parent != BVH_INVALID) {
			refit_and_balance_to_root(parent, p_tree);
		}
	}
	return id;
}

template <typename T, typename BOUNDS, typename POINT>
bool BVH_Tree<T, BOUNDS, POINT>::_node_add_item(uint32_t p_node, uint32_t p_item, const Box &p_box) {
	refs[p_item].leaf_node = p_node;

	Box expanded = p_box;
	expanded.expand(node_expansion);

	Node &tnode = nodes[p_node];
	Leaf &leaf = leaves[tnode.get_leaf_id()];
	bool grew = true;
	if (leaf.num_items) {
		if (tnode.box.contains(expanded)) {
			grew = false;
		} else {
			tnode.box.merge(expanded);
		}
	} else {
		tnode.box = expanded;
	}

	// Leaves keep the items' boxes unexpanded; only node boxes carry the margin.
	const uint32_t slot = leaf.request_item();
	refs[p_item].slot = slot;
	leaf.item_ids[slot] = p_item;
	leaf.boxes[slot] = p_box;
	return grew;
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::node_remove_item(uint32_t p_item, uint32_t p_tree, Box *r_old_box) {
	const uint32_t owner = refs[p_item].leaf_node;
	if (owner == BVH_INVALID) {
		return;
	}
	const uint32_t slot = refs[p_item].slot;

	Node &tnode = nodes[owner];
	CRASH_COND(!tnode.is_leaf());
	Leaf &leaf = leaves[tnode.get_leaf_id()];

	// Only an item on the edge of the node box can make it shrink.
	Box shrunk = tnode.box;
	shrunk.expand(-(node_expansion + 0.001f));
	const bool on_edge = !shrunk.contains(leaf.boxes[slot]);

	if (r_old_box) {
		*r_old_box = leaf.boxes[slot];
	}

	leaf.num_items--;
	const uint32_t last = leaf.num_items;
	leaf.item_ids[slot] = leaf.item_ids[last];
	leaf.boxes[slot] = leaf.boxes[last];

	if (leaf.num_items) {
		refs[leaf.item_ids[slot]].slot = slot;
		if (on_edge) {
			leaf.dirty = 1;
		}
	} else if (tnode.parent != BVH_INVALID) {
		const uint32_t parent = tnode.parent;
		const uint32_t grandparent = nodes[parent].parent;
		_node_unlink_child(parent, owner, p_tree);
		// The grandparent now holds the promoted sibling; a promoted root needs nothing.
		if (grandparent != BVH_INVALID) {
			refit_to_root(grandparent);
		}
		_node_free(owner);
	}
	// An emptied root leaf node stays as the root with its box untouched.

	refs[p_item].leaf_node = BVH_INVALID;
	refs[p_item].slot = BVH_INVALID;
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_node_unlink_child(uint32_t p_parent, uint32_t p_child, uint32_t p_tree) {
	Node &parent = nodes[p_parent];
	const int32_t position = parent.find_child(p_child);
	DEV_ASSERT(position >= 0);
	parent.children[position] = parent.children[parent.num_children - 1];
	parent.num_children--;

	if (parent.num_children >= 2) {
		return;
	}
	const uint32_t grandparent = parent.parent;
	if (parent.num_children == 1) {
		// A node with one child does not persist: the sibling takes its place.
		const uint32_t sibling = parent.children[0];
		if (grandparent == BVH_INVALID) {
			roots[p_tree] = sibling;
			nodes[sibling].parent = BVH_INVALID;
		} else {
			Node &gp = nodes[grandparent];
			const int32_t gp_position = gp.find_child(p_parent);
			DEV_ASSERT(gp_position >= 0);
			gp.children[gp_position] = uint16_t(sibling);
			nodes[sibling].parent = grandparent;
		}
		_node_free(p_parent);
		return;
	}
	if (grandparent != BVH_INVALID) {
		_node_unlink_child(grandparent, p_parent, p_tree);
		_node_free(p_parent);
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_node_free(uint32_t p_node) {
	const Node &tnode = nodes[p_node];
	if (tnode.is_leaf()) {
		leaves.free(tnode.get_leaf_id());
	}
	nodes.free(p_node);
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_node_refit(uint32_t p_node) {
	Node &tnode = nodes[p_node];
	Box box;
	box.set_to_empty();
	int32_t height = 0;
	if (tnode.is_leaf()) {
		const Leaf &leaf = leaves[tnode.get_leaf_id()];
		for (uint32_t s = 0; s < leaf.num_items; s++) {
			box.merge(leaf.boxes[s]);
		}
		box.expand(node_expansion);
	} else {
		for (int32_t c = 0; c < tnode.num_children; c++) {
			const Node &child = nodes[tnode.children[c]];
			box.merge(child.box);
			height = child.height > height ? child.height : height;
		}
		height += 1;
	}
	tnode.box = box;
	tnode.height = height;
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::refit_to_root(uint32_t p_node) {
	while (p_node != BVH_INVALID) {
		_node_refit(p_node);
		p_node = nodes[p_node].parent;
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::refit_and_balance_to_root(uint32_t p_node, uint32_t p_tree) {
	while (p_node != BVH_INVALID) {
		p_node = _logic_balance(p_node, p_tree);
		_node_refit(p_node);
		p_node = nodes[p_node].parent;
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::refit_dirty(uint32_t p_root) {
	TraversalStack<uint32_t> stack(p_root);
	while (!stack.is_empty()) {
		const uint32_t node_id = stack.pop();
		const Node &tnode = nodes[node_id];
		if (tnode.is_leaf()) {
			Leaf &leaf = leaves[tnode.get_leaf_id()];
			if (leaf.dirty) {
				leaf.dirty = 0;
				refit_to_root(node_id);
			}
		} else {
			for (int32_t c = 0; c < tnode.num_children; c++) {
				stack.push(tnode.children[c]);
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::item_remove(uint32_t p_item) {
	const uint32_t index = infos[p_item].active_index;
	const uint32_t last = active_items.size() - 1;
	const uint32_t moved = active_items[last];
	active_items[index] = moved;
	active_items.resize(last);
	infos[moved].active_index = index;

	node_remove_item(p_item, infos[p_item].tree);

	refs.free(p_item);
	infos.free(p_item);
	pairs.free(p_item);
}

template <typename T, typename BOUNDS, typename POINT>
bool BVH_Tree<T, BOUNDS, POINT>::item_set_bounds(uint32_t p_item, const BOUNDS &p_bound) {
	// Items with many pairs get a smaller margin, down to none at nine pairs.
	float pair_share = float(pairs[p_item].num_pairs) / 9.0f;
	pair_share = pair_share > 1.0f ? 1.0f : pair_share;
	const float margin = pairing_expansion * (1.0f - pair_share);

	Box box = Box::from_bound(p_bound);
	box.expand(margin);

	const BVHItemRef &ref = refs[p_item];
	Node &tnode = nodes[ref.leaf_node];
	if (tnode.box.contains(box)) {
		Box &stored = leaves[tnode.get_leaf_id()].boxes[ref.slot];
		const BOUNDS old_bound = stored.to_bound();
		if (old_bound.encloses(p_bound)) {
			float old_sizes = 0;
			float new_sizes = 0;
			for (int i = 0; i < AXES; i++) {
				old_sizes += old_bound.size[i];
				new_sizes += p_bound.size[i];
			}
			if (old_sizes - new_sizes < shrink_threshold) {
				return false;
			}
		}
		stored = box;
		return true;
	}

	const uint32_t tree = infos[p_item].tree;
	node_remove_item(p_item, tree);
	const uint32_t leaf_node = _logic_choose_item_add_node(roots[tree], box);
	if (_node_add_item(leaf_node, p_item, box)) {
		const uint32_t parent = nodes[leaf_node].parent;
		if (parent != BVH_INVALID) {
			refit_to_root(parent);
		}
	}
	return true;
}

template <typename T, typename BOUNDS, typename POINT>
bool BVH_Tree<T, BOUNDS, POINT>::item_set_tree(uint32_t p_item, uint32_t p_tree, uint32_t p_tree_mask) {
	CRASH_BAD_UNSIGNED_INDEX(p_tree, BVH_NUM_TREES);
	const bool changed = infos[p_item].tree != p_tree || infos[p_item].tree_mask != p_tree_mask;
	if (!changed) {
		infos[p_item].tree = p_tree;
		infos[p_item].tree_mask = p_tree_mask;
		return false;
	}

	const Box box = item_get_box(p_item);
	node_remove_item(p_item, infos[p_item].tree);
	infos[p_item].tree = p_tree;
	infos[p_item].tree_mask = p_tree_mask;

	_ensure_root(p_tree);
	const uint32_t leaf_node = _logic_choose_item_add_node(roots[p_tree], box);
	if (_node_add_item(leaf_node, p_item, box)) {
		const uint32_t parent = nodes[leaf_node].parent;
		if (parent != BVH_INVALID) {
			refit_and_balance_to_root(parent, p_tree);
		}
	}
	return true;
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::optimize_step() {
	for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
		if (roots[t] != BVH_INVALID) {
			refit_dirty(roots[t]);
		}
	}

	if (active_cursor >= active_items.size()) {
		active_cursor = 0;
	}
	if (active_items.is_empty()) {
		return;
	}
	const uint32_t item = active_items[active_cursor];
	active_cursor++;

	// Reinserting one item per step slowly repairs choices made while the tree was young.
	if (refs[item].leaf_node != BVH_INVALID) {
		const uint32_t tree = infos[item].tree;
		Box box;
		node_remove_item(item, tree, &box);
		const uint32_t leaf_node = _logic_choose_item_add_node(roots[tree], box);
		_node_add_item(leaf_node, item, box);
		refit_and_balance_to_root(leaf_node, tree);
	}
}

// ---------------------------------------------------------------------------
// Walks. Children are pushed in order, so the second child is visited first.

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_cull_aabb_walk(uint32_t p_root, const Box &p_query, uint32_t p_max_hits) {
	TraversalStack<CullEntry> stack(CullEntry{ p_root, 0 });
	while (!stack.is_empty()) {
		const CullEntry entry = stack.pop();
		const Node &tnode = nodes[entry.node];
		if (tnode.is_leaf()) {
			// The limit is checked per leaf; the caller cuts the list to the maximum.
			if (cull_hits.size() >= p_max_hits) {
				return;
			}
			const Leaf &leaf = leaves[tnode.get_leaf_id()];
			if (entry.fully_inside) {
				for (uint32_t s = 0; s < leaf.num_items; s++) {
					cull_hits.push_back(leaf.item_ids[s]);
				}
			} else {
				for (uint32_t s = 0; s < leaf.num_items; s++) {
					if (leaf.boxes[s].overlaps(p_query)) {
						cull_hits.push_back(leaf.item_ids[s]);
					}
				}
			}
		} else if (entry.fully_inside) {
			for (int32_t c = 0; c < tnode.num_children; c++) {
				stack.push(CullEntry{ tnode.children[c], 1 });
			}
		} else {
			for (int32_t c = 0; c < tnode.num_children; c++) {
				const Box &child_box = nodes[tnode.children[c]].box;
				if (child_box.overlaps(p_query)) {
					stack.push(CullEntry{ tnode.children[c], p_query.contains(child_box) ? 1u : 0u });
				}
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_cull_segment_walk(uint32_t p_root, const POINT &p_from, const POINT &p_to, uint32_t p_max_hits) {
	TraversalStack<uint32_t> stack(p_root);
	while (!stack.is_empty()) {
		const Node &tnode = nodes[stack.pop()];
		if (tnode.is_leaf()) {
			if (cull_hits.size() >= p_max_hits) {
				return;
			}
			const Leaf &leaf = leaves[tnode.get_leaf_id()];
			for (uint32_t s = 0; s < leaf.num_items; s++) {
				if (leaf.boxes[s].to_bound().intersects_segment(p_from, p_to)) {
					cull_hits.push_back(leaf.item_ids[s]);
				}
			}
		} else {
			for (int32_t c = 0; c < tnode.num_children; c++) {
				if (nodes[tnode.children[c]].box.to_bound().intersects_segment(p_from, p_to)) {
					stack.push(tnode.children[c]);
				}
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_cull_point_walk(uint32_t p_root, const POINT &p_point, uint32_t p_max_hits)
	requires(AXES == 3)
{
	TraversalStack<uint32_t> stack(p_root);
	while (!stack.is_empty()) {
		const Node &tnode = nodes[stack.pop()];
		if (!tnode.box.contains_point(p_point)) {
			continue;
		}
		if (tnode.is_leaf()) {
			if (cull_hits.size() >= p_max_hits) {
				return;
			}
			const Leaf &leaf = leaves[tnode.get_leaf_id()];
			for (uint32_t s = 0; s < leaf.num_items; s++) {
				if (leaf.boxes[s].contains_point(p_point)) {
					cull_hits.push_back(leaf.item_ids[s]);
				}
			}
		} else {
			for (int32_t c = 0; c < tnode.num_children; c++) {
				stack.push(tnode.children[c]);
			}
		}
	}
}

#include "core/math/bvh_logic.h"
