// The Variant interface functions, looked up by name and called through C
// function types as a library calls them: results built in raw storage,
// optional error records, validity flags, the per-type conversion and
// internal-pointer functions, and the lookups by signature hash.

#include "core/extension/zv_extension_interface.h"
#include "core/math/transform_2d.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/extension/test_zv_extension_interface_fixture.h"
#include "tests/core/object/report_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

typedef void (*NewCopy)(void *, const void *);
typedef void (*NewNil)(void *);
typedef void (*Destroy)(void *);
typedef void (*Call)(void *, const void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
typedef void (*CallStatic)(ZVExtensionVariantType, const void *, const void *const *, ZVExtensionInt, void *, ZVExtensionCallError *);
typedef void (*Evaluate)(ZVExtensionVariantOperator, const void *, const void *, void *, ZVExtensionBool *);
typedef void (*Set)(void *, const void *, const void *, ZVExtensionBool *);
typedef void (*SetIndexed)(void *, ZVExtensionInt, const void *, ZVExtensionBool *, ZVExtensionBool *);
typedef void (*Get)(const void *, const void *, void *, ZVExtensionBool *);
typedef void (*GetIndexed)(const void *, ZVExtensionInt, void *, ZVExtensionBool *, ZVExtensionBool *);
typedef ZVExtensionBool (*IterInit)(const void *, void *, ZVExtensionBool *);
typedef ZVExtensionBool (*IterNext)(const void *, void *, ZVExtensionBool *);
typedef void (*IterGet)(const void *, void *, void *, ZVExtensionBool *);
typedef ZVExtensionInt (*Hash)(const void *);
typedef ZVExtensionBool (*HasKey)(const void *, const void *, ZVExtensionBool *);
typedef ZVObjectInstanceID (*GetObjectInstanceId)(const void *);
typedef void (*GetTypeName)(ZVExtensionVariantType, void *);
typedef ZVExtensionVariantType (*GetTypeByName)(const void *);
typedef void (*FromType)(void *, void *);
typedef void (*ToType)(void *, void *);
typedef void *(*InternalGetter)(void *);
typedef FromType (*GetFromType)(ZVExtensionVariantType);
typedef ToType (*GetToType)(ZVExtensionVariantType);
typedef InternalGetter (*GetInternalGetter)(ZVExtensionVariantType);
typedef void (*PtrBuiltInMethod)(void *, const void *const *, void *, int32_t);
typedef PtrBuiltInMethod (*GetPtrBuiltinMethod)(ZVExtensionVariantType, const void *, ZVExtensionInt);
typedef void (*PtrUtilityFunction)(void *, const void *const *, int32_t);
typedef PtrUtilityFunction (*GetPtrUtilityFunction)(const void *, ZVExtensionInt);
typedef void (*PtrConstructor)(void *, const void *const *);
typedef PtrConstructor (*GetPtrConstructor)(ZVExtensionVariantType, int32_t);
typedef void (*PtrDestructor)(void *);
typedef PtrDestructor (*GetPtrDestructor)(ZVExtensionVariantType);
typedef void (*Construct)(ZVExtensionVariantType, void *, const void *const *, int32_t, ZVExtensionCallError *);
typedef void (*PtrSetter)(void *, const void *);
typedef void (*PtrGetter)(const void *, void *);
typedef PtrSetter (*GetPtrSetter)(ZVExtensionVariantType, const void *);
typedef PtrGetter (*GetPtrGetter)(ZVExtensionVariantType, const void *);
typedef void (*PtrOperatorEvaluator)(const void *, const void *, void *);
typedef PtrOperatorEvaluator (*GetPtrOperatorEvaluator)(ZVExtensionVariantOperator, ZVExtensionVariantType, ZVExtensionVariantType);
typedef void (*GetConstantValue)(ZVExtensionVariantType, const void *, void *);

// Raw storage for one value, filled with a pattern so that a test sees
// which bytes a function wrote.
template <typename T>
struct Raw {
	alignas(T) unsigned char bytes[sizeof(T)];
	Raw() { memset(bytes, 0xAB, sizeof(bytes)); }
	T &value() { return *reinterpret_cast<T *>(bytes); }
	void destroy() { value().~T(); }
};

} // namespace

class ExtensionVariantTest : public ExtensionInterfaceTest {
protected:
	void SetUp() override {
		ExtensionInterfaceTest::SetUp();
		Variant::register_types();
		zvextension_setup_interface_variant();
	}

	static std::string u8(const String &p_text) {
		return p_text.utf8().get_data();
	}
};

TEST_F(ExtensionVariantTest, TheFortyNineFunctionsAreRegistered) {
	const char *names[] = {
		"variant_new_copy", "variant_new_nil", "variant_destroy", "variant_call", "variant_call_static", "variant_evaluate",
		"variant_set", "variant_set_named", "variant_set_keyed", "variant_set_indexed", "variant_get", "variant_get_named",
		"variant_get_keyed", "variant_get_indexed", "variant_iter_init", "variant_iter_next", "variant_iter_get", "variant_hash",
		"variant_recursive_hash", "variant_hash_compare", "variant_booleanize", "variant_duplicate", "variant_stringify",
		"variant_get_type", "variant_has_method", "variant_has_member", "variant_has_key", "variant_get_object_instance_id",
		"variant_get_type_name", "variant_get_type_by_name", "variant_can_convert", "variant_can_convert_strict",
		"get_variant_from_type_constructor", "get_variant_to_type_constructor", "variant_get_ptr_internal_getter",
		"variant_get_ptr_operator_evaluator", "variant_get_ptr_builtin_method", "variant_get_ptr_constructor",
		"variant_get_ptr_destructor", "variant_construct", "variant_get_ptr_setter", "variant_get_ptr_getter",
		"variant_get_ptr_indexed_setter", "variant_get_ptr_indexed_getter", "variant_get_ptr_keyed_setter",
		"variant_get_ptr_keyed_getter", "variant_get_ptr_keyed_checker", "variant_get_constant_value",
		"variant_get_ptr_utility_function"
	};
	EXPECT_EQ(zvextension_get_interface_function_count(), 49);
	for (const char *name : names) {
		EXPECT_NE(zvextension_get_interface_function(StringName(name)), nullptr) << name;
	}
}

TEST_F(ExtensionVariantTest, ValuesAreBuiltInRawStorageAndDestroyedInPlace) {
	Raw<Variant> nil;
	fn<NewNil>("variant_new_nil")(nil.bytes);
	EXPECT_EQ(nil.value().get_type(), Variant::NIL);
	for (size_t i = 8; i < sizeof(Variant); i++) {
		EXPECT_EQ(nil.bytes[i], 0) << "storage byte " << i;
	}

	// Containers are shared by the copy, not duplicated.
	Array array;
	array.push_back(1);
	const Variant source(array);
	Raw<Variant> copy;
	fn<NewCopy>("variant_new_copy")(copy.bytes, &source);
	Array(copy.value()).push_back(2);
	EXPECT_EQ(array.size(), 2);
	fn<Destroy>("variant_destroy")(copy.bytes);

	// A plain value has nothing to release: all 24 bytes stay as they were.
	Raw<Variant> integer;
	::new (integer.bytes) Variant(int64_t(7));
	unsigned char before[sizeof(Variant)];
	memcpy(before, integer.bytes, sizeof(before));
	fn<Destroy>("variant_destroy")(integer.bytes);
	EXPECT_EQ(memcmp(before, integer.bytes, sizeof(before)), 0);
}

TEST_F(ExtensionVariantTest, CallsFillTheErrorRecordOnlyWhenGiven) {
	Variant text(String("hello"));
	const StringName length("length");
	Raw<Variant> ret;
	ZVExtensionCallError error = { ZVEXTENSION_CALL_ERROR_INVALID_ARGUMENT, 9, 9 };
	fn<Call>("variant_call")(&text, &length, nullptr, 0, ret.bytes, &error);
	EXPECT_EQ(ret.value(), Variant(int64_t(5)));
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_OK);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);
	ret.destroy();

	// Without a record the result is still built.
	Raw<Variant> again;
	fn<Call>("variant_call")(&text, &length, nullptr, 0, again.bytes, nullptr);
	EXPECT_EQ(again.value(), Variant(int64_t(5)));
	again.destroy();

	const StringName missing("no_such_method");
	Raw<Variant> failed;
	fn<Call>("variant_call")(&text, &missing, nullptr, 0, failed.bytes, &error);
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_ERROR_INVALID_METHOD);
	failed.destroy();

	const StringName from_hsv("from_hsv");
	const Variant h(0.0), s(0.0), v(1.0);
	const void *args[] = { &h, &s, &v };
	Raw<Variant> color;
	fn<CallStatic>("variant_call_static")(ZVEXTENSION_VARIANT_TYPE_COLOR, &from_hsv, args, 3, color.bytes, &error);
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_OK);
	EXPECT_EQ(color.value(), Variant(Color(1, 1, 1, 1)));
	color.destroy();

	// Too few arguments for the constructor of Vector2 from two floats.
	Raw<Variant> built;
	fn<Construct>("variant_construct")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, built.bytes, args, 2, &error);
	EXPECT_EQ(error.error, ZVEXTENSION_CALL_OK);
	EXPECT_EQ(built.value(), Variant(Vector2(0, 0)));
	built.destroy();
	const Variant object_argument(Array{});
	const void *bad_args[] = { &object_argument };
	Raw<Variant> refused;
	fn<Construct>("variant_construct")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, refused.bytes, bad_args, 1, &error);
	EXPECT_NE(error.error, ZVEXTENSION_CALL_OK);
	refused.destroy();
}

TEST_F(ExtensionVariantTest, EvaluateReportsValidity) {
	struct Case {
		ZVExtensionVariantOperator op;
		Variant a, b;
		bool valid;
		Variant result;
	};
	const Case cases[] = {
		{ ZVEXTENSION_VARIANT_OP_ADD, int64_t(2), int64_t(3), true, int64_t(5) },
		{ ZVEXTENSION_VARIANT_OP_LESS, 1.5, int64_t(2), true, true },
		{ ZVEXTENSION_VARIANT_OP_MULTIPLY, String("a"), Array(), false, Variant() },
	};
	for (const Case &c : cases) {
		Raw<Variant> ret;
		ZVExtensionBool valid = 0xEE;
		fn<Evaluate>("variant_evaluate")(c.op, &c.a, &c.b, ret.bytes, &valid);
		EXPECT_EQ(valid, c.valid ? 1 : 0) << int(c.op);
		if (c.valid) {
			EXPECT_EQ(ret.value(), c.result) << int(c.op);
		}
		ret.destroy();
	}
}

TEST_F(ExtensionVariantTest, SetAndGetByNameKeyAndIndex) {
	Variant vector(Vector2(1, 2));
	const StringName x("x");
	const StringName nope("nope");
	const Variant five(5.0);
	ZVExtensionBool valid = 0;
	fn<Set>("variant_set_named")(&vector, &x, &five, &valid);
	EXPECT_EQ(valid, 1);
	Raw<Variant> got;
	fn<Get>("variant_get_named")(&vector, &x, got.bytes, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(got.value(), Variant(5.0));
	got.destroy();
	fn<Get>("variant_get_named")(&vector, &nope, got.bytes, &valid);
	EXPECT_EQ(valid, 0);
	got.destroy();

	Variant dictionary = Dictionary();
	const Variant key(String("k"));
	fn<Set>("variant_set_keyed")(&dictionary, &key, &five, &valid);
	EXPECT_EQ(valid, 1);
	fn<Get>("variant_get_keyed")(&dictionary, &key, got.bytes, &valid);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(got.value(), five);
	got.destroy();
	ZVExtensionBool has_valid = 0;
	EXPECT_EQ(fn<HasKey>("variant_has_key")(&dictionary, &key, &has_valid), 1);
	EXPECT_EQ(has_valid, 1);
	const Variant other(String("other"));
	EXPECT_EQ(fn<HasKey>("variant_has_key")(&dictionary, &other, &has_valid), 0);

	// The generic forms reach the same keys.
	fn<Set>("variant_set")(&dictionary, &other, &key, &valid);
	EXPECT_EQ(valid, 1);
	fn<Get>("variant_get")(&dictionary, &other, got.bytes, &valid);
	EXPECT_EQ(got.value(), key);
	got.destroy();

	Variant array = Array{ int64_t(1), int64_t(2) };
	ZVExtensionBool oob = 0xEE;
	fn<SetIndexed>("variant_set_indexed")(&array, 1, &five, &valid, &oob);
	EXPECT_EQ(valid, 1);
	EXPECT_EQ(oob, 0);
	fn<GetIndexed>("variant_get_indexed")(&array, 1, got.bytes, &valid, &oob);
	EXPECT_EQ(got.value(), five);
	got.destroy();
	fn<SetIndexed>("variant_set_indexed")(&array, 2, &five, &valid, &oob);
	EXPECT_EQ(oob, 1);
	fn<GetIndexed>("variant_get_indexed")(&array, 5, got.bytes, &valid, &oob);
	EXPECT_EQ(oob, 1);
	got.destroy();
}

TEST_F(ExtensionVariantTest, IterationWalksAnArrayAndStopsAtItsEnd) {
	const Variant array = Array{ int64_t(10), int64_t(20) };
	Raw<Variant> iter;
	ZVExtensionBool valid = 0;
	ASSERT_EQ(fn<IterInit>("variant_iter_init")(&array, iter.bytes, &valid), 1);
	EXPECT_EQ(valid, 1);
	int64_t seen[2] = {};
	int count = 0;
	do {
		Raw<Variant> element;
		fn<IterGet>("variant_iter_get")(&array, iter.bytes, element.bytes, &valid);
		ASSERT_LT(count, 2);
		seen[count++] = int64_t(element.value());
		element.destroy();
	} while (fn<IterNext>("variant_iter_next")(&array, iter.bytes, &valid));
	EXPECT_EQ(count, 2);
	EXPECT_EQ(seen[0], 10);
	EXPECT_EQ(seen[1], 20);
	iter.destroy();

	const Variant empty = Array();
	Raw<Variant> none;
	EXPECT_EQ(fn<IterInit>("variant_iter_init")(&empty, none.bytes, &valid), 0);
	none.destroy();
}

TEST_F(ExtensionVariantTest, InspectionMatchesTheEngine) {
	const Variant text(String("abc"));
	EXPECT_EQ(fn<Hash>("variant_hash")(&text), ZVExtensionInt(text.hash()));
	// Zero-extended: a hash with its top bit set stays positive.
	Variant high;
	for (int64_t i = 0; i < 1000 && (high.hash() & 0x80000000u) == 0; i++) {
		high = i;
	}
	ASSERT_NE(high.hash() & 0x80000000u, 0u);
	EXPECT_EQ(fn<Hash>("variant_hash")(&high), ZVExtensionInt(uint64_t(high.hash())));
	typedef ZVExtensionInt (*RecursiveHash)(const void *, ZVExtensionInt);
	EXPECT_EQ(fn<RecursiveHash>("variant_recursive_hash")(&text, 0), ZVExtensionInt(text.recursive_hash(0)));
	typedef ZVExtensionBool (*HashCompare)(const void *, const void *);
	const Variant same(String("abc"));
	const Variant number(int64_t(1));
	EXPECT_EQ(fn<HashCompare>("variant_hash_compare")(&text, &same), 1);
	EXPECT_EQ(fn<HashCompare>("variant_hash_compare")(&text, &number), 0);
	typedef ZVExtensionBool (*Booleanize)(const void *);
	const Variant zero(int64_t(0));
	EXPECT_EQ(fn<Booleanize>("variant_booleanize")(&number), 1);
	EXPECT_EQ(fn<Booleanize>("variant_booleanize")(&zero), 0);
	typedef ZVExtensionVariantType (*GetType)(const void *);
	EXPECT_EQ(fn<GetType>("variant_get_type")(&text), ZVEXTENSION_VARIANT_TYPE_STRING);

	Raw<String> stringified;
	fn<void (*)(const void *, void *)>("variant_stringify")(&number, stringified.bytes);
	EXPECT_EQ(u8(stringified.value()), "1");
	stringified.destroy();

	// A deep duplicate does not share the inner array.
	Array inner{ int64_t(1) };
	const Variant outer = Array{ inner };
	Raw<Variant> deep;
	fn<void (*)(const void *, void *, ZVExtensionBool)>("variant_duplicate")(&outer, deep.bytes, 1);
	Array(Array(deep.value())[0]).push_back(2);
	EXPECT_EQ(inner.size(), 1);
	deep.destroy();

	typedef ZVExtensionBool (*HasMethod)(const void *, const void *);
	typedef ZVExtensionBool (*HasMember)(ZVExtensionVariantType, const void *);
	const StringName length("length"), x("x");
	EXPECT_EQ(fn<HasMethod>("variant_has_method")(&text, &length), 1);
	EXPECT_EQ(fn<HasMethod>("variant_has_method")(&number, &length), 0);
	EXPECT_EQ(fn<HasMember>("variant_has_member")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, &x), 1);
	EXPECT_EQ(fn<HasMember>("variant_has_member")(ZVEXTENSION_VARIANT_TYPE_INT, &x), 0);

	typedef ZVExtensionBool (*CanConvert)(ZVExtensionVariantType, ZVExtensionVariantType);
	EXPECT_EQ(fn<CanConvert>("variant_can_convert")(ZVEXTENSION_VARIANT_TYPE_INT, ZVEXTENSION_VARIANT_TYPE_FLOAT), Variant::can_convert(Variant::INT, Variant::FLOAT));
	EXPECT_EQ(fn<CanConvert>("variant_can_convert_strict")(ZVEXTENSION_VARIANT_TYPE_STRING, ZVEXTENSION_VARIANT_TYPE_INT), Variant::can_convert_strict(Variant::STRING, Variant::INT));
}

TEST_F(ExtensionVariantTest, TypeNamesConvertBothWays) {
	struct Case {
		const char *name;
		ZVExtensionVariantType type;
	};
	const Case cases[] = {
		{ "bool", ZVEXTENSION_VARIANT_TYPE_BOOL },
		{ "Vector2", ZVEXTENSION_VARIANT_TYPE_VECTOR2 },
		{ "PackedVector4Array", ZVEXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY },
		{ "NoSuchType", ZVEXTENSION_VARIANT_TYPE_VARIANT_MAX },
	};
	for (const Case &c : cases) {
		const String name(c.name);
		EXPECT_EQ(fn<GetTypeByName>("variant_get_type_by_name")(&name), c.type) << c.name;
		if (c.type != ZVEXTENSION_VARIANT_TYPE_VARIANT_MAX) {
			Raw<String> back;
			fn<GetTypeName>("variant_get_type_name")(c.type, back.bytes);
			EXPECT_EQ(u8(back.value()), c.name);
			back.destroy();
		}
	}
}

TEST_F(ExtensionVariantTest, ObjectInstanceIdOutlivesTheObject) {
	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	const Variant held(object);
	memdelete(object);
	EXPECT_EQ(fn<GetObjectInstanceId>("variant_get_object_instance_id")(&held), uint64_t(id));
	const Variant integer(int64_t(42));
	EXPECT_EQ(fn<GetObjectInstanceId>("variant_get_object_instance_id")(&integer), 0u);
}

TEST_F(ExtensionVariantTest, ConversionGettersRefuseNilAndOutOfRangeTypes) {
	const struct {
		const char *name;
		const char *message;
	} getters[] = {
		{ "get_variant_from_type_constructor", "Getting Variant conversion function with invalid type" },
		{ "get_variant_to_type_constructor", "Getting Variant conversion function with invalid type" },
		{ "variant_get_ptr_internal_getter", "Getting Variant get internal pointer function with invalid type." },
	};
	typedef ZVExtensionInterfaceFunctionPtr (*Getter)(ZVExtensionVariantType);
	for (const auto &getter : getters) {
		for (ZVExtensionVariantType type : { ZVEXTENSION_VARIANT_TYPE_NIL, ZVEXTENSION_VARIANT_TYPE_VARIANT_MAX, ZVExtensionVariantType(-1) }) {
			const std::string reports = capture_reports([&]() { EXPECT_EQ(fn<Getter>(getter.name)(type), nullptr); });
			EXPECT_NE(reports.find(std::string("Method/function failed. Returning: nullptr | ") + getter.message), std::string::npos) << getter.name << " " << reports;
		}
		for (int type = 1; type < 39; type++) {
			EXPECT_NE(fn<Getter>(getter.name)(ZVExtensionVariantType(type)), nullptr) << getter.name << " " << type;
		}
	}
}

TEST_F(ExtensionVariantTest, ConversionFunctionsMoveRawValuesInAndOut) {
	const GetFromType from = fn<GetFromType>("get_variant_from_type_constructor");
	const GetToType to = fn<GetToType>("get_variant_to_type_constructor");

	Raw<Variant> boxed;
	int64_t integer = 77;
	from(ZVEXTENSION_VARIANT_TYPE_INT)(boxed.bytes, &integer);
	EXPECT_EQ(boxed.value(), Variant(int64_t(77)));
	boxed.destroy();

	Variant text(String("raw"));
	Raw<String> unboxed;
	to(ZVEXTENSION_VARIANT_TYPE_STRING)(unboxed.bytes, &text);
	EXPECT_EQ(u8(unboxed.value()), "raw");
	unboxed.destroy();

	// Objects travel as object pointers.
	Object *object = memnew(Object);
	Raw<Variant> boxed_object;
	from(ZVEXTENSION_VARIANT_TYPE_OBJECT)(boxed_object.bytes, &object);
	EXPECT_EQ(boxed_object.value().get_validated_object(), object);
	Object *back = nullptr;
	to(ZVEXTENSION_VARIANT_TYPE_OBJECT)(&back, boxed_object.bytes);
	EXPECT_EQ(back, object);
	boxed_object.destroy();
	memdelete(object);

	Variant truth(int64_t(3));
	bool flag = false;
	to(ZVEXTENSION_VARIANT_TYPE_BOOL)(&flag, &truth);
	EXPECT_TRUE(flag);

	PackedInt32Array packed;
	packed.push_back(4);
	Raw<Variant> boxed_packed;
	from(ZVEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY)(boxed_packed.bytes, &packed);
	EXPECT_EQ(PackedInt32Array(boxed_packed.value()), packed);
	boxed_packed.destroy();
}

TEST_F(ExtensionVariantTest, InternalGettersPointWhereTheValueLives) {
	const GetInternalGetter get = fn<GetInternalGetter>("variant_get_ptr_internal_getter");

	Variant integer(int64_t(5));
	int64_t *raw = static_cast<int64_t *>(get(ZVEXTENSION_VARIANT_TYPE_INT)(&integer));
	EXPECT_EQ(reinterpret_cast<unsigned char *>(raw), reinterpret_cast<unsigned char *>(&integer) + 8);
	*raw = 6;
	EXPECT_EQ(int64_t(integer), 6);

	// The object pointer is 8 bytes into the storage, after the id.
	Object *object = memnew(Object);
	Variant held(object);
	void *object_slot = get(ZVEXTENSION_VARIANT_TYPE_OBJECT)(&held);
	EXPECT_EQ(static_cast<unsigned char *>(object_slot), reinterpret_cast<unsigned char *>(&held) + 16);
	EXPECT_EQ(*static_cast<Object **>(object_slot), object);
	held = Variant();
	memdelete(object);

	// Pooled values: the cell itself.
	Variant transform(Transform2D(0.0f, Vector2(3, 4)));
	Transform2D *cell = static_cast<Transform2D *>(get(ZVEXTENSION_VARIANT_TYPE_TRANSFORM2D)(&transform));
	EXPECT_EQ(cell->get_origin(), Vector2(3, 4));

	// Packed arrays: the array inside the shared record.
	PackedInt32Array packed;
	packed.push_back(9);
	Variant boxed(packed);
	PackedInt32Array *inside = static_cast<PackedInt32Array *>(get(ZVEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY)(&boxed));
	ASSERT_EQ(inside->size(), 1);
	inside->push_back(10);
	EXPECT_EQ(PackedInt32Array(boxed).size(), 2);
}

TEST_F(ExtensionVariantTest, BuiltinMethodLookupChecksTheHashEveryTime) {
	const StringName length("length");
	const uint32_t hash = Variant::get_builtin_method_hash(Variant::STRING, length);
	const PtrBuiltInMethod method = fn<GetPtrBuiltinMethod>("variant_get_ptr_builtin_method")(ZVEXTENSION_VARIANT_TYPE_STRING, &length, hash);
	ASSERT_NE(method, nullptr);
	String text("four");
	int64_t result = 0;
	method(&text, nullptr, &result, 0);
	EXPECT_EQ(result, 4);

	for (int i = 0; i < 2; i++) {
		const std::string reports = capture_reports([&]() {
			EXPECT_EQ(fn<GetPtrBuiltinMethod>("variant_get_ptr_builtin_method")(ZVEXTENSION_VARIANT_TYPE_STRING, &length, ZVExtensionInt(hash ^ 1u)), nullptr);
		});
		EXPECT_NE(reports.find("Error getting method length, missing or hash mismatch."), std::string::npos) << reports;
	}
}

TEST_F(ExtensionVariantTest, UtilityFunctionLookupReportsAMismatchOnce) {
	const StringName absi("absi");
	const uint32_t hash = Variant::get_utility_function_hash(absi);
	const PtrUtilityFunction function = fn<GetPtrUtilityFunction>("variant_get_ptr_utility_function")(&absi, hash);
	ASSERT_NE(function, nullptr);
	const int64_t argument = -12;
	const void *args[] = { &argument };
	int64_t result = 0;
	function(&result, args, 1);
	EXPECT_EQ(result, 12);

	// The flag is process-wide, so the message may already have gone out:
	// at most one of several failing lookups prints it.
	std::string reports;
	for (int i = 0; i < 3; i++) {
		reports += capture_reports([&]() {
			EXPECT_EQ(fn<GetPtrUtilityFunction>("variant_get_ptr_utility_function")(&absi, ZVExtensionInt(hash ^ 1u)), nullptr);
		});
	}
	const std::string message = "Error getting utility function absi, hash mismatch.";
	const size_t first = reports.find(message);
	if (first != std::string::npos) {
		// The handler line and the printed line of one report, no more.
		const size_t second = reports.find(message, first + message.size());
		if (second != std::string::npos) {
			EXPECT_EQ(reports.find(message, second + message.size()), std::string::npos) << reports;
		}
	}
	// A hash with bits above 32 never matches.
	EXPECT_EQ(fn<GetPtrUtilityFunction>("variant_get_ptr_utility_function")(&absi, ZVExtensionInt(hash) | (ZVExtensionInt(1) << 40)), nullptr);
}

TEST_F(ExtensionVariantTest, PointerCallFunctionsWorkOnRawValues) {
	// Constructor 0 of every type is the default one.
	const PtrConstructor make = fn<GetPtrConstructor>("variant_get_ptr_constructor")(ZVEXTENSION_VARIANT_TYPE_STRING, 0);
	ASSERT_NE(make, nullptr);
	Raw<String> text;
	make(text.bytes, nullptr);
	EXPECT_TRUE(text.value().is_empty());
	text.value() = "grown";
	const PtrDestructor destroy = fn<GetPtrDestructor>("variant_get_ptr_destructor")(ZVEXTENSION_VARIANT_TYPE_STRING);
	ASSERT_NE(destroy, nullptr);
	destroy(text.bytes);
	EXPECT_EQ(fn<GetPtrDestructor>("variant_get_ptr_destructor")(ZVEXTENSION_VARIANT_TYPE_INT), nullptr);

	const StringName y("y");
	Vector2 vector(1, 2);
	const double value = 8.0;
	fn<GetPtrSetter>("variant_get_ptr_setter")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, &y)(&vector, &value);
	EXPECT_EQ(vector.y, 8.0f);
	double read = 0;
	fn<GetPtrGetter>("variant_get_ptr_getter")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, &y)(&vector, &read);
	EXPECT_EQ(read, 8.0);

	const int64_t a = 6, b = 7;
	int64_t product = 0;
	const PtrOperatorEvaluator multiply = fn<GetPtrOperatorEvaluator>("variant_get_ptr_operator_evaluator")(ZVEXTENSION_VARIANT_OP_MULTIPLY, ZVEXTENSION_VARIANT_TYPE_INT, ZVEXTENSION_VARIANT_TYPE_INT);
	ASSERT_NE(multiply, nullptr);
	multiply(&a, &b, &product);
	EXPECT_EQ(product, 42);
	EXPECT_EQ(fn<GetPtrOperatorEvaluator>("variant_get_ptr_operator_evaluator")(ZVEXTENSION_VARIANT_OP_MULTIPLY, ZVEXTENSION_VARIANT_TYPE_STRING, ZVEXTENSION_VARIANT_TYPE_ARRAY), nullptr);

	typedef void (*IndexedGetter)(const void *, ZVExtensionInt, void *);
	typedef IndexedGetter (*GetIndexedGetter)(ZVExtensionVariantType);
	PackedInt32Array packed;
	packed.push_back(3);
	packed.push_back(4);
	int64_t element = 0;
	fn<GetIndexedGetter>("variant_get_ptr_indexed_getter")(ZVEXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY)(&packed, 1, &element);
	EXPECT_EQ(element, 4);

	typedef uint32_t (*KeyedChecker)(const void *, const void *);
	typedef KeyedChecker (*GetKeyedChecker)(ZVExtensionVariantType);
	Dictionary dictionary;
	dictionary[1] = 2;
	const Variant present(1), absent(5);
	const Variant boxed(dictionary);
	const KeyedChecker check = fn<GetKeyedChecker>("variant_get_ptr_keyed_checker")(ZVEXTENSION_VARIANT_TYPE_DICTIONARY);
	ASSERT_NE(check, nullptr);
	EXPECT_EQ(check(&dictionary, &present), 1u);
	EXPECT_EQ(check(&dictionary, &absent), 0u);
}

TEST_F(ExtensionVariantTest, ConstantValuesForUnknownNamesAndTypes) {
	const StringName missing("NO_SUCH_CONSTANT");
	Raw<Variant> value;
	fn<GetConstantValue>("variant_get_constant_value")(ZVEXTENSION_VARIANT_TYPE_VECTOR2, &missing, value.bytes);
	EXPECT_EQ(value.value(), Variant(int64_t(-1)));
	value.destroy();

	Raw<Variant> out_of_range;
	const std::string reports = capture_reports([&]() {
		fn<GetConstantValue>("variant_get_constant_value")(ZVExtensionVariantType(40), &missing, out_of_range.bytes);
	});
	EXPECT_EQ(out_of_range.value(), Variant(int64_t(0)));
	EXPECT_NE(reports.find("out of bounds"), std::string::npos) << reports;
	out_of_range.destroy();
}
