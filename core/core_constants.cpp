#include "core/core_constants.h"

#include "core/error/error_macros.h"
#include "core/object/method_bind.h"
#include "core/templates/list.h"

#include <initializer_list>

Vector<CoreConstant> CoreConstants::_global_constants;
HashMap<StringName, int32_t> CoreConstants::_global_constants_map;
HashMap<StringName, Vector<CoreConstant>> CoreConstants::_global_enums;

void CoreConstants::_add_constant(const CoreConstant &p_constant) {
	_global_constants.push_back(p_constant);
	_global_constants_map[StringName(p_constant.name)] = int32_t(_global_constants.size() - 1);
	if (!p_constant.enum_name.is_empty()) {
		if (!_global_enums.has(p_constant.enum_name)) {
			_global_enums[p_constant.enum_name] = Vector<CoreConstant>();
		}
		_global_enums[p_constant.enum_name].push_back(p_constant);
	}
}

int32_t CoreConstants::get_global_constant_count() {
	return int32_t(_global_constants.size());
}

StringName CoreConstants::get_global_constant_enum(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _global_constants.size(), StringName());
	return _global_constants[p_index].enum_name;
}

const char *CoreConstants::get_global_constant_name(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _global_constants.size(), nullptr);
	return _global_constants[p_index].name;
}

int64_t CoreConstants::get_global_constant_value(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _global_constants.size(), 0);
	return _global_constants[p_index].value;
}

bool CoreConstants::is_global_constant_bitfield(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _global_constants.size(), false);
	return _global_constants[p_index].is_bitfield;
}

bool CoreConstants::get_ignore_value_in_docs(int32_t p_index) {
	ERR_FAIL_INDEX_V(p_index, _global_constants.size(), false);
	return _global_constants[p_index].ignore_value_in_docs;
}

int32_t CoreConstants::get_global_constant_index(const StringName &p_name) {
	ERR_FAIL_COND_V_MSG(!_global_constants_map.has(p_name), -1, "Trying to get index of non-existing constant.");
	return _global_constants_map[p_name];
}

bool CoreConstants::is_global_constant(const StringName &p_name) {
	return _global_constants_map.has(p_name);
}

bool CoreConstants::is_global_enum(const StringName &p_enum) {
	return _global_enums.has(p_enum);
}

void CoreConstants::get_enum_list(List<StringName, DefaultAllocator> *p_enums) {
	ERR_FAIL_NULL(p_enums);
	for (const KeyValue<StringName, Vector<CoreConstant>> &E : _global_enums) {
		p_enums->push_back(E.key);
	}
}

void CoreConstants::get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values) {
	// The reports name this file and function whatever the build calls them.
	if (p_values == nullptr) {
		_err_print_error("get_enum_values", "core/core_constants", __LINE__, "Parameter \"p_values\" is null.", "Trying to get enum values with null map.");
		return;
	}
	const Vector<CoreConstant> *members = _global_enums.getptr(p_enum);
	if (members == nullptr) {
		_err_print_error("get_enum_values", "core/core_constants", __LINE__, "Condition \"!_global_enums.has(p_enum)\" is true.", "Trying to get values of non-existing enum.");
		return;
	}
	for (const CoreConstant &constant : *members) {
		(*p_values)[StringName(constant.name)] = constant.value;
	}
}

// Registers the members of one enum, or plain constants when
// p_qualified_enum is empty. The enum name is the one the class database
// gives the enum's type, derived from its qualified name ("Variant::Type").
class CoreConstantRegistrar {
	StringName enum_name;
	bool is_bitfield = false;

public:
	CoreConstantRegistrar(const char *p_qualified_enum, bool p_is_bitfield) :
			is_bitfield(p_is_bitfield) {
		if (p_qualified_enum[0] != '\0') {
			enum_name = StringName(enum_name_from_qualified_string(String(p_qualified_enum)));
		}
	}

	CoreConstantRegistrar &add(const char *p_name, int64_t p_value) {
		CoreConstants::_add_constant(CoreConstant(enum_name, p_name, p_value, false, is_bitfield));
		return *this;
	}

	// Members with the values p_first, p_first + 1, ... in the order given.
	CoreConstantRegistrar &run(int64_t p_first, std::initializer_list<const char *> p_names) {
		int64_t value = p_first;
		for (const char *name : p_names) {
			add(name, value++);
		}
		return *this;
	}
};

static constexpr int64_t KEY_SPECIAL_BIT = 0x400000;

void register_global_constants() {
	CoreConstantRegistrar("Side", false)
			.run(0, { "SIDE_LEFT", "SIDE_TOP", "SIDE_RIGHT", "SIDE_BOTTOM" });

	CoreConstantRegistrar("Corner", false)
			.run(0, { "CORNER_TOP_LEFT", "CORNER_TOP_RIGHT", "CORNER_BOTTOM_RIGHT", "CORNER_BOTTOM_LEFT" });

	CoreConstantRegistrar("Orientation", false)
			.add("VERTICAL", 1)
			.add("HORIZONTAL", 0);

	CoreConstantRegistrar("ClockDirection", false)
			.run(0, { "CLOCKWISE", "COUNTERCLOCKWISE" });

	CoreConstantRegistrar("HorizontalAlignment", false)
			.run(0, { "HORIZONTAL_ALIGNMENT_LEFT", "HORIZONTAL_ALIGNMENT_CENTER", "HORIZONTAL_ALIGNMENT_RIGHT", "HORIZONTAL_ALIGNMENT_FILL" });

	CoreConstantRegistrar("VerticalAlignment", false)
			.run(0, { "VERTICAL_ALIGNMENT_TOP", "VERTICAL_ALIGNMENT_CENTER", "VERTICAL_ALIGNMENT_BOTTOM", "VERTICAL_ALIGNMENT_FILL" });

	// The image and text halves combine, but the enum is not a bit field.
	CoreConstantRegistrar("InlineAlignment", false)
			.add("INLINE_ALIGNMENT_TOP_TO", 0)
			.add("INLINE_ALIGNMENT_CENTER_TO", 1)
			.add("INLINE_ALIGNMENT_BASELINE_TO", 3)
			.add("INLINE_ALIGNMENT_BOTTOM_TO", 2)
			.add("INLINE_ALIGNMENT_TO_TOP", 0)
			.add("INLINE_ALIGNMENT_TO_CENTER", 4)
			.add("INLINE_ALIGNMENT_TO_BASELINE", 8)
			.add("INLINE_ALIGNMENT_TO_BOTTOM", 12)
			.add("INLINE_ALIGNMENT_TOP", 0)
			.add("INLINE_ALIGNMENT_CENTER", 5)
			.add("INLINE_ALIGNMENT_BOTTOM", 14)
			.add("INLINE_ALIGNMENT_IMAGE_MASK", 3)
			.add("INLINE_ALIGNMENT_TEXT_MASK", 12);

	CoreConstantRegistrar("EulerOrder", false)
			.run(0, { "EULER_ORDER_XYZ", "EULER_ORDER_XZY", "EULER_ORDER_YXZ", "EULER_ORDER_YZX", "EULER_ORDER_ZXY", "EULER_ORDER_ZYX" });

	CoreConstantRegistrar("Key", false)
			.add("KEY_NONE", 0)
			.add("KEY_SPECIAL", KEY_SPECIAL_BIT)
			.run(KEY_SPECIAL_BIT | 0x01, { "KEY_ESCAPE", "KEY_TAB", "KEY_BACKTAB", "KEY_BACKSPACE", "KEY_ENTER", "KEY_KP_ENTER", "KEY_INSERT", "KEY_DELETE", "KEY_PAUSE", "KEY_PRINT", "KEY_SYSREQ", "KEY_CLEAR", "KEY_HOME", "KEY_END", "KEY_LEFT", "KEY_UP", "KEY_RIGHT", "KEY_DOWN", "KEY_PAGEUP", "KEY_PAGEDOWN", "KEY_SHIFT", "KEY_CTRL", "KEY_META", "KEY_ALT", "KEY_CAPSLOCK", "KEY_NUMLOCK", "KEY_SCROLLLOCK" })
			.run(KEY_SPECIAL_BIT | 0x1C, { "KEY_F1", "KEY_F2", "KEY_F3", "KEY_F4", "KEY_F5", "KEY_F6", "KEY_F7", "KEY_F8", "KEY_F9", "KEY_F10", "KEY_F11", "KEY_F12", "KEY_F13", "KEY_F14", "KEY_F15", "KEY_F16", "KEY_F17", "KEY_F18", "KEY_F19", "KEY_F20", "KEY_F21", "KEY_F22", "KEY_F23", "KEY_F24", "KEY_F25", "KEY_F26", "KEY_F27", "KEY_F28", "KEY_F29", "KEY_F30", "KEY_F31", "KEY_F32", "KEY_F33", "KEY_F34", "KEY_F35" })
			.run(KEY_SPECIAL_BIT | 0x81, { "KEY_KP_MULTIPLY", "KEY_KP_DIVIDE", "KEY_KP_SUBTRACT", "KEY_KP_PERIOD", "KEY_KP_ADD", "KEY_KP_0", "KEY_KP_1", "KEY_KP_2", "KEY_KP_3", "KEY_KP_4", "KEY_KP_5", "KEY_KP_6", "KEY_KP_7", "KEY_KP_8", "KEY_KP_9" })
			.add("KEY_MENU", KEY_SPECIAL_BIT | 0x42)
			.add("KEY_HYPER", KEY_SPECIAL_BIT | 0x43)
			.add("KEY_HELP", KEY_SPECIAL_BIT | 0x45)
			.run(KEY_SPECIAL_BIT | 0x48, { "KEY_BACK", "KEY_FORWARD", "KEY_STOP", "KEY_REFRESH", "KEY_VOLUMEDOWN", "KEY_VOLUMEMUTE", "KEY_VOLUMEUP" })
			.run(KEY_SPECIAL_BIT | 0x54, { "KEY_MEDIAPLAY", "KEY_MEDIASTOP", "KEY_MEDIAPREVIOUS", "KEY_MEDIANEXT", "KEY_MEDIARECORD", "KEY_HOMEPAGE", "KEY_FAVORITES", "KEY_SEARCH", "KEY_STANDBY", "KEY_OPENURL", "KEY_LAUNCHMAIL", "KEY_LAUNCHMEDIA", "KEY_LAUNCH0", "KEY_LAUNCH1", "KEY_LAUNCH2", "KEY_LAUNCH3", "KEY_LAUNCH4", "KEY_LAUNCH5", "KEY_LAUNCH6", "KEY_LAUNCH7", "KEY_LAUNCH8", "KEY_LAUNCH9", "KEY_LAUNCHA", "KEY_LAUNCHB", "KEY_LAUNCHC", "KEY_LAUNCHD", "KEY_LAUNCHE", "KEY_LAUNCHF", "KEY_GLOBE", "KEY_KEYBOARD", "KEY_JIS_EISU", "KEY_JIS_KANA" })
			.add("KEY_UNKNOWN", 0x7FFFFF)
			.run(32, { "KEY_SPACE", "KEY_EXCLAM", "KEY_QUOTEDBL", "KEY_NUMBERSIGN", "KEY_DOLLAR", "KEY_PERCENT", "KEY_AMPERSAND", "KEY_APOSTROPHE", "KEY_PARENLEFT", "KEY_PARENRIGHT", "KEY_ASTERISK", "KEY_PLUS", "KEY_COMMA", "KEY_MINUS", "KEY_PERIOD", "KEY_SLASH", "KEY_0", "KEY_1", "KEY_2", "KEY_3", "KEY_4", "KEY_5", "KEY_6", "KEY_7", "KEY_8", "KEY_9", "KEY_COLON", "KEY_SEMICOLON", "KEY_LESS", "KEY_EQUAL", "KEY_GREATER", "KEY_QUESTION", "KEY_AT", "KEY_A", "KEY_B", "KEY_C", "KEY_D", "KEY_E", "KEY_F", "KEY_G", "KEY_H", "KEY_I", "KEY_J", "KEY_K", "KEY_L", "KEY_M", "KEY_N", "KEY_O", "KEY_P", "KEY_Q", "KEY_R", "KEY_S", "KEY_T", "KEY_U", "KEY_V", "KEY_W", "KEY_X", "KEY_Y", "KEY_Z", "KEY_BRACKETLEFT", "KEY_BACKSLASH", "KEY_BRACKETRIGHT", "KEY_ASCIICIRCUM", "KEY_UNDERSCORE", "KEY_QUOTELEFT" })
			.run(123, { "KEY_BRACELEFT", "KEY_BAR", "KEY_BRACERIGHT", "KEY_ASCIITILDE" })
			.add("KEY_YEN", 165)
			.add("KEY_SECTION", 167);

	CoreConstantRegistrar("KeyModifierMask", true)
			.add("KEY_CODE_MASK", 0x7FFFFF)
			.add("KEY_MODIFIER_MASK", 0x7F000000)
			.add("KEY_MASK_CMD_OR_CTRL", 0x1000000)
			.add("KEY_MASK_SHIFT", 0x2000000)
			.add("KEY_MASK_ALT", 0x4000000)
			.add("KEY_MASK_META", 0x8000000)
			.add("KEY_MASK_CTRL", 0x10000000)
			.add("KEY_MASK_KPAD", 0x20000000)
			.add("KEY_MASK_GROUP_SWITCH", 0x40000000);

	CoreConstantRegistrar("KeyLocation", false)
			.run(0, { "KEY_LOCATION_UNSPECIFIED", "KEY_LOCATION_LEFT", "KEY_LOCATION_RIGHT" });

	CoreConstantRegistrar("MouseButton", false)
			.run(0, { "MOUSE_BUTTON_NONE", "MOUSE_BUTTON_LEFT", "MOUSE_BUTTON_RIGHT", "MOUSE_BUTTON_MIDDLE", "MOUSE_BUTTON_WHEEL_UP", "MOUSE_BUTTON_WHEEL_DOWN", "MOUSE_BUTTON_WHEEL_LEFT", "MOUSE_BUTTON_WHEEL_RIGHT", "MOUSE_BUTTON_XBUTTON1", "MOUSE_BUTTON_XBUTTON2" });

	CoreConstantRegistrar("MouseButtonMask", true)
			.add("MOUSE_BUTTON_MASK_LEFT", 0x1)
			.add("MOUSE_BUTTON_MASK_RIGHT", 0x2)
			.add("MOUSE_BUTTON_MASK_MIDDLE", 0x4)
			.add("MOUSE_BUTTON_MASK_MB_XBUTTON1", 0x80)
			.add("MOUSE_BUTTON_MASK_MB_XBUTTON2", 0x100);

	CoreConstantRegistrar("JoyButton", false)
			.run(-1, { "JOY_BUTTON_INVALID", "JOY_BUTTON_A", "JOY_BUTTON_B", "JOY_BUTTON_X", "JOY_BUTTON_Y", "JOY_BUTTON_BACK", "JOY_BUTTON_GUIDE", "JOY_BUTTON_START", "JOY_BUTTON_LEFT_STICK", "JOY_BUTTON_RIGHT_STICK", "JOY_BUTTON_LEFT_SHOULDER", "JOY_BUTTON_RIGHT_SHOULDER", "JOY_BUTTON_DPAD_UP", "JOY_BUTTON_DPAD_DOWN", "JOY_BUTTON_DPAD_LEFT", "JOY_BUTTON_DPAD_RIGHT", "JOY_BUTTON_MISC1", "JOY_BUTTON_PADDLE1", "JOY_BUTTON_PADDLE2", "JOY_BUTTON_PADDLE3", "JOY_BUTTON_PADDLE4", "JOY_BUTTON_TOUCHPAD", "JOY_BUTTON_MISC2", "JOY_BUTTON_MISC3", "JOY_BUTTON_MISC4", "JOY_BUTTON_MISC5", "JOY_BUTTON_MISC6", "JOY_BUTTON_SDL_MAX" })
			.add("JOY_BUTTON_MAX", 128);

	CoreConstantRegistrar("JoyAxis", false)
			.run(-1, { "JOY_AXIS_INVALID", "JOY_AXIS_LEFT_X", "JOY_AXIS_LEFT_Y", "JOY_AXIS_RIGHT_X", "JOY_AXIS_RIGHT_Y", "JOY_AXIS_TRIGGER_LEFT", "JOY_AXIS_TRIGGER_RIGHT", "JOY_AXIS_SDL_MAX" })
			.add("JOY_AXIS_MAX", 10);

	// The status values of the MIDI standard.
	CoreConstantRegistrar("MIDIMessage", false)
			.add("MIDI_MESSAGE_NONE", 0)
			.run(0x8, { "MIDI_MESSAGE_NOTE_OFF", "MIDI_MESSAGE_NOTE_ON", "MIDI_MESSAGE_AFTERTOUCH", "MIDI_MESSAGE_CONTROL_CHANGE", "MIDI_MESSAGE_PROGRAM_CHANGE", "MIDI_MESSAGE_CHANNEL_PRESSURE", "MIDI_MESSAGE_PITCH_BEND" })
			.run(0xF0, { "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", "MIDI_MESSAGE_QUARTER_FRAME", "MIDI_MESSAGE_SONG_POSITION_POINTER", "MIDI_MESSAGE_SONG_SELECT" })
			.add("MIDI_MESSAGE_TUNE_REQUEST", 0xF6)
			.add("MIDI_MESSAGE_TIMING_CLOCK", 0xF8)
			.run(0xFA, { "MIDI_MESSAGE_START", "MIDI_MESSAGE_CONTINUE", "MIDI_MESSAGE_STOP" })
			.add("MIDI_MESSAGE_ACTIVE_SENSING", 0xFE)
			.add("MIDI_MESSAGE_SYSTEM_RESET", 0xFF);

	CoreConstantRegistrar("Error", false)
			.run(0, { "OK", "FAILED", "ERR_UNAVAILABLE", "ERR_UNCONFIGURED", "ERR_UNAUTHORIZED", "ERR_PARAMETER_RANGE_ERROR", "ERR_OUT_OF_MEMORY", "ERR_FILE_NOT_FOUND", "ERR_FILE_BAD_DRIVE", "ERR_FILE_BAD_PATH", "ERR_FILE_NO_PERMISSION", "ERR_FILE_ALREADY_IN_USE", "ERR_FILE_CANT_OPEN", "ERR_FILE_CANT_WRITE", "ERR_FILE_CANT_READ", "ERR_FILE_UNRECOGNIZED", "ERR_FILE_CORRUPT", "ERR_FILE_MISSING_DEPENDENCIES", "ERR_FILE_EOF", "ERR_CANT_OPEN", "ERR_CANT_CREATE", "ERR_QUERY_FAILED", "ERR_ALREADY_IN_USE", "ERR_LOCKED", "ERR_TIMEOUT", "ERR_CANT_CONNECT", "ERR_CANT_RESOLVE", "ERR_CONNECTION_ERROR", "ERR_CANT_ACQUIRE_RESOURCE", "ERR_CANT_FORK", "ERR_INVALID_DATA", "ERR_INVALID_PARAMETER", "ERR_ALREADY_EXISTS", "ERR_DOES_NOT_EXIST", "ERR_DATABASE_CANT_READ", "ERR_DATABASE_CANT_WRITE", "ERR_COMPILATION_FAILED", "ERR_METHOD_NOT_FOUND", "ERR_LINK_FAILED", "ERR_SCRIPT_FAILED", "ERR_CYCLIC_LINK", "ERR_INVALID_DECLARATION", "ERR_DUPLICATE_SYMBOL", "ERR_PARSE_ERROR", "ERR_BUSY", "ERR_SKIP", "ERR_HELP", "ERR_BUG", "ERR_PRINTER_ON_FIRE" });

	// Listed in the order scripts have always seen them, not by value.
	CoreConstantRegistrar("PropertyHint", false)
			.run(0, { "PROPERTY_HINT_NONE", "PROPERTY_HINT_RANGE", "PROPERTY_HINT_ENUM", "PROPERTY_HINT_ENUM_SUGGESTION", "PROPERTY_HINT_EXP_EASING", "PROPERTY_HINT_LINK", "PROPERTY_HINT_FLAGS", "PROPERTY_HINT_LAYERS_2D_RENDER", "PROPERTY_HINT_LAYERS_2D_PHYSICS", "PROPERTY_HINT_LAYERS_2D_NAVIGATION", "PROPERTY_HINT_LAYERS_3D_RENDER", "PROPERTY_HINT_LAYERS_3D_PHYSICS", "PROPERTY_HINT_LAYERS_3D_NAVIGATION" })
			.add("PROPERTY_HINT_LAYERS_AVOIDANCE", 37)
			.run(13, { "PROPERTY_HINT_FILE", "PROPERTY_HINT_DIR", "PROPERTY_HINT_GLOBAL_FILE", "PROPERTY_HINT_GLOBAL_DIR", "PROPERTY_HINT_RESOURCE_TYPE", "PROPERTY_HINT_MULTILINE_TEXT", "PROPERTY_HINT_EXPRESSION", "PROPERTY_HINT_PLACEHOLDER_TEXT", "PROPERTY_HINT_COLOR_NO_ALPHA", "PROPERTY_HINT_OBJECT_ID", "PROPERTY_HINT_TYPE_STRING", "PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE", "PROPERTY_HINT_OBJECT_TOO_BIG", "PROPERTY_HINT_NODE_PATH_VALID_TYPES", "PROPERTY_HINT_SAVE_FILE", "PROPERTY_HINT_GLOBAL_SAVE_FILE", "PROPERTY_HINT_INT_IS_OBJECTID", "PROPERTY_HINT_INT_IS_POINTER", "PROPERTY_HINT_ARRAY_TYPE" })
			.add("PROPERTY_HINT_DICTIONARY_TYPE", 38)
			.run(32, { "PROPERTY_HINT_LOCALE_ID", "PROPERTY_HINT_LOCALIZABLE_STRING", "PROPERTY_HINT_NODE_TYPE", "PROPERTY_HINT_HIDE_QUATERNION_EDIT", "PROPERTY_HINT_PASSWORD" })
			.add("PROPERTY_HINT_TOOL_BUTTON", 39)
			.add("PROPERTY_HINT_ONESHOT", 40)
			.add("PROPERTY_HINT_GROUP_ENABLE", 42)
			.add("PROPERTY_HINT_INPUT_NAME", 43)
			.add("PROPERTY_HINT_FILE_PATH", 44)
			.add("PROPERTY_HINT_MAX", 45);

	{
		CoreConstantRegistrar usage("PropertyUsageFlags", true);
		usage.add("PROPERTY_USAGE_NONE", 0);
		// One bit each from bit 1 up; bit 0 is unused.
		static const char *const single_bits[] = { "PROPERTY_USAGE_STORAGE", "PROPERTY_USAGE_EDITOR", "PROPERTY_USAGE_INTERNAL", "PROPERTY_USAGE_CHECKABLE", "PROPERTY_USAGE_CHECKED", "PROPERTY_USAGE_GROUP", "PROPERTY_USAGE_CATEGORY", "PROPERTY_USAGE_SUBGROUP", "PROPERTY_USAGE_CLASS_IS_BITFIELD", "PROPERTY_USAGE_NO_INSTANCE_STATE", "PROPERTY_USAGE_RESTART_IF_CHANGED", "PROPERTY_USAGE_SCRIPT_VARIABLE", "PROPERTY_USAGE_STORE_IF_NULL", "PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED", "PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE", "PROPERTY_USAGE_CLASS_IS_ENUM", "PROPERTY_USAGE_NIL_IS_VARIANT", "PROPERTY_USAGE_ARRAY", "PROPERTY_USAGE_ALWAYS_DUPLICATE", "PROPERTY_USAGE_NEVER_DUPLICATE", "PROPERTY_USAGE_HIGH_END_GFX", "PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT", "PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT", "PROPERTY_USAGE_KEYING_INCREMENTS", "PROPERTY_USAGE_DEFERRED_SET_RESOURCE", "PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT", "PROPERTY_USAGE_EDITOR_BASIC_SETTING", "PROPERTY_USAGE_READ_ONLY", "PROPERTY_USAGE_SECRET" };
		int bit = 1;
		for (const char *name : single_bits) {
			usage.add(name, int64_t(1) << bit++);
		}
		usage.add("PROPERTY_USAGE_DEFAULT", 0x6);
		usage.add("PROPERTY_USAGE_NO_EDITOR", 0x2);
	}

	CoreConstantRegistrar("MethodFlags", true)
			.add("METHOD_FLAG_NORMAL", 0x1)
			.add("METHOD_FLAG_EDITOR", 0x2)
			.add("METHOD_FLAG_CONST", 0x4)
			.add("METHOD_FLAG_VIRTUAL", 0x8)
			.add("METHOD_FLAG_VARARG", 0x10)
			.add("METHOD_FLAG_STATIC", 0x20)
			.add("METHOD_FLAG_OBJECT_CORE", 0x40)
			.add("METHOD_FLAG_VIRTUAL_REQUIRED", 0x80)
			.add("METHOD_FLAGS_DEFAULT", 0x1);

	CoreConstantRegistrar("", false)
			.add("UINT8_MAX", UINT8_MAX)
			.add("UINT16_MAX", UINT16_MAX)
			.add("UINT32_MAX", int64_t(UINT32_MAX))
			.add("INT8_MIN", INT8_MIN)
			.add("INT8_MAX", INT8_MAX)
			.add("INT16_MIN", INT16_MIN)
			.add("INT16_MAX", INT16_MAX)
			.add("INT32_MIN", INT32_MIN)
			.add("INT32_MAX", INT32_MAX)
			.add("INT64_MIN", INT64_MIN)
			.add("INT64_MAX", INT64_MAX);

	CoreConstantRegistrar("Variant::Type", false)
			.run(0, { "TYPE_NIL", "TYPE_BOOL", "TYPE_INT", "TYPE_FLOAT", "TYPE_STRING", "TYPE_VECTOR2", "TYPE_VECTOR2I", "TYPE_RECT2", "TYPE_RECT2I", "TYPE_VECTOR3", "TYPE_VECTOR3I", "TYPE_TRANSFORM2D", "TYPE_VECTOR4", "TYPE_VECTOR4I", "TYPE_PLANE", "TYPE_QUATERNION", "TYPE_AABB", "TYPE_BASIS", "TYPE_TRANSFORM3D", "TYPE_PROJECTION", "TYPE_COLOR", "TYPE_STRING_NAME", "TYPE_NODE_PATH", "TYPE_RID", "TYPE_OBJECT", "TYPE_CALLABLE", "TYPE_SIGNAL", "TYPE_DICTIONARY", "TYPE_ARRAY", "TYPE_PACKED_BYTE_ARRAY", "TYPE_PACKED_INT32_ARRAY", "TYPE_PACKED_INT64_ARRAY", "TYPE_PACKED_FLOAT32_ARRAY", "TYPE_PACKED_FLOAT64_ARRAY", "TYPE_PACKED_STRING_ARRAY", "TYPE_PACKED_VECTOR2_ARRAY", "TYPE_PACKED_VECTOR3_ARRAY", "TYPE_PACKED_COLOR_ARRAY", "TYPE_PACKED_VECTOR4_ARRAY", "TYPE_MAX" });

	CoreConstantRegistrar("Variant::Operator", false)
			.run(0, { "OP_EQUAL", "OP_NOT_EQUAL", "OP_LESS", "OP_LESS_EQUAL", "OP_GREATER", "OP_GREATER_EQUAL", "OP_ADD", "OP_SUBTRACT", "OP_MULTIPLY", "OP_DIVIDE", "OP_NEGATE", "OP_POSITIVE", "OP_MODULE", "OP_POWER", "OP_SHIFT_LEFT", "OP_SHIFT_RIGHT", "OP_BIT_AND", "OP_BIT_OR", "OP_BIT_XOR", "OP_BIT_NEGATE", "OP_AND", "OP_OR", "OP_XOR", "OP_NOT", "OP_IN", "OP_MAX" });
}

void unregister_global_constants() {
	CoreConstants::_global_constants.clear();
	CoreConstants::_global_constants_map.clear();
	CoreConstants::_global_enums.clear();
}
