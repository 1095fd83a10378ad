#include "core/math/bvh_tree.h"

#include "core/math/aabb.h"
#include "core/math/rect2.h"

#include "math_report_recorder.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

using Tree3 = BVH_Tree<int, AABB, Vector3>;
using Tree2 = BVH_Tree<int, Rect2, Vector2>;

// Walks every tree and checks the links, heights and boxes the operations
// must keep: parents point back, inner nodes have two children, heights are
// 1 + the taller child, node boxes hold their children's boxes, leaf node
// boxes hold their items' boxes, and every item's ref names its leaf slot.
// Pools must hold no nodes or leaves beyond the reachable ones.
// Trees assembled by hand may have empty leaves anywhere.
enum class EmptyLeaves {
	ROOT_ONLY,
	ANYWHERE,
};

template <typename TREE>
testing::AssertionResult tree_is_sound(const TREE &p_tree, EmptyLeaves p_empty = EmptyLeaves::ROOT_ONLY) {
	using Node = typename TREE::Node;
	uint32_t reached_nodes = 0;
	uint32_t reached_leaves = 0;
	std::set<uint32_t> seen_items;
	for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
		const uint32_t root = p_tree.roots[t];
		if (root == BVH_INVALID) {
			continue;
		}
		if (p_tree.nodes[root].parent != BVH_INVALID) {
			return testing::AssertionFailure() << "root " << root << " has a parent";
		}
		std::vector<uint32_t> stack = { root };
		while (!stack.empty()) {
			const uint32_t id = stack.back();
			stack.pop_back();
			reached_nodes++;
			const Node &node = p_tree.nodes[id];
			if (node.is_leaf()) {
				reached_leaves++;
				if (node.height != 0) {
					return testing::AssertionFailure() << "leaf node " << id << " has height " << node.height;
				}
				const auto &leaf = p_tree.leaves[node.get_leaf_id()];
				if (leaf.num_items == 0 && id != root && p_empty == EmptyLeaves::ROOT_ONLY) {
					return testing::AssertionFailure() << "empty leaf node " << id << " below a parent";
				}
				for (uint32_t s = 0; s < leaf.num_items; s++) {
					const uint32_t item = leaf.item_ids[s];
					if (!seen_items.insert(item).second) {
						return testing::AssertionFailure() << "item " << item << " is in two slots";
					}
					if (p_tree.refs[item].leaf_node != id || p_tree.refs[item].slot != s) {
						return testing::AssertionFailure() << "item " << item << " ref does not point at node " << id << " slot " << s;
					}
					if (p_tree.infos[item].tree != t) {
						return testing::AssertionFailure() << "item " << item << " sits in the wrong tree";
					}
					if (!node.box.contains(leaf.boxes[s])) {
						return testing::AssertionFailure() << "leaf node " << id << " box misses item " << item;
					}
				}
				continue;
			}
			if (node.num_children != 2) {
				return testing::AssertionFailure() << "inner node " << id << " has " << node.num_children << " children";
			}
			int32_t height = 0;
			for (int c = 0; c < 2; c++) {
				const Node &child = p_tree.nodes[node.children[c]];
				if (child.parent != id) {
					return testing::AssertionFailure() << "child " << node.children[c] << " does not point back at " << id;
				}
				if (!node.box.contains(child.box)) {
					return testing::AssertionFailure() << "node " << id << " box misses child " << node.children[c];
				}
				height = std::max(height, child.height);
				stack.push_back(node.children[c]);
			}
			if (node.height != height + 1) {
				return testing::AssertionFailure() << "node " << id << " height " << node.height << ", expected " << height + 1;
			}
		}
	}
	if (seen_items.size() != p_tree.item_count()) {
		return testing::AssertionFailure() << "reached " << seen_items.size() << " items of " << p_tree.item_count();
	}
	if (reached_nodes != p_tree.nodes.used_size()) {
		return testing::AssertionFailure() << "reached " << reached_nodes << " nodes, pool holds " << p_tree.nodes.used_size();
	}
	// Leaf 0 is reserved and never used.
	if (reached_leaves + 1 != p_tree.leaves.used_size()) {
		return testing::AssertionFailure() << "reached " << reached_leaves << " leaves, pool holds " << p_tree.leaves.used_size();
	}
	return testing::AssertionSuccess();
}

// Coordinates on a 1/64 grid keep the brute-force comparisons exact.
float grid(std::mt19937 &p_rng, float p_lo, float p_hi) {
	const int steps = int((p_hi - p_lo) * 64);
	return p_lo + float(std::uniform_int_distribution<int>(0, steps)(p_rng)) / 64.0f;
}

AABB random_bound(std::mt19937 &p_rng, AABB *) {
	return AABB(Vector3(grid(p_rng, -64, 64), grid(p_rng, -64, 64), grid(p_rng, -64, 64)),
			Vector3(grid(p_rng, 0, 8), grid(p_rng, 0, 8), grid(p_rng, 0, 8)));
}
Rect2 random_bound(std::mt19937 &p_rng, Rect2 *) {
	return Rect2(Vector2(grid(p_rng, -64, 64), grid(p_rng, -64, 64)), Vector2(grid(p_rng, 0, 8), grid(p_rng, 0, 8)));
}

template <typename TREE>
std::vector<uint32_t> sorted_hits(TREE &p_tree) {
	std::vector<uint32_t> hits(p_tree.cull_hits.begin(), p_tree.cull_hits.end());
	std::sort(hits.begin(), hits.end());
	return hits;
}

template <typename TREE>
struct TreeTraits;
template <>
struct TreeTraits<Tree3> {
	using Bound = AABB;
	using Point = Vector3;
};
template <>
struct TreeTraits<Tree2> {
	using Bound = Rect2;
	using Point = Vector2;
};

// Random items created, moved, retargeted and removed, with optimisation
// steps between rounds; after every round the structure is checked and box,
// segment and point queries are compared with a scan of every item.
template <typename TREE>
class BVHTreeRandomTest : public testing::Test {};
using TreeTypes = testing::Types<Tree3, Tree2>;
TYPED_TEST_SUITE(BVHTreeRandomTest, TreeTypes);

TYPED_TEST(BVHTreeRandomTest, QueriesMatchBruteForceThroughChurn) {
	using TREE = TypeParam;
	using Bound = typename TreeTraits<TREE>::Bound;
	using Point = typename TreeTraits<TREE>::Point;
	using Box = typename TREE::Box;
	constexpr int AXES = TREE::AXES;

	std::mt19937 rng(20261217);
	TREE tree;
	std::vector<uint32_t> alive;
	static int objects[4000];
	auto create = [&]() {
		const uint32_t slot = uint32_t(alive.size() % 4000);
		const uint32_t which = std::uniform_int_distribution<uint32_t>(0, 1)(rng);
		alive.push_back(tree.item_create(&objects[slot], random_bound(rng, (Bound *)nullptr), int32_t(slot), which, which ? 3 : 2));
	};
	for (int i = 0; i < 1500; i++) {
		create();
	}
	ASSERT_TRUE(tree_is_sound(tree));

	for (int round = 0; round < 12; round++) {
		for (int i = 0; i < 150; i++) {
			const uint32_t item = alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)];
			Bound bound = tree.item_get_bounds(item);
			if (i % 3 == 0) {
				bound = random_bound(rng, (Bound *)nullptr); // A jump across the world.
			} else {
				for (int a = 0; a < AXES; a++) {
					bound.position[a] += grid(rng, -1, 1);
				}
			}
			tree.item_set_bounds(item, bound);
		}
		for (int i = 0; i < 40; i++) {
			const size_t index = std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng);
			tree.item_remove(alive[index]);
			alive[index] = alive.back();
			alive.pop_back();
		}
		for (int i = 0; i < 30; i++) {
			create();
		}
		for (int i = 0; i < 10; i++) {
			const uint32_t item = alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)];
			const uint32_t to = 1 - tree.item_get_tree(item);
			tree.item_set_tree(item, to, to ? 3 : 2);
		}
		for (int i = 0; i < 20; i++) {
			tree.optimize_step();
		}
		ASSERT_TRUE(tree_is_sound(tree)) << "round " << round;

		for (int q = 0; q < 25; q++) {
			const Bound query_bound = random_bound(rng, (Bound *)nullptr);
			const Box query = Box::from_bound(query_bound);
			Point from;
			Point to;
			for (int a = 0; a < AXES; a++) {
				from[a] = grid(rng, -70, 70);
				to[a] = grid(rng, -70, 70);
			}

			std::vector<uint32_t> expect_box;
			std::vector<uint32_t> expect_segment;
			std::vector<uint32_t> expect_point;
			for (uint32_t item : alive) {
				const Box &b = tree.item_get_box(item);
				bool overlap = true;
				bool holds_point = true;
				for (int a = 0; a < AXES; a++) {
					overlap = overlap && b.min[a] <= -query.neg_max[a] && -b.neg_max[a] >= query.min[a];
					holds_point = holds_point && b.min[a] <= from[a] && from[a] <= -b.neg_max[a];
				}
				if (overlap) {
					expect_box.push_back(item);
				}
				if (holds_point) {
					expect_point.push_back(item);
				}
				if (tree.item_get_bounds(item).intersects_segment(from, to)) {
					expect_segment.push_back(item);
				}
			}
			std::sort(expect_box.begin(), expect_box.end());
			std::sort(expect_segment.begin(), expect_segment.end());
			std::sort(expect_point.begin(), expect_point.end());

			tree.cull_hits.clear();
			for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
				if (tree.roots[t] != BVH_INVALID) {
					tree._cull_aabb_walk(tree.roots[t], query, 0x7FFFFFFF);
				}
			}
			EXPECT_EQ(sorted_hits(tree), expect_box) << "box query " << q << " of round " << round;

			tree.cull_hits.clear();
			for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
				if (tree.roots[t] != BVH_INVALID) {
					tree._cull_segment_walk(tree.roots[t], from, to, 0x7FFFFFFF);
				}
			}
			EXPECT_EQ(sorted_hits(tree), expect_segment) << "segment query " << q << " of round " << round;

			if constexpr (AXES == 3) {
				tree.cull_hits.clear();
				for (uint32_t t = 0; t < BVH_NUM_TREES; t++) {
					if (tree.roots[t] != BVH_INVALID) {
						tree._cull_point_walk(tree.roots[t], from, 0x7FFFFFFF);
					}
				}
				EXPECT_EQ(sorted_hits(tree), expect_point) << "point query " << q << " of round " << round;
			}
		}
	}

	// Emptying the trees leaves only the two root leaf nodes.
	for (uint32_t item : alive) {
		tree.item_remove(item);
	}
	EXPECT_TRUE(tree_is_sound(tree));
	EXPECT_EQ(tree.nodes.used_size(), 2u);
	EXPECT_EQ(tree.refs.used_size(), 0u);
}

// ---------------------------------------------------------------------------

class BVHTreeTest : public MathReportTest {
protected:
	int objects[512] = {};
	Tree3 tree;

	// A unit cube at (p_x, p_y, p_z).
	static AABB cube(float p_x, float p_y = 0, float p_z = 0) { return AABB(Vector3(p_x, p_y, p_z), Vector3(1, 1, 1)); }
	uint32_t add(const AABB &p_bound, uint32_t p_tree = 0) {
		static uint32_t next = 0;
		return tree.item_create(&objects[next++ % 512], p_bound, 0, p_tree, p_tree ? 3 : 2);
	}
	const Tree3::Node &node(uint32_t p_id) const { return tree.nodes[p_id]; }
	const Tree3::Leaf &leaf_of(uint32_t p_node) const { return tree.leaves[tree.nodes[p_node].get_leaf_id()]; }
};

TEST_F(BVHTreeTest, FirstItemMakesRootLeafWithExpandedBox) {
	EXPECT_EQ(tree.roots[0], BVH_INVALID);
	EXPECT_EQ(tree.roots[1], BVH_INVALID);
	const uint32_t item = add(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	EXPECT_EQ(item, 0u);
	ASSERT_NE(tree.roots[0], BVH_INVALID);
	EXPECT_EQ(tree.roots[1], BVH_INVALID);
	const Tree3::Node &root = node(tree.roots[0]);
	EXPECT_TRUE(root.is_leaf());
	EXPECT_NE(root.get_leaf_id(), 0u); // Leaf 0 is reserved.
	EXPECT_EQ(root.box.to_bound(), AABB(Vector3(0.5f, 1.5f, 2.5f), Vector3(5, 6, 7)));
	// The item keeps its box without margin.
	EXPECT_EQ(tree.item_get_bounds(item), AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	EXPECT_TRUE(reports.empty());
}

// 128 cubes along x fill the root leaf; the 129th splits it around the
// centre of the root box on the longest axis (x).
TEST_F(BVHTreeTest, FullLeafSplitsAroundCentreOfLongestAxis) {
	for (int i = 0; i < 128; i++) {
		add(cube(float(i)));
	}
	const uint32_t root = tree.roots[0];
	ASSERT_TRUE(node(root).is_leaf());
	EXPECT_EQ(leaf_of(root).num_items, 128);
	// Root box x spans [-0.5, 128.5]: the centre is 64.
	const uint32_t newcomer = add(cube(200));
	ASSERT_FALSE(node(root).is_leaf());
	ASSERT_EQ(node(root).num_children, 2);
	EXPECT_EQ(node(root).height, 1);
	ASSERT_TRUE(tree_is_sound(tree));

	const uint32_t child_a = node(root).children[0];
	const uint32_t child_b = node(root).children[1];
	EXPECT_EQ(leaf_of(child_a).num_items + leaf_of(child_b).num_items, 129);
	for (uint32_t item = 0; item <= newcomer; item++) {
		const bool above_centre = tree.item_get_bounds(item).position.x > 64;
		EXPECT_EQ(tree.refs[item].leaf_node, above_centre ? child_b : child_a) << "item " << item;
	}
	// The old leaf went back to the pool, for the next leaf request.
	EXPECT_EQ(tree.leaves.free_count(), 1u);
}

TEST_F(BVHTreeTest, SplitOfIdenticalBoxesStillMakesTwoGroups) {
	for (int i = 0; i < 129; i++) {
		add(cube(3, 3, 3));
	}
	const uint32_t root = tree.roots[0];
	ASSERT_FALSE(node(root).is_leaf());
	ASSERT_TRUE(tree_is_sound(tree));
	// No candidate lies above the centre, so A's first entry (item 0) goes to B
	// and the new item, A's last entry, takes its place.
	const uint32_t child_b = node(root).children[1];
	ASSERT_EQ(leaf_of(child_b).num_items, 1);
	EXPECT_EQ(leaf_of(child_b).item_ids[0], 0u);
	EXPECT_EQ(tree.refs[128].leaf_node, node(root).children[0]);
	// The new item is added after the split, behind the other 127.
	EXPECT_EQ(tree.refs[128].slot, 127u);
}

TEST_F(BVHTreeTest, InsertionDescendsIntoNearerChildWithTiesToSecond) {
	for (int i = 0; i < 128; i++) {
		add(cube(float(i)));
	}
	add(cube(200));
	const uint32_t root = tree.roots[0];
	const uint32_t child_a = node(root).children[0];
	const uint32_t child_b = node(root).children[1];
	// Child A spans x [-0.5, 65.5] (centre 32.5), child B [64.5, 201.5] (centre 133);
	// both span [-0.5, 1.5] on y and z.
	ASSERT_EQ(node(child_a).box.to_bound().position.x, -0.5f);
	ASSERT_EQ(node(child_b).box.to_bound().get_end().x, 201.5f);
	struct Case {
		float centre_x;
		bool to_b;
	};
	const Case cases[] = {
		{ 82.75f, true }, // Equally near both: the second child.
		{ 82.5f, false },
		{ 83.0f, true },
	};
	for (const Case &c : cases) {
		const Tree3::Box box = Tree3::Box::from_bound(cube(c.centre_x - 0.5f));
		EXPECT_EQ(tree._logic_choose_item_add_node(root, box), c.to_b ? child_b : child_a) << c.centre_x;
	}
}

TEST_F(BVHTreeTest, RemovingLoneItemOfLeafPromotesSibling) {
	for (int i = 0; i < 129; i++) {
		add(cube(3, 3, 3));
	}
	const uint32_t root = tree.roots[0];
	const uint32_t child_a = node(root).children[0];
	const uint32_t child_b = node(root).children[1];
	ASSERT_EQ(leaf_of(child_b).num_items, 1);

	tree.item_remove(0); // The only item of child B.
	EXPECT_EQ(tree.roots[0], child_a);
	EXPECT_EQ(node(child_a).parent, BVH_INVALID);
	EXPECT_EQ(tree.nodes.used_size(), 1u);
	EXPECT_TRUE(tree_is_sound(tree));
	// The parent was freed first and the emptied node last, so the emptied node's id comes back first.
	uint32_t again;
	tree.nodes.request(again);
	EXPECT_EQ(again, child_b);
	tree.nodes.request(again);
	EXPECT_EQ(again, root);
}

TEST_F(BVHTreeTest, EmptiedRootLeafKeepsBoxUntilNextInsertion) {
	const uint32_t item = add(AABB(Vector3(10, 10, 10), Vector3(2, 2, 2)));
	const uint32_t root = tree.roots[0];
	const AABB old_box = node(root).box.to_bound();
	tree.item_remove(item);
	EXPECT_EQ(tree.roots[0], root);
	EXPECT_TRUE(node(root).is_leaf());
	EXPECT_EQ(leaf_of(root).num_items, 0);
	EXPECT_EQ(node(root).box.to_bound(), old_box);

	// The next item sets the box afresh instead of merging with the old one.
	add(AABB(Vector3(-5, -5, -5), Vector3(1, 1, 1)));
	EXPECT_EQ(node(root).box.to_bound(), AABB(Vector3(-5.5f, -5.5f, -5.5f), Vector3(2, 2, 2)));
}

TEST_F(BVHTreeTest, ItemIdsAreReusedLastFreedFirst) {
	for (int i = 0; i < 12; i++) {
		add(cube(float(i)));
	}
	tree.item_remove(5);
	tree.item_remove(9);
	EXPECT_EQ(add(cube(1)), 9u);
	EXPECT_EQ(add(cube(2)), 5u);
	EXPECT_EQ(add(cube(3)), 12u);
	EXPECT_TRUE(tree_is_sound(tree));
}

TEST_F(BVHTreeTest, RemovingEdgeItemDefersRefitToOptimizeStep) {
	const uint32_t inner = add(AABB(Vector3(0, 0, 0), Vector3(10, 10, 10)));
	const uint32_t middle = add(AABB(Vector3(4, 4, 4), Vector3(1, 1, 1)));
	const uint32_t edge = add(AABB(Vector3(0, 0, 0), Vector3(20, 10, 10)));
	(void)inner;
	const uint32_t root = tree.roots[0];
	const AABB full = node(root).box.to_bound();

	tree.item_remove(middle);
	EXPECT_EQ(leaf_of(root).dirty, 0);
	tree.item_remove(edge);
	EXPECT_NE(leaf_of(root).dirty, 0);
	EXPECT_EQ(node(root).box.to_bound(), full);

	tree.optimize_step();
	EXPECT_EQ(leaf_of(root).dirty, 0);
	EXPECT_EQ(node(root).box.to_bound(), AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(11, 11, 11)));
}

// The stored box carries a margin that shrinks with the item's pair count;
// moves that stay inside it, and shrink by less than the threshold, are ignored.
TEST_F(BVHTreeTest, SetBoundsMarginAndShrinkThreshold) {
	struct Case {
		int32_t num_pairs;
		float margin;
	};
	const Case cases[] = {
		{ 0, 0.1f },
		{ 3, 0.1f * (1.0f - 3.0f / 9.0f) },
		{ 9, 0.0f },
		{ 14, 0.0f },
	};
	for (const Case &c : cases) {
		Tree3 t;
		const uint32_t item = t.item_create(&objects[0], cube(0), 0, 1, 3);
		t.pairs[item].num_pairs = c.num_pairs;
		const AABB moved(Vector3(0.25f, 0, 0), Vector3(1, 1, 1));
		EXPECT_TRUE(t.item_set_bounds(item, moved)) << c.num_pairs;
		const AABB stored = t.item_get_bounds(item);
		EXPECT_TRUE(stored.is_equal_approx(moved.grow(c.margin))) << c.num_pairs << ": " << math_str(stored);
	}

	const uint32_t item = add(cube(0));
	ASSERT_TRUE(tree.item_set_bounds(item, AABB(Vector3(0.05f, 0, 0), Vector3(1, 1, 1))));
	// Back to the start: inside the stored box, the sizes shrink by 0.6 (below 0.66).
	EXPECT_FALSE(tree.item_set_bounds(item, cube(0)));
	EXPECT_TRUE(tree.item_get_bounds(item).is_equal_approx(AABB(Vector3(-0.05f, -0.1f, -0.1f), Vector3(1.2f, 1.2f, 1.2f))));
	// Shrinking by 0.7 in all is enough to store the new box.
	EXPECT_TRUE(tree.item_set_bounds(item, AABB(Vector3(0, 0, 0), Vector3(0.9f, 1, 1))));
	EXPECT_TRUE(tree.item_get_bounds(item).is_equal_approx(AABB(Vector3(-0.1f, -0.1f, -0.1f), Vector3(1.1f, 1.2f, 1.2f))));
	// Leaving the node box reinserts the item.
	EXPECT_TRUE(tree.item_set_bounds(item, cube(50)));
	EXPECT_TRUE(tree_is_sound(tree));
	EXPECT_TRUE(reports.empty());
}

TEST_F(BVHTreeTest, SetBoundsShrinkThresholdIn2D) {
	Tree2 t;
	const uint32_t item = t.item_create(&objects[0], Rect2(0, 0, 1, 1), 0, 1, 3);
	ASSERT_TRUE(t.item_set_bounds(item, Rect2(0.05f, 0, 1, 1)));
	// A shrink of 0.4 stays below the 2D threshold (0.44).
	EXPECT_FALSE(t.item_set_bounds(item, Rect2(0, 0, 1, 1)));
	// 0.5 does not.
	EXPECT_TRUE(t.item_set_bounds(item, Rect2(0, 0, 0.9f, 1)));
}

TEST_F(BVHTreeTest, SetTreeMovesItemOnlyWhenTreeOrMaskDiffers) {
	const uint32_t item = add(cube(0), 0);
	add(cube(2), 0);
	const uint32_t nodes_before = tree.nodes.used_size();

	EXPECT_FALSE(tree.item_set_tree(item, 0, 2));
	EXPECT_EQ(tree.roots[1], BVH_INVALID);
	EXPECT_EQ(tree.nodes.used_size(), nodes_before);

	// A new mask alone reinserts the item in the same tree.
	EXPECT_TRUE(tree.item_set_tree(item, 0, 3));
	EXPECT_EQ(tree.item_get_tree_mask(item), 3u);

	EXPECT_TRUE(tree.item_set_tree(item, 1, 3));
	ASSERT_NE(tree.roots[1], BVH_INVALID);
	EXPECT_EQ(tree.item_get_tree(item), 1u);
	EXPECT_EQ(tree.refs[item].leaf_node, tree.roots[1]);
	EXPECT_EQ(tree.item_get_bounds(item), cube(0));
	EXPECT_EQ(leaf_of(tree.roots[0]).num_items, 1);
	EXPECT_TRUE(tree_is_sound(tree));
}

// ---------------------------------------------------------------------------
// Rotations, on trees assembled by hand.

class BVHBalanceTest : public MathReportTest {
protected:
	Tree3 tree;
	float next_x = 0;

	uint32_t leaf() {
		uint32_t id;
		tree.nodes.request(id);
		uint32_t leaf_id;
		tree.leaves.request(leaf_id);
		tree.leaves[leaf_id].clear();
		Tree3::Node &n = tree.nodes[id];
		n.clear();
		n.set_leaf_id(leaf_id);
		// Distinct boxes, so that merges can be told apart.
		n.box = Tree3::Box::from_bound(AABB(Vector3(next_x, 0, 0), Vector3(1, 1, 1)));
		next_x += 2;
		return id;
	}
	uint32_t inner(uint32_t p_a, uint32_t p_b) {
		uint32_t id;
		tree.nodes.request(id);
		Tree3::Node &n = tree.nodes[id];
		n.clear();
		n.num_children = 2;
		n.children[0] = uint16_t(p_a);
		n.children[1] = uint16_t(p_b);
		tree.nodes[p_a].parent = id;
		tree.nodes[p_b].parent = id;
		tree._node_refit(id);
		return id;
	}
	// A subtree of the given height.
	uint32_t subtree(int p_height) {
		if (p_height == 0) {
			return leaf();
		}
		const uint32_t a = subtree(p_height - 1);
		return inner(a, leaf());
	}
	Tree3::Box merged(uint32_t p_a, uint32_t p_b) const {
		Tree3::Box box = tree.nodes[p_a].box;
		box.merge(tree.nodes[p_b].box);
		return box;
	}
};

TEST_F(BVHBalanceTest, RotatesOnlyWhenHeightsDifferByTwo) {
	struct Case {
		const char *name;
		int left; // Height of child B, or -1 when B is the inner subtree below.
		int right; // Height of child C, or -1 likewise.
		int grand0; // Heights of the children of the inner subtree.
		int grand1;
		int rises; // -1 no rotation; else which grandchild (0 or 1) moves up.
	};
	const Case cases[] = {
		{ "right taller by one", 0, -1, 0, 0, -1 },
		{ "left taller by one", -1, 0, 0, 0, -1 },
		{ "right taller, first grandchild taller", 0, -1, 1, 0, 0 },
		{ "right taller, second grandchild taller", 0, -1, 0, 1, 1 },
		{ "right taller, grandchildren equal", 0, -1, 1, 1, 1 },
		{ "left taller, first grandchild taller", -1, 0, 1, 0, 0 },
		{ "left taller, second grandchild taller", -1, 0, 0, 1, 1 },
		{ "left taller, grandchildren equal", -1, 0, 1, 1, 1 },
	};
	for (const Case &c : cases) {
		tree.nodes.reset();
		tree.leaves.reset();
		uint32_t reserved;
		tree.leaves.request(reserved);

		const uint32_t g0 = subtree(c.grand0);
		const uint32_t g1 = subtree(c.grand1);
		const uint32_t tall = inner(g0, g1);
		const uint32_t shorter = leaf();
		const uint32_t b = c.left < 0 ? tall : shorter;
		const uint32_t cc = c.left < 0 ? shorter : tall;
		const uint32_t a = inner(b, cc);
		tree.roots[0] = a;

		const uint32_t result = tree._logic_balance(a, 0);
		if (c.rises < 0) {
			EXPECT_EQ(result, a) << c.name;
			EXPECT_EQ(tree.roots[0], a) << c.name;
			continue;
		}
		const uint32_t up = c.rises == 0 ? g0 : g1;
		const uint32_t down = c.rises == 0 ? g1 : g0;
		const uint32_t other = c.left < 0 ? cc : b; // A's child that stays.
		EXPECT_EQ(result, tall) << c.name;
		EXPECT_EQ(tree.roots[0], tall) << c.name;
		EXPECT_EQ(tree.nodes[tall].parent, BVH_INVALID) << c.name;
		EXPECT_EQ(tree.nodes[a].parent, tall) << c.name;
		EXPECT_EQ(tree.nodes[down].parent, a) << c.name;
		EXPECT_EQ(tree.nodes[up].parent, tall) << c.name;
		if (c.left < 0) {
			// B rose: B = (up, A), A = (down, C).
			EXPECT_EQ(tree.nodes[tall].children[0], up) << c.name;
			EXPECT_EQ(tree.nodes[tall].children[1], a) << c.name;
			EXPECT_EQ(tree.nodes[a].children[0], down) << c.name;
			EXPECT_EQ(tree.nodes[a].children[1], other) << c.name;
		} else {
			// C rose: C = (A, up), A = (B, down).
			EXPECT_EQ(tree.nodes[tall].children[0], a) << c.name;
			EXPECT_EQ(tree.nodes[tall].children[1], up) << c.name;
			EXPECT_EQ(tree.nodes[a].children[0], other) << c.name;
			EXPECT_EQ(tree.nodes[a].children[1], down) << c.name;
		}
		const Tree3::Box a_box = merged(other, down);
		EXPECT_EQ(tree.nodes[a].box.to_bound(), a_box.to_bound()) << c.name;
		EXPECT_EQ(tree.nodes[tall].box.to_bound(), merged(a, up).to_bound()) << c.name;
		EXPECT_TRUE(tree_is_sound(tree, EmptyLeaves::ANYWHERE)) << c.name;
	}
}

TEST_F(BVHBalanceTest, RotationUnderParentRelinksParent) {
	const uint32_t g0 = subtree(1);
	const uint32_t g1 = subtree(0);
	const uint32_t tall = inner(g0, g1);
	const uint32_t a = inner(leaf(), tall);
	const uint32_t top = inner(leaf(), a);
	tree.roots[0] = top;
	EXPECT_EQ(tree._logic_balance(a, 0), tall);
	EXPECT_EQ(tree.nodes[top].children[1], tall);
	EXPECT_EQ(tree.nodes[tall].parent, top);
	EXPECT_EQ(tree.roots[0], top);
	tree._node_refit(top);
	EXPECT_TRUE(tree_is_sound(tree, EmptyLeaves::ANYWHERE));
}

TEST_F(BVHBalanceTest, OneChildNodeWarnsOncePerTree) {
	// An inner node holding one leaf node, made by hand in a tree.
	auto one_child = [](Tree3 &r_tree, uint32_t &r_only) {
		r_tree.nodes.request(r_only);
		uint32_t leaf_id;
		r_tree.leaves.request(leaf_id);
		r_tree.leaves[leaf_id].clear();
		r_tree.nodes[r_only].clear();
		r_tree.nodes[r_only].set_leaf_id(leaf_id);
		uint32_t parent;
		r_tree.nodes.request(parent);
		r_tree.nodes[parent].clear();
		r_tree.nodes[parent].num_children = 1;
		r_tree.nodes[parent].children[0] = uint16_t(r_only);
		r_tree.nodes[r_only].parent = parent;
		return parent;
	};
	const Tree3::Box box = Tree3::Box::from_bound(AABB(Vector3(), Vector3(1, 1, 1)));

	uint32_t only;
	const uint32_t parent = one_child(tree, only);
	EXPECT_EQ(tree._logic_choose_item_add_node(parent, box), only);
	EXPECT_EQ(tree._logic_choose_item_add_node(parent, box), only);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "_logic_choose_item_add_node");
	EXPECT_EQ(reports[0].message, "BVH::recursive_choose_item_add_node, node with 1 child, recovering");
	EXPECT_EQ(reports[0].type, ERR_HANDLER_WARNING);

	Tree3 other;
	uint32_t other_only;
	const uint32_t other_parent = one_child(other, other_only);
	EXPECT_EQ(other._logic_choose_item_add_node(other_parent, box), other_only);
	EXPECT_EQ(reports.size(), 2u) << "each tree warns once";
}

TEST_F(BVHBalanceTest, BalanceOfNodeWithoutTwoChildrenIsFatal) {
	const uint32_t deep = subtree(2);
	tree.nodes[deep].num_children = 1;
	EXPECT_DEATH(tree._logic_balance(deep, 0), "FATAL: Condition \"A->num_children != 2\" is true.");
}

TEST_F(BVHBalanceTest, FullLeafRequestReports) {
	Tree3::Leaf &full = tree.leaves[0];
	full.num_items = BVH_MAX_ITEMS;
	EXPECT_EQ(full.request_item(), 0u);
	EXPECT_EQ(full.num_items, BVH_MAX_ITEMS);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "request_item");
	EXPECT_EQ(reports[0].error, "Method/function failed. Returning: 0");
	EXPECT_EQ(reports[0].message, "BVH request_item error.");
}

// ---------------------------------------------------------------------------

TEST(BVHTraversalStackTest, MovesToHeapPastLocalRoomAndKeepsOrder) {
	TraversalStack<uint32_t> stack(0);
	for (uint32_t i = 1; i < 127; i++) {
		stack.push(i);
	}
	EXPECT_EQ(stack.get_depth(), 127u);
	EXPECT_FALSE(stack.is_on_heap());
	stack.push(127);
	EXPECT_TRUE(stack.is_on_heap());
	EXPECT_EQ(stack.get_capacity(), 256u);
	for (uint32_t i = 128; i < 300; i++) {
		stack.push(i);
	}
	EXPECT_EQ(stack.get_capacity(), 512u);
	for (uint32_t i = 300; i-- > 0;) {
		ASSERT_EQ(stack.pop(), i);
	}
	EXPECT_TRUE(stack.is_empty());
}

TEST(BVHBoxTest, ContainsAndOverlapIncludeTouchingFaces) {
	using Box = BVHBox<AABB, Vector3>;
	const Box unit = Box::from_bound(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	struct Case {
		AABB other;
		bool contains;
		bool overlaps;
	};
	const Case cases[] = {
		{ AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), true, true },
		{ AABB(Vector3(0.25f, 0.25f, 0.25f), Vector3(0.5f, 0.5f, 0.5f)), true, true },
		{ AABB(Vector3(1, 0, 0), Vector3(1, 1, 1)), false, true }, // Touching face.
		{ AABB(Vector3(1, 1, 1), Vector3(0, 0, 0)), true, true }, // Corner point.
		{ AABB(Vector3(1.01f, 0, 0), Vector3(1, 1, 1)), false, false },
		{ AABB(Vector3(-1, -1, -1), Vector3(3, 3, 3)), false, true },
		{ AABB(Vector3(0, 0, 2), Vector3(1, 1, 1)), false, false },
	};
	for (const Case &c : cases) {
		const Box other = Box::from_bound(c.other);
		EXPECT_EQ(unit.contains(other), c.contains) << math_str(c.other);
		EXPECT_EQ(unit.overlaps(other), c.overlaps) << math_str(c.other);
		EXPECT_EQ(other.overlaps(unit), c.overlaps) << math_str(c.other);
	}

	Box empty;
	empty.set_to_empty();
	Box merged = empty;
	merged.merge(unit);
	EXPECT_EQ(merged.to_bound(), unit.to_bound());
	EXPECT_FALSE(empty.overlaps(unit));
}

} // namespace
