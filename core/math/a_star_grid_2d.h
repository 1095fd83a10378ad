#pragma once

// AStarGrid2D: shortest paths on a rectangular grid of cells. Every cell of
// the region is a point, its neighbours are the adjacent cells; callers only
// mark cells solid or scale the cost of stepping into them. Searches can use
// jump-point search and can return a partial path that ends at the reachable
// point closest to an unreachable goal.
//
// The grid is configured (region, offset, cell size, cell shape) and then
// built by update(); per-cell edits and queries are refused while it is dirty.

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Dictionary;
class String;
template <typename T>
class TypedArray;

class AStarGrid2D : public RefCounted {
	ZVCLASS(AStarGrid2D, RefCounted);

public:
	enum Heuristic : int32_t {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	enum DiagonalMode : int32_t {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum CellShape : int32_t {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

private:
	// One per cell. Scores are only meaningful while opened_in_search equals
	// the grid's search_counter, so searches never reset points. 64 bytes.
	struct GridPoint {
		Vector2i id;
		Vector2 position;
		float weight_scale = 1.0f;
		GridPoint *came_from = nullptr;
		float g_cost = 0.0f;
		float f_cost = 0.0f;
		uint64_t opened_in_search = 0;
		uint64_t closed_in_search = 0;
		float reach_cost = 0.0f;
		float remaining_estimate = 0.0f;
	};

	// Tells whether the first point is worse than the second for the open list.
	struct SortPoints {
		_FORCE_INLINE_ bool operator()(const GridPoint *p_a, const GridPoint *p_b) const {
			if (p_a->f_cost > p_b->f_cost) {
				return true;
			}
			// Of two equal estimates the one farther from the start is better.
			return p_a->f_cost == p_b->f_cost && p_a->g_cost < p_b->g_cost;
		}
	};

	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// The region enlarged by one permanently solid cell on every side, so scans
	// stop at the edge without testing the region.
	LocalVector<bool> solid_flags;
	LocalVector<LocalVector<GridPoint>> grid_points;

	GridPoint *goal_point = nullptr;
	GridPoint *best_partial_point = nullptr;
	uint64_t search_counter = 1;

	_FORCE_INLINE_ bool _get_solid_unchecked(int32_t p_x, int32_t p_y) const {
		return solid_flags[uint32_t((p_x - region.position.x + 1) + (p_y - region.position.y + 1) * (region.size.x + 2))];
	}
	_FORCE_INLINE_ bool _get_solid_unchecked(const Vector2i &p_id) const { return _get_solid_unchecked(p_id.x, p_id.y); }
	_FORCE_INLINE_ void _set_solid_unchecked(const Vector2i &p_id, bool p_solid) {
		solid_flags[uint32_t((p_id.x - region.position.x + 1) + (p_id.y - region.position.y + 1) * (region.size.x + 2))] = p_solid;
	}
	_FORCE_INLINE_ GridPoint *_get_point(int32_t p_x, int32_t p_y) {
		return &grid_points[uint32_t(p_y - region.position.y)][uint32_t(p_x - region.position.x)];
	}
	_FORCE_INLINE_ const GridPoint *_get_point(int32_t p_x, int32_t p_y) const {
		return &grid_points[uint32_t(p_y - region.position.y)][uint32_t(p_x - region.position.x)];
	}

	Vector2 _compute_position(int32_t p_x, int32_t p_y) const;
	void _clear_points();

	GridPoint *_jump_point(GridPoint *p_from, GridPoint *p_to);
	GridPoint *_scan_straight(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_from_previous);
	void _collect_neighbors(GridPoint *p_point, LocalVector<GridPoint *> &r_neighbors);
	// Returns whether the goal was reached; leaves best_partial_point behind.
	bool _find_path(GridPoint *p_begin, GridPoint *p_goal, bool p_allow_partial_path);

	// Script forms of the path queries: typed arrays, and the older
	// two-argument signatures.
	TypedArray<Vector2i> _get_id_path_bind(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path);
	TypedArray<Vector2i> _get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);
	Vector<Vector2> _get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// The built-in heuristic p_heuristic applied to two cell ids.
	static float compute_heuristic(Heuristic p_heuristic, const Vector2i &p_a, const Vector2i &p_b);

	// Estimate from a cell to the goal. Overriders replace the built-in
	// heuristic chosen by default_estimate_heuristic.
	virtual float _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const;
	// Cost of moving between two cells: neighbours, or the two ends of a jump.
	virtual float _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const;

	void set_region(const Rect2i &p_region);
	Rect2i get_region() const { return region; }

	// Deprecated: the region's size; the position stays.
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return region.size; }

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const { return offset; }

	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const { return cell_size; }

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const { return cell_shape; }

	// Takes effect at the next search; never makes the grid dirty.
	void set_jumping_enabled(bool p_enabled) { jumping_enabled = p_enabled; }
	bool is_jumping_enabled() const { return jumping_enabled; }

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const { return diagonal_mode; }

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const { return default_compute_heuristic; }

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const { return default_estimate_heuristic; }

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const { return dirty; }

	// Rebuilds the points when dirty, dropping every solid flag and weight scale.
	void update();
	// Drops every point and empties the region; does not make the grid dirty.
	void clear();

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;
	// Scales the cost of every step into the cell; jump-point search ignores it.
	void set_point_weight_scale(const Vector2i &p_id, float p_weight_scale);
	float get_point_weight_scale(const Vector2i &p_id) const;
	Vector2 get_point_position(const Vector2i &p_id) const;

	// The fills touch only the part of p_region inside the grid's region.
	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, float p_weight_scale);
	// One dictionary per point of p_region inside the grid, rows in increasing
	// y: "id", "position", "solid", "weight_scale".
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;

	// Empty when the goal cannot be reached, unless a partial path is allowed.
	Vector<Vector2i> get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
	Vector<Vector2> get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);

	AStarGrid2D() = default;
	AStarGrid2D(const AStarGrid2D &) = delete;
	AStarGrid2D &operator=(const AStarGrid2D &) = delete;
	~AStarGrid2D() override = default;
};
