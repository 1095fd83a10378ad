#include "core/variant/variant_call.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/object/method_info.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using CE = Callable::CallError;

void ensure_methods_registered() {
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	// A no-op when another suite has filled the tables already.
	Variant::_register_variant_methods();
	// min, max and bsearch of Array order through the operator table.
	static bool operators_registered = false;
	if (!operators_registered) {
		Variant::register_operator_table();
		operators_registered = true;
	}
}

// Releases the tables at exit; safe after another suite released them.
class ContainerCallEnvironment : public testing::Environment {
public:
	void TearDown() override { Variant::_unregister_variant_methods(); }
};

testing::Environment *const container_call_environment = testing::AddGlobalTestEnvironment(new ContainerCallEnvironment);

class VariantCallContainersTest : public testing::Test {
protected:
	void SetUp() override { ensure_methods_registered(); }
};

struct Outcome {
	Variant result;
	CE error;
	std::string stderr_text;
};

// Checked call by name; the result starts as p_initial so tests can see
// whether a method leaves it alone.
Outcome call(Variant &p_base, const char *p_method, std::vector<Variant> p_args = {}, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Outcome outcome;
	outcome.result = p_initial;
	testing::internal::CaptureStderr();
	p_base.callp(StringName(p_method), argptrs.data(), int(argptrs.size()), outcome.result, outcome.error);
	outcome.stderr_text = testing::internal::GetCapturedStderr();
	return outcome;
}

Variant call_ok(Variant &p_base, const char *p_method, std::vector<Variant> p_args = {}) {
	Outcome outcome = call(p_base, p_method, std::move(p_args));
	EXPECT_EQ(outcome.error.error, CE::CALL_OK) << p_method;
	EXPECT_EQ(outcome.stderr_text, "") << p_method;
	return outcome.result;
}

// The validated form: arguments of the exact types, result already of the
// return type.
Variant call_validated(Variant &p_base, const char *p_method, std::vector<Variant> p_args, const Variant &p_typed_result) {
	Variant::ValidatedBuiltinMethod method = Variant::get_validated_builtin_method(p_base.get_type(), StringName(p_method));
	EXPECT_NE(method, nullptr) << p_method;
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Variant result = p_typed_result;
	if (method != nullptr) {
		method(&p_base, argptrs.data(), int(argptrs.size()), &result);
	}
	return result;
}

Variant::PtrBuiltinMethod ptr_method(Variant::Type p_type, const char *p_method) {
	Variant::PtrBuiltinMethod method = Variant::get_ptr_builtin_method(p_type, StringName(p_method));
	EXPECT_NE(method, nullptr) << p_method;
	return method;
}

std::string str(const Variant &p_value) {
	return p_value.stringify().utf8().get_data();
}

bool as_bool(const Variant &p_value) {
	return p_value.booleanize();
}

bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

PackedByteArray bytes(std::initializer_list<int> p_values) {
	PackedByteArray result;
	for (int v : p_values) {
		result.push_back(uint8_t(v));
	}
	return result;
}

std::vector<int> bytes_of(const Variant &p_value) {
	const PackedByteArray array = p_value;
	std::vector<int> result;
	for (int64_t i = 0; i < array.size(); i++) {
		result.push_back(array[i]);
	}
	return result;
}

// ---------------------------------------------------------------------------
// Registration tables

constexpr Variant::Type ANY = Variant::NIL;
// Placeholders in the packed table for the element and the array type.
constexpr int ELEM = -1;
constexpr int SELF = -2;

struct MethodRow {
	const char *name;
	std::vector<const char *> args;
	std::vector<int> arg_types;
	std::vector<Variant> defaults;
	bool has_return;
	int return_type;
	bool is_const;
};

void check_rows(Variant::Type p_type, const std::vector<MethodRow> &p_rows, Variant::Type p_elem) {
	SCOPED_TRACE(Variant::get_type_name(p_type).utf8().get_data());
	auto resolve = [&](int p_t) { return p_t == ELEM ? p_elem : (p_t == SELF ? p_type : Variant::Type(p_t)); };

	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	ASSERT_EQ(int(names.size()), int(p_rows.size()));
	EXPECT_EQ(Variant::get_builtin_method_count(p_type), int(p_rows.size()));
	int i = 0;
	for (const StringName &name : names) {
		const MethodRow &row = p_rows[size_t(i++)];
		SCOPED_TRACE(row.name);
		ASSERT_EQ(String(name), String(row.name));
		EXPECT_EQ(Variant::get_builtin_method_argument_count(p_type, name), int(row.args.size()));
		for (size_t a = 0; a < row.args.size(); a++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_name(p_type, name, int(a)), String(row.args[a]));
			EXPECT_EQ(Variant::get_builtin_method_argument_type(p_type, name, int(a)), resolve(row.arg_types[a]));
		}
		const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(p_type, name);
		ASSERT_EQ(size_t(defaults.size()), row.defaults.size());
		for (size_t d = 0; d < row.defaults.size(); d++) {
			EXPECT_EQ(defaults[int64_t(d)].get_type(), row.defaults[d].get_type());
			EXPECT_EQ(defaults[int64_t(d)].stringify(), row.defaults[d].stringify());
		}
		EXPECT_EQ(Variant::has_builtin_method_return_value(p_type, name), row.has_return);
		if (row.has_return) {
			EXPECT_EQ(Variant::get_builtin_method_return_type(p_type, name), resolve(row.return_type));
		}
		EXPECT_EQ(Variant::is_builtin_method_const(p_type, name), row.is_const);
		EXPECT_FALSE(Variant::is_builtin_method_static(p_type, name));
		EXPECT_FALSE(Variant::is_builtin_method_vararg(p_type, name));
	}
}

constexpr int I = Variant::INT;
constexpr int F = Variant::FLOAT;
constexpr int B = Variant::BOOL;
constexpr int A = Variant::ARRAY;
constexpr int C = Variant::CALLABLE;
constexpr int N = ANY;
const bool RET = true;
const bool NO_RET = false;

TEST_F(VariantCallContainersTest, ArrayTableMatchesTheFixedOrder) {
	const std::vector<MethodRow> rows = {
		{ "size", {}, {}, {}, RET, I, true },
		{ "is_empty", {}, {}, {}, RET, B, true },
		{ "clear", {}, {}, {}, NO_RET, N, false },
		{ "hash", {}, {}, {}, RET, I, true },
		{ "assign", { "array" }, { A }, {}, NO_RET, N, false },
		{ "get", { "index" }, { I }, {}, RET, N, true },
		{ "set", { "index", "value" }, { I, N }, {}, NO_RET, N, false },
		{ "push_back", { "value" }, { N }, {}, NO_RET, N, false },
		{ "push_front", { "value" }, { N }, {}, NO_RET, N, false },
		{ "append", { "value" }, { N }, {}, NO_RET, N, false },
		{ "append_array", { "array" }, { A }, {}, NO_RET, N, false },
		{ "resize", { "size" }, { I }, {}, RET, I, false },
		{ "insert", { "position", "value" }, { I, N }, {}, RET, I, false },
		{ "remove_at", { "position" }, { I }, {}, NO_RET, N, false },
		{ "fill", { "value" }, { N }, {}, NO_RET, N, false },
		{ "erase", { "value" }, { N }, {}, NO_RET, N, false },
		{ "front", {}, {}, {}, RET, N, true },
		{ "back", {}, {}, {}, RET, N, true },
		{ "pick_random", {}, {}, {}, RET, N, true },
		{ "find", { "what", "from" }, { N, I }, { int64_t(0) }, RET, I, true },
		{ "find_custom", { "method", "from" }, { C, I }, { int64_t(0) }, RET, I, true },
		{ "rfind", { "what", "from" }, { N, I }, { int64_t(-1) }, RET, I, true },
		{ "rfind_custom", { "method", "from" }, { C, I }, { int64_t(-1) }, RET, I, true },
		{ "count", { "value" }, { N }, {}, RET, I, true },
		{ "has", { "value" }, { N }, {}, RET, B, true },
		{ "pop_back", {}, {}, {}, RET, N, false },
		{ "pop_front", {}, {}, {}, RET, N, false },
		{ "pop_at", { "position" }, { I }, {}, RET, N, false },
		{ "sort", {}, {}, {}, NO_RET, N, false },
		{ "sort_custom", { "func" }, { C }, {}, NO_RET, N, false },
		{ "shuffle", {}, {}, {}, NO_RET, N, false },
		{ "bsearch", { "value", "before" }, { N, B }, { true }, RET, I, true },
		{ "bsearch_custom", { "value", "func", "before" }, { N, C, B }, { true }, RET, I, true },
		{ "reverse", {}, {}, {}, NO_RET, N, false },
		{ "duplicate", { "deep" }, { B }, { false }, RET, A, true },
		{ "duplicate_deep", { "deep_subresources_mode" }, { I }, { int64_t(1) }, RET, A, true },
		{ "slice", { "begin", "end", "step", "deep" }, { I, I, I, B }, { int64_t(2147483647), int64_t(1), false }, RET, A, true },
		{ "filter", { "method" }, { C }, {}, RET, A, true },
		{ "map", { "method" }, { C }, {}, RET, A, true },
		{ "reduce", { "method", "accum" }, { C, N }, { Variant() }, RET, N, true },
		{ "any", { "method" }, { C }, {}, RET, B, true },
		{ "all", { "method" }, { C }, {}, RET, B, true },
		{ "max", {}, {}, {}, RET, N, true },
		{ "min", {}, {}, {}, RET, N, true },
		{ "is_typed", {}, {}, {}, RET, B, true },
		{ "is_same_typed", { "array" }, { A }, {}, RET, B, true },
		{ "get_typed_builtin", {}, {}, {}, RET, I, true },
		{ "get_typed_class_name", {}, {}, {}, RET, Variant::STRING_NAME, true },
		{ "get_typed_script", {}, {}, {}, RET, N, true },
		{ "make_read_only", {}, {}, {}, NO_RET, N, false },
		{ "is_read_only", {}, {}, {}, RET, B, true },
	};
	check_rows(Variant::ARRAY, rows, Variant::NIL);
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::ARRAY, "duplicate").is_empty());
}

std::vector<MethodRow> packed_common_rows(bool p_with_bytes) {
	std::vector<MethodRow> rows = {
		{ "get", { "index" }, { I }, {}, RET, ELEM, true },
		{ "set", { "index", "value" }, { I, ELEM }, {}, NO_RET, N, false },
		{ "size", {}, {}, {}, RET, I, true },
		{ "is_empty", {}, {}, {}, RET, B, true },
		{ "push_back", { "value" }, { ELEM }, {}, RET, B, false },
		{ "append", { "value" }, { ELEM }, {}, RET, B, false },
		{ "append_array", { "array" }, { SELF }, {}, NO_RET, N, false },
		{ "remove_at", { "index" }, { I }, {}, NO_RET, N, false },
		{ "insert", { "at_index", "value" }, { I, ELEM }, {}, RET, I, false },
		{ "fill", { "value" }, { ELEM }, {}, NO_RET, N, false },
		{ "resize", { "new_size" }, { I }, {}, RET, I, false },
		{ "clear", {}, {}, {}, NO_RET, N, false },
		{ "has", { "value" }, { ELEM }, {}, RET, B, true },
		{ "reverse", {}, {}, {}, NO_RET, N, false },
		{ "slice", { "begin", "end" }, { I, I }, { int64_t(2147483647) }, RET, SELF, true },
	};
	if (p_with_bytes) {
		rows.push_back({ "to_byte_array", {}, {}, {}, RET, Variant::PACKED_BYTE_ARRAY, true });
	}
	const std::vector<MethodRow> tail = {
		{ "sort", {}, {}, {}, NO_RET, N, false },
		{ "bsearch", { "value", "before" }, { ELEM, B }, { true }, RET, I, true },
		{ "duplicate", {}, {}, {}, RET, SELF, true },
		{ "find", { "value", "from" }, { ELEM, I }, { int64_t(0) }, RET, I, true },
		{ "rfind", { "value", "from" }, { ELEM, I }, { int64_t(-1) }, RET, I, true },
		{ "count", { "value" }, { ELEM }, {}, RET, I, true },
		{ "erase", { "value" }, { ELEM }, {}, RET, B, false },
	};
	rows.insert(rows.end(), tail.begin(), tail.end());
	return rows;
}

TEST_F(VariantCallContainersTest, PackedTablesMatchTheFixedOrder) {
	const struct {
		Variant::Type type;
		Variant::Type elem;
	} types[] = {
		{ Variant::PACKED_INT32_ARRAY, Variant::INT },
		{ Variant::PACKED_INT64_ARRAY, Variant::INT },
		{ Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT },
		{ Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT },
		{ Variant::PACKED_STRING_ARRAY, Variant::STRING },
		{ Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2 },
		{ Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3 },
		{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR },
		{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4 },
	};
	for (const auto &t : types) {
		check_rows(t.type, packed_common_rows(true), t.elem);
	}
}

TEST_F(VariantCallContainersTest, PackedByteArrayTableAddsItsCodecs) {
	std::vector<MethodRow> rows = packed_common_rows(false);
	const int S = Variant::STRING;
	const std::vector<MethodRow> own = {
		{ "get_string_from_ascii", {}, {}, {}, RET, S, true },
		{ "get_string_from_utf8", {}, {}, {}, RET, S, true },
		{ "get_string_from_utf16", {}, {}, {}, RET, S, true },
		{ "get_string_from_utf32", {}, {}, {}, RET, S, true },
		{ "get_string_from_wchar", {}, {}, {}, RET, S, true },
		{ "get_string_from_multibyte_char", { "encoding" }, { S }, { String() }, RET, S, true },
		{ "hex_encode", {}, {}, {}, RET, S, true },
		{ "compress", { "compression_mode" }, { I }, { int64_t(0) }, RET, Variant::PACKED_BYTE_ARRAY, true },
		{ "decompress", { "buffer_size", "compression_mode" }, { I, I }, { int64_t(0) }, RET, Variant::PACKED_BYTE_ARRAY, true },
		{ "decompress_dynamic", { "max_output_size", "compression_mode" }, { I, I }, { int64_t(0) }, RET, Variant::PACKED_BYTE_ARRAY, true },
		{ "decode_u8", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_s8", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_u16", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_s16", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_u32", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_s32", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_u64", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_s64", { "byte_offset" }, { I }, {}, RET, I, true },
		{ "decode_half", { "byte_offset" }, { I }, {}, RET, F, true },
		{ "decode_float", { "byte_offset" }, { I }, {}, RET, F, true },
		{ "decode_double", { "byte_offset" }, { I }, {}, RET, F, true },
		{ "has_encoded_var", { "byte_offset", "allow_objects" }, { I, Variant::BOOL }, { false }, RET, Variant::BOOL, true },
		{ "decode_var", { "byte_offset", "allow_objects" }, { I, Variant::BOOL }, { false }, RET, ANY, true },
		{ "decode_var_size", { "byte_offset", "allow_objects" }, { I, Variant::BOOL }, { false }, RET, I, true },
		{ "to_int32_array", {}, {}, {}, RET, Variant::PACKED_INT32_ARRAY, true },
		{ "to_int64_array", {}, {}, {}, RET, Variant::PACKED_INT64_ARRAY, true },
		{ "to_float32_array", {}, {}, {}, RET, Variant::PACKED_FLOAT32_ARRAY, true },
		{ "to_float64_array", {}, {}, {}, RET, Variant::PACKED_FLOAT64_ARRAY, true },
		{ "to_vector2_array", {}, {}, {}, RET, Variant::PACKED_VECTOR2_ARRAY, true },
		{ "to_vector3_array", {}, {}, {}, RET, Variant::PACKED_VECTOR3_ARRAY, true },
		{ "to_vector4_array", {}, {}, {}, RET, Variant::PACKED_VECTOR4_ARRAY, true },
		{ "to_color_array", {}, {}, {}, RET, Variant::PACKED_COLOR_ARRAY, true },
		{ "bswap16", { "offset", "count" }, { I, I }, { int64_t(0), int64_t(-1) }, NO_RET, N, false },
		{ "bswap32", { "offset", "count" }, { I, I }, { int64_t(0), int64_t(-1) }, NO_RET, N, false },
		{ "bswap64", { "offset", "count" }, { I, I }, { int64_t(0), int64_t(-1) }, NO_RET, N, false },
		{ "encode_u8", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_s8", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_u16", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_s16", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_u32", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_s32", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_u64", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_s64", { "byte_offset", "value" }, { I, I }, {}, NO_RET, N, false },
		{ "encode_half", { "byte_offset", "value" }, { I, F }, {}, NO_RET, N, false },
		{ "encode_float", { "byte_offset", "value" }, { I, F }, {}, NO_RET, N, false },
		{ "encode_double", { "byte_offset", "value" }, { I, F }, {}, NO_RET, N, false },
		{ "encode_var", { "byte_offset", "value", "allow_objects" }, { I, ANY, Variant::BOOL }, { false }, RET, I, false },
	};
	rows.insert(rows.end(), own.begin(), own.end());
	check_rows(Variant::PACKED_BYTE_ARRAY, rows, Variant::INT);
}

// The older duplicate and bsearch differ only in the const flag, so their
// hashes differ and a lookup by the old hash finds the old record.
TEST_F(VariantCallContainersTest, PackedArraysKeepOlderDuplicateAndBsearch) {
	for (int t = Variant::PACKED_BYTE_ARRAY; t <= Variant::PACKED_VECTOR4_ARRAY; t++) {
		const Variant::Type type = Variant::Type(t);
		SCOPED_TRACE(t);
		for (const char *name : { "duplicate", "bsearch" }) {
			const Vector<uint32_t> old_hashes = Variant::get_builtin_method_compatibility_hashes(type, name);
			ASSERT_EQ(old_hashes.size(), 1);
			const uint32_t current = Variant::get_builtin_method_hash(type, name);
			EXPECT_NE(old_hashes[0], current);
			Variant::PtrBuiltinMethod old_method = Variant::get_ptr_builtin_method_with_compatibility(type, name, old_hashes[0]);
			EXPECT_NE(old_method, nullptr);
			EXPECT_NE(old_method, Variant::get_ptr_builtin_method(type, name));
		}
		EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(type, "find").is_empty());
	}
	// The old bsearch answers like the current one.
	PackedInt32Array values = { 1, 2, 2, 3 };
	const uint32_t old_hash = Variant::get_builtin_method_compatibility_hashes(Variant::PACKED_INT32_ARRAY, "bsearch")[0];
	Variant::PtrBuiltinMethod old_bsearch = Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_INT32_ARRAY, "bsearch", old_hash);
	ASSERT_NE(old_bsearch, nullptr);
	const int64_t value = 2;
	const bool before = false;
	const void *args[] = { &value, &before };
	int64_t result = -7;
	old_bsearch(&values, args, &result, 2);
	EXPECT_EQ(result, 3);
}

// ---------------------------------------------------------------------------
// Array

TEST_F(VariantCallContainersTest, ArrayGetAndSetNeverCountFromTheEnd) {
	Variant array = Array{ 10, 20, 30 };
	EXPECT_EQ(int64_t(call_ok(array, "get", { 2 })), 30);

	const struct {
		const char *method;
		std::vector<Variant> args;
		const char *report;
	} cases[] = {
		{ "get", { -1 }, "Index p_index = -1 is out of bounds (p_instance->size() = 3)." },
		{ "get", { 3 }, "Index p_index = 3 is out of bounds (p_instance->size() = 3)." },
		{ "get", { int64_t(1) << 40 }, "Index p_index = 1099511627776 is out of bounds (p_instance->size() = 3)." },
		{ "set", { -1, 99 }, "Index p_index = -1 is out of bounds (p_instance->size() = 3)." },
		{ "set", { 3, 99 }, "Index p_index = 3 is out of bounds (p_instance->size() = 3)." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.report);
		// set keeps whatever the result held; get gives null.
		Outcome outcome = call(array, c.method, c.args, Variant("untouched"));
		EXPECT_EQ(outcome.error.error, CE::CALL_OK);
		EXPECT_TRUE(contains(outcome.stderr_text, c.report)) << outcome.stderr_text;
		EXPECT_TRUE(contains(outcome.stderr_text, std::string("func_Array_") + c.method)) << outcome.stderr_text;
		if (std::string(c.method) == "get") {
			EXPECT_EQ(outcome.result.get_type(), Variant::NIL);
		} else {
			EXPECT_EQ(String(outcome.result), String("untouched"));
		}
	}
	EXPECT_EQ(String(array.stringify()), String("[10, 20, 30]"));

	Outcome set_ok = call(array, "set", { 1, 21 }, Variant("untouched"));
	EXPECT_EQ(String(set_ok.result), String("untouched"));
	EXPECT_EQ(String(array.stringify()), String("[10, 21, 30]"));
	// pop_at, unlike get, counts -1 from the end.
	EXPECT_EQ(int64_t(call_ok(array, "pop_at", { -1 })), 30);
}

TEST_F(VariantCallContainersTest, ArrayDefaultsReachTheOperations) {
	Variant array = Array{ 1, 2, 1, 2 };
	Variant sorted = Array{ 1, 2, 2, 3 };
	EXPECT_EQ(int64_t(call_ok(sorted, "bsearch", { 2 })), 1);
	EXPECT_EQ(int64_t(call_ok(sorted, "bsearch", { 2, false })), 3);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		const char *expected;
	};
	const Case cases[] = {
		{ "find", { 2 }, "1" },
		{ "rfind", { 2 }, "3" },
		{ "find", { 5 }, "-1" },
		{ "slice", { 1 }, "[2, 1, 2]" },
		{ "slice", { 0, 4, 2 }, "[1, 1]" },
		{ "duplicate", {}, "[1, 2, 1, 2]" },
		{ "duplicate_deep", {}, "[1, 2, 1, 2]" },
		{ "count", { 1 }, "2" },
		{ "has", { 3 }, "false" },
		{ "size", {}, "4" },
		{ "front", {}, "1" },
		{ "back", {}, "2" },
		{ "max", {}, "2" },
		{ "min", {}, "1" },
		{ "is_typed", {}, "false" },
		{ "get_typed_builtin", {}, "0" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		EXPECT_EQ(str(call_ok(array, c.method, c.args)), c.expected);
	}
	EXPECT_EQ(call_ok(array, "get_typed_class_name").get_type(), Variant::STRING_NAME);
	EXPECT_GE(int64_t(call_ok(array, "hash")), 0);
}

TEST_F(VariantCallContainersTest, ArrayMinAndMaxWithoutAnOrderGiveNull) {
	const struct {
		Array values;
		const char *min;
		const char *max;
	} cases[] = {
		{ Array{ 3, 1, 2 }, "1", "3" },
		{ Array(), "<null>", "<null>" },
		{ Array{ 1, "text" }, "<null>", "<null>" },
	};
	for (const auto &c : cases) {
		Variant array = c.values;
		EXPECT_EQ(str(call_ok(array, "min")), c.min);
		EXPECT_EQ(str(call_ok(array, "max")), c.max);
	}
}

TEST_F(VariantCallContainersTest, ArrayChangingMethodsAndArgumentErrors) {
	Variant array = Array{ 1, 2 };
	// Methods without a result leave NIL in the result.
	EXPECT_EQ(call(array, "append", { 3 }, Variant(5)).result.get_type(), Variant::NIL);
	EXPECT_EQ(call(array, "push_back", { 3 }, Variant(5)).result.get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(call_ok(array, "insert", { 0, 0 })), int64_t(OK));
	EXPECT_EQ(String(array.stringify()), String("[0, 1, 2, 3, 3]"));
	EXPECT_EQ(int64_t(call_ok(array, "pop_back")), 3);
	EXPECT_EQ(int64_t(call_ok(array, "pop_front")), 0);

	const Variant constant = array;
	Variant result;
	CE error;
	constant.call_const("pop_back", nullptr, 0, result, error);
	EXPECT_EQ(error.error, CE::CALL_ERROR_METHOD_NOT_CONST);

	Outcome wrong = call(array, "resize", { "x" });
	EXPECT_EQ(wrong.error.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(wrong.error.argument, 0);
	EXPECT_EQ(wrong.error.expected, int(Variant::INT));
	EXPECT_EQ(call(array, "slice", {}).error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(call(array, "size", { 1 }).error.error, CE::CALL_ERROR_TOO_MANY_ARGUMENTS);
}

TEST_F(VariantCallContainersTest, ArrayValidatedAndPointerCalls) {
	Variant array = Array{ 5, 6, 7 };
	EXPECT_EQ(int64_t(call_validated(array, "find", { 7, 0 }, Variant(int64_t(0)))), 2);
	EXPECT_EQ(int64_t(call_validated(array, "get", { 1 }, Variant())), 6);
	Variant sliced = call_validated(array, "slice", { 1, 2147483647, 1, false }, Variant(Array()));
	EXPECT_EQ(String(sliced.stringify()), String("[6, 7]"));

	Array native = { 5, 6, 7 };
	const int64_t index = -1;
	Variant got = Variant("before");
	const void *get_args[] = { &index };
	testing::internal::CaptureStderr();
	ptr_method(Variant::ARRAY, "get")(&native, get_args, &got, 1);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_EQ(got.get_type(), Variant::NIL);
	EXPECT_TRUE(contains(report, "func_Array_get")) << report;

	int64_t size = -1;
	ptr_method(Variant::ARRAY, "size")(&native, nullptr, &size, 0);
	EXPECT_EQ(size, 3);
}

// ---------------------------------------------------------------------------
// Packed arrays

TEST_F(VariantCallContainersTest, PackedGetOutOfRangeGivesTheFallback) {
	const struct {
		Variant base;
		const char *function;
		const char *fallback;
	} cases[] = {
		{ PackedByteArray{ 1, 2, 3 }, "func_PackedByteArray_get", "0" },
		{ PackedInt32Array{ 1, 2, 3 }, "func_PackedInt32Array_get", "0" },
		{ PackedFloat64Array{ 1, 2, 3 }, "func_PackedFloat64Array_get", "0.0" },
		{ PackedStringArray{ "a", "b", "c" }, "func_PackedStringArray_get", "" },
		{ PackedColorArray{ Color(1, 1, 1), Color(1, 1, 1), Color(1, 1, 1) }, "func_PackedColorArray_get", "(0.0, 0.0, 0.0, 1.0)" },
		{ PackedVector4Array{ Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1) }, "func_PackedVector4Array_get", "(0.0, 0.0, 0.0, 0.0)" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.function);
		Variant base = c.base;
		for (int64_t index : { int64_t(-1), int64_t(3) }) {
			Outcome outcome = call(base, "get", { index });
			EXPECT_EQ(outcome.error.error, CE::CALL_OK);
			EXPECT_TRUE(contains(outcome.stderr_text, "Index p_index = " + std::to_string(index) + " is out of bounds (p_instance->size() = 3).")) << outcome.stderr_text;
			EXPECT_TRUE(contains(outcome.stderr_text, c.function)) << outcome.stderr_text;
			EXPECT_TRUE(contains(outcome.stderr_text, "core/variant/variant_call.cpp")) << outcome.stderr_text;
			EXPECT_EQ(String(outcome.result), String(c.fallback));
		}
	}
}

TEST_F(VariantCallContainersTest, PackedSetChecksBoundsAndNarrows) {
	Variant ints = PackedInt32Array{ 7, 8, 9 };
	Outcome bad = call(ints, "set", { 3, 1 }, Variant("kept"));
	EXPECT_TRUE(contains(bad.stderr_text, "func_PackedInt32Array_set")) << bad.stderr_text;
	EXPECT_TRUE(contains(bad.stderr_text, "Index p_index = 3 is out of bounds (p_instance->size() = 3).")) << bad.stderr_text;
	EXPECT_EQ(String(bad.result), String("kept"));
	EXPECT_EQ(call(ints, "set", { -1, 1 }).stderr_text.empty(), false);
	EXPECT_EQ(String(ints.stringify()), String("[7, 8, 9]"));

	const struct {
		Variant base;
		const char *method;
		Variant value;
		const char *stored;
	} cases[] = {
		{ PackedByteArray{ 0 }, "set", int64_t(256), "[0]" },
		{ PackedByteArray{ 0 }, "set", int64_t(-1), "[255]" },
		{ PackedByteArray{}, "push_back", int64_t(300), "[44]" },
		{ PackedInt32Array{ 0 }, "set", (int64_t(1) << 32) + 1, "[1]" },
		{ PackedInt32Array{}, "push_back", int64_t(4294967301), "[5]" },
		{ PackedInt32Array{}, "append", int64_t(2147483648), "[-2147483648]" },
		{ PackedInt64Array{}, "push_back", INT64_MIN, "[-9223372036854775808]" },
	};
	for (const auto &c : cases) {
		Variant base = c.base;
		const bool is_set = std::string(c.method) == "set";
		Outcome outcome = is_set ? call(base, "set", { 0, c.value }) : call(base, c.method, { c.value });
		EXPECT_EQ(outcome.error.error, CE::CALL_OK);
		if (!is_set) {
			// false: the element was appended.
			EXPECT_EQ(outcome.result.get_type(), Variant::BOOL);
			EXPECT_FALSE(as_bool(outcome.result));
		}
		EXPECT_EQ(String(base.stringify()), String(c.stored)) << c.method;
	}

	// Stored at single precision, and compared at single precision too.
	Variant floats = PackedFloat32Array{ 0.0f };
	call_ok(floats, "set", { 0, 0.1 });
	EXPECT_NE(double(call_ok(floats, "get", { 0 })), 0.1);
	EXPECT_EQ(double(call_ok(floats, "get", { 0 })), double(0.1f));
	EXPECT_EQ(int64_t(call_ok(floats, "find", { 0.1 })), 0);
}

TEST_F(VariantCallContainersTest, PackedSearchingFollowsExactEquality) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	Variant doubles = PackedFloat64Array{ 0.0, nan, 2.0 };
	EXPECT_EQ(int64_t(call_ok(doubles, "find", { nan })), -1);
	EXPECT_EQ(int64_t(call_ok(doubles, "count", { nan })), 0);
	EXPECT_TRUE(as_bool(call_ok(doubles, "has", { -0.0 })));
	EXPECT_FALSE(as_bool(call_ok(doubles, "erase", { nan })));

	Variant bytes_value = PackedByteArray{ 255, 44, 255 };
	EXPECT_TRUE(as_bool(call_ok(bytes_value, "has", { 300 })));
	EXPECT_EQ(int64_t(call_ok(bytes_value, "count", { -1 })), 2);

	Variant ints = PackedInt32Array{ 4, 5, 4, 6 };
	struct Case {
		const char *method;
		std::vector<Variant> args;
		int64_t expected;
	};
	const Case cases[] = {
		{ "find", { 4 }, 0 },
		{ "find", { 4, 1 }, 2 },
		{ "find", { 6, -1 }, 3 },
		{ "find", { 4, -5 }, -1 },
		{ "find", { 4, 4 }, -1 },
		{ "rfind", { 4 }, 2 },
		{ "rfind", { 4, 1 }, 0 },
		{ "rfind", { 4, 4 }, -1 },
		{ "count", { 4 }, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.expected));
		EXPECT_EQ(int64_t(call_ok(ints, c.method, c.args)), c.expected);
	}
	EXPECT_TRUE(as_bool(call_ok(ints, "erase", { 4 })));
	EXPECT_EQ(String(ints.stringify()), String("[5, 4, 6]"));

	Variant sorted = PackedInt32Array{ 1, 2, 2, 3 };
	const struct {
		int value;
		std::vector<Variant> extra;
		int64_t expected;
	} searches[] = {
		{ 2, {}, 1 },
		{ 2, { false }, 3 },
		{ 0, {}, 0 },
		{ 4, {}, 4 },
	};
	for (const auto &s : searches) {
		std::vector<Variant> args = { s.value };
		args.insert(args.end(), s.extra.begin(), s.extra.end());
		EXPECT_EQ(int64_t(call_ok(sorted, "bsearch", args)), s.expected);
	}
	Variant empty = PackedInt32Array();
	EXPECT_EQ(int64_t(call_ok(empty, "bsearch", { 1 })), 0);
	EXPECT_EQ(int64_t(call_ok(empty, "find", { 1 })), -1);
}

TEST_F(VariantCallContainersTest, PackedSliceClampsAndReportsCrossedBounds) {
	Variant letters = PackedStringArray{ "a", "b", "c", "d" };
	const struct {
		std::vector<Variant> args;
		const char *expected;
		bool reports;
	} cases[] = {
		{ { 1, -1 }, "[\"b\", \"c\"]", false },
		{ { -100, 2 }, "[\"a\", \"b\"]", false },
		{ { -1 }, "[\"d\"]", false },
		{ { 1 }, "[\"b\", \"c\", \"d\"]", false },
		{ { 0, 0 }, "[]", false },
		{ { 3, 1 }, "[]", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.expected);
		Outcome outcome = call(letters, "slice", c.args);
		EXPECT_EQ(outcome.result.get_type(), Variant::PACKED_STRING_ARRAY);
		EXPECT_EQ(String(outcome.result.stringify()), String(c.expected));
		EXPECT_EQ(contains(outcome.stderr_text, "Condition \"begin > end\" is true. Returning: result"), c.reports) << outcome.stderr_text;
	}
	Variant empty = PackedStringArray();
	EXPECT_EQ(String(call_ok(empty, "slice", { 3, 1 }).stringify()), String("[]"));
}

TEST_F(VariantCallContainersTest, PackedGrowingAndShrinking) {
	Variant ints = PackedInt64Array{ 1, 2 };
	EXPECT_EQ(int64_t(call_ok(ints, "insert", { 2, 3 })), int64_t(OK));
	Outcome past = call(ints, "insert", { 4, 9 });
	EXPECT_EQ(int64_t(past.result), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_FALSE(past.stderr_text.empty());
	Outcome negative = call(ints, "resize", { -1 });
	EXPECT_EQ(int64_t(negative.result), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_TRUE(contains(negative.stderr_text, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER")) << negative.stderr_text;
	EXPECT_EQ(String(ints.stringify()), String("[1, 2, 3]"));

	Outcome removed = call(ints, "remove_at", { 5 }, Variant(1));
	EXPECT_FALSE(removed.stderr_text.empty());
	EXPECT_EQ(removed.result.get_type(), Variant::NIL);
	call_ok(ints, "append_array", { ints });
	EXPECT_EQ(String(ints.stringify()), String("[1, 2, 3, 1, 2, 3]"));
	call_ok(ints, "reverse");
	call_ok(ints, "remove_at", { 0 });
	EXPECT_EQ(String(ints.stringify()), String("[2, 1, 3, 2, 1]"));
	call_ok(ints, "sort");
	EXPECT_EQ(String(ints.stringify()), String("[1, 1, 2, 2, 3]"));
	call_ok(ints, "fill", { 7 });
	EXPECT_EQ(String(ints.stringify()), String("[7, 7, 7, 7, 7]"));
	call_ok(ints, "clear");
	EXPECT_TRUE(as_bool(call_ok(ints, "is_empty")));

	// New colours are opaque black, new vectors zero.
	Variant colors = PackedColorArray();
	EXPECT_EQ(int64_t(call_ok(colors, "resize", { 2 })), int64_t(OK));
	EXPECT_EQ(String(colors.stringify()), String("[(0.0, 0.0, 0.0, 1.0), (0.0, 0.0, 0.0, 1.0)]"));
	Variant vectors = PackedVector4Array();
	call_ok(vectors, "resize", { 1 });
	EXPECT_EQ(String(vectors.stringify()), String("[(0.0, 0.0, 0.0, 0.0)]"));
}

TEST_F(VariantCallContainersTest, PackedDuplicateIsIndependent) {
	Variant original = PackedVector2Array{ Vector2(1, 2), Vector2(3, 4) };
	Variant copy = call_ok(original, "duplicate");
	call_ok(copy, "set", { 0, Vector2(9, 9) });
	call_ok(copy, "sort");
	EXPECT_EQ(String(original.stringify()), String("[(1.0, 2.0), (3.0, 4.0)]"));
	EXPECT_EQ(String(copy.stringify()), String("[(3.0, 4.0), (9.0, 9.0)]"));
}

TEST_F(VariantCallContainersTest, PackedToByteArrayIsTheLittleEndianImage) {
	const struct {
		Variant base;
		std::vector<int> expected;
	} cases[] = {
		{ PackedInt32Array{ 1, -2 }, { 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF } },
		{ PackedFloat32Array{ 1.0f }, { 0, 0, 0x80, 0x3F } },
		{ PackedStringArray{ "ab", "", String(U"\u00E9") }, { 'a', 'b', 0, 0, 0xC3, 0xA9, 0 } },
		{ PackedVector2Array{ Vector2(1, 0) }, { 0, 0, 0x80, 0x3F, 0, 0, 0, 0 } },
		{ PackedColorArray{}, {} },
	};
	for (const auto &c : cases) {
		Variant base = c.base;
		Variant result = call_ok(base, "to_byte_array");
		EXPECT_EQ(result.get_type(), Variant::PACKED_BYTE_ARRAY);
		EXPECT_EQ(bytes_of(result), c.expected) << String(base.stringify()).utf8().get_data();
	}
}

TEST_F(VariantCallContainersTest, PackedValidatedAndPointerCalls) {
	Variant ints = PackedInt32Array{ 3, 1, 2 };
	EXPECT_EQ(int64_t(call_validated(ints, "get", { 0 }, Variant(int64_t(0)))), 3);
	EXPECT_EQ(int64_t(call_validated(ints, "count", { 1 }, Variant(int64_t(0)))), 1);
	Variant sliced = call_validated(ints, "slice", { 1, 2147483647 }, Variant(PackedInt32Array{ 9 }));
	EXPECT_EQ(String(sliced.stringify()), String("[1, 2]"));
	call_validated(ints, "push_back", { int64_t(4294967301) }, Variant(true));
	EXPECT_EQ(String(ints.stringify()), String("[3, 1, 2, 5]"));

	PackedColorArray colors = { Color(1, 0, 0) };
	const int64_t index = 1;
	Color got(1, 1, 1, 0);
	const void *args[] = { &index };
	testing::internal::CaptureStderr();
	ptr_method(Variant::PACKED_COLOR_ARRAY, "get")(&colors, args, &got, 1);
	EXPECT_TRUE(contains(testing::internal::GetCapturedStderr(), "func_PackedColorArray_get"));
	EXPECT_EQ(got, Color(0, 0, 0, 1));

	const int64_t new_size = 3;
	int64_t error = -1;
	const void *resize_args[] = { &new_size };
	ptr_method(Variant::PACKED_COLOR_ARRAY, "resize")(&colors, resize_args, &error, 1);
	EXPECT_EQ(error, int64_t(OK));
	EXPECT_EQ(colors.size(), 3);
	EXPECT_EQ(colors[2], Color(0, 0, 0, 1));
}

// ---------------------------------------------------------------------------
// Byte array conversions and codecs

TEST_F(VariantCallContainersTest, ByteArrayConvertsToTypedArrays) {
	Variant data = bytes({ 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF });
	EXPECT_EQ(String(call_ok(data, "to_int32_array").stringify()), String("[1, -2]"));
	EXPECT_EQ(String(call_ok(data, "to_int64_array").stringify()), String("[-8589934591]"));

	PackedByteArray sixteen;
	for (float f : { 1.0f, 2.0f, 3.0f, 4.0f }) {
		uint8_t raw[4];
		memcpy(raw, &f, 4);
		for (uint8_t b : raw) {
			sixteen.push_back(b);
		}
	}
	Variant floats = sixteen;
	EXPECT_EQ(String(call_ok(floats, "to_color_array").stringify()), String("[(1.0, 2.0, 3.0, 4.0)]"));
	EXPECT_EQ(String(call_ok(floats, "to_vector2_array").stringify()), String("[(1.0, 2.0), (3.0, 4.0)]"));
	EXPECT_EQ(String(call_ok(floats, "to_vector4_array").stringify()), String("[(1.0, 2.0, 3.0, 4.0)]"));

	// A NaN's bits come through untouched.
	Variant nan_bytes = bytes({ 0x01, 0x00, 0xC0, 0x7F });
	const PackedFloat32Array nan_array = call_ok(nan_bytes, "to_float32_array");
	ASSERT_EQ(nan_array.size(), 1);
	uint32_t bits;
	memcpy(&bits, &nan_array[0], 4);
	EXPECT_EQ(bits, 0x7FC00001u);

	Variant empty = PackedByteArray();
	EXPECT_EQ(call_ok(empty, "to_int32_array").get_type(), Variant::PACKED_INT32_ARRAY);

	const struct {
		const char *method;
		int size;
		const char *function;
		const char *message;
	} faults[] = {
		{ "to_int32_array", 6, "func_PackedByteArray_decode_s32_array", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ "to_float64_array", 12, "func_PackedByteArray_decode_double_array", "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
		{ "to_vector3_array", 20, "func_PackedByteArray_decode_vector3_array", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array." },
		{ "to_color_array", 8, "func_PackedByteArray_decode_color_array", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray." },
	};
	for (const auto &f : faults) {
		SCOPED_TRACE(f.method);
		PackedByteArray raw;
		raw.resize(f.size);
		Variant base = raw;
		Outcome outcome = call(base, f.method);
		EXPECT_TRUE(contains(outcome.stderr_text, f.function)) << outcome.stderr_text;
		// A report with a message prints the message in place of the condition.
		EXPECT_TRUE(contains(outcome.stderr_text, f.message)) << outcome.stderr_text;
		EXPECT_EQ(String(outcome.result.stringify()), String("[]"));
	}
}

TEST_F(VariantCallContainersTest, ByteArrayDecodesNumbersAtAnOffset) {
	Variant data = bytes({ 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	const struct {
		const char *method;
		int64_t offset;
		int64_t expected;
	} cases[] = {
		{ "decode_u8", 0, 255 },
		{ "decode_s8", 0, -1 },
		{ "decode_u16", 1, 32768 },
		{ "decode_s16", 1, -32768 },
		{ "decode_u32", 3, 2147483648 },
		{ "decode_s32", 3, -2147483648 },
		{ "decode_u64", 7, -1 },
		{ "decode_s64", 7, -1 },
		{ "decode_u8", 14, 255 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.offset));
		EXPECT_EQ(int64_t(call_ok(data, c.method, { c.offset })), c.expected);
	}

	const struct {
		const char *method;
		int64_t offset;
		const char *condition;
	} faults[] = {
		{ "decode_u8", 15, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0" },
		{ "decode_s16", 14, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0" },
		{ "decode_u32", 12, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0" },
		{ "decode_double", -1, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 8)\" is true. Returning: 0" },
	};
	for (const auto &f : faults) {
		SCOPED_TRACE(f.method);
		Outcome outcome = call(data, f.method, { f.offset });
		EXPECT_TRUE(contains(outcome.stderr_text, f.condition)) << outcome.stderr_text;
		EXPECT_TRUE(contains(outcome.stderr_text, std::string("func_PackedByteArray_") + f.method)) << outcome.stderr_text;
		EXPECT_EQ(double(outcome.result), 0.0);
	}
	Variant empty = PackedByteArray();
	EXPECT_FALSE(call(empty, "decode_u8", { 0 }).stderr_text.empty());
}

TEST_F(VariantCallContainersTest, ByteArrayEncodesNumbersWithoutRangeChecks) {
	const struct {
		const char *method;
		Variant value;
		std::vector<int> written;
	} cases[] = {
		{ "encode_u8", int64_t(256), { 0 } },
		{ "encode_u8", int64_t(300), { 0x2C } },
		{ "encode_s8", int64_t(-1), { 0xFF } },
		{ "encode_s8", int64_t(255), { 0xFF } },
		{ "encode_u16", int64_t(65537), { 1, 0 } },
		{ "encode_s16", int64_t(-1), { 0xFF, 0xFF } },
		{ "encode_u32", int64_t(2147483647), { 0xFF, 0xFF, 0xFF, 0x7F } },
		{ "encode_s32", int64_t(-2), { 0xFE, 0xFF, 0xFF, 0xFF } },
		{ "encode_u64", int64_t(0x0102030405060708), { 8, 7, 6, 5, 4, 3, 2, 1 } },
		{ "encode_float", 0.1, { 0xCD, 0xCC, 0xCC, 0x3D } },
		{ "encode_double", 1.0, { 0, 0, 0, 0, 0, 0, 0xF0, 0x3F } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		// Written one byte in, so the first and the last byte show any overrun.
		PackedByteArray raw;
		raw.resize(int64_t(c.written.size()) + 2);
		Variant base = raw;
		Outcome outcome = call(base, c.method, { 1, c.value }, Variant("kept"));
		EXPECT_EQ(outcome.error.error, CE::CALL_OK);
		EXPECT_EQ(String(outcome.result), String("kept"));
		std::vector<int> expected = { 0 };
		expected.insert(expected.end(), c.written.begin(), c.written.end());
		expected.push_back(0);
		EXPECT_EQ(bytes_of(base), expected);
		// The earlier copy shares nothing written afterwards.
		EXPECT_EQ(bytes_of(raw), std::vector<int>(c.written.size() + 2, 0));
	}

	Variant short_array = bytes({ 1, 2, 3 });
	Outcome fault = call(short_array, "encode_u32", { 0, 7 });
	EXPECT_TRUE(contains(fault.stderr_text, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 4\" is true.")) << fault.stderr_text;
	EXPECT_FALSE(contains(fault.stderr_text, "Returning")) << fault.stderr_text;
	EXPECT_TRUE(contains(fault.stderr_text, "func_PackedByteArray_encode_u32")) << fault.stderr_text;
	EXPECT_EQ(bytes_of(short_array), (std::vector<int>{ 1, 2, 3 }));
}

TEST_F(VariantCallContainersTest, ByteArrayHalfPrecision) {
	const struct {
		std::vector<int> pattern;
		double value;
	} decodes[] = {
		{ { 0x00, 0x3C }, 1.0 },
		{ { 0x00, 0xC0 }, -2.0 },
		{ { 0xFF, 0x7B }, 65504.0 },
		{ { 0x01, 0x00 }, std::ldexp(1.0, -24) },
		{ { 0x00, 0x02 }, std::ldexp(1.0, -15) },
		{ { 0xFF, 0x03 }, 6.097555160522461e-05 },
		{ { 0x00, 0xFC }, -std::numeric_limits<double>::infinity() },
	};
	for (const auto &d : decodes) {
		Variant base = bytes({ d.pattern[0], d.pattern[1] });
		EXPECT_EQ(double(call_ok(base, "decode_half", { 0 })), d.value);
	}
	Variant negative_zero = bytes({ 0x00, 0x80 });
	const double zero = call_ok(negative_zero, "decode_half", { 0 });
	EXPECT_TRUE(zero == 0.0 && std::signbit(zero));
	Variant nan = bytes({ 0x00, 0x7E });
	EXPECT_TRUE(std::isnan(double(call_ok(nan, "decode_half", { 0 }))));

	const struct {
		double value;
		std::vector<int> pattern;
	} encodes[] = {
		{ 1.0, { 0x00, 0x3C } },
		{ 0.1, { 0x66, 0x2E } },
		{ 2051.0, { 0x01, 0x68 } },
		{ 1.000732421875, { 0x00, 0x3C } },
		{ 65520.0, { 0xFF, 0x7B } },
		{ 65536.0, { 0x00, 0x7C } },
		{ -65536.0, { 0x00, 0xFC } },
		{ std::ldexp(1.0, -15), { 0x00, 0x00 } },
		{ -0.0, { 0x00, 0x00 } },
		{ std::numeric_limits<double>::quiet_NaN(), { 0xFF, 0x7F } },
		{ -std::numeric_limits<double>::quiet_NaN(), { 0xFF, 0xFF } },
	};
	for (const auto &e : encodes) {
		SCOPED_TRACE(e.value);
		Variant base = bytes({ 9, 9 });
		call_ok(base, "encode_half", { 0, e.value });
		EXPECT_EQ(bytes_of(base), e.pattern);
	}

	// Every normal and infinite pattern survives the round trip, through the
	// pointer calls so that the loop stays quick.
	Variant::PtrBuiltinMethod decode = ptr_method(Variant::PACKED_BYTE_ARRAY, "decode_half");
	Variant::PtrBuiltinMethod encode = ptr_method(Variant::PACKED_BYTE_ARRAY, "encode_half");
	ASSERT_NE(decode, nullptr);
	ASSERT_NE(encode, nullptr);
	PackedByteArray raw = bytes({ 0, 0 });
	const int64_t offset = 0;
	int mismatches = 0;
	for (int h = 0; h < 0x10000; h++) {
		const int exponent = (h >> 10) & 0x1F;
		if (exponent == 0 || (exponent == 31 && (h & 0x3FF) != 0)) {
			continue;
		}
		raw.set(0, uint8_t(h & 0xFF));
		raw.set(1, uint8_t(h >> 8));
		double value = 0.0;
		const void *decode_args[] = { &offset };
		decode(&raw, decode_args, &value, 1);
		raw.set(0, 0);
		raw.set(1, 0);
		const void *encode_args[] = { &offset, &value };
		encode(&raw, encode_args, nullptr, 2);
		mismatches += (raw[0] | (raw[1] << 8)) != h;
	}
	EXPECT_EQ(mismatches, 0);
}

TEST_F(VariantCallContainersTest, ByteArraySwapsWordsInPlace) {
	const struct {
		const char *method;
		std::vector<int> data;
		std::vector<Variant> args;
		std::vector<int> expected;
		const char *report;
	} cases[] = {
		{ "bswap16", { 1, 2, 3, 4 }, {}, { 2, 1, 4, 3 }, nullptr },
		{ "bswap16", { 1, 2, 3, 4, 5 }, {}, { 2, 1, 4, 3, 5 }, nullptr },
		{ "bswap32", { 0, 1, 2, 3, 4, 5 }, { 1, 1 }, { 0, 4, 3, 2, 1, 5 }, nullptr },
		{ "bswap64", { 1, 2, 3, 4, 5, 6, 7, 8 }, {}, { 8, 7, 6, 5, 4, 3, 2, 1 }, nullptr },
		{ "bswap16", { 1, 2, 3, 4 }, { 1, 2 }, { 1, 2, 3, 4 }, "Condition \"p_count > floor((sz - p_offset) / 2)\" is true." },
		{ "bswap64", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, { 0, 2 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }, "Condition \"p_count > floor((sz - p_offset) / 8)\" is true." },
		{ "bswap32", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, { 100 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 4\" is true." },
		{ "bswap32", { 1, 2, 3, 4 }, { 100, 0 }, { 1, 2, 3, 4 }, nullptr },
		{ "bswap32", {}, { 100 }, {}, nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		PackedByteArray raw;
		for (int b : c.data) {
			raw.push_back(uint8_t(b));
		}
		Variant base = raw;
		Outcome outcome = call(base, c.method, c.args, Variant("kept"));
		EXPECT_EQ(String(outcome.result), String("kept"));
		EXPECT_EQ(bytes_of(base), c.expected);
		if (c.report == nullptr) {
			EXPECT_EQ(outcome.stderr_text, "");
		} else {
			EXPECT_TRUE(contains(outcome.stderr_text, c.report)) << outcome.stderr_text;
			EXPECT_TRUE(contains(outcome.stderr_text, std::string("func_PackedByteArray_") + c.method)) << outcome.stderr_text;
		}
	}
}

TEST_F(VariantCallContainersTest, ByteArrayTextDecodings) {
	Variant text = bytes({ 0x41, 0x00, 0x42 });
	EXPECT_EQ(String(call_ok(text, "get_string_from_ascii")), String("A"));
	EXPECT_EQ(String(call_ok(text, "get_string_from_utf8")), String("A"));
	Variant high = bytes({ 0xE9 });
	EXPECT_EQ(String(call_ok(high, "get_string_from_ascii")), String(U"\u00E9"));
	Variant hex = bytes({ 0xAB, 0x01 });
	EXPECT_EQ(String(call_ok(hex, "hex_encode")), String("ab01"));
	Variant odd = bytes({ 0x41, 0x00, 0x42 });
	EXPECT_EQ(String(call_ok(odd, "get_string_from_utf16")), String("A"));
	EXPECT_EQ(String(call_ok(odd, "get_string_from_wchar")), String("A"));
	Variant seven = bytes({ 0x41, 0, 0, 0, 0x42, 0, 0 });
	EXPECT_EQ(String(call_ok(seven, "get_string_from_utf32")), String("A"));
	Variant empty = PackedByteArray();
	for (const char *method : { "get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16", "get_string_from_utf32", "hex_encode", "get_string_from_multibyte_char" }) {
		EXPECT_EQ(String(call_ok(empty, method)), String()) << method;
	}
}

} // namespace
