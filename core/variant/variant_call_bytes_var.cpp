// Built-in methods of byte arrays that store whole values in their binary
// form at a byte offset: has_encoded_var, decode_var, decode_var_size and
// encode_var.

#include "core/variant/variant_call.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cstdint>

// Reports name the file that callers of the method tables know.
#define BYTES_VAR_SOURCE_FILE "core/variant/variant_call.cpp"

#define BYTES_VAR_FAIL_NEGATIVE_OFFSET(m_retval_text, m_retval)                                                                    \
	if (unlikely(p_offset < 0)) {                                                                                                  \
		_err_print_error(FUNCTION_STR, BYTES_VAR_SOURCE_FILE, __LINE__, "Condition \"p_offset < 0\" is true. Returning: " m_retval_text, ""); \
		return m_retval;                                                                                                           \
	} else                                                                                                                         \
		((void)0)

// Decodes the value at p_offset; an offset at or past the end hands the
// decoder no bytes, which it refuses.
static Error _decode_at(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects, Variant &r_value, int &r_size) {
	const int64_t size = p_instance.size();
	const int64_t available = p_offset < size ? size - p_offset : 0;
	// Offsets and sizes are 64-bit, the decoder counts in int: a larger
	// remainder is cut, as no single value may exceed that anyway.
	const int len = available > INT32_MAX ? INT32_MAX : int(available);
	const uint8_t *data = available > 0 ? p_instance.ptr() + p_offset : nullptr;
	return decode_variant(r_value, data, len, &r_size, p_allow_objects, 0);
}

static bool func_PackedByteArray_has_encoded_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_VAR_FAIL_NEGATIVE_OFFSET("false", false);
	Variant value;
	int size = 0;
	return _decode_at(p_instance, p_offset, p_allow_objects, value, size) == OK;
}

static Variant func_PackedByteArray_decode_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_VAR_FAIL_NEGATIVE_OFFSET("Variant()", Variant());
	Variant value;
	int size = 0;
	if (_decode_at(p_instance, p_offset, p_allow_objects, value, size) != OK) {
		// Never a partly decoded value.
		return Variant();
	}
	return value;
}

static int64_t func_PackedByteArray_decode_var_size(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_VAR_FAIL_NEGATIVE_OFFSET("0", 0);
	Variant value;
	int size = 0;
	if (_decode_at(p_instance, p_offset, p_allow_objects, value, size) != OK) {
		return 0;
	}
	return size;
}

static int64_t func_PackedByteArray_encode_var(PackedByteArray &p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	BYTES_VAR_FAIL_NEGATIVE_OFFSET("-1", -1);
	// Private storage first, whatever the outcome, as every writing method.
	uint8_t *data = p_instance.ptrw();
	int len = 0;
	// Measured without a buffer, then written in place: the array never grows.
	if (encode_variant(p_value, nullptr, len, p_allow_objects, 0) != OK) {
		return -1;
	}
	if (p_offset + len > p_instance.size()) {
		return -1;
	}
	if (encode_variant(p_value, data + p_offset, len, p_allow_objects, 0) != OK) {
		return -1;
	}
	return len;
}

#define BIND_PACKED_FUNCTION(m_type, m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinFunction<m_function>>(#m_name, m_args, m_defaults)

static Vector<String> _names(const char *p_first, const char *p_second, const char *p_third = nullptr) {
	Vector<String> names{ String(p_first), String(p_second) };
	if (p_third != nullptr) {
		names.push_back(String(p_third));
	}
	return names;
}

static Vector<Variant> _default_allow_objects() {
	Vector<Variant> defaults;
	defaults.push_back(false);
	return defaults;
}

void register_packed_byte_array_decode_var_methods() {
	BIND_PACKED_FUNCTION(PackedByteArray, has_encoded_var, &func_PackedByteArray_has_encoded_var, _names("byte_offset", "allow_objects"), _default_allow_objects());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_var, &func_PackedByteArray_decode_var, _names("byte_offset", "allow_objects"), _default_allow_objects());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_var_size, &func_PackedByteArray_decode_var_size, _names("byte_offset", "allow_objects"), _default_allow_objects());
}

void register_packed_byte_array_encode_var_method() {
	BIND_PACKED_FUNCTION(PackedByteArray, encode_var, &func_PackedByteArray_encode_var, _names("byte_offset", "value", "allow_objects"), _default_allow_objects());
}

void register_packed_byte_array_var_methods() {
	register_packed_byte_array_decode_var_methods();
	register_packed_byte_array_encode_var_method();
}
