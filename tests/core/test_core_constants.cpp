#include "core/core_constants.h"

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/object/method_info.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include "core/object/object_test_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
};

void record_report(void *p_userdata, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
	static_cast<std::vector<Report> *>(p_userdata)->push_back({ p_function, p_file, p_error, p_message });
}

// Fills the table for the test unless start-up code already did, and leaves
// it as it found it. Reports are collected through a handler.
class CoreConstantsTest : public ObjectModelTest {
	bool filled_here = false;
	bool was_printing_ready = false;
	ErrorHandlerList handler;

protected:
	std::vector<Report> reports;

	void SetUp() override {
		ObjectModelTest::SetUp();
		if (CoreConstants::get_global_constant_count() == 0) {
			register_global_constants();
			filled_here = true;
		}
		was_printing_ready = os_printing_ready;
		os_printing_ready = true;
		handler.errfunc = record_report;
		handler.userdata = &reports;
		add_error_handler(&handler);
	}
	void TearDown() override {
		remove_error_handler(&handler);
		os_printing_ready = was_printing_ready;
		if (filled_here) {
			unregister_global_constants();
		}
		ObjectModelTest::TearDown();
	}

	static int32_t index_of(const char *p_name) {
		return CoreConstants::get_global_constant_index(StringName(p_name));
	}
	static int64_t value_of(const char *p_name) {
		return CoreConstants::get_global_constant_value(index_of(p_name));
	}
};

struct EnumRun {
	const char *enum_name;
	int32_t first;
	int32_t last;
	bool is_bitfield;
};

// Every enum with its index run, in registration order, and the plain
// constants (empty name) in between.
const EnumRun enum_runs[] = {
	{ "Side", 0, 3, false },
	{ "Corner", 4, 7, false },
	{ "Orientation", 8, 9, false },
	{ "ClockDirection", 10, 11, false },
	{ "HorizontalAlignment", 12, 15, false },
	{ "VerticalAlignment", 16, 19, false },
	{ "InlineAlignment", 20, 32, false },
	{ "EulerOrder", 33, 38, false },
	{ "Key", 39, 231, false },
	{ "KeyModifierMask", 232, 240, true },
	{ "KeyLocation", 241, 243, false },
	{ "MouseButton", 244, 253, false },
	{ "MouseButtonMask", 254, 258, true },
	{ "JoyButton", 259, 287, false },
	{ "JoyAxis", 288, 296, false },
	{ "MIDIMessage", 297, 315, false },
	{ "Error", 316, 364, false },
	{ "PropertyHint", 365, 409, false },
	{ "PropertyUsageFlags", 410, 441, true },
	{ "MethodFlags", 442, 450, true },
	{ "", 451, 461, false },
	{ "Variant.Type", 462, 501, false },
	{ "Variant.Operator", 502, 527, false },
};

TEST_F(CoreConstantsTest, CountsRunsAndFlagsMatchTheLayout) {
	ASSERT_EQ(CoreConstants::get_global_constant_count(), 528);

	int32_t expected_index = 0;
	int32_t enum_members = 0;
	int32_t bitfield_members = 0;
	for (const EnumRun &run : enum_runs) {
		SCOPED_TRACE(run.enum_name);
		ASSERT_EQ(run.first, expected_index);
		for (int32_t i = run.first; i <= run.last; i++) {
			EXPECT_EQ(String(CoreConstants::get_global_constant_enum(i)), String(run.enum_name)) << i;
			EXPECT_EQ(CoreConstants::is_global_constant_bitfield(i), run.is_bitfield) << i;
			EXPECT_FALSE(CoreConstants::get_ignore_value_in_docs(i)) << i;
			// Every name maps back to its own index: no name is repeated.
			EXPECT_EQ(index_of(CoreConstants::get_global_constant_name(i)), i);
		}
		expected_index = run.last + 1;
		if (run.enum_name[0] != '\0') {
			enum_members += run.last - run.first + 1;
			EXPECT_TRUE(CoreConstants::is_global_enum(StringName(run.enum_name)));
		}
		if (run.is_bitfield) {
			bitfield_members += run.last - run.first + 1;
		}
	}
	EXPECT_EQ(expected_index, 528);
	EXPECT_EQ(enum_members, 517);
	EXPECT_EQ(bitfield_members, 55);
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName()));

	List<StringName> enums;
	CoreConstants::get_enum_list(&enums);
	std::vector<std::string> names;
	for (const StringName &name : enums) {
		names.push_back(String(name).utf8().get_data());
	}
	std::vector<std::string> expected;
	for (const EnumRun &run : enum_runs) {
		if (run.enum_name[0] != '\0') {
			expected.push_back(run.enum_name);
		}
	}
	EXPECT_EQ(names, expected);
	EXPECT_TRUE(reports.empty());
}

TEST_F(CoreConstantsTest, ValuesByName) {
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "SIDE_LEFT", 0 },
		{ "CORNER_BOTTOM_LEFT", 3 },
		{ "VERTICAL", 1 },
		{ "HORIZONTAL", 0 },
		{ "INLINE_ALIGNMENT_BASELINE_TO", 3 },
		{ "INLINE_ALIGNMENT_BOTTOM_TO", 2 },
		{ "INLINE_ALIGNMENT_CENTER", 5 },
		{ "INLINE_ALIGNMENT_BOTTOM", 14 },
		{ "INLINE_ALIGNMENT_TEXT_MASK", 12 },
		{ "EULER_ORDER_ZYX", 5 },
		{ "KEY_SPECIAL", 0x400000 },
		{ "KEY_ESCAPE", 0x400001 },
		{ "KEY_SCROLLLOCK", 0x40001B },
		{ "KEY_F1", 0x40001C },
		{ "KEY_F35", 0x40003E },
		{ "KEY_KP_MULTIPLY", 0x400081 },
		{ "KEY_KP_9", 0x40008F },
		{ "KEY_MENU", 0x400042 },
		{ "KEY_HELP", 0x400045 },
		{ "KEY_VOLUMEUP", 0x40004E },
		{ "KEY_MEDIAPLAY", 0x400054 },
		{ "KEY_LAUNCH0", 0x400060 },
		{ "KEY_LAUNCHF", 0x40006F },
		{ "KEY_JIS_KANA", 0x400073 },
		{ "KEY_UNKNOWN", 0x7FFFFF },
		{ "KEY_SPACE", 32 },
		{ "KEY_0", 48 },
		{ "KEY_A", 65 },
		{ "KEY_Z", 90 },
		{ "KEY_QUOTELEFT", 96 },
		{ "KEY_ASCIITILDE", 126 },
		{ "KEY_YEN", 165 },
		{ "KEY_SECTION", 167 },
		{ "KEY_CODE_MASK", 0x7FFFFF },
		{ "KEY_MODIFIER_MASK", 0x7F000000 },
		{ "KEY_MASK_CMD_OR_CTRL", 0x1000000 },
		{ "KEY_MASK_GROUP_SWITCH", 0x40000000 },
		{ "KEY_LOCATION_RIGHT", 2 },
		{ "MOUSE_BUTTON_XBUTTON2", 9 },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON1", 0x80 },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON2", 0x100 },
		{ "JOY_BUTTON_INVALID", -1 },
		{ "JOY_BUTTON_SDL_MAX", 26 },
		{ "JOY_BUTTON_MAX", 128 },
		{ "JOY_AXIS_INVALID", -1 },
		{ "JOY_AXIS_SDL_MAX", 6 },
		{ "JOY_AXIS_MAX", 10 },
		{ "MIDI_MESSAGE_NOTE_OFF", 0x8 },
		{ "MIDI_MESSAGE_PITCH_BEND", 0xE },
		{ "MIDI_MESSAGE_SONG_SELECT", 0xF3 },
		{ "MIDI_MESSAGE_TUNE_REQUEST", 0xF6 },
		{ "MIDI_MESSAGE_STOP", 0xFC },
		{ "MIDI_MESSAGE_SYSTEM_RESET", 0xFF },
		{ "ERR_PRINTER_ON_FIRE", 48 },
		{ "PROPERTY_HINT_LAYERS_3D_NAVIGATION", 12 },
		{ "PROPERTY_HINT_LAYERS_AVOIDANCE", 37 },
		{ "PROPERTY_HINT_ARRAY_TYPE", 31 },
		{ "PROPERTY_HINT_DICTIONARY_TYPE", 38 },
		{ "PROPERTY_HINT_PASSWORD", 36 },
		{ "PROPERTY_HINT_GROUP_ENABLE", 42 },
		{ "PROPERTY_HINT_MAX", 45 },
		{ "PROPERTY_USAGE_NONE", 0 },
		{ "PROPERTY_USAGE_STORAGE", 0x2 },
		{ "PROPERTY_USAGE_CLASS_IS_BITFIELD", 0x200 },
		{ "PROPERTY_USAGE_CLASS_IS_ENUM", 0x10000 },
		{ "PROPERTY_USAGE_NIL_IS_VARIANT", 0x20000 },
		{ "PROPERTY_USAGE_SECRET", 0x20000000 },
		{ "PROPERTY_USAGE_DEFAULT", 0x6 },
		{ "PROPERTY_USAGE_NO_EDITOR", 0x2 },
		{ "METHOD_FLAG_VIRTUAL_REQUIRED", 0x80 },
		{ "METHOD_FLAGS_DEFAULT", 0x1 },
		{ "UINT8_MAX", 255 },
		{ "UINT16_MAX", 65535 },
		{ "UINT32_MAX", 4294967295LL },
		{ "INT8_MIN", -128 },
		{ "INT16_MIN", -32768 },
		{ "INT32_MIN", -2147483648LL },
		{ "INT32_MAX", 2147483647 },
		{ "INT64_MIN", INT64_MIN },
		{ "INT64_MAX", INT64_MAX },
		{ "TYPE_PACKED_VECTOR4_ARRAY", 38 },
		{ "TYPE_MAX", 39 },
		{ "OP_IN", 24 },
		{ "OP_MAX", 25 },
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(CoreConstants::is_global_constant(StringName(c.name))) << c.name;
		EXPECT_EQ(value_of(c.name), c.value) << c.name;
	}
	EXPECT_STREQ(CoreConstants::get_global_constant_name(0), "SIDE_LEFT");
	EXPECT_STREQ(CoreConstants::get_global_constant_name(527), "OP_MAX");
	EXPECT_EQ(index_of("VERTICAL"), 8);
	EXPECT_EQ(index_of("HORIZONTAL"), 9);
	// Equal values stay separate records.
	EXPECT_EQ(index_of("INLINE_ALIGNMENT_TOP_TO"), 20);
	EXPECT_EQ(index_of("INLINE_ALIGNMENT_TO_TOP"), 24);
	EXPECT_EQ(index_of("INLINE_ALIGNMENT_TOP"), 28);
	EXPECT_TRUE(reports.empty());
}

// The table must agree with the engine's own enums where they exist, since
// stored data and scripts refer to them by number.
TEST_F(CoreConstantsTest, AgreesWithTheEngineEnums) {
	EXPECT_EQ(value_of("ERR_FILE_NOT_FOUND"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(value_of("ERR_PARSE_ERROR"), ERR_PARSE_ERROR);
	EXPECT_EQ(value_of("ERR_PRINTER_ON_FIRE"), ERR_PRINTER_ON_FIRE);
	EXPECT_EQ(value_of("TYPE_DICTIONARY"), Variant::DICTIONARY);
	EXPECT_EQ(value_of("TYPE_MAX"), Variant::VARIANT_MAX);
	EXPECT_EQ(value_of("OP_MAX"), Variant::OP_MAX);
	EXPECT_EQ(value_of("PROPERTY_HINT_INT_IS_POINTER"), PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(value_of("PROPERTY_HINT_MAX"), PROPERTY_HINT_MAX);
	EXPECT_EQ(value_of("PROPERTY_USAGE_SECRET"), PROPERTY_USAGE_SECRET);
	EXPECT_EQ(value_of("METHOD_FLAG_OBJECT_CORE"), METHOD_FLAG_OBJECT_CORE);
}

TEST_F(CoreConstantsTest, UnknownNameIndexReportsAndGivesMinusOne) {
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("KEY_NOT_A_KEY")));
	EXPECT_EQ(index_of("KEY_NOT_A_KEY"), -1);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
	EXPECT_EQ(reports[0].message, "Trying to get index of non-existing constant.");
}

TEST_F(CoreConstantsTest, EnumValuesMergeIntoTheCallersMap) {
	HashMap<StringName, int64_t> values;
	CoreConstants::get_enum_values(StringName("Variant.Type"), &values);
	ASSERT_EQ(values.size(), 40u);
	EXPECT_EQ(values[StringName("TYPE_NIL")], 0);
	EXPECT_EQ(values[StringName("TYPE_MAX")], 39);
	// Registration order is kept.
	EXPECT_EQ(String(values.begin()->key), String("TYPE_NIL"));

	HashMap<StringName, int64_t> keys;
	keys[StringName("unrelated")] = 7;
	keys[StringName("KEY_A")] = -5;
	CoreConstants::get_enum_values(StringName("Key"), &keys);
	EXPECT_EQ(keys.size(), 194u);
	EXPECT_EQ(keys[StringName("unrelated")], 7);
	EXPECT_EQ(keys[StringName("KEY_A")], 65);
	EXPECT_EQ(keys[StringName("KEY_UNKNOWN")], 0x7FFFFF);
	EXPECT_FALSE(keys.has(StringName("KEY_CODE_MASK")));

	HashMap<StringName, int64_t> masks;
	CoreConstants::get_enum_values(StringName("PropertyUsageFlags"), &masks);
	EXPECT_EQ(masks.size(), 32u);
	EXPECT_TRUE(reports.empty());
}

TEST_F(CoreConstantsTest, EnumValuesErrorsLeaveTheMapAlone) {
	const char *const missing_enums[] = { "Variant::Type", "", "NoSuchEnum" };
	for (const char *name : missing_enums) {
		reports.clear();
		HashMap<StringName, int64_t> values;
		values[StringName("kept")] = 1;
		CoreConstants::get_enum_values(StringName(name), &values);
		EXPECT_EQ(values.size(), 1u) << name;
		ASSERT_EQ(reports.size(), 1u) << name;
		EXPECT_EQ(reports[0].function, "get_enum_values");
		EXPECT_EQ(reports[0].file, "core/core_constants");
		EXPECT_EQ(reports[0].error, "Condition \"!_global_enums.has(p_enum)\" is true.");
		EXPECT_EQ(reports[0].message, "Trying to get values of non-existing enum.");
	}

	reports.clear();
	CoreConstants::get_enum_values(StringName("Key"), nullptr);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].function, "get_enum_values");
	EXPECT_EQ(reports[0].error, "Parameter \"p_values\" is null.");
	EXPECT_EQ(reports[0].message, "Trying to get enum values with null map.");
}

TEST_F(CoreConstantsTest, UnregisterEmptiesAndRegisterRefills) {
	unregister_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("KEY_A")));
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName("Key")));
	List<StringName> enums;
	CoreConstants::get_enum_list(&enums);
	EXPECT_EQ(enums.size(), 0);

	register_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 528);
	HashMap<StringName, int64_t> values;
	CoreConstants::get_enum_values(StringName("Side"), &values);
	// A second registration round after clearing does not keep old members.
	EXPECT_EQ(values.size(), 4u);
	EXPECT_TRUE(reports.empty());
}

TEST_F(CoreConstantsTest, IndexOutOfRangeReportsAndGivesDefaults) {
	EXPECT_EQ(CoreConstants::get_global_constant_name(528), nullptr);
	EXPECT_EQ(CoreConstants::get_global_constant_value(-1), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant_bitfield(528));
	EXPECT_EQ(reports.size(), 3u);
}

} // namespace
