#include "core/debugger/debugger_marshalls.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"

namespace {

// Refuses an array whose size differs from what the record needs. The
// condition texts are those the front end's logs have always shown.
bool check_too_short(const char *p_function, const char *p_file, int p_line, const Array &p_arr, uint32_t p_required, const char *p_condition, const char *p_record) {
	if ((uint32_t)p_arr.size() >= p_required) {
		return true;
	}
	_err_print_error_string_message(p_function, p_file, p_line, p_condition,
			String("Malformed ") + p_record + " message from script debugger, message too short. Expected size: " + String::num_uint64(p_required) + ", actual size: " + String::num_int64(p_arr.size()));
	return false;
}

bool check_too_long(const char *p_function, const char *p_file, int p_line, const Array &p_arr, uint32_t p_required, const char *p_condition, const char *p_record) {
	if ((uint32_t)p_arr.size() <= p_required) {
		return true;
	}
	_err_print_error_string_message(p_function, p_file, p_line, p_condition,
			String("Malformed ") + p_record + " message from script debugger, message too long. Expected size: " + String::num_uint64(p_required) + ", actual size: " + String::num_int64(p_arr.size()));
	return false;
}

} // namespace

#define CHECK_SHORT(m_required, m_condition, m_record)                                                    \
	if (!check_too_short(FUNCTION_STR, __FILE__, __LINE__, p_arr, m_required, m_condition, m_record)) { \
		return false;                                                                                    \
	}
#define CHECK_LONG(m_required, m_condition, m_record)                                                    \
	if (!check_too_long(FUNCTION_STR, __FILE__, __LINE__, p_arr, m_required, m_condition, m_record)) { \
		return false;                                                                                   \
	}

Array DebuggerMarshalls::ScriptStackVariable::serialize(int p_max_size) {
	Array arr;
	arr.push_back(name);
	arr.push_back(type);
	arr.push_back(value.get_type());

	Variant var = value;
	// A freed or null object would not survive the trip; its tag still tells what it was.
	if (value.get_type() == Variant::OBJECT && value.get_validated_object() == nullptr) {
		var = Variant();
	}

	int len = 0;
	const Error err = encode_variant(var, nullptr, len, false);
	if (err != OK) {
		ERR_PRINT("Failed to encode variant.");
	}

	if (len > p_max_size) {
		arr.push_back(Variant());
	} else {
		arr.push_back(var);
	}
	arr.push_back(class_name);
	return arr;
}

bool DebuggerMarshalls::ScriptStackVariable::deserialize(const Array &p_arr) {
	CHECK_SHORT(5, "Condition \"(uint32_t)p_arr.size() < (uint32_t)(5)\" is true. Returning: false", "ScriptStackVariable");
	name = p_arr[0];
	type = int(int64_t(p_arr[1]));
	var_type = int(int64_t(p_arr[2]));
	value = p_arr[3];
	class_name = p_arr[4];
	CHECK_LONG(5, "Condition \"(uint32_t)p_arr.size() > (uint32_t)5\" is true. Returning: false", "ScriptStackVariable");
	return true;
}

Array DebuggerMarshalls::ScriptStackDump::serialize() {
	Array arr;
	arr.push_back(frames.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : frames) {
		arr.push_back(frame.file);
		arr.push_back(frame.line);
		arr.push_back(frame.func);
	}
	return arr;
}

bool DebuggerMarshalls::ScriptStackDump::deserialize(const Array &p_arr) {
	CHECK_SHORT(1, "Condition \"(uint32_t)p_arr.size() < (uint32_t)(1)\" is true. Returning: false", "ScriptStackDump");
	const uint32_t size = uint32_t(p_arr[0]) / 3;
	uint32_t idx = 1;
	CHECK_SHORT(idx + size * 3, "Condition \"(uint32_t)p_arr.size() < (uint32_t)(idx + size * 3)\" is true. Returning: false", "ScriptStackDump");
	for (uint32_t i = 0; i < size; i++) {
		ScriptLanguage::StackInfo frame;
		frame.file = p_arr[idx + 0];
		frame.line = int(int64_t(p_arr[idx + 1]));
		frame.func = p_arr[idx + 2];
		frames.push_back(frame);
		idx += 3;
	}
	CHECK_LONG(idx, "Condition \"(uint32_t)p_arr.size() > (uint32_t)idx\" is true. Returning: false", "ScriptStackDump");
	return true;
}

Array DebuggerMarshalls::OutputError::serialize() {
	Array arr;
	arr.push_back(hr);
	arr.push_back(min);
	arr.push_back(sec);
	arr.push_back(msec);
	arr.push_back(source_file);
	arr.push_back(source_func);
	arr.push_back(source_line);
	arr.push_back(error);
	arr.push_back(error_descr);
	arr.push_back(warning);
	arr.push_back(callstack.size() * 3);
	for (const ScriptLanguage::StackInfo &frame : callstack) {
		arr.push_back(frame.file);
		arr.push_back(frame.func);
		arr.push_back(frame.line);
	}
	return arr;
}

bool DebuggerMarshalls::OutputError::deserialize(const Array &p_arr) {
	CHECK_SHORT(11, "Condition \"(uint32_t)p_arr.size() < (uint32_t)(11)\" is true. Returning: false", "OutputError");
	hr = int(int64_t(p_arr[0]));
	min = int(int64_t(p_arr[1]));
	sec = int(int64_t(p_arr[2]));
	msec = int(int64_t(p_arr[3]));
	source_file = p_arr[4];
	source_func = p_arr[5];
	source_line = int(int64_t(p_arr[6]));
	error = p_arr[7];
	error_descr = p_arr[8];
	warning = p_arr[9].booleanize();
	const uint32_t stack_size = uint32_t(p_arr[10]) / 3;
	uint32_t idx = 11;
	CHECK_SHORT(idx + stack_size * 3, "Condition \"(uint32_t)p_arr.size() < (uint32_t)(idx + stack_size * 3)\" is true. Returning: false", "OutputError");
	callstack.resize(stack_size);
	ScriptLanguage::StackInfo *frames = callstack.ptrw();
	for (uint32_t i = 0; i < stack_size; i++) {
		frames[i].file = p_arr[idx + 0];
		frames[i].func = p_arr[idx + 1];
		frames[i].line = int(int64_t(p_arr[idx + 2]));
		idx += 3;
	}
	CHECK_LONG(idx, "Condition \"(uint32_t)p_arr.size() > (uint32_t)idx\" is true. Returning: false", "OutputError");
	return true;
}

String DebuggerMarshalls::value_type_name(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return String();
	}
	Object *obj = p_value.get_validated_object();
	if (obj == nullptr) {
		return String();
	}
	ScriptInstance *instance = obj->get_script_instance();
	if (instance != nullptr) {
		const Ref<Script> script = instance->get_script();
		if (script.is_valid()) {
			const StringName global_name = script->get_global_name();
			if (global_name != StringName()) {
				return String(global_name);
			}
		}
	}
	return obj->get_class();
}
