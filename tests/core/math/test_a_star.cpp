#include "core/math/a_star.h"

#include "tests/core/math/math_report_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

std::vector<int64_t> ids_of(const Vector<int64_t> &p_path) {
	std::vector<int64_t> out;
	for (int64_t i = 0; i < p_path.size(); i++) {
		out.push_back(p_path[i]);
	}
	return out;
}

using Ids = std::vector<int64_t>;

// Costs and estimates from tables, recording every hook call in order.
class TableAStar : public AStar3D {
public:
	std::map<std::pair<int64_t, int64_t>, float> step_costs;
	std::map<int64_t, float> estimates;
	mutable std::vector<std::pair<int64_t, int64_t>> compute_calls;
	mutable std::vector<std::pair<int64_t, int64_t>> estimate_calls;
	mutable std::vector<std::pair<int64_t, int64_t>> filter_calls;
	std::vector<std::pair<int64_t, int64_t>> filtered;

	float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const override {
		estimate_calls.push_back({ p_from_id, p_end_id });
		auto it = estimates.find(p_from_id);
		return it == estimates.end() ? 0.0f : it->second;
	}
	float _compute_cost(int64_t p_from_id, int64_t p_to_id) const override {
		compute_calls.push_back({ p_from_id, p_to_id });
		auto it = step_costs.find({ p_from_id, p_to_id });
		return it == step_costs.end() ? 1.0f : it->second;
	}
	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const override {
		filter_calls.push_back({ p_from_id, p_neighbor_id });
		for (const auto &f : filtered) {
			if (f.first == p_from_id && f.second == p_neighbor_id) {
				return true;
			}
		}
		return false;
	}
};

class AStarTest : public MathReportTest {};

} // namespace

// A grid-free graph with a cheap detour and a direct but heavy link.
TEST_F(AStarTest, PathsFollowCheapestRouteAndWeights) {
	AStar3D a;
	a.add_point(1, Vector3(0, 0, 0));
	a.add_point(2, Vector3(1, 0, 0));
	a.add_point(3, Vector3(2, 0, 0));
	a.add_point(4, Vector3(1, 1, 0));
	a.connect_points(1, 2);
	a.connect_points(2, 3);
	a.connect_points(1, 4);
	a.connect_points(4, 3);

	EXPECT_EQ(ids_of(a.get_id_path(1, 3)), (Ids{ 1, 2, 3 }));
	const Vector<Vector3> pos = a.get_point_path(1, 3);
	ASSERT_EQ(pos.size(), 3);
	EXPECT_EQ(pos[0], Vector3(0, 0, 0));
	EXPECT_EQ(pos[1], Vector3(1, 0, 0));
	EXPECT_EQ(pos[2], Vector3(2, 0, 0));

	// Entering 2 now costs 5 times the distance: the detour through 4 wins.
	a.set_point_weight_scale(2, 5.0f);
	EXPECT_EQ(ids_of(a.get_id_path(1, 3)), (Ids{ 1, 4, 3 }));
	EXPECT_EQ(ids_of(a.get_id_path(3, 1)), (Ids{ 3, 4, 1 }));

	// A weight of 0 makes entering the point free.
	a.set_point_weight_scale(2, 0.0f);
	a.set_point_weight_scale(4, 0.0f);
	EXPECT_EQ(ids_of(a.get_id_path(1, 3)), (Ids{ 1, 2, 3 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, PathToSelfAndDisabledEnds) {
	TableAStar a;
	a.add_point(1, Vector3(0, 0, 0));
	a.add_point(2, Vector3(1, 0, 0));
	a.connect_points(1, 2);

	EXPECT_EQ(ids_of(a.get_id_path(1, 1)), (Ids{ 1 }));
	EXPECT_TRUE(a.estimate_calls.empty());
	EXPECT_TRUE(a.compute_calls.empty());
	ASSERT_EQ(a.get_point_path(1, 1).size(), 1);

	a.set_point_disabled(1);
	EXPECT_TRUE(a.is_point_disabled(1));
	EXPECT_TRUE(ids_of(a.get_id_path(1, 1)).empty());
	EXPECT_TRUE(ids_of(a.get_id_path(1, 2)).empty());
	EXPECT_TRUE(ids_of(a.get_id_path(1, 2, true)).empty());
	EXPECT_TRUE(a.estimate_calls.empty());

	a.set_point_disabled(1, false);
	a.set_point_disabled(2);
	// A disabled goal without partial paths fails before any hook runs.
	EXPECT_TRUE(ids_of(a.get_id_path(1, 2)).empty());
	EXPECT_TRUE(a.estimate_calls.empty());
	// With partial paths the search runs and the start is the closest point.
	EXPECT_EQ(ids_of(a.get_id_path(1, 2, true)), (Ids{ 1 }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, EstimateCalledTwiceForStartThenHeapOrderDecides) {
	// A square: 1 at a corner, 4 opposite; both routes cost 2.
	TableAStar a;
	a.add_point(1, Vector3());
	a.add_point(2, Vector3());
	a.add_point(3, Vector3());
	a.add_point(4, Vector3());
	a.estimates = { { 1, 2.0f }, { 2, 1.0f }, { 3, 1.0f }, { 4, 0.0f } };
	a.connect_points(1, 2);
	a.connect_points(1, 3);
	a.connect_points(2, 4);
	a.connect_points(3, 4);

	EXPECT_EQ(ids_of(a.get_id_path(1, 4)), (Ids{ 1, 2, 4 }));
	ASSERT_GE(a.estimate_calls.size(), 2u);
	EXPECT_EQ(a.estimate_calls[0], std::make_pair(int64_t(1), int64_t(4)));
	EXPECT_EQ(a.estimate_calls[1], std::make_pair(int64_t(1), int64_t(4)));
	// After 2 is expanded, 4 (f 2, g 2) outranks 3 (f 2, g 1): 3 is never expanded.
	using Call = std::pair<int64_t, int64_t>;
	EXPECT_EQ(a.compute_calls, (std::vector<Call>{ { 1, 2 }, { 1, 3 }, { 2, 4 } }));

	// Linking 3 first puts it first in 1's neighbour order and on the heap.
	TableAStar b;
	for (int64_t id = 1; id <= 4; id++) {
		b.add_point(id, Vector3());
	}
	b.estimates = a.estimates;
	b.connect_points(1, 3);
	b.connect_points(1, 2);
	b.connect_points(2, 4);
	b.connect_points(3, 4);
	EXPECT_EQ(ids_of(b.get_id_path(1, 4)), (Ids{ 1, 3, 4 }));
}

TEST_F(AStarTest, RouteImprovementResiftsOpenPoint) {
	// 1 -> 3 costs 10 at first; 1 -> 2 -> 3 costs 2 and must replace it.
	TableAStar a;
	for (int64_t id = 1; id <= 4; id++) {
		a.add_point(id, Vector3());
	}
	a.connect_points(1, 3);
	a.connect_points(1, 2);
	a.connect_points(3, 4);
	a.step_costs = { { { 1, 3 }, 10.0f }, { { 3, 1 }, 10.0f }, { { 1, 2 }, 1.0f }, { { 2, 3 }, 1.0f }, { { 3, 4 }, 1.0f } };
	a.connect_points(2, 3);
	EXPECT_EQ(ids_of(a.get_id_path(1, 4)), (Ids{ 1, 2, 3, 4 }));
	// Repeated queries reuse the point records through the search counter.
	EXPECT_EQ(ids_of(a.get_id_path(1, 4)), (Ids{ 1, 2, 3, 4 }));
	EXPECT_EQ(ids_of(a.get_id_path(4, 1)), (Ids{ 4, 3, 2, 1 }));
}

TEST_F(AStarTest, PartialPathEndsAtClosestReachedPoint) {
	// 1 - 2 - 3 reachable, 5 the goal on its own; 4 hangs off 1.
	TableAStar a;
	for (int64_t id = 1; id <= 5; id++) {
		a.add_point(id, Vector3());
	}
	a.connect_points(1, 2);
	a.connect_points(2, 3);
	a.connect_points(1, 4);
	a.estimates = { { 1, 9.0f }, { 2, 5.0f }, { 3, 7.0f }, { 4, 5.0f }, { 5, 0.0f } };

	// Unreachable enabled goal: empty without partial paths.
	EXPECT_TRUE(ids_of(a.get_id_path(1, 5)).empty());
	// 2 and 4 tie on remaining estimate 5; 2 is reached cheaper when 4 costs more.
	a.step_costs = { { { 1, 4 }, 3.0f } };
	EXPECT_EQ(ids_of(a.get_id_path(1, 5, true)), (Ids{ 1, 2 }));
	a.step_costs = { { { 1, 2 }, 3.0f } };
	EXPECT_EQ(ids_of(a.get_id_path(1, 5, true)), (Ids{ 1, 4 }));
	// Equal reach cost too: the one seen first (popped first) stays.
	a.step_costs.clear();
	EXPECT_EQ(ids_of(a.get_id_path(1, 5, true)), (Ids{ 1, 2 }));

	// Disabled goal that is linked: never entered, the closest reached point wins.
	a.connect_points(3, 5);
	a.estimates[3] = 1.0f;
	a.set_point_disabled(5);
	EXPECT_TRUE(ids_of(a.get_id_path(1, 5)).empty());
	EXPECT_EQ(ids_of(a.get_id_path(1, 5, true)), (Ids{ 1, 2, 3 }));
	const Vector<Vector3> partial = a.get_point_path(1, 5, true);
	EXPECT_EQ(partial.size(), 3);
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, OneWayLinksAndSegments) {
	AStar3D a;
	a.add_point(1, Vector3(0, 0, 0));
	a.add_point(2, Vector3(1, 0, 0));
	a.connect_points(1, 2, false);

	EXPECT_EQ(ids_of(a.get_id_path(1, 2)), (Ids{ 1, 2 }));
	EXPECT_TRUE(ids_of(a.get_id_path(2, 1)).empty());
	EXPECT_TRUE(a.are_points_connected(2, 1));
	EXPECT_FALSE(a.are_points_connected(2, 1, false));
	EXPECT_TRUE(a.are_points_connected(1, 2, false));
	EXPECT_EQ(ids_of(a.get_point_connections(1)), (Ids{ 2 }));
	EXPECT_TRUE(ids_of(a.get_point_connections(2)).empty());

	// The reverse link makes the pair one two-way segment.
	a.connect_points(2, 1, false);
	EXPECT_TRUE(a.are_points_connected(1, 2, false));
	EXPECT_TRUE(a.are_points_connected(2, 1, false));
	EXPECT_EQ(ids_of(a.get_id_path(2, 1)), (Ids{ 2, 1 }));

	// Cutting one direction keeps the other.
	a.disconnect_points(1, 2, false);
	EXPECT_FALSE(a.are_points_connected(1, 2, false));
	EXPECT_TRUE(a.are_points_connected(2, 1, false));
	EXPECT_TRUE(ids_of(a.get_id_path(1, 2)).empty());
	EXPECT_EQ(ids_of(a.get_id_path(2, 1)), (Ids{ 2, 1 }));
	// Removing point 2 must clear 1's incoming-only record of it (ASan checks
	// that no stale pointer is followed afterwards).
	a.remove_point(2);
	EXPECT_TRUE(ids_of(a.get_point_connections(1)).empty());
	a.add_point(2, Vector3(5, 0, 0));
	EXPECT_FALSE(a.are_points_connected(1, 2));
	EXPECT_TRUE(ids_of(a.get_id_path(1, 2)).empty());
	// Removing 1 walks its incoming-only records: a stale one would be freed memory.
	a.remove_point(1);
	a.add_point(1, Vector3(0, 0, 0));

	// Never linked: disconnect is silent.
	a.disconnect_points(1, 2);
	a.connect_points(1, 2);
	a.disconnect_points(1, 2);
	EXPECT_FALSE(a.are_points_connected(1, 2));
	EXPECT_TRUE(ids_of(a.get_point_connections(2)).empty());
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, AddPointUpdatesKeepsLinksAndFlag) {
	AStar3D a;
	a.add_point(1, Vector3(0, 0, 0));
	a.add_point(2, Vector3(1, 0, 0));
	a.connect_points(1, 2);
	a.set_point_disabled(2);
	a.add_point(2, Vector3(7, 8, 9), 2.5f);
	EXPECT_EQ(a.get_point_position(2), Vector3(7, 8, 9));
	EXPECT_EQ(a.get_point_weight_scale(2), 2.5f);
	EXPECT_TRUE(a.is_point_disabled(2));
	EXPECT_TRUE(a.are_points_connected(1, 2));
	a.set_point_position(1, Vector3(1, 1, 1));
	EXPECT_EQ(a.get_point_position(1), Vector3(1, 1, 1));
	EXPECT_EQ(a.get_point_count(), 2);
	EXPECT_EQ(ids_of(a.get_point_ids()), (Ids{ 1, 2 }));
	EXPECT_TRUE(a.has_point(1));
	EXPECT_FALSE(a.has_point(3));
}

TEST_F(AStarTest, FreeIdsCapacityAndClear) {
	AStar3D a;
	EXPECT_EQ(a.get_point_capacity(), 16);
	EXPECT_EQ(a.get_available_point_id(), 0);
	for (int64_t id = 0; id < 10; id++) {
		a.add_point(id, Vector3(float(id), 0, 0));
	}
	EXPECT_EQ(a.get_available_point_id(), 10);
	EXPECT_EQ(a.get_available_point_id(), 10); // Not reserved.
	a.remove_point(5);
	EXPECT_EQ(a.get_available_point_id(), 5);
	// Map order: erasing moves the last entry into the hole.
	EXPECT_EQ(ids_of(a.get_point_ids()), (Ids{ 0, 1, 2, 3, 4, 9, 6, 7, 8 }));
	a.clear();
	EXPECT_EQ(a.get_point_count(), 0);
	EXPECT_EQ(a.get_available_point_id(), 0);

	AStar3D b;
	b.reserve_space(100);
	EXPECT_EQ(b.get_point_capacity(), 128);
	b.reserve_space(3);
	EXPECT_EQ(b.get_point_capacity(), 4);
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, ClosestPointAndSegment) {
	AStar3D a;
	EXPECT_EQ(a.get_closest_point(Vector3()), -1);
	EXPECT_EQ(a.get_closest_position_in_segment(Vector3(1, 2, 3)), Vector3());

	a.add_point(7, Vector3(1, 0, 0));
	a.add_point(3, Vector3(-1, 0, 0));
	a.add_point(5, Vector3(0, 4, 0));
	EXPECT_EQ(a.get_closest_point(Vector3()), 3); // Equally near: lowest id.
	a.set_point_disabled(3);
	EXPECT_EQ(a.get_closest_point(Vector3()), 7);
	EXPECT_EQ(a.get_closest_point(Vector3(), true), 3);
	a.set_point_disabled(7);
	a.set_point_disabled(5);
	EXPECT_EQ(a.get_closest_point(Vector3()), -1);
	a.set_point_disabled(7, false);
	a.set_point_disabled(5, false);
	a.set_point_disabled(3, false);

	struct Case {
		Vector3 query;
		Vector3 expected;
	};
	a.connect_points(7, 5); // From the low id 5 at (0,4,0) to 7 at (1,0,0).
	const Case cases[] = {
		{ Vector3(2, -1, 0), Vector3(1, 0, 0) }, // Past the high end.
		{ Vector3(0, 9, 0), Vector3(0, 4, 0) }, // Before the low end.
		{ Vector3(4.5f, 3, 0), Vector3(0.5f, 2, 0) }, // Inside: perpendicular foot.
	};
	for (const Case &c : cases) {
		const Vector3 got = a.get_closest_position_in_segment(c.query);
		EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
		EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
		EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
	}
	// Segments with a disabled end are skipped.
	a.set_point_disabled(5);
	EXPECT_EQ(a.get_closest_position_in_segment(Vector3(0, 9, 0)), Vector3());
	// A zero-length segment gives its low end.
	a.add_point(11, Vector3(-1, 0, 1e-12f));
	a.connect_points(11, 3);
	EXPECT_EQ(a.get_closest_position_in_segment(Vector3(-1, 0, 5)), Vector3(-1, 0, 0));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarTest, NeighborFilter) {
	TableAStar a;
	for (int64_t id = 1; id <= 3; id++) {
		a.add_point(id, Vector3());
	}
	a.connect_points(1, 2);
	a.connect_points(2, 3);
	a.filtered = { { 1, 2 } };
	EXPECT_EQ(ids_of(a.get_id_path(1, 3)), (Ids{ 1, 2, 3 }));
	EXPECT_TRUE(a.filter_calls.empty()); // Off by default.
	a.set_neighbor_filter_enabled(true);
	EXPECT_TRUE(a.is_neighbor_filter_enabled());
	EXPECT_TRUE(ids_of(a.get_id_path(1, 3)).empty());
	EXPECT_EQ(a.filter_calls.size(), 1u);
	a.filtered = { { 1, 2 }, { 2, 1 }, { 2, 3 }, { 3, 2 } };
	EXPECT_EQ(ids_of(a.get_id_path(3, 3)), (Ids{ 3 }));
	EXPECT_TRUE(ids_of(a.get_id_path(3, 1)).empty());
}

TEST_F(AStarTest, ReportsForInvalidArguments) {
	AStar3D a;
	a.add_point(1, Vector3(1, 2, 3));
	a.add_point(2, Vector3());

	struct Case {
		const char *function;
		const char *error;
		const char *message;
	};
	a.add_point(-4, Vector3());
	a.add_point(3, Vector3(), -1.5f);
	EXPECT_EQ(a.get_point_position(9), Vector3());
	a.set_point_position(9, Vector3());
	EXPECT_EQ(a.get_point_weight_scale(9), 0.0f);
	a.set_point_weight_scale(9, 1.0f);
	a.set_point_weight_scale(1, -0.25f);
	a.remove_point(9);
	a.reserve_space(0);
	a.reserve_space(-1);
	a.connect_points(1, 1);
	a.connect_points(9, 1);
	a.connect_points(1, 9);
	a.disconnect_points(9, 1);
	a.disconnect_points(1, 9);
	EXPECT_TRUE(ids_of(a.get_point_connections(9)).empty());
	a.set_point_disabled(9);
	EXPECT_FALSE(a.is_point_disabled(9));
	EXPECT_EQ(a.get_point_path(9, 1).size(), 0);
	EXPECT_EQ(a.get_point_path(1, 9).size(), 0);
	EXPECT_TRUE(ids_of(a.get_id_path(9, 1)).empty());
	EXPECT_TRUE(ids_of(a.get_id_path(1, 9)).empty());
	EXPECT_EQ(a._estimate_cost(9, 1), 0.0f);
	EXPECT_EQ(a._estimate_cost(1, 9), 0.0f);
	EXPECT_EQ(a._compute_cost(9, 1), 0.0f);
	EXPECT_EQ(a._compute_cost(1, 9), 0.0f);

	const Case expected[] = {
		{ "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -4." },
		{ "add_point", "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -1.500000." },
		{ "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist." },
		{ "set_point_position", "Condition \"!point_entry\" is true.", "Can't set point's position. Point with id: 9 doesn't exist." },
		{ "get_point_weight_scale", "Condition \"!point_entry\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 9 doesn't exist." },
		{ "set_point_weight_scale", "Condition \"!point_entry\" is true.", "Can't set point's weight scale. Point with id: 9 doesn't exist." },
		{ "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.250000." },
		{ "remove_point", "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 9 doesn't exist." },
		{ "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0." },
		{ "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: -1." },
		{ "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 1 to itself." },
		{ "connect_points", "Condition \"!a_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ "disconnect_points", "Condition \"!a_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ "disconnect_points", "Condition \"!b_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist." },
		{ "get_point_connections", "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 9 doesn't exist." },
		{ "set_point_disabled", "Condition \"!p_entry\" is true.", "Can't set if point is disabled. Point with id: 9 doesn't exist." },
		{ "is_point_disabled", "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 9 doesn't exist." },
		{ "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist." },
		{ "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist." },
		{ "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ "get_id_path", "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist." },
		{ "_estimate_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 9 doesn't exist." },
		{ "_estimate_cost", "Condition \"!end_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 9 doesn't exist." },
		{ "_compute_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist." },
		{ "_compute_cost", "Condition \"!to_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist." },
	};
	ASSERT_EQ(reports.size(), std::size(expected));
	for (size_t i = 0; i < reports.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(reports[i].function, expected[i].function);
		EXPECT_EQ(reports[i].error, expected[i].error);
		EXPECT_EQ(reports[i].message, expected[i].message);
		EXPECT_EQ(reports[i].type, ERR_HANDLER_ERROR);
	}
	// Nothing changed.
	EXPECT_EQ(a.get_point_count(), 2);
	EXPECT_EQ(a.get_point_weight_scale(1), 1.0f);
	EXPECT_FALSE(a.are_points_connected(1, 2));
}

// Plain Dijkstra over the same graph and cost formula, in float.
TEST_F(AStarTest, RandomGraphsMatchDijkstra) {
	std::mt19937 rng(1234);
	for (int round = 0; round < 20; round++) {
		SCOPED_TRACE(round);
		const int n = 40;
		AStar3D a;
		std::vector<Vector3> pos(n);
		std::vector<float> weight(n);
		std::vector<bool> enabled(n);
		std::vector<std::vector<int>> adj(n);
		std::uniform_int_distribution<int> coord(0, 50);
		std::uniform_int_distribution<int> pick(0, n - 1);
		const float weights[] = { 1.0f, 1.0f, 1.5f, 2.0f, 4.0f };
		for (int i = 0; i < n; i++) {
			pos[i] = Vector3(float(coord(rng)), float(coord(rng)), float(coord(rng)));
			weight[i] = weights[rng() % 5];
			enabled[i] = rng() % 8 != 0;
			a.add_point(i, pos[i], weight[i]);
			a.set_point_disabled(i, !enabled[i]);
		}
		for (int k = 0; k < n * 2; k++) {
			const int u = pick(rng);
			const int v = pick(rng);
			if (u == v) {
				continue;
			}
			const bool both = rng() % 3 != 0;
			a.connect_points(u, v, both);
			adj[u].push_back(v);
			if (both) {
				adj[v].push_back(u);
			}
		}
		auto step = [&](int u, int v) {
			const float dx = pos[v].x - pos[u].x, dy = pos[v].y - pos[u].y, dz = pos[v].z - pos[u].z;
			return weight[v] * std::sqrt(dx * dx + dy * dy + dz * dz);
		};
		for (int q = 0; q < 15; q++) {
			const int from = pick(rng);
			const int to = pick(rng);
			// Dijkstra, O(n^2), over enabled points.
			std::vector<float> dist(n, std::numeric_limits<float>::infinity());
			std::vector<bool> done(n, false);
			if (enabled[from]) {
				dist[from] = 0;
			}
			for (int it = 0; it < n; it++) {
				int best = -1;
				for (int i = 0; i < n; i++) {
					if (!done[i] && std::isfinite(dist[i]) && (best < 0 || dist[i] < dist[best])) {
						best = i;
					}
				}
				if (best < 0) {
					break;
				}
				done[best] = true;
				for (int v : adj[best]) {
					if (enabled[v] && dist[best] + step(best, v) < dist[v]) {
						dist[v] = dist[best] + step(best, v);
					}
				}
			}
			const Ids path = ids_of(a.get_id_path(from, to));
			if (!enabled[to] || !std::isfinite(dist[to])) {
				EXPECT_TRUE(path.empty()) << from << " -> " << to;
				continue;
			}
			ASSERT_FALSE(path.empty()) << from << " -> " << to;
			EXPECT_EQ(path.front(), from);
			EXPECT_EQ(path.back(), to);
			float cost = 0;
			for (size_t i = 1; i < path.size(); i++) {
				EXPECT_TRUE(a.are_points_connected(path[i - 1], path[i], false));
				EXPECT_TRUE(enabled[path[i]]);
				cost += step(int(path[i - 1]), int(path[i]));
			}
			EXPECT_NEAR(cost, dist[to], 1e-3f * std::max(1.0f, dist[to]));
			EXPECT_EQ(a.get_point_path(from, to).size(), int64_t(path.size()));
		}
	}
	EXPECT_TRUE(reports.empty());
}

// The 2D form: positions carry z = 0, its own hooks steer the search.
namespace {
class Cheap2D : public AStar2D {
public:
	// Steps touching this point are free, and the estimate drops to 0.
	int64_t cheap_point = -1;
	float _compute_cost(int64_t p_from_id, int64_t p_to_id) const override {
		if (p_from_id == cheap_point || p_to_id == cheap_point) {
			return 0.0f;
		}
		return AStar2D::_compute_cost(p_from_id, p_to_id);
	}
	float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const override {
		return cheap_point < 0 ? AStar2D::_estimate_cost(p_from_id, p_end_id) : 0.0f;
	}
};
} // namespace

TEST_F(AStarTest, AStar2DForwardsAndSearchesWithItsHooks) {
	Cheap2D a;
	a.add_point(1, Vector2(3, 4));
	EXPECT_EQ(a.get_point_position(1), Vector2(3, 4));
	a.add_point(0, Vector2(0, 0));
	EXPECT_FLOAT_EQ(a._compute_cost(0, 1), 5.0f);
	EXPECT_FLOAT_EQ(a._estimate_cost(0, 1), 5.0f);
	EXPECT_EQ(a.get_closest_position_in_segment(Vector2(9, 9)), Vector2());

	a.add_point(2, Vector2(10, 0));
	a.add_point(3, Vector2(5, -50));
	a.connect_points(0, 1);
	a.connect_points(1, 2);
	a.connect_points(0, 3);
	a.connect_points(3, 2);
	EXPECT_EQ(ids_of(a.get_id_path(0, 2)), (Ids{ 0, 1, 2 }));
	a.cheap_point = 3;
	EXPECT_EQ(ids_of(a.get_id_path(0, 2)), (Ids{ 0, 3, 2 }));
	const Vector<Vector2> p = a.get_point_path(0, 2);
	ASSERT_EQ(p.size(), 3);
	EXPECT_EQ(p[1], Vector2(5, -50));

	const Vector2 c = a.get_closest_position_in_segment(Vector2(2, 6));
	EXPECT_NEAR(c.x, 3.0f, 1e-5f);
	EXPECT_NEAR(c.y, 4.0f, 1e-5f);
	EXPECT_EQ(a.get_closest_point(Vector2(9, 1)), 2);
	a.set_point_position(3, Vector2(1, 1));
	EXPECT_EQ(a.get_point_position(3), Vector2(1, 1));
	EXPECT_EQ(a.get_point_count(), 4);
	EXPECT_EQ(a.get_point_capacity(), 16);
	EXPECT_TRUE(reports.empty());

	EXPECT_TRUE(ids_of(a.get_id_path(9, 2)).empty());
	EXPECT_TRUE(ids_of(a.get_id_path(0, 9)).empty());
	EXPECT_EQ(a.get_point_path(0, 9).size(), 0);
	EXPECT_EQ(a.get_point_position(9), Vector2());
	ASSERT_EQ(reports.size(), 4u);
	EXPECT_EQ(reports[0].error, "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()");
	EXPECT_EQ(reports[1].function, "get_id_path");
	EXPECT_EQ(reports[1].error, "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()");
	EXPECT_EQ(reports[1].message, "Can't get id path. Point with id: 9 doesn't exist.");
	EXPECT_EQ(reports[2].error, "Condition \"!b_entry\" is true. Returning: Vector<Vector2>()");
	EXPECT_EQ(reports[3].function, "get_point_position");
	EXPECT_EQ(reports[3].error, "Condition \"!point_entry\" is true. Returning: Vector3()");
}
