#include "core/math/a_star.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_virtual.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

#include <cmath>

namespace {

// Report texts with one id, written as "%d" would.
String _id_message(const char *p_before, int64_t p_id, const char *p_after) {
	return String(p_before) + String::num_int64(p_id) + p_after;
}

// Report texts with one weight, written as "%f" would: six decimals.
String _weight_message(const char *p_before, float p_weight, const char *p_after) {
	const double value = double(p_weight);
	String text = String::num(Math::abs(value), 6).pad_decimals(6);
	if (std::signbit(value)) {
		text = String("-") + text;
	}
	return String(p_before) + text + p_after;
}

// Square root of the squared differences (second minus first) summed x, y, z.
float _euclidean(const Vector3 &p_from, const Vector3 &p_to) {
	const float dx = p_to.x - p_from.x;
	const float dy = p_to.y - p_from.y;
	const float dz = p_to.z - p_from.z;
	return Math::sqrt(dx * dx + dy * dy + dz * dz);
}

// Walks came_from from the end back to the start twice: once to size the
// result, once to fill it back to front.
template <typename T, typename TPoint, typename TGet>
Vector<T> _build_path(TPoint *p_begin_point, TPoint *p_end_point, TGet p_get) {
	int64_t count = 1;
	for (TPoint *p = p_end_point; p != p_begin_point; p = p->came_from) {
		count++;
	}

	Vector<T> path;
	path.resize(count);
	T *w = path.ptrw();
	int64_t idx = count - 1;
	for (TPoint *p = p_end_point; p != p_begin_point; p = p->came_from) {
		w[idx--] = p_get(p);
	}
	w[0] = p_get(p_begin_point);
	return path;
}

} // namespace

/** AStar3D: points. */

int64_t AStar3D::get_available_point_id() const {
	if (points.has(free_id_hint)) {
		int64_t cur_new_id = free_id_hint + 1;
		while (points.has(cur_new_id)) {
			cur_new_id++;
		}
		free_id_hint = cur_new_id;
	}
	return free_id_hint;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_pos, float p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, _id_message("Can't add a point with negative id: ", p_id, "."));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't add a point with weight scale less than 0.0: ", p_weight_scale, "."));

	Point **found_pt = points.getptr(p_id);
	if (found_pt) {
		(*found_pt)->pos = p_pos;
		(*found_pt)->weight_scale = p_weight_scale;
		return;
	}

	Point *pt = memnew(Point);
	pt->id = p_id;
	pt->pos = p_pos;
	pt->weight_scale = p_weight_scale;
	points.insert(p_id, pt);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), _id_message("Can't get point's position. Point with id: ", p_id, " doesn't exist."));
	return (*point_entry)->pos;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_pos) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't set point's position. Point with id: ", p_id, " doesn't exist."));
	(*point_entry)->pos = p_pos;
}

float AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, _id_message("Can't get point's weight scale. Point with id: ", p_id, " doesn't exist."));
	return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, float p_weight_scale) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't set point's weight scale. Point with id: ", p_id, " doesn't exist."));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, _weight_message("Can't set point's weight scale less than 0.0: ", p_weight_scale, "."));
	(*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, _id_message("Can't remove point. Point with id: ", p_id, " doesn't exist."));
	Point *p = *point_entry;

	for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
		segments.erase(Segment(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}
	for (const KeyValue<int64_t, Point *> &kv : p->incoming_neighbors) {
		segments.erase(Segment(p_id, kv.key));
		kv.value->neighbors.erase(p->id);
		kv.value->incoming_neighbors.erase(p->id);
	}

	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), _id_message("Can't get point's connections. Point with id: ", p_id, " doesn't exist."));

	Vector<int64_t> point_list;
	for (const KeyValue<int64_t, Point *> &kv : (*p_entry)->neighbors) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> point_list;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		point_list.push_back(kv.key);
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p_entry, _id_message("Can't set if point is disabled. Point with id: ", p_id, " doesn't exist."));
	(*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, _id_message("Can't get if point is disabled. Point with id: ", p_id, " doesn't exist."));
	return !(*p_entry)->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

/** AStar3D: links. */

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, _id_message("Can't connect point with id: ", p_id, " to itself."));

	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, _id_message("Can't connect points. Point with id: ", p_id, " doesn't exist."));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, _id_message("Can't connect points. Point with id: ", p_with_id, " doesn't exist."));
	Point *a = *a_entry;
	Point *b = *b_entry;

	a->neighbors.insert(b->id, b);
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
	} else {
		b->incoming_neighbors.insert(a->id, a);
	}

	Segment s(p_id, p_with_id);
	if (p_bidirectional) {
		s.direction = Segment::BIDIRECTIONAL;
	}

	HashSet<Segment, Segment>::Iterator element = segments.find(s);
	if (element) {
		s.direction |= element->direction;
		if (s.direction == Segment::BIDIRECTIONAL) {
			// Both ways now: neither end is an incoming-only neighbour any more.
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
		const Segment stored = *element;
		segments.erase(stored);
	}
	segments.insert(s);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, _id_message("Can't disconnect points. Point with id: ", p_id, " doesn't exist."));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, _id_message("Can't disconnect points. Point with id: ", p_with_id, " doesn't exist."));
	Point *a = *a_entry;
	Point *b = *b_entry;

	Segment s(p_id, p_with_id);
	const int remove_direction = p_bidirectional ? int(Segment::BIDIRECTIONAL) : int(s.direction);

	HashSet<Segment, Segment>::Iterator element = segments.find(s);
	if (!element) {
		return;
	}
	const int stored_direction = element->direction;
	s.direction = uint8_t(stored_direction & ~remove_direction);

	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (stored_direction != Segment::BIDIRECTIONAL) {
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
	} else {
		if (s.direction == Segment::NONE) {
			b->incoming_neighbors.erase(a->id);
		} else {
			// B still links to A.
			a->incoming_neighbors.insert(b->id, b);
		}
	}

	const Segment stored = *element;
	segments.erase(stored);
	if (s.direction != Segment::NONE) {
		segments.insert(s);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	const Segment s(p_id, p_with_id);
	const HashSet<Segment, Segment>::Iterator element = segments.find(s);
	return element && (p_bidirectional || (element->direction & s.direction) == s.direction);
}

/** AStar3D: sizes. */

int64_t AStar3D::get_point_count() const {
	return points.size();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, _id_message("New capacity must be greater than 0, new was: ", p_num_nodes, "."));
	// Counts beyond 32 bits are passed on saturated; the map refuses them.
	points.reserve(uint32_t(MIN(p_num_nodes, int64_t(UINT32_MAX))));
}

void AStar3D::clear() {
	free_id_hint = 0;
	for (const KeyValue<int64_t, Point *> &kv : points) {
		memdelete(kv.value);
	}
	segments.clear();
	points.clear();
}

/** AStar3D: nearest queries. */

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	float closest_dist = 1e20f;

	for (const KeyValue<int64_t, Point *> &kv : points) {
		if (!p_include_disabled && !kv.value->enabled) {
			continue;
		}
		const float dx = kv.value->pos.x - p_point.x;
		const float dy = kv.value->pos.y - p_point.y;
		const float dz = kv.value->pos.z - p_point.z;
		const float d = dx * dx + dy * dy + dz * dz;
		// Equally near points go to the lowest id, whatever the map order.
		if (d < closest_dist || (d == closest_dist && kv.key <= closest_id)) {
			closest_dist = d;
			closest_id = kv.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	float closest_dist = 1e20f;
	Vector3 closest_point;

	for (const Segment &E : segments) {
		const Point *from_point = points.get(E.low_id);
		const Point *to_point = points.get(E.high_id);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}

		const Vector3 s = from_point->pos;
		const Vector3 n = to_point->pos - s;
		const float l2 = n.dot(n);
		Vector3 p;
		if (l2 < 1e-20f) {
			p = s; // Both ends in one place.
		} else {
			const float t = n.dot(p_point - s) / l2;
			if (t <= 0.0f) {
				p = s;
			} else if (t >= 1.0f) {
				p = to_point->pos;
			} else {
				p = s + n * t;
			}
		}

		const float dx = p.x - p_point.x;
		const float dy = p.y - p_point.y;
		const float dz = p.z - p_point.z;
		const float d = dx * dx + dy * dy + dz * dz;
		if (d < closest_dist) {
			closest_point = p;
			closest_dist = d;
		}
	}
	return closest_point;
}

/** AStar3D: search. */

template <typename THooks>
bool AStar3D::_find_path_with(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, const THooks &p_hooks) {
	search_counter++;
	best_partial_point = nullptr;

	if (!p_begin_point->enabled) {
		return false;
	}
	if (p_begin_point == p_end_point) {
		return true;
	}
	if (!p_end_point->enabled && !p_allow_partial_path) {
		return false;
	}

	p_begin_point->g_cost = 0;
	p_begin_point->f_cost = p_hooks._estimate_cost(p_begin_point->id, p_end_point->id);
	p_begin_point->reach_cost = 0;
	p_begin_point->remaining_estimate = p_hooks._estimate_cost(p_begin_point->id, p_end_point->id);

	LocalVector<Point *> open_list;
	open_list.reserve(2);
	SortArray<Point *, SortPoints> sorter;

	// The start goes on the list without an open marker; it is closed first.
	open_list.push_back(p_begin_point);

	while (!open_list.is_empty()) {
		Point *p = open_list[0];

		if (best_partial_point == nullptr || best_partial_point->remaining_estimate > p->remaining_estimate ||
				(best_partial_point->remaining_estimate == p->remaining_estimate && best_partial_point->reach_cost > p->reach_cost)) {
			best_partial_point = p;
		}

		if (p == p_end_point) {
			return true;
		}

		sorter.pop_heap(0, open_list.size(), open_list.ptr());
		open_list.remove_at(open_list.size() - 1);
		p->closed_in_search = search_counter;

		for (const KeyValue<int64_t, Point *> &kv : p->neighbors) {
			Point *e = kv.value;
			if (!e->enabled || e->closed_in_search == search_counter) {
				continue;
			}
			if (neighbor_filter_enabled && p_hooks._filter_neighbor(p->id, e->id)) {
				continue;
			}

			const float step = e->weight_scale * p_hooks._compute_cost(p->id, e->id);
			const float tentative_g_score = step + p->g_cost;
			bool new_point = false;

			if (e->opened_in_search != search_counter) {
				e->opened_in_search = search_counter;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_score >= e->g_cost) {
				continue; // No better route.
			}

			e->came_from = p;
			e->g_cost = tentative_g_score;
			e->f_cost = e->g_cost + p_hooks._estimate_cost(e->id, p_end_point->id);
			e->reach_cost = tentative_g_score;
			e->remaining_estimate = e->f_cost - e->g_cost;

			if (new_point) {
				sorter.push_heap(0, int64_t(open_list.size()) - 1, 0, e, open_list.ptr());
			} else {
				int64_t idx = 0;
				while (open_list[idx] != e) {
					idx++;
				}
				sorter.push_heap(0, idx, 0, e, open_list.ptr());
			}
		}
	}
	return false;
}

bool AStar3D::_find_path(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	return _find_path_with(p_begin_point, p_end_point, p_allow_partial_path, *this);
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(), _id_message("Can't get point path. Point with id: ", p_from_id, " doesn't exist."));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(), _id_message("Can't get point path. Point with id: ", p_to_id, " doesn't exist."));

	Point *begin_point = *a_entry;
	Point *end_point = *b_entry;
	if (!_find_path(begin_point, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || best_partial_point == nullptr) {
			return Vector<Vector3>();
		}
		end_point = best_partial_point;
	}
	return _build_path<Vector3>(begin_point, end_point, [](const Point *p_point) { return p_point->pos; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_from_id, " doesn't exist."));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_to_id, " doesn't exist."));

	Point *begin_point = *a_entry;
	Point *end_point = *b_entry;
	if (!_find_path(begin_point, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || best_partial_point == nullptr) {
			return Vector<int64_t>();
		}
		end_point = best_partial_point;
	}
	return _build_path<int64_t>(begin_point, end_point, [](const Point *p_point) { return p_point->id; });
}

/** AStar3D: default hooks. */

float AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_from_id, " doesn't exist."));
	Point *const *end_entry = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_end_id, " doesn't exist."));
	return _euclidean((*from_entry)->pos, (*end_entry)->pos);
}

float AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't compute cost. Point with id: ", p_from_id, " doesn't exist."));
	Point *const *to_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, _id_message("Can't compute cost. Point with id: ", p_to_id, " doesn't exist."));
	return _euclidean((*from_entry)->pos, (*to_entry)->pos);
}

bool AStar3D::_filter_neighbor(int64_t, int64_t) const {
	return false;
}

AStar3D::~AStar3D() {
	clear();
	points.reset();
}

/** AStar2D. */

int64_t AStar2D::get_available_point_id() const {
	return graph.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_pos, float p_weight_scale) {
	graph.add_point(p_id, Vector3(p_pos.x, p_pos.y, 0), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	const Vector3 p = graph.get_point_position(p_id);
	return Vector2(p.x, p.y);
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_pos) {
	graph.set_point_position(p_id, Vector3(p_pos.x, p_pos.y, 0));
}

float AStar2D::get_point_weight_scale(int64_t p_id) const {
	return graph.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, float p_weight_scale) {
	graph.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	graph.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return graph.has_point(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return graph.get_point_connections(p_id);
}

Vector<int64_t> AStar2D::get_point_ids() {
	return graph.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	graph.set_neighbor_filter_enabled(p_enabled);
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return graph.is_neighbor_filter_enabled();
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	graph.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return graph.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return graph.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return graph.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return graph.get_point_capacity();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	graph.reserve_space(p_num_nodes);
}

void AStar2D::clear() {
	graph.clear();
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return graph.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	const Vector3 p = graph.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
	return Vector2(p.x, p.y);
}

bool AStar2D::_find_path(AStar3D::Point *p_begin_point, AStar3D::Point *p_end_point, bool p_allow_partial_path) {
	return graph._find_path_with(p_begin_point, p_end_point, p_allow_partial_path, *this);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(), _id_message("Can't get point path. Point with id: ", p_from_id, " doesn't exist."));
	AStar3D::Point **b_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(), _id_message("Can't get point path. Point with id: ", p_to_id, " doesn't exist."));

	AStar3D::Point *begin_point = *a_entry;
	AStar3D::Point *end_point = *b_entry;
	if (!_find_path(begin_point, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.best_partial_point == nullptr) {
			return Vector<Vector2>();
		}
		end_point = graph.best_partial_point;
	}
	return _build_path<Vector2>(begin_point, end_point, [](const AStar3D::Point *p_point) { return Vector2(p_point->pos.x, p_point->pos.y); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_from_id, " doesn't exist."));
	AStar3D::Point **to_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(), _id_message("Can't get id path. Point with id: ", p_to_id, " doesn't exist."));

	AStar3D::Point *begin_point = *a_entry;
	AStar3D::Point *end_point = *to_entry;
	if (!_find_path(begin_point, end_point, p_allow_partial_path)) {
		if (!p_allow_partial_path || graph.best_partial_point == nullptr) {
			return Vector<int64_t>();
		}
		end_point = graph.best_partial_point;
	}
	return _build_path<int64_t>(begin_point, end_point, [](const AStar3D::Point *p_point) { return p_point->id; });
}

float AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	AStar3D::Point *const *from_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_from_id, " doesn't exist."));
	AStar3D::Point *const *end_entry = graph.points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, _id_message("Can't estimate cost. Point with id: ", p_end_id, " doesn't exist."));
	return _euclidean((*from_entry)->pos, (*end_entry)->pos);
}

float AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	AStar3D::Point *const *from_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, _id_message("Can't compute cost. Point with id: ", p_from_id, " doesn't exist."));
	AStar3D::Point *const *to_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, _id_message("Can't compute cost. Point with id: ", p_to_id, " doesn't exist."));
	return _euclidean((*from_entry)->pos, (*to_entry)->pos);
}

bool AStar2D::_filter_neighbor(int64_t, int64_t) const {
	return false;
}

// ---- script registration ----

namespace {

// The three overridable hooks, shared by both classes.
template <typename T>
void bind_astar_virtuals() {
	const StringName cls = T::get_class_static();
	ClassDB::add_virtual_method(cls, make_virtual_method_info<bool, int64_t, int64_t>("_filter_neighbor", VIRTUAL_FLAG_CONST), true, Vector<String>{ "from_id", "neighbor_id" });
	ClassDB::add_virtual_method(cls, make_virtual_method_info<float, int64_t, int64_t>("_estimate_cost", VIRTUAL_FLAG_CONST), true, Vector<String>{ "from_id", "end_id" });
	ClassDB::add_virtual_method(cls, make_virtual_method_info<float, int64_t, int64_t>("_compute_cost", VIRTUAL_FLAG_CONST), true, Vector<String>{ "from_id", "to_id" });
}

} // namespace

Vector<Vector3> AStar3D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar3D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar3D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar3D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar3D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar3D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar3D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar3D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar3D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, DEFVAL(false));

	bind_astar_virtuals<AStar3D>();

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");
}

void AStar3D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_bind_compat);
}

Vector<Vector2> AStar2D::_get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &AStar2D::get_point_ids);

	ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &AStar2D::is_neighbor_filter_enabled);

	ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &AStar2D::is_point_disabled);

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &AStar2D::connect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &AStar2D::disconnect_points, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &AStar2D::are_points_connected, DEFVAL(true));

	ClassDB::bind_method(D_METHOD("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &AStar2D::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, DEFVAL(false));

	bind_astar_virtuals<AStar2D>();

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");
}

void AStar2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_bind_compat);
}
