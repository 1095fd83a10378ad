// var_to_bytes, bytes_to_var and their forms with objects, called by name
// through the utility-function registry.

#include "core/variant/variant_utility.h"

#include "core/io/marshalls.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "tests/core/variant/bytes_call_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using VariantUtilityBytesTest = VariantBytesTest;

struct CallOutcome {
	Variant ret;
	Callable::CallError error;
	std::string stderr_text;
};

CallOutcome call(const char *p_name, const Variant &p_arg) {
	const Variant *args[] = { &p_arg };
	CallOutcome outcome;
	outcome.error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL; // Shows whether the call wrote it.
	testing::internal::CaptureStderr();
	Variant::call_utility_function(StringName(p_name), &outcome.ret, args, 1, outcome.error);
	outcome.stderr_text = testing::internal::GetCapturedStderr();
	return outcome;
}

TEST_F(VariantUtilityBytesTest, RegisteredWithTheirArgumentNamesAndTypes) {
	struct Row {
		const char *name;
		const char *arg;
		Variant::Type arg_type;
		Variant::Type ret;
	};
	const Row rows[] = {
		{ "var_to_bytes", "variable", Variant::NIL, Variant::PACKED_BYTE_ARRAY },
		{ "bytes_to_var", "bytes", Variant::PACKED_BYTE_ARRAY, Variant::NIL },
		{ "var_to_bytes_with_objects", "variable", Variant::NIL, Variant::PACKED_BYTE_ARRAY },
		{ "bytes_to_var_with_objects", "bytes", Variant::PACKED_BYTE_ARRAY, Variant::NIL },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		const StringName name(row.name);
		ASSERT_TRUE(Variant::has_utility_function(name));
		EXPECT_EQ(Variant::get_utility_function_category(name), Variant::UTILITY_CATEGORY_GENERAL);
		ASSERT_EQ(Variant::get_utility_function_argument_count(name), 1);
		EXPECT_EQ(std::string(Variant::get_utility_function_argument_name(name, 0).utf8().get_data()), row.arg);
		EXPECT_EQ(Variant::get_utility_function_argument_type(name, 0), row.arg_type);
		EXPECT_TRUE(Variant::has_utility_function_return_value(name));
		EXPECT_EQ(Variant::get_utility_function_return_type(name), row.ret);
	}
}

TEST_F(VariantUtilityBytesTest, ValuesSurviveTheRoundTrip) {
	Array array;
	array.push_back(int64_t(-3));
	array.push_back(String("text"));
	array.push_back(Color(0.25, 0.5, 1, 1));
	Dictionary dictionary;
	dictionary[String("pos")] = Vector3(1, 2, 3);
	dictionary[int64_t(5)] = array;

	const std::vector<Variant> values = { int64_t(1) << 40, 2.5, String("hello"), Vector2(0.5, -1), Color(1, 0, 0, 1), array, dictionary };
	for (const Variant &value : values) {
		SCOPED_TRACE(text_of(value));
		for (const char *pair : { "", "_with_objects" }) {
			const CallOutcome bytes = call((std::string("var_to_bytes") + pair).c_str(), value);
			EXPECT_EQ(bytes.error.error, Callable::CallError::CALL_OK);
			ASSERT_EQ(bytes.ret.get_type(), Variant::PACKED_BYTE_ARRAY);
			const CallOutcome back = call((std::string("bytes_to_var") + pair).c_str(), bytes.ret);
			EXPECT_EQ(back.error.error, Callable::CallError::CALL_OK);
			EXPECT_TRUE(back.ret == value) << text_of(back.ret);
		}
	}
	EXPECT_TRUE(call("var_to_bytes", int64_t(7)).ret == Variant(PackedByteArray{ 2, 0, 0, 0, 7, 0, 0, 0 }));
	// An Array of numbers converts to the byte argument.
	Array raw;
	for (int b : { 2, 0, 0, 0, 7, 0, 0, 0 }) {
		raw.push_back(int64_t(b));
	}
	EXPECT_TRUE(call("bytes_to_var", raw).ret == Variant(int64_t(7)));
}

TEST_F(VariantUtilityBytesTest, FailuresGiveEmptyResultsWithoutCallErrors) {
	CallOutcome o = call("bytes_to_var", PackedByteArray());
	EXPECT_EQ(o.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(o.ret.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(o.stderr_text, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA")) << o.stderr_text;

	// Trailing bytes after a whole value are not examined.
	o = call("bytes_to_var", PackedByteArray{ 1, 0, 0, 0, 1, 0, 0, 0, 0xFF });
	EXPECT_TRUE(o.ret == Variant(true));

	// Too deep to encode: the empty array.
	Array deep;
	for (int i = 0; i < 1100; i++) {
		Array outer;
		outer.push_back(deep);
		deep = outer;
	}
	o = call("var_to_bytes", deep);
	EXPECT_EQ(o.error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(o.ret == Variant(PackedByteArray()));
	EXPECT_TRUE(contains(o.stderr_text, "Potential infinite recursion detected. Bailing."));
}

TEST_F(VariantUtilityBytesTest, ObjectsTravelByIdentifierOrInFull) {
	Ref<EncodedObjectAsID> source;
	source.instantiate();
	source->set_object_id(ObjectID(uint64_t(99)));
	const Variant object = source.ptr();

	const PackedByteArray by_id = call("var_to_bytes", object).ret;
	ASSERT_EQ(by_id.size(), 12);
	EXPECT_EQ(decode_uint32(by_id.ptr()), 0x10018u);
	EXPECT_EQ(decode_uint64(by_id.ptr() + 4), uint64_t(source->get_instance_id()));

	const CallOutcome full = call("var_to_bytes_with_objects", object);
	const PackedByteArray full_bytes = full.ret;
	ASSERT_GT(full_bytes.size(), 12);
	EXPECT_EQ(decode_uint32(full_bytes.ptr()), 0x18u);

	// Without objects the full form is refused and reported.
	const CallOutcome refused = call("bytes_to_var", full.ret);
	EXPECT_EQ(refused.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(refused.ret.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(refused.stderr_text, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED")) << refused.stderr_text;

	const CallOutcome created = call("bytes_to_var_with_objects", full.ret);
	Ref<EncodedObjectAsID> copy = created.ret;
	ASSERT_TRUE(copy.is_valid()) << created.stderr_text;
	EXPECT_NE(copy.ptr(), source.ptr());
	EXPECT_EQ(uint64_t(copy->get_object_id()), 99u);
}

} // namespace
