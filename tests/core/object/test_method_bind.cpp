#include "core/object/method_bind.h"

#include "core/object/method_bind_common.h"
#include "core/object/method_bind_vararg.h"
#include "core/object/method_bind_virtual.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include "bind_holder.h"
#include "object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

enum MbMode {
	MB_MODE_INVALID = -1,
	MB_MODE_ON = 1,
};

} // namespace

VARIANT_ENUM_CAST(MbMode)

namespace {

class MbTarget : public Object {
	ZVCLASS(MbTarget, Object);

public:
	int calls = 0;
	int64_t got_int = 0;
	double got_float = 0.0;
	bool got_bool = false;
	Object *got_object = nullptr;
	bool got_ref = false;
	Variant got_variant;

	void noop() { calls++; }
	void take3(int p_i, float p_f, bool p_b) {
		calls++;
		got_int = p_i;
		got_float = p_f;
		got_bool = p_b;
	}
	void take3_const(int p_i, float p_f, bool p_b) const { const_cast<MbTarget *>(this)->take3(p_i, p_f, p_b); }
	void take_two(int p_a, int p_b) {
		calls++;
		got_int = p_a * 100 + p_b;
	}
	void take_target(MbTarget *p_target) {
		calls++;
		got_object = p_target;
	}
	void take_ref(const Ref<RefCounted> &p_ref) {
		calls++;
		got_ref = p_ref.is_valid();
	}
	void take_variant(const Variant &p_value) {
		calls++;
		got_variant = p_value;
	}
	String describe(int p_value) const { return String("v") + String::num_int64(p_value); }
	int add(int p_a, int p_b) { return p_a + p_b; }
	virtual int which() { return 1; }
	MbMode invalid_mode() const { return MB_MODE_INVALID; }
	uint8_t big_byte() const { return 200; }
	float half() const { return 0.5f; }
	Variant echo(const Variant &p_value) const { return p_value; }
	Array got_array;
	void take_ints(TypedArray<int64_t> p_values) { got_array = p_values; }

	Variant gather(const Variant **, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		return Variant(int64_t(p_argcount));
	}
};

class MbDerived : public MbTarget {
	ZVCLASS(MbDerived, MbTarget);

public:
	int which() override { return 2; }
};

class MbOther : public Object {
	ZVCLASS(MbOther, Object);
};

int g_static_calls = 0;
int64_t g_static_value = 0;

void static_set(int p_value) {
	g_static_calls++;
	g_static_value = p_value;
}

int64_t static_twice(int64_t p_value, int64_t p_add) {
	return p_value * 2 + p_add;
}

Variant call_bind(MethodBind *p_bind, Object *p_object, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	const Variant *argptrs[8] = {};
	int i = 0;
	for (const Variant &arg : p_args) {
		argptrs[i++] = &arg;
	}
	return p_bind->call(p_object, argptrs, i, r_error);
}

class MethodBindTest : public ObjectModelTest {
protected:
	MbTarget *target = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		target = memnew(MbTarget);
	}
	void TearDown() override {
		memdelete(target);
		ObjectModelTest::TearDown();
	}
};

TEST_F(MethodBindTest, FactoriesPickTheBinderAndRecord) {
	BindHolder noop(make_method_bind(&MbTarget::noop));
	EXPECT_NE(dynamic_cast<MethodBindT<> *>(noop.bind), nullptr);
	EXPECT_EQ(noop->get_argument_count(), 0);
	EXPECT_EQ(noop->get_argument_type(-1), Variant::NIL);
	EXPECT_FALSE(noop->is_const());
	EXPECT_FALSE(noop->has_return());
	EXPECT_FALSE(noop->is_static());
	EXPECT_TRUE(noop->is_valid());
	EXPECT_FALSE(noop->is_vararg());
	EXPECT_EQ(noop->get_hint_flags(), 1u);

	BindHolder describe(make_method_bind(&MbTarget::describe));
	EXPECT_NE((dynamic_cast<MethodBindTRC<String, int> *>(describe.bind)), nullptr);
	EXPECT_TRUE(describe->is_const());
	EXPECT_TRUE(describe->has_return());
	EXPECT_FALSE(describe->is_static());
	EXPECT_EQ(describe->get_argument_count(), 1);
	EXPECT_EQ(describe->get_argument_type(-1), Variant::STRING);
	EXPECT_EQ(describe->get_argument_type(0), Variant::INT);
	EXPECT_EQ(describe->get_instance_class(), StringName("MbTarget"));
	// Binders are numbered in creation order.
	EXPECT_EQ(describe->get_method_id(), noop->get_method_id() + 1);

	// One binder class per signature, whatever the declaring class.
	BindHolder other(make_method_bind(&MbDerived::take_two));
	BindHolder same(make_method_bind(&MbTarget::add));
	EXPECT_NE((dynamic_cast<MethodBindTR<int, int, int> *>(same.bind)), nullptr);
	EXPECT_NE((dynamic_cast<MethodBindT<int, int> *>(other.bind)), nullptr);
}

TEST_F(MethodBindTest, DescriptionsOutsideTheSignature) {
	BindHolder no_result(make_method_bind(&MbTarget::take_two));
	BindHolder with_result(make_method_bind(&MbTarget::add));
	for (const int index : { -1, -5, 2, 100 }) {
		EXPECT_EQ(no_result->query_argument_type(index), Variant::NIL) << index;
		EXPECT_EQ(no_result->build_argument_info(index), PropertyInfo()) << index;
		EXPECT_EQ(no_result->get_argument_meta(index), 0) << index;

		EXPECT_EQ(with_result->query_argument_type(index), Variant::INT) << index;
		EXPECT_EQ(with_result->build_argument_info(index).type, Variant::INT) << index;
		// The result's metadata answers negative indexes only.
		EXPECT_EQ(with_result->get_argument_meta(index), index < 0 ? int32_t(META_INT32) : 0) << index;
	}
	EXPECT_EQ(with_result->get_argument_meta(0), int32_t(META_INT32));
}

TEST_F(MethodBindTest, TypeDescriptions) {
	struct Row {
		const char *what;
		PropertyInfo info;
		Variant::Type type;
		uint32_t usage;
		PropertyHint hint;
		const char *hint_string;
		const char *class_name;
	};
	const Row rows[] = {
		{ "enum", TypeDescription<MbMode>::describe(), Variant::INT, 65542, PROPERTY_HINT_NONE, "", "MbMode" },
		{ "Error", TypeDescription<Error>::describe(), Variant::INT, 65542, PROPERTY_HINT_NONE, "", "Error" },
		{ "Variant", TypeDescription<Variant>::describe(), Variant::NIL, 131078, PROPERTY_HINT_NONE, "", "" },
		{ "ObjectID", TypeDescription<ObjectID>::describe(), Variant::INT, 6, PROPERTY_HINT_INT_IS_OBJECTID, "", "" },
		{ "Ref", TypeDescription<Ref<RefCounted>>::describe(), Variant::OBJECT, 6, PROPERTY_HINT_RESOURCE_TYPE, "RefCounted", "RefCounted" },
		{ "pointer", TypeDescription<MbTarget *>::describe(), Variant::OBJECT, 6, PROPERTY_HINT_NONE, "", "MbTarget" },
		{ "TypedArray of a value", TypeDescription<TypedArray<StringName>>::describe(), Variant::ARRAY, 6, PROPERTY_HINT_ARRAY_TYPE, "StringName", "" },
		{ "TypedArray of a class", TypeDescription<TypedArray<MbOther>>::describe(), Variant::ARRAY, 6, PROPERTY_HINT_ARRAY_TYPE, "MbOther", "" },
		{ "int", TypeDescription<int>::describe(), Variant::INT, 6, PROPERTY_HINT_NONE, "", "" },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(row.info.type, row.type) << row.what;
		EXPECT_EQ(row.info.usage, row.usage) << row.what;
		EXPECT_EQ(row.info.hint, row.hint) << row.what;
		EXPECT_EQ(text_of(row.info.hint_string), row.hint_string) << row.what;
		EXPECT_EQ(text_of(row.info.class_name), row.class_name) << row.what;
	}

	EXPECT_EQ(TypeDescription<ObjectID>::METADATA, int32_t(META_UINT64));
	EXPECT_EQ(TypeDescription<int8_t>::METADATA, int32_t(META_INT8));
	EXPECT_EQ(TypeDescription<uint16_t>::METADATA, int32_t(META_UINT16));
	EXPECT_EQ(TypeDescription<uint64_t>::METADATA, int32_t(META_UINT64));
	EXPECT_EQ(TypeDescription<char32_t>::METADATA, int32_t(META_CHAR32));
	EXPECT_EQ(TypeDescription<float>::METADATA, int32_t(META_FLOAT));
	EXPECT_EQ(TypeDescription<double>::METADATA, int32_t(META_DOUBLE));
	EXPECT_STREQ(argument_metadata_name(META_REQUIRED), "required");
	EXPECT_STREQ(argument_metadata_name(META_UINT64), "uint64");
}

TEST_F(MethodBindTest, ArgumentPropertyInfoLeavesOtherIndexesAlone) {
	const PropertyInfo marker(Variant::COLOR, "keep", PROPERTY_HINT_FLAGS, "a,b", 2, StringName("K"));
	for (const int index : { -1, 2, -1000 }) {
		PropertyInfo info = marker;
		argument_property_info<int, const String &>(index, info);
		EXPECT_EQ(info, marker) << index;
	}
	PropertyInfo info = marker;
	argument_property_info<int, const String &>(1, info);
	EXPECT_EQ(info, PropertyInfo(Variant::STRING, ""));
}

TEST_F(MethodBindTest, EnumNameFromQualifiedString) {
	const struct {
		const char *in;
		const char *out;
	} cases[] = {
		{ "TextServer::Direction", "TextServer.Direction" },
		{ "InlineAlignment", "InlineAlignment" },
		{ "compat::SpringBoneSimulator3D::RotationAxis", "SpringBoneSimulator3D.RotationAxis" },
		{ "::X", "X" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(text_of(enum_name_from_qualified_string(c.in)), c.out) << c.in;
	}
}

TEST_F(MethodBindTest, ArgumentInfoNamesAndRangeErrors) {
	BindHolder bind(make_method_bind(&MbTarget::take3));
	EXPECT_EQ(text_of(bind->get_argument_info(0).name), "_unnamed_arg0");
	bind->set_argument_names(Vector<StringName>{ StringName("first") });
	EXPECT_EQ(text_of(bind->get_argument_info(0).name), "first");
	EXPECT_EQ(text_of(bind->get_argument_info(2).name), "_unnamed_arg2");
	EXPECT_EQ(bind->get_argument_info(1).type, Variant::FLOAT);

	testing::internal::CaptureStderr();
	const PropertyInfo refused = bind->get_argument_info(-1);
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(refused, PropertyInfo());
	EXPECT_NE(err.find("Index p_argument = -1 is out of bounds (get_argument_count() = 3)."), std::string::npos) << err;
}

// The worked example: parameters (int, float, bool), defaults [1.5, true].
TEST_F(MethodBindTest, DynamicCallCountsDefaultsAndChecks) {
	for (const bool use_const : { false, true }) {
		MethodBind *raw = use_const ? make_method_bind(&MbTarget::take3_const) : make_method_bind(&MbTarget::take3);
		BindHolder bind(raw);
		bind->set_default_arguments(Vector<Variant>{ Variant(1.5), Variant(true) });

		struct Case {
			std::initializer_list<Variant> args;
			int error;
			int argument;
			int expected;
			bool runs;
		};
		const Variant nil;
		const Case cases[] = {
			{ { Variant(int64_t(7)) }, Callable::CallError::CALL_OK, -1, -1, true },
			{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 3, false },
			{ { Variant(1), Variant(2), Variant(true), Variant(4) }, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, -1, 3, false },
			// Both the float and the int checks fail: the lowest index is named, and the method still runs.
			{ { nil, nil, Variant(true) }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT, true },
		};
		for (const Case &c : cases) {
			target->calls = 0;
			target->got_int = -99;
			Callable::CallError error;
			error.argument = -1;
			error.expected = -1;
			const Variant ret = call_bind(bind.bind, target, c.args, error);
			EXPECT_EQ(ret.get_type(), Variant::NIL);
			EXPECT_EQ(int(error.error), c.error) << use_const;
			EXPECT_EQ(error.argument, c.argument) << use_const;
			EXPECT_EQ(error.expected, c.expected) << use_const;
			EXPECT_EQ(target->calls, c.runs ? 1 : 0) << use_const;
		}

		// One argument: the rest come from the defaults.
		Callable::CallError error;
		call_bind(bind.bind, target, { Variant(int64_t(7)) }, error);
		EXPECT_EQ(target->got_int, 7);
		EXPECT_DOUBLE_EQ(target->got_float, 1.5);
		EXPECT_TRUE(target->got_bool);
		// Failed checks still call with the converted values.
		call_bind(bind.bind, target, { Variant(), Variant(), Variant(true) }, error);
		EXPECT_EQ(target->got_int, 0);
		EXPECT_DOUBLE_EQ(target->got_float, 0.0);
	}
}

TEST_F(MethodBindTest, DynamicCallEdgeCounts) {
	BindHolder none(make_method_bind(&MbTarget::noop));
	Callable::CallError error;
	none->call(target, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->calls, 1);

	const Variant one(1);
	const Variant *argptrs[] = { &one };
	none->call(target, argptrs, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 0);
	none->call(target, argptrs, -1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(target->calls, 1);

	// More defaults than parameters: the last ones belong to the parameters.
	BindHolder two(make_method_bind(&MbTarget::take_two));
	two->set_default_arguments(Vector<Variant>{ Variant(9), Variant(4), Variant(5) });
	two->call(target, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->got_int, 405);
}

TEST_F(MethodBindTest, ObjectArguments) {
	BindHolder by_pointer(make_method_bind(&MbTarget::take_target));
	BindHolder by_ref(make_method_bind(&MbTarget::take_ref));
	MbOther *other = memnew(MbOther);
	MbDerived *derived = memnew(MbDerived);

	Callable::CallError error;
	target->got_object = target;
	call_bind(by_pointer.bind, target, { Variant(other) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(error.expected, int(Variant::OBJECT));
	EXPECT_EQ(target->got_object, nullptr);
	EXPECT_EQ(target->calls, 1);

	call_bind(by_pointer.bind, target, { Variant(derived) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->got_object, derived);

	call_bind(by_pointer.bind, target, { Variant() }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->got_object, nullptr);

	// A reference parameter gets no class check: another class becomes an empty reference.
	call_bind(by_ref.bind, target, { Variant(other) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_FALSE(target->got_ref);
	Ref<RefCounted> counted;
	counted.instantiate();
	call_bind(by_ref.bind, target, { Variant(counted.ptr()) }, error);
	EXPECT_TRUE(target->got_ref);
	EXPECT_EQ(counted->get_reference_count(), 1); // The call's reference is released.

	memdelete(other);
	memdelete(derived);
}

TEST_F(MethodBindTest, VirtualOverrideRunsOnEveryPath) {
	BindHolder bind(make_method_bind(&MbTarget::which));
	MbDerived *derived = memnew(MbDerived);
	Callable::CallError error;
	EXPECT_EQ(int64_t(bind->call(derived, nullptr, 0, error)), 2);
	Variant validated = Variant(int64_t(0));
	bind->validated_call(derived, nullptr, &validated);
	EXPECT_EQ(int64_t(validated), 2);
	int64_t raw = 0;
	bind->ptrcall(derived, nullptr, &raw);
	EXPECT_EQ(raw, 2);
	EXPECT_EQ(int64_t(bind->call(target, nullptr, 0, error)), 1);
	memdelete(derived);
}

TEST_F(MethodBindTest, ResultsOnEveryPath) {
	BindHolder add(make_method_bind(&MbTarget::add));
	Callable::CallError error;
	const Variant ret = call_bind(add.bind, target, { Variant(2), Variant(3) }, error);
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(ret), 5);

	// A refused count leaves the result NIL.
	EXPECT_EQ(call_bind(add.bind, target, { Variant(2) }, error).get_type(), Variant::NIL);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// Validated path: arguments of the exact types, result written into a value of the result type.
	const Variant a(int64_t(4));
	const Variant b(int64_t(6));
	const Variant *args[] = { &a, &b };
	Variant result(int64_t(0));
	add->validated_call(target, args, &result);
	EXPECT_EQ(int64_t(result), 10);

	// Pointer path: integers travel as 64-bit values, narrower parameters take the low bits.
	const int64_t pa = (int64_t(1) << 32) + 7;
	const int64_t pb = 1;
	const void *pargs[] = { &pa, &pb };
	int64_t presult = 0;
	add->ptrcall(target, pargs, &presult);
	EXPECT_EQ(presult, 8);

	BindHolder mode(make_method_bind(&MbTarget::invalid_mode));
	BindHolder byte(make_method_bind(&MbTarget::big_byte));
	BindHolder half(make_method_bind(&MbTarget::half));
	int64_t word = 0;
	mode->ptrcall(target, nullptr, &word);
	EXPECT_EQ(word, -1); // The enumeration has a negative enumerator.
	EXPECT_EQ(int64_t(mode->call(target, nullptr, 0, error)), -1);
	byte->ptrcall(target, nullptr, &word);
	EXPECT_EQ(word, 200);
	double real = 0.0;
	half->ptrcall(target, nullptr, &real);
	EXPECT_DOUBLE_EQ(real, 0.5);
	EXPECT_EQ(half->call(target, nullptr, 0, error).get_type(), Variant::FLOAT);
	EXPECT_EQ(mode->get_return_info().usage, 65542u);
}

TEST_F(MethodBindTest, PointerPathReadsNativeEncodings) {
	BindHolder bind(make_method_bind(&MbTarget::take3));
	const int64_t i = -3;
	const double f = 0.1;
	const uint8_t b = 2; // Any non-zero byte is true.
	const void *args[] = { &i, &f, &b };
	bind->ptrcall(target, args, nullptr);
	EXPECT_EQ(target->got_int, -3);
	EXPECT_EQ(float(target->got_float), 0.1f);
	EXPECT_TRUE(target->got_bool);

	BindHolder variant(make_method_bind(&MbTarget::echo));
	const Variant in("text");
	const void *vargs[] = { &in };
	Variant out;
	variant->ptrcall(target, vargs, &out);
	EXPECT_EQ(out, in);
	// A Variant result replaces the whole value on the validated path.
	const Variant *vvargs[] = { &in };
	Variant replaced(int64_t(5));
	variant->validated_call(target, vvargs, &replaced);
	EXPECT_EQ(replaced, in);
}

TEST_F(MethodBindTest, TypedArrayArgumentsShareOrConvert) {
	BindHolder bind(make_method_bind(&MbTarget::take_ints));
	EXPECT_EQ(bind->get_argument_info(0).hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(text_of(bind->get_argument_info(0).hint_string), "int");

	TypedArray<int64_t> typed;
	typed.push_back(Variant(int64_t(4)));
	const Variant typed_arg(typed);
	const Variant *args[] = { &typed_arg };
	bind->validated_call(target, args, nullptr);
	EXPECT_TRUE(target->got_array.is_same_record(typed));

	Array plain;
	plain.push_back(Variant(int64_t(5)));
	const Variant plain_arg(plain);
	const Variant *plain_args[] = { &plain_arg };
	Callable::CallError error;
	bind->call(target, plain_args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_FALSE(target->got_array.is_same_record(plain));
	EXPECT_EQ(target->got_array.get_typed_builtin(), uint32_t(Variant::INT));
	ASSERT_EQ(target->got_array.size(), 1);
	EXPECT_EQ(int64_t(target->got_array[0]), 5);
	target->got_array = Array();
}

TEST_F(MethodBindTest, StaticBinders) {
	BindHolder set(make_static_method_bind_unfiled(StringName("MbStatic"), &static_set));
	BindHolder twice(make_static_method_bind_unfiled(StringName("MbStatic"), &static_twice));
	EXPECT_TRUE(set->is_static());
	EXPECT_FALSE(set->is_const());
	EXPECT_FALSE(set->has_return());
	EXPECT_TRUE(twice->has_return());
	EXPECT_EQ(set->get_instance_class(), StringName("MbStatic"));
	EXPECT_EQ(twice->get_argument_meta(-1), int32_t(META_INT64));

	g_static_calls = 0;
	Callable::CallError error;
	call_bind(set.bind, nullptr, { Variant(11) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(g_static_value, 11);
	call_bind(set.bind, nullptr, {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	EXPECT_EQ(g_static_calls, 1);

	twice->set_default_arguments(Vector<Variant>{ Variant(int64_t(1)) });
	EXPECT_EQ(int64_t(call_bind(twice.bind, nullptr, { Variant(int64_t(20)) }, error)), 41);
	const int64_t x = 3;
	const int64_t y = 4;
	const void *pargs[] = { &x, &y };
	int64_t r = 0;
	twice->ptrcall(nullptr, pargs, &r);
	EXPECT_EQ(r, 10);
}

TEST_F(MethodBindTest, VariadicBinder) {
	MethodInfo info("gather", PropertyInfo(Variant::INT, "first"), PropertyInfo(Variant::STRING, "second"));
	BindHolder bind(create_vararg_method_bind(&MbTarget::gather, info, true));
	EXPECT_TRUE(bind->is_vararg());
	EXPECT_TRUE(bind->has_return());
	EXPECT_EQ(bind->get_argument_count(), 2);
	EXPECT_EQ(bind->get_argument_type(1), Variant::STRING);
	ASSERT_EQ(bind->get_argument_names().size(), 2);
	EXPECT_EQ(bind->get_argument_names()[0], StringName("first"));
	EXPECT_EQ(bind->get_return_info().usage, 131078u);

	const PropertyInfo extra = bind->build_argument_info(5);
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(text_of(extra.name), "arg_5");
	EXPECT_EQ(extra.usage, 131078u);
	EXPECT_EQ(bind->query_argument_type(5), Variant::NIL);
	EXPECT_EQ(bind->get_argument_meta(5), 0);

	Callable::CallError error;
	EXPECT_EQ(int64_t(call_bind(bind.bind, target, { Variant(1), Variant(2), Variant(3) }, error)), 3);

	const struct {
		bool validated;
		const char *message;
	} refusals[] = {
		{ true, "Validated call can't be used with vararg methods. This is a bug." },
		{ false, "ptrcall can't be used with vararg methods. This is a bug." },
	};
	for (const auto &refusal : refusals) {
		Variant untouched(int64_t(77));
		testing::internal::CaptureStderr();
		if (refusal.validated) {
			bind->validated_call(target, nullptr, &untouched);
		} else {
			bind->ptrcall(target, nullptr, &untouched);
		}
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find(refusal.message), std::string::npos) << err;
		EXPECT_EQ(int64_t(untouched), 77);
	}
}

} // namespace

namespace {

class MbVirtuals : public Object {
	ZVCLASS(MbVirtuals, Object);

public:
	ZVVIRTUAL_DESCRIBE(_input, VIRTUAL_FLAGS_NONE, void, const Ref<RefCounted> &)
	ZVVIRTUAL_DESCRIBE(_mix, VIRTUAL_FLAG_REQUIRED, int, float, int)
	ZVVIRTUAL_DESCRIBE(_get_label, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, String)
};

TEST_F(MethodBindTest, VirtualDescriptions) {
	const MethodInfo input = MbVirtuals::_zvvirtual__input_describe();
	EXPECT_EQ(text_of(input.name), "_input");
	EXPECT_EQ(input.flags, uint32_t(METHOD_FLAG_VIRTUAL));
	EXPECT_EQ(input.return_value, PropertyInfo());
	ASSERT_EQ(input.arguments.size(), 1);
	EXPECT_EQ(input.arguments[0].hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(input.arguments[0].class_name, StringName("RefCounted"));
	EXPECT_TRUE(input.arguments[0].name.is_empty());

	const MethodInfo mix = MbVirtuals::_zvvirtual__mix_describe();
	EXPECT_EQ(mix.flags, 136u);
	EXPECT_EQ(mix.return_value.type, Variant::INT);
	EXPECT_EQ(mix.return_value_metadata, int32_t(META_INT32));
	ASSERT_EQ(mix.argument_metadata.size(), 2);
	EXPECT_EQ(mix.argument_metadata[0], int32_t(META_FLOAT));
	EXPECT_EQ(mix.argument_metadata[1], int32_t(META_INT32));

	const MethodInfo label = MbVirtuals::_zvvirtual__get_label_describe();
	EXPECT_EQ(label.flags, 140u);
	EXPECT_EQ(label.arguments.size(), 0);
	EXPECT_EQ(label.argument_metadata.size(), 0);

	// Required-ness and metadata stay out of the hash; const does not.
	MethodInfo plain = mix;
	plain.flags = METHOD_FLAG_VIRTUAL;
	plain.argument_metadata.clear();
	EXPECT_EQ(plain.get_compatibility_hash(), mix.get_compatibility_hash());
	plain.flags |= METHOD_FLAG_CONST;
	EXPECT_NE(plain.get_compatibility_hash(), mix.get_compatibility_hash());
}

} // namespace
