#include "core/variant/variant_utility.h"

#include "core/math/basis.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/method_info.h"
#include "core/templates/list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// The registry and the math functions, through all three call forms.

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const double PI = 3.141592653589793;
constexpr int64_t INT64_MIN_VALUE = std::numeric_limits<int64_t>::min();

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// The registry holds interned names: give them back before the name table
// checks for leaks at exit, as shutdown does.
class UtilityRegistryRelease : public testing::Environment {
public:
	void TearDown() override { Variant::unregister_utility_functions(); }
};
testing::Environment *const utility_registry_release = testing::AddGlobalTestEnvironment(new UtilityRegistryRelease);

class VariantUtilityTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		// max, min and clamp compare through the operator table.
		Variant::register_operator_table();
		if (Variant::get_utility_function_count() == 0) {
			Variant::_register_variant_utility_functions();
		}
	}
};

struct CallOutcome {
	Variant ret;
	Callable::CallError error;
};

// A call by name; the result starts as p_initial so an untouched result shows.
CallOutcome call_by_name(const char *p_name, const std::vector<Variant> &p_args, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	CallOutcome outcome;
	outcome.ret = p_initial;
	outcome.error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL; // Shows whether the call form wrote it.
	outcome.error.argument = -7;
	outcome.error.expected = -7;
	Variant::call_utility_function(StringName(p_name), &outcome.ret, ptrs.data(), int(ptrs.size()), outcome.error);
	return outcome;
}

Variant call_validated(const char *p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret;
	Variant::ValidatedUtilityFunction function = Variant::get_validated_utility_function(StringName(p_name));
	EXPECT_NE(function, nullptr) << p_name;
	if (function != nullptr) {
		function(&ret, ptrs.data(), int(ptrs.size()));
	}
	return ret;
}

// Native storage for one pointer-call argument or result of a declared type.
struct NativeSlot {
	double f = 0;
	int64_t i = 0;
	bool b = false;
	Variant v;

	void set(const Variant &p_value) {
		f = p_value;
		i = p_value;
		b = p_value.booleanize();
		v = p_value;
	}
	const void *ptr(Variant::Type p_type) const {
		switch (p_type) {
			case Variant::FLOAT:
				return &f;
			case Variant::INT:
				return &i;
			case Variant::BOOL:
				return &b;
			default:
				return &v;
		}
	}
	Variant get(Variant::Type p_type) const {
		switch (p_type) {
			case Variant::FLOAT:
				return f;
			case Variant::INT:
				return i;
			case Variant::BOOL:
				return b;
			default:
				return v;
		}
	}
};

// Numbers, vectors and the rest; NaN equals NaN, and floats may differ by p_tolerance.
bool same_value(const Variant &p_a, const Variant &p_b, double p_tolerance = 0.0) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		if (std::isnan(a) || std::isnan(b)) {
			return std::isnan(a) && std::isnan(b);
		}
		return a == b || std::fabs(a - b) <= p_tolerance;
	}
	return p_a == p_b;
}

Variant call_ptr(const char *p_name, const std::vector<Variant> &p_args) {
	const StringName name(p_name);
	std::vector<NativeSlot> slots(p_args.size());
	std::vector<const void *> ptrs;
	for (size_t i = 0; i < p_args.size(); i++) {
		const Variant::Type type = Variant::get_utility_function_argument_type(name, int(i));
		slots[i].set(p_args[i]);
		ptrs.push_back(slots[i].ptr(type));
	}
	const Variant::Type ret_type = Variant::get_utility_function_return_type(name);
	NativeSlot ret;
	Variant::PTRUtilityFunction function = Variant::get_ptr_utility_function(name);
	EXPECT_NE(function, nullptr) << p_name;
	if (function != nullptr) {
		function(const_cast<void *>(ret.ptr(ret_type)), ptrs.data(), int(ptrs.size()));
	}
	return ret.get(ret_type);
}

// ---- registry ----

TEST_F(VariantUtilityTest, CatalogueIsRegisteredInOrder) {
	// The whole catalogue, in its order.
	const char *const expected[] = {
		"sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "asinh", "acosh", "atanh",
		"sqrt", "fmod", "fposmod", "posmod", "floor", "floorf", "floori", "ceil", "ceilf", "ceili", "round",
		"roundf", "roundi", "abs", "absf", "absi", "sign", "signf", "signi", "snapped", "snappedf", "snappedi",
		"pow", "log", "exp", "is_nan", "is_inf", "is_equal_approx", "is_zero_approx", "is_finite", "ease",
		"step_decimals", "lerp", "lerpf", "cubic_interpolate", "cubic_interpolate_angle",
		"cubic_interpolate_in_time", "cubic_interpolate_angle_in_time", "bezier_interpolate",
		"bezier_derivative", "angle_difference", "lerp_angle", "inverse_lerp", "remap", "smoothstep",
		"move_toward", "rotate_toward", "deg_to_rad", "rad_to_deg", "linear_to_db", "db_to_linear", "wrap",
		"wrapi", "wrapf", "max", "maxi", "maxf", "min", "mini", "minf", "clamp", "clampi", "clampf",
		"nearest_po2", "pingpong",
		"randomize", "randi", "randf", "randi_range", "randf_range", "randfn", "seed", "rand_from_seed",
		"weakref", "typeof", "type_convert", "str", "error_string", "type_string", "print", "print_rich",
		"printerr", "printt", "prints", "printraw", "print_verbose", "push_error", "push_warning", "var_to_str",
		"str_to_var", "var_to_bytes", "bytes_to_var", "var_to_bytes_with_objects", "bytes_to_var_with_objects", "hash",
		"instance_from_id", "is_instance_id_valid", "is_instance_valid", "rid_allocate_id", "rid_from_int64",
		"is_same"
	};
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	std::vector<std::string> got;
	for (const StringName &name : names) {
		got.push_back(text_of(name));
	}
	EXPECT_EQ(got, std::vector<std::string>(std::begin(expected), std::end(expected)));
	EXPECT_EQ(Variant::get_utility_function_count(), int(std::size(expected)));

	// The catalogue's "_typeof" loses its underscore.
	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));

	// The categories split at randomize and at weakref.
	EXPECT_EQ(Variant::get_utility_function_category("pingpong"), Variant::UTILITY_CATEGORY_MATH);
	EXPECT_EQ(Variant::get_utility_function_category("randomize"), Variant::UTILITY_CATEGORY_RANDOM);
	EXPECT_EQ(Variant::get_utility_function_category("rand_from_seed"), Variant::UTILITY_CATEGORY_RANDOM);
	EXPECT_EQ(Variant::get_utility_function_category("weakref"), Variant::UTILITY_CATEGORY_GENERAL);
}

TEST_F(VariantUtilityTest, SignatureHashesIgnoreTheName) {
	const struct {
		const char *name;
		uint32_t hash;
	} cases[] = {
		{ "sin", 2140049587u },
		{ "cos", 2140049587u },
		{ "randomize", 1691721052u },
		{ "print", 2648703342u },
		{ "max", 3896050336u },
		{ "str", 32569176u },
		{ "lerp", 3389874542u },
		{ "type_convert", 2453062746u },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Variant::get_utility_function_hash(c.name), c.hash) << c.name;
	}

	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_utility_function_hash("no_such_function"), 0u);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Parameter \"bfi\" is null."), std::string::npos) << report;
	EXPECT_NE(report.find("get_utility_function_hash"), std::string::npos) << report;
}

TEST_F(VariantUtilityTest, CallByNameChecksTheCountAndLeavesTheResult) {
	const Variant untouched = "untouched";
	const struct {
		const char *name;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int32_t argument;
		int32_t expected;
	} cases[] = {
		{ "sin", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -7, 1 },
		{ "sin", { 1.0, 2.0 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, -7, 1 },
		{ "cubic_interpolate_in_time", { 1.0 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -7, 8 },
		{ "randi", { 1 }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, -7, 0 },
		{ "no_such_function", { 1 }, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0 },
	};
	for (const auto &c : cases) {
		testing::internal::CaptureStderr();
		const CallOutcome outcome = call_by_name(c.name, c.args, untouched);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
		EXPECT_EQ(outcome.error.error, c.error) << c.name;
		EXPECT_EQ(outcome.error.argument, c.argument) << c.name;
		EXPECT_EQ(outcome.error.expected, c.expected) << c.name;
		EXPECT_EQ(outcome.ret, untouched) << c.name;
	}

	// Variadic functions get every count through to their own form.
	const CallOutcome no_args = call_by_name("max", {});
	EXPECT_EQ(no_args.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(no_args.error.expected, 2);
	EXPECT_EQ(no_args.ret.get_type(), Variant::NIL);
}

TEST_F(VariantUtilityTest, ArgumentQueries) {
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 1), Variant::INT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("snappedi", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("str_to_nowhere", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("type_convert", 1), Variant::INT);
	for (int i = -1; i < 3; i++) {
		EXPECT_EQ(Variant::get_utility_function_argument_type("print", i), Variant::NIL) << i;
	}

	// Variadic functions declare a count but have no names.
	const struct {
		const char *name;
		int count;
		bool vararg;
	} counts[] = {
		{ "print", 1, true },
		{ "str", 1, true },
		{ "push_warning", 1, true },
		{ "max", 2, true },
		{ "min", 2, true },
		{ "randi", 0, false },
		{ "cubic_interpolate_angle_in_time", 8, false },
		{ "no_such_function", 0, false },
	};
	for (const auto &c : counts) {
		EXPECT_EQ(Variant::get_utility_function_argument_count(c.name), c.count) << c.name;
		EXPECT_EQ(Variant::is_utility_function_vararg(c.name), c.vararg) << c.name;
	}

	EXPECT_EQ(text_of(Variant::get_utility_function_argument_name("sin", 0)), "angle_rad");
	EXPECT_EQ(text_of(Variant::get_utility_function_argument_name("cubic_interpolate_in_time", 7)), "post_t");
	for (const char *name : { "sin", "print" }) {
		const int index = std::string(name) == "sin" ? 1 : 0;
		testing::internal::CaptureStderr();
		EXPECT_EQ(Variant::get_utility_function_argument_name(name, index), String()) << name;
		const std::string report = testing::internal::GetCapturedStderr();
		EXPECT_NE(report.find("Index p_arg = " + std::to_string(index) + " is out of bounds (bfi->argnames.size() = "), std::string::npos) << report;
	}
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_utility_function_argument_name("no_such_function", 0), String());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VariantUtilityTest, ReturnQueriesAndMethodInfo) {
	EXPECT_TRUE(Variant::has_utility_function_return_value("sin"));
	EXPECT_EQ(Variant::get_utility_function_return_type("sin"), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_return_type("rand_from_seed"), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(Variant::get_utility_function_return_type("instance_from_id"), Variant::OBJECT);
	EXPECT_EQ(Variant::get_utility_function_return_type("rid_from_int64"), Variant::RID);
	EXPECT_FALSE(Variant::has_utility_function_return_value("seed"));
	EXPECT_FALSE(Variant::has_utility_function_return_value("print"));
	EXPECT_FALSE(Variant::has_utility_function_return_value("no_such_function"));

	const MethodInfo print = Variant::get_utility_function_info("print");
	EXPECT_EQ(text_of(print.name), "print");
	EXPECT_EQ(print.flags, 17u);
	EXPECT_EQ(print.arguments.size(), 0);
	EXPECT_EQ(print.return_value.type, Variant::NIL);
	EXPECT_EQ(print.return_value.usage, 6u);

	const MethodInfo max = Variant::get_utility_function_info("max");
	EXPECT_EQ(max.flags, 17u);
	EXPECT_EQ(max.arguments.size(), 0);
	EXPECT_EQ(max.return_value.usage, 0x20006u);

	const MethodInfo convert = Variant::get_utility_function_info("type_convert");
	EXPECT_EQ(convert.flags, 1u);
	ASSERT_EQ(convert.arguments.size(), 2);
	EXPECT_EQ(text_of(convert.arguments[0].name), "variant");
	EXPECT_EQ(convert.arguments[0].type, Variant::NIL);
	EXPECT_EQ(convert.arguments[0].usage, 6u);
	EXPECT_EQ(text_of(convert.arguments[1].name), "type");
	EXPECT_EQ(convert.arguments[1].type, Variant::INT);
	EXPECT_EQ(convert.return_value.type, Variant::NIL);
	EXPECT_EQ(convert.return_value.usage, 0x20006u);

	const MethodInfo randomize = Variant::get_utility_function_info("randomize");
	EXPECT_EQ(randomize.flags, 1u);
	EXPECT_EQ(randomize.arguments.size(), 0);
	EXPECT_EQ(randomize.return_value.usage, 6u);

	const MethodInfo missing = Variant::get_utility_function_info("no_such_function");
	EXPECT_TRUE(missing.name.is_empty());
	EXPECT_EQ(missing.flags, 1u);
	EXPECT_EQ(missing.return_value.usage, 6u);
}

TEST_F(VariantUtilityTest, RefusedRegistrationsLeaveTheRegistryAlone) {
	const int count = Variant::get_utility_function_count();
	UtilityFunctionInfo info;
	info.call_utility = [](Variant *r_ret, const Variant **, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		*r_ret = "impostor";
	};
	info.get_arg_type = [](int) { return Variant::NIL; };
	info.argcount = 1;
	info.returns_value = true;

	// A second "sin" keeps the first record.
	testing::internal::CaptureStderr();
	register_utility_function("sin", Vector<String>{ String("x") }, info);
	std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Condition \"utility_function_table.has(sname)\" is true."), std::string::npos) << report;
	EXPECT_NE(report.find("register_utility_function"), std::string::npos) << report;
	EXPECT_EQ(Variant::get_utility_function_count(), count);
	EXPECT_EQ(call_by_name("sin", { 0.0 }).ret, Variant(0.0));

	// The leading underscore is dropped before the duplicate test.
	testing::internal::CaptureStderr();
	register_utility_function("_typeof", Vector<String>{ String("variable") }, info);
	report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("utility_function_table.has(sname)"), std::string::npos) << report;

	// Names that do not match the declared count.
	testing::internal::CaptureStderr();
	register_utility_function("_impostor", Vector<String>{ String("a"), String("b") }, info);
	report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("Wrong number of arguments binding utility function: 'impostor'."), std::string::npos) << report;
	EXPECT_FALSE(Variant::has_utility_function("impostor"));
	EXPECT_EQ(Variant::get_utility_function_count(), count);
}

TEST_F(VariantUtilityTest, UnregisterEmptiesTheRegistry) {
	Variant::unregister_utility_functions();
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	EXPECT_EQ(Variant::get_validated_utility_function("sin"), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function("sin"), nullptr);
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	EXPECT_EQ(names.size(), 0);
	EXPECT_EQ(call_by_name("sin", { 1.0 }).error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	// Registration works again from the empty state, in the same order.
	Variant::_register_variant_utility_functions();
	Variant::get_utility_function_list(&names);
	ASSERT_GT(names.size(), 0);
	EXPECT_EQ(text_of(names.front()->get()), "sin");
	EXPECT_EQ(text_of(names.back()->get()), "is_same");
}

// ---- fixed-type math functions: the three call forms agree ----

struct MathCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
	double tolerance = 0.0;
};

TEST_F(VariantUtilityTest, FixedTypeMathFunctionsAgreeInEveryForm) {
	const MathCase cases[] = {
		{ "sin", { 0.0 }, 0.0 },
		{ "cos", { 0.0 }, 1.0 },
		{ "atan2", { 1.0, 1.0 }, PI / 4 },
		{ "asin", { 2.0 }, PI / 2 },
		{ "asin", { -2.0 }, -PI / 2 },
		{ "acos", { -2.0 }, PI },
		{ "acos", { 2.0 }, 0.0 },
		{ "acosh", { 0.5 }, 0.0 },
		{ "atanh", { 1.0 }, Inf },
		{ "atanh", { -1.0 }, -Inf },
		{ "sqrt", { -1.0 }, NaN },
		{ "fmod", { -7.5, 2.0 }, -1.5 },
		{ "fposmod", { -1.5, 1.0 }, 0.5 },
		{ "fposmod", { 7.0, -3.0 }, -2.0 },
		{ "posmod", { -7, 3 }, int64_t(2) },
		{ "posmod", { 7, -3 }, int64_t(-2) },
		{ "posmod", { INT64_MIN_VALUE, -1 }, int64_t(0) },
		{ "floorf", { -2.5 }, -3.0 },
		{ "floori", { -1.5 }, int64_t(-2) },
		{ "floori", { NaN }, int64_t(0) }, // Defined, not trapping.
		{ "ceili", { 1.2 }, int64_t(2) },
		{ "roundf", { -2.5 }, -3.0 },
		{ "roundi", { 2.5 }, int64_t(3) },
		{ "roundi", { -2.5 }, int64_t(-3) },
		{ "absf", { -0.0 }, 0.0 },
		{ "absi", { -5 }, int64_t(5) },
		{ "absi", { INT64_MIN_VALUE }, INT64_MIN_VALUE },
		{ "signf", { NaN }, 0.0 },
		{ "signf", { -3.0 }, -1.0 },
		{ "signi", { -9 }, int64_t(-1) },
		{ "snappedf", { 7.3, 0.0 }, 7.3 },
		{ "snappedf", { 7.3, 2.0 }, 8.0 },
		{ "snappedi", { 7.4, 5 }, int64_t(5) },
		{ "pow", { 2.0, 10.0 }, 1024.0 },
		{ "is_nan", { NaN }, true },
		{ "is_inf", { NaN }, false },
		{ "is_inf", { -Inf }, true },
		{ "is_finite", { NaN }, false },
		{ "is_finite", { 1.7976931348623157e308 }, true },
		{ "is_zero_approx", { 0.00001 }, false },
		{ "is_zero_approx", { 0.000009 }, true },
		{ "is_equal_approx", { 0.0, 0.000009 }, true },
		{ "is_equal_approx", { 100000.0, 100000.9 }, true },
		{ "is_equal_approx", { 1.0, 1.1 }, false },
		{ "is_equal_approx", { 0.9, 100000.0 }, false },
		{ "is_equal_approx", { Inf, Inf }, true },
		{ "ease", { 0.5, 0.0 }, 0.0 },
		{ "ease", { 2.0, 2.0 }, 1.0 },
		{ "ease", { 0.25, -2.0 }, 0.125 },
		{ "step_decimals", { 0.001 }, int64_t(3) },
		{ "step_decimals", { 5.0 }, int64_t(0) },
		{ "step_decimals", { 0.5 }, int64_t(1) },
		{ "lerpf", { 0.0, 10.0, 0.25 }, 2.5 },
		{ "inverse_lerp", { 0.0, 10.0, 2.5 }, 0.25 },
		{ "remap", { 5.0, 0.0, 10.0, 100.0, 200.0 }, 150.0 },
		{ "cubic_interpolate", { 0.0, 1.0, 0.0, 1.0, 0.5 }, 0.5 },
		{ "cubic_interpolate_in_time", { 0.0, 1.0, 0.0, 1.0, 0.5, 1.0, 0.0, 1.0 }, 0.5 },
		// The end points sit a whole turn apart: unwrapped they coincide.
		{ "cubic_interpolate_angle", { 0.0, 2 * PI, 0.0, 2 * PI, 0.5 }, 0.0, 1e-12 },
		{ "cubic_interpolate_angle_in_time", { 0.0, 2 * PI, 0.0, 2 * PI, 0.5, 1.0, 0.0, 1.0 }, 0.0, 1e-12 },
		{ "bezier_interpolate", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 1.5 },
		{ "bezier_derivative", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 3.0 },
		{ "angle_difference", { 0.0, 3 * PI / 2 }, -PI / 2, 1e-12 },
		{ "lerp_angle", { 0.0, 3 * PI / 2, 0.5 }, -PI / 4, 1e-12 },
		{ "smoothstep", { 1.0, 1.0, 1.0 }, 0.0 },
		{ "smoothstep", { 1.0, 1.0, 1.5 }, 1.0 },
		{ "smoothstep", { 1.0, 1.000001, 0.5 }, 0.0 },
		{ "smoothstep", { 1.000001, 1.0, 0.5 }, 1.0 },
		{ "smoothstep", { 0.0, 2.0, 1.0 }, 0.5 },
		{ "move_toward", { 0.0, 10.0, 3.0 }, 3.0 },
		{ "move_toward", { 5.0, 5.0, 3.0 }, 5.0 },
		{ "move_toward", { 10.0, 0.0, 3.0 }, 7.0 },
		{ "rotate_toward", { 0.0, 1.0, -1.0 }, -1.0 },
		{ "rotate_toward", { 0.0, 1.0, 5.0 }, 1.0 },
		{ "rotate_toward", { 0.0, 1.0, -10.0 }, 1.0 - PI, 1e-12 },
		{ "deg_to_rad", { 180.0 }, PI },
		{ "rad_to_deg", { PI }, 180.0 },
		{ "linear_to_db", { 1.0 }, 0.0 },
		{ "db_to_linear", { 0.0 }, 1.0 },
		{ "wrapi", { 7, 3, 3 }, int64_t(3) },
		{ "wrapi", { 7, 0, 5 }, int64_t(2) },
		{ "wrapi", { -1, 0, 5 }, int64_t(4) },
		{ "wrapf", { 3.0, 0.0, 3.0 }, 0.0 },
		{ "wrapf", { 2.99999999, 0.0, 3.0 }, 0.0 },
		{ "wrapf", { -0.5, 0.0, 3.0 }, 2.5 },
		{ "maxi", { -2, 7 }, int64_t(7) },
		{ "maxf", { NaN, 1.0 }, 1.0 },
		{ "mini", { -2, 7 }, int64_t(-2) },
		{ "minf", { 1.0, NaN }, NaN },
		{ "clampi", { 5, 10, 0 }, int64_t(10) },
		{ "clampi", { 15, 10, 1 }, int64_t(1) },
		{ "clampf", { NaN, 0.0, 1.0 }, NaN },
		{ "clampf", { -3.0, 0.0, 1.0 }, 0.0 },
		{ "nearest_po2", { 0 }, int64_t(0) },
		{ "nearest_po2", { -4 }, int64_t(0) },
		{ "nearest_po2", { 1 }, int64_t(1) },
		{ "nearest_po2", { 5 }, int64_t(8) },
		{ "nearest_po2", { 8 }, int64_t(8) },
		{ "nearest_po2", { 1025 }, int64_t(2048) },
		{ "pingpong", { 5.0, 3.0 }, 1.0 },
		{ "pingpong", { -1.0, 3.0 }, 1.0 },
		{ "pingpong", { 4.0, 0.0 }, 0.0 },
	};
	for (const MathCase &c : cases) {
		const CallOutcome general = call_by_name(c.name, c.args);
		EXPECT_EQ(general.error.error, Callable::CallError::CALL_OK) << c.name;
		EXPECT_TRUE(same_value(general.ret, c.expected, c.tolerance)) << c.name << " general: " << text_of(general.ret) << " expected " << text_of(c.expected);
		const Variant validated = call_validated(c.name, c.args);
		EXPECT_TRUE(same_value(validated, c.expected, c.tolerance)) << c.name << " validated: " << text_of(validated);
		const Variant pointer = call_ptr(c.name, c.args);
		EXPECT_TRUE(same_value(pointer, c.expected, c.tolerance)) << c.name << " pointer: " << text_of(pointer);
	}

	// A negative zero comes back positive.
	EXPECT_FALSE(std::signbit(double(call_by_name("fposmod", { -0.0, 1.0 }).ret)));
}

TEST_F(VariantUtilityTest, FixedTypeCallChecksStrictlyButStillComputes) {
	// A text where a float is declared: reported, and computed from the text's number.
	CallOutcome outcome = call_by_name("sqrt", { "4" });
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(outcome.error.argument, 0);
	EXPECT_EQ(outcome.error.expected, Variant::FLOAT);
	EXPECT_EQ(outcome.ret, Variant(2.0));

	// Ints, floats and bools convert to each other without a report.
	outcome = call_by_name("posmod", { 7.9, true });
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(outcome.ret, Variant(int64_t(0)));

	// Nil is refused; with two bad arguments the first is named.
	outcome = call_by_name("atan2", { Variant(), Vector2() });
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(outcome.error.argument, 0);
	EXPECT_EQ(outcome.error.expected, Variant::FLOAT);
	outcome = call_by_name("snappedi", { 1.0, Vector2() });
	EXPECT_EQ(outcome.error.argument, 1);
	EXPECT_EQ(outcome.error.expected, Variant::INT);
}

TEST_F(VariantUtilityTest, PosmodByZeroReports) {
	testing::internal::CaptureStderr();
	const CallOutcome outcome = call_by_name("posmod", { 5, 0 });
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_EQ(outcome.ret, Variant(int64_t(0)));
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK);
	EXPECT_NE(report.find("Division by zero in posmod is undefined. Returning 0 as fallback."), std::string::npos) << report;
	EXPECT_NE(report.find("posmod (core/math/math_funcs"), std::string::npos) << report;

	// The other forms report too: it is the body that checks.
	testing::internal::CaptureStderr();
	EXPECT_EQ(call_ptr("posmod", { 5, 0 }), Variant(int64_t(0)));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Division by zero in posmod"), std::string::npos);
}

// ---- dynamically typed math functions ----

struct DynamicCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	int32_t argument = 0;
	int32_t expected_type = 0;
};

const char *const X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";
const char *const STEP_MESSAGE = "Argument \"step\" must be \"int\" or \"float\".";
const char *const FROM_MESSAGE = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";

TEST_F(VariantUtilityTest, DynamicallyTypedFunctionsDispatchOnTheirArguments) {
	constexpr auto BAD = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	constexpr auto FEW = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	const int32_t INT32_MIN_VALUE = std::numeric_limits<int32_t>::min();
	const DynamicCase cases[] = {
		{ "floor", { -2.5 }, -3.0 },
		{ "floor", { 7 }, int64_t(7) },
		{ "floor", { Vector2i(1, 2) }, Vector2i(1, 2) },
		{ "floor", { Vector3(1.5f, -1.5f, 0.0f) }, Vector3(1, -2, 0) },
		{ "floor", { "text" }, X_MESSAGE, BAD, 0, Variant::NIL },
		{ "ceil", { Vector4(0.1f, -0.1f, 1.0f, 2.5f) }, Vector4(1, -0.0f, 1, 3) },
		{ "ceil", { 1.2 }, 2.0 },
		{ "round", { 2.5 }, 3.0 },
		{ "round", { -2.5 }, -3.0 },
		{ "round", { Vector2(0.5f, -0.5f) }, Vector2(1, -1) },
		{ "abs", { INT64_MIN_VALUE }, INT64_MIN_VALUE },
		{ "abs", { Vector2i(INT32_MIN_VALUE, -3) }, Vector2i(INT32_MIN_VALUE, 3) },
		{ "abs", { Vector3(-1, 2, -3) }, Vector3(1, 2, 3) },
		{ "abs", { Color() }, X_MESSAGE, BAD, 0, Variant::NIL },
		{ "sign", { NaN }, 0.0 },
		{ "sign", { -5 }, int64_t(-1) },
		{ "sign", { Vector3i(-4, 0, 9) }, Vector3i(-1, 0, 1) },
		{ "snapped", { 7, 2.5 }, 7.5 },
		{ "snapped", { 7.3, 2 }, int64_t(8) },
		{ "snapped", { 7, 5 }, int64_t(5) },
		{ "snapped", { 7.3, 0.5 }, 7.5 },
		{ "snapped", { Vector2(1.2f, 3.7f), Vector2(0.5f, 1.0f) }, Vector2(1, 4) },
		{ "snapped", { Vector2i(7, 12), Vector2i(5, 5) }, Vector2i(5, 10) },
		{ "snapped", { Vector2(1, 1), 2 }, Variant(), BAD, 1, Variant::VECTOR2 },
		{ "snapped", { 1.0, "a" }, STEP_MESSAGE, BAD, 1, Variant::NIL },
		{ "snapped", { "a", 1.0 }, X_MESSAGE, BAD, 0, Variant::NIL },
		{ "lerp", { 1, 3, 0.5 }, 2.0 },
		{ "lerp", { 1.0, 3.0, "0.5" }, 2.0 },
		{ "lerp", { 1, 3.0, 0.5 }, Variant(), BAD, 1, Variant::INT },
		{ "lerp", { "a", "b", 0.5 }, FROM_MESSAGE, BAD, 0, Variant::NIL },
		{ "lerp", { Vector2(0, 0), Vector2(2, 4), 0.5 }, Vector2(1, 2) },
		{ "lerp", { Color(0, 0, 0, 0), Color(1, 0.5f, 0, 1), 0.5 }, Color(0.5f, 0.25f, 0, 0.5f) },
		{ "wrap", { 5, 0, 3 }, int64_t(2) },
		{ "wrap", { 5, 0, 3.0 }, 2.0 },
		{ "wrap", { -1, 0, 3 }, int64_t(2) },
		{ "wrap", { int64_t(4294967301), 0, 10 }, int64_t(5) },
		{ "wrap", { "a", 0, 1 }, Variant(), BAD, 0, Variant::FLOAT },
		{ "wrap", { 1.5, "a", 2 }, Variant(), BAD, 1, Variant::FLOAT },
		{ "wrap", { 1, 0, Vector2() }, Variant(), BAD, 2, Variant::INT },
		{ "max", { 1, 2.5, 2 }, 2.5 },
		{ "max", { 3, 3.0 }, int64_t(3) },
		{ "max", { 1 }, Variant(), FEW, 0, 2 },
		{ "max", { 1, "a" }, Variant(), BAD, 1, Variant::FLOAT },
		{ "min", { 3, 1.5, 2 }, 1.5 },
		{ "min", { 2.0, 2 }, 2.0 },
		{ "min", { Vector2(), 1 }, Variant(), BAD, 0, Variant::FLOAT },
		{ "clamp", { "m", "a", "k" }, "k" },
		{ "clamp", { 5, 0, 2.5 }, 2.5 },
		{ "clamp", { -1, 0, 2.5 }, int64_t(0) },
		{ "clamp", { Vector2i(5, -5), Vector2i(0, 0), Vector2i(3, 3) }, Vector2i(3, 3) },
		{ "clamp", { 1, "a", 2 }, Variant(), BAD, 1, Variant::INT },
		{ "clamp", { 1, 0, "a" }, Variant(), BAD, 2, Variant::INT },
	};
	for (const DynamicCase &c : cases) {
		const std::string label = std::string(c.name) + "(" + text_of(c.args.empty() ? Variant() : c.args[0]) + ", ...)";
		const CallOutcome general = call_by_name(c.name, c.args, "untouched");
		EXPECT_EQ(general.error.error, c.error) << label;
		if (c.error != Callable::CallError::CALL_OK) {
			if (c.error == BAD) {
				EXPECT_EQ(general.error.argument, c.argument) << label;
			}
			EXPECT_EQ(general.error.expected, c.expected_type) << label;
		}
		EXPECT_TRUE(same_value(general.ret, c.expected)) << label << ": " << text_of(general.ret);

		// The other forms drop the report but give the same value.
		EXPECT_TRUE(same_value(call_validated(c.name, c.args), c.expected)) << label << " validated";
		EXPECT_TRUE(same_value(call_ptr(c.name, c.args), c.expected)) << label << " pointer";
	}
}

TEST_F(VariantUtilityTest, DynamicFormsWithCompositeValues) {
	// Rotations interpolate along the shortest arc, not component-wise.
	const Quaternion from;
	const Quaternion to(Vector3(0, 0, 1), float(PI / 2));
	const Quaternion half = call_by_name("lerp", { from, to, 0.5 }).ret;
	EXPECT_TRUE(half.is_equal_approx(Quaternion(Vector3(0, 0, 1), float(PI / 4))));

	const Transform2D moved = call_by_name("lerp", { Transform2D(), Transform2D(0.0f, Vector2(10, 0)), 0.25 }).ret;
	EXPECT_TRUE(moved.get_origin().is_equal_approx(Vector2(2.5f, 0)));

	const CallOutcome mismatched = call_by_name("lerp", { Basis(), Transform3D(), 0.5 });
	EXPECT_EQ(mismatched.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(mismatched.error.argument, 1);
	EXPECT_EQ(mismatched.error.expected, Variant::BASIS);
}

} // namespace
