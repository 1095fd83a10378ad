#pragma once

// PairedBVH: a broad phase over one BVH_Tree. It keeps, for every item, the
// items whose boxes overlap its own, reports each new overlap through the
// pair callback and each ended one through the unpair callback, and answers
// box, segment and (3D) point queries.
//
// Pairing is incremental: moved items go on a changed list and only listed
// items are examined, at the next update(). create(), set_tree() and erase()
// examine pairs at once. In every callback A is the item with the lower id.
//
// PAIR_TEST supplies the owner's pair rule as a static
// `bool user_pair_check(const T *, const T *)`; items of one object never pair.
//
// Every public operation holds a recursive lock for its whole run; the
// callbacks run inside it on the caller's thread.

#include "core/math/bvh_tree.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"

#include <cstdint>

// Lets every two objects pair.
template <typename T>
struct BVHDefaultPairTest {
	static bool user_pair_check(const T *, const T *) { return true; }
};

template <typename T, typename BOUNDS, typename POINT, typename PAIR_TEST = BVHDefaultPairTest<T>>
class PairedBVH {
public:
	using Tree = BVH_Tree<T, BOUNDS, POINT>;
	using Box = typename Tree::Box;

	// Returns the pair's data, handed back to the unpair callback; may be null.
	typedef void *(*PairCallback)(void *p_userdata, uint32_t p_id_a, T *p_object_a, int32_t p_subindex_a, uint32_t p_id_b, T *p_object_b, int32_t p_subindex_b);
	typedef void (*UnpairCallback)(void *p_userdata, uint32_t p_id_a, T *p_object_a, int32_t p_subindex_a, uint32_t p_id_b, T *p_object_b, int32_t p_subindex_b, void *p_pair_data);

private:
	PairCallback pair_callback = nullptr;
	UnpairCallback unpair_callback = nullptr;
	void *pair_userdata = nullptr;
	void *unpair_userdata = nullptr;

	Tree tree;

	// Items whose pairs the next check examines; each at most once per tick.
	LocalVector<uint32_t> changed_items;
	uint32_t tick = 1;

	Mutex lock;
	const bool thread_safe = true;

	// Holds the lock for a scope when the structure is thread-safe.
	class Guard {
		const PairedBVH &owner;

	public:
		explicit Guard(const PairedBVH &p_owner) :
				owner(p_owner) {
			if (owner.thread_safe) {
				owner.lock.lock();
			}
		}
		~Guard() {
			if (owner.thread_safe) {
				owner.lock.unlock();
			}
		}
		Guard(const Guard &) = delete;
		Guard &operator=(const Guard &) = delete;
	};

	void _add_changed_item(uint32_t p_item) {
		tree.pairs[p_item].pair_bound = tree.item_get_bounds(p_item);
		BVHItemInfo<T> &info = tree.infos[p_item];
		if (info.changed_tick == tick) {
			return;
		}
		info.changed_tick = tick;
		changed_items.push_back(p_item);
	}

	void _forget_changed_item(uint32_t p_item) {
		uint32_t i = 0;
		while (i < changed_items.size()) {
			if (changed_items[i] == p_item) {
				const uint32_t last = changed_items.size() - 1;
				changed_items[i] = changed_items[last];
				changed_items.resize(last);
			} else {
				i++;
			}
		}
		// A reused id must not pass for listed.
		tree.infos[p_item].changed_tick = 0;
	}

	void _pair_if_new(uint32_t p_x, uint32_t p_y) {
		const uint32_t a = p_x < p_y ? p_x : p_y;
		const uint32_t b = p_x < p_y ? p_y : p_x;
		T *object_a = tree.infos[a].object;
		T *object_b = tree.infos[b].object;
		if (!PAIR_TEST::user_pair_check(object_a, object_b) || object_a == object_b) {
			return;
		}
		// Search the shorter list.
		const BVHItemPairs<BOUNDS> &pairs_a = tree.pairs[a];
		const BVHItemPairs<BOUNDS> &pairs_b = tree.pairs[b];
		if (pairs_b.links.size() < pairs_a.links.size()) {
			if (pairs_b.find_link(a) >= 0) {
				return;
			}
		} else if (pairs_a.find_link(b) >= 0) {
			return;
		}

		void *pair_data = nullptr;
		if (pair_callback) {
			pair_data = pair_callback(pair_userdata, a, object_a, tree.infos[a].subindex, b, object_b, tree.infos[b].subindex);
		}
		tree.pairs[a].add_link(b, pair_data);
		tree.pairs[b].add_link(a, pair_data);
	}

	void _break_pair(uint32_t p_x, uint32_t p_y) {
		const uint32_t a = p_x < p_y ? p_x : p_y;
		const uint32_t b = p_x < p_y ? p_y : p_x;
		void *pair_data = tree.pairs[a].remove_link(b);
		tree.pairs[b].remove_link(a);
		if (unpair_callback) {
			unpair_callback(unpair_userdata, a, tree.infos[a].object, tree.infos[a].subindex, b, tree.infos[b].object, tree.infos[b].subindex, pair_data);
		}
	}

	void _break_all_pairs(uint32_t p_item) {
		while (tree.pairs[p_item].links.size()) {
			_break_pair(p_item, tree.pairs[p_item].links[0].item_id);
		}
	}

	// The full check also drops pairs that the tree masks or the pair test refuse.
	void _check_pairs(bool p_full) {
		if (changed_items.is_empty()) {
			return;
		}
		for (uint32_t i = 0; i < changed_items.size(); i++) {
			const uint32_t x = changed_items[i];
			const Box x_box = Box::from_bound(tree.pairs[x].pair_bound);

			// Leavers.
			uint32_t l = 0;
			while (l < tree.pairs[x].links.size()) {
				const uint32_t p = tree.pairs[x].links[l].item_id;
				bool leaves = !x_box.overlaps(tree.item_get_box(p));
				if (!leaves && p_full) {
					const BVHItemInfo<T> &info_x = tree.infos[x];
					const BVHItemInfo<T> &info_p = tree.infos[p];
					const bool masks_allow = (info_x.tree_mask & (1u << info_p.tree)) || (info_p.tree_mask & (1u << info_x.tree));
					leaves = !masks_allow || !PAIR_TEST::user_pair_check(info_x.object, info_p.object);
				}
				if (leaves) {
					// The list shrank: the same index holds the next link.
					_break_pair(x, p);
				} else {
					l++;
				}
			}

			// Enterers.
			tree.cull_hits.clear();
			for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
				if (tree.roots[t] != BVH_INVALID && (tree.infos[x].tree_mask & (1u << t))) {
					tree._cull_aabb_walk(tree.roots[t], x_box, 2147483647u);
				}
			}
			for (uint32_t h = 0; h < tree.cull_hits.size(); h++) {
				const uint32_t hit = tree.cull_hits[h];
				if (hit != x) {
					_pair_if_new(x, hit);
				}
			}
		}
		changed_items.clear();
		tick++;
	}

	// Copies the first min(maximum, hits) hits out.
	int32_t _fill_results(T **r_results, int32_t p_max_results, int32_t *r_subindices) const {
		const uint32_t hits = tree.cull_hits.size();
		const uint32_t n = p_max_results <= 0 ? 0 : (uint32_t(p_max_results) < hits ? uint32_t(p_max_results) : hits);
		for (uint32_t i = 0; i < n; i++) {
			const uint32_t item = tree.cull_hits[i];
			r_results[i] = tree.infos[item].object;
			if (r_subindices) {
				r_subindices[i] = tree.infos[item].subindex;
			}
		}
		return int32_t(n);
	}

	static uint32_t _max_hits(int32_t p_max_results) { return p_max_results < 0 ? 0 : uint32_t(p_max_results); }

public:
	void set_pair_callback(PairCallback p_callback, void *p_userdata) {
		Guard guard(*this);
		pair_callback = p_callback;
		pair_userdata = p_userdata;
	}
	void set_unpair_callback(UnpairCallback p_callback, void *p_userdata) {
		Guard guard(*this);
		unpair_callback = p_callback;
		unpair_userdata = p_userdata;
	}

	// Adds an item and reports its pairs before returning. Ids start at 0.
	uint32_t create(T *p_object, uint32_t p_tree, uint32_t p_tree_mask, const BOUNDS &p_bound, int32_t p_subindex) {
		Guard guard(*this);
		const uint32_t id = tree.item_create(p_object, p_bound, p_subindex, p_tree, p_tree_mask);
		_add_changed_item(id);
		_check_pairs(true);
		return id;
	}

	// Pairs of the moved item are examined at the next update().
	void move(uint32_t p_item, const BOUNDS &p_bound) {
		Guard guard(*this);
		if (tree.item_set_bounds(p_item, p_bound)) {
			_add_changed_item(p_item);
		}
	}

	void set_tree(uint32_t p_item, uint32_t p_tree, uint32_t p_tree_mask) {
		Guard guard(*this);
		if (tree.item_set_tree(p_item, p_tree, p_tree_mask)) {
			_add_changed_item(p_item);
			_check_pairs(true);
		}
	}

	// Reports the end of every pair of the item, then frees its id.
	void erase(uint32_t p_item) {
		Guard guard(*this);
		_break_all_pairs(p_item);
		_forget_changed_item(p_item);
		tree.item_remove(p_item);
		_check_pairs(true);
	}

	void update() {
		Guard guard(*this);
		tree.optimize_step();
		_check_pairs(false);
	}

	// Objects whose stored boxes overlap the bound (touching counts), from both trees.
	int32_t cull_aabb(const BOUNDS &p_bound, T **r_results, int32_t p_max_results, int32_t *r_subindices = nullptr) {
		Guard guard(*this);
		tree.cull_hits.clear();
		const Box query = Box::from_bound(p_bound);
		for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
			if (tree.roots[t] != BVH_INVALID) {
				tree._cull_aabb_walk(tree.roots[t], query, _max_hits(p_max_results));
			}
		}
		return _fill_results(r_results, p_max_results, r_subindices);
	}

	// Objects whose stored boxes the segment crosses, from both trees.
	int32_t cull_segment(const POINT &p_from, const POINT &p_to, T **r_results, int32_t p_max_results, int32_t *r_subindices = nullptr) {
		Guard guard(*this);
		tree.cull_hits.clear();
		for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
			if (tree.roots[t] != BVH_INVALID) {
				tree._cull_segment_walk(tree.roots[t], p_from, p_to, _max_hits(p_max_results));
			}
		}
		return _fill_results(r_results, p_max_results, r_subindices);
	}

	// Objects whose stored boxes contain the point (faces included), from both trees.
	int32_t cull_point(const POINT &p_point, T **r_results, int32_t p_max_results, int32_t *r_subindices = nullptr)
		requires(Tree::AXES == 3)
	{
		Guard guard(*this);
		tree.cull_hits.clear();
		for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
			if (tree.roots[t] != BVH_INVALID) {
				tree._cull_point_walk(tree.roots[t], p_point, _max_hits(p_max_results));
			}
		}
		return _fill_results(r_results, p_max_results, r_subindices);
	}

	// Read without the lock.
	T *item_get_object(uint32_t p_item) const { return tree.item_get_object(p_item); }
	int32_t item_get_subindex(uint32_t p_item) const { return tree.item_get_subindex(p_item); }
	uint32_t item_get_tree(uint32_t p_item) const { return tree.item_get_tree(p_item); }

	// Inspection, for tests and diagnostics; take no lock.
	const Tree &get_bvh_tree() const { return tree; }
	uint32_t get_tick() const { return tick; }
	uint32_t get_changed_item_count() const { return changed_items.size(); }

	PairedBVH() = default;
	PairedBVH(const PairedBVH &) = delete;
	PairedBVH &operator=(const PairedBVH &) = delete;
};
