#include "core/math/dynamic_bvh.h"

#include "core/math/basis.h"

#include "math_report_recorder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Leaf payloads are small integers smuggled through the user pointer.
void *tag(intptr_t p_index) {
	return reinterpret_cast<void *>(p_index + 1);
}
intptr_t untag(void *p_data) {
	return reinterpret_cast<intptr_t>(p_data) - 1;
}

// A visitor gathering every leaf it is shown; sorted so that results compare as sets.
struct Collector {
	std::vector<intptr_t> *found;
	bool operator()(void *p_data) const {
		found->push_back(untag(p_data));
		return false;
	}
};

std::vector<intptr_t> sorted(std::vector<intptr_t> p_values) {
	std::sort(p_values.begin(), p_values.end());
	return p_values;
}

std::vector<intptr_t> aabb_hits(const DynamicBVH &p_tree, const AABB &p_box) {
	std::vector<intptr_t> found;
	p_tree.aabb_query(p_box, Collector{ &found });
	return sorted(found);
}

std::vector<intptr_t> ray_hits(const DynamicBVH &p_tree, const Vector3 &p_from, const Vector3 &p_to) {
	std::vector<intptr_t> found;
	p_tree.ray_query(p_from, p_to, Collector{ &found });
	return sorted(found);
}

std::vector<intptr_t> convex_hits(const DynamicBVH &p_tree, const std::vector<Plane> &p_planes, const std::vector<Vector3> &p_points) {
	std::vector<intptr_t> found;
	p_tree.convex_query(p_planes.data(), int(p_planes.size()), p_points.data(), int(p_points.size()), Collector{ &found });
	return sorted(found);
}

// Touching faces count, as in the tree.
bool boxes_touch(const AABB &p_a, const AABB &p_b) {
	const Vector3 a_end = p_a.get_end();
	const Vector3 b_end = p_b.get_end();
	for (int k = 0; k < 3; k++) {
		if (b_end[k] < p_a.position[k] || p_b.position[k] > a_end[k]) {
			return false;
		}
	}
	return true;
}

// The convex test written out over all eight corners: a plane with every
// corner over it, or an axis with every point beyond the box, separates.
bool box_may_meet_convex(const AABB &p_box, const std::vector<Plane> &p_planes, const std::vector<Vector3> &p_points) {
	for (const Plane &plane : p_planes) {
		bool all_over = true;
		for (int c = 0; c < 8; c++) {
			if (!plane.is_point_over(p_box.get_endpoint(c))) {
				all_over = false;
			}
		}
		if (all_over) {
			return false;
		}
	}
	const Vector3 end = p_box.get_end();
	for (int k = 0; k < 3; k++) {
		bool all_above = true;
		bool all_below = true;
		for (const Vector3 &p : p_points) {
			all_above = all_above && p[k] > end[k];
			all_below = all_below && p[k] < p_box.position[k];
		}
		if (all_above || all_below) {
			return false;
		}
	}
	return true;
}

// A rotated box as a convex volume: six outward planes and eight corners.
void make_oriented_box(const Vector3 &p_center, const Vector3 &p_half, const Basis &p_rotation, std::vector<Plane> &r_planes, std::vector<Vector3> &r_points) {
	r_planes.clear();
	r_points.clear();
	for (int k = 0; k < 3; k++) {
		Vector3 axis;
		axis[k] = 1;
		const Vector3 n = p_rotation.xform(axis);
		r_planes.push_back(Plane(n, p_center + n * p_half[k]));
		r_planes.push_back(Plane(-n, p_center - n * p_half[k]));
	}
	for (int c = 0; c < 8; c++) {
		const Vector3 local((c & 4) ? p_half.x : -p_half.x, (c & 2) ? p_half.y : -p_half.y, (c & 1) ? p_half.z : -p_half.z);
		r_points.push_back(p_center + p_rotation.xform(local));
	}
}

// Keeps the same boxes in the tree and in a flat list and checks every
// query against a scan of the list.
class DynamicBVHTest : public MathReportTest {
protected:
	DynamicBVH tree;
	std::vector<AABB> boxes;
	std::vector<DynamicBVH::ID> ids;
	std::vector<bool> alive;
	std::mt19937 rng{ 20261217 };

	float random_float(float p_from, float p_to) {
		return p_from + (p_to - p_from) * float(rng() >> 8) * (1.0f / 16777216.0f);
	}
	Vector3 random_point(float p_extent) {
		return Vector3(random_float(-p_extent, p_extent), random_float(-p_extent, p_extent), random_float(-p_extent, p_extent));
	}
	// Mostly small boxes, some flat or point-like, a few large.
	AABB random_box() {
		const uint32_t kind = rng() % 10;
		Vector3 size(random_float(0, 4), random_float(0, 4), random_float(0, 4));
		if (kind == 0) {
			size = Vector3();
		} else if (kind == 1) {
			size[rng() % 3] = 0;
		} else if (kind == 2) {
			size *= 10;
		}
		return AABB(random_point(50), size);
	}

	void add(const AABB &p_box) {
		boxes.push_back(p_box);
		alive.push_back(true);
		ids.push_back(tree.insert(p_box, tag(intptr_t(boxes.size() - 1))));
	}

	std::vector<intptr_t> expected_aabb(const AABB &p_query) const {
		std::vector<intptr_t> r;
		for (size_t i = 0; i < boxes.size(); i++) {
			if (alive[i] && boxes_touch(boxes[i], p_query)) {
				r.push_back(intptr_t(i));
			}
		}
		return r;
	}
	std::vector<intptr_t> expected_ray(const Vector3 &p_from, const Vector3 &p_to) const {
		std::vector<intptr_t> r;
		for (size_t i = 0; i < boxes.size(); i++) {
			if (alive[i] && boxes[i].intersects_segment(p_from, p_to)) {
				r.push_back(intptr_t(i));
			}
		}
		return r;
	}
	std::vector<intptr_t> expected_convex(const std::vector<Plane> &p_planes, const std::vector<Vector3> &p_points) const {
		std::vector<intptr_t> r;
		for (size_t i = 0; i < boxes.size(); i++) {
			if (alive[i] && box_may_meet_convex(boxes[i], p_planes, p_points)) {
				r.push_back(intptr_t(i));
			}
		}
		return r;
	}

	int alive_count() const {
		return int(std::count(alive.begin(), alive.end(), true));
	}

	// Every kind of query from random places, compared with the scan.
	void check_queries(const char *p_stage) {
		SCOPED_TRACE(p_stage);
		ASSERT_EQ(tree.get_leaf_count(), alive_count());
		List<DynamicBVH::ID> leaf_ids;
		tree.get_leaf_ids(leaf_ids);
		ASSERT_EQ(leaf_ids.size(), alive_count());

		for (int q = 0; q < 40; q++) {
			const AABB query(random_point(60), Vector3(random_float(0, 30), random_float(0, 30), random_float(0, 30)));
			ASSERT_EQ(aabb_hits(tree, query), expected_aabb(query)) << "query " << q;
		}
		// The whole scene, and a box exactly equal to a leaf's.
		ASSERT_EQ(aabb_hits(tree, AABB(Vector3(-1000, -1000, -1000), Vector3(2000, 2000, 2000))), expected_aabb(AABB(Vector3(-1000, -1000, -1000), Vector3(2000, 2000, 2000))));
		for (size_t i = 0; i < boxes.size(); i += 7) {
			ASSERT_EQ(aabb_hits(tree, boxes[i]), expected_aabb(boxes[i]));
		}
		for (int q = 0; q < 40; q++) {
			const Vector3 from = random_point(70);
			const Vector3 to = random_point(70);
			ASSERT_EQ(ray_hits(tree, from, to), expected_ray(from, to)) << "ray " << q;
		}
		std::vector<Plane> planes;
		std::vector<Vector3> points;
		for (int q = 0; q < 20; q++) {
			const Basis rotation(random_point(1).normalized(), random_float(0, 3));
			make_oriented_box(random_point(40), Vector3(random_float(1, 20), random_float(1, 20), random_float(1, 20)), rotation, planes, points);
			ASSERT_EQ(convex_hits(tree, planes, points), expected_convex(planes, points)) << "convex " << q;
		}
	}
};

TEST_F(DynamicBVHTest, EmptyTreeFindsNothingAndOptimisesToNothing) {
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	List<DynamicBVH::ID> leaf_ids;
	tree.get_leaf_ids(leaf_ids);
	EXPECT_EQ(leaf_ids.size(), 0);

	tree.optimize_incremental(-1);
	tree.optimize_incremental(5);
	tree.optimize_bottom_up();
	tree.optimize_top_down(1);
	EXPECT_EQ(tree.get_max_depth(), 0);

	std::vector<Plane> planes;
	std::vector<Vector3> points;
	make_oriented_box(Vector3(), Vector3(10, 10, 10), Basis(), planes, points);
	EXPECT_TRUE(aabb_hits(tree, AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20))).empty());
	EXPECT_TRUE(ray_hits(tree, Vector3(-10, 0, 0), Vector3(10, 0, 0)).empty());
	EXPECT_TRUE(convex_hits(tree, planes, points).empty());
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, RandomEditsMatchBruteForce) {
	for (int i = 0; i < 600; i++) {
		add(random_box());
	}
	check_queries("after insertion");

	for (size_t i = 0; i < boxes.size(); i += 2) {
		boxes[i] = random_box();
		tree.update(ids[i], boxes[i]);
	}
	check_queries("after moving half");

	for (size_t i = 1; i < boxes.size(); i += 3) {
		tree.remove(ids[i]);
		alive[i] = false;
	}
	check_queries("after removing a third");

	for (int i = 0; i < 200; i++) {
		add(random_box());
	}
	check_queries("after inserting into reused records");

	tree.optimize_incremental(-1);
	check_queries("after incremental passes");
	// Moving every leaf and sweeping again exercises the record swaps on deep paths.
	for (size_t i = 0; i < boxes.size(); i++) {
		if (alive[i]) {
			boxes[i].position += Vector3(random_float(-3, 3), random_float(-3, 3), random_float(-3, 3));
			tree.update(ids[i], boxes[i]);
			tree.optimize_incremental(1);
		}
	}
	check_queries("after moving everything with one pass per move");

	const int depth_before = tree.get_max_depth();
	tree.optimize_top_down(16);
	check_queries("after top-down rebuild");
	EXPECT_LE(tree.get_max_depth(), depth_before);

	// IDs stay usable across rebuilds.
	for (size_t i = 0; i < boxes.size(); i += 5) {
		if (alive[i]) {
			tree.remove(ids[i]);
			alive[i] = false;
		}
	}
	check_queries("after removals following the rebuild");
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, BottomUpRebuildKeepsEveryLeaf) {
	for (int i = 0; i < 60; i++) {
		add(random_box());
	}
	tree.optimize_bottom_up();
	check_queries("after bottom-up rebuild");
	for (size_t i = 0; i < boxes.size(); i += 4) {
		boxes[i] = random_box();
		tree.update(ids[i], boxes[i]);
	}
	check_queries("after moves following the rebuild");
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, FirstLeavesShapeTheTree) {
	add(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	EXPECT_EQ(tree.get_max_depth(), 1);
	add(AABB(Vector3(5, 0, 0), Vector3(1, 1, 1)));
	EXPECT_EQ(tree.get_max_depth(), 2);
	List<DynamicBVH::ID> leaf_ids;
	tree.get_leaf_ids(leaf_ids);
	ASSERT_EQ(leaf_ids.size(), 2);
	EXPECT_TRUE(leaf_ids.front()->get() == ids[0]);
	EXPECT_TRUE(leaf_ids.front()->next()->get() == ids[1]);

	// Removing one of two leaves leaves the other as a root of depth 1.
	tree.remove(ids[0]);
	alive[0] = false;
	EXPECT_EQ(tree.get_max_depth(), 1);
	EXPECT_EQ(aabb_hits(tree, AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20))), std::vector<intptr_t>{ 1 });
	tree.remove(ids[1]);
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	EXPECT_TRUE(aabb_hits(tree, AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20))).empty());
}

TEST_F(DynamicBVHTest, UpdateSkipsBoxesWithinTolerance) {
	add(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	add(AABB(Vector3(100, 0, 0), Vector3(1, 1, 1)));

	EXPECT_FALSE(tree.update(ids[0], boxes[0]));
	// The tolerance scales with the stored value: 1e-5 absolute near zero, relative above 1.
	EXPECT_FALSE(tree.update(ids[1], AABB(Vector3(100.0005f, 0.000005f, 0), Vector3(1, 1, 1))));
	EXPECT_TRUE(tree.update(ids[0], AABB(Vector3(0.0001f, 0, 0), Vector3(1, 1, 1))));

	// A real move: found only at the new place.
	EXPECT_TRUE(tree.update(ids[0], AABB(Vector3(50, 50, 50), Vector3(1, 1, 1))));
	EXPECT_TRUE(aabb_hits(tree, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))).empty());
	EXPECT_EQ(aabb_hits(tree, AABB(Vector3(50.5f, 50.5f, 50.5f), Vector3())), std::vector<intptr_t>{ 0 });
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, EmptyIDsAreReported) {
	add(AABB(Vector3(), Vector3(1, 1, 1)));
	const DynamicBVH::ID empty;
	EXPECT_FALSE(empty.is_valid());
	EXPECT_FALSE(tree.update(empty, AABB(Vector3(3, 3, 3), Vector3(1, 1, 1))));
	tree.remove(empty);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
	EXPECT_EQ(reports[1].error, "Condition \"!p_id.is_valid()\" is true.");
	EXPECT_EQ(tree.get_leaf_count(), 1);
}

TEST_F(DynamicBVHTest, AabbQueryEdgeCases) {
	add(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	add(AABB(Vector3(2, 0, 0), Vector3(0, 0, 0))); // a point
	add(AABB(Vector3(4, 0, 0), Vector3(1, 0, 1))); // flat

	struct Case {
		AABB query;
		std::vector<intptr_t> expected;
	};
	const Case cases[] = {
		{ AABB(Vector3(1, 0, 0), Vector3(0.5f, 1, 1)), { 0 } }, // touches a face
		{ AABB(Vector3(1.0001f, 0, 0), Vector3(0.5f, 1, 1)), {} },
		{ AABB(Vector3(2, 0, 0), Vector3()), { 1 } }, // a point finds a point
		{ AABB(Vector3(1.5f, -1, -1), Vector3(0.5f, 1, 1)), { 1 } }, // corner on the point
		{ AABB(Vector3(4.5f, 0, 0.5f), Vector3()), { 2 } }, // point on the flat box
		{ AABB(Vector3(4.5f, 0.001f, 0.5f), Vector3()), {} },
		{ AABB(Vector3(-10, -10, -10), Vector3(20, 20, 20)), { 0, 1, 2 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(aabb_hits(tree, c.query), c.expected) << math_str(String(c.query));
	}
}

TEST_F(DynamicBVHTest, VisitorReturningTrueStopsTheQuery) {
	for (int i = 0; i < 50; i++) {
		add(AABB(Vector3(float(i), 0, 0), Vector3(1, 1, 1)));
	}
	int aabb_visits = 0;
	tree.aabb_query(AABB(Vector3(-1, -1, -1), Vector3(100, 3, 3)), [&](void *) {
		aabb_visits++;
		return true;
	});
	EXPECT_EQ(aabb_visits, 1);
	int ray_visits = 0;
	tree.ray_query(Vector3(-1, 0.5f, 0.5f), Vector3(100, 0.5f, 0.5f), [&](void *) {
		ray_visits++;
		return true;
	});
	EXPECT_EQ(ray_visits, 1);
	std::vector<Plane> planes;
	std::vector<Vector3> points;
	make_oriented_box(Vector3(25, 0, 0), Vector3(30, 5, 5), Basis(), planes, points);
	int convex_visits = 0;
	tree.convex_query(planes.data(), int(planes.size()), points.data(), int(points.size()), [&](void *) {
		convex_visits++;
		return true;
	});
	EXPECT_EQ(convex_visits, 1);
}

TEST_F(DynamicBVHTest, RayQueryAlongAxesAndThroughFlatBoxes) {
	add(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	add(AABB(Vector3(5, 0, 0), Vector3(0, 1, 1))); // flat wall across x
	add(AABB(Vector3(10, 0, 0), Vector3(1, 1, 1)));
	add(AABB(Vector3(0, 5, 0), Vector3(1, 1, 1)));

	struct Case {
		Vector3 from;
		Vector3 to;
		std::vector<intptr_t> expected;
	};
	const Case cases[] = {
		// Directions with zero components use the stand-in inverse.
		{ Vector3(-1, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), { 0, 1, 2 } },
		{ Vector3(20, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), { 0, 1, 2 } },
		{ Vector3(0.5f, -1, 0.5f), Vector3(0.5f, 20, 0.5f), { 0, 3 } },
		{ Vector3(-1, 0.5f, 0.5f), Vector3(7, 0.5f, 0.5f), { 0, 1 } }, // stops before the third
		{ Vector3(2, 0.5f, 0.5f), Vector3(4, 0.5f, 0.5f), {} }, // between boxes
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(0.6f, 0.5f, 0.5f), { 0 } }, // inside
		{ Vector3(-1, 2, 0.5f), Vector3(20, 2, 0.5f), {} }, // passes above
		{ Vector3(-1, -1, 0.5f), Vector3(12, 12, 0.5f), { 0 } }, // diagonal
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ray_hits(tree, c.from, c.to), c.expected) << math_str(String(c.from)) << " -> " << math_str(String(c.to));
	}
}

TEST_F(DynamicBVHTest, ConvexQueryWithoutPointsFindsNothing) {
	add(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)));
	std::vector<Plane> planes;
	std::vector<Vector3> points;
	make_oriented_box(Vector3(0.5f, 0.5f, 0.5f), Vector3(10, 10, 10), Basis(), planes, points);
	EXPECT_EQ(convex_hits(tree, planes, points), std::vector<intptr_t>{ 0 });
	EXPECT_TRUE(convex_hits(tree, planes, {}).empty());
	// Planes alone cannot reject when the points do the separating.
	EXPECT_TRUE(convex_hits(tree, {}, { Vector3(5, 5, 5), Vector3(6, 6, 6) }).empty());
	EXPECT_EQ(convex_hits(tree, {}, { Vector3(-5, -5, -5), Vector3(6, 6, 6) }), std::vector<intptr_t>{ 0 });
}

TEST_F(DynamicBVHTest, DeepTreeQueriesSpillToTheHeap) {
	// Boxes along a line, inserted in order, pile up down one side of the
	// tree, so a query has far more than 128 nodes pending at once.
	for (int i = 0; i < 1000; i++) {
		add(AABB(Vector3(float(i), 0, 0), Vector3(0.5f, 0.5f, 0.5f)));
	}
	ASSERT_GT(tree.get_max_depth(), 300);
	EXPECT_EQ(aabb_hits(tree, AABB(Vector3(-1, -1, -1), Vector3(2000, 2, 2))).size(), 1000u);
	EXPECT_EQ(ray_hits(tree, Vector3(-1, 0.25f, 0.25f), Vector3(2000, 0.25f, 0.25f)).size(), 1000u);
	check_queries("deep tree");

	// A rebuild flattens it.
	tree.optimize_top_down(8);
	EXPECT_LT(tree.get_max_depth(), 40);
	check_queries("deep tree rebuilt");
	tree.clear();
}

TEST_F(DynamicBVHTest, ClearEmptiesAndTheTreeStaysUsable) {
	for (int i = 0; i < 100; i++) {
		add(random_box());
	}
	tree.clear();
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	EXPECT_TRUE(aabb_hits(tree, AABB(Vector3(-1000, -1000, -1000), Vector3(2000, 2000, 2000))).empty());

	boxes.clear();
	ids.clear();
	alive.clear();
	for (int i = 0; i < 100; i++) {
		add(random_box());
	}
	check_queries("refilled after clear");
}

TEST_F(DynamicBVHTest, IncrementalPassesKeepTheLeaves) {
	for (int i = 0; i < 300; i++) {
		add(random_box());
	}
	const std::vector<intptr_t> everything = aabb_hits(tree, AABB(Vector3(-1000, -1000, -1000), Vector3(2000, 2000, 2000)));
	tree.optimize_incremental(0);
	EXPECT_EQ(aabb_hits(tree, AABB(Vector3(-1000, -1000, -1000), Vector3(2000, 2000, 2000))), everything);
	// Enough passes for the counter to walk many distinct paths.
	tree.optimize_incremental(-1);
	tree.optimize_incremental(1000);
	check_queries("after many passes");
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, SetIndexOnlyWhileEmpty) {
	tree.set_index(1);
	EXPECT_EQ(tree.get_index(), 1u);
	add(AABB(Vector3(), Vector3(1, 1, 1)));
	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 1u);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"bvh_root != nullptr\" is true.");
	tree.clear();
	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 7u);
}

TEST_F(DynamicBVHTest, TopDownRefusalsLeaveEveryLeaf) {
	for (int i = 0; i < 20; i++) {
		add(AABB(Vector3(float(i) * 3, 0, 0), Vector3(1, 1, 1)));
	}
	const int depth = tree.get_max_depth();
	tree.optimize_top_down(1);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr");
	EXPECT_EQ(tree.get_max_depth(), depth);
	reports.clear();

	// A box at minus infinity puts every centre on the positive side of the
	// split while the counts say otherwise: the split is refused and the
	// leaves are put back.
	add(AABB(Vector3(-std::numeric_limits<float>::infinity(), 0, 0), Vector3(1, 1, 1)));
	alive.back() = false; // its hits are not comparable with the scan
	tree.optimize_top_down(2);
	ASSERT_FALSE(reports.empty());
	EXPECT_EQ(reports[0].error, "Condition \"partition == 0 || partition == p_count\" is true. Returning: nullptr");
	reports.clear();
	EXPECT_EQ(tree.get_leaf_count(), 21);
	List<DynamicBVH::ID> leaf_ids;
	tree.get_leaf_ids(leaf_ids);
	EXPECT_EQ(leaf_ids.size(), 21);
	tree.remove(ids.back());
	check_queries("after the refused split");
	// No internal node may be lost on the way: the pool reports leftovers when the tree goes.
	tree.clear();
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, DestroyingAFilledTreeReleasesEverything) {
	{
		DynamicBVH local;
		for (int i = 0; i < 5000; i++) {
			local.insert(random_box(), nullptr);
		}
		local.optimize_incremental(100);
	}
	// The pool complains at destruction about records still in use.
	EXPECT_TRUE(reports.empty());
}

TEST_F(DynamicBVHTest, IndexInParentWithoutParentIsReported) {
	const DynamicBVH::Node orphan;
	EXPECT_EQ(orphan.get_index_in_parent(), 0);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Parameter \"parent\" is null.");
}

} // namespace
