#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/os/thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int64_t INT64_MIN_VALUE = std::numeric_limits<int64_t>::min();
constexpr int64_t INT64_MAX_VALUE = std::numeric_limits<int64_t>::max();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

class VariantOpTest : public testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		// The table is written once, as start-up does.
		static bool registered = false;
		if (!registered) {
			Variant::register_operator_table();
			Variant::register_ptr_destructors();
			registered = true;
		}
	}
};

template <typename T>
const T &value_of(const Variant &p_variant) {
	return *VariantOpAccess::get<T>(&p_variant);
}

struct Outcome {
	Variant result;
	bool valid = false;
};

Outcome eval(Variant::Operator p_op, const Variant &p_a, const Variant &p_b = Variant()) {
	Outcome outcome;
	Variant::evaluate(p_op, p_a, p_b, outcome.result, outcome.valid);
	return outcome;
}

// Same type and value; floats compare by bits so that NaN results can be
// expected, other types through the table's own equality.
testing::AssertionResult same_value(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() != p_expected.get_type()) {
		return testing::AssertionFailure() << "type " << Variant::get_type_name(p_actual.get_type()).utf8().get_data()
										   << " instead of " << Variant::get_type_name(p_expected.get_type()).utf8().get_data();
	}
	if (p_actual.get_type() == Variant::FLOAT) {
		const double a = value_of<double>(p_actual);
		const double b = value_of<double>(p_expected);
		if ((std::isnan(a) && std::isnan(b)) || memcmp(&a, &b, sizeof(double)) == 0) {
			return testing::AssertionSuccess();
		}
		return testing::AssertionFailure() << a << " instead of " << b;
	}
	if (p_actual.get_type() == Variant::NIL) {
		return testing::AssertionSuccess();
	}
	Outcome equal = eval(Variant::OP_EQUAL, p_actual, p_expected);
	if (equal.valid && value_of<bool>(equal.result)) {
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << "different " << Variant::get_type_name(p_actual.get_type()).utf8().get_data() << " value";
}

struct Case {
	Variant::Operator op;
	Variant a;
	Variant b;
	Variant expected;
	bool valid;
};

void check_cases(const std::initializer_list<Case> &p_cases) {
	int index = 0;
	for (const Case &c : p_cases) {
		const Outcome outcome = eval(c.op, c.a, c.b);
		EXPECT_EQ(outcome.valid, c.valid) << "case " << index << " (" << Variant::get_operator_name(c.op).utf8().get_data() << ")";
		EXPECT_TRUE(same_value(outcome.result, c.expected)) << "case " << index << " (" << Variant::get_operator_name(c.op).utf8().get_data() << ")";
		index++;
	}
}

// The native value inside a Variant, as the pointer form takes it.
void *native_ptr(Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::TRANSFORM2D:
			return VariantOpAccess::get<Transform2D>(&p_variant);
		case Variant::AABB:
			return VariantOpAccess::get<::AABB>(&p_variant);
		case Variant::BASIS:
			return VariantOpAccess::get<Basis>(&p_variant);
		case Variant::TRANSFORM3D:
			return VariantOpAccess::get<Transform3D>(&p_variant);
		case Variant::PROJECTION:
			return VariantOpAccess::get<Projection>(&p_variant);
		case Variant::PACKED_INT32_ARRAY:
			return VariantOpAccess::get<PackedInt32Array>(&p_variant);
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantOpAccess::get<PackedVector2Array>(&p_variant);
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantOpAccess::get<PackedVector3Array>(&p_variant);
		default:
			return VariantOpAccess::get<bool>(&p_variant); // Inline storage.
	}
}

// A value of the same type as p_value but different from it.
Variant other_value_of_type(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
			return Variant(!value_of<bool>(p_value));
		case Variant::INT:
			return Variant(VariantOpMath::wrap_add(value_of<int64_t>(p_value), 1));
		case Variant::FLOAT:
			return Variant(value_of<double>(p_value) == 12345.0 ? 54321.0 : 12345.0);
		case Variant::STRING:
			return Variant(value_of<String>(p_value) + "~");
		case Variant::RECT2:
			return Variant(Rect2(-5, -5, 1, 1));
		case Variant::AABB:
			return Variant(::AABB(Vector3(-5, -5, -5), Vector3(1, 1, 1)));
		case Variant::PROJECTION: {
			Projection other;
			other.columns[0] = Vector4(9, 9, 9, 9);
			return Variant(other);
		}
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant(PackedVector2Array{ Vector2(-5, -5) });
		default: {
			// Vectors, colours and matrices: their product with a large number.
			Outcome scaled = eval(Variant::OP_MULTIPLY, p_value, Variant(1000));
			return scaled.result;
		}
	}
}

} // namespace

TEST_F(VariantOpTest, OperatorNamesAndTheirRange) {
	const char *const names[Variant::OP_MAX] = {
		"==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%",
		"**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in"
	};
	for (int i = 0; i < Variant::OP_MAX; i++) {
		EXPECT_EQ(Variant::get_operator_name(Variant::Operator(i)), String(names[i])) << i;
	}
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_operator_name(Variant::OP_MAX), String());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Index p_op = 25 is out of bounds (OP_MAX = 25)."), std::string::npos) << err;
	EXPECT_NE(err.find("get_operator_name"), std::string::npos) << err;
}

// Every entry is either complete (a result type and all three forms) or
// absent altogether, and a NIL result marks exactly the absent ones.
TEST_F(VariantOpTest, EntriesAreCompleteOrAbsent) {
	for (int op = 0; op < Variant::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Operator o = Variant::Operator(op);
				const Variant::Type ta = Variant::Type(a);
				const Variant::Type tb = Variant::Type(b);
				const bool present = Variant::get_operator_return_type(o, ta, tb) != Variant::NIL;
				EXPECT_EQ(Variant::get_validated_operator_evaluator(o, ta, tb) != nullptr, present) << op << " " << a << " " << b;
				EXPECT_EQ(Variant::get_ptr_operator_evaluator(o, ta, tb) != nullptr, present) << op << " " << a << " " << b;
			}
		}
	}
}

TEST_F(VariantOpTest, EntryCountsPerOperator) {
	struct Count {
		Variant::Operator op;
		int entries;
	};
	const Count counts[] = {
		{ Variant::OP_EQUAL, 119 }, { Variant::OP_NOT_EQUAL, 119 }, { Variant::OP_LESS, 15 }, { Variant::OP_LESS_EQUAL, 14 },
		{ Variant::OP_GREATER, 15 }, { Variant::OP_GREATER_EQUAL, 14 }, { Variant::OP_ADD, 27 },
		{ Variant::OP_SUBTRACT, 12 }, { Variant::OP_MULTIPLY, 74 }, { Variant::OP_DIVIDE, 33 },
		{ Variant::OP_NEGATE, 11 }, { Variant::OP_POSITIVE, 11 }, { Variant::OP_POWER, 4 },
		{ Variant::OP_SHIFT_LEFT, 1 }, { Variant::OP_SHIFT_RIGHT, 1 }, { Variant::OP_BIT_AND, 1 },
		{ Variant::OP_BIT_OR, 1 }, { Variant::OP_BIT_XOR, 1 }, { Variant::OP_BIT_NEGATE, 1 },
		{ Variant::OP_MODULE, 85 }, { Variant::OP_AND, 24 }, { Variant::OP_OR, 25 }, { Variant::OP_XOR, 24 }, { Variant::OP_NOT, 39 },
	};
	for (const Count &c : counts) {
		int present = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				present += Variant::get_operator_return_type(c.op, Variant::Type(a), Variant::Type(b)) != Variant::NIL;
			}
		}
		EXPECT_EQ(present, c.entries) << Variant::get_operator_name(c.op).utf8().get_data();
	}
}

TEST_F(VariantOpTest, ResultTypesOfTheLookup) {
	struct ReturnCase {
		Variant::Operator op;
		Variant::Type a;
		Variant::Type b;
		Variant::Type expected;
	};
	const ReturnCase cases[] = {
		{ Variant::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2I, Variant::VECTOR2 },
		{ Variant::OP_MULTIPLY, Variant::INT, Variant::VECTOR2I, Variant::VECTOR2I },
		{ Variant::OP_MULTIPLY, Variant::INT, Variant::TRANSFORM2D, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::PROJECTION, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MULTIPLY, Variant::TRANSFORM3D, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR3_ARRAY },
		{ Variant::OP_MULTIPLY, Variant::VECTOR3, Variant::QUATERNION, Variant::VECTOR3 },
		{ Variant::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME, Variant::STRING },
		{ Variant::OP_ADD, Variant::PLANE, Variant::PLANE, Variant::NIL },
		{ Variant::OP_ADD, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, Variant::NIL },
		{ Variant::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL },
		{ Variant::OP_MODULE, Variant::VECTOR3I, Variant::INT, Variant::VECTOR3I },
		{ Variant::OP_DIVIDE, Variant::VECTOR4I, Variant::FLOAT, Variant::VECTOR4 },
		{ Variant::OP_DIVIDE, Variant::INT, Variant::VECTOR2, Variant::NIL },
		{ Variant::OP_POWER, Variant::INT, Variant::INT, Variant::INT },
		{ Variant::OP_POWER, Variant::INT, Variant::FLOAT, Variant::FLOAT },
		{ Variant::OP_LESS, Variant::BOOL, Variant::BOOL, Variant::BOOL },
		{ Variant::OP_LESS_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ Variant::OP_LESS, Variant::COLOR, Variant::COLOR, Variant::NIL },
		{ Variant::OP_NEGATE, Variant::INT, Variant::INT, Variant::NIL },
		{ Variant::OP_NEGATE, Variant::PLANE, Variant::NIL, Variant::PLANE },
		{ Variant::OP_EQUAL, Variant::INT, Variant::STRING, Variant::NIL },
		{ Variant::OP_EQUAL, Variant::NIL, Variant::PACKED_BYTE_ARRAY, Variant::BOOL },
		{ Variant::OP_IN, Variant::VECTOR2I, Variant::PACKED_INT32_ARRAY, Variant::NIL },
		{ Variant::OP_IN, Variant::INT, Variant::PACKED_VECTOR2_ARRAY, Variant::NIL },
		{ Variant::OP_IN, Variant::FLOAT, Variant::PACKED_BYTE_ARRAY, Variant::BOOL },
	};
	for (const ReturnCase &c : cases) {
		EXPECT_EQ(Variant::get_operator_return_type(c.op, c.a, c.b), c.expected)
				<< Variant::get_operator_name(c.op).utf8().get_data() << " " << c.a << " " << c.b;
	}
}

TEST_F(VariantOpTest, LookupsReportOutOfRangeArguments) {
	struct BadCase {
		int op;
		int a;
		int b;
		const char *message;
	};
	const BadCase cases[] = {
		{ 25, 0, 0, "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25)." },
		{ -1, 0, 0, "Index p_operator = -1 is out of bounds (Variant::OP_MAX = 25)." },
		{ 0, 39, 0, "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ 0, 0, 40, "Index p_type_b = 40 is out of bounds (Variant::VARIANT_MAX = 39)." },
	};
	for (const BadCase &c : cases) {
		const Variant::Operator op = Variant::Operator(c.op);
		const Variant::Type a = Variant::Type(c.a);
		const Variant::Type b = Variant::Type(c.b);
		testing::internal::CaptureStderr();
		EXPECT_EQ(Variant::get_operator_return_type(op, a, b), Variant::NIL);
		EXPECT_EQ(Variant::get_validated_operator_evaluator(op, a, b), nullptr);
		EXPECT_EQ(Variant::get_ptr_operator_evaluator(op, a, b), nullptr);
		const std::string err = testing::internal::GetCapturedStderr();
		for (const char *function : { "get_operator_return_type", "get_validated_operator_evaluator", "get_ptr_operator_evaluator" }) {
			EXPECT_NE(err.find(function), std::string::npos) << function;
		}
		size_t count = 0;
		for (size_t at = err.find(c.message); at != std::string::npos; at = err.find(c.message, at + 1)) {
			count++;
		}
		EXPECT_EQ(count, 3u) << err;
	}
}

TEST_F(VariantOpTest, EvaluateWithBadOperatorOrTypeWritesNothing) {
	Variant result("kept");
	bool valid = true;
	testing::internal::CaptureStderr();
	Variant::evaluate(Variant::OP_MAX, Variant(1), Variant(2), result, valid);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Index p_op = 25 is out of bounds (Variant::OP_MAX = 25)."), std::string::npos) << err;
	EXPECT_NE(err.find("evaluate"), std::string::npos) << err;
	EXPECT_TRUE(valid);
	ASSERT_EQ(result.get_type(), Variant::STRING);
	EXPECT_EQ(value_of<String>(result), String("kept"));
}

// An undefined pair is no error: the flag is false, the result NIL, and
// nothing is printed.
TEST_F(VariantOpTest, UndefinedPairsAreInvalidAndSilent) {
	const Case cases[] = {
		{ Variant::OP_EQUAL, Variant(1), Variant("1"), Variant(), false },
		{ Variant::OP_NEGATE, Variant(1), Variant(1), Variant(), false },
		{ Variant::OP_AND, Variant(), Variant(), Variant(), false },
		{ Variant::OP_XOR, Variant(), Variant(), Variant(), false },
		{ Variant::OP_LESS_EQUAL, Variant(true), Variant(false), Variant(), false },
		{ Variant::OP_MODULE, Variant(5.0), Variant(2.0), Variant(), false },
		{ Variant::OP_MULTIPLY, Variant(2), Variant(Transform2D()), Variant(), false },
		{ Variant::OP_ADD, Variant(Plane()), Variant(Plane()), Variant(), false },
		{ Variant::OP_IN, Variant(1), Variant("1"), Variant(), false },
	};
	for (const Case &c : cases) {
		Variant result("previous");
		bool valid = true;
		testing::internal::CaptureStderr();
		Variant::evaluate(c.op, c.a, c.b, result, valid);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		EXPECT_FALSE(valid) << Variant::get_operator_name(c.op).utf8().get_data();
		EXPECT_EQ(result.get_type(), Variant::NIL);
	}
}

TEST_F(VariantOpTest, IntegerArithmeticWrapsAndTruncates) {
	check_cases({
			{ Variant::OP_ADD, Variant(INT64_MAX_VALUE), Variant(1), Variant(INT64_MIN_VALUE), true },
			{ Variant::OP_SUBTRACT, Variant(INT64_MIN_VALUE), Variant(1), Variant(INT64_MAX_VALUE), true },
			{ Variant::OP_MULTIPLY, Variant(INT64_MAX_VALUE), Variant(2), Variant(int64_t(-2)), true },
			{ Variant::OP_NEGATE, Variant(INT64_MIN_VALUE), Variant(), Variant(INT64_MIN_VALUE), true },
			{ Variant::OP_POSITIVE, Variant(-4), Variant(), Variant(-4), true },
			{ Variant::OP_DIVIDE, Variant(7), Variant(2), Variant(3), true },
			{ Variant::OP_DIVIDE, Variant(-7), Variant(2), Variant(-3), true },
			{ Variant::OP_MODULE, Variant(-7), Variant(2), Variant(-1), true },
			{ Variant::OP_MODULE, Variant(-7), Variant(3), Variant(-1), true },
			{ Variant::OP_MODULE, Variant(7), Variant(-3), Variant(1), true },
			{ Variant::OP_BIT_AND, Variant(6), Variant(3), Variant(2), true },
			{ Variant::OP_BIT_OR, Variant(6), Variant(3), Variant(7), true },
			{ Variant::OP_BIT_XOR, Variant(6), Variant(3), Variant(5), true },
			{ Variant::OP_BIT_NEGATE, Variant(0), Variant(), Variant(-1), true },
			{ Variant::OP_SHIFT_LEFT, Variant(1), Variant(63), Variant(INT64_MIN_VALUE), true },
			{ Variant::OP_SHIFT_LEFT, Variant(1), Variant(64), Variant(1), true },
			{ Variant::OP_SHIFT_LEFT, Variant(1), Variant(65), Variant(2), true },
			{ Variant::OP_SHIFT_RIGHT, Variant(16), Variant(2), Variant(4), true },
			{ Variant::OP_POWER, Variant(2), Variant(10), Variant(1024), true },
			{ Variant::OP_POWER, Variant(2), Variant(63), Variant(INT64_MIN_VALUE), true },
			{ Variant::OP_POWER, Variant(2), Variant(-1), Variant(0), true },
			{ Variant::OP_POWER, Variant(-3), Variant(3), Variant(-27), true },
	});
}

TEST_F(VariantOpTest, FloatAndMixedArithmetic) {
	check_cases({
			{ Variant::OP_ADD, Variant(1), Variant(2.5), Variant(3.5), true },
			{ Variant::OP_SUBTRACT, Variant(2.5), Variant(1), Variant(1.5), true },
			{ Variant::OP_MULTIPLY, Variant(2.5), Variant(2), Variant(5.0), true },
			{ Variant::OP_DIVIDE, Variant(7.0), Variant(0), Variant(Inf), true },
			{ Variant::OP_DIVIDE, Variant(-7), Variant(0.0), Variant(-Inf), true },
			{ Variant::OP_DIVIDE, Variant(0.0), Variant(0.0), Variant(NaN), true },
			{ Variant::OP_DIVIDE, Variant(1), Variant(4.0), Variant(0.25), true },
			{ Variant::OP_POWER, Variant(2), Variant(0.5), Variant(std::sqrt(2.0)), true },
			{ Variant::OP_POWER, Variant(4.0), Variant(2), Variant(16.0), true },
			{ Variant::OP_NEGATE, Variant(0.0), Variant(), Variant(-0.0), true },
			// A large int loses precision in the conversion, as doubles do.
			{ Variant::OP_ADD, Variant(int64_t(9007199254740993)), Variant(0.0), Variant(9007199254740992.0), true },
	});
}

// The guarded evaluators report through the result text and the flag.
TEST_F(VariantOpTest, GuardedEvaluatorsReportThroughTheResult) {
	const String division = "Division by zero error";
	const String modulo = "Modulo by zero error";
	const String shift = "Invalid operands for bit shifting. Only positive operands are supported.";
	check_cases({
			{ Variant::OP_DIVIDE, Variant(7), Variant(0), Variant(division), false },
			{ Variant::OP_MODULE, Variant(7), Variant(0), Variant(modulo), false },
			{ Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(Vector2i(2, 0)), Variant(division), false },
			{ Variant::OP_MODULE, Variant(Vector3i(4, 6, 1)), Variant(Vector3i(1, 1, 0)), Variant(modulo), false },
			{ Variant::OP_DIVIDE, Variant(Vector4i(4, 6, 1, 1)), Variant(0), Variant(division), false },
			{ Variant::OP_MODULE, Variant(Vector2i(4, 6)), Variant(0), Variant(modulo), false },
			{ Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(0.0), Variant(division), false },
			{ Variant::OP_SHIFT_LEFT, Variant(-1), Variant(1), Variant(shift), false },
			{ Variant::OP_SHIFT_LEFT, Variant(1), Variant(-1), Variant(shift), false },
			{ Variant::OP_SHIFT_RIGHT, Variant(-8), Variant(1), Variant(shift), false },
	});
	// Not errors: a NaN divisor passes, and a non-zero 64-bit divisor is used
	// through its low 32 bits.
	const Outcome by_nan = eval(Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(NaN));
	EXPECT_TRUE(by_nan.valid);
	ASSERT_EQ(by_nan.result.get_type(), Variant::VECTOR2);
	EXPECT_TRUE(std::isnan(value_of<Vector2>(by_nan.result).x));
	check_cases({
			{ Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(int64_t(4294967298)), Variant(Vector2i(2, 3)), true },
			{ Variant::OP_MODULE, Variant(Vector2i(7, -7)), Variant(Vector2i(3, 3)), Variant(Vector2i(1, -1)), true },
			{ Variant::OP_DIVIDE, Variant(Vector3i(7, -7, 9)), Variant(Vector3i(2, 2, -3)), Variant(Vector3i(3, -3, -3)), true },
	});
}

// Overflowing divisions must not trap in any form; their value is not pinned.
TEST_F(VariantOpTest, MostNegativeDividedByMinusOneDoesNotTrap) {
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(INT64_MIN_VALUE), Variant(-1)).valid);
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant(INT64_MIN_VALUE), Variant(-1)).valid);
	const Vector2i most_negative(std::numeric_limits<int32_t>::min(), 1);
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(most_negative), Variant(Vector2i(-1, 1))).valid);
	EXPECT_TRUE(eval(Variant::OP_MODULE, Variant(most_negative), Variant(-1)).valid);
	// A divisor whose low 32 bits are zero.
	EXPECT_TRUE(eval(Variant::OP_DIVIDE, Variant(Vector2i(4, 6)), Variant(int64_t(1) << 32)).valid);
	// The unchecked forms with a zero divisor.
	Variant result(int64_t(0));
	const Variant most(INT64_MIN_VALUE);
	const Variant zero(0);
	Variant::get_validated_operator_evaluator(Variant::OP_DIVIDE, Variant::INT, Variant::INT)(&most, &zero, &result);
	Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::INT, Variant::INT)(&most, &zero, &result);
	const Vector3i vector(1, 2, 3);
	const Vector3i zero_vector;
	Vector3i native_result;
	Variant::get_ptr_operator_evaluator(Variant::OP_DIVIDE, Variant::VECTOR3I, Variant::VECTOR3I)(&vector, &zero_vector, &native_result);
	EXPECT_EQ(result.get_type(), Variant::INT);
}

TEST_F(VariantOpTest, UncheckedFormsOfShifts) {
	Variant result(int64_t(0));
	const Variant minus_eight(-8);
	const Variant one(1);
	const Variant minus_one(-1);
	Variant::get_validated_operator_evaluator(Variant::OP_SHIFT_RIGHT, Variant::INT, Variant::INT)(&minus_eight, &one, &result);
	EXPECT_EQ(value_of<int64_t>(result), -4);
	// A negative count is taken modulo 64.
	Variant::get_validated_operator_evaluator(Variant::OP_SHIFT_LEFT, Variant::INT, Variant::INT)(&one, &minus_one, &result);
	EXPECT_EQ(value_of<int64_t>(result), INT64_MIN_VALUE);
	int64_t native = 0;
	const int64_t left = -8;
	const int64_t right = 2;
	Variant::get_ptr_operator_evaluator(Variant::OP_SHIFT_RIGHT, Variant::INT, Variant::INT)(&left, &right, &native);
	EXPECT_EQ(native, -2);
}

TEST_F(VariantOpTest, VectorsColoursAndQuaternions) {
	const int32_t i32_max = std::numeric_limits<int32_t>::max();
	const int32_t i32_min = std::numeric_limits<int32_t>::min();
	check_cases({
			{ Variant::OP_ADD, Variant(Vector2(1, 2)), Variant(Vector2(3, 4)), Variant(Vector2(4, 6)), true },
			{ Variant::OP_ADD, Variant(Vector2i(i32_max, 0)), Variant(Vector2i(1, 0)), Variant(Vector2i(i32_min, 0)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector2(1, 2)), Variant(2), Variant(Vector2(2, 4)), true },
			{ Variant::OP_MULTIPLY, Variant(2.5), Variant(Vector3(1, 2, 4)), Variant(Vector3(2.5, 5, 10)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector2i(1, 2)), Variant(2.5), Variant(Vector2(2.5, 5)), true },
			{ Variant::OP_MULTIPLY, Variant(2.5), Variant(Vector4i(1, 2, 3, 4)), Variant(Vector4(2.5, 5, 7.5, 10)), true },
			{ Variant::OP_MULTIPLY, Variant(3), Variant(Vector3i(1, 2, 3)), Variant(Vector3i(3, 6, 9)), true },
			// An int scalar is narrowed to its low 32 bits for integer vectors.
			{ Variant::OP_MULTIPLY, Variant(Vector2i(1, 2)), Variant(int64_t(4294967298)), Variant(Vector2i(2, 4)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector2i(2, 3)), Variant(Vector2i(4, 5)), Variant(Vector2i(8, 15)), true },
			{ Variant::OP_DIVIDE, Variant(Vector2(1, 3)), Variant(Vector2(2, 0)), Variant(Vector2(0.5, Inf)), true },
			{ Variant::OP_DIVIDE, Variant(Vector3(1, 2, 3)), Variant(2), Variant(Vector3(0.5, 1, 1.5)), true },
			{ Variant::OP_NEGATE, Variant(Vector4i(1, -2, 3, i32_min)), Variant(), Variant(Vector4i(-1, 2, -3, i32_min)), true },
			{ Variant::OP_NEGATE, Variant(Plane(Vector3(0, 1, 0), 2)), Variant(), Variant(Plane(Vector3(0, -1, 0), -2)), true },
			{ Variant::OP_NEGATE, Variant(Color(0.25, 0.5, 1.0, 1.0)), Variant(), Variant(Color(0.75, 0.5, 0.0, 0.0)), true },
			{ Variant::OP_MULTIPLY, Variant(Color(0.25, 0.5, 1.0, 0.5)), Variant(2), Variant(Color(0.5, 1.0, 2.0, 1.0)), true },
			{ Variant::OP_DIVIDE, Variant(Color(1, 1, 1, 1)), Variant(Color(2, 4, 1, 2)), Variant(Color(0.5, 0.25, 1, 0.5)), true },
			{ Variant::OP_SUBTRACT, Variant(Color(1, 1, 1, 1)), Variant(Color(0.5, 0.5, 0.5, 0.5)), Variant(Color(0.5, 0.5, 0.5, 0.5)), true },
			{ Variant::OP_MULTIPLY, Variant(Quaternion(1, 2, 3, 4)), Variant(2.0), Variant(Quaternion(2, 4, 6, 8)), true },
			{ Variant::OP_DIVIDE, Variant(Quaternion(2, 4, 6, 8)), Variant(2), Variant(Quaternion(1, 2, 3, 4)), true },
	});
}

TEST_F(VariantOpTest, TransformsAndMatrices) {
	// Scaling by a number scales the origin as well as the axes.
	check_cases({
			{ Variant::OP_MULTIPLY, Variant(Transform2D(1, 0, 0, 1, 3, 4)), Variant(2), Variant(Transform2D(2, 0, 0, 2, 6, 8)), true },
			{ Variant::OP_DIVIDE, Variant(Transform2D(2, 0, 0, 2, 6, 8)), Variant(2.0), Variant(Transform2D(1, 0, 0, 1, 3, 4)), true },
			{ Variant::OP_MULTIPLY, Variant(Transform3D(Basis(), Vector3(1, 2, 3))), Variant(2), Variant(Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(2, 4, 6))), true },
			{ Variant::OP_DIVIDE, Variant(Basis(2, 0, 0, 0, 4, 0, 0, 0, 8)), Variant(2), Variant(Basis(1, 0, 0, 0, 2, 0, 0, 0, 4)), true },
	});

	// A quarter turn with a translation: x axis (0, 1), y axis (-1, 0).
	const Transform2D turn(0, 1, -1, 0, 10, 0);
	check_cases({
			{ Variant::OP_MULTIPLY, Variant(turn), Variant(Vector2(1, 0)), Variant(Vector2(10, 1)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector2(10, 1)), Variant(turn), Variant(Vector2(1, 0)), true },
			// The corners (0,0), (2,0), (0,1), (2,1) land on x 9..10, y 0..2.
			{ Variant::OP_MULTIPLY, Variant(turn), Variant(Rect2(0, 0, 2, 1)), Variant(Rect2(9, 0, 1, 2)), true },
			{ Variant::OP_MULTIPLY, Variant(Rect2(9, 0, 1, 2)), Variant(turn), Variant(Rect2(0, 0, 2, 1)), true },
			{ Variant::OP_MULTIPLY, Variant(turn), Variant(turn), Variant(Transform2D(-1, 0, 0, -1, 10, 10)), true },
	});

	const Transform3D move(Basis(), Vector3(1, 2, 3));
	check_cases({
			{ Variant::OP_MULTIPLY, Variant(move), Variant(Vector3(1, 1, 1)), Variant(Vector3(2, 3, 4)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector3(2, 3, 4)), Variant(move), Variant(Vector3(1, 1, 1)), true },
			{ Variant::OP_MULTIPLY, Variant(move), Variant(::AABB(Vector3(0, 0, 0), Vector3(1, 1, 1))), Variant(::AABB(Vector3(1, 2, 3), Vector3(1, 1, 1))), true },
			{ Variant::OP_MULTIPLY, Variant(::AABB(Vector3(1, 2, 3), Vector3(1, 1, 1))), Variant(move), Variant(::AABB(Vector3(0, 0, 0), Vector3(1, 1, 1))), true },
			{ Variant::OP_MULTIPLY, Variant(move), Variant(Plane(Vector3(0, 1, 0), 1)), Variant(Plane(Vector3(0, 1, 0), 3)), true },
			{ Variant::OP_MULTIPLY, Variant(Plane(Vector3(0, 1, 0), 3)), Variant(move), Variant(Plane(Vector3(0, 1, 0), 1)), true },
	});

	// A non-uniform scale keeps plane normals perpendicular to the plane.
	const Transform3D stretch(Basis(1, 0, 0, 0, 2, 0, 0, 0, 1), Vector3());
	const Outcome plane = eval(Variant::OP_MULTIPLY, Variant(stretch), Variant(Plane(Vector3(0, 1, 0), 1)));
	ASSERT_EQ(plane.result.get_type(), Variant::PLANE);
	EXPECT_EQ(value_of<Plane>(plane.result).normal, Vector3(0, 1, 0));
	EXPECT_FLOAT_EQ(value_of<Plane>(plane.result).d, 2.0f);

	// Basis rows (1,2,3), (4,5,6), (7,8,9).
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	check_cases({
			{ Variant::OP_MULTIPLY, Variant(b), Variant(Vector3(1, 0, 0)), Variant(Vector3(1, 4, 7)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector3(1, 0, 0)), Variant(b), Variant(Vector3(1, 2, 3)), true },
	});

	// Column vectors on the right, row vectors on the left.
	Projection p;
	p.columns[1] = Vector4(5, 6, 7, 8); // Column 1.
	check_cases({
			{ Variant::OP_MULTIPLY, Variant(p), Variant(Vector4(0, 1, 0, 0)), Variant(Vector4(5, 6, 7, 8)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector4(0, 1, 0, 0)), Variant(p), Variant(Vector4(0, 6, 0, 0)), true },
			{ Variant::OP_MULTIPLY, Variant(Vector4(1, 1, 1, 1)), Variant(p), Variant(Vector4(1, 26, 1, 1)), true },
	});

	// Packed arrays: every element transformed, the operand unchanged.
	const PackedVector2Array points = { Vector2(1, 0), Vector2(0, 1) };
	const Outcome moved = eval(Variant::OP_MULTIPLY, Variant(turn), Variant(points));
	ASSERT_EQ(moved.result.get_type(), Variant::PACKED_VECTOR2_ARRAY);
	const PackedVector2Array &moved_points = value_of<PackedVector2Array>(moved.result);
	ASSERT_EQ(moved_points.size(), 2);
	EXPECT_EQ(moved_points[0], Vector2(10, 1));
	EXPECT_EQ(moved_points[1], Vector2(9, 0));
	EXPECT_EQ(points[0], Vector2(1, 0));
	const Outcome back = eval(Variant::OP_MULTIPLY, moved.result, Variant(turn));
	EXPECT_TRUE(same_value(back.result, Variant(points)));
	const Outcome moved3 = eval(Variant::OP_MULTIPLY, Variant(move), Variant(PackedVector3Array{ Vector3(0, 0, 0) }));
	EXPECT_TRUE(same_value(moved3.result, Variant(PackedVector3Array{ Vector3(1, 2, 3) })));
}

TEST_F(VariantOpTest, QuaternionRotationNeedsAUnitQuaternion) {
	const float h = std::sqrt(0.5f);
	const Quaternion quarter(0, 0, h, h); // A quarter turn about z.
	const Outcome turned = eval(Variant::OP_MULTIPLY, Variant(quarter), Variant(Vector3(1, 0, 0)));
	ASSERT_EQ(turned.result.get_type(), Variant::VECTOR3);
	EXPECT_NEAR(value_of<Vector3>(turned.result).x, 0.0f, 1e-6);
	EXPECT_NEAR(value_of<Vector3>(turned.result).y, 1.0f, 1e-6);
	const Outcome back = eval(Variant::OP_MULTIPLY, turned.result, Variant(quarter));
	EXPECT_NEAR(value_of<Vector3>(back.result).x, 1.0f, 1e-6);
	EXPECT_NEAR(value_of<Vector3>(back.result).y, 0.0f, 1e-6);

	for (bool quaternion_on_left : { true, false }) {
		testing::internal::CaptureStderr();
		const Variant q(Quaternion(1, 1, 0, 0));
		const Variant v(Vector3(1, 0, 0));
		const Outcome unchanged = quaternion_on_left ? eval(Variant::OP_MULTIPLY, q, v) : eval(Variant::OP_MULTIPLY, v, q);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(unchanged.valid);
		EXPECT_TRUE(same_value(unchanged.result, v));
		EXPECT_NE(err.find("The quaternion "), std::string::npos) << err;
		EXPECT_NE(err.find(" must be normalized."), std::string::npos) << err;
	}
}

TEST_F(VariantOpTest, EqualityAcrossTypesAndWithNil) {
	check_cases({
			{ Variant::OP_EQUAL, Variant(), Variant(), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(), Variant(), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(), Variant(0), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(PackedByteArray()), Variant(), Variant(false), true },
			{ Variant::OP_NOT_EQUAL, Variant("x"), Variant(), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(1), Variant(1.0), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(1.5), Variant(1), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(NaN), Variant(NaN), Variant(false), true },
			{ Variant::OP_NOT_EQUAL, Variant(NaN), Variant(NaN), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(0.0), Variant(-0.0), Variant(true), true },
			{ Variant::OP_EQUAL, Variant("abc"), Variant(StringName("abc")), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(StringName("abc")), Variant("abd"), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(StringName()), Variant(""), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(StringName("n")), Variant(StringName("n")), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(Vector2(NaN, 0)), Variant(Vector2(NaN, 0)), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(Rect2i(1, 2, 3, 4)), Variant(Rect2i(1, 2, 3, 4)), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(NodePath("a/b")), Variant(NodePath("a/b")), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(::RID::from_uint64(3)), Variant(::RID::from_uint64(4)), Variant(true), true },
	});
}

// Numbers compare byte for byte in packed arrays; vectors by IEEE components.
TEST_F(VariantOpTest, PackedArrayEquality) {
	const PackedFloat64Array with_nan = { NaN };
	PackedFloat64Array copy_with_nan;
	copy_with_nan.push_back(NaN);
	const PackedVector2Array vector_nan = { Vector2(float(NaN), 0) };
	check_cases({
			{ Variant::OP_EQUAL, Variant(with_nan), Variant(copy_with_nan), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(vector_nan), Variant(vector_nan), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(PackedFloat64Array{ 0.0 }), Variant(PackedFloat64Array{ -0.0 }), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(PackedInt32Array{ 1, 2 }), Variant(PackedInt32Array{ 1, 2 }), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(PackedInt32Array{ 1, 2 }), Variant(PackedInt32Array{ 1 }), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(PackedInt32Array()), Variant(PackedInt32Array{ 1 }), Variant(false), true },
			{ Variant::OP_EQUAL, Variant(PackedStringArray{ "a" }), Variant(PackedStringArray{ "a" }), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(PackedColorArray()), Variant(PackedColorArray()), Variant(false), true },
	});
	// An emptied array (allocated block) equals one that never had a block.
	PackedInt64Array emptied = { 1 };
	emptied.resize(0);
	check_cases({ { Variant::OP_EQUAL, Variant(emptied), Variant(PackedInt64Array()), Variant(true), true } });
}

TEST_F(VariantOpTest, Ordering) {
	check_cases({
			{ Variant::OP_LESS, Variant(false), Variant(true), Variant(true), true },
			{ Variant::OP_GREATER, Variant(false), Variant(true), Variant(false), true },
			{ Variant::OP_LESS, Variant(true), Variant(false), Variant(false), true },
			{ Variant::OP_LESS, Variant(1), Variant(1.5), Variant(true), true },
			{ Variant::OP_GREATER_EQUAL, Variant(2.0), Variant(2), Variant(true), true },
			{ Variant::OP_LESS_EQUAL, Variant(NaN), Variant(NaN), Variant(false), true },
			{ Variant::OP_GREATER, Variant(NaN), Variant(1), Variant(false), true },
			{ Variant::OP_LESS, Variant("ab"), Variant("abc"), Variant(true), true },
			{ Variant::OP_GREATER_EQUAL, Variant("b"), Variant("abc"), Variant(true), true },
			{ Variant::OP_LESS, Variant(Vector2(1, 5)), Variant(Vector2(2, 0)), Variant(true), true },
			{ Variant::OP_LESS_EQUAL, Variant(Vector2(1, 5)), Variant(Vector2(1, 5)), Variant(true), true },
			{ Variant::OP_LESS, Variant(Vector2(1, 5)), Variant(Vector2(1, 5)), Variant(false), true },
			{ Variant::OP_LESS, Variant(Vector2(NaN, 0)), Variant(Vector2(1, 0)), Variant(false), true },
			{ Variant::OP_GREATER, Variant(Vector2(NaN, 0)), Variant(Vector2(1, 0)), Variant(false), true },
			{ Variant::OP_GREATER_EQUAL, Variant(Vector3i(1, 2, 3)), Variant(Vector3i(1, 2, 3)), Variant(true), true },
			{ Variant::OP_GREATER, Variant(Vector4(1, 2, 3, 5)), Variant(Vector4(1, 2, 3, 4)), Variant(true), true },
			{ Variant::OP_LESS_EQUAL, Variant(Vector4i(0, 9, 9, 9)), Variant(Vector4i(1, 0, 0, 0)), Variant(true), true },
			// RIDs compare their identifiers as unsigned numbers.
			{ Variant::OP_LESS, Variant(::RID::from_uint64(1)), Variant(::RID::from_uint64(uint64_t(1) << 63)), Variant(true), true },
	});
	// Names order by their interned entry, consistently both ways.
	const Variant first(StringName("ordering_first"));
	const Variant second(StringName("ordering_second"));
	const bool less = value_of<bool>(eval(Variant::OP_LESS, first, second).result);
	EXPECT_EQ(value_of<bool>(eval(Variant::OP_GREATER, second, first).result), less);
	EXPECT_NE(value_of<bool>(eval(Variant::OP_LESS, second, first).result), less);
	EXPECT_TRUE(value_of<bool>(eval(Variant::OP_LESS_EQUAL, first, first).result));
}

TEST_F(VariantOpTest, NotTestsForTheDefaultValue) {
	check_cases({
			{ Variant::OP_NOT, Variant(), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(0), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(-0.0), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(NaN), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(""), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant("0"), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(Transform2D()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(Transform2D(1, 0, 0, 1, 0, 1)), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(Projection()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(Quaternion()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(Color(0, 0, 0, 1)), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(Color(0, 0, 0, 0)), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(Vector3(0, float(NaN), 0)), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(Array()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(PackedStringArray{ "" }), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(::RID()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(StringName()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(NodePath()), Variant(), Variant(true), true },
	});
}

TEST_F(VariantOpTest, LogicalOperatorsCombineTruthValues) {
	check_cases({
			{ Variant::OP_OR, Variant(), Variant(), Variant(false), true },
			{ Variant::OP_AND, Variant(1), Variant(0.0), Variant(false), true },
			{ Variant::OP_AND, Variant(true), Variant(-2), Variant(true), true },
			{ Variant::OP_OR, Variant(NaN), Variant(false), Variant(true), true },
			{ Variant::OP_OR, Variant(), Variant(0), Variant(false), true },
			{ Variant::OP_XOR, Variant(1), Variant(2.0), Variant(false), true },
			{ Variant::OP_XOR, Variant(), Variant(true), Variant(true), true },
	});
}

TEST_F(VariantOpTest, ObjectsCompareByTheirLiveInstance) {
	Object *object = memnew(Object);
	Object *other = memnew(Object);
	const Variant live(object);
	const Variant dead(other);
	memdelete(other);
	const Variant null_object(static_cast<Object *>(nullptr));
	check_cases({
			{ Variant::OP_EQUAL, Variant(), live, Variant(false), true },
			{ Variant::OP_EQUAL, dead, Variant(), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(), dead, Variant(false), true },
			{ Variant::OP_EQUAL, live, live, Variant(true), true },
			{ Variant::OP_EQUAL, dead, null_object, Variant(true), true },
			{ Variant::OP_NOT, dead, Variant(), Variant(true), true },
			{ Variant::OP_NOT, live, Variant(), Variant(false), true },
			{ Variant::OP_XOR, Variant(0), live, Variant(true), true },
			{ Variant::OP_XOR, Variant(0), dead, Variant(false), true },
	});
	// The pointer form uses the raw pointer it is handed.
	bool result = true;
	Object *raw = object;
	Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT)(nullptr, &raw, &result);
	EXPECT_FALSE(result);
	Variant::get_ptr_operator_evaluator(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL)(nullptr, nullptr, &result);
	EXPECT_TRUE(result);
	memdelete(object);
}

TEST_F(VariantOpTest, TextConcatenationAndSearch) {
	check_cases({
			{ Variant::OP_ADD, Variant("ab"), Variant("cd"), Variant("abcd"), true },
			{ Variant::OP_ADD, Variant(StringName("ab")), Variant(StringName("cd")), Variant("abcd"), true },
			{ Variant::OP_ADD, Variant(""), Variant(StringName()), Variant(""), true },
			{ Variant::OP_IN, Variant("b"), Variant(StringName("abc")), Variant(true), true },
			{ Variant::OP_IN, Variant(StringName("bc")), Variant("abc"), Variant(true), true },
			{ Variant::OP_IN, Variant("cb"), Variant("abc"), Variant(false), true },
			{ Variant::OP_IN, Variant(""), Variant("abc"), Variant(false), true },
			{ Variant::OP_IN, Variant(""), Variant(""), Variant(false), true },
			{ Variant::OP_IN, Variant("b"), Variant(PackedStringArray{ "a", "b" }), Variant(true), true },
			{ Variant::OP_IN, Variant(StringName("c")), Variant(PackedStringArray{ "a", "b" }), Variant(false), true },
	});
}

// Numbers are converted to the element type before they are compared.
TEST_F(VariantOpTest, InPackedArraysConvertsTheValueSought) {
	check_cases({
			{ Variant::OP_IN, Variant(256), Variant(PackedByteArray{ 0 }), Variant(true), true },
			{ Variant::OP_IN, Variant(1.9), Variant(PackedInt32Array{ 1 }), Variant(true), true },
			{ Variant::OP_IN, Variant(-1.9), Variant(PackedInt64Array{ -1 }), Variant(true), true },
			{ Variant::OP_IN, Variant(int64_t(4294967297)), Variant(PackedInt32Array{ 1 }), Variant(true), true },
			{ Variant::OP_IN, Variant(int64_t(4294967297)), Variant(PackedInt64Array{ 1 }), Variant(false), true },
			{ Variant::OP_IN, Variant(1e20), Variant(PackedInt64Array{ INT64_MIN_VALUE }), Variant(true), true },
			{ Variant::OP_IN, Variant(NaN), Variant(PackedInt32Array{ std::numeric_limits<int32_t>::min() }), Variant(true), true },
			{ Variant::OP_IN, Variant(NaN), Variant(PackedFloat64Array{ NaN }), Variant(false), true },
			{ Variant::OP_IN, Variant(0.1), Variant(PackedFloat32Array{ 0.1f }), Variant(true), true },
			{ Variant::OP_IN, Variant(0.1), Variant(PackedFloat64Array{ double(0.1f) }), Variant(false), true },
			{ Variant::OP_IN, Variant(3), Variant(PackedFloat64Array{ 3.0 }), Variant(true), true },
			{ Variant::OP_IN, Variant(Vector2(1, 2)), Variant(PackedVector2Array{ Vector2(0, 0), Vector2(1, 2) }), Variant(true), true },
			{ Variant::OP_IN, Variant(Color(1, 0, 0, 0.5)), Variant(PackedColorArray{ Color(1, 0, 0, 1) }), Variant(false), true },
			{ Variant::OP_IN, Variant(Vector4(1, 2, 3, 4)), Variant(PackedVector4Array()), Variant(false), true },
	});
}

TEST_F(VariantOpTest, InMethodReturnsAPlainBool) {
	bool valid = false;
	EXPECT_TRUE(Variant("hello").in(Variant("ell"), &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(Variant("hello").in(Variant(1), &valid));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant("hello").in(Variant(1)));
	EXPECT_TRUE(Variant(PackedInt32Array{ 5 }).in(Variant(5.0)));
}

TEST_F(VariantOpTest, PackedConcatenationLeavesOperandsAlone) {
	const Variant left(PackedInt32Array{ 1, 2 });
	const Variant right(PackedInt32Array{ 3 });
	const Outcome sum = eval(Variant::OP_ADD, left, right);
	EXPECT_TRUE(sum.valid);
	EXPECT_TRUE(same_value(sum.result, Variant(PackedInt32Array{ 1, 2, 3 })));
	EXPECT_TRUE(same_value(left, Variant(PackedInt32Array{ 1, 2 })));
	EXPECT_TRUE(same_value(right, Variant(PackedInt32Array{ 3 })));

	// The validated form writes into the holder the result owns, which other
	// values sharing it then see.
	Variant result(PackedStringArray{ "old" });
	const Variant sharer = result;
	const Variant a(PackedStringArray{ "a" });
	const Variant b(PackedStringArray{ "b" });
	Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::PACKED_STRING_ARRAY, Variant::PACKED_STRING_ARRAY)(&a, &b, &result);
	EXPECT_TRUE(same_value(sharer, Variant(PackedStringArray{ "a", "b" })));

	// The result may be one of the operands.
	Variant self(PackedByteArray{ 1 });
	Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_BYTE_ARRAY)(&self, &self, &self);
	EXPECT_TRUE(same_value(self, Variant(PackedByteArray{ 1, 1 })));
	PackedVector2Array native = { Vector2(1, 1) };
	const PackedVector2Array other = { Vector2(2, 2) };
	Variant::get_ptr_operator_evaluator(Variant::OP_ADD, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR2_ARRAY)(&native, &other, &native);
	ASSERT_EQ(native.size(), 2);
	EXPECT_EQ(native[1], Vector2(2, 2));
}

// The three forms of an entry compute the same value wherever none of them
// reports an error.
TEST_F(VariantOpTest, TheThreeFormsAgree) {
	const Case cases[] = {
		{ Variant::OP_ADD, Variant(INT64_MAX_VALUE), Variant(1), Variant(), true },
		{ Variant::OP_DIVIDE, Variant(-7), Variant(2), Variant(), true },
		{ Variant::OP_MODULE, Variant(Vector2i(7, -7)), Variant(3), Variant(), true },
		{ Variant::OP_POWER, Variant(3), Variant(2.0), Variant(), true },
		{ Variant::OP_SHIFT_LEFT, Variant(3), Variant(62), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Vector2i(1, 2)), Variant(0.5), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Transform2D(0, 1, -1, 0, 1, 2)), Variant(Rect2(0, 0, 1, 1)), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Transform3D(Basis(), Vector3(1, 2, 3))), Variant(::AABB(Vector3(), Vector3(1, 1, 1))), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), Variant(2.0), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Projection()), Variant(Projection()), Variant(), true },
		{ Variant::OP_NEGATE, Variant(Color(0.25, 0.5, 1, 1)), Variant(), Variant(), true },
		{ Variant::OP_LESS_EQUAL, Variant(Vector3(1, 2, 3)), Variant(Vector3(1, 2, 3)), Variant(), true },
		{ Variant::OP_EQUAL, Variant(1), Variant(1.0), Variant(), true },
		{ Variant::OP_NOT, Variant(Basis()), Variant(), Variant(), true },
		{ Variant::OP_OR, Variant(0.0), Variant(false), Variant(), true },
		{ Variant::OP_IN, Variant(1.9), Variant(PackedInt32Array{ 1 }), Variant(), true },
		{ Variant::OP_ADD, Variant("a"), Variant(StringName("b")), Variant(), true },
		{ Variant::OP_MULTIPLY, Variant(Transform2D(0, 1, -1, 0, 1, 2)), Variant(PackedVector2Array{ Vector2(1, 0) }), Variant(), true },
	};
	for (const Case &c : cases) {
		const std::string name = Variant::get_operator_name(c.op).utf8().get_data();
		const Outcome general = eval(c.op, c.a, c.b);
		ASSERT_TRUE(general.valid) << name;

		// The other forms write into a result that already holds the type,
		// with a value other than the expected one.
		Variant validated = other_value_of_type(general.result);
		Variant pointer = other_value_of_type(general.result);
		ASSERT_EQ(validated.get_type(), general.result.get_type()) << name;
		ASSERT_FALSE(same_value(validated, general.result)) << name;
		Variant a = c.a;
		Variant b = c.b;
		Variant::get_validated_operator_evaluator(c.op, c.a.get_type(), c.b.get_type())(&c.a, &c.b, &validated);
		Variant::get_ptr_operator_evaluator(c.op, c.a.get_type(), c.b.get_type())(native_ptr(a), native_ptr(b), native_ptr(pointer));
		EXPECT_TRUE(same_value(validated, general.result)) << name;
		EXPECT_TRUE(same_value(pointer, general.result)) << name;
	}
}

// The general form re-tags a result of another type, releasing what it held.
TEST_F(VariantOpTest, EvaluateReplacesAResultOfAnotherType) {
	const Variant::Type result_types[] = { Variant::STRING, Variant::TRANSFORM3D, Variant::PACKED_INT32_ARRAY, Variant::INT };
	for (Variant::Type type : result_types) {
		Variant result;
		switch (type) {
			case Variant::STRING:
				result = Variant("held");
				break;
			case Variant::TRANSFORM3D:
				result = Variant(Transform3D());
				break;
			case Variant::PACKED_INT32_ARRAY:
				result = Variant(PackedInt32Array{ 1 });
				break;
			default:
				result = Variant(5);
				break;
		}
		bool valid = false;
		Variant::evaluate(Variant::OP_MULTIPLY, Variant(Transform2D(1, 0, 0, 1, 3, 4)), Variant(2), result, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(same_value(result, Variant(Transform2D(2, 0, 0, 2, 6, 8))));
		Variant::evaluate(Variant::OP_ADD, Variant(2), Variant(3), result, valid);
		EXPECT_TRUE(same_value(result, Variant(5)));
	}
	// The result may be an operand.
	Variant accumulator(Vector3(1, 2, 3));
	bool valid = false;
	Variant::evaluate(Variant::OP_ADD, accumulator, accumulator, accumulator, valid);
	EXPECT_TRUE(same_value(accumulator, Variant(Vector3(2, 4, 6))));
}

TEST_F(VariantOpTest, BooleanizeIsTheTruthValue) {
	Object *object = memnew(Object);
	const Variant live(object);
	Object *freed = memnew(Object);
	const Variant dead(freed);
	memdelete(freed);
	struct TruthCase {
		Variant value;
		bool truth;
	};
	const TruthCase cases[] = {
		{ Variant(), false },
		{ Variant(false), false },
		{ Variant(2), true },
		{ Variant(-0.0), false },
		{ Variant(NaN), true },
		{ Variant(""), false },
		{ Variant("0"), true },
		{ Variant(Vector2i()), false },
		{ Variant(Rect2(0, 0, 0, 1)), true },
		{ Variant(Quaternion()), false },
		{ Variant(Quaternion(0, 0, 0, 2)), true },
		{ Variant(Color(0, 0, 0, 1)), false },
		{ Variant(Color(0, 0, 0, 0)), true },
		{ Variant(Transform2D()), false },
		{ Variant(Basis()), false },
		{ Variant(Transform3D()), false },
		{ Variant(Transform3D(Basis(), Vector3(0, 0, 1))), true },
		{ Variant(Projection()), false },
		{ Variant(::AABB()), false },
		{ Variant(StringName()), false },
		{ Variant(StringName("a")), true },
		{ Variant(NodePath()), false },
		{ Variant(::RID::from_uint64(7)), true },
		{ Variant(Dictionary()), false },
		{ Variant(Array()), false },
		{ Variant(Array{ Variant() }), true },
		{ Variant(PackedVector3Array()), false },
		{ live, true },
		{ dead, false },
	};
	for (const TruthCase &c : cases) {
		EXPECT_EQ(c.value.booleanize(), c.truth) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}
	memdelete(object);
}

TEST_F(VariantOpTest, PointerDestructors) {
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		const bool expected = type == Variant::STRING || type == Variant::STRING_NAME || type == Variant::NODE_PATH ||
				type == Variant::CALLABLE || type == Variant::SIGNAL || type == Variant::DICTIONARY || type == Variant::ARRAY ||
				type >= Variant::PACKED_BYTE_ARRAY;
		EXPECT_EQ(Variant::has_destructor(Variant::Type(type)), expected) << type;
		EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(type)) != nullptr, expected) << type;
	}
	testing::internal::CaptureStderr();
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::VARIANT_MAX), nullptr);
	EXPECT_FALSE(Variant::has_destructor(Variant::Type(-1)));
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << err;
	EXPECT_NE(err.find("Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39)."), std::string::npos) << err;
	EXPECT_NE(err.find("get_ptr_destructor"), std::string::npos) << err;
	EXPECT_NE(err.find("has_destructor"), std::string::npos) << err;

	// Destroying copies in place drops their references: the leak checker
	// fails the run if a block is left behind.
	const String text = String("shared text ") + String("made at run time");
	alignas(String) uint8_t string_storage[sizeof(String)];
	new (string_storage) String(text);
	Variant::get_ptr_destructor(Variant::STRING)(string_storage);
	alignas(PackedInt64Array) uint8_t array_storage[sizeof(PackedInt64Array)];
	new (array_storage) PackedInt64Array(PackedInt64Array{ 1, 2, 3 });
	Variant::get_ptr_destructor(Variant::PACKED_INT64_ARRAY)(array_storage);
	alignas(StringName) uint8_t name_storage[sizeof(StringName)];
	new (name_storage) StringName("destructor_test_name");
	Variant::get_ptr_destructor(Variant::STRING_NAME)(name_storage);
	EXPECT_EQ(text, String("shared text made at run time"));
}

TEST_F(VariantOpTest, ArrayComparisonAndMembership) {
	const Array numbers = { Variant(1), Variant(2) };
	check_cases({
			{ Variant::OP_EQUAL, Variant(numbers), Variant(Array{ Variant(1), Variant(2) }), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(numbers), Variant(Array{ Variant(1) }), Variant(true), true },
			{ Variant::OP_LESS, Variant(numbers), Variant(Array{ Variant(1), Variant(3) }), Variant(true), true },
			{ Variant::OP_LESS, Variant(Array{ Variant(1) }), Variant(numbers), Variant(true), true },
			{ Variant::OP_GREATER_EQUAL, Variant(numbers), Variant(numbers), Variant(true), true },
			{ Variant::OP_IN, Variant(2), Variant(numbers), Variant(true), true },
			{ Variant::OP_IN, Variant(3), Variant(numbers), Variant(false), true },
			{ Variant::OP_IN, Variant(), Variant(Array{ Variant() }), Variant(true), true },
			{ Variant::OP_IN, Variant(), Variant(numbers), Variant(false), true },
	});

	// Every type has an entry in an array.
	for (const Variant &sought : { Variant(), Variant(Vector3()), Variant(Callable()), Variant(PackedVector4Array()), Variant(static_cast<Object *>(nullptr)) }) {
		bool valid = false;
		EXPECT_FALSE(Variant(numbers).in(sought, &valid));
		EXPECT_TRUE(valid) << Variant::get_type_name(sought.get_type()).utf8().get_data();
	}

	Object *object = memnew(Object);
	const Array holding_object = { Variant(object) };
	check_cases({ { Variant::OP_IN, Variant(object), Variant(holding_object), Variant(true), true } });
	// The pointer form wraps the native value it is given.
	bool found = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::OBJECT, Variant::ARRAY)(&object, &holding_object, &found);
	EXPECT_TRUE(found);
	const int64_t two = 2;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::INT, Variant::ARRAY)(&two, &numbers, &found);
	EXPECT_TRUE(found);
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::NIL, Variant::ARRAY)(nullptr, &numbers, &found);
	EXPECT_FALSE(found);
	memdelete(object);
}

TEST_F(VariantOpTest, ArrayConcatenationKeepsTypingOnlyWhenBothAgree) {
	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(Variant(1));
	Array other_typed_ints;
	other_typed_ints.set_typed(Variant::INT, StringName(), Variant());
	other_typed_ints.push_back(Variant(2));
	const Array untyped = { Variant(2.0) };

	const Outcome both_typed = eval(Variant::OP_ADD, Variant(typed_ints), Variant(other_typed_ints));
	ASSERT_EQ(both_typed.result.get_type(), Variant::ARRAY);
	const Array &typed_sum = value_of<Array>(both_typed.result);
	EXPECT_TRUE(typed_sum.is_typed());
	EXPECT_EQ(typed_sum.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed_sum.size(), 2);

	const Outcome mixed = eval(Variant::OP_ADD, Variant(typed_ints), Variant(untyped));
	const Array &mixed_sum = value_of<Array>(mixed.result);
	EXPECT_FALSE(mixed_sum.is_typed());
	ASSERT_EQ(mixed_sum.size(), 2);
	EXPECT_TRUE(same_value(mixed_sum[0], Variant(1)));
	EXPECT_TRUE(same_value(mixed_sum[1], Variant(2.0)));
	EXPECT_FALSE(value_of<Array>(eval(Variant::OP_ADD, Variant(untyped), Variant(typed_ints)).result).is_typed());

	// A new array: the operands keep their elements, nested containers stay shared.
	EXPECT_EQ(typed_ints.size(), 1);
	EXPECT_FALSE(mixed_sum.is_same_record(typed_ints));
	const Array inner = { Variant(7) };
	const Outcome nested = eval(Variant::OP_ADD, Variant(Array{ Variant(inner) }), Variant(Array()));
	EXPECT_TRUE(value_of<Array>(value_of<Array>(nested.result)[0]).is_same_record(inner));
}

TEST_F(VariantOpTest, CallableAndSignalEquality) {
	check_cases({
			{ Variant::OP_EQUAL, Variant(Callable()), Variant(Callable()), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(Signal()), Variant(Signal()), Variant(true), true },
			{ Variant::OP_EQUAL, Variant(Callable()), Variant(), Variant(false), true },
			{ Variant::OP_NOT, Variant(Callable()), Variant(), Variant(true), true },
			{ Variant::OP_NOT, Variant(Signal()), Variant(), Variant(true), true },
	});
}

TEST_F(VariantOpTest, DictionaryComparisonAndMembership) {
	Dictionary dictionary;
	dictionary[Variant("key")] = Variant(1);
	dictionary[Variant(2)] = Variant();
	Dictionary same;
	same[Variant("key")] = Variant(1);
	same[Variant(2)] = Variant();
	check_cases({
			{ Variant::OP_EQUAL, Variant(dictionary), Variant(same), Variant(true), true },
			{ Variant::OP_NOT_EQUAL, Variant(dictionary), Variant(Dictionary()), Variant(true), true },
			{ Variant::OP_IN, Variant("key"), Variant(dictionary), Variant(true), true },
			{ Variant::OP_IN, Variant(2), Variant(dictionary), Variant(true), true },
			// Keys are sought, not values.
			{ Variant::OP_IN, Variant(1), Variant(dictionary), Variant(false), true },
			{ Variant::OP_IN, Variant(), Variant(dictionary), Variant(false), true },
			{ Variant::OP_NOT, Variant(Dictionary()), Variant(), Variant(true), true },
			{ Variant::OP_LESS, Variant(dictionary), Variant(same), Variant(), false },
	});
	const String key = "key";
	bool found = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::DICTIONARY)(&key, &dictionary, &found);
	EXPECT_TRUE(found);
}

TEST_F(VariantOpTest, StringFormatting) {
	const String not_enough = "not enough arguments for format string";
	const String too_many = "not all arguments converted during string formatting";
	check_cases({
			{ Variant::OP_MODULE, Variant("n=%d"), Variant(3), Variant("n=3"), true },
			{ Variant::OP_MODULE, Variant(StringName("n=%d")), Variant(3), Variant("n=3"), true },
			{ Variant::OP_MODULE, Variant("%d %d"), Variant(3), Variant(not_enough), false },
			// An Array is the argument list itself.
			{ Variant::OP_MODULE, Variant("%d-%d"), Variant(Array{ Variant(1), Variant(2) }), Variant("1-2"), true },
			{ Variant::OP_MODULE, Variant("%s"), Variant(Array{ Variant(1), Variant(2) }), Variant(too_many), false },
			{ Variant::OP_MODULE, Variant("%d"), Variant(Array()), Variant(not_enough), false },
			{ Variant::OP_MODULE, Variant("%s"), Variant(), Variant(String(Variant())), true },
			{ Variant::OP_MODULE, Variant("%s"), Variant(Dictionary()), Variant(String(Variant(Dictionary()))), true },
			{ Variant::OP_MODULE, Variant("%s"), Variant(PackedInt32Array{ 1, 2 }), Variant(String(Variant(PackedInt32Array{ 1, 2 }))), true },
			{ Variant::OP_MODULE, Variant("%s"), Variant(Array{ Variant(Array{ Variant(7) }) }), Variant(String(Variant(Array{ Variant(7) }))), true },
			{ Variant::OP_MODULE, Variant(""), Variant(1), Variant(too_many), false },
	});

	// A freed object formats as an object value that holds no object.
	Object *freed = memnew(Object);
	const Variant dead(freed);
	memdelete(freed);
	check_cases({ { Variant::OP_MODULE, Variant("%s"), dead, Variant(String(Variant(static_cast<Object *>(nullptr)))), true } });
}

// On a formatting error the validated form reports and returns the format
// itself; the pointer form returns the fault's text without a word.
TEST_F(VariantOpTest, StringFormattingErrorsInTheUncheckedForms) {
	struct ReportCase {
		Variant right;
		const char *line;
	};
	const ReportCase cases[] = {
		{ Variant(), "core/variant/variant_op.h:742" },
		{ Variant(Array()), "core/variant/variant_op.h:770" },
		{ Variant(static_cast<Object *>(nullptr)), "core/variant/variant_op.h:800" },
		{ Variant(3), "core/variant/variant_op.h:829" },
	};
	const Variant format("%s %s %s");
	for (const ReportCase &c : cases) {
		Variant result("");
		testing::internal::CaptureStderr();
		Variant::get_validated_operator_evaluator(Variant::OP_MODULE, Variant::STRING, c.right.get_type())(&format, &c.right, &result);
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_TRUE(same_value(result, format));
		EXPECT_NE(err.find("String formatting error: not enough arguments for format string."), std::string::npos) << err;
		EXPECT_NE(err.find("validated_evaluate"), std::string::npos) << err;
		EXPECT_NE(err.find(c.line), std::string::npos) << err;
	}

	const String text = "%d and %d";
	const int64_t value = 4;
	String native;
	testing::internal::CaptureStderr();
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&text, &value, &native);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(native, String("not enough arguments for format string"));
	const StringName name("%d!");
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING_NAME, Variant::INT)(&name, &value, &native);
	EXPECT_EQ(native, String("4!"));
}

// A name in an object asks the object for a property of that name.
TEST_F(VariantOpTest, InObjectReadsTheProperty) {
	const bool made_main = !Thread::is_main_thread();
	if (made_main) {
		Thread::make_main_thread();
	}
	Object *object = memnew(Object);
	object->set_meta("tag", 1);
	const Variant holder(object);

	bool valid = false;
	Variant result;
	Variant::evaluate(Variant::OP_IN, Variant("metadata/tag"), holder, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result, Variant(true));
	Variant::evaluate(Variant::OP_IN, Variant(StringName("missing")), holder, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result, Variant(false));

	const String name("metadata/tag");
	bool native = false;
	Variant::get_ptr_operator_evaluator(Variant::OP_IN, Variant::STRING, Variant::OBJECT)(&name, &object, &native);
	EXPECT_TRUE(native);

	memdelete(object);

	// The freed object: an error text in the general form, a report in the validated one.
	Variant::evaluate(Variant::OP_IN, Variant("metadata/tag"), holder, result, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result, Variant("Invalid base object for 'in'"));

	Variant validated(true);
	const Variant key(StringName("x"));
	testing::internal::CaptureStderr();
	Variant::get_validated_operator_evaluator(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT)(&key, &holder, &validated);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(validated, Variant(false));
	EXPECT_NE(err.find("Invalid base object for 'in'."), std::string::npos) << err;
	EXPECT_NE(err.find("variant_op.h:1275"), std::string::npos) << err;

	if (made_main) {
		Thread::release_main_thread();
	}
}
