// encode_var, decode_var, decode_var_size and has_encoded_var of
// PackedByteArray, reached through the method tables as scripts reach them.

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include "tests/core/variant/bytes_call_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

// Known to the class database but not creatable from it, so the encoder
// refuses to send it in full.
class BytesVarUncreatable : public Object {
	ZVCLASS(BytesVarUncreatable, Object);
};

class PackedByteArrayVarTest : public VariantBytesTest {
protected:
	void SetUp() override {
		VariantBytesTest::SetUp();
		ClassDB::register_abstract_class<BytesVarUncreatable>();
	}
};

struct Outcome {
	Variant result;
	CE error;
	std::string stderr_text;
};

Outcome call(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Outcome outcome;
	testing::internal::CaptureStderr();
	p_base.callp(StringName(p_method), argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
	outcome.stderr_text = testing::internal::GetCapturedStderr();
	return outcome;
}

TEST_F(PackedByteArrayVarTest, RecordsCarryNamesDefaultsAndFlags) {
	struct Row {
		const char *name;
		std::vector<std::string> args;
		std::vector<Variant::Type> types;
		Variant::Type ret;
		bool is_const;
	};
	const Row rows[] = {
		{ "has_encoded_var", { "byte_offset", "allow_objects" }, { Variant::INT, Variant::BOOL }, Variant::BOOL, true },
		{ "decode_var", { "byte_offset", "allow_objects" }, { Variant::INT, Variant::BOOL }, Variant::NIL, true },
		{ "decode_var_size", { "byte_offset", "allow_objects" }, { Variant::INT, Variant::BOOL }, Variant::INT, true },
		{ "encode_var", { "byte_offset", "value", "allow_objects" }, { Variant::INT, Variant::NIL, Variant::BOOL }, Variant::INT, false },
	};
	const Variant::Type T = Variant::PACKED_BYTE_ARRAY;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		const StringName name(row.name);
		ASSERT_TRUE(Variant::has_builtin_method(T, name));
		ASSERT_EQ(Variant::get_builtin_method_argument_count(T, name), int(row.args.size()));
		for (int i = 0; i < int(row.args.size()); i++) {
			EXPECT_EQ(std::string(Variant::get_builtin_method_argument_name(T, name, i).utf8().get_data()), row.args[size_t(i)]);
			EXPECT_EQ(Variant::get_builtin_method_argument_type(T, name, i), row.types[size_t(i)]);
		}
		const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(T, name);
		ASSERT_EQ(defaults.size(), 1);
		EXPECT_TRUE(defaults[0] == Variant(false));
		EXPECT_TRUE(Variant::has_builtin_method_return_value(T, name));
		EXPECT_EQ(Variant::get_builtin_method_return_type(T, name), row.ret);
		EXPECT_EQ(Variant::is_builtin_method_const(T, name), row.is_const);
	}
}

TEST_F(PackedByteArrayVarTest, EncodeVarWritesInPlaceOnlyWhenTheValueFits) {
	// Too short for an int (8 bytes): -1, nothing written, no report.
	Variant short_array = PackedByteArray{ 9, 9, 9, 9, 9, 9, 9 };
	Outcome o = call(short_array, "encode_var", { int64_t(0), int64_t(7) });
	EXPECT_EQ(o.error.error, CE::CALL_OK);
	EXPECT_TRUE(o.result == Variant(int64_t(-1)));
	EXPECT_TRUE(short_array == Variant(PackedByteArray{ 9, 9, 9, 9, 9, 9, 9 }));
	EXPECT_EQ(o.stderr_text, "");

	// At an offset: exactly the encoding's bytes change; the array never grows.
	Variant array = PackedByteArray{ 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
	o = call(array, "encode_var", { int64_t(2), int64_t(7) });
	EXPECT_TRUE(o.result == Variant(int64_t(8)));
	EXPECT_TRUE(array == Variant(PackedByteArray{ 9, 9, 2, 0, 0, 0, 7, 0, 0, 0, 9 })) << text_of(array);

	// One byte short at the end.
	o = call(array, "encode_var", { int64_t(4), int64_t(7) });
	EXPECT_TRUE(o.result == Variant(int64_t(-1)));

	o = call(array, "encode_var", { int64_t(-1), int64_t(7) });
	EXPECT_TRUE(o.result == Variant(int64_t(-1)));
	EXPECT_TRUE(contains(o.stderr_text, "Condition \"p_offset < 0\" is true. Returning: -1")) << o.stderr_text;
	EXPECT_TRUE(contains(o.stderr_text, "func_PackedByteArray_encode_var")) << o.stderr_text;

	// A value the encoder refuses: an object in full of a class that
	// cannot be created from the class database.
	Object *plain = memnew(BytesVarUncreatable);
	PackedByteArray zeros;
	zeros.resize(64);
	Variant big = zeros;
	o = call(big, "encode_var", { int64_t(0), Variant(plain), true });
	EXPECT_TRUE(o.result == Variant(int64_t(-1)));
	EXPECT_TRUE(big == Variant(zeros));
	memdelete(plain);
}

TEST_F(PackedByteArrayVarTest, EncodeVarLeavesArraysSharingTheBufferAlone) {
	PackedByteArray original;
	original.resize(16);
	for (int i = 0; i < 16; i++) {
		original.ptrw()[i] = uint8_t(i);
	}
	Variant target = original;
	const Outcome o = call(target, "encode_var", { int64_t(0), String("ab") });
	EXPECT_TRUE(o.result == Variant(int64_t(12)));
	EXPECT_EQ(original[0], 0);
	EXPECT_EQ(original[4], 4);
	EXPECT_EQ(PackedByteArray(target)[4], 2);
}

TEST_F(PackedByteArrayVarTest, DecodeMethodsReadAtAnOffset) {
	Variant array = PackedByteArray{ 0xFF, 4, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0, 0, 0xFF };
	Outcome o = call(array, "decode_var", { int64_t(1) });
	EXPECT_EQ(o.error.error, CE::CALL_OK);
	EXPECT_TRUE(o.result == Variant(String("hi")));
	EXPECT_EQ(o.stderr_text, "");
	EXPECT_TRUE(call(array, "decode_var_size", { int64_t(1) }).result == Variant(int64_t(12)));
	EXPECT_TRUE(call(array, "has_encoded_var", { int64_t(1) }).result == Variant(true));

	// Offset 0 reads a header of tag 0xFF: every method fails quietly for
	// itself, the decoder reporting why.
	o = call(array, "decode_var", { int64_t(0) });
	EXPECT_EQ(o.result.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(o.stderr_text, "Variant::VARIANT_MAX")) << o.stderr_text;
	EXPECT_TRUE(call(array, "decode_var_size", { int64_t(0) }).result == Variant(int64_t(0)));
	EXPECT_TRUE(call(array, "has_encoded_var", { int64_t(0) }).result == Variant(false));

	// At and past the end the decoder gets no bytes.
	for (int64_t offset : { int64_t(14), int64_t(1000) }) {
		o = call(array, "has_encoded_var", { offset });
		EXPECT_TRUE(o.result == Variant(false));
		EXPECT_TRUE(contains(o.stderr_text, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA")) << o.stderr_text;
	}
}

TEST_F(PackedByteArrayVarTest, NegativeOffsetsAreReported) {
	struct Case {
		const char *method;
		Variant fallback;
		const char *condition;
	};
	const Case cases[] = {
		{ "has_encoded_var", false, "Condition \"p_offset < 0\" is true. Returning: false" },
		{ "decode_var", Variant(), "Condition \"p_offset < 0\" is true. Returning: Variant()" },
		{ "decode_var_size", int64_t(0), "Condition \"p_offset < 0\" is true. Returning: 0" },
	};
	Variant array = PackedByteArray{ 2, 0, 0, 0, 7, 0, 0, 0 };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Outcome o = call(array, c.method, { int64_t(-4) });
		EXPECT_TRUE(o.result == c.fallback) << text_of(o.result);
		EXPECT_TRUE(contains(o.stderr_text, c.condition)) << o.stderr_text;
		EXPECT_TRUE(contains(o.stderr_text, std::string("func_PackedByteArray_") + c.method)) << o.stderr_text;
	}
}

TEST_F(PackedByteArrayVarTest, ObjectsInFullNeedAllowObjects) {
	Ref<EncodedObjectAsID> source;
	source.instantiate();
	source->set_object_id(ObjectID(uint64_t(77)));

	PackedByteArray zeros;
	zeros.resize(128);
	Variant array = zeros;
	const Outcome written = call(array, "encode_var", { int64_t(0), Variant(source.ptr()), true });
	ASSERT_TRUE(written.result.get_type() == Variant::INT);
	const int64_t size = int64_t(written.result);
	ASSERT_GT(size, 12);
	// By identifier (the default) the same object takes 12 bytes.
	Variant other = zeros;
	EXPECT_TRUE(call(other, "encode_var", { int64_t(0), Variant(source.ptr()) }).result == Variant(int64_t(12)));

	Outcome refused = call(array, "decode_var", { int64_t(0) });
	EXPECT_EQ(refused.result.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(refused.stderr_text, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED")) << refused.stderr_text;
	EXPECT_TRUE(call(array, "has_encoded_var", { int64_t(0) }).result == Variant(false));
	EXPECT_TRUE(call(array, "has_encoded_var", { int64_t(0), true }).result == Variant(true));
	EXPECT_TRUE(call(array, "decode_var_size", { int64_t(0), true }).result == Variant(int64_t(size)));

	const Outcome decoded = call(array, "decode_var", { int64_t(0), true });
	Ref<EncodedObjectAsID> copy = decoded.result;
	ASSERT_TRUE(copy.is_valid()) << decoded.stderr_text;
	EXPECT_NE(copy.ptr(), source.ptr());
	EXPECT_EQ(uint64_t(copy->get_object_id()), 77u);
}

TEST_F(PackedByteArrayVarTest, PointerCallsRunTheSameBodies) {
	Variant::PtrBuiltinMethod size_method = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, StringName("decode_var_size"));
	ASSERT_NE(size_method, nullptr);
	PackedByteArray bytes{ 4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0 };
	const int64_t offset = 0;
	const bool allow = false;
	const void *args[] = { &offset, &allow };
	int64_t result = -5;
	size_method(&bytes, args, &result, 2);
	EXPECT_EQ(result, 12);

	Variant::PtrBuiltinMethod encode_method = Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, StringName("encode_var"));
	ASSERT_NE(encode_method, nullptr);
	const Variant value = true;
	const int64_t at = 4;
	const void *encode_args[] = { &at, &value, &allow };
	encode_method(&bytes, encode_args, &result, 3);
	EXPECT_EQ(result, 8);
	EXPECT_EQ(bytes[4], 1);
	EXPECT_EQ(bytes[8], 1);
}

} // namespace
