#include "core/variant/array.h"

#include "core/error/error_list.h"
#include "core/math/math_funcs.h"
#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"
#include "tests/core/variant/function_callable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class ArrayScript : public RefCounted {
	ZVCLASS(ArrayScript, RefCounted);

public:
	ArrayScript() { _add_class_tags(CLASS_TAG_SCRIPT); }
};


Callable make_callable(Variant (*p_function)(const Variant **p_args, int p_argcount, Callable::CallError &r_error)) {
	return make_function_callable(p_function);
}

class ArrayTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Sorting, min and max compare through the operator table.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			registered = true;
		}
		// Typed arrays convert values through the constructor table.
		Variant::register_constructor_table();
	}
};

// Every report made while the action runs, one line each:
// "function: condition | message".
struct Reports {
	std::string text;

	static void record(void *p_userdata, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		std::string &text = static_cast<Reports *>(p_userdata)->text;
		text += std::string(p_function) + ": " + p_error + " | " + p_message + "\n";
	}
};

template <typename F>
std::string captured(F p_action) {
	Reports reports;
	ErrorHandlerList handler;
	handler.errfunc = Reports::record;
	handler.userdata = &reports;
	const bool was_ready = os_printing_ready;
	os_printing_ready = true;
	add_error_handler(&handler);
	testing::internal::CaptureStderr();
	p_action();
	testing::internal::GetCapturedStderr();
	remove_error_handler(&handler);
	os_printing_ready = was_ready;
	return reports.text;
}

bool contains(const std::string &p_text, const char *p_part) {
	return p_text.find(p_part) != std::string::npos;
}

std::vector<int64_t> ints(const Array &p_array) {
	std::vector<int64_t> out;
	for (const Variant &value : p_array) {
		out.push_back(int64_t(value));
	}
	return out;
}

Array typed_array(Variant::Type p_type) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	return array;
}

} // namespace

// Records, sharing and release.

TEST_F(ArrayTest, NewArrayIsEmptyUntypedAndWritable) {
	Array array;
	EXPECT_TRUE(array.is_empty());
	EXPECT_EQ(array.size(), 0);
	EXPECT_FALSE(array.is_typed());
	EXPECT_FALSE(array.is_read_only());
	EXPECT_EQ(array.get_typed_builtin(), 0u);
	EXPECT_EQ(array.get_typed_class_name(), StringName());
	const Variant script = array.get_typed_script();
	EXPECT_EQ(script.get_type(), Variant::OBJECT);
	EXPECT_EQ(script.get_object_ptr(), nullptr);

	const Array &read = array;
	EXPECT_EQ(read.begin(), read.end());
	const std::pair<const Variant *, int64_t> view = read.elements_view();
	EXPECT_EQ(view.first, nullptr);
	EXPECT_EQ(view.second, 0);
}

TEST_F(ArrayTest, CopiesShareOneRecordUntilTheLastGoes) {
	Array first;
	{
		Array second(first);
		Array third;
		EXPECT_FALSE(third.is_same_record(first));
		third = second;
		EXPECT_TRUE(third.is_same_record(first));
		third.push_back(Variant(1));
		second.push_back(Variant("two"));
		third = third; // Self-assignment keeps the record.
		EXPECT_TRUE(third.is_same_record(first));
	}
	// The record outlived the copies that filled it.
	ASSERT_EQ(first.size(), 2);
	EXPECT_EQ(first[0].get_type(), Variant::INT);
	EXPECT_EQ(first[1].get_type(), Variant::STRING);
	EXPECT_EQ(first.record_id(), Array(first).record_id());
}

// Arrays held inside values of another array are freed with it, cycles
// aside; a leak or a double free here shows up under the sanitizer.
TEST_F(ArrayTest, NestedArraysAreReleased) {
	Array outer;
	Array inner = { Variant("leaf") };
	outer.push_back(Variant(inner));
	outer.push_back(Variant(inner));
	EXPECT_TRUE(Array(outer[0]).is_same_record(inner));
}

TEST_F(ArrayTest, ListConstructorKeepsOrder) {
	const Array listed = { Variant(1), Variant(2.5), Variant() };
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(listed[0].get_type(), Variant::INT);
	EXPECT_EQ(listed[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(listed.get(2).get_type(), Variant::NIL);
	EXPECT_FALSE(listed.is_typed());
}

// Typing.

TEST_F(ArrayTest, SetTypedSucceedsOnceOnAnEmptySoleWritableArray) {
	Array array;
	array.set_typed(Variant::INT, StringName(), Variant());
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_TRUE(contains(captured([&] { array.set_typed(Variant::FLOAT, StringName(), Variant()); }), "Type can only be set once."));
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::INT));

	// NIL with nothing else passes every check and leaves the array untyped.
	Array untyped;
	const std::string report = captured([&] { untyped.set_typed(Variant::NIL, StringName(), Variant()); });
	EXPECT_TRUE(report.empty()) << report;
	EXPECT_FALSE(untyped.is_typed());
}

TEST_F(ArrayTest, SetTypedRefusals) {
	Ref<ArrayScript> script;
	script.instantiate();
	const Variant script_value(script.ptr());

	Array filled = { Variant(1) };
	EXPECT_TRUE(contains(captured([&] { filled.set_typed(Variant::INT, StringName(), Variant()); }), "Type can only be set when array is empty."));

	Array shared;
	Array second_user(shared);
	EXPECT_TRUE(contains(captured([&] { shared.set_typed(Variant::INT, StringName(), Variant()); }), "Type can only be set when array has no more than one user."));

	// Read-only is checked first, even with elements present.
	Array locked = { Variant(1) };
	locked.make_read_only();
	const std::string locked_report = captured([&] { locked.set_typed(Variant::INT, StringName(), Variant()); });
	EXPECT_TRUE(contains(locked_report, "Array is in read-only state.")) << locked_report;
	EXPECT_FALSE(contains(locked_report, "empty")) << locked_report;

	Array class_on_int;
	EXPECT_TRUE(contains(captured([&] { class_on_int.set_typed(Variant::INT, StringName("Object"), Variant()); }), "Class names can only be set for type OBJECT"));
	Array script_alone;
	EXPECT_TRUE(contains(captured([&] { script_alone.set_typed(Variant::OBJECT, StringName(), script_value); }), "Script class can only be set together with base class name"));

	for (const Array *refused : { &filled, &shared, &locked, &class_on_int, &script_alone }) {
		EXPECT_FALSE(refused->is_typed());
	}
}

TEST_F(ArrayTest, SetTypedTakesOnlyScriptsAsScripts) {
	Ref<RefCounted> not_a_script;
	not_a_script.instantiate();
	Array array;
	const std::string report = captured([&] { array.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(not_a_script.ptr())); });
	EXPECT_TRUE(report.empty()) << report;
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_class_name(), StringName("RefCounted"));
	EXPECT_EQ(array.get_typed_script().get_object_ptr(), nullptr);

	Ref<ArrayScript> script;
	script.instantiate();
	Array scripted;
	scripted.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(script.ptr()));
	EXPECT_EQ(scripted.get_typed_script().get_object_ptr(), script.ptr());
	const ContainerTypeInfo info = scripted.get_element_type_info();
	EXPECT_EQ(info.type, Variant::OBJECT);
	EXPECT_EQ(info.script.ptr(), script.ptr());

	Array from_info;
	from_info.set_typed(info);
	EXPECT_TRUE(from_info.is_same_typed(scripted));
}

TEST_F(ArrayTest, SameTypedComparesTypeClassAndScript) {
	Ref<ArrayScript> script_a;
	script_a.instantiate();
	Ref<ArrayScript> script_b;
	script_b.instantiate();
	Array a;
	a.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(script_a.ptr()));
	Array b;
	b.set_typed(Variant::OBJECT, StringName("RefCounted"), Variant(script_b.ptr()));
	EXPECT_FALSE(a.is_same_typed(b));
	EXPECT_TRUE(Array().is_same_typed(Array()));
	EXPECT_FALSE(typed_array(Variant::INT).is_same_typed(Array()));
	EXPECT_TRUE(typed_array(Variant::INT).is_same_typed(typed_array(Variant::INT)));
}

// Reads.

TEST_F(ArrayTest, FrontBackPickRandom) {
	const Array empty;
	for (Variant (Array::*read)() const : { &Array::front, &Array::back, &Array::pick_random }) {
		Variant result = Variant(1);
		const std::string report = captured([&] { result = (empty.*read)(); });
		EXPECT_TRUE(contains(report, "Can't take value from empty array.")) << report;
		EXPECT_EQ(result.get_type(), Variant::NIL);
	}
	const Array one = { Variant("only") };
	EXPECT_EQ(one.front().get_type(), Variant::STRING);
	EXPECT_EQ(one.back().get_type(), Variant::STRING);
	EXPECT_EQ(one.pick_random().get_type(), Variant::STRING);

	const Array three = { Variant(10), Variant(20), Variant(30) };
	EXPECT_EQ(int64_t(three.front()), 10);
	EXPECT_EQ(int64_t(three.back()), 30);
	// One number per call: the element is the generator's next number mod size.
	Math::seed(1234);
	const uint32_t expected = Math::rand() % 3;
	Math::seed(1234);
	EXPECT_EQ(int64_t(three.pick_random()), int64_t(10 * (expected + 1)));
}

// Read-only state.

TEST_F(ArrayTest, ReadOnlyRefusesChangesAndServesScratchCopies) {
	Array array = { Variant(7), Variant(8) };
	Array other(array);
	array.make_read_only();
	array.make_read_only();
	EXPECT_TRUE(other.is_read_only()); // The state belongs to the record.

	array[0] = Variant("lost");
	for (Variant &element : array) {
		element = Variant("lost too");
	}
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 7, 8 }));

	struct Refusal {
		const char *name;
		std::function<void()> action;
	};
	const Refusal refusals[] = {
		{ "clear", [&] { array.clear(); } },
		{ "push_back", [&] { array.push_back(Variant(1)); } },
		{ "push_front", [&] { array.push_front(Variant(1)); } },
		{ "erase", [&] { array.erase(Variant(7)); } },
		{ "remove_at", [&] { array.remove_at(0); } },
		{ "fill", [&] { array.fill(Variant(0)); } },
		{ "set", [&] { array.set(0, Variant(0)); } },
		{ "reverse", [&] { array.reverse(); } },
		{ "shuffle", [&] { array.shuffle(); } },
		{ "sort", [&] { array.sort(); } },
		{ "append_array", [&] { array.append_array(Array{ Variant(1) }); } },
		{ "insert", [&] { EXPECT_EQ(array.insert(0, Variant(1)), ERR_LOCKED); } },
		{ "resize", [&] { EXPECT_EQ(array.resize(5), ERR_LOCKED); } },
		{ "reserve", [&] { EXPECT_EQ(array.reserve(5), ERR_LOCKED); } },
		{ "pop_back", [&] { EXPECT_EQ(array.pop_back().get_type(), Variant::NIL); } },
		{ "pop_front", [&] { EXPECT_EQ(array.pop_front().get_type(), Variant::NIL); } },
		{ "pop_at", [&] { EXPECT_EQ(array.pop_at(0).get_type(), Variant::NIL); } },
	};
	for (const Refusal &refusal : refusals) {
		const std::string report = captured(refusal.action);
		EXPECT_TRUE(contains(report, "Array is in read-only state.")) << refusal.name << ": " << report;
		EXPECT_EQ(ints(array), (std::vector<int64_t>{ 7, 8 })) << refusal.name;
	}

	const Array fresh = Array::new_read_only();
	EXPECT_TRUE(fresh.is_read_only());
	EXPECT_TRUE(fresh.is_empty());
}

// Mutation.

TEST_F(ArrayTest, RemoveAtNormalisesPositions) {
	Array array = { Variant(0), Variant(1), Variant(2) };
	array.remove_at(-1);
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 0, 1 }));

	array.push_back(Variant(2));
	std::string report = captured([&] { array.remove_at(-4); });
	EXPECT_TRUE(contains(report, "Index p_pos = -1 is out of bounds (_p->array.size() = 3).")) << report;
	EXPECT_TRUE(contains(report, "The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched.")) << report;
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 0, 1, 2 }));

	Array empty;
	report = captured([&] { empty.remove_at(0); });
	EXPECT_TRUE(contains(report, "The calculated index 0 is out of bounds (the array has 0 elements).")) << report;
}

TEST_F(ArrayTest, InsertNormalisesPositions) {
	Array array = { Variant(0), Variant(1), Variant(2) };
	EXPECT_EQ(array.insert(3, Variant(3)), OK);
	EXPECT_EQ(array.insert(-1, Variant(9)), OK);
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 0, 1, 2, 9, 3 }));

	Array three = { Variant(0), Variant(1), Variant(2) };
	Error err = OK;
	const std::string report = captured([&] { err = three.insert(4, Variant(4)); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(contains(report, "Index p_pos = 4 is out of bounds (_p->array.size() + 1 = 4).")) << report;
	EXPECT_TRUE(contains(report, "The calculated index 4 is out of bounds (the array has 3 elements). Leaving the array untouched.")) << report;
	EXPECT_EQ(three.size(), 3);
}

TEST_F(ArrayTest, PopsFromBothEndsAndPositions) {
	Array empty;
	const std::string silent = captured([&] {
		EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
		EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
		EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
		EXPECT_EQ(empty.pop_at(5).get_type(), Variant::NIL);
	});
	EXPECT_TRUE(silent.empty()) << silent;

	Array array = { Variant(0), Variant(1), Variant(2), Variant(3), Variant(4) };
	EXPECT_EQ(int64_t(array.pop_back()), 4);
	EXPECT_EQ(int64_t(array.pop_front()), 0);
	EXPECT_EQ(int64_t(array.pop_at(-2)), 2);
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 1, 3 }));

	Variant result = Variant(1);
	const std::string report = captured([&] { result = array.pop_at(5); });
	EXPECT_TRUE(contains(report, "The calculated index 5 is out of bounds (the array has 2 elements). Leaving the array untouched and returning `null`.")) << report;
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(array.size(), 2);
}

TEST_F(ArrayTest, EraseRemovesOnlyTheFirstEqualElement) {
	Array array = { Variant(1), Variant(2), Variant(1), Variant(2.0) };
	array.erase(Variant(2));
	EXPECT_EQ(array.size(), 3);
	EXPECT_EQ(array[1].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(array[1]), 1);
	// Equality is type-strict: the float 2.0 is not the integer 2.
	const std::string report = captured([&] { array.erase(Variant(2)); });
	EXPECT_TRUE(report.empty()) << report;
	EXPECT_EQ(array.size(), 3);
}

TEST_F(ArrayTest, FillClearAndSet) {
	Array array = { Variant(1), Variant(2) };
	array.fill(Variant("x"));
	ASSERT_EQ(array.size(), 2);
	EXPECT_EQ(array[0].get_type(), Variant::STRING);
	EXPECT_EQ(array[1].get_type(), Variant::STRING);
	array.set(1, Variant(5));
	EXPECT_EQ(int64_t(array[1]), 5);

	array.clear();
	EXPECT_TRUE(array.is_empty());
}

// Each write goes to a private store: a store shared with another record
// (after assignment) is never written through.
TEST_F(ArrayTest, WritesNeverReachAStoreSharedWithAnotherRecord) {
	Array source = { Variant(1), Variant(2) };
	Array copy;
	copy.assign(source);
	copy[0] = Variant(10);
	copy.push_back(Variant(3));
	for (Variant &element : copy) {
		element = Variant(int64_t(element) + 100);
	}
	EXPECT_EQ(ints(source), (std::vector<int64_t>{ 1, 2 }));
	EXPECT_EQ(ints(copy), (std::vector<int64_t>{ 110, 102, 103 }));
}

TEST_F(ArrayTest, TypedArrayValidatesEveryStoredValue) {
	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(Variant(3));
	ASSERT_EQ(floats.size(), 1);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[0]), 3.0);

	Array array = typed_array(Variant::INT);
	array.push_back(Variant(1));
	struct Refusal {
		const char *operation;
		std::function<void()> action;
	};
	const Refusal refusals[] = {
		{ "push_back", [&] { array.push_back(Variant("s")); } },
		{ "push_front", [&] { array.push_front(Variant("s")); } },
		{ "fill", [&] { array.fill(Variant("s")); } },
		{ "erase", [&] { array.erase(Variant("s")); } },
		{ "set", [&] { array.set(0, Variant("s")); } },
		// The position is not examined once the value is refused.
		{ "insert", [&] { EXPECT_EQ(array.insert(99, Variant("s")), ERR_INVALID_PARAMETER); } },
	};
	for (const Refusal &refusal : refusals) {
		const std::string report = captured(refusal.action);
		const std::string reason = std::string("Attempted to ") + refusal.operation + " a variable of type 'String' into a TypedArray of type 'int'.";
		const std::string condition = std::string("!_p->typed.validate(value, \"") + refusal.operation + "\")";
		EXPECT_TRUE(contains(report, reason.c_str())) << report;
		EXPECT_TRUE(contains(report, condition.c_str())) << report;
		EXPECT_FALSE(contains(report, "out of bounds")) << report;
		ASSERT_EQ(array.size(), 1);
		EXPECT_EQ(int64_t(array[0]), 1);
	}
}

TEST_F(ArrayTest, ResizeGivesTypedDefaults) {
	Array ints_array = typed_array(Variant::INT);
	ints_array.push_back(Variant(5));
	ints_array.push_back(Variant(6));
	EXPECT_EQ(ints_array.resize(4), OK);
	EXPECT_EQ(ints(ints_array), (std::vector<int64_t>{ 5, 6, 0, 0 }));
	EXPECT_EQ(ints_array[3].get_type(), Variant::INT);

	Array untyped = { Variant(1) };
	EXPECT_EQ(untyped.resize(3), OK);
	EXPECT_EQ(untyped[2].get_type(), Variant::NIL);
	Array objects = typed_array(Variant::OBJECT);
	EXPECT_EQ(objects.resize(2), OK);
	EXPECT_EQ(objects[1].get_type(), Variant::NIL);

	Array nested = typed_array(Variant::ARRAY);
	EXPECT_EQ(nested.resize(2), OK);
	ASSERT_EQ(nested[0].get_type(), Variant::ARRAY);
	EXPECT_FALSE(Array(nested[0]).is_same_record(Array(nested[1])));

	Array colors = typed_array(Variant::COLOR);
	colors.resize(1);
	EXPECT_EQ(colors[0].operator Color(), Color(0, 0, 0, 1));
	Array quats = typed_array(Variant::QUATERNION);
	quats.resize(1);
	EXPECT_EQ(quats[0].operator Quaternion(), Quaternion(0, 0, 0, 1));
	Array packed = typed_array(Variant::PACKED_INT32_ARRAY);
	packed.resize(1);
	EXPECT_EQ(packed[0].get_type(), Variant::PACKED_INT32_ARRAY);

	Error err = OK;
	const std::string report = captured([&] { err = ints_array.resize(-1); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(contains(report, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER")) << report;
	EXPECT_EQ(ints_array.size(), 4);
}

TEST_F(ArrayTest, Reserve) {
	Array array = { Variant(1), Variant(2), Variant(3) };
	Error err = OK;
	const std::string report = captured([&] { err = array.reserve(-1); });
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(contains(report, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER")) << report;
	EXPECT_EQ(array.reserve(100), OK);
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 1, 2, 3 }));
}

// Ordering.

TEST_F(ArrayTest, ReverseAndSort) {
	Array array = { Variant(3), Variant(1), Variant(2) };
	array.reverse();
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 2, 1, 3 }));
	array.sort();
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 1, 2, 3 }));

	// Enough elements to go through partitioning, with duplicates.
	Array many;
	for (int i = 0; i < 200; i++) {
		many.push_back(Variant((i * 37) % 50));
	}
	many.sort();
	for (int i = 1; i < many.size(); i++) {
		EXPECT_LE(int64_t(many[i - 1]), int64_t(many[i]));
	}

	// Mixed numbers compare through the operator table.
	Array mixed = { Variant(2.5), Variant(1), Variant(3) };
	mixed.sort();
	EXPECT_EQ(mixed[0].get_type(), Variant::INT);
	EXPECT_EQ(double(mixed[1]), 2.5);
}

TEST_F(ArrayTest, SortCustomUsesTheCallable) {
	Array array = { Variant(1), Variant(3), Variant(2) };
	array.sort_custom(make_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return Variant(int64_t(*p_args[0]) > int64_t(*p_args[1]));
	}));
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 3, 2, 1 }));
}

TEST_F(ArrayTest, ShuffleIsAPermutationDrivenByTheGlobalGenerator) {
	Array one = { Variant(1) };
	Math::seed(99);
	one.shuffle();
	const uint32_t next = Math::rand();
	Math::seed(99);
	EXPECT_EQ(Math::rand(), next); // No number was drawn for one element.

	Array a;
	Array b;
	for (int i = 0; i < 20; i++) {
		a.push_back(Variant(i));
		b.push_back(Variant(i));
	}
	Math::seed(5);
	a.shuffle();
	Math::seed(5);
	b.shuffle();
	EXPECT_EQ(ints(a), ints(b));

	// The exact draws: j = r mod (i + 1) for i from n - 1 down to 1.
	std::vector<int64_t> expected;
	for (int i = 0; i < 20; i++) {
		expected.push_back(i);
	}
	Math::seed(5);
	for (int i = 19; i >= 1; i--) {
		std::swap(expected[i], expected[Math::rand() % uint32_t(i + 1)]);
	}
	EXPECT_EQ(ints(a), expected);

	std::vector<int64_t> sorted = ints(a);
	std::sort(sorted.begin(), sorted.end());
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(sorted[i], i);
	}
}
