#include "core/variant/variant_utility.h"

#include "core/error/error_macros.h"
#include "core/math/random_pcg.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The random, conversion, printing and object functions.

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class VariantUtilityGeneralTest : public ObjectModelTest {
protected:
	void SetUp() override {
		ObjectModelTest::SetUp();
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

CallOutcome call(const char *p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	CallOutcome outcome;
	outcome.error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL; // Shows whether the form wrote it.
	Variant::call_utility_function(StringName(p_name), &outcome.ret, ptrs.data(), int(ptrs.size()), outcome.error);
	return outcome;
}

Variant ret_of(const char *p_name, const std::vector<Variant> &p_args) {
	const CallOutcome outcome = call(p_name, p_args);
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_OK) << p_name;
	return outcome.ret;
}

struct ErrorRecord {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
	ErrorHandlerType type = ERR_HANDLER_ERROR;
};

void record_error(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType p_type) {
	static_cast<std::vector<ErrorRecord> *>(p_userdata)->push_back({ p_function, p_file, p_error, p_message, p_type });
}

// ---- random ----

TEST_F(VariantUtilityGeneralTest, SeededSequencesRepeat) {
	auto draw = []() {
		std::vector<Variant> values;
		ret_of("seed", { 12345 });
		for (int i = 0; i < 4; i++) {
			values.push_back(ret_of("randi", {}));
			values.push_back(ret_of("randf", {}));
			values.push_back(ret_of("randi_range", { -3, 3 }));
			values.push_back(ret_of("randf_range", { 2.0, 4.0 }));
			values.push_back(ret_of("randfn", { 0.0, 1.0 }));
		}
		return values;
	};
	const std::vector<Variant> first = draw();
	EXPECT_EQ(draw(), first);
	for (size_t i = 0; i < first.size(); i += 5) {
		EXPECT_GE(int64_t(first[i]), 0);
		EXPECT_LE(int64_t(first[i]), int64_t(UINT32_MAX));
		EXPECT_GE(double(first[i + 1]), 0.0);
		EXPECT_LE(double(first[i + 1]), 1.0);
		EXPECT_GE(int64_t(first[i + 2]), -3);
		EXPECT_LE(int64_t(first[i + 2]), 3);
		EXPECT_GE(double(first[i + 3]), 2.0);
		EXPECT_LE(double(first[i + 3]), 4.0);
	}

	// randi is the generator's next draw, zero-extended.
	Math::seed(99);
	const uint32_t raw = Math::rand();
	ret_of("seed", { 99 });
	EXPECT_EQ(ret_of("randi", {}), Variant(int64_t(raw)));
}

TEST_F(VariantUtilityGeneralTest, RandiRangeBounds) {
	// Equal bounds give the bound without a draw.
	ret_of("seed", { 7 });
	EXPECT_EQ(ret_of("randi_range", { 5, 5 }), Variant(int64_t(5)));
	const Variant next = ret_of("randi", {});
	ret_of("seed", { 7 });
	EXPECT_EQ(ret_of("randi", {}), next);

	for (int i = 0; i < 50; i++) {
		const int64_t reversed = ret_of("randi_range", { 10, 0 });
		EXPECT_GE(reversed, 0);
		EXPECT_LE(reversed, 10);
		// Cut to the low 32 bits: the bounds 0 and 4.
		const int64_t cut = ret_of("randi_range", { int64_t(4294967296), int64_t(4294967300) });
		EXPECT_GE(cut, 0);
		EXPECT_LE(cut, 4);
	}
}

TEST_F(VariantUtilityGeneralTest, RandFromSeedLeavesTheGlobalGenerator) {
	ret_of("seed", { 1 });
	const Variant expected_next = ret_of("randi", {});

	ret_of("seed", { 1 });
	const PackedInt64Array a = ret_of("rand_from_seed", { 12345 });
	const PackedInt64Array b = ret_of("rand_from_seed", { 12345 });
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a, b);
	EXPECT_EQ(a[1], 12345);
	EXPECT_GE(a[0], 0);
	RandomPCG fresh(12345, RandomPCG::DEFAULT_INC);
	EXPECT_EQ(a[0], int64_t(fresh.rand()));
	EXPECT_EQ(ret_of("randi", {}), expected_next);
}

TEST_F(VariantUtilityGeneralTest, SeedFormsAllReseed) {
	ret_of("seed", { 0 });
	const Variant after_zero = ret_of("randi", {});

	// A value that is no integer is reported, and still seeds from its conversion (0).
	ret_of("seed", { 555 });
	const CallOutcome outcome = call("seed", { Vector2(3, 4) });
	EXPECT_EQ(outcome.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(outcome.error.argument, 0);
	EXPECT_EQ(outcome.error.expected, Variant::INT);
	EXPECT_EQ(ret_of("randi", {}), after_zero);

	const int64_t zero = 0;
	const void *args[] = { &zero };
	Variant::get_ptr_utility_function("seed")(nullptr, args, 1);
	EXPECT_EQ(ret_of("randi", {}), after_zero);
}

// ---- types and text ----

TEST_F(VariantUtilityGeneralTest, TypeofAndTypeString) {
	EXPECT_EQ(ret_of("typeof", { Variant() }), Variant(int64_t(0)));
	EXPECT_EQ(ret_of("typeof", { 1.5 }), Variant(int64_t(Variant::FLOAT)));
	EXPECT_EQ(ret_of("typeof", { Vector2() }), Variant(int64_t(Variant::VECTOR2)));
	EXPECT_EQ(ret_of("type_string", { 4 }), Variant("String"));
	EXPECT_EQ(ret_of("type_string", { 38 }), Variant("PackedVector4Array"));

	// The handlers see the index text beside the message.
	std::vector<ErrorRecord> errors;
	ErrorHandlerList error_handler;
	error_handler.errfunc = record_error;
	error_handler.userdata = &errors;
	const bool saved_ready = os_printing_ready;
	os_printing_ready = true;
	add_error_handler(&error_handler);
	for (int64_t type : { int64_t(39), int64_t(-1) }) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(ret_of("type_string", { type }), Variant("<invalid type>"));
		const std::string report = testing::internal::GetCapturedStderr();
		EXPECT_NE(report.find("Invalid type argument to type_string(), use the TYPE_* constants."), std::string::npos) << report;
		EXPECT_NE(report.find("type_string ("), std::string::npos) << report;
	}
	remove_error_handler(&error_handler);
	os_printing_ready = saved_ready;
	ASSERT_EQ(errors.size(), 2u);
	EXPECT_NE(errors[0].error.find("Index (int)p_type = 39 is out of bounds ((int)Variant::VARIANT_MAX = 39)."), std::string::npos) << errors[0].error;
	EXPECT_NE(errors[1].error.find("Index (int)p_type = -1 is out of bounds"), std::string::npos) << errors[1].error;
	EXPECT_EQ(errors[1].function, "type_string");
}

TEST_F(VariantUtilityGeneralTest, TypeConvert) {
	const struct {
		Variant value;
		int64_t type;
		Variant expected;
	} cases[] = {
		{ "42", Variant::INT, int64_t(42) },
		{ 1.9, Variant::INT, int64_t(1) },
		{ -1.9, Variant::INT, int64_t(-1) },
		{ 5, Variant::STRING, "5" },
		{ 5, Variant::FLOAT, 5.0 },
		{ 0, Variant::BOOL, false },
		{ "x", Variant::BOOL, true },
		{ 3, Variant::NIL, Variant() },
		{ Vector2i(1, 2), Variant::VECTOR2, Vector2(1, 2) },
		{ "name", Variant::STRING_NAME, StringName("name") },
		{ 7, Variant::OBJECT, Variant(static_cast<Object *>(nullptr)) },
		// The type is the low 32 bits of the number.
		{ 2.5, int64_t(0x100000002), int64_t(2) },
	};
	for (const auto &c : cases) {
		const Variant got = ret_of("type_convert", { c.value, c.type });
		EXPECT_EQ(got.get_type(), c.expected.get_type()) << text_of(c.value) << " to " << c.type;
		EXPECT_EQ(got, c.expected) << text_of(c.value) << " to " << c.type;
	}

	const Variant x = Vector3(1, 2, 3);
	for (int64_t type : { int64_t(39), int64_t(40), int64_t(-1) }) {
		testing::internal::CaptureStderr();
		EXPECT_EQ(ret_of("type_convert", { x, type }), x) << type;
		const std::string report = testing::internal::GetCapturedStderr();
		EXPECT_NE(report.find("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant."), std::string::npos) << report;
		EXPECT_NE(report.find("type_convert ("), std::string::npos) << report;
	}
}

TEST_F(VariantUtilityGeneralTest, ErrorString) {
	const struct {
		int64_t code;
		const char *text;
	} cases[] = {
		{ 0, "OK" },
		{ 1, "Failed" },
		{ 10, "File: Permission denied" },
		{ 40, "Cyclic link detected" },
		{ 48, "Printer on fire" },
		{ 49, "(invalid error code)" },
		{ -1, "(invalid error code)" },
	};
	testing::internal::CaptureStderr();
	for (const auto &c : cases) {
		EXPECT_EQ(ret_of("error_string", { c.code }), Variant(c.text)) << c.code;
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(VariantUtilityGeneralTest, StrJoinsWithoutSeparator) {
	EXPECT_EQ(ret_of("str", { 1, "a", 2.5 }), Variant("1a2.5"));
	EXPECT_EQ(ret_of("str", { Vector2i(1, 2) }), Variant("(1, 2)"));

	const CallOutcome none = call("str", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.error.expected, 1);
	EXPECT_EQ(none.ret, Variant(""));

	// The validated and pointer forms give the empty text without a report.
	Variant validated = 5;
	Variant::get_validated_utility_function("str")(&validated, nullptr, 0);
	EXPECT_EQ(validated, Variant(""));

	const Variant a = "x";
	const Variant b = 3;
	const void *args[] = { &a, &b };
	String pointer;
	Variant::get_ptr_utility_function("str")(&pointer, args, 2);
	EXPECT_EQ(text_of(pointer), "x3");
}

TEST_F(VariantUtilityGeneralTest, TextSyntaxRoundTrips) {
	Array array;
	array.push_back(1);
	array.push_back("two");
	array.push_back(Vector3(1, 2, 3));
	Dictionary dictionary;
	dictionary["key"] = 2.5;
	dictionary[7] = array;
	const Variant values[] = { 0, int64_t(-9007199254740993), 0.1, -2.5e300, "quote \" and\nline", StringName("name"),
		Vector2(1.5f, -2), Vector3i(1, 2, 3), Color(0.25f, 0.5f, 1, 1), array, dictionary, Variant() };
	for (const Variant &value : values) {
		const Variant text = ret_of("var_to_str", { value });
		ASSERT_EQ(text.get_type(), Variant::STRING);
		const Variant back = ret_of("str_to_var", { text });
		EXPECT_EQ(back.get_type(), value.get_type()) << text_of(text);
		EXPECT_EQ(back, value) << text_of(text);
	}

	EXPECT_EQ(ret_of("str_to_var", { "" }).get_type(), Variant::NIL);
	// A name is as good as a text for the argument.
	EXPECT_EQ(ret_of("str_to_var", { StringName("42") }), Variant(int64_t(42)));
	// A parse error is not the caller's call error.
	testing::internal::CaptureStderr();
	const CallOutcome broken = call("str_to_var", { "[1, " });
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(broken.error.error, Callable::CallError::CALL_OK);
}

TEST_F(VariantUtilityGeneralTest, HashAndIsSame) {
	const Variant values[] = { 1, 1.5, "text", Vector3(1, 2, 3), Array(), Color(1, 0, 0) };
	for (const Variant &value : values) {
		const int64_t h = ret_of("hash", { value });
		EXPECT_GE(h, 0);
		EXPECT_EQ(h, int64_t(value.hash()));
		EXPECT_EQ(ret_of("hash", { value.duplicate() }), Variant(h));
	}

	Array one;
	one.push_back(1);
	Array other;
	other.push_back(1);
	EXPECT_EQ(ret_of("is_same", { one, other }), Variant(false));
	EXPECT_EQ(ret_of("is_same", { one, one }), Variant(true));
	EXPECT_EQ(ret_of("is_same", { 1, 1.0 }), Variant(false));
	EXPECT_EQ(ret_of("is_same", { 1, 1 }), Variant(true));

	const Variant a = one;
	const Variant b = one;
	bool same = false;
	const void *args[] = { &a, &b };
	Variant::get_ptr_utility_function("is_same")(&same, args, 2);
	EXPECT_TRUE(same);
}

// ---- printing and reports ----

struct PrintRecord {
	std::string text;
	bool error = false;
	bool rich = false;
};

// Output through the ready print path, as once the OS layer is up; handlers see every line.
class VariantUtilityPrintTest : public VariantUtilityGeneralTest {
protected:
	bool saved_ready = false;
	bool saved_verbose = false;
	PrintHandlerList handler;
	std::vector<PrintRecord> records;

	static void record(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		static_cast<VariantUtilityPrintTest *>(p_userdata)->records.push_back({ text_of(p_string), p_error, p_rich });
	}

	void SetUp() override {
		VariantUtilityGeneralTest::SetUp();
		saved_ready = os_printing_ready;
		saved_verbose = _print_verbose_enabled;
		os_printing_ready = true;
		handler.printfunc = record;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	void TearDown() override {
		remove_print_handler(&handler);
		os_printing_ready = saved_ready;
		_print_verbose_enabled = saved_verbose;
		VariantUtilityGeneralTest::TearDown();
	}

	std::string stdout_of(const char *p_name, const std::vector<Variant> &p_args) {
		testing::internal::CaptureStdout();
		ret_of(p_name, p_args);
		return testing::internal::GetCapturedStdout();
	}
};

TEST_F(VariantUtilityPrintTest, LinePrintsJoinTheirArguments) {
	const struct {
		const char *name;
		std::vector<Variant> args;
		const char *output;
	} cases[] = {
		{ "print", { 1, "a", 2.5 }, "1a2.5\n" },
		{ "prints", { 1, "a", 2.5 }, "1 a 2.5\n" },
		{ "printt", { 1, "a", 2.5 }, "1\ta\t2.5\n" },
		{ "print", {}, "\n" },
		{ "prints", {}, "\n" },
	};
	for (const auto &c : cases) {
		records.clear();
		EXPECT_EQ(stdout_of(c.name, c.args), c.output) << c.name;
		ASSERT_EQ(records.size(), 1u) << c.name;
		EXPECT_EQ(records[0].text + "\n", c.output) << c.name;
		EXPECT_FALSE(records[0].error);
		EXPECT_FALSE(records[0].rich);
	}
}

TEST_F(VariantUtilityPrintTest, PrintrawAddsNoLineBreakAndSkipsHandlers) {
	testing::internal::CaptureStdout();
	ret_of("printraw", { "a" });
	ret_of("printraw", { "b" });
	ret_of("printraw", {});
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab");
	EXPECT_TRUE(records.empty());
}

TEST_F(VariantUtilityPrintTest, PrinterrGoesToStandardError) {
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	ret_of("printerr", { "bad", 1 });
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "");
	EXPECT_EQ(err, "bad1\n");
	ASSERT_EQ(records.size(), 1u);
	EXPECT_TRUE(records[0].error);
}

TEST_F(VariantUtilityPrintTest, PrintRichTurnsMarkupIntoEscapes) {
	const struct {
		const char *text;
		const char *output;
	} cases[] = {
		{ "[b]x[/b]", "\x1b[1mx\x1b[22m\x1b[0m\n" },
		{ "[foo]", "[foo]\x1b[0m\n" },
		{ "[color=red]r", "\x1b[91mr\x1b[0m\n" },
		{ "[color=#ff0000]r", "\x1b[38;2;255;0;0mr\x1b[0m\n" },
		{ "a[b", "a[b\x1b[0m\n" },
	};
	for (const auto &c : cases) {
		records.clear();
		EXPECT_EQ(stdout_of("print_rich", { c.text }), c.output) << c.text;
		// Handlers get the markup itself, marked as rich.
		ASSERT_EQ(records.size(), 1u);
		EXPECT_EQ(records[0].text, c.text);
		EXPECT_TRUE(records[0].rich);
	}
	EXPECT_EQ(stdout_of("print_rich", {}), "\x1b[0m\n");
}

TEST_F(VariantUtilityPrintTest, PrintVerboseOnlyWhenVerbose) {
	_print_verbose_enabled = false;
	EXPECT_EQ(stdout_of("print_verbose", { "quiet" }), "");
	EXPECT_TRUE(records.empty());
	_print_verbose_enabled = true;
	EXPECT_EQ(stdout_of("print_verbose", { "loud", 1 }), "loud1\n");
	EXPECT_EQ(stdout_of("print_verbose", {}), "\n");
}

TEST_F(VariantUtilityPrintTest, PushErrorAndWarningReportWithTheirLocation) {
	std::vector<ErrorRecord> errors;
	ErrorHandlerList error_handler;
	error_handler.errfunc = record_error;
	error_handler.userdata = &errors;
	add_error_handler(&error_handler);

	testing::internal::CaptureStderr();
	const CallOutcome error = call("push_error", { "boom", 1 });
	const CallOutcome warning = call("push_warning", { "careful" });
	const CallOutcome empty = call("push_error", {});
	const std::string report = testing::internal::GetCapturedStderr();
	remove_error_handler(&error_handler);

	EXPECT_EQ(error.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(warning.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(empty.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(empty.error.expected, 1);

	EXPECT_NE(report.find("ERROR: boom1"), std::string::npos) << report;
	EXPECT_NE(report.find("push_error (core/variant/variant_utility"), std::string::npos) << report;
	EXPECT_NE(report.find("WARNING: careful"), std::string::npos) << report;
	EXPECT_NE(report.find("push_warning (core/variant/variant_utility"), std::string::npos) << report;

	// The empty message is reported too.
	ASSERT_EQ(errors.size(), 3u);
	EXPECT_EQ(errors[0].function, "push_error");
	EXPECT_EQ(errors[0].file.rfind("core/variant/variant_utility", 0), 0u) << errors[0].file;
	EXPECT_EQ(errors[0].error + errors[0].message, "boom1");
	EXPECT_EQ(errors[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(errors[1].function, "push_warning");
	EXPECT_EQ(errors[1].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(errors[2].error + errors[2].message, "");
}

// ---- objects and identifiers ----

TEST_F(VariantUtilityGeneralTest, InstanceLookupsSeeFreedObjects) {
	Object *object = memnew(Object);
	const int64_t id = int64_t(uint64_t(object->get_instance_id()));
	const Variant held = object;

	const Variant found = ret_of("instance_from_id", { id });
	EXPECT_EQ(found.get_type(), Variant::OBJECT);
	EXPECT_EQ(found.get_validated_object(), object);
	EXPECT_EQ(ret_of("is_instance_id_valid", { id }), Variant(true));
	EXPECT_EQ(ret_of("is_instance_valid", { held }), Variant(true));

	Object *pointer = nullptr;
	const void *args[] = { &id };
	Variant::get_ptr_utility_function("instance_from_id")(&pointer, args, 1);
	EXPECT_EQ(pointer, object);

	memdelete(object);
	const Variant gone = ret_of("instance_from_id", { id });
	EXPECT_EQ(gone.get_type(), Variant::OBJECT);
	EXPECT_EQ(gone.get_object_ptr(), nullptr);
	EXPECT_EQ(ret_of("is_instance_id_valid", { id }), Variant(false));
	EXPECT_EQ(ret_of("is_instance_valid", { held }), Variant(false));

	EXPECT_EQ(ret_of("is_instance_valid", { Variant(static_cast<Object *>(nullptr)) }), Variant(false));
	EXPECT_EQ(ret_of("is_instance_valid", { 5 }), Variant(false));
	EXPECT_EQ(ret_of("is_instance_id_valid", { 0 }), Variant(false));
}

TEST_F(VariantUtilityGeneralTest, InstanceFromIdTakesAReference) {
	Ref<RefCounted> ref;
	ref.instantiate();
	const int64_t id = int64_t(uint64_t(ref->get_instance_id()));
	const int32_t before = ref->get_reference_count();
	{
		const Variant found = ret_of("instance_from_id", { id });
		EXPECT_EQ(found.get_validated_object(), ref.ptr());
		EXPECT_EQ(ref->get_reference_count(), before + 1);
	}
	EXPECT_EQ(ref->get_reference_count(), before);
}

TEST_F(VariantUtilityGeneralTest, WeakrefFollowsItsTarget) {
	// A plain object.
	Object *object = memnew(Object);
	Variant weak = ret_of("weakref", { Variant(object) });
	WeakRef *wref = Object::cast_to<WeakRef>(weak.get_validated_object());
	ASSERT_NE(wref, nullptr);
	EXPECT_EQ(wref->get_ref().get_validated_object(), object);
	memdelete(object);
	EXPECT_EQ(wref->get_ref().get_type(), Variant::NIL);

	// A reference-counted object: the weak reference does not keep it alive.
	Ref<RefCounted> ref;
	ref.instantiate();
	const ObjectID ref_id = ref->get_instance_id();
	weak = ret_of("weakref", { Variant(ref.ptr()) });
	wref = Object::cast_to<WeakRef>(weak.get_validated_object());
	ASSERT_NE(wref, nullptr);
	EXPECT_EQ(wref->get_ref().get_validated_object(), ref.ptr());
	ref.unref();
	EXPECT_EQ(ObjectDB::get_instance(ref_id), nullptr);
	EXPECT_EQ(wref->get_ref().get_type(), Variant::NIL);

	// Nil gives an empty weak reference.
	weak = ret_of("weakref", { Variant() });
	wref = Object::cast_to<WeakRef>(weak.get_validated_object());
	ASSERT_NE(wref, nullptr);
	EXPECT_EQ(wref->get_ref().get_type(), Variant::NIL);

	const CallOutcome refused = call("weakref", { 5 });
	EXPECT_EQ(refused.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(refused.error.argument, 0);
	EXPECT_EQ(refused.error.expected, Variant::OBJECT);
	EXPECT_EQ(refused.ret.get_type(), Variant::NIL);
}

TEST_F(VariantUtilityGeneralTest, RidIdentifiers) {
	const int64_t first = ret_of("rid_allocate_id", {});
	const int64_t second = ret_of("rid_allocate_id", {});
	EXPECT_EQ(second, first + 1);
	EXPECT_GT(first, 0);

	const ::RID rid = ret_of("rid_from_int64", { int64_t(0x123456789) });
	EXPECT_EQ(rid.get_id(), 0x123456789u);

	::RID pointer;
	const int64_t base = -1;
	const void *args[] = { &base };
	Variant::get_ptr_utility_function("rid_from_int64")(&pointer, args, 1);
	EXPECT_EQ(pointer.get_id(), UINT64_MAX);
}

} // namespace
