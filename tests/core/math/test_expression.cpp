#include "core/math/expression.h"

#include "core/error/error_macros.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include "tests/core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string text_of(const Variant &p_value) {
	return text_of(p_value.operator String());
}

// Frees the value-type tables this file registered, before the name table
// checks for leaks at exit.
bool methods_registered_here = false;
bool utilities_registered_here = false;

class ExpressionTablesRelease : public testing::Environment {
public:
	void TearDown() override {
		if (methods_registered_here) {
			Variant::_unregister_variant_methods();
			methods_registered_here = false;
		}
		if (utilities_registered_here) {
			Variant::unregister_utility_functions();
			utilities_registered_here = false;
		}
	}
};
testing::Environment *const expression_tables_release = testing::AddGlobalTestEnvironment(new ExpressionTablesRelease);

// Collects the reports made while it lives (handlers only run once printing
// is ready, so it switches that on meanwhile).
class ErrorCapture {
	ErrorHandlerList handler;
	bool was_ready = false;

	static void _record(void *p_self, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		static_cast<ErrorCapture *>(p_self)->reports.push_back({ p_function, p_error, p_message });
	}

public:
	struct Report {
		std::string function;
		std::string error;
		std::string message;
	};
	std::vector<Report> reports;

	ErrorCapture() {
		was_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = &ErrorCapture::_record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ErrorCapture() {
		remove_error_handler(&handler);
		os_printing_ready = was_ready;
	}
};

// A base instance: a counter the expressions can call into.
class ExprTarget : public Object {
	ZVCLASS(ExprTarget, Object);

public:
	int64_t counter = 0;

	int64_t scale(int64_t p_value) const { return p_value * 10; }
	int64_t bump() { return ++counter; }
	int64_t a(int64_t p_value) const { return p_value + 100; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("scale", "value"), &ExprTarget::scale);
		ClassDB::bind_method(D_METHOD("bump"), &ExprTarget::bump);
		ClassDB::bind_method(D_METHOD("a", "value"), &ExprTarget::a);
	}
};

class ExpressionTest : public ObjectModelTest {
	bool setget_registered_here = false;

protected:
	Ref<Expression> expr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		static bool operators_registered = false;
		if (!operators_registered) {
			Variant::register_operator_table();
			operators_registered = true;
		}
		Variant::register_constructor_table();
		if (Variant::get_builtin_method_count(Variant::STRING) == 0) {
			Variant::_register_variant_methods();
			methods_registered_here = true;
		}
		if (Variant::get_utility_function_count() == 0) {
			Variant::_register_variant_utility_functions();
			utilities_registered_here = true;
		}
		if (Variant::get_member_count(Variant::VECTOR2) == 0) {
			Variant::_register_variant_setters_getters();
			setget_registered_here = true;
		}
		expr = Ref<Expression>(memnew(Expression));
	}

	void TearDown() override {
		expr = Ref<Expression>();
		if (setget_registered_here) {
			Variant::_unregister_variant_setters_getters();
			setget_registered_here = false;
		}
		ObjectModelTest::TearDown();
	}

	static PackedStringArray names(std::initializer_list<const char *> p_names) {
		PackedStringArray out;
		for (const char *name : p_names) {
			out.push_back(String(name));
		}
		return out;
	}

	static Array inputs(std::initializer_list<Variant> p_values) {
		Array out;
		for (const Variant &value : p_values) {
			out.push_back(value);
		}
		return out;
	}

	// Parses and runs p_text; a parse failure is a test failure.
	Variant run(const char *p_text, const Array &p_inputs = Array(), Object *p_base = nullptr, const PackedStringArray &p_names = PackedStringArray()) {
		const Error err = expr->parse(String(p_text), p_names);
		EXPECT_EQ(err, OK) << p_text << ": " << text_of(expr->get_error_text());
		return expr->execute(p_inputs, p_base, false);
	}
};

struct ValueCase {
	const char *text;
	Variant expected;
};

// Exact value and type: an int result must not come out as a float.
void expect_value(const char *p_text, const Variant &p_got, const Variant &p_expected) {
	EXPECT_EQ(p_got.get_type(), p_expected.get_type()) << p_text << " gave " << text_of(p_got);
	EXPECT_TRUE(p_got == p_expected) << p_text << " gave " << text_of(p_got) << ", expected " << text_of(p_expected);
}

TEST_F(ExpressionTest, ArithmeticAndPrecedence) {
	const ValueCase cases[] = {
		{ "1 + 2 * 3", int64_t(7) },
		{ "(1 + 2) * 3", int64_t(9) },
		{ "10 - 4 - 3", int64_t(3) },
		{ "2 ** 3 ** 2", int64_t(64) },
		{ "-2 ** 2", int64_t(-4) },
		{ "-2 * 3", int64_t(-6) },
		{ "2 * -3", int64_t(-6) },
		{ "- -5", int64_t(5) },
		{ "7 / 2", int64_t(3) },
		{ "7.0 / 2", 3.5 },
		{ "7 % 4", int64_t(3) },
		{ "1 + 2 << 1", int64_t(6) },
		{ "1 | 2 ^ 3 & 4", int64_t(3) },
		{ "1 < 2 == true", true },
		{ "!1 == 2", true },
		{ "not false and false", false },
		{ "not not true", true },
		{ "true or false and false", true },
		{ "true || false && false", true },
		{ "1 + 1 in [2]", true },
		{ "3 in [1, 2]", false },
		{ "0x10 + 0b11", int64_t(19) },
		{ "'ab' + \"cd\"", String("abcd") },
		{ "null", Variant() },
		// The parser stops after one expression.
		{ "1 2", int64_t(1) },
		{ "1)", int64_t(1) },
	};
	for (const ValueCase &c : cases) {
		expect_value(c.text, run(c.text), c.expected);
		EXPECT_FALSE(expr->has_execute_failed()) << c.text << ": " << text_of(expr->get_error_text());
	}
}

TEST_F(ExpressionTest, ContainersConstructorsMethodsAndUtilities) {
	const ValueCase cases[] = {
		{ "[1, 2,][1]", int64_t(2) },
		{ "[[1, 2], [3, 4]][1][0]", int64_t(3) },
		{ "{'a': 5}['a']", int64_t(5) },
		{ "{'a': 5,}.a", int64_t(5) },
		{ "[].size()", int64_t(0) },
		{ "Vector2(1, 2).y", 2.0 },
		{ "Vector2(3, 4).length()", 5.0 },
		{ "Vector2i(3, 4)", Vector2i(3, 4) },
		{ "Vector2()", Vector2() },
		{ "'abc'.length()", int64_t(3) },
		{ "'abc'.length() * 2", int64_t(6) },
		{ "sin(0)", 0.0 },
		{ "abs(-3)", int64_t(3) },
		{ "max(1, 5, 3)", int64_t(5) },
		{ "deg_to_rad(180) == PI", true },
		{ "sqrt(16,)", 4.0 },
	};
	for (const ValueCase &c : cases) {
		expect_value(c.text, run(c.text), c.expected);
		EXPECT_FALSE(expr->has_execute_failed()) << c.text << ": " << text_of(expr->get_error_text());
	}

	const Variant array = run("[1, 2 + 3]");
	ASSERT_EQ(array.get_type(), Variant::ARRAY);
	const Array arr = array;
	ASSERT_EQ(arr.size(), 2);
	EXPECT_TRUE(arr[0] == Variant(int64_t(1)));
	EXPECT_TRUE(arr[1] == Variant(int64_t(5)));

	// A repeated key keeps the last value.
	const Variant dict = run("{1: 2, 1: 3}");
	ASSERT_EQ(dict.get_type(), Variant::DICTIONARY);
	const Dictionary d = dict;
	EXPECT_EQ(d.size(), 1);
	EXPECT_TRUE(d[Variant(int64_t(1))] == Variant(int64_t(3)));

	EXPECT_EQ(run("[]").get_type(), Variant::ARRAY);
	EXPECT_EQ(run("{}").get_type(), Variant::DICTIONARY);
	EXPECT_TRUE(std::isinf(double(run("1e400"))));
	EXPECT_TRUE(std::isnan(double(run("NAN"))));
}

TEST_F(ExpressionTest, InputsByNameAndByIndex) {
	expect_value("a * b", run("a * b", inputs({ int64_t(3), int64_t(4) }), nullptr, names({ "a", "b" })), int64_t(12));
	expect_value("$0 - $1", run("$0 - $1", inputs({ int64_t(3), int64_t(4) })), int64_t(-1));
	// The first of equal names wins.
	expect_value("x", run("x", inputs({ int64_t(1), int64_t(2) }), nullptr, names({ "x", "x" })), int64_t(1));
	// Names compare exactly.
	EXPECT_EQ(expr->parse("A", names({ "a" })), OK);
	expr->execute(inputs({ int64_t(1) }), nullptr, false);
	EXPECT_TRUE(expr->has_execute_failed());

	// One parse serves many runs with different inputs.
	ASSERT_EQ(expr->parse("v[1] + v.size()", names({ "v" })), OK);
	expect_value("first", expr->execute(inputs({ Variant(inputs({ int64_t(1), int64_t(2) })) })), int64_t(4));
	expect_value("second", expr->execute(inputs({ Variant(inputs({ int64_t(0), int64_t(10), int64_t(20) })) })), int64_t(13));
}

TEST_F(ExpressionTest, CallsOnTheBaseInstance) {
	ExprTarget *target = memnew(ExprTarget);

	expect_value("scale(4)", run("scale(4)", Array(), target), int64_t(40));
	expect_value("self.scale(2) + $0", run("self.scale(2) + $0", inputs({ int64_t(1) }), target), int64_t(21));
	// An input name followed by '(' is still a method of the base.
	expect_value("a(1)", run("a(1)", inputs({ int64_t(5) }), target, names({ "a" })), int64_t(101));
	expect_value("a", run("a", inputs({ int64_t(5) }), target, names({ "a" })), int64_t(5));
	EXPECT_TRUE(run("self", Array(), target) == Variant(static_cast<const Object *>(target)));

	// Evaluation stops at the first failure: the third element never runs.
	EXPECT_EQ(expr->parse("[bump(), nope(), bump()]"), OK);
	EXPECT_TRUE(expr->execute(Array(), target, false).get_type() == Variant::NIL);
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(text_of(expr->get_error_text()), "On call to 'nope':");
	EXPECT_EQ(target->counter, 1);

	// Const-only runs refuse methods that change the object.
	EXPECT_EQ(expr->parse("bump()"), OK);
	expr->execute(Array(), target, false, true);
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(target->counter, 1);
	expect_value("scale const", run("scale(1)", Array(), target), int64_t(10));

	memdelete(target);
}

TEST_F(ExpressionTest, ParseErrors) {
	struct ParseErrorCase {
		const char *text;
		const char *message;
	};
	const ParseErrorCase cases[] = {
		{ "", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ "~1", "Expected expression." },
		{ "+1", "Expected expression." },
		{ "*", "Expected expression." },
		{ "(1", "Expected ')'" },
		{ "(1]", "Expected ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "[1,", "Expected expression." },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "[1][0", "Expected ']' at end of index." },
		{ "x.Vector2", "Expected identifier after '.'" },
		{ "x.self", "Expected identifier after '.'" },
		{ "x.", "Expected identifier after '.'" },
		{ "sin 1", "Expected '('" },
		{ "Vector2", "Expected '('" },
		{ "sin(1, 2)", "Builtin func 'sin' expects 1 argument(s)." },
		{ "atan2(1)", "Builtin func 'atan2' expects 2 argument(s)." },
		{ "max(1 2)", "Expected ',' or ')'" },
		{ "f(1,,)", "Expected expression." },
		{ "2 ** -1", "Unexpected two consecutive operators." },
		{ "x + not y", "Unexpected two consecutive operators." },
		// The first error of a parse is the one kept.
		{ "[(1 2]", "Expected ')'" },
	};
	for (const ParseErrorCase &c : cases) {
		EXPECT_EQ(expr->parse(String(c.text)), ERR_INVALID_PARAMETER) << c.text;
		EXPECT_EQ(text_of(expr->get_error_text()), c.message) << c.text;
	}

	// Operands side by side after '~' or 'not' in operator position reach
	// the fold with nothing to join them, which is also reported.
	for (const char *text : { "a ~ b", "a not b" }) {
		ErrorCapture capture;
		EXPECT_EQ(expr->parse(String(text)), ERR_INVALID_PARAMETER) << text;
		EXPECT_EQ(text_of(expr->get_error_text()), "Yet another parser bug....") << text;
		ASSERT_EQ(capture.reports.size(), 1u) << text;
		EXPECT_EQ(capture.reports[0].function, "_parse_expression");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
	}

	// A tokenizer error stops the parse too.
	EXPECT_EQ(expr->parse("'open"), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(expr->get_error_text().is_empty());

	// Accepted forms near the errors.
	for (const char *text : { "x and not y", "-x ** 2", "[1, 2,]", "{1: 2,}", "x.sin(1)", "max()", "f(1,)" }) {
		EXPECT_EQ(expr->parse(String(text)), OK) << text << ": " << text_of(expr->get_error_text());
	}
}

TEST_F(ExpressionTest, ExecutionErrors) {
	struct ExecErrorCase {
		const char *text;
		Array inputs;
		PackedStringArray names;
		bool const_only;
		const char *message;
	};
	const ExecErrorCase cases[] = {
		{ "a * b", inputs({ int64_t(3) }), names({ "a", "b" }), false, "Invalid input 1 (not passed) in expression" },
		{ "$1", inputs({ int64_t(3) }), PackedStringArray(), false, "Invalid input 1 (not passed) in expression" },
		{ "self", Array(), PackedStringArray(), false, "self can't be used because instance is null (not passed)" },
		{ "b", inputs({ int64_t(1) }), names({ "a" }), false, "self can't be used because instance is null (not passed)" },
		{ "f(1)", Array(), PackedStringArray(), false, "self can't be used because instance is null (not passed)" },
		{ "1 + 'a'", Array(), PackedStringArray(), false, "Invalid operands to operator +, int and String." },
		{ "-'a'", Array(), PackedStringArray(), false, "Invalid operands to operator unary-, String and Nil." },
		{ "[1, 2][5]", Array(), PackedStringArray(), false, "Invalid index of type int for base type Array" },
		{ "Vector2(1, 2).z", Array(), PackedStringArray(), false, "Invalid named index 'z' for base type Vector2" },
		{ "Vector2('a')", Array(), PackedStringArray(), false, "Invalid arguments to construct 'Vector2'" },
		{ "Vector2(1, 2, 3)", Array(), PackedStringArray(), false, "Invalid arguments to construct 'Vector2'" },
		{ "[1].nope()", Array(), PackedStringArray(), false, "On call to 'nope':" },
		{ "[1].push_back(2)", Array(), PackedStringArray(), true, "On call to 'push_back':" },
		// The failure deep inside reaches the top unchanged.
		{ "[1, {2: -'x'}]", Array(), PackedStringArray(), false, "Invalid operands to operator unary-, String and Nil." },
	};
	for (const ExecErrorCase &c : cases) {
		ASSERT_EQ(expr->parse(String(c.text), c.names), OK) << c.text << ": " << text_of(expr->get_error_text());
		ErrorCapture capture;
		const Variant result = expr->execute(c.inputs, nullptr, true, c.const_only);
		EXPECT_EQ(result.get_type(), Variant::NIL) << c.text;
		EXPECT_TRUE(expr->has_execute_failed()) << c.text;
		EXPECT_EQ(text_of(expr->get_error_text()), c.message) << c.text;
		ASSERT_EQ(capture.reports.size(), 1u) << c.text;
		EXPECT_EQ(capture.reports[0].function, "execute");
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports[0].message, c.message);
	}

	// The same call without the const restriction works.
	expect_value("push_back", run("[1].push_back(2)"), Variant());
	EXPECT_FALSE(expr->has_execute_failed());

	// A failing utility call carries the value type's own call-error text.
	ASSERT_EQ(expr->parse("abs('a')"), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(text_of(expr->get_error_text()).rfind("Builtin call failed: ", 0), 0u) << text_of(expr->get_error_text());
	EXPECT_GT(expr->get_error_text().length(), int64_t(strlen("Builtin call failed: ")));
}

TEST_F(ExpressionTest, ErrorStateLifecycle) {
	// Nothing parsed yet counts as a parse error with an empty text.
	{
		ErrorCapture capture;
		EXPECT_EQ(expr->execute().get_type(), Variant::NIL);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].function, "execute");
		EXPECT_EQ(capture.reports[0].error, "Condition \"error_set\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: .");
	}
	std::string report;
	EXPECT_FALSE(expr->has_execute_failed());
	EXPECT_TRUE(expr->get_error_text().is_empty());

	// show_error false: silent, but the failure and its message are kept.
	ASSERT_EQ(expr->parse("1 + 'a'"), OK);
	testing::internal::CaptureStderr();
	expr->execute(Array(), nullptr, false);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_TRUE(expr->has_execute_failed());
	const std::string failure = text_of(expr->get_error_text());
	EXPECT_FALSE(failure.empty());

	// A later parse does not clear the failure flag; a success clears the flag only.
	ASSERT_EQ(expr->parse("2"), OK);
	EXPECT_TRUE(expr->has_execute_failed());
	expect_value("2", expr->execute(), int64_t(2));
	EXPECT_FALSE(expr->has_execute_failed());

	// A failed parse blocks execution with its message, leaving the flag alone.
	ASSERT_EQ(expr->parse("1 +"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(text_of(expr->get_error_text()), "Expected expression.");
	testing::internal::CaptureStderr();
	EXPECT_EQ(expr->execute(Array(), nullptr, false).get_type(), Variant::NIL);
	report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("There was previously a parse error: Expected expression.."), std::string::npos) << report;
	EXPECT_FALSE(expr->has_execute_failed());

	// The next good parse makes the object usable again.
	expect_value("3 * 3", run("3 * 3"), int64_t(9));
}

TEST_F(ExpressionTest, SuccessKeepsThePreviousErrorText) {
	ASSERT_EQ(expr->parse("[1][3]"), OK);
	expr->execute(Array(), nullptr, false);
	ASSERT_TRUE(expr->has_execute_failed());
	ASSERT_EQ(expr->parse("5"), OK);
	expect_value("5", expr->execute(), int64_t(5));
	EXPECT_FALSE(expr->has_execute_failed());
	// parse clears the text; only the run that follows may set it again.
	EXPECT_TRUE(expr->get_error_text().is_empty());

	ASSERT_EQ(expr->parse("$0 + 1"), OK);
	expr->execute(Array(), nullptr, false);
	const std::string failure = text_of(expr->get_error_text());
	expect_value("with input", expr->execute(inputs({ int64_t(1) })), int64_t(2));
	EXPECT_EQ(text_of(expr->get_error_text()), failure);
}

TEST_F(ExpressionTest, HostileInputsStayBounded) {
	const auto repeat = [](const char *p_chunk, int p_count) {
		std::string out;
		for (int i = 0; i < p_count; i++) {
			out += p_chunk;
		}
		return out;
	};
	const int huge = 100000;
	const std::string hostile[] = {
		repeat("(", huge) + "1" + repeat(")", huge),
		repeat("[", huge) + repeat("]", huge),
		repeat("{1:", huge) + "1" + repeat("}", huge),
		repeat("f(", huge),
		// These grow the tree without nesting the parse.
		repeat("-", huge) + "1",
		repeat("not ", huge) + "true",
		"1" + repeat(" + 1", huge),
		"[0]" + repeat("[0]", huge),
		"x" + repeat(".y", huge),
	};
	for (const std::string &text : hostile) {
		EXPECT_EQ(expr->parse(String::from_utf8(text.c_str())), ERR_INVALID_PARAMETER) << text.substr(0, 20);
		EXPECT_FALSE(expr->get_error_text().is_empty());
		testing::internal::CaptureStderr();
		EXPECT_EQ(expr->execute().get_type(), Variant::NIL);
		testing::internal::GetCapturedStderr();
	}
	EXPECT_EQ(expr->parse(String::from_utf8(hostile[0].c_str())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(text_of(expr->get_error_text()), "Expression is nested too deeply.");

	// Reasonable depths still work.
	expect_value("nested", run((repeat("(", 100) + "7" + repeat(")", 100)).c_str()), int64_t(7));
	expect_value("negations", run((repeat("-", 100) + "7").c_str()), int64_t(7));
	expect_value("sum", run(("0" + repeat(" + 1", 300)).c_str()), int64_t(300));
	// Close to the limit, both the parse and the evaluation recursion hold.
	const int near_limit = Expression::MAX_DEPTH - 2;
	EXPECT_EQ(run((repeat("[", near_limit) + repeat("]", near_limit)).c_str()).get_type(), Variant::ARRAY);
	EXPECT_FALSE(expr->has_execute_failed());
	expect_value("deep negations", run((repeat("-", near_limit) + "7").c_str()), int64_t(7));

	// Huge literals are read without trouble.
	EXPECT_EQ(expr->parse(String::from_utf8(repeat("9", 5000).c_str())), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_EQ(expr->parse(String::from_utf8(("0x" + repeat("f", 500)).c_str())), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_TRUE(std::isinf(double(run("1e99999"))));
	const Variant long_text = run(("'" + repeat("ab", 50000) + "'.length()").c_str());
	expect_value("long string", long_text, int64_t(100000));

	// Control codes and odd code points end or fail the parse, never crash.
	String odd;
	odd += char32_t(0x7f);
	odd += char32_t(0xffff);
	odd += char32_t(0x10ffff);
	(void)expr->parse(odd);
}

TEST_F(ExpressionTest, BoundMethods) {
	const MethodBind *parse = ClassDB::get_method("Expression", "parse");
	const MethodBind *execute = ClassDB::get_method("Expression", "execute");
	ASSERT_NE(parse, nullptr);
	ASSERT_NE(execute, nullptr);
	EXPECT_NE(ClassDB::get_method("Expression", "has_execute_failed"), nullptr);
	EXPECT_NE(ClassDB::get_method("Expression", "get_error_text"), nullptr);
	EXPECT_EQ(ClassDB::get_method_argument_count("Expression", "execute"), 4);
	EXPECT_EQ(ClassDB::get_method_argument_count("Expression", "parse"), 2);

	// Through the dynamic call path, relying on the bound defaults.
	Callable::CallError ce;
	const Variant text = String("$0 * 2");
	const Variant *parse_args[] = { &text };
	const Variant err = expr->callp("parse", parse_args, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(err), int64_t(OK));
	const Variant in = inputs({ int64_t(21) });
	const Variant *execute_args[] = { &in };
	const Variant result = expr->callp("execute", execute_args, 1, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	expect_value("execute by name", result, int64_t(42));
	EXPECT_TRUE(expr->callp("has_execute_failed", nullptr, 0, ce) == Variant(false));
}

} // namespace
