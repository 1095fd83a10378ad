#pragma once

// The records of the BVH tree: its box form, nodes, leaves, the three
// per-item records and the explicit stack its walks run on. Generic over the
// bound type (Rect2 or AABB) and its point type (Vector2 or Vector3).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

// Id of no node, leaf, item or slot.
inline constexpr uint32_t BVH_INVALID = 0xFFFFFFFF;
// Trees (roots) kept in one set of pools.
inline constexpr uint32_t BVH_NUM_TREES = 2;
// Children of an inner node.
inline constexpr int32_t BVH_MAX_CHILDREN = 2;
// Items of a leaf.
inline constexpr uint32_t BVH_MAX_ITEMS = 128;
// Below this many items in the smaller half, a split tries the other axes.
inline constexpr uint32_t BVH_SPLIT_MIN_GROUP = BVH_MAX_ITEMS / 4;

// A box stored as its minimum corner and its negated maximum corner, so that
// merging is one component-wise minimum and every test compares like halves.
// 16 bytes in 2D, 24 in 3D.
template <typename BOUNDS, typename POINT>
struct BVHBox {
	static constexpr int AXES = int(sizeof(POINT) / sizeof(float));

	POINT min;
	POINT neg_max;

	static BVHBox from_bound(const BOUNDS &p_bound) {
		BVHBox box;
		box.from(p_bound);
		return box;
	}
	void from(const BOUNDS &p_bound) {
		min = p_bound.position;
		neg_max = -(p_bound.position + p_bound.size);
	}
	void to(BOUNDS &r_bound) const {
		r_bound.position = min;
		r_bound.size = -neg_max - min;
	}
	BOUNDS to_bound() const {
		BOUNDS bound;
		to(bound);
		return bound;
	}
	POINT get_max() const { return -neg_max; }

	// Every component the largest finite float: merging anything into it yields that thing.
	void set_to_empty() {
		for (int i = 0; i < AXES; i++) {
			min[i] = FLT_MAX;
			neg_max[i] = FLT_MAX;
		}
	}

	void merge(const BVHBox &p_other) {
		for (int i = 0; i < AXES; i++) {
			min[i] = p_other.min[i] < min[i] ? p_other.min[i] : min[i];
			neg_max[i] = p_other.neg_max[i] < neg_max[i] ? p_other.neg_max[i] : neg_max[i];
		}
	}

	// Every face moves out by p_by; a negative amount shrinks.
	void expand(float p_by) {
		for (int i = 0; i < AXES; i++) {
			min[i] -= p_by;
			neg_max[i] -= p_by;
		}
	}

	// Whether p_other lies within this box; touching faces count as within.
	bool contains(const BVHBox &p_other) const {
		for (int i = 0; i < AXES; i++) {
			if (!(p_other.min[i] >= min[i] && p_other.neg_max[i] >= neg_max[i])) {
				return false;
			}
		}
		return true;
	}

	// Inclusive: boxes that only touch overlap.
	bool overlaps(const BVHBox &p_other) const {
		for (int i = 0; i < AXES; i++) {
			if (!(p_other.min[i] <= -neg_max[i] && -p_other.neg_max[i] >= min[i])) {
				return false;
			}
		}
		return true;
	}

	// Inclusive on every face.
	bool contains_point(const POINT &p_point) const {
		for (int i = 0; i < AXES; i++) {
			if (!(min[i] <= p_point[i] && p_point[i] <= -neg_max[i])) {
				return false;
			}
		}
		return true;
	}

	// Twice the Manhattan distance between the centres.
	float proximity_to(const BVHBox &p_other) const {
		float d = 0;
		for (int i = 0; i < AXES; i++) {
			const float diff = (min[i] - neg_max[i]) - (p_other.min[i] - p_other.neg_max[i]);
			d += diff < 0 ? -diff : diff;
		}
		return d;
	}
};

// 40 bytes in 3D.
template <typename BOUNDS, typename POINT>
struct BVHNode {
	BVHBox<BOUNDS, POINT> box;
	// 0 to 2 for an inner node; a leaf node holds minus its leaf id.
	int32_t num_children = 0;
	uint32_t parent = BVH_INVALID;
	uint16_t children[BVH_MAX_CHILDREN] = {};
	// 0 for a leaf node, 1 + the taller child for an inner node.
	int32_t height = 0;

	bool is_leaf() const { return num_children < 0; }
	uint32_t get_leaf_id() const { return uint32_t(-num_children); }
	void set_leaf_id(uint32_t p_leaf) { num_children = -int32_t(p_leaf); }

	// An inner node without children, no parent, height 0 and the empty box.
	void clear() {
		num_children = 0;
		parent = BVH_INVALID;
		height = 0;
		box.set_to_empty();
	}

	// Position of p_child among the children, or -1.
	int32_t find_child(uint32_t p_child) const {
		for (int32_t c = 0; c < num_children; c++) {
			if (children[c] == p_child) {
				return c;
			}
		}
		return -1;
	}
};

// Up to 128 items: ids and boxes in parallel arrays, slots 0 to num_items - 1 in use.
// 3588 bytes in 3D.
template <typename BOUNDS, typename POINT>
struct BVHLeaf {
	uint16_t num_items = 0;
	// Non-zero when the leaf node's box waits to be recomputed.
	uint16_t dirty = 0;
	uint32_t item_ids[BVH_MAX_ITEMS];
	BVHBox<BOUNDS, POINT> boxes[BVH_MAX_ITEMS];

	void clear() {
		num_items = 0;
		dirty = 0;
	}

	// The next free slot. The tree splits full leaves first, so a full one here is a fault.
	uint32_t request_item() {
		if (num_items >= BVH_MAX_ITEMS) {
			ERR_FAIL_V_MSG(0, "BVH request_item error.");
		}
		return num_items++;
	}
};

// Where an item sits. Both fields are BVH_INVALID while the item is between leaves. 8 bytes.
struct BVHItemRef {
	uint32_t leaf_node = BVH_INVALID;
	uint32_t slot = BVH_INVALID;
};

// What the tree keeps about an item for its owner. 32 bytes on 64-bit targets.
template <typename T>
struct BVHItemInfo {
	// The tree (0 or 1) holding the item.
	uint32_t tree = 0;
	// Bit n set: the item pairs with and is looked up against tree n.
	uint32_t tree_mask = 0;
	// Tick at which the item was last listed as changed; 0 = never.
	uint32_t changed_tick = 0;
	// The owner's sub-index, such as a shape index.
	int32_t subindex = 0;
	// The owner's object; not owned.
	T *object = nullptr;
	// Position of the item in the tree's active list.
	uint32_t active_index = 0;
};

// One partner of an item and what the pair callback returned for the pair.
struct BVHPairLink {
	uint32_t item_id = BVH_INVALID;
	void *pair_data = nullptr;
};

// The pairing state of one item.
template <typename BOUNDS>
struct BVHItemPairs {
	// The item's stored box in bound form as of its last listing as changed.
	BOUNDS pair_bound;
	int32_t num_pairs = 0;
	LocalVector<BVHPairLink> links;

	// No pairs, no link storage, a zero bound.
	void clear() {
		num_pairs = 0;
		links = LocalVector<BVHPairLink>();
		pair_bound = BOUNDS();
	}

	// Index of the first link to p_item, or -1.
	int64_t find_link(uint32_t p_item) const {
		for (uint32_t i = 0; i < links.size(); i++) {
			if (links[i].item_id == p_item) {
				return i;
			}
		}
		return -1;
	}

	void add_link(uint32_t p_item, void *p_pair_data) {
		BVHPairLink link;
		link.item_id = p_item;
		link.pair_data = p_pair_data;
		links.push_back(link);
		num_pairs++;
	}

	// Removes the first link to p_item (the last link takes its place) and
	// returns its pair data; null when there is no such link.
	void *remove_link(uint32_t p_item) {
		const int64_t index = find_link(p_item);
		if (index < 0) {
			return nullptr;
		}
		void *pair_data = links[uint32_t(index)].pair_data;
		const uint32_t last = links.size() - 1;
		links[uint32_t(index)] = links[last];
		links.resize(last);
		num_pairs--;
		return pair_data;
	}
};

// The explicit stack of the tree walks. Room for 128 entries lives in the
// walk's own frame; past 127 entries the stack moves to the heap (256
// entries, then doubling) and gives the heap block back when it goes.
template <typename ENTRY>
class TraversalStack {
	static constexpr uint32_t LOCAL_CAPACITY = 128;

	ENTRY local[LOCAL_CAPACITY];
	ENTRY *stack = local;
	uint32_t depth = 0;
	uint32_t capacity = LOCAL_CAPACITY;
	uint32_t threshold = LOCAL_CAPACITY - 2;

	_NO_INLINE_ void _grow() {
		const uint32_t new_capacity = capacity * 2;
		ENTRY *grown = static_cast<ENTRY *>(Memory::alloc_static(sizeof(ENTRY) * new_capacity));
		CRASH_COND_MSG(!grown, "Out of memory");
		memcpy(static_cast<void *>(grown), static_cast<const void *>(stack), sizeof(ENTRY) * depth);
		if (stack != local) {
			Memory::free_static(stack);
		}
		stack = grown;
		capacity = new_capacity;
		threshold = new_capacity - 2;
	}

public:
	explicit TraversalStack(const ENTRY &p_seed) {
		local[0] = p_seed;
		depth = 1;
	}
	~TraversalStack() {
		if (stack != local) {
			Memory::free_static(stack);
		}
	}
	TraversalStack(const TraversalStack &) = delete;
	TraversalStack &operator=(const TraversalStack &) = delete;

	bool is_empty() const { return depth == 0; }
	uint32_t get_depth() const { return depth; }
	uint32_t get_capacity() const { return capacity; }
	bool is_on_heap() const { return stack != local; }

	_FORCE_INLINE_ void push(const ENTRY &p_entry) {
		if (unlikely(depth > threshold)) {
			_grow();
		}
		stack[depth++] = p_entry;
	}
	_FORCE_INLINE_ ENTRY pop() { return stack[--depth]; }
};
