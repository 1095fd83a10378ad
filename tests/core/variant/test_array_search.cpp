#include "core/variant/array.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Calls a plain function; always valid, so tests need no target object.
class SearchCallable : public CallableCustom {
public:
	typedef Variant (*Function)(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Function function;

	explicit SearchCallable(Function p_function) :
			function(p_function) {}

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 11; }
	String get_text() const override { return String("search"); }
	EqualFunction get_equal_function() const override { return _equal; }
	LessFunction get_less_function() const override { return _less; }
	ObjectID get_object_id() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("search"); }
	void call(const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_args, p_argcount, r_call_error);
	}
};

Callable make_callable(SearchCallable::Function p_function) {
	return Callable(memnew(SearchCallable(p_function)));
}

int calls = 0;

Variant sum(const Variant **p_args, int, Callable::CallError &) {
	calls++;
	return Variant(int64_t(*p_args[0]) + int64_t(*p_args[1]));
}

Variant is_two(const Variant **p_args, int, Callable::CallError &) {
	calls++;
	return Variant(p_args[0]->get_type() == Variant::INT && int64_t(*p_args[0]) == 2);
}

Variant returns_one(const Variant **, int, Callable::CallError &) {
	calls++;
	return Variant(1);
}

Variant fails(const Variant **, int, Callable::CallError &r_error) {
	calls++;
	r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	r_error.expected = 0;
	return Variant();
}

Variant greater(const Variant **p_args, int, Callable::CallError &) {
	return Variant(int64_t(*p_args[0]) > int64_t(*p_args[1]));
}

class ArraySearchTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		// Ordering compares through the operator table.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			registered = true;
		}
		// Typed arrays convert values through the constructor table.
		Variant::register_constructor_table();
		calls = 0;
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

Array int_array(std::initializer_list<int> p_values) {
	Array array;
	for (int value : p_values) {
		array.push_back(Variant(value));
	}
	return array;
}

Array typed_ints(std::initializer_list<int> p_values) {
	Array array;
	array.set_typed(Variant::INT, StringName(), Variant());
	for (int value : p_values) {
		array.push_back(Variant(value));
	}
	return array;
}

// An array holding itself: every walk through it must stop at the depth limit.
Array self_containing() {
	Array array;
	array.push_back(Variant(array));
	return array;
}

} // namespace

// Comparison and hashing.

TEST_F(ArraySearchTest, EqualityIsElementWiseAndTypeStrict) {
	EXPECT_TRUE(int_array({ 1, 2 }) == int_array({ 1, 2 }));
	EXPECT_FALSE(int_array({ 1, 2 }) != int_array({ 1, 2 }));
	EXPECT_TRUE(Array() == Array());
	EXPECT_FALSE(int_array({ 1 }) == Array{ Variant(1.0) });
	EXPECT_FALSE(int_array({ 1 }) == int_array({ 1, 2 }));

	const Array nan_array = { Variant(NAN) };
	EXPECT_TRUE(nan_array == nan_array); // Same record.
	EXPECT_FALSE(nan_array == Array{ Variant(NAN) });

	const Array nested_a = { Variant(int_array({ 1, 2 })) };
	const Array nested_b = { Variant(int_array({ 1, 2 })) };
	EXPECT_TRUE(nested_a == nested_b);
}

TEST_F(ArraySearchTest, SelfContainingArraysStopAtTheDepthLimit) {
	Array a = self_containing();
	Array b = self_containing();
	bool equal = false;
	const std::string report = captured([&] { equal = a == b; });
	EXPECT_TRUE(equal);
	EXPECT_TRUE(contains(report, "recursive_equal")) << report;
	EXPECT_TRUE(contains(report, "Max recursion reached")) << report;

	uint32_t hash_a = 0;
	uint32_t hash_b = 1;
	const std::string hash_report = captured([&] {
		hash_a = a.hash();
		hash_b = b.hash();
	});
	EXPECT_TRUE(contains(hash_report, "recursive_hash: ")) << hash_report;
	EXPECT_TRUE(contains(hash_report, "Max recursion reached")) << hash_report;
	EXPECT_EQ(hash_a, hash_b);

	// Break the cycles so the records can be freed.
	a.clear();
	b.clear();
}

TEST_F(ArraySearchTest, Ordering) {
	struct Case {
		Array left;
		Array right;
		bool less;
	};
	const Case cases[] = {
		{ int_array({ 1, 2 }), int_array({ 1, 3 }), true },
		{ int_array({ 1, 2 }), int_array({ 1, 2, 0 }), true },
		{ Array(), int_array({ 0 }), true },
		{ int_array({ 1 }), int_array({ 1 }), false },
		{ int_array({ 2 }), int_array({ 1, 5 }), false },
		// Different types order by type number: INT before STRING.
		{ int_array({ 1 }), Array{ Variant("a") }, true },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		const Case &c = cases[i];
		EXPECT_EQ(c.left < c.right, c.less) << "case " << i;
		EXPECT_EQ(c.right > c.left, c.less) << "case " << i;
		EXPECT_EQ(c.left >= c.right, !c.less) << "case " << i;
		EXPECT_EQ(c.right <= c.left, !c.less) << "case " << i;
	}
	EXPECT_TRUE(int_array({ 1 }) <= int_array({ 1 }));
	EXPECT_TRUE(int_array({ 1 }) >= int_array({ 1 }));
}

TEST_F(ArraySearchTest, Hash) {
	EXPECT_EQ(Array().hash(), 0xF4627479u);
	EXPECT_EQ(int_array({ 1, 2, 3 }).hash(), int_array({ 1, 2, 3 }).hash());
	EXPECT_NE(int_array({ 1, 2, 3 }).hash(), int_array({ 3, 2, 1 }).hash());

	// One element folded in, then the finaliser.
	const Array one = { Variant(5) };
	uint32_t h = hash_murmur3_one_32(28, 0x7F07C65);
	h = hash_murmur3_one_32(Variant(5).recursive_hash(1), h);
	EXPECT_EQ(one.hash(), hash_fmix32(h));
}

TEST_F(ArraySearchTest, MinAndMax) {
	const Array values = int_array({ 3, 1, 2 });
	EXPECT_EQ(int64_t(values.min()), 1);
	EXPECT_EQ(int64_t(values.max()), 3);
	EXPECT_EQ(Array().min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().max().get_type(), Variant::NIL);

	const Array mixed = { Variant(1), Variant("a") };
	const std::string report = captured([&] {
		EXPECT_EQ(mixed.min().get_type(), Variant::NIL);
		EXPECT_EQ(mixed.max().get_type(), Variant::NIL);
	});
	EXPECT_TRUE(report.empty()) << report;

	// Among equal extremes the first wins.
	const Array twos = { Variant(2), Variant(2.0) };
	EXPECT_EQ(twos.max().get_type(), Variant::INT);
	EXPECT_EQ(twos.min().get_type(), Variant::INT);
}

// Searching for a value.

TEST_F(ArraySearchTest, FindAndRfindPositions) {
	const Array array = int_array({ 1, 2, 2 });
	struct Case {
		int from;
		int find;
		int rfind;
	};
	const Case cases[] = {
		{ 0, 1, -1 },
		{ 2, 2, 2 },
		{ 3, -1, 2 },
		{ -1, -1, 2 },
		{ -2, -1, 1 },
		{ 10, -1, 2 },
		{ -10, -1, 2 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(array.find(Variant(2), c.from), c.find) << "from " << c.from;
		EXPECT_EQ(array.rfind(Variant(2), c.from), c.rfind) << "from " << c.from;
	}
	EXPECT_EQ(array.count(Variant(2)), 2);
	EXPECT_TRUE(array.has(Variant(1)));
	EXPECT_FALSE(array.has(Variant(9)));
	EXPECT_FALSE(Array().has(Variant(1)));
	EXPECT_EQ(Array().count(Variant(1)), 0);
}

TEST_F(ArraySearchTest, FindTreatsStringAndStringNameAlike) {
	const Array strings = { Variant("a"), Variant(NAN) };
	EXPECT_EQ(strings.find(Variant(StringName("a"))), 0);
	EXPECT_EQ(strings.count(Variant(StringName("a"))), 1);
	EXPECT_EQ(strings.find(Variant(NAN)), 1); // Semantic: NaN finds NaN.
	EXPECT_EQ(strings.find(Variant(1)), -1);
}

TEST_F(ArraySearchTest, TypedProbesAreConvertedOrRefused) {
	const Array ints = typed_ints({ 1, 2 });
	EXPECT_EQ(ints.find(Variant(2.0)), 1);
	EXPECT_TRUE(ints.has(Variant(1.0)));

	struct Refusal {
		const char *operation;
		const char *function;
		std::function<void()> action;
	};
	const Refusal refusals[] = {
		{ "find", "find", [&] { EXPECT_EQ(ints.find(Variant("2")), -1); } },
		{ "rfind", "rfind", [&] { EXPECT_EQ(ints.rfind(Variant("2")), -1); } },
		{ "count", "count", [&] { EXPECT_EQ(ints.count(Variant("2")), 0); } },
		{ "use 'has'", "has", [&] { EXPECT_FALSE(ints.has(Variant("2"))); } },
		{ "binary search", "bsearch", [&] { EXPECT_EQ(ints.bsearch(Variant("2")), -1); } },
		{ "custom binary search", "bsearch_custom", [&] { EXPECT_EQ(ints.bsearch_custom(Variant("2"), make_callable(greater)), -1); } },
	};
	for (const Refusal &refusal : refusals) {
		const std::string report = captured(refusal.action);
		const std::string reason = std::string("Attempted to ") + refusal.operation + " a variable of type 'String' into a TypedArray of type 'int'.";
		const std::string condition = std::string(refusal.function) + ": Condition \"!_p->typed.validate(value, \"" + refusal.operation + "\")\" is true.";
		EXPECT_TRUE(contains(report, reason.c_str())) << report;
		EXPECT_TRUE(contains(report, condition.c_str())) << report;
		// The validator's reason comes first.
		EXPECT_LT(report.find(reason), report.find(condition)) << report;
	}

	// An empty typed array: find and rfind return before validating; count and has do not.
	Array empty_ints;
	empty_ints.set_typed(Variant::INT, StringName(), Variant());
	std::string report = captured([&] {
		EXPECT_EQ(empty_ints.find(Variant("x")), -1);
		EXPECT_EQ(empty_ints.rfind(Variant("x")), -1);
	});
	EXPECT_TRUE(report.empty()) << report;
	report = captured([&] { EXPECT_EQ(empty_ints.count(Variant("x")), 0); });
	EXPECT_TRUE(contains(report, "Attempted to count")) << report;
}

TEST_F(ArraySearchTest, BinarySearch) {
	const Array sorted = int_array({ 1, 2, 2, 3 });
	struct Case {
		int value;
		bool before;
		int position;
	};
	const Case cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 0, false, 0 },
		{ 9, true, 4 },
		{ 9, false, 4 },
		{ 3, false, 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(sorted.bsearch(Variant(c.value), c.before), c.position) << c.value << " " << c.before;
	}
	EXPECT_EQ(Array().bsearch(Variant(5)), 0);

	// Descending order under the callable's test.
	const Array descending = int_array({ 5, 4, 4, 1 });
	const Callable by_greater = make_callable(greater);
	EXPECT_EQ(descending.bsearch_custom(Variant(4), by_greater, true), 1);
	EXPECT_EQ(descending.bsearch_custom(Variant(4), by_greater, false), 3);

	// A failing comparison counts as false and the search goes on.
	int position = -1;
	const std::string report = captured([&] { position = sorted.bsearch_custom(Variant(2), make_callable(fails), true); });
	EXPECT_TRUE(contains(report, "Error calling compare method: ")) << report;
	EXPECT_EQ(position, 0);
}

// Callable-driven queries.

TEST_F(ArraySearchTest, FindCustomAndRfindCustom) {
	const Array array = int_array({ 1, 2, 3, 2 });
	const Callable two = make_callable(is_two);
	EXPECT_EQ(array.find_custom(two), 1);
	EXPECT_EQ(array.find_custom(two, 2), 3);
	EXPECT_EQ(array.find_custom(two, -1), -1);
	EXPECT_EQ(array.rfind_custom(two), 3);
	EXPECT_EQ(array.rfind_custom(two, 2), 1);
	EXPECT_EQ(array.rfind_custom(two, -2), 1);
	EXPECT_EQ(array.rfind_custom(two, 40), 3);
	EXPECT_EQ(Array().find_custom(two), -1);
	EXPECT_EQ(Array().rfind_custom(two), -1);

	int result = 0;
	std::string report = captured([&] { result = array.find_custom(make_callable(returns_one)); });
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(contains(report, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1 | Error on method from 'find_custom': Return type of callable must be boolean.")) << report;
	report = captured([&] { result = array.rfind_custom(make_callable(returns_one)); });
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(contains(report, "Error on method from 'rfind_custom': Return type of callable must be boolean.")) << report;

	report = captured([&] { result = array.find_custom(make_callable(fails)); });
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(contains(report, "Method/function failed. Returning: ret | Error calling method from 'find_custom': ")) << report;
	report = captured([&] { result = array.rfind_custom(make_callable(fails)); });
	EXPECT_EQ(result, -1);
	EXPECT_TRUE(contains(report, "Method/function failed. Returning: -1 | Error calling method from 'rfind_custom': ")) << report;
}

TEST_F(ArraySearchTest, Reduce) {
	const Array values = int_array({ 1, 2, 3 });
	const Callable add = make_callable(sum);
	EXPECT_EQ(int64_t(values.reduce(add, Variant())), 6);
	EXPECT_EQ(calls, 2); // Element 0 seeds a Nil accumulator.
	calls = 0;
	EXPECT_EQ(int64_t(values.reduce(add, Variant(0))), 6);
	EXPECT_EQ(calls, 3);
	calls = 0;
	EXPECT_EQ(int64_t(Array().reduce(add, Variant(7))), 7);
	EXPECT_EQ(calls, 0);

	Variant result = Variant(1);
	const std::string report = captured([&] { result = values.reduce(make_callable(fails), Variant(0)); });
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(report, "Method/function failed. Returning: Variant() | Error calling method from 'reduce': ")) << report;
}

TEST_F(ArraySearchTest, AnyAndAll) {
	const Array values = int_array({ 1, 2, 3 });
	const Callable two = make_callable(is_two);
	EXPECT_TRUE(values.any(two));
	EXPECT_EQ(calls, 2); // Stops at the first true answer.
	EXPECT_FALSE(values.all(two));
	EXPECT_TRUE(values.any(make_callable(returns_one))); // Truth value, not bool type.
	EXPECT_TRUE(values.all(make_callable(returns_one)));

	calls = 0;
	EXPECT_FALSE(Array().any(two));
	EXPECT_TRUE(Array().all(two));
	EXPECT_EQ(calls, 0);

	bool result = true;
	std::string report = captured([&] { result = values.any(make_callable(fails)); });
	EXPECT_FALSE(result);
	EXPECT_TRUE(contains(report, "Method/function failed. Returning: false | Error calling method from 'any': ")) << report;
	result = true;
	report = captured([&] { result = values.all(make_callable(fails)); });
	EXPECT_FALSE(result);
	EXPECT_TRUE(contains(report, "Error calling method from 'all': ")) << report;
}
