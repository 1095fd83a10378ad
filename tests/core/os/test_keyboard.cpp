#include "core/os/keyboard.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

TEST(Keyboard, NameTable) {
	ASSERT_EQ(keycode_get_count(), 192);

	struct Row {
		int index;
		uint32_t code;
		const char *name;
	};
	// Spot checks along the table, in its order.
	const Row rows[] = {
		{ 0, 0x400001, "Escape" },
		{ 5, 0x400006, "Kp Enter" },
		{ 19, 0x400014, "PageDown" },
		{ 20, 0x400015, "Shift" },
		{ 21, 0x400016, "Ctrl" },
		{ 22, 0x400017, "Windows" },
		{ 23, 0x400016, "Ctrl" },
		{ 24, 0x400018, "Alt" },
		{ 27, 0x40001B, "ScrollLock" },
		{ 28, 0x40001C, "F1" },
		{ 62, 0x40003E, "F35" },
		{ 63, 0x400081, "Kp Multiply" },
		{ 67, 0x400085, "Kp Add" },
		{ 68, 0x400086, "Kp 0" },
		{ 77, 0x40008F, "Kp 9" },
		{ 78, 0x400042, "Menu" },
		{ 80, 0x400045, "Help" },
		{ 81, 0x400048, "Back" },
		{ 87, 0x40004E, "VolumeUp" },
		{ 88, 0x400054, "MediaPlay" },
		{ 96, 0x40005C, "StandBy" },
		{ 97, 0x40005D, "OpenURL" },
		{ 100, 0x400060, "Launch0" },
		{ 115, 0x40006F, "LaunchF" },
		{ 116, 0x400070, "Globe" },
		{ 117, 0x400071, "On-screen keyboard" },
		{ 118, 0x400072, "JIS Eisu" },
		{ 119, 0x400073, "JIS Kana" },
		{ 120, 0x7FFFFF, "Unknown" },
		{ 121, 0x20, "Space" },
		{ 123, 0x22, "QuoteDbl" },
		{ 136, 0x2F, "Slash" },
		{ 137, 0x30, "0" },
		{ 146, 0x39, "9" },
		{ 153, 0x40, "At" },
		{ 154, 0x41, "A" },
		{ 179, 0x5A, "Z" },
		{ 181, 0x5C, "BackSlash" },
		{ 184, 0x5F, "UnderScore" },
		{ 185, 0x60, "QuoteLeft" },
		{ 186, 0x7B, "BraceLeft" },
		{ 189, 0x7E, "AsciiTilde" },
		{ 190, 0xA5, "Yen" },
		{ 191, 0xA7, "Section" },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(uint32_t(keycode_get_value_by_index(row.index)), row.code) << row.index;
		EXPECT_STREQ(keycode_get_name_by_index(row.index), row.name) << row.index;
	}
}

TEST(Keyboard, EveryNamedKeyRoundTrips) {
	for (int i = 0; i < keycode_get_count(); i++) {
		const Key code = Key(keycode_get_value_by_index(i));
		const char *name = keycode_get_name_by_index(i);

		EXPECT_EQ(text_of(keycode_get_string(code)), name) << name;
		EXPECT_EQ(find_keycode(name), code) << name;
		// Case does not matter when parsing.
		EXPECT_EQ(find_keycode(String(name).to_lower()), code) << name;
		EXPECT_EQ(find_keycode(String(name).to_upper()), code) << name;
		// With every modifier the key keeps its name after the modifiers.
		const Key with_modifiers = code | KEY_MASK_CTRL | KEY_MASK_ALT | KEY_MASK_SHIFT | KEY_MASK_META;
		EXPECT_EQ(text_of(keycode_get_string(with_modifiers)), std::string("Ctrl+Alt+Shift+Windows+") + name);
		EXPECT_EQ(find_keycode(keycode_get_string(with_modifiers)), with_modifiers) << name;
	}
}

TEST(Keyboard, DisplayText) {
	struct Case {
		uint32_t code;
		const char *text;
	};
	const Case cases[] = {
		{ KEY_A | KEY_MASK_CTRL | KEY_MASK_SHIFT, "Ctrl+Shift+A" },
		{ KEY_F5 | KEY_MASK_META, "Windows+F5" },
		{ KEY_A | KEY_MASK_CMD_OR_CTRL, "Ctrl+A" },
		{ KEY_A | KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL, "Ctrl+Ctrl+A" },
		{ KEY_ESCAPE | KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | KEY_MASK_ALT | KEY_MASK_SHIFT | KEY_MASK_META, "Ctrl+Ctrl+Alt+Shift+Windows+Escape" },
		{ KEY_MASK_SHIFT, "Shift" },
		{ KEY_MASK_ALT | KEY_MASK_CTRL, "Ctrl+Alt" },
		{ KEY_NONE, "" },
		{ KEY_CTRL | KEY_MASK_CTRL, "Ctrl+Ctrl" },
		{ 0xE9, "\xc3\xa9" },
		{ 0xE9 | KEY_MASK_ALT, "Alt+\xc3\xa9" },
		// Pad and group-switch flags have no text.
		{ KEY_KP_5 | KEY_MASK_KPAD | KEY_MASK_GROUP_SWITCH, "Kp 5" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(keycode_get_string(Key(c.code))), c.text) << std::hex << c.code;
	}
}

TEST(Keyboard, UnnamedSpecialKeyKeepsItsCode) {
	const String text = keycode_get_string(Key(0x400044) | KEY_MASK_SHIFT);
	ASSERT_EQ(text.length(), 7);
	EXPECT_EQ(text.left(6), "Shift+");
	EXPECT_EQ(uint32_t(text[6]), 0x400044u);
}

TEST(Keyboard, Parsing) {
	struct Case {
		const char *text;
		uint32_t code;
	};
	const Case cases[] = {
		{ "ctrl+shift+a", KEY_A | KEY_MASK_CTRL | KEY_MASK_SHIFT },
		{ "Windows+F5", KEY_F5 | KEY_MASK_META },
		{ "ALT+kp enter", KEY_KP_ENTER | KEY_MASK_ALT },
		{ "", KEY_NONE },
		{ "Ctrl", KEY_CTRL },
		{ "Shift+Ctrl", KEY_CTRL | KEY_MASK_SHIFT },
		{ "Meta+A", KEY_A },
		{ "Command+A", KEY_A },
		{ "Shift+Nonsense", KEY_MASK_SHIFT },
		{ "Ctrl+", KEY_MASK_CTRL },
		{ "+", KEY_NONE },
		{ "Plus", KEY_PLUS },
		{ "Shift+Shift+1", KEY_1 | KEY_MASK_SHIFT },
		{ "\xc3\xa9", KEY_NONE },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uint32_t(find_keycode(String::from_utf8(c.text))), c.code) << c.text;
	}
}

TEST(Keyboard, Names) {
	EXPECT_STREQ(keycode_get_name(KEY_CTRL), "Ctrl");
	EXPECT_STREQ(keycode_get_name(KEY_META), "Windows");
	EXPECT_STREQ(keycode_get_name(KEY_KEYBOARD), "On-screen keyboard");
	EXPECT_STREQ(keycode_get_name(Key(0x400044)), "");
	EXPECT_STREQ(keycode_get_name(KEY_NONE), "");
	// Only the exact code has a name: flags make it another code.
	EXPECT_STREQ(keycode_get_name(KEY_A | KEY_MASK_SHIFT), "");
}

TEST(Keyboard, IndexOutsideTheTableIsReported) {
	testing::internal::CaptureStderr();
	EXPECT_EQ(keycode_get_value_by_index(192), 0);
	EXPECT_STREQ(keycode_get_name_by_index(-1), "");
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("Index p_index = 192 is out of bounds (_keycode_count = 192)."), std::string::npos) << err;
	EXPECT_NE(err.find("Index p_index = -1 is out of bounds (_keycode_count = 192)."), std::string::npos) << err;
}

TEST(Keyboard, TextProducingKeys) {
	struct Case {
		uint32_t code;
		bool unicode;
	};
	const Case cases[] = {
		{ KEY_A, true },
		{ KEY_SPACE, true },
		{ 0xE9, true },
		{ KEY_SPECIAL, true },
		{ KEY_ESCAPE, false },
		{ KEY_SHIFT, false },
		{ KEY_F35, false },
		{ 0x40003F, true },
		{ 0x400041, true },
		{ KEY_MENU, false },
		{ KEY_HYPER, false },
		{ 0x400044, true },
		{ KEY_HELP, false },
		{ 0x400046, true },
		{ 0x400047, true },
		{ KEY_BACK, false },
		{ KEY_VOLUMEUP, false },
		{ 0x40004F, true },
		{ 0x400053, true },
		{ KEY_MEDIAPLAY, false },
		{ KEY_LAUNCH5, false },
		{ KEY_JIS_KANA, false },
		{ 0x400074, true },
		{ KEY_KP_MULTIPLY, true },
		{ KEY_KP_9, true },
		{ KEY_UNKNOWN, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_keycode_unicode(c.code), c.unicode) << std::hex << c.code;
	}
}

TEST(Keyboard, CharacterHelpers) {
	EXPECT_EQ(sanitize_key_text(U'\t'), 0u);
	EXPECT_EQ(sanitize_key_text(31), 0u);
	EXPECT_EQ(sanitize_key_text(127), 0u);
	EXPECT_EQ(sanitize_key_text(U' '), U' ');
	EXPECT_EQ(sanitize_key_text(U'é'), U'é');

	EXPECT_EQ(keycode_for_char(U'a', KEY_Q), KEY_A);
	EXPECT_EQ(keycode_for_char(U'z', KEY_Q), KEY_Z);
	EXPECT_EQ(keycode_for_char(U'~', KEY_Q), KEY_ASCIITILDE);
	EXPECT_EQ(keycode_for_char(U' ', KEY_Q), KEY_SPACE);
	EXPECT_EQ(keycode_for_char(U'é', KEY_E), KEY_E);
	EXPECT_EQ(keycode_for_char(127, KEY_DELETE), KEY_DELETE);
	EXPECT_EQ(keycode_for_char(U'\n', KEY_ENTER), KEY_ENTER);

	EXPECT_EQ(key_label_for_char(U'é', KEY_E), Key(U'É'));
	EXPECT_EQ(key_label_for_char(U'a', KEY_Q), KEY_A);
	EXPECT_EQ(key_label_for_char(U'ж', KEY_Q), Key(U'Ж'));
	EXPECT_EQ(key_label_for_char(U'\t', KEY_TAB), KEY_TAB);
	EXPECT_EQ(key_label_for_char(127, KEY_DELETE), KEY_DELETE);
}

} // namespace
