#include "core/math/paired_bvh.h"

#include "core/math/aabb.h"
#include "core/math/rect2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// A collision object with the physics engines' pairing rule: two objects
// pair when the layer of either shares a bit with the mask of the other.
struct Body {
	uint32_t layer = 1;
	uint32_t mask = 1;
};

struct LayerPairTest {
	static bool user_pair_check(const Body *p_a, const Body *p_b) {
		return (p_a->layer & p_b->mask) || (p_b->layer & p_a->mask);
	}
};

using Broad3 = PairedBVH<Body, AABB, Vector3, LayerPairTest>;
using Broad2 = PairedBVH<Body, Rect2, Vector2, LayerPairTest>;

// The tree and mask of static and of moving objects in the physics engines.
constexpr uint32_t STATIC_TREE = 0;
constexpr uint32_t STATIC_MASK = 2;
constexpr uint32_t DYNAMIC_TREE = 1;
constexpr uint32_t DYNAMIC_MASK = 3;

struct PairEvent {
	bool pair;
	uint32_t a;
	uint32_t b;
	Body *object_a;
	Body *object_b;
	int32_t subindex_a;
	int32_t subindex_b;
	void *pair_data;
	uint32_t items_alive; // Items in the tree when the callback ran.
};

// Records every callback and keeps the live pairs with their data. The pair
// callback hands out a fresh tag per pair so that the unpair data can be traced.
template <typename BROAD>
struct Recorder {
	BROAD *broad = nullptr;
	std::vector<PairEvent> events;
	std::map<std::pair<uint32_t, uint32_t>, void *> live;
	intptr_t next_tag = 1;

	static void *on_pair(void *p_self, uint32_t p_a, Body *p_obj_a, int32_t p_sub_a, uint32_t p_b, Body *p_obj_b, int32_t p_sub_b) {
		Recorder *self = static_cast<Recorder *>(p_self);
		void *tag = reinterpret_cast<void *>(self->next_tag++);
		self->events.push_back({ true, p_a, p_b, p_obj_a, p_obj_b, p_sub_a, p_sub_b, tag, self->broad->get_bvh_tree().item_count() });
		EXPECT_TRUE(self->live.emplace(std::make_pair(p_a, p_b), tag).second) << "pair reported twice";
		return tag;
	}
	static void on_unpair(void *p_self, uint32_t p_a, Body *p_obj_a, int32_t p_sub_a, uint32_t p_b, Body *p_obj_b, int32_t p_sub_b, void *p_data) {
		Recorder *self = static_cast<Recorder *>(p_self);
		self->events.push_back({ false, p_a, p_b, p_obj_a, p_obj_b, p_sub_a, p_sub_b, p_data, self->broad->get_bvh_tree().item_count() });
		auto it = self->live.find(std::make_pair(p_a, p_b));
		if (it == self->live.end()) {
			ADD_FAILURE() << "unpair of a pair never reported: " << p_a << ", " << p_b;
			return;
		}
		EXPECT_EQ(it->second, p_data) << "unpair data differs from what the pair callback returned";
		self->live.erase(it);
	}

	void attach(BROAD &p_broad) {
		broad = &p_broad;
		p_broad.set_pair_callback(on_pair, this);
		p_broad.set_unpair_callback(on_unpair, this);
	}
};

class PairedBVHTest : public testing::Test {
protected:
	Broad3 broad;
	Recorder<Broad3> recorder;
	Body bodies[8];

	void SetUp() override { recorder.attach(broad); }

	static AABB cube(float p_x, float p_y = 0, float p_z = 0) { return AABB(Vector3(p_x, p_y, p_z), Vector3(1, 1, 1)); }
	uint32_t dynamic(int p_body, const AABB &p_bound, int32_t p_subindex = 0) {
		return broad.create(&bodies[p_body], DYNAMIC_TREE, DYNAMIC_MASK, p_bound, p_subindex);
	}
	uint32_t fixed(int p_body, const AABB &p_bound) {
		return broad.create(&bodies[p_body], STATIC_TREE, STATIC_MASK, p_bound, 0);
	}
	bool paired(uint32_t p_a, uint32_t p_b) const {
		return recorder.live.count(std::make_pair(std::min(p_a, p_b), std::max(p_a, p_b))) > 0;
	}
};

TEST_F(PairedBVHTest, OverlappingCreateReportsPairInsideSecondCreate) {
	const uint32_t first = dynamic(0, cube(0), 7);
	EXPECT_EQ(first, 0u);
	EXPECT_TRUE(recorder.events.empty());
	const uint32_t second = dynamic(1, cube(0.5f), 9);
	EXPECT_EQ(second, 1u);
	ASSERT_EQ(recorder.events.size(), 1u);
	const PairEvent &e = recorder.events[0];
	EXPECT_TRUE(e.pair);
	EXPECT_EQ(e.a, first);
	EXPECT_EQ(e.b, second);
	EXPECT_EQ(e.object_a, &bodies[0]);
	EXPECT_EQ(e.object_b, &bodies[1]);
	EXPECT_EQ(e.subindex_a, 7);
	EXPECT_EQ(e.subindex_b, 9);
	EXPECT_EQ(e.items_alive, 2u);
	// Both sides hold one link with the same data.
	const auto &tree = broad.get_bvh_tree();
	ASSERT_EQ(tree.pairs[first].links.size(), 1u);
	ASSERT_EQ(tree.pairs[second].links.size(), 1u);
	EXPECT_EQ(tree.pairs[first].links[0].pair_data, e.pair_data);
	EXPECT_EQ(tree.pairs[second].links[0].pair_data, e.pair_data);
	EXPECT_EQ(tree.pairs[first].num_pairs, 1);
}

TEST_F(PairedBVHTest, ItemsOfOneObjectNeverPair) {
	dynamic(0, cube(0), 0);
	dynamic(0, cube(0), 1);
	dynamic(0, cube(0.5f), 2);
	EXPECT_TRUE(recorder.events.empty());
}

TEST_F(PairedBVHTest, PairTestRefusesAndFullCheckDropsRefusedPairs) {
	bodies[1].layer = 2;
	bodies[1].mask = 2;
	dynamic(0, cube(0));
	const uint32_t refused = dynamic(1, cube(0));
	EXPECT_TRUE(recorder.events.empty());

	bodies[1].mask = 1; // Now the mask of one meets the layer of the other.
	const uint32_t accepted = dynamic(2, cube(0));
	broad.set_tree(refused, DYNAMIC_TREE, 2); // A full check of the item.
	EXPECT_TRUE(paired(0, refused));
	EXPECT_TRUE(paired(0, accepted));

	// Without the full check a refused pair stays; with it, it goes.
	bodies[1].mask = 2;
	broad.move(refused, cube(0.25f));
	broad.update();
	EXPECT_TRUE(paired(0, refused));
	broad.set_tree(refused, DYNAMIC_TREE, DYNAMIC_MASK);
	EXPECT_FALSE(paired(0, refused));
	EXPECT_TRUE(paired(0, accepted));
}

// Static items (tree 0, mask 2) look only into the dynamic tree; dynamic
// items (tree 1, mask 3) look into both.
TEST_F(PairedBVHTest, StaticItemsPairOnlyWithDynamicOnes) {
	const uint32_t wall = fixed(0, cube(0));
	const uint32_t floor = fixed(1, cube(5));
	broad.move(floor, cube(0.5f));
	broad.update();
	EXPECT_TRUE(recorder.events.empty());

	const uint32_t ball = dynamic(2, cube(0.25f));
	EXPECT_TRUE(paired(wall, ball));
	EXPECT_TRUE(paired(floor, ball));
	const uint32_t crate = dynamic(3, cube(0.75f));
	EXPECT_TRUE(paired(ball, crate));
	EXPECT_TRUE(paired(wall, crate));
	EXPECT_FALSE(paired(wall, floor));
	EXPECT_EQ(recorder.live.size(), 5u);
}

TEST_F(PairedBVHTest, MovingApartUnpairsAtNextUpdateWithPairData) {
	const uint32_t a = dynamic(0, cube(0));
	const uint32_t b = dynamic(1, cube(0.5f));
	ASSERT_EQ(recorder.events.size(), 1u);
	void *data = recorder.events[0].pair_data;

	broad.move(b, cube(10));
	EXPECT_EQ(recorder.events.size(), 1u) << "pairs are examined at update";
	EXPECT_EQ(broad.get_changed_item_count(), 1u);
	broad.update();
	ASSERT_EQ(recorder.events.size(), 2u);
	const PairEvent &e = recorder.events[1];
	EXPECT_FALSE(e.pair);
	EXPECT_EQ(e.a, a);
	EXPECT_EQ(e.b, b);
	EXPECT_EQ(e.pair_data, data);
	EXPECT_EQ(broad.get_bvh_tree().pairs[a].num_pairs, 0);

	// And back: paired again at the following update.
	broad.move(b, cube(0.5f));
	broad.update();
	EXPECT_TRUE(paired(a, b));
}

TEST_F(PairedBVHTest, TouchingBoxesPair) {
	const uint32_t a = dynamic(0, cube(0));
	const uint32_t b = dynamic(1, cube(1)); // Shares a face with a.
	const uint32_t c = dynamic(2, cube(1, 1, 1)); // Shares a corner with a, an edge with b.
	const uint32_t d = dynamic(3, cube(2.5f));
	EXPECT_TRUE(paired(a, b));
	EXPECT_TRUE(paired(a, c));
	EXPECT_TRUE(paired(b, c));
	EXPECT_FALSE(paired(b, d));
	EXPECT_EQ(recorder.live.size(), 3u);
}

TEST_F(PairedBVHTest, SmallMovesDoNotFlipPairs) {
	const uint32_t a = dynamic(0, cube(0));
	const uint32_t b = dynamic(1, cube(1.05f));
	EXPECT_FALSE(paired(a, b));
	broad.move(a, cube(0.02f)); // The margin of the stored box reaches b.
	broad.update();
	EXPECT_TRUE(paired(a, b));
	broad.move(a, cube(0));
	broad.update();
	EXPECT_TRUE(paired(a, b)) << "the stored box still holds the item, nothing changed";
	EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(PairedBVHTest, EraseUnpairsEveryPartnerBeforeFreeingId) {
	const uint32_t hub = dynamic(0, cube(0));
	dynamic(1, cube(0.5f));
	dynamic(2, cube(-0.5f));
	dynamic(3, cube(0, 0.5f));
	const uint32_t away = dynamic(4, cube(20));
	ASSERT_EQ(recorder.live.size(), 6u);

	const size_t before = recorder.events.size();
	broad.erase(hub);
	std::set<uint32_t> partners;
	for (size_t i = before; i < recorder.events.size(); i++) {
		const PairEvent &e = recorder.events[i];
		EXPECT_FALSE(e.pair);
		EXPECT_EQ(e.items_alive, 5u) << "the erased item is still in the tree";
		EXPECT_EQ(e.a, hub);
		partners.insert(e.b);
	}
	EXPECT_EQ(partners, (std::set<uint32_t>{ 1, 2, 3 }));
	EXPECT_EQ(recorder.live.size(), 3u);

	// The id comes back and pairs like a new item, even within the tick.
	broad.move(away, cube(30));
	const uint32_t reused = dynamic(5, cube(30));
	EXPECT_EQ(reused, hub);
	EXPECT_TRUE(paired(reused, away));
	broad.update();
	EXPECT_TRUE(paired(reused, away));
}

TEST_F(PairedBVHTest, ErasedAndReusedIdIsListedAgain) {
	const uint32_t a = dynamic(0, cube(0));
	const uint32_t b = dynamic(1, cube(20));
	broad.move(a, cube(5));
	EXPECT_EQ(broad.get_changed_item_count(), 1u);
	broad.erase(a); // Also runs the pair check, emptying the list.
	EXPECT_EQ(broad.get_changed_item_count(), 0u);
	const uint32_t again = dynamic(2, cube(20.5f));
	ASSERT_EQ(again, a);
	EXPECT_TRUE(paired(again, b));
	broad.move(again, cube(40));
	EXPECT_EQ(broad.get_changed_item_count(), 1u);
	broad.update();
	EXPECT_FALSE(paired(again, b));
}

TEST_F(PairedBVHTest, TickAdvancesOnlyWhenCheckHadWork) {
	const uint32_t a = dynamic(0, cube(0));
	const uint32_t tick = broad.get_tick();
	broad.update();
	EXPECT_EQ(broad.get_tick(), tick);
	broad.move(a, cube(0)); // Inside the stored box: not listed.
	broad.update();
	EXPECT_EQ(broad.get_tick(), tick);
	broad.move(a, cube(3));
	broad.move(a, cube(6));
	EXPECT_EQ(broad.get_changed_item_count(), 1u) << "listed once per tick";
	broad.update();
	EXPECT_EQ(broad.get_tick(), tick + 1);
}

TEST_F(PairedBVHTest, QueriesRespectMaximumAndFillSubindices) {
	for (int i = 0; i < 5; i++) {
		broad.create(&bodies[i], i % 2 ? DYNAMIC_TREE : STATIC_TREE, i % 2 ? DYNAMIC_MASK : STATIC_MASK, cube(float(i) * 2), 10 + i);
	}
	Body *results[8] = {};
	int32_t subindices[8] = {};
	const AABB all(Vector3(-1, -1, -1), Vector3(20, 3, 3));

	EXPECT_EQ(broad.cull_aabb(all, results, 0), 0);
	EXPECT_EQ(broad.cull_aabb(all, results, 3, subindices), 3);
	EXPECT_EQ(broad.cull_aabb(all, results, 8, subindices), 5);
	// Tree 0 first, then tree 1.
	std::set<int32_t> seen;
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(results[i], &bodies[subindices[i] - 10]);
		EXPECT_EQ(subindices[i] % 2, i < 3 ? 0 : 1) << i;
		seen.insert(subindices[i]);
	}
	EXPECT_EQ(seen.size(), 5u);

	// A point on a face hits; one just outside misses.
	EXPECT_EQ(broad.cull_point(Vector3(3, 0.5f, 0.5f), results, 8, subindices), 1);
	EXPECT_EQ(subindices[0], 11);
	EXPECT_EQ(broad.cull_point(Vector3(3.01f, 0.5f, 0.5f), results, 8), 0);
	EXPECT_EQ(broad.cull_point(Vector3(4, 1, 1), results, 8), 1);

	EXPECT_EQ(broad.cull_segment(Vector3(-5, 0.5f, 0.5f), Vector3(4.5f, 0.5f, 0.5f), results, 8, subindices), 3);
	EXPECT_EQ(broad.cull_segment(Vector3(-5, 0.5f, 0.5f), Vector3(4.5f, 0.5f, 0.5f), results, 2), 2);
	EXPECT_EQ(broad.cull_segment(Vector3(-5, 5, 0.5f), Vector3(4.5f, 5, 0.5f), results, 8), 0);
}

TEST(PairedBVH2DTest, PairsAndQueriesIn2D) {
	Broad2 broad;
	Recorder<Broad2> recorder;
	recorder.attach(broad);
	Body bodies[3];
	const uint32_t a = broad.create(&bodies[0], DYNAMIC_TREE, DYNAMIC_MASK, Rect2(0, 0, 2, 2), 0);
	const uint32_t b = broad.create(&bodies[1], STATIC_TREE, STATIC_MASK, Rect2(2, 0, 2, 2), 1);
	broad.create(&bodies[2], STATIC_TREE, STATIC_MASK, Rect2(10, 10, 1, 1), 2);
	EXPECT_EQ(recorder.live.size(), 1u);
	EXPECT_EQ(recorder.live.count({ a, b }), 1u);

	Body *results[4];
	int32_t subindices[4];
	EXPECT_EQ(broad.cull_segment(Vector2(-1, 1), Vector2(12, 1), results, 4, subindices), 2);
	EXPECT_EQ(broad.cull_aabb(Rect2(9, 9, 1, 1), results, 4, subindices), 1);
	EXPECT_EQ(results[0], &bodies[2]);

	broad.move(a, Rect2(-10, 0, 2, 2));
	broad.update();
	EXPECT_TRUE(recorder.live.empty());
}

// Random creates, moves, retargets and erases under the physics engines'
// conventions. After every update the live pairs (as the callbacks reported
// them, and as the links hold them) must be exactly the overlapping stored
// boxes of different objects that are not both static.
TEST(PairedBVHRandomTest, PairsMatchBruteForceThroughChurn) {
	Broad3 broad;
	Recorder<Broad3> recorder;
	recorder.attach(broad);
	std::mt19937 rng(77);
	auto grid = [&rng](float p_lo, float p_hi) {
		return p_lo + float(std::uniform_int_distribution<int>(0, int((p_hi - p_lo) * 64))(rng)) / 64.0f;
	};
	auto random_bound = [&grid]() {
		return AABB(Vector3(grid(-20, 20), grid(-20, 20), grid(-20, 20)), Vector3(grid(0, 4), grid(0, 4), grid(0, 4)));
	};
	static Body bodies[300];
	std::vector<uint32_t> alive;
	auto create = [&]() {
		const bool is_static = std::uniform_int_distribution<int>(0, 3)(rng) == 0;
		// Some objects own two items.
		Body *body = &bodies[std::uniform_int_distribution<int>(0, 299)(rng)];
		alive.push_back(broad.create(body, is_static ? STATIC_TREE : DYNAMIC_TREE, is_static ? STATIC_MASK : DYNAMIC_MASK, random_bound(), 0));
	};
	auto check = [&](int p_round) {
		const auto &tree = broad.get_bvh_tree();
		std::set<std::pair<uint32_t, uint32_t>> expected;
		for (size_t i = 0; i < alive.size(); i++) {
			for (size_t j = i + 1; j < alive.size(); j++) {
				const uint32_t a = std::min(alive[i], alive[j]);
				const uint32_t b = std::max(alive[i], alive[j]);
				if (tree.item_get_object(a) == tree.item_get_object(b)) {
					continue;
				}
				if (tree.item_get_tree(a) == STATIC_TREE && tree.item_get_tree(b) == STATIC_TREE) {
					continue;
				}
				const auto &box_a = tree.item_get_box(a);
				const auto &box_b = tree.item_get_box(b);
				bool overlap = true;
				for (int k = 0; k < 3; k++) {
					overlap = overlap && box_a.min[k] <= -box_b.neg_max[k] && -box_a.neg_max[k] >= box_b.min[k];
				}
				if (overlap) {
					expected.insert({ a, b });
				}
			}
		}
		std::set<std::pair<uint32_t, uint32_t>> reported;
		for (const auto &entry : recorder.live) {
			reported.insert(entry.first);
		}
		std::set<std::pair<uint32_t, uint32_t>> linked;
		for (uint32_t item : alive) {
			const auto &pairs = tree.pairs[item];
			ASSERT_EQ(int32_t(pairs.links.size()), pairs.num_pairs);
			for (const BVHPairLink &link : pairs.links) {
				linked.insert({ std::min(item, link.item_id), std::max(item, link.item_id) });
			}
		}
		ASSERT_EQ(reported, expected) << "round " << p_round;
		ASSERT_EQ(linked, expected) << "round " << p_round;
	};

	for (int i = 0; i < 400; i++) {
		create();
	}
	check(-1);
	for (int round = 0; round < 25; round++) {
		for (int i = 0; i < 60; i++) {
			const uint32_t item = alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)];
			AABB bound = broad.get_bvh_tree().item_get_bounds(item);
			if (i % 4 == 0) {
				bound = random_bound();
			} else {
				bound.position += Vector3(grid(-0.5f, 0.5f), grid(-0.5f, 0.5f), grid(-0.5f, 0.5f));
				bound.size = Vector3(grid(0, 4), grid(0, 4), grid(0, 4));
			}
			broad.move(item, bound);
		}
		for (int i = 0; i < 5; i++) {
			const size_t index = std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng);
			broad.erase(alive[index]);
			alive[index] = alive.back();
			alive.pop_back();
		}
		for (int i = 0; i < 5; i++) {
			create();
		}
		for (int i = 0; i < 3; i++) {
			const uint32_t item = alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)];
			const bool to_static = broad.item_get_tree(item) == DYNAMIC_TREE;
			broad.set_tree(item, to_static ? STATIC_TREE : DYNAMIC_TREE, to_static ? STATIC_MASK : DYNAMIC_MASK);
		}
		broad.update();
		check(round);
	}
}

} // namespace
