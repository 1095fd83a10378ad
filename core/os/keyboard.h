#pragma once

// Key codes and their names. A key code is one 32-bit value: the low 23 bits
// hold the key (a character key carries its upper-case code point, any other
// key a code above KEY_SPECIAL), the high bits hold modifier flags.

#include "core/typedefs.h"

class String;

enum Key : uint32_t {
	KEY_NONE = 0,
	// Codes above this one are keys that produce no character.
	KEY_SPECIAL = 0x400000,
	KEY_ESCAPE = KEY_SPECIAL | 0x01,
	KEY_TAB = KEY_SPECIAL | 0x02,
	KEY_BACKTAB = KEY_SPECIAL | 0x03,
	KEY_BACKSPACE = KEY_SPECIAL | 0x04,
	KEY_ENTER = KEY_SPECIAL | 0x05,
	KEY_KP_ENTER = KEY_SPECIAL | 0x06,
	KEY_INSERT = KEY_SPECIAL | 0x07,
	KEY_DELETE = KEY_SPECIAL | 0x08,
	KEY_PAUSE = KEY_SPECIAL | 0x09,
	KEY_PRINT = KEY_SPECIAL | 0x0A,
	KEY_SYSREQ = KEY_SPECIAL | 0x0B,
	KEY_CLEAR = KEY_SPECIAL | 0x0C,
	KEY_HOME = KEY_SPECIAL | 0x0D,
	KEY_END = KEY_SPECIAL | 0x0E,
	KEY_LEFT = KEY_SPECIAL | 0x0F,
	KEY_UP = KEY_SPECIAL | 0x10,
	KEY_RIGHT = KEY_SPECIAL | 0x11,
	KEY_DOWN = KEY_SPECIAL | 0x12,
	KEY_PAGEUP = KEY_SPECIAL | 0x13,
	KEY_PAGEDOWN = KEY_SPECIAL | 0x14,
	KEY_SHIFT = KEY_SPECIAL | 0x15,
	KEY_CTRL = KEY_SPECIAL | 0x16,
	KEY_META = KEY_SPECIAL | 0x17,
	KEY_ALT = KEY_SPECIAL | 0x18,
	KEY_CAPSLOCK = KEY_SPECIAL | 0x19,
	KEY_NUMLOCK = KEY_SPECIAL | 0x1A,
	KEY_SCROLLLOCK = KEY_SPECIAL | 0x1B,
	KEY_F1 = KEY_SPECIAL | 0x1C,
	KEY_F2 = KEY_SPECIAL | 0x1D,
	KEY_F3 = KEY_SPECIAL | 0x1E,
	KEY_F4 = KEY_SPECIAL | 0x1F,
	KEY_F5 = KEY_SPECIAL | 0x20,
	KEY_F6 = KEY_SPECIAL | 0x21,
	KEY_F7 = KEY_SPECIAL | 0x22,
	KEY_F8 = KEY_SPECIAL | 0x23,
	KEY_F9 = KEY_SPECIAL | 0x24,
	KEY_F10 = KEY_SPECIAL | 0x25,
	KEY_F11 = KEY_SPECIAL | 0x26,
	KEY_F12 = KEY_SPECIAL | 0x27,
	KEY_F13 = KEY_SPECIAL | 0x28,
	KEY_F14 = KEY_SPECIAL | 0x29,
	KEY_F15 = KEY_SPECIAL | 0x2A,
	KEY_F16 = KEY_SPECIAL | 0x2B,
	KEY_F17 = KEY_SPECIAL | 0x2C,
	KEY_F18 = KEY_SPECIAL | 0x2D,
	KEY_F19 = KEY_SPECIAL | 0x2E,
	KEY_F20 = KEY_SPECIAL | 0x2F,
	KEY_F21 = KEY_SPECIAL | 0x30,
	KEY_F22 = KEY_SPECIAL | 0x31,
	KEY_F23 = KEY_SPECIAL | 0x32,
	KEY_F24 = KEY_SPECIAL | 0x33,
	KEY_F25 = KEY_SPECIAL | 0x34,
	KEY_F26 = KEY_SPECIAL | 0x35,
	KEY_F27 = KEY_SPECIAL | 0x36,
	KEY_F28 = KEY_SPECIAL | 0x37,
	KEY_F29 = KEY_SPECIAL | 0x38,
	KEY_F30 = KEY_SPECIAL | 0x39,
	KEY_F31 = KEY_SPECIAL | 0x3A,
	KEY_F32 = KEY_SPECIAL | 0x3B,
	KEY_F33 = KEY_SPECIAL | 0x3C,
	KEY_F34 = KEY_SPECIAL | 0x3D,
	KEY_F35 = KEY_SPECIAL | 0x3E,
	KEY_KP_MULTIPLY = KEY_SPECIAL | 0x81,
	KEY_KP_DIVIDE = KEY_SPECIAL | 0x82,
	KEY_KP_SUBTRACT = KEY_SPECIAL | 0x83,
	KEY_KP_PERIOD = KEY_SPECIAL | 0x84,
	KEY_KP_ADD = KEY_SPECIAL | 0x85,
	KEY_KP_0 = KEY_SPECIAL | 0x86,
	KEY_KP_1 = KEY_SPECIAL | 0x87,
	KEY_KP_2 = KEY_SPECIAL | 0x88,
	KEY_KP_3 = KEY_SPECIAL | 0x89,
	KEY_KP_4 = KEY_SPECIAL | 0x8A,
	KEY_KP_5 = KEY_SPECIAL | 0x8B,
	KEY_KP_6 = KEY_SPECIAL | 0x8C,
	KEY_KP_7 = KEY_SPECIAL | 0x8D,
	KEY_KP_8 = KEY_SPECIAL | 0x8E,
	KEY_KP_9 = KEY_SPECIAL | 0x8F,
	KEY_MENU = KEY_SPECIAL | 0x42,
	KEY_HYPER = KEY_SPECIAL | 0x43,
	KEY_HELP = KEY_SPECIAL | 0x45,
	KEY_BACK = KEY_SPECIAL | 0x48,
	KEY_FORWARD = KEY_SPECIAL | 0x49,
	KEY_STOP = KEY_SPECIAL | 0x4A,
	KEY_REFRESH = KEY_SPECIAL | 0x4B,
	KEY_VOLUMEDOWN = KEY_SPECIAL | 0x4C,
	KEY_VOLUMEMUTE = KEY_SPECIAL | 0x4D,
	KEY_VOLUMEUP = KEY_SPECIAL | 0x4E,
	KEY_MEDIAPLAY = KEY_SPECIAL | 0x54,
	KEY_MEDIASTOP = KEY_SPECIAL | 0x55,
	KEY_MEDIAPREVIOUS = KEY_SPECIAL | 0x56,
	KEY_MEDIANEXT = KEY_SPECIAL | 0x57,
	KEY_MEDIARECORD = KEY_SPECIAL | 0x58,
	KEY_HOMEPAGE = KEY_SPECIAL | 0x59,
	KEY_FAVORITES = KEY_SPECIAL | 0x5A,
	KEY_SEARCH = KEY_SPECIAL | 0x5B,
	KEY_STANDBY = KEY_SPECIAL | 0x5C,
	KEY_OPENURL = KEY_SPECIAL | 0x5D,
	KEY_LAUNCHMAIL = KEY_SPECIAL | 0x5E,
	KEY_LAUNCHMEDIA = KEY_SPECIAL | 0x5F,
	KEY_LAUNCH0 = KEY_SPECIAL | 0x60,
	KEY_LAUNCH1 = KEY_SPECIAL | 0x61,
	KEY_LAUNCH2 = KEY_SPECIAL | 0x62,
	KEY_LAUNCH3 = KEY_SPECIAL | 0x63,
	KEY_LAUNCH4 = KEY_SPECIAL | 0x64,
	KEY_LAUNCH5 = KEY_SPECIAL | 0x65,
	KEY_LAUNCH6 = KEY_SPECIAL | 0x66,
	KEY_LAUNCH7 = KEY_SPECIAL | 0x67,
	KEY_LAUNCH8 = KEY_SPECIAL | 0x68,
	KEY_LAUNCH9 = KEY_SPECIAL | 0x69,
	KEY_LAUNCHA = KEY_SPECIAL | 0x6A,
	KEY_LAUNCHB = KEY_SPECIAL | 0x6B,
	KEY_LAUNCHC = KEY_SPECIAL | 0x6C,
	KEY_LAUNCHD = KEY_SPECIAL | 0x6D,
	KEY_LAUNCHE = KEY_SPECIAL | 0x6E,
	KEY_LAUNCHF = KEY_SPECIAL | 0x6F,
	KEY_GLOBE = KEY_SPECIAL | 0x70,
	KEY_KEYBOARD = KEY_SPECIAL | 0x71,
	KEY_JIS_EISU = KEY_SPECIAL | 0x72,
	KEY_JIS_KANA = KEY_SPECIAL | 0x73,
	KEY_UNKNOWN = 0x7FFFFF,

	// Character keys: the code point of the character (upper case for letters).
	KEY_SPACE = 0x0020,
	KEY_EXCLAM = 0x0021,
	KEY_QUOTEDBL = 0x0022,
	KEY_NUMBERSIGN = 0x0023,
	KEY_DOLLAR = 0x0024,
	KEY_PERCENT = 0x0025,
	KEY_AMPERSAND = 0x0026,
	KEY_APOSTROPHE = 0x0027,
	KEY_PARENLEFT = 0x0028,
	KEY_PARENRIGHT = 0x0029,
	KEY_ASTERISK = 0x002A,
	KEY_PLUS = 0x002B,
	KEY_COMMA = 0x002C,
	KEY_MINUS = 0x002D,
	KEY_PERIOD = 0x002E,
	KEY_SLASH = 0x002F,
	KEY_0 = 0x0030,
	KEY_1 = 0x0031,
	KEY_2 = 0x0032,
	KEY_3 = 0x0033,
	KEY_4 = 0x0034,
	KEY_5 = 0x0035,
	KEY_6 = 0x0036,
	KEY_7 = 0x0037,
	KEY_8 = 0x0038,
	KEY_9 = 0x0039,
	KEY_COLON = 0x003A,
	KEY_SEMICOLON = 0x003B,
	KEY_LESS = 0x003C,
	KEY_EQUAL = 0x003D,
	KEY_GREATER = 0x003E,
	KEY_QUESTION = 0x003F,
	KEY_AT = 0x0040,
	KEY_A = 0x0041,
	KEY_B = 0x0042,
	KEY_C = 0x0043,
	KEY_D = 0x0044,
	KEY_E = 0x0045,
	KEY_F = 0x0046,
	KEY_G = 0x0047,
	KEY_H = 0x0048,
	KEY_I = 0x0049,
	KEY_J = 0x004A,
	KEY_K = 0x004B,
	KEY_L = 0x004C,
	KEY_M = 0x004D,
	KEY_N = 0x004E,
	KEY_O = 0x004F,
	KEY_P = 0x0050,
	KEY_Q = 0x0051,
	KEY_R = 0x0052,
	KEY_S = 0x0053,
	KEY_T = 0x0054,
	KEY_U = 0x0055,
	KEY_V = 0x0056,
	KEY_W = 0x0057,
	KEY_X = 0x0058,
	KEY_Y = 0x0059,
	KEY_Z = 0x005A,
	KEY_BRACKETLEFT = 0x005B,
	KEY_BACKSLASH = 0x005C,
	KEY_BRACKETRIGHT = 0x005D,
	KEY_ASCIICIRCUM = 0x005E,
	KEY_UNDERSCORE = 0x005F,
	KEY_QUOTELEFT = 0x0060,
	KEY_BRACELEFT = 0x007B,
	KEY_BAR = 0x007C,
	KEY_BRACERIGHT = 0x007D,
	KEY_ASCIITILDE = 0x007E,
	KEY_YEN = 0x00A5,
	KEY_SECTION = 0x00A7,
};

enum KeyModifierMask : uint32_t {
	KEY_CODE_MASK = ((1 << 23) - 1),
	KEY_MODIFIER_MASK = (0x7F << 24),
	// The platform's command key: Control here. A bit of its own.
	KEY_MASK_CMD_OR_CTRL = 1 << 24,
	KEY_MASK_SHIFT = 1 << 25,
	KEY_MASK_ALT = 1 << 26,
	KEY_MASK_META = 1 << 27,
	KEY_MASK_CTRL = 1 << 28,
	KEY_MASK_KPAD = 1 << 29,
	KEY_MASK_GROUP_SWITCH = 1 << 30,
};

// A key with modifier flags is still a Key.
constexpr Key operator|(Key p_a, KeyModifierMask p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key operator|(KeyModifierMask p_a, Key p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key operator&(Key p_a, KeyModifierMask p_b) {
	return Key(uint32_t(p_a) & uint32_t(p_b));
}
constexpr KeyModifierMask operator|(KeyModifierMask p_a, KeyModifierMask p_b) {
	return KeyModifierMask(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key &operator|=(Key &r_a, KeyModifierMask p_b) {
	r_a = r_a | p_b;
	return r_a;
}
constexpr Key &operator|=(Key &r_a, Key p_b) {
	r_a = Key(uint32_t(r_a) | uint32_t(p_b));
	return r_a;
}

// Display text: modifiers then the key joined with "+" (Ctrl+Shift+A).
String keycode_get_string(Key p_code);
// Parses display text back into a key code; an unknown key gives 0 plus the
// recognised modifier flags.
Key find_keycode(const String &p_code);
// Whether the key produces text.
bool is_keycode_unicode(char32_t p_keycode);
// The name of the first row with exactly that code, or "".
const char *keycode_get_name(Key p_keycode);
// Number of named keys.
int keycode_get_count();
int keycode_get_value_by_index(int p_index);
const char *keycode_get_name_by_index(int p_index);

// 0 for a control character, else the character.
char32_t sanitize_key_text(char32_t p_char);
// The upper-case form of a printable ASCII character, otherwise p_keycode.
Key keycode_for_char(char32_t p_char, Key p_keycode);
// The upper-case form of any character except a control character, for which p_keycode.
Key key_label_for_char(char32_t p_char, Key p_keycode);
