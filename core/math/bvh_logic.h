#pragma once

// The decisions of BVH_Tree: which leaf receives a new item, how a full leaf
// splits in two, and the rotations that keep the tree's heights in check.
// Included at the end of bvh_tree.h.

#include "core/math/bvh_tree.h"

template <typename T, typename BOUNDS, typename POINT>
uint32_t BVH_Tree<T, BOUNDS, POINT>::_logic_choose_item_add_node(uint32_t p_node, const Box &p_box) {
	while (true) {
		Node &tnode = nodes[p_node];
		if (tnode.is_leaf()) {
			if (leaves[tnode.get_leaf_id()].num_items < BVH_MAX_ITEMS) {
				return p_node;
			}
			return _node_split(p_node, p_box);
		}

		if (tnode.num_children == 1) {
			if (!one_child_warned) {
				one_child_warned = true;
				WARN_PRINT("BVH::recursive_choose_item_add_node, node with 1 child, recovering");
			}
			p_node = tnode.children[0];
			continue;
		}

		if (tnode.num_children == 0) {
			// Only a broken tree gets here: turn the empty inner node back into an empty leaf node.
			uint32_t leaf_id;
			leaves.request(leaf_id);
			leaves[leaf_id].clear();
			nodes[p_node].set_leaf_id(leaf_id);
			nodes[p_node].height = 0;
			return p_node;
		}

		const uint32_t child0 = tnode.children[0];
		const uint32_t child1 = tnode.children[1];
		const float d0 = p_box.proximity_to(nodes[child0].box);
		const float d1 = p_box.proximity_to(nodes[child1].box);
		// Ties go to the second child.
		p_node = d1 > d0 ? child0 : child1;
	}
}

template <typename T, typename BOUNDS, typename POINT>
void BVH_Tree<T, BOUNDS, POINT>::_split_on_axis(int p_axis, const POINT &p_center, const Box *p_boxes, uint32_t *r_group_a, uint32_t &r_count_a, uint32_t *r_group_b, uint32_t &r_count_b) {
	uint32_t i = 0;
	while (i < r_count_a) {
		const uint32_t index = r_group_a[i];
		if (p_boxes[index].min[p_axis] > p_center[p_axis]) {
			r_group_b[r_count_b++] = index;
			// The last entry takes the hole and is examined next.
			r_group_a[i] = r_group_a[--r_count_a];
		} else {
			i++;
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
uint32_t BVH_Tree<T, BOUNDS, POINT>::_node_split(uint32_t p_node, const Box &p_new_box) {
	uint32_t child_ids[BVH_MAX_CHILDREN];
	for (int32_t c = 0; c < BVH_MAX_CHILDREN; c++) {
		child_ids[c] = _create_leaf_node(p_node);
		// Children are addressed by 16-bit ids.
		CRASH_COND_MSG(child_ids[c] > 0xFFFF, "BVH node ids have outgrown the 16-bit child ids.");
	}

	Node &tnode = nodes[p_node];
	const uint32_t old_leaf_id = tnode.get_leaf_id();
	for (int32_t c = 0; c < BVH_MAX_CHILDREN; c++) {
		tnode.children[c] = uint16_t(child_ids[c]);
	}
	tnode.num_children = BVH_MAX_CHILDREN;

	const Leaf &old_leaf = leaves[old_leaf_id];
	const uint32_t n = old_leaf.num_items;

	// Candidates: the old items as 0 to n - 1, the new item as n.
	Box boxes[BVH_MAX_ITEMS + 1];
	uint32_t group_a[BVH_MAX_ITEMS + 1];
	uint32_t group_b[BVH_MAX_ITEMS + 1];
	uint32_t count_a = n + 1;
	uint32_t count_b = 0;
	for (uint32_t i = 0; i < n; i++) {
		boxes[i] = old_leaf.boxes[i];
		group_a[i] = i;
	}
	boxes[n] = p_new_box;
	group_a[n] = n;

	const POINT node_min = tnode.box.min;
	const POINT node_max = tnode.box.get_max();
	const POINT size = node_max - node_min;
	POINT center;
	for (int i = 0; i < AXES; i++) {
		center[i] = node_min[i] + (node_max[i] - node_min[i]) * 0.5f;
	}

	// Longest axis first, shortest last.
	int order[AXES];
	order[0] = int(size.max_axis_index());
	order[AXES - 1] = int(size.min_axis_index());
	if constexpr (AXES == 3) {
		order[1] = 3 - order[0] - order[2];
	}

	_split_on_axis(order[0], center, boxes, group_a, count_a, group_b, count_b);

	uint32_t first_value = count_a < count_b ? count_a : count_b;
	if (first_value < BVH_SPLIT_MIN_GROUP) {
		// Too lopsided: put everything back and look for the axis that splits best.
		for (uint32_t i = 0; i < count_b; i++) {
			group_a[count_a++] = group_b[i];
		}
		count_b = 0;

		int best_axis = order[0];
		uint32_t best_value = first_value;
		for (int o = 1; o < AXES; o++) {
			const int axis = order[o];
			uint32_t above = 0;
			for (uint32_t i = 0; i < count_a; i++) {
				if (boxes[group_a[i]].min[axis] > center[axis]) {
					above++;
				}
			}
			const uint32_t below = count_a - above;
			const uint32_t value = above < below ? above : below;
			if (value > best_value) {
				best_value = value;
				best_axis = axis;
			}
		}
		if (best_value > 0) {
			_split_on_axis(best_axis, center, boxes, group_a, count_a, group_b, count_b);
		}
	}

	// Neither child may start empty.
	if (count_b == 0) {
		group_b[count_b++] = group_a[0];
		group_a[0] = group_a[--count_a];
	}
	if (count_a == 0) {
		group_a[count_a++] = group_b[0];
		group_b[0] = group_b[--count_b];
	}

	uint32_t answer = BVH_INVALID;
	const uint32_t *groups[BVH_MAX_CHILDREN] = { group_a, group_b };
	const uint32_t counts[BVH_MAX_CHILDREN] = { count_a, count_b };
	for (int32_t c = 0; c < BVH_MAX_CHILDREN; c++) {
		for (uint32_t i = 0; i < counts[c]; i++) {
			const uint32_t index = groups[c][i];
			if (index == n) {
				answer = child_ids[c];
			} else {
				_node_add_item(child_ids[c], old_leaf.item_ids[index], old_leaf.boxes[index]);
			}
		}
	}

	leaves.free(old_leaf_id);

	for (int32_t c = 0; c < BVH_MAX_CHILDREN; c++) {
		const Leaf &leaf = leaves[nodes[child_ids[c]].get_leaf_id()];
		for (uint32_t s = 0; s < leaf.num_items; s++) {
			BVHItemRef &ref = refs[leaf.item_ids[s]];
			ref.leaf_node = child_ids[c];
			ref.slot = s;
		}
	}

	refit_to_root(p_node);
	return answer;
}

template <typename T, typename BOUNDS, typename POINT>
uint32_t BVH_Tree<T, BOUNDS, POINT>::_logic_balance(uint32_t p_node, uint32_t p_tree) {
	Node *A = &nodes[p_node];
	if (A->is_leaf() || A->height == 1) {
		return p_node;
	}
	CRASH_COND(A->num_children != 2);

	const uint32_t ib = A->children[0];
	const uint32_t ic = A->children[1];
	Node *B = &nodes[ib];
	Node *C = &nodes[ic];
	const int32_t balance = C->height - B->height;

	// The node that takes A's place: the parent (or the root slot) points to it.
	auto replace_a = [&](uint32_t p_new) {
		const uint32_t parent = A->parent;
		if (parent != BVH_INVALID) {
			Node &tparent = nodes[parent];
			if (tparent.children[0] == p_node) {
				tparent.children[0] = uint16_t(p_new);
			} else {
				tparent.children[1] = uint16_t(p_new);
			}
		} else {
			roots[p_tree] = p_new;
		}
		nodes[p_new].parent = parent;
	};
	auto max_height = [](int32_t p_a, int32_t p_b) { return p_a > p_b ? p_a : p_b; };

	if (balance > 1) {
		// C is taller: C rises, A keeps B and takes C's shorter child.
		CRASH_COND_MSG(p_node > 0xFFFF, "BVH node ids have outgrown the 16-bit child ids.");
		const uint32_t i_f = C->children[0];
		const uint32_t i_g = C->children[1];
		Node *F = &nodes[i_f];
		Node *G = &nodes[i_g];

		replace_a(ic);
		C->children[0] = uint16_t(p_node);
		A->parent = ic;

		uint32_t i_up = i_f;
		uint32_t i_down = i_g;
		if (!(F->height > G->height)) {
			i_up = i_g;
			i_down = i_f;
		}
		Node *UP = &nodes[i_up];
		Node *DOWN = &nodes[i_down];
		C->children[1] = uint16_t(i_up);
		A->children[1] = uint16_t(i_down);
		DOWN->parent = p_node;
		A->box = B->box;
		A->box.merge(DOWN->box);
		C->box = A->box;
		C->box.merge(UP->box);
		A->height = 1 + max_height(B->height, DOWN->height);
		C->height = 1 + max_height(A->height, UP->height);
		return ic;
	}

	if (balance < -1) {
		// B is taller: B rises, A keeps C and takes B's shorter child.
		CRASH_COND_MSG(p_node > 0xFFFF, "BVH node ids have outgrown the 16-bit child ids.");
		const uint32_t i_d = B->children[0];
		const uint32_t i_e = B->children[1];
		Node *D = &nodes[i_d];
		Node *E = &nodes[i_e];

		replace_a(ib);
		B->children[1] = uint16_t(p_node);
		A->parent = ib;

		uint32_t i_up = i_d;
		uint32_t i_down = i_e;
		if (!(D->height > E->height)) {
			i_up = i_e;
			i_down = i_d;
		}
		Node *UP = &nodes[i_up];
		Node *DOWN = &nodes[i_down];
		B->children[0] = uint16_t(i_up);
		A->children[0] = uint16_t(i_down);
		DOWN->parent = p_node;
		A->box = C->box;
		A->box.merge(DOWN->box);
		B->box = A->box;
		B->box.merge(UP->box);
		A->height = 1 + max_height(C->height, DOWN->height);
		B->height = 1 + max_height(A->height, UP->height);
		return ib;
	}

	return p_node;
}
