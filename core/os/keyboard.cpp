#include "core/os/keyboard.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

struct _KeyCodeText {
	Key code;
	const char *text;
};

// Lookups scan from the top and take the first match, so the order matters
// where a code or a name occurs twice (Ctrl).
static const _KeyCodeText _keycodes[] = {
	{ KEY_ESCAPE, "Escape" },
	{ KEY_TAB, "Tab" },
	{ KEY_BACKTAB, "Backtab" },
	{ KEY_BACKSPACE, "Backspace" },
	{ KEY_ENTER, "Enter" },
	{ KEY_KP_ENTER, "Kp Enter" },
	{ KEY_INSERT, "Insert" },
	{ KEY_DELETE, "Delete" },
	{ KEY_PAUSE, "Pause" },
	{ KEY_PRINT, "Print" },
	{ KEY_SYSREQ, "SysReq" },
	{ KEY_CLEAR, "Clear" },
	{ KEY_HOME, "Home" },
	{ KEY_END, "End" },
	{ KEY_LEFT, "Left" },
	{ KEY_UP, "Up" },
	{ KEY_RIGHT, "Right" },
	{ KEY_DOWN, "Down" },
	{ KEY_PAGEUP, "PageUp" },
	{ KEY_PAGEDOWN, "PageDown" },
	{ KEY_SHIFT, "Shift" },
	{ KEY_CTRL, "Ctrl" },
	{ KEY_META, "Windows" },
	{ KEY_CTRL, "Ctrl" },
	{ KEY_ALT, "Alt" },
	{ KEY_CAPSLOCK, "CapsLock" },
	{ KEY_NUMLOCK, "NumLock" },
	{ KEY_SCROLLLOCK, "ScrollLock" },
	{ KEY_F1, "F1" },
	{ KEY_F2, "F2" },
	{ KEY_F3, "F3" },
	{ KEY_F4, "F4" },
	{ KEY_F5, "F5" },
	{ KEY_F6, "F6" },
	{ KEY_F7, "F7" },
	{ KEY_F8, "F8" },
	{ KEY_F9, "F9" },
	{ KEY_F10, "F10" },
	{ KEY_F11, "F11" },
	{ KEY_F12, "F12" },
	{ KEY_F13, "F13" },
	{ KEY_F14, "F14" },
	{ KEY_F15, "F15" },
	{ KEY_F16, "F16" },
	{ KEY_F17, "F17" },
	{ KEY_F18, "F18" },
	{ KEY_F19, "F19" },
	{ KEY_F20, "F20" },
	{ KEY_F21, "F21" },
	{ KEY_F22, "F22" },
	{ KEY_F23, "F23" },
	{ KEY_F24, "F24" },
	{ KEY_F25, "F25" },
	{ KEY_F26, "F26" },
	{ KEY_F27, "F27" },
	{ KEY_F28, "F28" },
	{ KEY_F29, "F29" },
	{ KEY_F30, "F30" },
	{ KEY_F31, "F31" },
	{ KEY_F32, "F32" },
	{ KEY_F33, "F33" },
	{ KEY_F34, "F34" },
	{ KEY_F35, "F35" },
	{ KEY_KP_MULTIPLY, "Kp Multiply" },
	{ KEY_KP_DIVIDE, "Kp Divide" },
	{ KEY_KP_SUBTRACT, "Kp Subtract" },
	{ KEY_KP_PERIOD, "Kp Period" },
	{ KEY_KP_ADD, "Kp Add" },
	{ KEY_KP_0, "Kp 0" },
	{ KEY_KP_1, "Kp 1" },
	{ KEY_KP_2, "Kp 2" },
	{ KEY_KP_3, "Kp 3" },
	{ KEY_KP_4, "Kp 4" },
	{ KEY_KP_5, "Kp 5" },
	{ KEY_KP_6, "Kp 6" },
	{ KEY_KP_7, "Kp 7" },
	{ KEY_KP_8, "Kp 8" },
	{ KEY_KP_9, "Kp 9" },
	{ KEY_MENU, "Menu" },
	{ KEY_HYPER, "Hyper" },
	{ KEY_HELP, "Help" },
	{ KEY_BACK, "Back" },
	{ KEY_FORWARD, "Forward" },
	{ KEY_STOP, "Stop" },
	{ KEY_REFRESH, "Refresh" },
	{ KEY_VOLUMEDOWN, "VolumeDown" },
	{ KEY_VOLUMEMUTE, "VolumeMute" },
	{ KEY_VOLUMEUP, "VolumeUp" },
	{ KEY_MEDIAPLAY, "MediaPlay" },
	{ KEY_MEDIASTOP, "MediaStop" },
	{ KEY_MEDIAPREVIOUS, "MediaPrevious" },
	{ KEY_MEDIANEXT, "MediaNext" },
	{ KEY_MEDIARECORD, "MediaRecord" },
	{ KEY_HOMEPAGE, "HomePage" },
	{ KEY_FAVORITES, "Favorites" },
	{ KEY_SEARCH, "Search" },
	{ KEY_STANDBY, "StandBy" },
	{ KEY_OPENURL, "OpenURL" },
	{ KEY_LAUNCHMAIL, "LaunchMail" },
	{ KEY_LAUNCHMEDIA, "LaunchMedia" },
	{ KEY_LAUNCH0, "Launch0" },
	{ KEY_LAUNCH1, "Launch1" },
	{ KEY_LAUNCH2, "Launch2" },
	{ KEY_LAUNCH3, "Launch3" },
	{ KEY_LAUNCH4, "Launch4" },
	{ KEY_LAUNCH5, "Launch5" },
	{ KEY_LAUNCH6, "Launch6" },
	{ KEY_LAUNCH7, "Launch7" },
	{ KEY_LAUNCH8, "Launch8" },
	{ KEY_LAUNCH9, "Launch9" },
	{ KEY_LAUNCHA, "LaunchA" },
	{ KEY_LAUNCHB, "LaunchB" },
	{ KEY_LAUNCHC, "LaunchC" },
	{ KEY_LAUNCHD, "LaunchD" },
	{ KEY_LAUNCHE, "LaunchE" },
	{ KEY_LAUNCHF, "LaunchF" },
	{ KEY_GLOBE, "Globe" },
	{ KEY_KEYBOARD, "On-screen keyboard" },
	{ KEY_JIS_EISU, "JIS Eisu" },
	{ KEY_JIS_KANA, "JIS Kana" },
	{ KEY_UNKNOWN, "Unknown" },
	{ KEY_SPACE, "Space" },
	{ KEY_EXCLAM, "Exclam" },
	{ KEY_QUOTEDBL, "QuoteDbl" },
	{ KEY_NUMBERSIGN, "NumberSign" },
	{ KEY_DOLLAR, "Dollar" },
	{ KEY_PERCENT, "Percent" },
	{ KEY_AMPERSAND, "Ampersand" },
	{ KEY_APOSTROPHE, "Apostrophe" },
	{ KEY_PARENLEFT, "ParenLeft" },
	{ KEY_PARENRIGHT, "ParenRight" },
	{ KEY_ASTERISK, "Asterisk" },
	{ KEY_PLUS, "Plus" },
	{ KEY_COMMA, "Comma" },
	{ KEY_MINUS, "Minus" },
	{ KEY_PERIOD, "Period" },
	{ KEY_SLASH, "Slash" },
	{ KEY_0, "0" },
	{ KEY_1, "1" },
	{ KEY_2, "2" },
	{ KEY_3, "3" },
	{ KEY_4, "4" },
	{ KEY_5, "5" },
	{ KEY_6, "6" },
	{ KEY_7, "7" },
	{ KEY_8, "8" },
	{ KEY_9, "9" },
	{ KEY_COLON, "Colon" },
	{ KEY_SEMICOLON, "Semicolon" },
	{ KEY_LESS, "Less" },
	{ KEY_EQUAL, "Equal" },
	{ KEY_GREATER, "Greater" },
	{ KEY_QUESTION, "Question" },
	{ KEY_AT, "At" },
	{ KEY_A, "A" },
	{ KEY_B, "B" },
	{ KEY_C, "C" },
	{ KEY_D, "D" },
	{ KEY_E, "E" },
	{ KEY_F, "F" },
	{ KEY_G, "G" },
	{ KEY_H, "H" },
	{ KEY_I, "I" },
	{ KEY_J, "J" },
	{ KEY_K, "K" },
	{ KEY_L, "L" },
	{ KEY_M, "M" },
	{ KEY_N, "N" },
	{ KEY_O, "O" },
	{ KEY_P, "P" },
	{ KEY_Q, "Q" },
	{ KEY_R, "R" },
	{ KEY_S, "S" },
	{ KEY_T, "T" },
	{ KEY_U, "U" },
	{ KEY_V, "V" },
	{ KEY_W, "W" },
	{ KEY_X, "X" },
	{ KEY_Y, "Y" },
	{ KEY_Z, "Z" },
	{ KEY_BRACKETLEFT, "BracketLeft" },
	{ KEY_BACKSLASH, "BackSlash" },
	{ KEY_BRACKETRIGHT, "BracketRight" },
	{ KEY_ASCIICIRCUM, "AsciiCircum" },
	{ KEY_UNDERSCORE, "UnderScore" },
	{ KEY_QUOTELEFT, "QuoteLeft" },
	{ KEY_BRACELEFT, "BraceLeft" },
	{ KEY_BAR, "Bar" },
	{ KEY_BRACERIGHT, "BraceRight" },
	{ KEY_ASCIITILDE, "AsciiTilde" },
	{ KEY_YEN, "Yen" },
	{ KEY_SECTION, "Section" },
	{ KEY_NONE, nullptr },
};

static constexpr int _keycode_count = int(sizeof(_keycodes) / sizeof(_keycodes[0])) - 1;

bool is_keycode_unicode(char32_t p_keycode) {
	switch (p_keycode) {
		case KEY_MENU:
		case KEY_HYPER:
		case KEY_HELP:
		case KEY_BACK:
		case KEY_FORWARD:
		case KEY_STOP:
		case KEY_REFRESH:
		case KEY_VOLUMEDOWN:
		case KEY_VOLUMEMUTE:
		case KEY_VOLUMEUP:
			return false;
		default:
			break;
	}
	// Navigation, editing, modifier, lock and function keys.
	if (p_keycode >= KEY_ESCAPE && p_keycode <= KEY_F35) {
		return false;
	}
	// Media and launcher keys.
	if (p_keycode >= KEY_MEDIAPLAY && p_keycode <= KEY_JIS_KANA) {
		return false;
	}
	return true;
}

String keycode_get_string(Key p_code) {
	String codestr;
	const bool meta_for_command = OS::get_singleton() && OS::get_singleton()->prefer_meta_over_ctrl();

	const auto append_part = [&codestr](const String &p_part) {
		if (!codestr.is_empty()) {
			codestr += "+";
		}
		codestr += p_part;
	};

	if ((p_code & KEY_MASK_CMD_OR_CTRL) && !meta_for_command) {
		append_part(keycode_get_name(KEY_CTRL));
	}
	if (p_code & KEY_MASK_CTRL) {
		append_part(keycode_get_name(KEY_CTRL));
	}
	if (p_code & KEY_MASK_ALT) {
		append_part(keycode_get_name(KEY_ALT));
	}
	if (p_code & KEY_MASK_SHIFT) {
		append_part(keycode_get_name(KEY_SHIFT));
	}
	if ((p_code & KEY_MASK_CMD_OR_CTRL) && meta_for_command) {
		append_part(keycode_get_name(KEY_META));
	}
	if (p_code & KEY_MASK_META) {
		append_part(keycode_get_name(KEY_META));
	}

	const Key key = p_code & KEY_CODE_MASK;
	if (key == KEY_NONE) {
		return codestr;
	}

	const char *name = keycode_get_name(key);
	if (name[0] != '\0') {
		append_part(name);
	} else {
		// Keys without a name show their character, stored as it is.
		const char32_t character = char32_t(key);
		String key_text;
		key_text.append_unchecked(&character, 1);
		append_part(key_text);
	}
	return codestr;
}

Key find_keycode(const String &p_code) {
	const Vector<String> code_parts = p_code.split("+");
	if (code_parts.is_empty()) {
		return KEY_NONE;
	}

	Key keycode = KEY_NONE;
	const String &last_part = code_parts[code_parts.size() - 1];
	for (int i = 0; i < _keycode_count; i++) {
		if (last_part.nocasecmp_to(_keycodes[i].text) == 0) {
			keycode = _keycodes[i].code;
			break;
		}
	}

	for (int64_t part = 0; part < code_parts.size() - 1; part++) {
		const String &code_part = code_parts[part];
		if (code_part.nocasecmp_to(keycode_get_name(KEY_SHIFT)) == 0) {
			keycode |= KEY_MASK_SHIFT;
		} else if (code_part.nocasecmp_to(keycode_get_name(KEY_CTRL)) == 0) {
			keycode |= KEY_MASK_CTRL;
		} else if (code_part.nocasecmp_to(keycode_get_name(KEY_META)) == 0) {
			keycode |= KEY_MASK_META;
		} else if (code_part.nocasecmp_to(keycode_get_name(KEY_ALT)) == 0) {
			keycode |= KEY_MASK_ALT;
		}
	}

	return keycode;
}

const char *keycode_get_name(Key p_keycode) {
	for (int i = 0; i < _keycode_count; i++) {
		if (_keycodes[i].code == p_keycode) {
			return _keycodes[i].text;
		}
	}
	return "";
}

int keycode_get_count() {
	return _keycode_count;
}

int keycode_get_value_by_index(int p_index) {
	ERR_FAIL_INDEX_V(p_index, _keycode_count, 0);
	return int(_keycodes[p_index].code);
}

const char *keycode_get_name_by_index(int p_index) {
	ERR_FAIL_INDEX_V(p_index, _keycode_count, "");
	return _keycodes[p_index].text;
}

char32_t sanitize_key_text(char32_t p_char) {
	if (p_char < 32 || p_char == 127) {
		return 0;
	}
	return p_char;
}

Key keycode_for_char(char32_t p_char, Key p_keycode) {
	if (p_char >= 32 && p_char <= 126) {
		// Only ASCII letters have an upper-case form in this range.
		if (p_char >= 'a' && p_char <= 'z') {
			return Key(p_char - ('a' - 'A'));
		}
		return Key(p_char);
	}
	return p_keycode;
}

Key key_label_for_char(char32_t p_char, Key p_keycode) {
	if (p_char < 32 || p_char == 127) {
		return p_keycode;
	}
	return Key(unicode_upper_of(p_char));
}
