#include "core/math/a_star.h"

#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/templates/vector.h"

#include "bound_methods_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AStarBindingsTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		AStar3D::initialize_class();
		AStar2D::initialize_class();
	}
};

const std::vector<std::string> HOOKS = {
	"_filter_neighbor(from_id: int, neighbor_id: int) -> bool const",
	"_estimate_cost(from_id: int, end_id: int) -> float const",
	"_compute_cost(from_id: int, to_id: int) -> float const",
};

TEST_F(AStarBindingsTest, AStar3DRegistration) {
	const std::vector<std::string> expected = {
		"get_available_point_id() -> int const",
		"add_point(id: int, position: Vector3, weight_scale: float = 1.0)",
		"get_point_position(id: int) -> Vector3 const",
		"set_point_position(id: int, position: Vector3)",
		"get_point_weight_scale(id: int) -> float const",
		"set_point_weight_scale(id: int, weight_scale: float)",
		"remove_point(id: int)",
		"has_point(id: int) -> bool const",
		"get_point_connections(id: int) -> PackedInt64Array",
		"get_point_ids() -> PackedInt64Array",
		"set_point_disabled(id: int, disabled: bool = true)",
		"is_point_disabled(id: int) -> bool const",
		"set_neighbor_filter_enabled(enabled: bool)",
		"is_neighbor_filter_enabled() -> bool const",
		"connect_points(id: int, to_id: int, bidirectional: bool = true)",
		"disconnect_points(id: int, to_id: int, bidirectional: bool = true)",
		"are_points_connected(id: int, to_id: int, bidirectional: bool = true) -> bool const",
		"get_point_count() -> int const",
		"get_point_capacity() -> int const",
		"reserve_space(num_nodes: int)",
		"clear()",
		"get_closest_point(to_position: Vector3, include_disabled: bool = false) -> int const",
		"get_closest_position_in_segment(to_position: Vector3) -> Vector3 const",
		"get_point_path(from_id: int, to_id: int, allow_partial_path: bool = false) -> PackedVector3Array",
		"get_id_path(from_id: int, to_id: int, allow_partial_path: bool = false) -> PackedInt64Array",
	};
	EXPECT_EQ(bound_methods_of("AStar3D"), expected);
	EXPECT_EQ(bound_virtuals_of("AStar3D"), HOOKS);
	EXPECT_EQ(ClassDB::get_parent_class("AStar3D"), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_property_setter("AStar3D", "neighbor_filter_enabled"), StringName("set_neighbor_filter_enabled"));
	EXPECT_EQ(ClassDB::get_property_getter("AStar3D", "neighbor_filter_enabled"), StringName("is_neighbor_filter_enabled"));
}

TEST_F(AStarBindingsTest, AStar2DRegistration) {
	const std::vector<std::string> expected = {
		"get_available_point_id() -> int const",
		"add_point(id: int, position: Vector2, weight_scale: float = 1.0)",
		"get_point_position(id: int) -> Vector2 const",
		"set_point_position(id: int, position: Vector2)",
		"get_point_weight_scale(id: int) -> float const",
		"set_point_weight_scale(id: int, weight_scale: float)",
		"remove_point(id: int)",
		"has_point(id: int) -> bool const",
		"get_point_connections(id: int) -> PackedInt64Array",
		"get_point_ids() -> PackedInt64Array",
		"set_neighbor_filter_enabled(enabled: bool)",
		"is_neighbor_filter_enabled() -> bool const",
		"set_point_disabled(id: int, disabled: bool = true)",
		"is_point_disabled(id: int) -> bool const",
		"connect_points(id: int, to_id: int, bidirectional: bool = true)",
		"disconnect_points(id: int, to_id: int, bidirectional: bool = true)",
		"are_points_connected(id: int, to_id: int, bidirectional: bool = true) -> bool const",
		"get_point_count() -> int const",
		"get_point_capacity() -> int const",
		"reserve_space(num_nodes: int)",
		"clear()",
		"get_closest_point(to_position: Vector2, include_disabled: bool = false) -> int const",
		"get_closest_position_in_segment(to_position: Vector2) -> Vector2 const",
		"get_point_path(from_id: int, to_id: int, allow_partial_path: bool = false) -> PackedVector2Array",
		"get_id_path(from_id: int, to_id: int, allow_partial_path: bool = false) -> PackedInt64Array",
	};
	EXPECT_EQ(bound_methods_of("AStar2D"), expected);
	EXPECT_EQ(bound_virtuals_of("AStar2D"), HOOKS);
	// Its own class, not derived from the 3D one.
	EXPECT_EQ(ClassDB::get_parent_class("AStar2D"), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_property_type("AStar2D", "neighbor_filter_enabled"), Variant::BOOL);
}

// A line 1 - 2 - 3 with 4 off to the side, unreachable. Positions are given
// by the caller so both classes share the layout.
template <typename T, typename V>
void build_line(T *p_astar, const V &p_step) {
	call_by_name(p_astar, "add_point", { Variant(int64_t(1)), Variant(p_step * 0) });
	call_by_name(p_astar, "add_point", { Variant(int64_t(2)), Variant(p_step * 1), Variant(2.5) });
	call_by_name(p_astar, "add_point", { Variant(int64_t(3)), Variant(p_step * 2) });
	call_by_name(p_astar, "add_point", { Variant(int64_t(4)), Variant(p_step * 9) });
	call_by_name(p_astar, "connect_points", { Variant(int64_t(1)), Variant(int64_t(2)) });
	call_by_name(p_astar, "connect_points", { Variant(int64_t(2)), Variant(int64_t(3)), Variant(false) });
}

TEST_F(AStarBindingsTest, CallsByNameMatchNativeCallsAndDefaults) {
	Ref<AStar2D> astar = memnew(AStar2D);
	build_line(astar.ptr(), Vector2(3, 4));

	EXPECT_EQ(Vector2(call_by_name(astar.ptr(), "get_point_position", { Variant(int64_t(2)) })), Vector2(3, 4));
	// The default weight scale is 1.0; the given one is kept.
	EXPECT_EQ(float(call_by_name(astar.ptr(), "get_point_weight_scale", { Variant(int64_t(1)) })), 1.0f);
	EXPECT_EQ(astar->get_point_weight_scale(2), 2.5f);
	// connect_points links both ways unless told otherwise.
	EXPECT_TRUE(astar->are_points_connected(2, 1, false));
	EXPECT_FALSE(astar->are_points_connected(3, 2, false));
	EXPECT_TRUE(call_by_name(astar.ptr(), "are_points_connected", { Variant(int64_t(3)), Variant(int64_t(2)) }).booleanize());

	const Vector<int64_t> ids = call_by_name(astar.ptr(), "get_id_path", { Variant(int64_t(1)), Variant(int64_t(3)) });
	EXPECT_EQ(ids, astar->get_id_path(1, 3));
	EXPECT_EQ(ids.size(), 3);
	const Vector<Vector2> points = call_by_name(astar.ptr(), "get_point_path", { Variant(int64_t(3)), Variant(int64_t(1)) });
	EXPECT_TRUE(points.is_empty()); // 3 -> 2 is not linked.

	EXPECT_EQ(int64_t(call_by_name(astar.ptr(), "get_closest_point", { Variant(Vector2(20, 30)) })), 4);
	EXPECT_EQ(Vector2(call_by_name(astar.ptr(), "get_closest_position_in_segment", { Variant(Vector2(3, 0)) })), astar->get_closest_position_in_segment(Vector2(3, 0)));

	// set_point_disabled disables by default.
	call_by_name(astar.ptr(), "set_point_disabled", { Variant(int64_t(4)) });
	EXPECT_TRUE(astar->is_point_disabled(4));
	EXPECT_EQ(int64_t(call_by_name(astar.ptr(), "get_closest_point", { Variant(Vector2(20, 30)) })), 3);
	EXPECT_EQ(int64_t(call_by_name(astar.ptr(), "get_closest_point", { Variant(Vector2(20, 30)), Variant(true) })), 4);
}

// The older two-argument forms are filed apart from the current method and
// never allow a partial path.
template <typename T, typename V>
void check_compatibility_forms(const StringName &p_class, const V &p_step) {
	Ref<T> astar = memnew(T);
	build_line(astar.ptr(), p_step);
	// With a partial path allowed, the unreachable 4 yields the route to its nearest reached point.
	ASSERT_FALSE(astar->get_id_path(1, 4, true).is_empty());

	for (const char *name : { "get_id_path", "get_point_path" }) {
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes(p_class, name);
		ASSERT_EQ(hashes.size(), 1) << name;
		bool exists = false;
		bool compatibility = false;
		MethodBind *old_form = ClassDB::find_method_by_hash(p_class, name, hashes[0], &exists, &compatibility);
		ASSERT_NE(old_form, nullptr) << name;
		EXPECT_TRUE(compatibility);
		EXPECT_NE(old_form, ClassDB::get_method(p_class, name));
		EXPECT_EQ(old_form->get_argument_count(), 2);
		EXPECT_EQ(old_form->get_default_argument_count(), 0);

		const Variant from(int64_t(1));
		const Variant to_far(int64_t(4));
		const Variant to_near(int64_t(3));
		const Variant *far_args[] = { &from, &to_far };
		const Variant *near_args[] = { &from, &to_near };
		Callable::CallError error;
		const Variant far = old_form->call(astar.ptr(), far_args, 2, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		// Compared as text: the path arrays print their elements.
		EXPECT_EQ(bound_text(String(far)), bound_text(String(call_by_name(astar.ptr(), name, { from, to_far, Variant(false) })))) << name;
		EXPECT_NE(bound_text(String(far)), bound_text(String(call_by_name(astar.ptr(), name, { from, to_far, Variant(true) })))) << name;
		const Variant near = old_form->call(astar.ptr(), near_args, 2, error);
		EXPECT_EQ(bound_text(String(near)), bound_text(String(call_by_name(astar.ptr(), name, { from, to_near })))) << name;
		EXPECT_NE(bound_text(String(near)), bound_text(String(far))) << name;
	}
}

TEST_F(AStarBindingsTest, CompatibilityFormsNeverAllowPartialPaths) {
	check_compatibility_forms<AStar3D>("AStar3D", Vector3(1, 2, 2));
	check_compatibility_forms<AStar2D>("AStar2D", Vector2(3, 4));
}

// Overrides steer the search that a call by name runs.
class DetourAStar2D : public AStar2D {
	ZVCLASS(DetourAStar2D, AStar2D);

public:
	float _compute_cost(int64_t p_from_id, int64_t p_to_id) const override {
		// The direct link 1 - 3 costs a fortune.
		if ((p_from_id == 1 && p_to_id == 3) || (p_from_id == 3 && p_to_id == 1)) {
			return 1000.0f;
		}
		return AStar2D::_compute_cost(p_from_id, p_to_id);
	}
	bool _filter_neighbor(int64_t, int64_t p_neighbor_id) const override { return p_neighbor_id == 2; }
};

TEST_F(AStarBindingsTest, OverridesAndFilterPropertySteerCallsByName) {
	Ref<DetourAStar2D> astar = memnew(DetourAStar2D);
	astar->add_point(1, Vector2(0, 0));
	astar->add_point(2, Vector2(0, 4));
	astar->add_point(3, Vector2(3, 0));
	astar->connect_points(1, 2);
	astar->connect_points(2, 3);
	astar->connect_points(1, 3);

	const Vector<int64_t> detour = { 1, 2, 3 };
	EXPECT_EQ(Vector<int64_t>(call_by_name(astar.ptr(), "get_id_path", { Variant(int64_t(1)), Variant(int64_t(3)) })), detour);

	// The filter is only consulted once the property turns it on.
	bool valid = false;
	ClassDB::set_property(astar.ptr(), "neighbor_filter_enabled", Variant(true), &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(astar->is_neighbor_filter_enabled());
	const Vector<int64_t> direct = { 1, 3 };
	EXPECT_EQ(Vector<int64_t>(call_by_name(astar.ptr(), "get_id_path", { Variant(int64_t(1)), Variant(int64_t(3)) })), direct);
}

} // namespace
