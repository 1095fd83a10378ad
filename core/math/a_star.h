#pragma once

// Path finding with A* over a free graph of points.
//
// AStar3D keeps points under caller-chosen non-negative ids, each with a
// position, a weight scale that multiplies the cost of every step into it,
// and an enabled flag. Links run one way or both ways. AStar2D wraps a full
// AStar3D and trades Vector2 positions (stored with z = 0), running the same
// search against its own cost hooks.
//
// The cost hooks (_estimate_cost, _compute_cost, _filter_neighbor) are C++
// virtuals here; subclasses override them to steer the search. Both classes
// are registered for scripts with the same method list.

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class AStar2D;

class AStar3D : public RefCounted {
	ZVCLASS(AStar3D, RefCounted);
	friend class AStar2D;

	// One graph node, owned by the point map.
	struct Point {
		int64_t id = 0;
		Vector3 pos;
		float weight_scale = 1.0f;
		bool enabled = true;

		// Points this one links to: the steps a search may take from here.
		AHashMap<int64_t, Point *> neighbors{ 4u };
		// Points linking here that this one does not link back to.
		AHashMap<int64_t, Point *> incoming_neighbors{ 4u };

		// Search state, valid only while the markers equal the search counter.
		Point *came_from = nullptr;
		float g_cost = 0;
		float f_cost = 0;
		uint64_t opened_in_search = 0;
		uint64_t closed_in_search = 0;

		// Read by the closest-point rule of partial paths.
		float reach_cost = 0;
		float remaining_estimate = 0;
	};

	// Heap order of the open list: lower f first, then higher g.
	struct SortPoints {
		_FORCE_INLINE_ bool operator()(const Point *p_a, const Point *p_b) const {
			if (p_a->f_cost > p_b->f_cost) {
				return true;
			} else if (p_a->f_cost < p_b->f_cost) {
				return false;
			}
			return p_a->g_cost < p_b->g_cost;
		}
	};

	// One linked pair; its identity is the id pair, not the direction.
	struct Segment {
		enum {
			NONE = 0,
			LOW_TO_HIGH = 1,
			HIGH_TO_LOW = 2,
			BIDIRECTIONAL = 3,
		};

		int64_t low_id = 0;
		int64_t high_id = 0;
		uint8_t direction = NONE;

		static uint32_t hash(const Segment &p_segment) {
			const uint64_t combined = (uint64_t(hash_one_uint64(uint64_t(p_segment.low_id))) << 32) | uint64_t(hash_one_uint64(uint64_t(p_segment.high_id)));
			return hash_one_uint64(combined);
		}
		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }

		Segment() = default;
		Segment(int64_t p_from, int64_t p_to) {
			if (p_from < p_to) {
				low_id = p_from;
				high_id = p_to;
				direction = LOW_TO_HIGH;
			} else {
				low_id = p_to;
				high_id = p_from;
				direction = HIGH_TO_LOW;
			}
		}
	};

	mutable int64_t free_id_hint = 0;
	uint64_t search_counter = 1;
	AHashMap<int64_t, Point *> points;
	HashSet<Segment, Segment> segments;
	Point *best_partial_point = nullptr;
	bool neighbor_filter_enabled = false;

	// The search, with its hooks taken from p_hooks (this object or an AStar2D).
	template <typename THooks>
	bool _find_path_with(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path, const THooks &p_hooks);
	bool _find_path(Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);

	// Older two-argument path queries, kept callable by scripts.
	Vector<Vector3> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// An id no point uses, searching upwards from the last removed id. Not reserved.
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_pos, float p_weight_scale = 1.0f);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_pos);
	float get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, float p_weight_scale);
	// Removes the point and every link touching it.
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	// Outgoing links only, in link order.
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	// With p_bidirectional a link either way counts; otherwise only p_id to p_with_id.
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	// Slot count of the point map.
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	// The nearest point (lowest id among equals), or -1.
	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	// The nearest position on any link between two enabled points; (0, 0, 0) without one.
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	// Start first. With p_allow_partial_path an unreachable goal gives the
	// path to the reached point closest to it.
	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	// Heuristic from a point to the goal; Euclidean distance by default.
	virtual float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	// Cost of one step before the weight scale; Euclidean distance by default.
	virtual float _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	// Consulted only with the neighbour filter on; true skips the neighbour.
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

	AStar3D() = default;
	AStar3D(const AStar3D &) = delete;
	AStar3D &operator=(const AStar3D &) = delete;
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	ZVCLASS(AStar2D, RefCounted);

	AStar3D graph;

	bool _find_path(AStar3D::Point *p_begin_point, AStar3D::Point *p_end_point, bool p_allow_partial_path);

	Vector<Vector2> _get_point_path_bind_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<int64_t> _get_id_path_bind_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	int64_t get_available_point_id() const;

	// Stored as (x, y, 0).
	void add_point(int64_t p_id, const Vector2 &p_pos, float p_weight_scale = 1.0f);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_pos);
	float get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, float p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	// This object's hooks steer its searches; those of the inner graph are never called.
	virtual float _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual float _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

	AStar2D() = default;
	AStar2D(const AStar2D &) = delete;
	AStar2D &operator=(const AStar2D &) = delete;
	~AStar2D() override = default;
};
