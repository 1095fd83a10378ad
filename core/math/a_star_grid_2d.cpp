#include "core/math/a_star_grid_2d.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_virtual.h"
#include "core/string/ustring.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

#include <cmath>

namespace {

constexpr const char *NOT_INITIALIZED_MESSAGE = "Grid is not initialized. Call the update method.";

float heuristic_euclidean(float p_dx, float p_dy) {
	return Math::sqrt(p_dx * p_dx + p_dy * p_dy);
}

float heuristic_manhattan(float p_dx, float p_dy) {
	return p_dx + p_dy;
}

float heuristic_octile(float p_dx, float p_dy) {
	// The single-precision value nearest to sqrt(2) - 1.
	constexpr float F = 0.41421357f;
	return p_dy > p_dx ? F * p_dx + p_dy : F * p_dy + p_dx;
}

float heuristic_chebyshev(float p_dx, float p_dy) {
	return MAX(p_dx, p_dy);
}

using HeuristicFunc = float (*)(float, float);
const HeuristicFunc heuristics[AStarGrid2D::HEURISTIC_MAX] = { heuristic_euclidean, heuristic_manhattan, heuristic_octile, heuristic_chebyshev };

// "<p_what> Point <id> out of bounds <region>."
String out_of_bounds_message(const char *p_what, const Vector2i &p_id, const Rect2i &p_region) {
	return String(p_what) + " Point " + String(p_id) + " out of bounds " + String(p_region) + ".";
}

String negative_weight_message(float p_weight_scale) {
	// A "%f" field: six decimals, always written out.
	const String number = String::num(Math::abs((double)p_weight_scale), 6).pad_decimals(6);
	return String("Can't set point's weight scale less than 0.0: ") + (std::signbit(p_weight_scale) ? "-" : "") + number + ".";
}

} // namespace

float AStarGrid2D::compute_heuristic(Heuristic p_heuristic, const Vector2i &p_a, const Vector2i &p_b) {
	const float dx = (float)Math::abs(p_b.x - p_a.x);
	const float dy = (float)Math::abs(p_b.y - p_a.y);
	return heuristics[p_heuristic](dx, dy);
}

float AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const {
	return compute_heuristic(default_estimate_heuristic, p_from_id, p_end_id);
}

float AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const {
	return compute_heuristic(default_compute_heuristic, p_from_id, p_to_id);
}

// Configuration.

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	WARN_DEPRECATED_MSG("The \"size\" property is deprecated, use \"region\" instead.");
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return region.has_point(Vector2i(p_x, p_y));
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return region.has_point(p_id);
}

// Building.

Vector2 AStarGrid2D::_compute_position(int32_t p_x, int32_t p_y) const {
	const Vector2 half = cell_size * 0.5f;
	switch (cell_shape) {
		case CELL_SHAPE_ISOMETRIC_RIGHT:
			return (Vector2((float)(p_x + p_y), (float)(p_y - p_x)) * half + half) + offset;
		case CELL_SHAPE_ISOMETRIC_DOWN:
			return (Vector2((float)(p_x - p_y), (float)(p_x + p_y)) * half + half) + offset;
		case CELL_SHAPE_SQUARE:
		case CELL_SHAPE_MAX:
			break;
	}
	// The cell's corner: no half-cell shift.
	return offset + Vector2((float)p_x, (float)p_y) * cell_size;
}

void AStarGrid2D::_clear_points() {
	grid_points.clear();
	goal_point = nullptr;
	best_partial_point = nullptr;
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}

	_clear_points();
	solid_flags.clear();

	const int32_t w = region.size.x;
	const int32_t h = region.size.y;
	const int32_t end_x = region.position.x + w;
	const int32_t end_y = region.position.y + h;

	solid_flags.reserve(uint32_t((w + 2) * (h + 2)));
	grid_points.reserve(uint32_t(h));

	for (int32_t x = 0; x < w + 2; x++) {
		solid_flags.push_back(true);
	}
	for (int32_t y = region.position.y; y < end_y; y++) {
		LocalVector<GridPoint> row;
		row.reserve(uint32_t(w));
		solid_flags.push_back(true);
		for (int32_t x = region.position.x; x < end_x; x++) {
			GridPoint point;
			point.id = Vector2i(x, y);
			point.position = _compute_position(x, y);
			row.push_back(point);
			solid_flags.push_back(false);
		}
		solid_flags.push_back(true);
		grid_points.push_back(std::move(row));
	}
	for (int32_t x = 0; x < w + 2; x++) {
		solid_flags.push_back(true);
	}

	dirty = false;
}

void AStarGrid2D::clear() {
	_clear_points();
	region = Rect2i();
}

// Per point.

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), out_of_bounds_message("Can't set if point is disabled.", p_id, region));
	_set_solid_unchecked(p_id, p_solid);
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, out_of_bounds_message("Can't get if point is disabled.", p_id, region));
	return _get_solid_unchecked(p_id);
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, float p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), out_of_bounds_message("Can't set point's weight scale.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, negative_weight_message(p_weight_scale));
	_get_point(p_id.x, p_id.y)->weight_scale = p_weight_scale;
}

float AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, out_of_bounds_message("Can't get point's weight scale.", p_id, region));
	return _get_point(p_id.x, p_id.y)->weight_scale;
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), out_of_bounds_message("Can't get point's position.", p_id, region));
	return _get_point(p_id.x, p_id.y)->position;
}

// Per rectangle.

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED_MESSAGE);
	if (!region.intersects(p_region)) {
		return;
	}
	const Rect2i safe = region.intersection(p_region);
	const int32_t end_x = safe.position.x + safe.size.x;
	const int32_t end_y = safe.position.y + safe.size.y;
	for (int32_t y = safe.position.y; y < end_y; y++) {
		for (int32_t x = safe.position.x; x < end_x; x++) {
			_set_solid_unchecked(Vector2i(x, y), p_solid);
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, float p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, negative_weight_message(p_weight_scale));
	if (!region.intersects(p_region)) {
		return;
	}
	const Rect2i safe = region.intersection(p_region);
	const int32_t end_x = safe.position.x + safe.size.x;
	const int32_t end_y = safe.position.y + safe.size.y;
	for (int32_t y = safe.position.y; y < end_y; y++) {
		for (int32_t x = safe.position.x; x < end_x; x++) {
			_get_point(x, y)->weight_scale = p_weight_scale;
		}
	}
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), NOT_INITIALIZED_MESSAGE);
	TypedArray<Dictionary> data;
	if (!region.intersects(p_region)) {
		return data;
	}
	const Rect2i safe = region.intersection(p_region);
	const int32_t end_x = safe.position.x + safe.size.x;
	const int32_t end_y = safe.position.y + safe.size.y;
	for (int32_t y = safe.position.y; y < end_y; y++) {
		for (int32_t x = safe.position.x; x < end_x; x++) {
			const GridPoint *p = _get_point(x, y);
			Dictionary dict;
			dict["id"] = p->id;
			dict["position"] = p->position;
			dict["solid"] = _get_solid_unchecked(p->id);
			dict["weight_scale"] = p->weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

// Search.

void AStarGrid2D::_collect_neighbors(GridPoint *p_point, LocalVector<GridPoint *> &r_neighbors) {
	const int32_t x = p_point->id.x;
	const int32_t y = p_point->id.y;
	const int32_t end_x = region.position.x + region.size.x;
	const int32_t end_y = region.position.y + region.size.y;

	const bool has_top = y > region.position.y;
	const bool has_right = x + 1 < end_x;
	const bool has_bottom = y + 1 < end_y;
	const bool has_left = x > region.position.x;

	bool ts0 = false, ts1 = false, ts2 = false, ts3 = false;
	if (has_top && !_get_solid_unchecked(x, y - 1)) {
		r_neighbors.push_back(_get_point(x, y - 1));
		ts0 = true;
	}
	if (has_right && !_get_solid_unchecked(x + 1, y)) {
		r_neighbors.push_back(_get_point(x + 1, y));
		ts1 = true;
	}
	if (has_bottom && !_get_solid_unchecked(x, y + 1)) {
		r_neighbors.push_back(_get_point(x, y + 1));
		ts2 = true;
	}
	if (has_left && !_get_solid_unchecked(x - 1, y)) {
		r_neighbors.push_back(_get_point(x - 1, y));
		ts3 = true;
	}

	// Diagonals, in the order top-left, top-right, bottom-right, bottom-left.
	bool td0 = false, td1 = false, td2 = false, td3 = false;
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
			td0 = td1 = td2 = td3 = true;
			break;
		case DIAGONAL_MODE_NEVER:
			return;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			td0 = ts3 || ts0;
			td1 = ts0 || ts1;
			td2 = ts1 || ts2;
			td3 = ts2 || ts3;
			break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			td0 = ts3 && ts0;
			td1 = ts0 && ts1;
			td2 = ts1 && ts2;
			td3 = ts2 && ts3;
			break;
		case DIAGONAL_MODE_MAX:
			return;
	}

	if (td0 && has_top && has_left && !_get_solid_unchecked(x - 1, y - 1)) {
		r_neighbors.push_back(_get_point(x - 1, y - 1));
	}
	if (td1 && has_top && has_right && !_get_solid_unchecked(x + 1, y - 1)) {
		r_neighbors.push_back(_get_point(x + 1, y - 1));
	}
	if (td2 && has_bottom && has_right && !_get_solid_unchecked(x + 1, y + 1)) {
		r_neighbors.push_back(_get_point(x + 1, y + 1));
	}
	if (td3 && has_bottom && has_left && !_get_solid_unchecked(x - 1, y + 1)) {
		r_neighbors.push_back(_get_point(x - 1, y + 1));
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_scan_straight(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_from_previous) {
	int32_t cx = p_x;
	int32_t cy = p_y;
	if (p_from_previous) {
		cx += p_dx;
		cy += p_dy;
	}
	// The side cells of (p_x, p_y) across the direction of travel, and those of the cell after it.
	int32_t s1x = p_x - p_dy, s1y = p_y - p_dx;
	int32_t s2x = p_x + p_dy, s2y = p_y + p_dx;
	const Vector2i goal = goal_point->id;

	while (true) {
		if (_get_solid_unchecked(cx, cy)) {
			return nullptr;
		}
		if (cx == goal.x && cy == goal.y) {
			return goal_point;
		}
		if ((_get_solid_unchecked(s1x, s1y) && !_get_solid_unchecked(s1x + p_dx, s1y + p_dy)) ||
				(_get_solid_unchecked(s2x, s2y) && !_get_solid_unchecked(s2x + p_dx, s2y + p_dy))) {
			return _get_point(cx, cy);
		}
		cx += p_dx;
		cy += p_dy;
		s1x += p_dx;
		s1y += p_dy;
		s2x += p_dx;
		s2y += p_dy;
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_jump_point(GridPoint *p_from, GridPoint *p_to) {
	const int32_t dx = p_to->id.x - p_from->id.x;
	const int32_t dy = p_to->id.y - p_from->id.y;
	int32_t x = p_to->id.x;
	int32_t y = p_to->id.y;
	const Vector2i goal = goal_point->id;

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			if (dx == 0 || dy == 0) {
				return _scan_straight(x, y, dx, dy, false);
			}
			int32_t px = x - dx;
			int32_t py = y - dy;
			while (true) {
				if (_get_solid_unchecked(x, y)) {
					return nullptr;
				}
				if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && _get_solid_unchecked(x, py) && _get_solid_unchecked(px, y)) {
					return nullptr;
				}
				if (x == goal.x && y == goal.y) {
					return goal_point;
				}
				if ((_get_solid_unchecked(px, y) && !_get_solid_unchecked(px, y + dy)) ||
						(_get_solid_unchecked(x, py) && !_get_solid_unchecked(x + dx, py))) {
					return _get_point(x, y);
				}
				if (_scan_straight(x + dx, y, dx, 0, false) != nullptr || _scan_straight(x, y + dy, 0, dy, false) != nullptr) {
					return _get_point(x, y);
				}
				px = x;
				py = y;
				x += dx;
				y += dy;
			}
		}
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			if (dx == 0 || dy == 0) {
				return _scan_straight(p_from->id.x, p_from->id.y, dx, dy, true);
			}
			while (true) {
				if (_get_solid_unchecked(x, y) || _get_solid_unchecked(x, y - dy) || _get_solid_unchecked(x - dx, y)) {
					return nullptr;
				}
				if (x == goal.x && y == goal.y) {
					return goal_point;
				}
				// Not symmetric on purpose: a solid cell ahead on the row is enough,
				// one ahead on the column only when the next diagonal cell is free.
				if ((!_get_solid_unchecked(x + dx, y + dy) && _get_solid_unchecked(x, y + dy)) || _get_solid_unchecked(x + dx, y)) {
					return _get_point(x, y);
				}
				if (_scan_straight(x, y, dx, 0, false) != nullptr || _scan_straight(x, y, 0, dy, false) != nullptr) {
					return _get_point(x, y);
				}
				x += dx;
				y += dy;
			}
		}
		case DIAGONAL_MODE_NEVER: {
			if (dy == 0) {
				return _scan_straight(p_from->id.x, p_from->id.y, dx, 0, true);
			}
			while (true) {
				if (_get_solid_unchecked(x, y)) {
					return nullptr;
				}
				if (x == goal.x && y == goal.y) {
					return goal_point;
				}
				if ((!_get_solid_unchecked(x - 1, y) && _get_solid_unchecked(x - 1, y - dy)) ||
						(!_get_solid_unchecked(x + 1, y) && _get_solid_unchecked(x + 1, y - dy))) {
					return _get_point(x, y);
				}
				if (_scan_straight(x, y, 1, 0, true) != nullptr || _scan_straight(x, y, -1, 0, true) != nullptr) {
					return _get_point(x, y);
				}
				y += dy;
			}
		}
		case DIAGONAL_MODE_MAX:
			break;
	}
	return nullptr;
}

bool AStarGrid2D::_find_path(GridPoint *p_begin, GridPoint *p_goal, bool p_allow_partial_path) {
	search_counter++;
	best_partial_point = nullptr;

	if (_get_solid_unchecked(p_begin->id)) {
		return false;
	}
	if (p_begin == p_goal) {
		return true;
	}
	if (_get_solid_unchecked(p_goal->id) && !p_allow_partial_path) {
		return false;
	}

	p_begin->g_cost = 0;
	p_begin->f_cost = _estimate_cost(p_begin->id, p_goal->id);
	p_begin->reach_cost = 0;
	p_begin->remaining_estimate = _estimate_cost(p_begin->id, p_goal->id);

	LocalVector<GridPoint *> open_list;
	open_list.reserve(2);
	open_list.push_back(p_begin);
	goal_point = p_goal;

	SortArray<GridPoint *, SortPoints> sorter;
	LocalVector<GridPoint *> neighbors;

	while (true) {
		GridPoint *p = open_list[0];

		if (best_partial_point == nullptr || p->remaining_estimate < best_partial_point->remaining_estimate ||
				(p->remaining_estimate == best_partial_point->remaining_estimate && p->reach_cost < best_partial_point->reach_cost)) {
			best_partial_point = p;
		}

		// The goal counts as reached only once it is the best open point.
		if (p == p_goal) {
			return true;
		}

		sorter.pop_heap(0, open_list.size(), open_list.ptr());
		open_list.resize(open_list.size() - 1);
		p->closed_in_search = search_counter;

		neighbors.clear();
		_collect_neighbors(p, neighbors);

		for (GridPoint *e : neighbors) {
			float weight_scale = 1.0f;
			if (jumping_enabled) {
				e = _jump_point(p, e);
				if (e == nullptr || e->closed_in_search == search_counter) {
					continue;
				}
			} else {
				if (_get_solid_unchecked(e->id) || e->closed_in_search == search_counter) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const float tentative_g_cost = _compute_cost(p->id, e->id) * weight_scale + p->g_cost;
			bool new_point = false;

			if (e->opened_in_search != search_counter) {
				e->opened_in_search = search_counter;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_cost >= e->g_cost) {
				continue;
			}

			e->came_from = p;
			e->g_cost = tentative_g_cost;
			e->f_cost = _estimate_cost(e->id, p_goal->id) + tentative_g_cost;
			e->reach_cost = tentative_g_cost;
			e->remaining_estimate = e->f_cost - e->g_cost;

			if (new_point) {
				sorter.push_heap(0, open_list.size() - 1, 0, e, open_list.ptr());
			} else {
				// No position index: the open list is searched from the front.
				sorter.push_heap(0, open_list.find(e), 0, e, open_list.ptr());
			}
		}

		if (open_list.is_empty()) {
			return false;
		}
	}
}

// Paths.

Vector<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	if (unlikely(dirty)) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()", NOT_INITIALIZED_MESSAGE);
		return Vector<Vector2i>();
	}
	if (unlikely(!is_in_boundsv(p_from_id))) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", out_of_bounds_message("Can't get id path.", p_from_id, region));
		return Vector<Vector2i>();
	}
	if (unlikely(!is_in_boundsv(p_to_id))) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", out_of_bounds_message("Can't get id path.", p_to_id, region));
		return Vector<Vector2i>();
	}

	GridPoint *a = _get_point(p_from_id.x, p_from_id.y);
	GridPoint *b = _get_point(p_to_id.x, p_to_id.y);

	if (!_find_path(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || best_partial_point == nullptr) {
			return Vector<Vector2i>();
		}
		b = best_partial_point;
	}

	int64_t count = 1;
	for (const GridPoint *p = b; p != a; p = p->came_from) {
		count++;
	}

	Vector<Vector2i> path;
	path.resize(count);
	Vector2i *w = path.ptrw();
	const GridPoint *p = b;
	for (int64_t i = count - 1; i >= 0; i--) {
		w[i] = p->id;
		p = p->came_from;
	}
	return path;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), NOT_INITIALIZED_MESSAGE);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), out_of_bounds_message("Can't get id path.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), out_of_bounds_message("Can't get id path.", p_to_id, region));

	GridPoint *a = _get_point(p_from_id.x, p_from_id.y);
	GridPoint *b = _get_point(p_to_id.x, p_to_id.y);

	if (!_find_path(a, b, p_allow_partial_path)) {
		if (!p_allow_partial_path || best_partial_point == nullptr) {
			return Vector<Vector2>();
		}
		b = best_partial_point;
	}

	int64_t count = 1;
	for (const GridPoint *p = b; p != a; p = p->came_from) {
		count++;
	}

	Vector<Vector2> path;
	path.resize(count);
	Vector2 *w = path.ptrw();
	const GridPoint *p = b;
	for (int64_t i = count - 1; i >= 0; i--) {
		w[i] = p->position;
		p = p->came_from;
	}
	return path;
}

// Script registration.

VARIANT_ENUM_CAST(AStarGrid2D::Heuristic);
VARIANT_ENUM_CAST(AStarGrid2D::DiagonalMode);
VARIANT_ENUM_CAST(AStarGrid2D::CellShape);

TypedArray<Vector2i> AStarGrid2D::_get_id_path_bind(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	const Vector<Vector2i> ids = get_id_path(p_from_id, p_to_id, p_allow_partial_path);
	TypedArray<Vector2i> result;
	result.resize(ids.size());
	for (int64_t i = 0; i < ids.size(); i++) {
		result[i] = ids[i];
	}
	return result;
}

TypedArray<Vector2i> AStarGrid2D::_get_id_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return _get_id_path_bind(p_from_id, p_to_id, false);
}

Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::_get_id_path_bind, DEFVAL(false));

	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, make_virtual_method_info<float, Vector2i, Vector2i>("_estimate_cost", VIRTUAL_FLAG_CONST), true, Vector<String>{ "from_id", "end_id" });
	ClassDB::add_virtual_method(cls, make_virtual_method_info<float, Vector2i, Vector2i>("_compute_cost", VIRTUAL_FLAG_CONST), true, Vector<String>{ "from_id", "to_id" });

	ADD_PROPERTY(PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	BIND_ENUM_CONSTANT(HEURISTIC_EUCLIDEAN);
	BIND_ENUM_CONSTANT(HEURISTIC_MANHATTAN);
	BIND_ENUM_CONSTANT(HEURISTIC_OCTILE);
	BIND_ENUM_CONSTANT(HEURISTIC_CHEBYSHEV);
	BIND_ENUM_CONSTANT(HEURISTIC_MAX);

	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ALWAYS);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_NEVER);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	BIND_ENUM_CONSTANT(DIAGONAL_MODE_MAX);

	BIND_ENUM_CONSTANT(CELL_SHAPE_SQUARE);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_RIGHT);
	BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_DOWN);
	BIND_ENUM_CONSTANT(CELL_SHAPE_MAX);
}

void AStarGrid2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_bind_compat);
}
