#include "core/variant/array.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AssignBase : public Object {
	ZVCLASS(AssignBase, Object);
};

class AssignDerived : public AssignBase {
	ZVCLASS(AssignDerived, AssignBase);
};

class AssignOther : public Object {
	ZVCLASS(AssignOther, Object);
};

// Calls a plain function; always valid, so tests need no target object.
class DeriveCallable : public CallableCustom {
public:
	typedef Variant (*Function)(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Function function;

	explicit DeriveCallable(Function p_function) :
			function(p_function) {}

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 13; }
	String get_text() const override { return String("derive"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	ObjectID get_object_id() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("derive"); }
	void call(const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_args, p_argcount, r_call_error);
	}
};

Callable make_callable(DeriveCallable::Function p_function) {
	return Callable(memnew(DeriveCallable(p_function)));
}

Variant is_odd(const Variant **p_args, int, Callable::CallError &) {
	return Variant(int64_t(*p_args[0]) % 2 != 0);
}

Variant doubled_text(const Variant **p_args, int, Callable::CallError &) {
	return Variant(String::num_int64(int64_t(*p_args[0]) * 2));
}

// Fails on the element 3.
Variant fails_on_three(const Variant **p_args, int, Callable::CallError &r_error) {
	if (int64_t(*p_args[0]) == 3) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING;
	}
	return Variant(true);
}

class ArrayAssignTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Equality of texts and packed lists goes through the operator table.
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

Array typed(Variant::Type p_type, const char *p_class = nullptr) {
	Array array;
	array.set_typed(p_type, p_class ? StringName(p_class) : StringName(), Variant());
	return array;
}

Array range(int p_count) {
	Array array;
	for (int i = 0; i < p_count; i++) {
		array.push_back(Variant(i));
	}
	return array;
}

std::vector<int64_t> ints(const Array &p_array) {
	std::vector<int64_t> out;
	for (const Variant &value : p_array) {
		out.push_back(int64_t(value));
	}
	return out;
}

// Whether two arrays read the same element store (no copy was made).
bool shares_store(const Array &p_a, const Array &p_b) {
	return p_a.begin() != nullptr && p_a.begin() == p_b.begin();
}

} // namespace

// assign.

TEST_F(ArrayAssignTest, UntypedSourceConvertsIntoBuiltinTypes) {
	const Array source = { Variant(1), Variant(2.5) };

	Array floats = typed(Variant::FLOAT);
	floats.assign(source);
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[0]), 1.0);
	EXPECT_EQ(double(floats[1]), 2.5);

	Array ints_array = typed(Variant::INT);
	ints_array.assign(source);
	EXPECT_EQ(ints(ints_array), (std::vector<int64_t>{ 1, 2 }));
	EXPECT_EQ(ints_array[1].get_type(), Variant::INT);
	EXPECT_FALSE(shares_store(ints_array, source));
}

TEST_F(ArrayAssignTest, RefusalsLeaveTheDestinationAsItWas) {
	struct Case {
		Array destination;
		Array source;
		const char *message;
	};
	Array with_text = { Variant(1), Variant(2), Variant("three") };
	Array strings = typed(Variant::STRING);
	strings.push_back(Variant("a"));
	Array untyped_with_int = { Variant(), Variant(1) };
	const Case cases[] = {
		{ typed(Variant::INT), with_text, "assign: Method/function failed. | Unable to convert array index 2 from \"String\" to \"int\"." },
		{ typed(Variant::INT), strings, "Cannot assign contents of \"Array[String]\" to \"Array[int]\"." },
		{ typed(Variant::OBJECT), typed(Variant::INT), "Cannot assign contents of \"Array[int]\" to \"Array[Object]\"." },
		{ typed(Variant::INT), typed(Variant::OBJECT), "Cannot assign contents of \"Array[Object]\" to \"Array[int]\"." },
		{ typed(Variant::OBJECT, "AssignBase"), untyped_with_int, "Unable to convert array index 1 from \"int\" to \"Object\"." },
	};
	for (const Case &c : cases) {
		Array destination = c.destination;
		destination.resize(1);
		const std::string report = captured([&] { destination.assign(c.source); });
		EXPECT_TRUE(contains(report, c.message)) << report;
		EXPECT_EQ(destination.size(), 1);
	}
}

TEST_F(ArrayAssignTest, SharesTheStoreWhenTypesAllow) {
	Array source = { Variant(1), Variant("x") };
	Array untyped;
	untyped.assign(source);
	EXPECT_TRUE(shares_store(untyped, source));
	EXPECT_FALSE(untyped.is_typed());
	untyped.push_back(Variant(3));
	EXPECT_EQ(source.size(), 2); // The first write copied the store.

	Array typed_source = typed(Variant::INT);
	typed_source.push_back(Variant(4));
	Array same = typed(Variant::INT);
	same.assign(typed_source);
	EXPECT_TRUE(shares_store(same, typed_source));

	// A read-only destination is replaced all the same.
	Array locked = { Variant(9) };
	locked.make_read_only();
	locked.assign(typed_source);
	EXPECT_EQ(ints(locked), (std::vector<int64_t>{ 4 }));
}

TEST_F(ArrayAssignTest, ObjectArraysCheckEachObjectThenShare) {
	AssignDerived *derived = memnew(AssignDerived);
	AssignOther *other = memnew(AssignOther);

	Array source = { Variant(), Variant(derived) };
	Array bases = typed(Variant::OBJECT, "AssignBase");
	bases.assign(source);
	EXPECT_EQ(bases.size(), 2);
	EXPECT_TRUE(shares_store(bases, source));

	Array derived_typed = typed(Variant::OBJECT, "AssignDerived");
	derived_typed.push_back(Variant(derived));
	Array from_derived = typed(Variant::OBJECT, "AssignBase");
	from_derived.assign(derived_typed);
	EXPECT_TRUE(shares_store(from_derived, derived_typed));

	// A source typed with a base class hands its objects over one by one.
	Array base_typed = typed(Variant::OBJECT, "AssignBase");
	base_typed.push_back(Variant(derived));
	Array into_derived = typed(Variant::OBJECT, "AssignDerived");
	into_derived.assign(base_typed);
	EXPECT_EQ(into_derived.size(), 1);

	Array wrong = { Variant(other) };
	Array refused = typed(Variant::OBJECT, "AssignBase");
	const std::string report = captured([&] { refused.assign(wrong); });
	EXPECT_TRUE(contains(report, "Attempted to assign an object of type 'AssignOther' into a TypedArray, which does not inherit from 'AssignBase'.")) << report;
	EXPECT_TRUE(contains(report, "Unable to convert array index 0 from \"Object\" to \"Object\".")) << report;
	EXPECT_LT(report.find("Attempted"), report.find("Unable")) << report;
	EXPECT_TRUE(refused.is_empty());

	memdelete(derived);
	memdelete(other);
}

TEST_F(ArrayAssignTest, TypedCopyConstructor) {
	const Array source = { Variant(1), Variant(2) };
	const Array floats(source, Variant::FLOAT, StringName(), Variant());
	EXPECT_EQ(floats.get_typed_builtin(), uint32_t(Variant::FLOAT));
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[1].get_type(), Variant::FLOAT);

	Array refused_class;
	const std::string report = captured([&] { refused_class = Array(source, Variant::INT, StringName("AssignBase"), Variant()); });
	EXPECT_TRUE(contains(report, "Class names can only be set for type OBJECT")) << report;
	EXPECT_FALSE(refused_class.is_typed());
	EXPECT_EQ(refused_class.size(), 2); // Untyped, so it shares the source's elements.
}

// append_array.

TEST_F(ArrayAssignTest, AppendArray) {
	Array array = range(3);
	array.append_array(array);
	EXPECT_EQ(ints(array), (std::vector<int64_t>{ 0, 1, 2, 0, 1, 2 }));

	Array floats = typed(Variant::FLOAT);
	floats.append_array(range(2));
	ASSERT_EQ(floats.size(), 2);
	EXPECT_EQ(floats[1].get_type(), Variant::FLOAT);

	Array ints_array = typed(Variant::INT);
	ints_array.push_back(Variant(7));
	const Array mixed = { Variant(1), Variant("x"), Variant(2) };
	const std::string report = captured([&] { ints_array.append_array(mixed); });
	EXPECT_TRUE(contains(report, "Attempted to append_array a variable of type 'String' into a TypedArray of type 'int'.")) << report;
	EXPECT_TRUE(contains(report, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.")) << report;
	EXPECT_EQ(ints(ints_array), (std::vector<int64_t>{ 7 }));
	EXPECT_EQ(mixed[0].get_type(), Variant::INT); // The source is never converted.
}

// slice.

TEST_F(ArrayAssignTest, Slice) {
	const Array five = range(5);
	struct Case {
		int begin;
		int end;
		int step;
		std::vector<int64_t> expected;
	};
	const Case cases[] = {
		{ 1, 3, 1, { 1, 2 } },
		{ 0, 5, 2, { 0, 2, 4 } },
		{ -1, -6, -1, { 4, 3, 2, 1, 0 } },
		{ 10, 20, 1, {} },
		{ -10, 2, 1, { 0, 1 } },
		{ -10, 2, -1, {} },
		{ 0, INT32_MAX, 1, { 0, 1, 2, 3, 4 } },
		{ 4, 0, -3, { 4, 1 } },
		{ 1, 4, 2, { 1, 3 } },
	};
	for (const Case &c : cases) {
		Array result;
		const std::string report = captured([&] { result = five.slice(c.begin, c.end, c.step); });
		EXPECT_TRUE(report.empty()) << report;
		EXPECT_EQ(ints(result), c.expected) << c.begin << ", " << c.end << ", " << c.step;
	}

	const struct {
		int begin;
		int end;
		int step;
		const char *message;
	} refusals[] = {
		{ 4, 0, 1, "Condition \"p_step > 0 && begin > end\" is true. Returning: result | Slice step is positive, but bounds are decreasing." },
		{ 0, 4, -1, "Slice step is negative, but bounds are increasing." },
		{ 0, 4, 0, "Condition \"p_step == 0\" is true. Returning: result | Slice step cannot be zero." },
	};
	for (const auto &refusal : refusals) {
		Array result = range(1);
		const std::string report = captured([&] { result = five.slice(refusal.begin, refusal.end, refusal.step); });
		EXPECT_TRUE(contains(report, refusal.message)) << report;
		EXPECT_TRUE(result.is_empty());
	}

	EXPECT_TRUE(Array().slice(0, 1).is_empty());
	Array typed_source = typed(Variant::INT);
	typed_source.append_array(range(3));
	typed_source.make_read_only();
	const Array typed_slice = typed_source.slice(0, 2);
	EXPECT_TRUE(typed_slice.is_same_typed(typed_source));
	EXPECT_FALSE(typed_slice.is_read_only());
	EXPECT_EQ(ints(typed_slice), (std::vector<int64_t>{ 0, 1 }));
}

// filter and map.

TEST_F(ArrayAssignTest, FilterKeepsOrderAndElementType) {
	EXPECT_EQ(ints(range(6).filter(make_callable(is_odd))), (std::vector<int64_t>{ 1, 3, 5 }));

	Array typed_source = typed(Variant::INT);
	typed_source.append_array(range(6));
	const Array filtered = typed_source.filter(make_callable(is_odd));
	EXPECT_TRUE(filtered.is_same_typed(typed_source));
	EXPECT_EQ(filtered.size(), 3);

	Array result;
	const std::string report = captured([&] { result = typed_source.filter(make_callable(fails_on_three)); });
	EXPECT_TRUE(contains(report, "Error calling method from 'filter': ")) << report;
	EXPECT_TRUE(result.is_empty());
	EXPECT_FALSE(result.is_typed());
}

TEST_F(ArrayAssignTest, MapIsUntyped) {
	Array typed_source = typed(Variant::INT);
	typed_source.append_array(range(3));
	const Array mapped = typed_source.map(make_callable(doubled_text));
	EXPECT_FALSE(mapped.is_typed());
	ASSERT_EQ(mapped.size(), 3);
	EXPECT_EQ(mapped[2].get_type(), Variant::STRING);
	EXPECT_EQ(mapped[2].operator StringName(), StringName("4"));

	Array result;
	const std::string report = captured([&] { result = range(5).map(make_callable(fails_on_three)); });
	EXPECT_TRUE(contains(report, "Error calling method from 'map': ")) << report;
	EXPECT_TRUE(result.is_empty());
}

// Duplication.

TEST_F(ArrayAssignTest, ShallowDuplicateSharesTheStoreInAFreshRecord) {
	Array source = typed(Variant::INT);
	source.append_array(range(3));
	source.make_read_only();
	Array copy = source.duplicate();
	EXPECT_FALSE(copy.is_same_record(source));
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.is_same_typed(source));
	EXPECT_TRUE(shares_store(copy, source));
	copy.push_back(Variant(3));
	EXPECT_EQ(ints(source), (std::vector<int64_t>{ 0, 1, 2 }));
}

TEST_F(ArrayAssignTest, DeepDuplicateCopiesNestedContainers) {
	Array inner = range(2);
	PackedInt32Array packed;
	packed.push_back(5);
	Dictionary dictionary;
	Array source = { Variant(inner), Variant(packed), Variant(dictionary), Variant("text") };

	Array shallow = source.duplicate(false);
	EXPECT_TRUE(Array(shallow[0]).is_same_record(inner));

	Array deep = source.duplicate(true);
	ASSERT_EQ(deep.size(), 4);
	Array inner_copy = deep[0];
	EXPECT_FALSE(inner_copy.is_same_record(inner));
	EXPECT_EQ(ints(inner_copy), ints(inner));
	EXPECT_FALSE(deep[1].identity_compare(source[1])); // A packed list of its own.
	EXPECT_FALSE(Dictionary(deep[2]).is_same_record(dictionary));
	EXPECT_TRUE(deep == source);
	EXPECT_TRUE(deep.duplicate_deep(2) == source);

	// Deep slices copy their elements the same way.
	const Array sliced = source.slice(0, 1, 1, true);
	EXPECT_FALSE(Array(sliced[0]).is_same_record(inner));
	EXPECT_TRUE(Array(source.slice(0, 1)[0]).is_same_record(inner));
}

// The top array has depth 0; the array at depth 101 comes back empty but
// typed, and everything above it is copied.
TEST_F(ArrayAssignTest, DeepDuplicateStopsPastDepthOneHundred) {
	Array top;
	Array current = top;
	for (int depth = 1; depth <= 101; depth++) {
		Array next = depth == 101 ? typed(Variant::INT) : Array();
		if (depth == 101) {
			next.push_back(Variant(1));
		}
		current.push_back(Variant(next));
		current = next;
	}

	Array copy;
	const std::string report = captured([&] { copy = top.duplicate(true); });
	size_t reports = 0;
	for (size_t at = report.find("Max recursion reached"); at != std::string::npos; at = report.find("Max recursion reached", at + 1)) {
		reports++;
	}
	EXPECT_EQ(reports, 1u) << report;

	Array walk = copy;
	for (int depth = 1; depth <= 100; depth++) {
		ASSERT_EQ(walk.size(), 1) << depth;
		walk = walk[0];
	}
	ASSERT_EQ(walk.size(), 1);
	const Array deepest = walk[0];
	EXPECT_TRUE(deepest.is_empty());
	EXPECT_EQ(deepest.get_typed_builtin(), uint32_t(Variant::INT));
}
