#include "core/math/a_star_grid_2d.h"

#include "math_report_recorder.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace {

using Ids = std::vector<Vector2i>;

const char *const NOT_INITIALIZED = "Grid is not initialized. Call the update method.";

Ids to_ids(const Vector<Vector2i> &p_path) {
	Ids ids;
	for (const Vector2i &id : p_path) {
		ids.push_back(id);
	}
	return ids;
}

std::string ids_text(const Ids &p_ids) {
	std::string s;
	for (const Vector2i &id : p_ids) {
		s += "(" + std::to_string(id.x) + ", " + std::to_string(id.y) + ")";
	}
	return s;
}

class AStarGrid2DTest : public MathReportTest {
protected:
	AStarGrid2D grid;

	// A built grid of the given region with the given cells solid.
	void build(const Rect2i &p_region, const Ids &p_solid = {}) {
		grid.set_region(p_region);
		grid.update();
		for (const Vector2i &id : p_solid) {
			grid.set_point_solid(id);
		}
	}

	void expect_single_report(const std::string &p_error, const std::string &p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
		ASSERT_EQ(reports.size(), 1u) << p_error;
		EXPECT_EQ(reports[0].error, p_error);
		EXPECT_EQ(reports[0].message, p_message);
		EXPECT_EQ(reports[0].type, p_type);
		reports.clear();
	}
};

// Configuration, dirty state and reports.

TEST_F(AStarGrid2DTest, NewObjectHasNoPoints) {
	EXPECT_FALSE(grid.is_dirty());
	EXPECT_EQ(grid.get_region(), Rect2i());
	EXPECT_EQ(grid.get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(grid.get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid.get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid.get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);

	EXPECT_EQ(grid.get_id_path(Vector2i(0, 0), Vector2i(0, 0)).size(), 0);
	expect_single_report("Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()",
			"Can't get id path. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST_F(AStarGrid2DTest, ChangesThatMarkTheGridDirty) {
	build(Rect2i(0, 0, 4, 4));
	EXPECT_FALSE(grid.is_dirty());

	grid.set_region(Rect2i(0, 0, 4, 4));
	grid.set_offset(Vector2(0.000001f, 0));
	grid.set_cell_size(Vector2(1, 1.000001f));
	grid.set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	grid.set_jumping_enabled(true);
	grid.set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid.set_default_compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE);
	grid.set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_CHEBYSHEV);
	EXPECT_FALSE(grid.is_dirty());

	const std::vector<std::function<void()>> changes = {
		[&] { grid.set_region(Rect2i(1, 0, 4, 4)); },
		[&] { grid.set_offset(Vector2(0.5f, 0)); },
		[&] { grid.set_cell_size(Vector2(2, 1)); },
		[&] { grid.set_cell_shape(AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN); },
	};
	for (size_t i = 0; i < changes.size(); i++) {
		grid.update();
		ASSERT_FALSE(grid.is_dirty());
		changes[i]();
		EXPECT_TRUE(grid.is_dirty()) << i;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, DirtyGridRefusesEditsAndQueries) {
	build(Rect2i(0, 0, 4, 4));
	grid.set_region(Rect2i(0, 0, 5, 5));
	ASSERT_TRUE(grid.is_dirty());

	struct Case {
		std::function<void()> call;
		const char *error;
	};
	const Vector2i id(1, 1);
	const Case cases[] = {
		{ [&] { grid.set_point_solid(id); }, "Condition \"dirty\" is true." },
		{ [&] { EXPECT_FALSE(grid.is_point_solid(id)); }, "Condition \"dirty\" is true. Returning: false" },
		{ [&] { grid.set_point_weight_scale(id, 2); }, "Condition \"dirty\" is true." },
		{ [&] { EXPECT_EQ(grid.get_point_weight_scale(id), 0.0f); }, "Condition \"dirty\" is true. Returning: 0" },
		{ [&] { EXPECT_EQ(grid.get_point_position(id), Vector2()); }, "Condition \"dirty\" is true. Returning: Vector2()" },
		{ [&] { grid.fill_solid_region(Rect2i(0, 0, 2, 2)); }, "Condition \"dirty\" is true." },
		{ [&] { grid.fill_weight_scale_region(Rect2i(0, 0, 2, 2), -1); }, "Condition \"dirty\" is true." },
		{ [&] { EXPECT_EQ(grid.get_point_path(id, id).size(), 0); }, "Condition \"dirty\" is true. Returning: Vector<Vector2>()" },
		{ [&] { EXPECT_EQ(grid.get_id_path(id, id).size(), 0); }, "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()" },
	};
	for (const Case &c : cases) {
		c.call();
		expect_single_report(c.error, NOT_INITIALIZED);
	}

	grid.update();
	EXPECT_FALSE(grid.is_point_solid(id));
	EXPECT_EQ(grid.get_point_weight_scale(id), 1.0f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, OutOfBoundsReports) {
	build(Rect2i(-2, 3, 4, 2));
	const Vector2i in(-2, 3);
	const Vector2i out(2, 3);
	const std::string where = " Point (2, 3) out of bounds [P: (-2, 3), S: (4, 2)].";

	struct Case {
		std::function<void()> call;
		const char *error;
		const char *what;
	};
	const Case cases[] = {
		{ [&] { grid.set_point_solid(out); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set if point is disabled." },
		{ [&] { EXPECT_FALSE(grid.is_point_solid(out)); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled." },
		{ [&] { grid.set_point_weight_scale(out, -1); }, "Condition \"!is_in_boundsv(p_id)\" is true.", "Can't set point's weight scale." },
		{ [&] { EXPECT_EQ(grid.get_point_weight_scale(out), 0.0f); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: 0", "Can't get point's weight scale." },
		{ [&] { EXPECT_EQ(grid.get_point_position(out), Vector2()); }, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", "Can't get point's position." },
		{ [&] { EXPECT_EQ(grid.get_point_path(out, out).size(), 0); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()", "Can't get id path." },
		{ [&] { EXPECT_EQ(grid.get_point_path(in, out).size(), 0); }, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: Vector<Vector2>()", "Can't get id path." },
		{ [&] { EXPECT_EQ(grid.get_id_path(out, in).size(), 0); }, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path." },
		{ [&] { EXPECT_EQ(grid.get_id_path(in, out).size(), 0); }, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", "Can't get id path." },
	};
	for (const Case &c : cases) {
		c.call();
		expect_single_report(c.error, c.what + where);
	}

	EXPECT_TRUE(grid.is_in_bounds(1, 4));
	EXPECT_FALSE(grid.is_in_bounds(1, 5));
	EXPECT_FALSE(grid.is_in_boundsv(Vector2i(-3, 3)));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, ValueChecks) {
	build(Rect2i(0, 0, 3, 3));

	grid.set_point_weight_scale(Vector2i(1, 1), -0.5f);
	expect_single_report("Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.500000.");
	grid.fill_weight_scale_region(Rect2i(0, 0, 3, 3), -2.25f);
	expect_single_report("Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.250000.");
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(1, 1)), 1.0f);
	grid.set_point_weight_scale(Vector2i(1, 1), 0.0f);
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(1, 1)), 0.0f);
	EXPECT_TRUE(reports.empty());

	grid.set_region(Rect2i(0, 0, -1, 2));
	expect_single_report("Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "");
	EXPECT_EQ(grid.get_region(), Rect2i(0, 0, 3, 3));
	EXPECT_FALSE(grid.is_dirty());

	grid.set_cell_shape((AStarGrid2D::CellShape)-1);
	expect_single_report("Index p_cell_shape = -1 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "");
	grid.set_cell_shape(AStarGrid2D::CELL_SHAPE_MAX);
	expect_single_report("Index p_cell_shape = 3 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "");
	EXPECT_EQ(grid.get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
	EXPECT_FALSE(grid.is_dirty());

	grid.set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_MAX);
	expect_single_report("Index (int)p_diagonal_mode = 4 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).", "");
	grid.set_default_compute_heuristic((AStarGrid2D::Heuristic)-2);
	expect_single_report("Index (int)p_heuristic = -2 is out of bounds ((int)HEURISTIC_MAX = 4).", "");
	grid.set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_MAX);
	expect_single_report("Index (int)p_heuristic = 4 is out of bounds ((int)HEURISTIC_MAX = 4).", "");
	EXPECT_EQ(grid.get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid.get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid.get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
}

// The only test that touches the size setter: its warning is printed once per run.
TEST_F(AStarGrid2DTest, DeprecatedSizeSetter) {
	grid.set_region(Rect2i(2, 3, 1, 1));
	grid.update();
	grid.set_size(Vector2i(4, 5));
	expect_single_report("This method has been deprecated and will be removed in the future.", "The \"size\" property is deprecated, use \"region\" instead.", ERR_HANDLER_WARNING);
	EXPECT_EQ(grid.get_region(), Rect2i(2, 3, 4, 5));
	EXPECT_EQ(grid.get_size(), Vector2i(4, 5));
	EXPECT_TRUE(grid.is_dirty());

	grid.update();
	grid.set_size(Vector2i(4, 5));
	EXPECT_TRUE(reports.empty());
	EXPECT_FALSE(grid.is_dirty());
	grid.set_size(Vector2i(1, -1));
	expect_single_report("Condition \"p_size.x < 0 || p_size.y < 0\" is true.", "");
	EXPECT_EQ(grid.get_size(), Vector2i(4, 5));
}

TEST_F(AStarGrid2DTest, UpdateResetsCellsOnlyWhenDirty) {
	build(Rect2i(0, 0, 3, 3), { Vector2i(1, 1) });
	grid.set_point_weight_scale(Vector2i(2, 2), 4);

	grid.update();
	EXPECT_TRUE(grid.is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(2, 2)), 4.0f);

	grid.set_cell_size(Vector2(2, 2));
	grid.update();
	EXPECT_FALSE(grid.is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(2, 2)), 1.0f);
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, ClearEmptiesTheRegion) {
	build(Rect2i(0, 0, 3, 3));
	grid.clear();
	EXPECT_EQ(grid.get_region(), Rect2i());
	EXPECT_FALSE(grid.is_dirty());
	EXPECT_EQ(grid.get_point_position(Vector2i(0, 0)), Vector2());
	expect_single_report("Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()",
			"Can't get point's position. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");

	// A fresh region builds a fresh grid.
	build(Rect2i(0, 0, 2, 2));
	EXPECT_EQ(to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(1, 1))), (Ids{ Vector2i(0, 0), Vector2i(1, 1) }));
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, FillsTouchOnlyTheOverlap) {
	build(Rect2i(0, 0, 3, 3));
	grid.fill_solid_region(Rect2i(-1, -1, 2, 3));
	grid.fill_weight_scale_region(Rect2i(2, 2, 5, 5), 3);
	grid.fill_solid_region(Rect2i(5, 5, 2, 2));
	grid.fill_weight_scale_region(Rect2i(-4, 0, 2, 2), 7);
	EXPECT_TRUE(reports.empty());

	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 3; x++) {
			EXPECT_EQ(grid.is_point_solid(Vector2i(x, y)), x == 0 && y < 2) << x << "," << y;
			EXPECT_EQ(grid.get_point_weight_scale(Vector2i(x, y)), x == 2 && y == 2 ? 3.0f : 1.0f) << x << "," << y;
		}
	}
	grid.fill_solid_region(Rect2i(0, 0, 3, 3), false);
	EXPECT_FALSE(grid.is_point_solid(Vector2i(0, 0)));
}

TEST_F(AStarGrid2DTest, PositionsPerCellShape) {
	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2 position;
	};
	const Case cases[] = {
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2(32, 16) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(32, 0) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(16, 32) },
	};
	grid.set_region(Rect2i(0, 0, 4, 4));
	grid.set_cell_size(Vector2(16, 16));
	for (const Case &c : cases) {
		grid.set_cell_shape(c.shape);
		grid.set_offset(Vector2());
		grid.update();
		EXPECT_EQ(grid.get_point_position(Vector2i(2, 1)), c.position) << c.shape;
		grid.set_offset(Vector2(-3, 0.5f));
		grid.update();
		EXPECT_EQ(grid.get_point_position(Vector2i(2, 1)), c.position + Vector2(-3, 0.5f)) << c.shape;
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, BuiltInHeuristics) {
	const Vector2i a(0, 0);
	const Vector2i b(3, -4);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_MANHATTAN, a, b), 7.0f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_EUCLIDEAN, a, b), 5.0f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_CHEBYSHEV, a, b), 4.0f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE, a, b), 5.2426405f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE, b, a), 5.2426405f);

	// The factor is the float nearest to sqrt(2) - 1 (bits 0x3ED413CD).
	uint32_t bits = 0x3ED413CDu;
	float factor;
	memcpy(&factor, &bits, 4);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE, a, Vector2i(1, 1)), factor * 1.0f + 1.0f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE, Vector2i(5, 5), Vector2i(7, 4)), factor * 1.0f + 2.0f);
	EXPECT_EQ(AStarGrid2D::compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE, Vector2i(5, 5), Vector2i(4, 7)), factor * 1.0f + 2.0f);
}

// Paths.

struct PathCase {
	const char *name;
	Rect2i region;
	Ids solid;
	AStarGrid2D::DiagonalMode mode;
	bool jumping;
	Vector2i from;
	Vector2i to;
	bool partial;
	Ids expected;
};

constexpr auto ALWAYS = AStarGrid2D::DIAGONAL_MODE_ALWAYS;
constexpr auto NEVER = AStarGrid2D::DIAGONAL_MODE_NEVER;
constexpr auto AT_LEAST_ONE = AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE;
constexpr auto NO_OBSTACLES = AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES;

TEST_F(AStarGrid2DTest, ExactPaths) {
	const Rect2i r2(0, 0, 2, 2);
	const Rect2i r3(0, 0, 3, 3);
	const Rect2i r5(0, 0, 5, 5);
	const Ids one_side = { Vector2i(1, 0) };
	const Ids both_sides = { Vector2i(1, 0), Vector2i(0, 1) };
	const Ids two_steps = { Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1) };
	const Ids diagonal = { Vector2i(0, 0), Vector2i(1, 1) };
	// A wall at x = 2 with one gap at the bottom.
	const Ids wall = { Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2), Vector2i(2, 3) };

	const PathCase cases[] = {
		{ "free 3x3 always", r3, {}, ALWAYS, false, Vector2i(0, 0), Vector2i(2, 2), false, { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2) } },
		// Equal routes: ties go to the point farthest from the start, then to the later heap child.
		{ "free 3x3 never", r3, {}, NEVER, false, Vector2i(0, 0), Vector2i(2, 2), false, { Vector2i(0, 0), Vector2i(1, 0), Vector2i(1, 1), Vector2i(2, 1), Vector2i(2, 2) } },
		{ "same cell", r3, {}, ALWAYS, false, Vector2i(1, 2), Vector2i(1, 2), false, { Vector2i(1, 2) } },
		{ "same cell solid", r3, { Vector2i(1, 2) }, ALWAYS, false, Vector2i(1, 2), Vector2i(1, 2), true, {} },
		{ "start solid", r3, { Vector2i(0, 0) }, ALWAYS, false, Vector2i(0, 0), Vector2i(2, 2), true, {} },

		{ "one side always", r2, one_side, ALWAYS, false, Vector2i(0, 0), Vector2i(1, 1), false, diagonal },
		{ "one side at least one", r2, one_side, AT_LEAST_ONE, false, Vector2i(0, 0), Vector2i(1, 1), false, diagonal },
		{ "one side no obstacles", r2, one_side, NO_OBSTACLES, false, Vector2i(0, 0), Vector2i(1, 1), false, two_steps },
		{ "one side never", r2, one_side, NEVER, false, Vector2i(0, 0), Vector2i(1, 1), false, two_steps },
		{ "both sides always", r2, both_sides, ALWAYS, false, Vector2i(0, 0), Vector2i(1, 1), false, diagonal },
		{ "both sides at least one", r2, both_sides, AT_LEAST_ONE, false, Vector2i(0, 0), Vector2i(1, 1), false, {} },
		{ "both sides no obstacles", r2, both_sides, NO_OBSTACLES, false, Vector2i(0, 0), Vector2i(1, 1), false, {} },
		{ "both sides never", r2, both_sides, NEVER, false, Vector2i(0, 0), Vector2i(1, 1), false, {} },

		{ "one side always jumping", r2, one_side, ALWAYS, true, Vector2i(0, 0), Vector2i(1, 1), false, diagonal },
		{ "one side at least one jumping", r2, one_side, AT_LEAST_ONE, true, Vector2i(0, 0), Vector2i(1, 1), false, diagonal },
		{ "one side no obstacles jumping", r2, one_side, NO_OBSTACLES, true, Vector2i(0, 0), Vector2i(1, 1), false, two_steps },
		{ "one side never jumping", r2, one_side, NEVER, true, Vector2i(0, 0), Vector2i(1, 1), false, two_steps },
		{ "both sides at least one jumping", r2, both_sides, AT_LEAST_ONE, true, Vector2i(0, 0), Vector2i(1, 1), false, {} },

		// Jumps list only the turning points.
		{ "free 5x5 always jumping", r5, {}, ALWAYS, true, Vector2i(0, 0), Vector2i(4, 4), false, { Vector2i(0, 0), Vector2i(4, 4) } },
		{ "free 5x5 never jumping", r5, {}, NEVER, true, Vector2i(0, 0), Vector2i(4, 4), false, { Vector2i(0, 0), Vector2i(0, 4), Vector2i(4, 4) } },
		{ "wall never", r5, wall, NEVER, false, Vector2i(1, 0), Vector2i(3, 0), false,
				{ Vector2i(1, 0), Vector2i(1, 1), Vector2i(1, 2), Vector2i(1, 3), Vector2i(1, 4), Vector2i(2, 4), Vector2i(3, 4), Vector2i(3, 3), Vector2i(3, 2), Vector2i(3, 1), Vector2i(3, 0) } },
		{ "wall never jumping", r5, wall, NEVER, true, Vector2i(1, 0), Vector2i(3, 0), false,
				{ Vector2i(1, 0), Vector2i(1, 4), Vector2i(3, 4), Vector2i(3, 0) } },
		{ "wall no obstacles", r5, wall, NO_OBSTACLES, false, Vector2i(1, 0), Vector2i(3, 0), false,
				{ Vector2i(1, 0), Vector2i(1, 1), Vector2i(1, 2), Vector2i(1, 3), Vector2i(1, 4), Vector2i(2, 4), Vector2i(3, 4), Vector2i(3, 3), Vector2i(3, 2), Vector2i(3, 1), Vector2i(3, 0) } },
		{ "wall always", r5, wall, ALWAYS, false, Vector2i(1, 0), Vector2i(3, 0), false,
				{ Vector2i(1, 0), Vector2i(1, 1), Vector2i(1, 2), Vector2i(1, 3), Vector2i(2, 4), Vector2i(3, 3), Vector2i(3, 2), Vector2i(3, 1), Vector2i(3, 0) } },

		// Unreachable goals.
		{ "goal solid", r3, { Vector2i(2, 2) }, ALWAYS, false, Vector2i(0, 0), Vector2i(2, 2), false, {} },
		{ "goal solid partial", Rect2i(0, 0, 4, 1), { Vector2i(3, 0) }, ALWAYS, false, Vector2i(0, 0), Vector2i(3, 0), true,
				{ Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0) } },
		{ "walled off", Rect2i(0, 0, 5, 3), { Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2) }, ALWAYS, false, Vector2i(0, 0), Vector2i(4, 1), false, {} },
		{ "walled off partial", Rect2i(0, 0, 5, 3), { Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2) }, ALWAYS, false, Vector2i(0, 0), Vector2i(4, 1), true,
				{ Vector2i(0, 0), Vector2i(1, 1) } },
		// No jump from the start finds a point, so the start is the only point looked at.
		{ "walled off partial jumping", Rect2i(0, 0, 5, 3), { Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2) }, ALWAYS, true, Vector2i(0, 0), Vector2i(4, 1), true,
				{ Vector2i(0, 0) } },
	};

	for (const PathCase &c : cases) {
		AStarGrid2D g;
		g.set_region(c.region);
		g.update();
		for (const Vector2i &id : c.solid) {
			g.set_point_solid(id);
		}
		g.set_diagonal_mode(c.mode);
		g.set_jumping_enabled(c.jumping);
		const Ids path = to_ids(g.get_id_path(c.from, c.to, c.partial));
		EXPECT_EQ(ids_text(path), ids_text(c.expected)) << c.name;

		// The point path holds the positions of the same ids.
		const Vector<Vector2> points = g.get_point_path(c.from, c.to, c.partial);
		ASSERT_EQ((size_t)points.size(), path.size()) << c.name;
		for (size_t i = 0; i < path.size(); i++) {
			EXPECT_EQ(points[(int64_t)i], g.get_point_position(path[i])) << c.name;
		}
	}
	EXPECT_TRUE(reports.empty());
}

TEST_F(AStarGrid2DTest, WeightScalesSteerOnlyTheStepwiseSearch) {
	build(Rect2i(0, 0, 3, 2));
	grid.set_diagonal_mode(NEVER);
	const Ids straight = { Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0) };
	EXPECT_EQ(to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0))), straight);

	grid.set_point_weight_scale(Vector2i(1, 0), 5);
	EXPECT_EQ(ids_text(to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0)))),
			ids_text({ Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1), Vector2i(2, 1), Vector2i(2, 0) }));

	grid.set_jumping_enabled(true);
	EXPECT_EQ(to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0))), (Ids{ Vector2i(0, 0), Vector2i(2, 0) }));
}

TEST_F(AStarGrid2DTest, RoutesDependOnIdsNotPositions) {
	const Ids wall = { Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2), Vector2i(1, 3) };
	build(Rect2i(0, 0, 5, 5), wall);
	const Ids reference = to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(4, 0)));
	ASSERT_FALSE(reference.empty());

	grid.set_cell_size(Vector2(7, 0.25f));
	grid.set_offset(Vector2(-100, 3));
	grid.set_cell_shape(AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT);
	grid.update();
	for (const Vector2i &id : wall) {
		grid.set_point_solid(id);
	}
	EXPECT_EQ(to_ids(grid.get_id_path(Vector2i(0, 0), Vector2i(4, 0))), reference);
}

// Cost overrides replace the built-in heuristics.
class ManhattanOnlyGrid : public AStarGrid2D {
public:
	mutable int compute_calls = 0;
	float _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const override {
		compute_calls++;
		// Diagonal steps cost as much as two straight ones, and row 0 is expensive.
		return float(std::abs(p_to_id.x - p_from_id.x) + std::abs(p_to_id.y - p_from_id.y)) * (p_to_id.y == 0 ? 10.0f : 1.0f);
	}
	float _estimate_cost(const Vector2i &, const Vector2i &) const override {
		return 0.0f;
	}
};

TEST_F(AStarGrid2DTest, OverriddenCostsDriveTheSearch) {
	ManhattanOnlyGrid g;
	g.set_region(Rect2i(0, 0, 3, 2));
	g.update();
	const Ids path = to_ids(g.get_id_path(Vector2i(0, 0), Vector2i(2, 0)));
	EXPECT_GT(g.compute_calls, 0);
	ASSERT_EQ(path.size(), 4u) << ids_text(path);
	EXPECT_EQ(path[0], Vector2i(0, 0));
	EXPECT_EQ(path[1].y, 1);
	EXPECT_EQ(path[2].y, 1);
	EXPECT_EQ(path[3], Vector2i(2, 0));
}

// Random grids against a plain Dijkstra search over the same moves.

struct RandomGrid {
	int w = 0;
	int h = 0;
	std::vector<char> solid;
	std::vector<float> weight;

	bool blocked(int p_x, int p_y) const {
		return p_x < 0 || p_y < 0 || p_x >= w || p_y >= h || solid[size_t(p_y * w + p_x)];
	}

	// Whether one step from (x, y) by (dx, dy) is allowed under the mode.
	bool step_allowed(int p_x, int p_y, int p_dx, int p_dy, AStarGrid2D::DiagonalMode p_mode) const {
		if (blocked(p_x + p_dx, p_y + p_dy)) {
			return false;
		}
		if (p_dx == 0 || p_dy == 0) {
			return true;
		}
		const bool a = !blocked(p_x + p_dx, p_y);
		const bool b = !blocked(p_x, p_y + p_dy);
		switch (p_mode) {
			case AStarGrid2D::DIAGONAL_MODE_ALWAYS:
				return true;
			case AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
				return a || b;
			case AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
				return a && b;
			default:
				return false;
		}
	}

	// Cheapest route costs from p_from to every cell (infinity when unreachable).
	std::vector<double> dijkstra(Vector2i p_from, AStarGrid2D::DiagonalMode p_mode, AStarGrid2D::Heuristic p_cost, bool p_weights) const {
		std::vector<double> dist(size_t(w * h), std::numeric_limits<double>::infinity());
		using Entry = std::pair<double, int>;
		std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
		dist[size_t(p_from.y * w + p_from.x)] = 0;
		queue.push({ 0.0, p_from.y * w + p_from.x });
		while (!queue.empty()) {
			const auto [d, index] = queue.top();
			queue.pop();
			if (d > dist[size_t(index)]) {
				continue;
			}
			const int x = index % w;
			const int y = index / w;
			for (int dy = -1; dy <= 1; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					if ((dx == 0 && dy == 0) || !step_allowed(x, y, dx, dy, p_mode)) {
						continue;
					}
					const int next = (y + dy) * w + x + dx;
					const double step = AStarGrid2D::compute_heuristic(p_cost, Vector2i(x, y), Vector2i(x + dx, y + dy)) * (p_weights ? weight[size_t(next)] : 1.0f);
					if (d + step < dist[size_t(next)]) {
						dist[size_t(next)] = d + step;
						queue.push({ d + step, next });
					}
				}
			}
		}
		return dist;
	}
};

struct CrossCheck {
	AStarGrid2D::DiagonalMode mode;
	AStarGrid2D::Heuristic cost;
	AStarGrid2D::Heuristic estimate;
	bool jumping;
	bool weights;
};

TEST_F(AStarGrid2DTest, RandomGridsMatchDijkstra) {
	using H = AStarGrid2D;
	// Every estimate here is consistent with its cost, so routes are optimal.
	const CrossCheck checks[] = {
		{ ALWAYS, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_EUCLIDEAN, false, false },
		{ ALWAYS, H::HEURISTIC_OCTILE, H::HEURISTIC_OCTILE, false, true },
		{ ALWAYS, H::HEURISTIC_CHEBYSHEV, H::HEURISTIC_CHEBYSHEV, false, true },
		{ ALWAYS, H::HEURISTIC_MANHATTAN, H::HEURISTIC_CHEBYSHEV, false, false },
		{ NEVER, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_MANHATTAN, false, true },
		{ AT_LEAST_ONE, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_OCTILE, false, true },
		{ NO_OBSTACLES, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_EUCLIDEAN, false, true },
		{ ALWAYS, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_EUCLIDEAN, true, false },
		{ ALWAYS, H::HEURISTIC_OCTILE, H::HEURISTIC_OCTILE, true, false },
		{ NEVER, H::HEURISTIC_MANHATTAN, H::HEURISTIC_MANHATTAN, true, false },
		{ AT_LEAST_ONE, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_EUCLIDEAN, true, false },
		{ NO_OBSTACLES, H::HEURISTIC_EUCLIDEAN, H::HEURISTIC_EUCLIDEAN, true, false },
	};

	std::mt19937 rng(20261217);
	int reachable = 0;
	for (int round = 0; round < 6; round++) {
		RandomGrid rg;
		rg.w = 12 + round * 3;
		rg.h = 10 + round * 2;
		rg.solid.resize(size_t(rg.w * rg.h));
		rg.weight.resize(size_t(rg.w * rg.h));
		AStarGrid2D g;
		g.set_region(Rect2i(0, 0, rg.w, rg.h));
		g.update();
		for (int y = 0; y < rg.h; y++) {
			for (int x = 0; x < rg.w; x++) {
				const size_t i = size_t(y * rg.w + x);
				rg.solid[i] = (rng() % 100) < 30;
				rg.weight[i] = 1.0f + float(rng() % 8) * 0.25f;
				g.set_point_solid(Vector2i(x, y), rg.solid[i]);
			}
		}

		for (const CrossCheck &check : checks) {
			g.set_diagonal_mode(check.mode);
			g.set_default_compute_heuristic(check.cost);
			g.set_default_estimate_heuristic(check.estimate);
			g.set_jumping_enabled(check.jumping);
			g.fill_weight_scale_region(g.get_region(), 1.0f);
			if (check.weights) {
				for (int y = 0; y < rg.h; y++) {
					for (int x = 0; x < rg.w; x++) {
						g.set_point_weight_scale(Vector2i(x, y), rg.weight[size_t(y * rg.w + x)]);
					}
				}
			}

			for (int pair = 0; pair < 8; pair++) {
				const Vector2i from(int(rng() % uint32_t(rg.w)), int(rng() % uint32_t(rg.h)));
				const Vector2i to(int(rng() % uint32_t(rg.w)), int(rng() % uint32_t(rg.h)));
				const std::vector<double> dist = rg.dijkstra(from, check.mode, check.cost, check.weights);
				const double expected = rg.blocked(from.x, from.y) ? std::numeric_limits<double>::infinity() : dist[size_t(to.y * rg.w + to.x)];
				const Ids path = to_ids(g.get_id_path(from, to));
				const std::string where = "round " + std::to_string(round) + " mode " + std::to_string(check.mode) + " jumping " + std::to_string(check.jumping) + " " + ids_text({ from, to }) + " path " + ids_text(path);

				if (std::isinf(expected)) {
					EXPECT_TRUE(path.empty()) << where;
					continue;
				}
				ASSERT_FALSE(path.empty()) << where;
				reachable++;
				EXPECT_EQ(path.front(), from) << where;
				EXPECT_EQ(path.back(), to) << where;

				// Walk every segment cell by cell: each step must be a legal move.
				double cost = 0;
				for (size_t i = 1; i < path.size(); i++) {
					const Vector2i d = path[i] - path[i - 1];
					const int steps = std::max(std::abs(d.x), std::abs(d.y));
					ASSERT_TRUE(steps > 0 && (d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y))) << where;
					ASSERT_TRUE(check.jumping || steps == 1) << where;
					const int sx = d.x / steps;
					const int sy = d.y / steps;
					for (int s = 0; s < steps; s++) {
						ASSERT_TRUE(rg.step_allowed(path[i - 1].x + sx * s, path[i - 1].y + sy * s, sx, sy, check.mode)) << where;
					}
					const float scale = check.weights ? rg.weight[size_t(path[i].y * rg.w + path[i].x)] : 1.0f;
					cost += AStarGrid2D::compute_heuristic(check.cost, path[i - 1], path[i]) * scale;
				}
				EXPECT_NEAR(cost, expected, 1e-3 * (1.0 + expected)) << where;
			}
		}
	}
	// Most of the 576 pairs must be joined for the comparison to mean anything.
	EXPECT_GT(reachable, 250);
	EXPECT_TRUE(reports.empty());
}

} // namespace
