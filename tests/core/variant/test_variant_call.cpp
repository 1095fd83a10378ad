#include "core/variant/variant_call.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/list.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CE = Callable::CallError;

// The tables are filled once, as start-up does; fixtures that add records
// of their own rebuild them afterwards.
bool methods_registered = false;

void ensure_methods_registered() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	if (!methods_registered) {
		Variant::_register_variant_methods();
		methods_registered = true;
	}
}

// Frees the tables at exit, as shutdown does, so their names are released.
class VariantCallEnvironment : public testing::Environment {
public:
	void TearDown() override {
		if (methods_registered) {
			Variant::_unregister_variant_methods();
			methods_registered = false;
		}
	}
};

testing::Environment *const variant_call_environment = testing::AddGlobalTestEnvironment(new VariantCallEnvironment);

class VariantCallTest : public testing::Test {
protected:
	void SetUp() override { ensure_methods_registered(); }
};

// Tests that register methods of their own start again from the real set.
class VariantCallRegistrationTest : public VariantCallTest {
protected:
	void TearDown() override {
		Variant::_unregister_variant_methods();
		Variant::_register_variant_methods();
	}
};

struct CallOutcome {
	Variant result;
	CE error;
};

CallOutcome call_method(Variant p_base, const char *p_method, const Vector<Variant> &p_args) {
	Vector<Variant> args = p_args;
	Vector<const Variant *> argptrs;
	for (int64_t i = 0; i < args.size(); i++) {
		argptrs.push_back(&args[i]);
	}
	CallOutcome outcome;
	p_base.callp(StringName(p_method), argptrs.ptrw(), int(args.size()), outcome.result, outcome.error);
	return outcome;
}

std::string text(const Variant &p_value) {
	return String(p_value).utf8().get_data();
}

std::string text_of_pair(const Variant &p_a, const Variant &p_b) {
	return text(p_a) + " / " + text(p_b);
}

// Same type and same text: independent of the operator table, which these
// tests do not set up.
bool same(const Variant &p_a, const Variant &p_b) {
	return p_a.get_type() == p_b.get_type() && p_a.stringify() == p_b.stringify();
}

std::string capture_stderr_of(void (*p_action)()) {
	testing::internal::CaptureStderr();
	p_action();
	return testing::internal::GetCapturedStderr();
}

TEST_F(VariantCallTest, CallsByNameWithAndWithoutDefaults) {
	struct Case {
		const char *method;
		Vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "length", {}, Variant(int64_t(11)) },
		{ "substr", { 6 }, Variant("world") },
		{ "substr", { 0, 5 }, Variant("hello") },
		{ "find", { "o" }, Variant(int64_t(4)) },
		{ "find", { "o", 5 }, Variant(int64_t(7)) },
		{ "rfind", { "o" }, Variant(int64_t(7)) },
		{ "count", { "l" }, Variant(int64_t(3)) },
		{ "split", {}, Variant(PackedStringArray{ "h", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d" }) },
		{ "split", { " " }, Variant(PackedStringArray{ "hello", "world" }) },
		{ "strip_edges", {}, Variant("hello world") },
		{ "begins_with", { "hell" }, Variant(true) },
		{ "contains", { "lo w" }, Variant(true) },
		{ "lpad", { 13 }, Variant("  hello world") },
		{ "format", { Array() }, Variant("hello world") },
		// An INT argument passes for a FLOAT parameter and the reverse.
		{ "repeat", { 2.0 }, Variant("hello worldhello world") },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		CallOutcome outcome = call_method("hello world", c.method, c.args);
		EXPECT_EQ(outcome.error.error, CE::CALL_OK);
		EXPECT_EQ(outcome.result.get_type(), c.expected.get_type());
		EXPECT_TRUE(same(outcome.result, c.expected)) << text(outcome.result);
	}
}

TEST_F(VariantCallTest, ArgumentCountErrors) {
	struct Case {
		const char *method;
		Vector<Variant> args;
		CE::Error error;
		int expected;
	};
	const Case cases[] = {
		{ "substr", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 },
		{ "split_floats", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 },
		{ "insert", { 1 }, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 2 },
		{ "substr", { 1, 2, 3 }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 2 },
		{ "length", { 1 }, CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant base = "abc";
		Vector<Variant> args = c.args;
		Vector<const Variant *> argptrs;
		for (int64_t i = 0; i < args.size(); i++) {
			argptrs.push_back(&args[i]);
		}
		Variant result = 42;
		CE error;
		base.callp(StringName(c.method), argptrs.ptrw(), int(args.size()), result, error);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(error.expected, c.expected);
		// A refused call leaves a method's result as it was.
		EXPECT_TRUE(same(result, Variant(42)));
	}

	// A negative count counts as too many.
	Variant base = "abc";
	Variant result;
	CE error;
	base.callp("length", nullptr, -1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_TOO_MANY_ARGUMENTS);
}

TEST_F(VariantCallTest, WrongArgumentTypeReportsLowestAndStillRuns) {
	// Both arguments fail: the first is reported, the call ran on converted values.
	CallOutcome outcome = call_method("hello", "substr", { "x", Vector3() });
	EXPECT_EQ(outcome.error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(outcome.error.argument, 0);
	EXPECT_EQ(outcome.error.expected, Variant::INT);
	EXPECT_EQ(outcome.result.get_type(), Variant::STRING);

	outcome = call_method("hello", "substr", { 1, "x" });
	EXPECT_EQ(outcome.error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(outcome.error.argument, 1);
	EXPECT_EQ(outcome.error.expected, Variant::INT);

	// A parameter declared as any value takes any type without a call error.
	outcome = call_method("x", "format", { Dictionary() });
	EXPECT_EQ(outcome.error.error, CE::CALL_OK);
}

TEST_F(VariantCallTest, UnknownMethodLeavesResult) {
	for (Variant base : { Variant("abc"), Variant(), Variant(true), Variant(3), Variant(1.5) }) {
		CallOutcome outcome;
		outcome.result = "kept";
		base.callp("no_such_method", nullptr, 0, outcome.result, outcome.error);
		EXPECT_EQ(outcome.error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
		EXPECT_TRUE(same(outcome.result, Variant("kept")));
	}
	CallOutcome outcome = call_method("abc", "", {});
	EXPECT_EQ(outcome.error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
}

TEST_F(VariantCallTest, StringNameMethodsRunOnTheText) {
	const StringName name("Hello");
	CallOutcome outcome = call_method(name, "substr", { 1, 3 });
	EXPECT_EQ(outcome.result.get_type(), Variant::STRING);
	EXPECT_TRUE(same(outcome.result, Variant("ell")));
	EXPECT_TRUE(same(call_method(StringName("42"), "to_int", {}).result, Variant(int64_t(42))));
	EXPECT_TRUE(same(call_method(StringName(), "length", {}).result, Variant(int64_t(0))));
	EXPECT_TRUE(same(call_method(StringName("abc"), "contains", { "b" }).result, Variant(true)));
	EXPECT_EQ(String(name), String("Hello"));

	// The name's own hash; the empty name hashes like the empty text.
	EXPECT_TRUE(same(call_method(StringName(), "hash", {}).result, Variant(int64_t(String().hash()))));
	EXPECT_TRUE(same(call_method(name, "hash", {}).result, Variant(int64_t(name.hash()))));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "num"));
}

TEST_F(VariantCallTest, HashResultsAreNeverNegative) {
	// Find a text whose 32-bit hash has the top bit set.
	String probe;
	for (int i = 0; i < 1000; i++) {
		probe = String("a longer text to hash ") + String::num_int64(i);
		if (probe.hash() & 0x80000000u) {
			break;
		}
	}
	ASSERT_TRUE(probe.hash() & 0x80000000u);
	const int64_t expected = int64_t(probe.hash());
	EXPECT_TRUE(same(call_method(probe, "hash", {}).result, Variant(expected)));

	Variant base = probe;
	Variant result = int64_t(0);
	Variant::get_validated_builtin_method(Variant::STRING, "hash")(&base, nullptr, 0, &result);
	EXPECT_EQ(int64_t(result), expected);
	int64_t native = 0;
	Variant::get_ptr_builtin_method(Variant::STRING, "hash")(&probe, nullptr, &native, 0);
	EXPECT_EQ(native, expected);
}

TEST_F(VariantCallTest, ValidatedAndPointerCallsAgreeWithTheCheckedCall) {
	const String base_text = "alpha,beta";
	const Variant sep = ",";
	const Variant zero = 0;
	const Variant *args[] = { &sep, &zero };

	// casecmp_to: a negative 8-bit result widens with its sign.
	{
		Variant base = "a";
		Variant other = "b";
		const Variant *cmp_args[] = { &other };
		Variant result = int64_t(99);
		Variant::get_validated_builtin_method(Variant::STRING, "casecmp_to")(&base, cmp_args, 1, &result);
		EXPECT_EQ(int64_t(result), -1);
		const String a = "a", b = "b";
		const void *ptr_args[] = { &b };
		int64_t native = 99;
		Variant::get_ptr_builtin_method(Variant::STRING, "casecmp_to")((void *)&a, ptr_args, &native, 1);
		EXPECT_EQ(native, -1);
	}

	// find with both arguments through the three paths.
	Variant base = base_text;
	CallOutcome checked = call_method(base_text, "find", { ",", 0 });
	Variant validated = int64_t(0);
	Variant::get_validated_builtin_method(Variant::STRING, "find")(&base, args, 2, &validated);
	const String native_sep = ",";
	const int64_t native_from = 0;
	const void *ptr_args[] = { &native_sep, &native_from };
	int64_t native = 0;
	Variant::get_ptr_builtin_method(Variant::STRING, "find")((void *)&base_text, ptr_args, &native, 2);
	EXPECT_TRUE(same(checked.result, Variant(int64_t(5))));
	EXPECT_TRUE(same(validated, checked.result));
	EXPECT_EQ(native, 5);

	// A packed-array result is written into the holder the result points to.
	Variant split_result = PackedStringArray();
	const Variant allow_empty = true;
	const Variant *split_args[] = { &sep, &allow_empty, &zero };
	Variant::get_validated_builtin_method(Variant::STRING, "split")(&base, split_args, 3, &split_result);
	EXPECT_TRUE(same(split_result, Variant(PackedStringArray{ "alpha", "beta" })));
	PackedStringArray native_split;
	const bool native_allow = true;
	const void *split_ptr_args[] = { &native_sep, &native_allow, &native_from };
	Variant::get_ptr_builtin_method(Variant::STRING, "split")((void *)&base_text, split_ptr_args, &native_split, 3);
	EXPECT_EQ(native_split.size(), 2);

	// On a StringName base the pointer call reads the raw name.
	const StringName name("alpha,beta");
	Variant::get_ptr_builtin_method(Variant::STRING_NAME, "find")((void *)&name, ptr_args, &native, 2);
	EXPECT_EQ(native, 5);
}

// Native storage for one argument or result of the pointer calls.
struct NativeSlot {
	int64_t integer = 0;
	uint8_t boolean = 0;
	double real = 0;
	String text;
	Variant any;
	PackedStringArray strings;
	PackedByteArray bytes;
	PackedFloat64Array reals;

	void *prepare(const Variant &p_value, Variant::Type p_type) {
		switch (p_type) {
			case Variant::INT:
				integer = int64_t(p_value);
				return &integer;
			case Variant::BOOL:
				boolean = p_value.booleanize() ? 1 : 0;
				return &boolean;
			case Variant::FLOAT:
				real = double(p_value);
				return &real;
			case Variant::STRING:
				text = String(p_value);
				return &text;
			case Variant::PACKED_STRING_ARRAY:
				strings = PackedStringArray(p_value);
				return &strings;
			case Variant::PACKED_BYTE_ARRAY:
				return &bytes;
			case Variant::PACKED_FLOAT64_ARRAY:
				return &reals;
			default:
				any = p_value;
				return &any;
		}
	}

	Variant read(Variant::Type p_type) const {
		switch (p_type) {
			case Variant::INT:
				return integer;
			case Variant::BOOL:
				return boolean != 0;
			case Variant::FLOAT:
				return real;
			case Variant::STRING:
				return text;
			case Variant::PACKED_STRING_ARRAY:
				return strings;
			case Variant::PACKED_BYTE_ARRAY:
				return bytes;
			case Variant::PACKED_FLOAT64_ARRAY:
				return reals;
			default:
				return any;
		}
	}
};

// A value of each argument type the text methods take.
Variant sample_argument(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return 2;
		case Variant::BOOL:
			return true;
		case Variant::FLOAT:
			return 1.5;
		case Variant::STRING:
			return "b,c";
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray{ "x", "y" };
		default:
			return Array{ 1 };
	}
}

// A value of the result type, as the validated call expects to find it.
Variant typed_result(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return int64_t(0);
		case Variant::BOOL:
			return false;
		case Variant::FLOAT:
			return 0.0;
		case Variant::STRING:
			return String();
		case Variant::PACKED_STRING_ARRAY:
			return PackedStringArray();
		case Variant::PACKED_BYTE_ARRAY:
			return PackedByteArray();
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array();
		default:
			return Variant();
	}
}

// Every text method, through all three entries, on both text types.
TEST_F(VariantCallTest, EveryTextMethodAgreesOnAllThreePaths) {
	const String text = "a,b,c 12 A";
	const StringName name = "a,b,c 12 A";
	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		List<StringName> methods;
		Variant::get_builtin_method_list(type, &methods);
		for (const StringName &method : methods) {
			SCOPED_TRACE(std::string(String(method).utf8().get_data()) + (type == Variant::STRING ? " of String" : " of StringName"));
			const int count = Variant::get_builtin_method_argument_count(type, method);
			const Variant::Type return_type = Variant::get_builtin_method_return_type(type, method);
			const bool is_static = Variant::is_builtin_method_static(type, method);
			ASSERT_TRUE(Variant::has_builtin_method_return_value(type, method));
			ASSERT_FALSE(Variant::is_builtin_method_vararg(type, method));
			EXPECT_EQ(Variant::is_builtin_method_const(type, method), !is_static);

			Vector<Variant> args;
			NativeSlot native_args[4];
			const void *native_ptrs[4] = {};
			ASSERT_LE(count, 4);
			for (int i = 0; i < count; i++) {
				const Variant::Type argument_type = Variant::get_builtin_method_argument_type(type, method, i);
				args.push_back(sample_argument(argument_type));
			}
			for (int i = 0; i < count; i++) {
				native_ptrs[i] = native_args[i].prepare(args[i], Variant::get_builtin_method_argument_type(type, method, i));
			}
			const Variant *argptrs[4] = {};
			for (int i = 0; i < count; i++) {
				argptrs[i] = &args[i];
			}

			testing::internal::CaptureStderr();
			Variant base = type == Variant::STRING ? Variant(text) : Variant(name);
			Variant checked;
			CE error;
			base.callp(method, argptrs, count, checked, error);

			Variant validated = typed_result(return_type);
			Variant::get_validated_builtin_method(type, method)(&base, argptrs, count, &validated);

			NativeSlot native_result;
			void *result_ptr = native_result.prepare(typed_result(return_type), return_type);
			void *native_base = is_static ? nullptr : (type == Variant::STRING ? (void *)&text : (void *)&name);
			Variant::get_ptr_builtin_method(type, method)(native_base, native_ptrs, result_ptr, count);
			testing::internal::GetCapturedStderr();

			EXPECT_EQ(error.error, CE::CALL_OK);
			EXPECT_EQ(checked.get_type(), return_type == Variant::NIL ? checked.get_type() : return_type);
			EXPECT_TRUE(same(validated, checked)) << text_of_pair(validated, checked);
			EXPECT_TRUE(same(native_result.read(return_type), checked)) << text_of_pair(native_result.read(return_type), checked);
			// The value called on is never changed.
			EXPECT_TRUE(same(base, type == Variant::STRING ? Variant(text) : Variant(name)));
		}
	}
}

TEST_F(VariantCallTest, ValidatedBoolResultWritesOnlyItsByte) {
	Variant base = "hello";
	Variant prefix = "he";
	const Variant *args[] = { &prefix };
	Variant result = false;
	VariantCallAccess::payload_int(&result) = 0x1200;
	Variant::get_validated_builtin_method(Variant::STRING, "begins_with")(&base, args, 1, &result);
	EXPECT_EQ(VariantCallAccess::payload_int(&result), 0x1201);
}

TEST_F(VariantCallTest, StaticMethods) {
	const Variant number = 1.5;
	const Variant *args[] = { &number };
	Variant result;
	CE error;
	Variant::call_static(Variant::STRING, "num", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(result, Variant("1.5")));

	// A static method called on a value ignores the value.
	CallOutcome outcome = call_method("ignored", "num_int64", { 255, 16 });
	EXPECT_TRUE(same(outcome.result, Variant("ff")));
	EXPECT_TRUE(same(call_method("", "chr", { 65 }).result, Variant("A")));

	result = "kept";
	Variant::call_static(Variant::STRING, "length", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(same(result, Variant("kept")));
	Variant::call_static(Variant::VARIANT_MAX, "num", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
	Variant::call_static(Variant::INT, "num", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);

	// The static pointer call takes no base.
	const double native_number = 2.0;
	const int64_t decimals = -1;
	const void *ptr_args[] = { &native_number, &decimals };
	String native;
	Variant::get_ptr_builtin_method(Variant::STRING, "num")(nullptr, ptr_args, &native, 2);
	EXPECT_EQ(native, String("2.0"));
}

TEST_F(VariantCallTest, ObjectValues) {
	Variant null_object = static_cast<Object *>(nullptr);
	ASSERT_EQ(null_object.get_type(), Variant::OBJECT);
	Variant result = 1;
	CE error;
	null_object.callp("anything", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(same(result, Variant(1)));
	null_object.call_const("anything", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_FALSE(null_object.has_method("get_class"));
	List<MethodInfo> methods;
	null_object.get_method_list(&methods);
	EXPECT_EQ(methods.size(), 0);
}

TEST_F(VariantCallTest, HasMethod) {
	EXPECT_TRUE(Variant("x").has_method("length"));
	EXPECT_TRUE(Variant(StringName("x")).has_method("hash"));
	EXPECT_FALSE(Variant("x").has_method("no_such_method"));
	EXPECT_FALSE(Variant(1).has_method("length"));
	EXPECT_FALSE(Variant().has_method("length"));
}

TEST_F(VariantCallTest, MethodHashes) {
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "length"), 3173160232u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), 2920860731u);
	// The name does not enter the hash; the flags and types do.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to"), Variant::get_builtin_method_hash(Variant::STRING_NAME, "nocasecmp_to"));
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, "length"), Variant::get_builtin_method_hash(Variant::STRING, "num_int64"));
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "length").is_empty());

	const uint32_t hash = Variant::get_builtin_method_hash(Variant::STRING, "length");
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", hash), Variant::get_ptr_builtin_method(Variant::STRING, "length"));
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", hash + 1), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "no_such_method", hash), nullptr);
}

TEST_F(VariantCallTest, MethodListsInRegistrationOrder) {
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 116);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING_NAME), 110);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::INT), 0);

	List<StringName> names;
	Variant::get_builtin_method_list(Variant::STRING, &names);
	ASSERT_EQ(names.size(), 116);
	EXPECT_EQ(names.front()->get(), StringName("casecmp_to"));
	EXPECT_EQ(names.back()->get(), StringName("humanize_size"));
	names.clear();
	Variant::get_builtin_method_list(Variant::STRING_NAME, &names);
	EXPECT_EQ(names.front()->get(), StringName("casecmp_to"));
	EXPECT_EQ(names.back()->get(), StringName("hash"));
	names.clear();
	Variant::get_builtin_method_list(Variant::INT, &names);
	EXPECT_EQ(names.size(), 0);

	List<MethodInfo> methods;
	Variant("x").get_method_list(&methods);
	ASSERT_EQ(methods.size(), 116);
	EXPECT_EQ(methods.front()->get().name, String("casecmp_to"));
	EXPECT_EQ(methods.front()->get().flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(methods.front()->get().arguments.size(), 1);
}

TEST_F(VariantCallTest, MethodDescriptions) {
	MethodInfo format = Variant::get_builtin_method_info(Variant::STRING, "format");
	EXPECT_EQ(format.name, String("format"));
	EXPECT_EQ(format.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(format.return_value.type, Variant::STRING);
	ASSERT_EQ(format.arguments.size(), 2);
	EXPECT_EQ(format.arguments[0].type, Variant::NIL);
	EXPECT_EQ(format.arguments[0].name, String("values"));
	EXPECT_EQ(format.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(format.arguments[1].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	ASSERT_EQ(format.default_args.size(), 1);
	EXPECT_TRUE(same(format.default_args[0], Variant("{_}")));

	MethodInfo num = Variant::get_builtin_method_info(Variant::STRING, "num");
	EXPECT_EQ(num.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, "num"));
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::STRING, "num"));
	EXPECT_TRUE(Variant::is_builtin_method_const(Variant::STRING_NAME, "substr"));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING, "substr"));
	EXPECT_TRUE(Variant::has_builtin_method_return_value(Variant::STRING, "substr"));
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "split_floats"), Variant::PACKED_FLOAT64_ARRAY);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING_NAME, "substr"), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "count"), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "format", 1), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "get_slicec", 0), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_argument_name(Variant::STRING, "lpad", 1), String("character"));
	Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(Variant::STRING, "to_multibyte_char_buffer");
	ASSERT_EQ(defaults.size(), 1);
	EXPECT_EQ(defaults[0].get_type(), Variant::STRING);
}

TEST_F(VariantCallTest, QueryErrors) {
	std::string out = capture_stderr_of([] {
		EXPECT_FALSE(Variant::has_builtin_method(Variant::VARIANT_MAX, "length"));
	});
	EXPECT_NE(out.find("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << out;

	out = capture_stderr_of([] {
		EXPECT_EQ(Variant::get_builtin_method_count(Variant::Type(40)), -1);
	});
	EXPECT_NE(out.find("p_type"), std::string::npos);

	// An unknown name is silent for has_builtin_method only.
	out = capture_stderr_of([] {
		EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "no_such_method"));
	});
	EXPECT_TRUE(out.empty()) << out;
	out = capture_stderr_of([] {
		EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "no_such_method"), Variant::NIL);
	});
	EXPECT_NE(out.find("Parameter \"method\" is null."), std::string::npos) << out;
	EXPECT_NE(out.find("get_builtin_method_return_type"), std::string::npos) << out;

	for (int index : { -1, 2 }) {
		out = capture_stderr_of(index == -1 ? +[] { EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "format", -1), Variant::NIL); } : +[] { EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "format", 2), Variant::NIL); });
		EXPECT_NE(out.find("is out of bounds (method->argument_count = 2)."), std::string::npos) << out;
	}
}

// Test operations registered on a type that has no methods of its own.
void _test_normalize_in_place(Vector3 &p_vector) {
	p_vector.normalize();
}

int64_t _test_length_changing(String &p_text) {
	return p_text.length();
}

TEST_F(VariantCallRegistrationTest, ConstAndNonConstMethods) {
	register_builtin_method<BuiltinMember<&Vector3::normalize>>("normalize", {}, {});
	register_builtin_method<BuiltinFunction<&_test_normalize_in_place>>("normalize_in_place", {}, {});
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::VECTOR3, "normalize"));
	EXPECT_FALSE(Variant::has_builtin_method_return_value(Variant::VECTOR3, "normalize"));

	Variant vector = Vector3(3, 0, 0);
	Variant result = 7;
	CE error;
	vector.call_const("normalize", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_TRUE(same(vector, Variant(Vector3(3, 0, 0))));
	EXPECT_TRUE(same(result, Variant(7)));

	// A member without a result clears the result, even when refused.
	const Variant extra = 1;
	const Variant *args[] = { &extra };
	vector.callp("normalize", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	vector.callp("normalize", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(vector, Variant(Vector3(1, 0, 0))));

	// A function of this kind without a result leaves the result alone.
	vector = Vector3(0, 2, 0);
	result = 7;
	vector.callp("normalize_in_place", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(result, Variant(7)));
	EXPECT_TRUE(same(vector, Variant(Vector3(0, 1, 0))));

	// The pointer call changes the native value at the base pointer.
	Vector3 native(0, 0, 5);
	Variant::get_ptr_builtin_method(Variant::VECTOR3, "normalize")(&native, nullptr, nullptr, 0);
	EXPECT_EQ(native, Vector3(0, 0, 1));
}

TEST_F(VariantCallRegistrationTest, RefusedRegistrations) {
	std::string out = capture_stderr_of([] {
		register_builtin_method<BuiltinMember<&String::to_upper>>("length", {}, {});
	});
	EXPECT_NE(out.find("Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true."), std::string::npos) << out;
	EXPECT_NE(out.find("register_builtin_method"), std::string::npos);
	// The first record stays, listed once.
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "length"), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 116);

	out = capture_stderr_of([] {
		register_builtin_method<BuiltinMember<&String::repeat>>("repeat_unnamed", {}, {});
	});
	EXPECT_NE(out.find("Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true."), std::string::npos) << out;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "repeat_unnamed"));
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 116);

	out = capture_stderr_of([] {
		register_builtin_compat_method<BuiltinFunction<&_test_length_changing>>("no_current_method", {}, {});
	});
	EXPECT_NE(out.find("Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true."), std::string::npos) << out;
	EXPECT_NE(out.find("register_builtin_compat_method"), std::string::npos);
}

TEST_F(VariantCallRegistrationTest, CompatibilityForms) {
	register_builtin_compat_method<BuiltinFunction<&_test_length_changing>>("length", {}, {});
	register_builtin_compat_method<BuiltinMember<&String::reverse>>("length", {}, {});
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), 116);

	const Vector<uint32_t> hashes = Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "length");
	ASSERT_EQ(hashes.size(), 2);
	const uint32_t current = Variant::get_builtin_method_hash(Variant::STRING, "length");
	EXPECT_NE(hashes[0], current);
	EXPECT_NE(hashes[0], hashes[1]);

	Variant::PtrBuiltinMethod older = Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", hashes[0]);
	ASSERT_NE(older, nullptr);
	EXPECT_NE(older, Variant::get_ptr_builtin_method(Variant::STRING, "length"));
	String text = "abcd";
	int64_t native = 0;
	older(&text, nullptr, &native, 0);
	EXPECT_EQ(native, 4);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", current), Variant::get_ptr_builtin_method(Variant::STRING, "length"));
}

// Counts its extra arguments; the first one must be an INT.
void _test_vararg_count(const Vector2 &p_base, const Variant **p_args, int p_argcount, Variant &r_ret, CE &r_error) {
	if (p_argcount < 1) {
		r_error.error = CE::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	r_error.error = CE::CALL_OK;
	r_ret = int64_t(*p_args[0]) * 100 + p_argcount - 1 + int64_t(p_base.x);
}

TEST_F(VariantCallRegistrationTest, VarargMethods) {
	register_builtin_method<BuiltinVararg<&_test_vararg_count, int64_t, 1, Variant::INT>>("count_args", { "first" }, {});
	// The names are not checked against the count for a vararg method.
	register_builtin_method<BuiltinVararg<&_test_vararg_count, Variant>>("count_args_unnamed", { "a", "b" }, {});
	ASSERT_TRUE(Variant::has_builtin_method(Variant::VECTOR2, "count_args"));
	EXPECT_TRUE(Variant::has_builtin_method(Variant::VECTOR2, "count_args_unnamed"));
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::VECTOR2, "count_args", 0), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::VECTOR2, "count_args_unnamed").return_value.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::VECTOR2, "count_args"));
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::VECTOR2, "count_args").flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));

	// The record's function answers for any index; the query keeps to the count.
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::VECTOR2, "count_args"), 1);

	CallOutcome outcome = call_method(Vector2(0, 0), "count_args", { 3, "a", Vector3(), Variant() });
	EXPECT_EQ(outcome.error.error, CE::CALL_OK);
	EXPECT_TRUE(same(outcome.result, Variant(int64_t(303))));
	outcome = call_method(Vector2(0, 0), "count_args", {});
	EXPECT_EQ(outcome.error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// The pointer call takes Variant arguments and stores a native result.
	const Vector2 base(7, 0);
	const Variant first = 1, second = "x";
	const void *args[] = { &first, &second };
	int64_t native = 0;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "count_args")((void *)&base, args, &native, 2);
	EXPECT_EQ(native, 108);
	// Its failure has no channel and is dropped.
	native = -5;
	Variant::get_ptr_builtin_method(Variant::VECTOR2, "count_args")((void *)&base, nullptr, &native, 0);
	EXPECT_EQ(native, 0);
}

// Answers every call with the method's name and the argument count.
class EchoObject : public Object {
public:
	Variant callp(const StringName &p_method, const Variant **, int p_argcount, CE &r_error) override {
		r_error.error = CE::CALL_OK;
		return String(p_method) + ":" + String::num_int64(p_argcount);
	}
};

class VariantCallObjectTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
		ensure_methods_registered();
	}
};

TEST_F(VariantCallObjectTest, ObjectValuesForwardToTheObject) {
	EchoObject *object = memnew(EchoObject);
	Variant value = static_cast<Object *>(object);
	const Variant argument = 1;
	const Variant *args[] = { &argument };
	Variant result = 5;
	CE error;
	value.callp("anything", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
	EXPECT_TRUE(same(result, Variant("anything:1")));
	memdelete(object);

	// A freed object is never called.
	result = 5;
	value.callp("anything", args, 1, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(same(result, Variant(5)));
	EXPECT_FALSE(value.has_method("anything"));
}

} // namespace
