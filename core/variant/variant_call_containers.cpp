// Built-in methods of arrays and packed arrays.

#include "core/variant/variant_call.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstring>

// The element reads and writes report under the file that callers of the
// method tables know, not this one.
#define CONTAINERS_SOURCE_FILE "core/variant/variant_call.cpp"

// The byte array's rows that read and store whole values, kept in their own
// file.
void register_packed_byte_array_decode_var_methods();
void register_packed_byte_array_encode_var_method();

template <typename... A>
static Vector<String> sarray(A... p_names) {
	if constexpr (sizeof...(p_names) == 0) {
		return Vector<String>();
	} else {
		return Vector<String>{ String(p_names)... };
	}
}

template <typename... A>
static Vector<Variant> varray(A... p_values) {
	if constexpr (sizeof...(p_values) == 0) {
		return Vector<Variant>();
	} else {
		return make_variant_vector(p_values...);
	}
}

// ---------------------------------------------------------------------------
// Array

// Unlike the positions of insert and remove_at, an index here is never
// counted from the end.
static Variant func_Array_get(const Array &p_instance, int64_t p_index) {
	if (p_index < 0 || p_index >= int64_t(p_instance.size())) {
		_err_print_index_error("func_Array_get", CONTAINERS_SOURCE_FILE, __LINE__, p_index, int64_t(p_instance.size()), "p_index", "p_instance->size()");
		return Variant();
	}
	return p_instance.get(int(p_index));
}

static void func_Array_set(Array &p_instance, int64_t p_index, const Variant &p_value) {
	if (p_index < 0 || p_index >= int64_t(p_instance.size())) {
		_err_print_index_error("func_Array_set", CONTAINERS_SOURCE_FILE, __LINE__, p_index, int64_t(p_instance.size()), "p_index", "p_instance->size()");
		return;
	}
	p_instance.set(int(p_index), p_value);
}

#define BIND_ARRAY(m_name, m_method, m_args, m_defaults) \
	register_builtin_method<BuiltinMember<m_method>>(#m_name, m_args, m_defaults)
#define BIND_ARRAY_FUNCTION(m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinFunction<m_function>>(#m_name, m_args, m_defaults)

static void register_array_type_methods() {
	BIND_ARRAY(size, &Array::size, sarray(), varray());
	BIND_ARRAY(is_empty, &Array::is_empty, sarray(), varray());
	BIND_ARRAY(clear, &Array::clear, sarray(), varray());
	BIND_ARRAY(hash, &Array::hash, sarray(), varray());
	BIND_ARRAY(assign, &Array::assign, sarray("array"), varray());
	BIND_ARRAY_FUNCTION(get, &func_Array_get, sarray("index"), varray());
	BIND_ARRAY_FUNCTION(set, &func_Array_set, sarray("index", "value"), varray());
	BIND_ARRAY(push_back, &Array::push_back, sarray("value"), varray());
	BIND_ARRAY(push_front, &Array::push_front, sarray("value"), varray());
	BIND_ARRAY(append, &Array::push_back, sarray("value"), varray());
	BIND_ARRAY(append_array, &Array::append_array, sarray("array"), varray());
	BIND_ARRAY(resize, &Array::resize, sarray("size"), varray());
	BIND_ARRAY(insert, &Array::insert, sarray("position", "value"), varray());
	BIND_ARRAY(remove_at, &Array::remove_at, sarray("position"), varray());
	BIND_ARRAY(fill, &Array::fill, sarray("value"), varray());
	BIND_ARRAY(erase, &Array::erase, sarray("value"), varray());
	BIND_ARRAY(front, &Array::front, sarray(), varray());
	BIND_ARRAY(back, &Array::back, sarray(), varray());
	BIND_ARRAY(pick_random, &Array::pick_random, sarray(), varray());
	BIND_ARRAY(find, &Array::find, sarray("what", "from"), varray(0));
	BIND_ARRAY(find_custom, &Array::find_custom, sarray("method", "from"), varray(0));
	BIND_ARRAY(rfind, &Array::rfind, sarray("what", "from"), varray(-1));
	BIND_ARRAY(rfind_custom, &Array::rfind_custom, sarray("method", "from"), varray(-1));
	BIND_ARRAY(count, &Array::count, sarray("value"), varray());
	BIND_ARRAY(has, &Array::has, sarray("value"), varray());
	BIND_ARRAY(pop_back, &Array::pop_back, sarray(), varray());
	BIND_ARRAY(pop_front, &Array::pop_front, sarray(), varray());
	BIND_ARRAY(pop_at, &Array::pop_at, sarray("position"), varray());
	BIND_ARRAY(sort, &Array::sort, sarray(), varray());
	BIND_ARRAY(sort_custom, &Array::sort_custom, sarray("func"), varray());
	BIND_ARRAY(shuffle, &Array::shuffle, sarray(), varray());
	BIND_ARRAY(bsearch, &Array::bsearch, sarray("value", "before"), varray(true));
	BIND_ARRAY(bsearch_custom, &Array::bsearch_custom, sarray("value", "func", "before"), varray(true));
	BIND_ARRAY(reverse, &Array::reverse, sarray(), varray());
	BIND_ARRAY(duplicate, &Array::duplicate, sarray("deep"), varray(false));
	BIND_ARRAY(duplicate_deep, &Array::duplicate_deep, sarray("deep_subresources_mode"), varray(1));
	BIND_ARRAY(slice, &Array::slice, sarray("begin", "end", "step", "deep"), varray(INT32_MAX, 1, false));
	BIND_ARRAY(filter, &Array::filter, sarray("method"), varray());
	BIND_ARRAY(map, &Array::map, sarray("method"), varray());
	BIND_ARRAY(reduce, &Array::reduce, sarray("method", "accum"), varray(Variant()));
	BIND_ARRAY(any, &Array::any, sarray("method"), varray());
	BIND_ARRAY(all, &Array::all, sarray("method"), varray());
	BIND_ARRAY(max, &Array::max, sarray(), varray());
	BIND_ARRAY(min, &Array::min, sarray(), varray());
	BIND_ARRAY(is_typed, &Array::is_typed, sarray(), varray());
	BIND_ARRAY(is_same_typed, &Array::is_same_typed, sarray("array"), varray());
	BIND_ARRAY(get_typed_builtin, &Array::get_typed_builtin, sarray(), varray());
	BIND_ARRAY(get_typed_class_name, &Array::get_typed_class_name, sarray(), varray());
	BIND_ARRAY(get_typed_script, &Array::get_typed_script, sarray(), varray());
	BIND_ARRAY(make_read_only, &Array::make_read_only, sarray(), varray());
	BIND_ARRAY(is_read_only, &Array::is_read_only, sarray(), varray());
}

#undef BIND_ARRAY_FUNCTION
#undef BIND_ARRAY

// ---------------------------------------------------------------------------
// Packed arrays

// Element access of each packed type, under the names the reports carry.
// Neither counts a negative index from the end.
#define PACKED_ELEMENT_ACCESS(m_type, m_elem)                                                                                               \
	static m_elem func_##m_type##_get(const m_type &p_instance, int64_t p_index) {                                                         \
		if (p_index < 0 || p_index >= p_instance.size()) {                                                                                   \
			_err_print_index_error("func_" #m_type "_get", CONTAINERS_SOURCE_FILE, __LINE__, p_index, p_instance.size(), "p_index", "p_instance->size()"); \
			return m_elem();                                                                                                                 \
		}                                                                                                                                    \
		return p_instance[p_index];                                                                                                          \
	}                                                                                                                                        \
	static void func_##m_type##_set(m_type &p_instance, int64_t p_index, const m_elem &p_value) {                                         \
		if (p_index < 0 || p_index >= p_instance.size()) {                                                                                   \
			_err_print_index_error("func_" #m_type "_set", CONTAINERS_SOURCE_FILE, __LINE__, p_index, p_instance.size(), "p_index", "p_instance->size()"); \
			return;                                                                                                                          \
		}                                                                                                                                    \
		p_instance.set(p_index, p_value);                                                                                                    \
	}

PACKED_ELEMENT_ACCESS(PackedByteArray, uint8_t)
PACKED_ELEMENT_ACCESS(PackedInt32Array, int32_t)
PACKED_ELEMENT_ACCESS(PackedInt64Array, int64_t)
PACKED_ELEMENT_ACCESS(PackedFloat32Array, float)
PACKED_ELEMENT_ACCESS(PackedFloat64Array, double)
PACKED_ELEMENT_ACCESS(PackedStringArray, String)
PACKED_ELEMENT_ACCESS(PackedVector2Array, Vector2)
PACKED_ELEMENT_ACCESS(PackedVector3Array, Vector3)
PACKED_ELEMENT_ACCESS(PackedColorArray, Color)
PACKED_ELEMENT_ACCESS(PackedVector4Array, Vector4)

#undef PACKED_ELEMENT_ACCESS

// The older signatures: the same operations, recorded as changing the array.
template <typename T>
static Vector<T> _packed_duplicate_compat(Vector<T> &p_instance) {
	return p_instance.duplicate();
}

template <typename T>
static int64_t _packed_bsearch_compat(Vector<T> &p_instance, const T &p_value, bool p_before) {
	return p_instance.bsearch(p_value, p_before);
}

// Each string's UTF-8 bytes followed by one zero byte.
static PackedByteArray _packed_string_array_to_byte_array(const PackedStringArray &p_instance) {
	PackedByteArray bytes;
	for (int64_t i = 0; i < p_instance.size(); i++) {
		const PackedByteArray text = p_instance[i].to_utf8_buffer();
		bytes.append_array(text);
		bytes.push_back(0);
	}
	return bytes;
}

template <typename T>
static PackedByteArray _packed_to_byte_array(const Vector<T> &p_instance) {
	if constexpr (std::is_same_v<T, String>) {
		return _packed_string_array_to_byte_array(p_instance);
	} else {
		return p_instance.to_byte_array();
	}
}

// The byte image of a typed array read back as one block copy; a size that
// is not a whole number of elements gives an empty array.
template <typename T>
static Vector<T> _decode_typed_array(const PackedByteArray &p_bytes, const char *p_function, int p_line, const char *p_condition, const String &p_message) {
	Vector<T> dest;
	const int64_t size = p_bytes.size();
	if (size == 0) {
		return dest;
	}
	if (size % int64_t(sizeof(T)) != 0) {
		_err_print_error_string_message(p_function, CONTAINERS_SOURCE_FILE, p_line, p_condition, p_message);
		return dest;
	}
	(void)dest.resize(size / int64_t(sizeof(T)));
	if (dest.is_empty()) {
		_err_print_error(p_function, CONTAINERS_SOURCE_FILE, p_line, "Condition \"dest.is_empty()\" is true. Returning: dest", "");
		return dest;
	}
	memcpy(static_cast<void *>(dest.ptrw()), p_bytes.ptr(), size_t(dest.size()) * sizeof(T));
	return dest;
}

static PackedInt32Array func_PackedByteArray_decode_s32_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<int32_t>(p_instance, "func_PackedByteArray_decode_s32_array", __LINE__, "Condition \"size % sizeof(int32_t)\" is true. Returning: dest",
			"PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
}

static PackedInt64Array func_PackedByteArray_decode_s64_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<int64_t>(p_instance, "func_PackedByteArray_decode_s64_array", __LINE__, "Condition \"size % sizeof(int64_t)\" is true. Returning: dest",
			"PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
}

static PackedFloat32Array func_PackedByteArray_decode_float_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<float>(p_instance, "func_PackedByteArray_decode_float_array", __LINE__, "Condition \"size % sizeof(float)\" is true. Returning: dest",
			"PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
}

static PackedFloat64Array func_PackedByteArray_decode_double_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<double>(p_instance, "func_PackedByteArray_decode_double_array", __LINE__, "Condition \"size % sizeof(double)\" is true. Returning: dest",
			"PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
}

// The vector and colour forms build their message from the element size.
static String _decode_size_message(int64_t p_size, const char *p_closing) {
	return String("PackedByteArray size must be a multiple of ") + String::num_int64(p_size) + String(p_closing);
}

static PackedVector2Array func_PackedByteArray_decode_vector2_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<Vector2>(p_instance, "func_PackedByteArray_decode_vector2_array", __LINE__, "Condition \"size % sizeof(Vector2)\" is true. Returning: dest",
			p_instance.size() % int64_t(sizeof(Vector2)) != 0 ? _decode_size_message(int64_t(sizeof(Vector2)), " (size of Vector2) to convert to PackedVector2Array.") : String());
}

static PackedVector3Array func_PackedByteArray_decode_vector3_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<Vector3>(p_instance, "func_PackedByteArray_decode_vector3_array", __LINE__, "Condition \"size % sizeof(Vector3)\" is true. Returning: dest",
			p_instance.size() % int64_t(sizeof(Vector3)) != 0 ? _decode_size_message(int64_t(sizeof(Vector3)), " (size of Vector3) to convert to PackedVector3Array.") : String());
}

static PackedVector4Array func_PackedByteArray_decode_vector4_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<Vector4>(p_instance, "func_PackedByteArray_decode_vector4_array", __LINE__, "Condition \"size % sizeof(Vector4)\" is true. Returning: dest",
			p_instance.size() % int64_t(sizeof(Vector4)) != 0 ? _decode_size_message(int64_t(sizeof(Vector4)), " (size of Vector4) to convert to PackedVector4Array.") : String());
}

static PackedColorArray func_PackedByteArray_decode_color_array(const PackedByteArray &p_instance) {
	return _decode_typed_array<Color>(p_instance, "func_PackedByteArray_decode_color_array", __LINE__, "Condition \"size % sizeof(Color)\" is true. Returning: dest",
			p_instance.size() % int64_t(sizeof(Color)) != 0 ? _decode_size_message(int64_t(sizeof(Color)), " (size of Color variant) to convert to PackedColorArray.") : String());
}

// ---------------------------------------------------------------------------
// Byte array codecs: numbers at a byte offset, little-endian whatever the
// host, read and written byte by byte so that no alignment is needed.

template <typename U>
static U _bytes_read_le(const uint8_t *p_src) {
	U value = 0;
	for (size_t i = 0; i < sizeof(U); i++) {
		value |= U(p_src[i]) << (8 * i);
	}
	return value;
}

template <typename U>
static void _bytes_write_le(uint8_t *p_dst, U p_value) {
	for (size_t i = 0; i < sizeof(U); i++) {
		p_dst[i] = uint8_t(p_value >> (8 * i));
	}
}

// Half precision to single, exact for every pattern.
static float _half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000u) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1Fu;
	uint32_t mantissa = p_half & 0x3FFu;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7F800000u | (mantissa << 13);
	} else if (exponent == 0) {
		if (mantissa == 0) {
			bits = sign;
		} else {
			// A subnormal half is a normal single: shift the highest set bit
			// out as the implicit one.
			int p = 9;
			while ((mantissa & (1u << p)) == 0) {
				p--;
			}
			mantissa = (mantissa << (10 - p)) & 0x3FFu;
			bits = sign | (uint32_t(103 + p) << 23) | (mantissa << 13);
		}
	} else {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	}
	float result;
	memcpy(&result, &bits, sizeof(result));
	return result;
}

// Single precision to half: the mantissa is truncated, magnitudes below the
// smallest normal half become a positive zero.
static uint16_t _float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
	const uint32_t exponent = (bits >> 23) & 0xFFu;
	const uint32_t mantissa = bits & 0x7FFFFFu;
	if (exponent >= 143) {
		if (exponent == 255 && mantissa != 0) {
			return uint16_t(sign | 0x7FFFu);
		}
		return uint16_t(sign | 0x7C00u);
	}
	if (exponent >= 113) {
		return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
	}
	return 0;
}

// The decode and encode bodies share one bounds rule per width; the reports
// carry the texts the callers know, which differ between the two.
#define BYTE_DECODE_CHECK(m_width, m_condition)                                                                           \
	const int64_t size = p_instance.size();                                                                               \
	if (p_offset < 0 || p_offset > size - m_width) {                                                                      \
		_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Condition \"" m_condition "\" is true. Returning: 0", ""); \
		return 0;                                                                                                         \
	}

#define BYTE_ENCODE_CHECK(m_width, m_condition)                                                            \
	const int64_t size = p_instance.size();                                                                \
	if (p_offset < 0 || p_offset > size - m_width) {                                                       \
		_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Condition \"" m_condition "\" is true.", ""); \
		return;                                                                                            \
	}

#define BYTE_DECODE_INT(m_name, m_width, m_unsigned, m_result, m_condition)             \
	static int64_t func_PackedByteArray_##m_name(const PackedByteArray &p_instance, int64_t p_offset) { \
		BYTE_DECODE_CHECK(m_width, m_condition)                                           \
		return int64_t(m_result(_bytes_read_le<m_unsigned>(p_instance.ptr() + p_offset)));  \
	}

#define BYTE_ENCODE_INT(m_name, m_width, m_unsigned, m_condition)                                          \
	static void func_PackedByteArray_##m_name(PackedByteArray &p_instance, int64_t p_offset, int64_t p_value) { \
		BYTE_ENCODE_CHECK(m_width, m_condition)                                                              \
		_bytes_write_le<m_unsigned>(p_instance.ptrw() + p_offset, m_unsigned(uint64_t(p_value)));            \
	}

#define DECODE_CONDITION_1 "p_offset < 0 || p_offset > int64_t(size) - 1"
#define DECODE_CONDITION_2 "p_offset < 0 || p_offset > (int64_t(size) - 2)"
#define DECODE_CONDITION_4 "p_offset < 0 || p_offset > (int64_t(size) - 4)"
#define DECODE_CONDITION_8 "p_offset < 0 || p_offset > (int64_t(size) - 8)"
#define ENCODE_CONDITION_1 "p_offset < 0 || p_offset > int64_t(size) - 1"
#define ENCODE_CONDITION_2 "p_offset < 0 || p_offset > int64_t(size) - 2"
#define ENCODE_CONDITION_4 "p_offset < 0 || p_offset > int64_t(size) - 4"
#define ENCODE_CONDITION_8 "p_offset < 0 || p_offset > int64_t(size) - 8"

BYTE_DECODE_INT(decode_u8, 1, uint8_t, uint8_t, DECODE_CONDITION_1)
BYTE_DECODE_INT(decode_s8, 1, uint8_t, int8_t, DECODE_CONDITION_1)
BYTE_DECODE_INT(decode_u16, 2, uint16_t, uint16_t, DECODE_CONDITION_2)
BYTE_DECODE_INT(decode_s16, 2, uint16_t, int16_t, DECODE_CONDITION_2)
BYTE_DECODE_INT(decode_u32, 4, uint32_t, uint32_t, DECODE_CONDITION_4)
BYTE_DECODE_INT(decode_s32, 4, uint32_t, int32_t, DECODE_CONDITION_4)
BYTE_DECODE_INT(decode_u64, 8, uint64_t, int64_t, DECODE_CONDITION_8)
BYTE_DECODE_INT(decode_s64, 8, uint64_t, int64_t, DECODE_CONDITION_8)

static double func_PackedByteArray_decode_half(const PackedByteArray &p_instance, int64_t p_offset) {
	BYTE_DECODE_CHECK(2, DECODE_CONDITION_2)
	return double(_half_to_float(_bytes_read_le<uint16_t>(p_instance.ptr() + p_offset)));
}

static double func_PackedByteArray_decode_float(const PackedByteArray &p_instance, int64_t p_offset) {
	BYTE_DECODE_CHECK(4, DECODE_CONDITION_4)
	const uint32_t bits = _bytes_read_le<uint32_t>(p_instance.ptr() + p_offset);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return double(value);
}

static double func_PackedByteArray_decode_double(const PackedByteArray &p_instance, int64_t p_offset) {
	BYTE_DECODE_CHECK(8, DECODE_CONDITION_8)
	const uint64_t bits = _bytes_read_le<uint64_t>(p_instance.ptr() + p_offset);
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

BYTE_ENCODE_INT(encode_u8, 1, uint8_t, ENCODE_CONDITION_1)
BYTE_ENCODE_INT(encode_s8, 1, uint8_t, ENCODE_CONDITION_1)
BYTE_ENCODE_INT(encode_u16, 2, uint16_t, ENCODE_CONDITION_2)
BYTE_ENCODE_INT(encode_s16, 2, uint16_t, ENCODE_CONDITION_2)
BYTE_ENCODE_INT(encode_u32, 4, uint32_t, ENCODE_CONDITION_4)
BYTE_ENCODE_INT(encode_s32, 4, uint32_t, ENCODE_CONDITION_4)
BYTE_ENCODE_INT(encode_u64, 8, uint64_t, ENCODE_CONDITION_8)
BYTE_ENCODE_INT(encode_s64, 8, uint64_t, ENCODE_CONDITION_8)

static void func_PackedByteArray_encode_half(PackedByteArray &p_instance, int64_t p_offset, double p_value) {
	BYTE_ENCODE_CHECK(2, ENCODE_CONDITION_2)
	_bytes_write_le<uint16_t>(p_instance.ptrw() + p_offset, _float_to_half(float(p_value)));
}

static void func_PackedByteArray_encode_float(PackedByteArray &p_instance, int64_t p_offset, double p_value) {
	BYTE_ENCODE_CHECK(4, ENCODE_CONDITION_4)
	const float value = float(p_value);
	uint32_t bits;
	memcpy(&bits, &value, sizeof(bits));
	_bytes_write_le<uint32_t>(p_instance.ptrw() + p_offset, bits);
}

static void func_PackedByteArray_encode_double(PackedByteArray &p_instance, int64_t p_offset, double p_value) {
	BYTE_ENCODE_CHECK(8, ENCODE_CONDITION_8)
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	_bytes_write_le<uint64_t>(p_instance.ptrw() + p_offset, bits);
}

#undef ENCODE_CONDITION_8
#undef ENCODE_CONDITION_4
#undef ENCODE_CONDITION_2
#undef ENCODE_CONDITION_1
#undef DECODE_CONDITION_8
#undef DECODE_CONDITION_4
#undef DECODE_CONDITION_2
#undef DECODE_CONDITION_1
#undef BYTE_ENCODE_INT
#undef BYTE_DECODE_INT
#undef BYTE_ENCODE_CHECK
#undef BYTE_DECODE_CHECK

// Reverses the bytes of p_count words of m_width bytes from p_offset; a
// negative count takes every whole word to the end.
#define BYTE_SWAP(m_width, m_bytes_text)                                                                                                                      \
	static void func_PackedByteArray_bswap##m_width(PackedByteArray &p_instance, int64_t p_offset, int64_t p_count) {                         \
		const int64_t sz = p_instance.size();                                                                                                 \
		if (sz == 0 || p_count == 0) {                                                                                                        \
			return;                                                                                                                           \
		}                                                                                                                                     \
		constexpr int64_t width = m_width / 8;                                                                                                \
		if (p_offset < 0 || p_offset > sz - width) {                                                                                          \
			_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - " m_bytes_text "\" is true.", ""); \
			return;                                                                                                                           \
		}                                                                                                                                     \
		const int64_t room = (sz - p_offset) / width;                                                                                         \
		if (p_count < 0) {                                                                                                                    \
			p_count = room;                                                                                                                   \
		} else if (p_count > room) {                                                                                                          \
			_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Condition \"p_count > floor((sz - p_offset) / " m_bytes_text ")\" is true.", ""); \
			return;                                                                                                                           \
		}                                                                                                                                     \
		uint8_t *w = p_instance.ptrw() + p_offset;                                                                                           \
		for (int64_t i = 0; i < p_count; i++) {                                                                                               \
			uint8_t *word = w + i * width;                                                                                                    \
			for (int64_t j = 0; j < width / 2; j++) {                                                                                         \
				SWAP(word[j], word[width - 1 - j]);                                                                                           \
			}                                                                                                                                 \
		}                                                                                                                                     \
	}

BYTE_SWAP(16, "2")
BYTE_SWAP(32, "4")
BYTE_SWAP(64, "8")

#undef BYTE_SWAP

// Text decodings; an empty array is the empty text without a decoder call.
static String _bytes_get_string_from_ascii(const PackedByteArray &p_instance) {
	const int64_t size = p_instance.size();
	if (size == 0) {
		return String();
	}
	// Up to the first zero byte, each byte its own code point.
	const uint8_t *r = p_instance.ptr();
	int64_t length = 0;
	while (length < size && r[length] != 0) {
		length++;
	}
	return String::from_latin1(reinterpret_cast<const char *>(r), length);
}

static String _bytes_get_string_from_utf8(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	return String::from_utf8(reinterpret_cast<const char *>(p_instance.ptr()), p_instance.size());
}

static String _bytes_get_string_from_utf16(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	return String::from_utf16(reinterpret_cast<const char16_t *>(p_instance.ptr()), p_instance.size() / 2);
}

static String _bytes_get_string_from_utf32(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	return String::from_utf32(reinterpret_cast<const char32_t *>(p_instance.ptr()), p_instance.size() / 4);
}

static String _bytes_get_string_from_multibyte_char(const PackedByteArray &p_instance, const String &p_encoding) {
	if (p_instance.is_empty() || OS::get_singleton() == nullptr) {
		return String();
	}
	return OS::get_singleton()->multibyte_to_string(p_encoding, p_instance);
}

static String _bytes_hex_encode(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	return String::hex_encode_buffer(p_instance.ptr(), int(p_instance.size()));
}

// Compression; the mode arrives as a 32-bit number of Compression::Mode.
static PackedByteArray func_PackedByteArray_compress(const PackedByteArray &p_instance, int32_t p_mode) {
	PackedByteArray compressed;
	if (p_instance.is_empty()) {
		return compressed;
	}
	const Compression::Mode mode = Compression::Mode(p_mode);
	// The worst case once, shrunk afterwards; a refused bound leaves the
	// result empty and the service refuses the mode again.
	compressed.resize(Compression::get_max_compressed_buffer_size(p_instance.size(), mode));
	const int64_t written = Compression::compress(compressed.ptrw(), p_instance.ptr(), p_instance.size(), mode);
	compressed.resize(written < 0 ? 0 : written);
	return compressed;
}

static PackedByteArray func_PackedByteArray_decompress(const PackedByteArray &p_instance, int64_t p_buffer_size, int32_t p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Method/function failed. Returning: decompressed", "Decompression buffer size must be greater than zero.");
		return decompressed;
	}
	if (p_instance.is_empty()) {
		_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Method/function failed. Returning: decompressed", "Compressed buffer size must be greater than zero.");
		return decompressed;
	}
	if (decompressed.resize(p_buffer_size) != OK) {
		return decompressed;
	}
	const int64_t written = Compression::decompress(decompressed.ptrw(), p_buffer_size, p_instance.ptr(), p_instance.size(), Compression::Mode(p_mode));
	decompressed.resize(written < 0 ? 0 : written);
	return decompressed;
}

static PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray &p_instance, int64_t p_max_output_size, int32_t p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_instance.ptr(), p_instance.size(), Compression::Mode(p_mode));
	if (result != OK) {
		decompressed.clear();
		_err_print_error(FUNCTION_STR, CONTAINERS_SOURCE_FILE, __LINE__, "Method/function failed. Returning: decompressed", "Decompression failed.");
		return decompressed;
	}
	return decompressed;
}

#define BIND_PACKED(m_type, m_name, m_method, m_args, m_defaults) \
	register_builtin_method<BuiltinMember<m_method>>(#m_name, m_args, m_defaults)
#define BIND_PACKED_FUNCTION(m_type, m_name, m_function, m_args, m_defaults) \
	register_builtin_method<BuiltinFunction<m_function>>(#m_name, m_args, m_defaults)

// The rows every packed type shares, after get and set; m_with_bytes says
// whether the type offers its byte image (all but the byte array itself).
template <typename P, bool m_with_bytes>
static void register_packed_common_methods() {
	using E = typename BuiltinPackedElement<P>::Type;
	BIND_PACKED(P, size, &P::size, sarray(), varray());
	BIND_PACKED(P, is_empty, &P::is_empty, sarray(), varray());
	BIND_PACKED(P, push_back, static_cast<bool (P::*)(const E &)>(&P::push_back), sarray("value"), varray());
	BIND_PACKED(P, append, static_cast<bool (P::*)(const E &)>(&P::push_back), sarray("value"), varray());
	BIND_PACKED(P, append_array, &P::append_array, sarray("array"), varray());
	BIND_PACKED(P, remove_at, &P::remove_at, sarray("index"), varray());
	BIND_PACKED(P, insert, static_cast<Error (P::*)(typename P::Size, const E &)>(&P::insert), sarray("at_index", "value"), varray());
	BIND_PACKED(P, fill, &P::fill, sarray("value"), varray());
	BIND_PACKED(P, resize, &P::resize, sarray("new_size"), varray());
	BIND_PACKED(P, clear, &P::clear, sarray(), varray());
	BIND_PACKED(P, has, &P::has, sarray("value"), varray());
	BIND_PACKED(P, reverse, &P::reverse, sarray(), varray());
	BIND_PACKED(P, slice, &P::slice, sarray("begin", "end"), varray(INT32_MAX));
	if constexpr (m_with_bytes) {
		BIND_PACKED_FUNCTION(P, to_byte_array, &_packed_to_byte_array<E>, sarray(), varray());
	}
	BIND_PACKED(P, sort, &P::sort, sarray(), varray());
	BIND_PACKED(P, bsearch, &P::bsearch, sarray("value", "before"), varray(true));
	BIND_PACKED(P, duplicate, &P::duplicate, sarray(), varray());
	register_builtin_compat_method<BuiltinFunction<&_packed_duplicate_compat<E>>>("duplicate", sarray(), varray());
	register_builtin_compat_method<BuiltinFunction<&_packed_bsearch_compat<E>>>("bsearch", sarray("value", "before"), varray(true));
	BIND_PACKED(P, find, &P::find, sarray("value", "from"), varray(0));
	BIND_PACKED(P, rfind, &P::rfind, sarray("value", "from"), varray(-1));
	BIND_PACKED(P, count, &P::count, sarray("value"), varray());
	BIND_PACKED(P, erase, &P::erase, sarray("value"), varray());
}

// The byte array's own methods after its shared rows.
static void register_packed_byte_array_methods() {
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_ascii, &_bytes_get_string_from_ascii, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_utf8, &_bytes_get_string_from_utf8, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_utf16, &_bytes_get_string_from_utf16, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_utf32, &_bytes_get_string_from_utf32, sarray(), varray());
	// The platform's wide character is a 16-bit unit.
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_wchar, &_bytes_get_string_from_utf16, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, get_string_from_multibyte_char, &_bytes_get_string_from_multibyte_char, sarray("encoding"), varray(String()));
	BIND_PACKED_FUNCTION(PackedByteArray, hex_encode, &_bytes_hex_encode, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, compress, &func_PackedByteArray_compress, sarray("compression_mode"), varray(0));
	BIND_PACKED_FUNCTION(PackedByteArray, decompress, &func_PackedByteArray_decompress, sarray("buffer_size", "compression_mode"), varray(0));
	BIND_PACKED_FUNCTION(PackedByteArray, decompress_dynamic, &func_PackedByteArray_decompress_dynamic, sarray("max_output_size", "compression_mode"), varray(0));
	BIND_PACKED_FUNCTION(PackedByteArray, decode_u8, &func_PackedByteArray_decode_u8, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_s8, &func_PackedByteArray_decode_s8, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_u16, &func_PackedByteArray_decode_u16, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_s16, &func_PackedByteArray_decode_s16, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_u32, &func_PackedByteArray_decode_u32, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_s32, &func_PackedByteArray_decode_s32, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_u64, &func_PackedByteArray_decode_u64, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_s64, &func_PackedByteArray_decode_s64, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_half, &func_PackedByteArray_decode_half, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_float, &func_PackedByteArray_decode_float, sarray("byte_offset"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, decode_double, &func_PackedByteArray_decode_double, sarray("byte_offset"), varray());
	register_packed_byte_array_decode_var_methods();
	BIND_PACKED_FUNCTION(PackedByteArray, to_int32_array, &func_PackedByteArray_decode_s32_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_int64_array, &func_PackedByteArray_decode_s64_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_float32_array, &func_PackedByteArray_decode_float_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_float64_array, &func_PackedByteArray_decode_double_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_vector2_array, &func_PackedByteArray_decode_vector2_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_vector3_array, &func_PackedByteArray_decode_vector3_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_vector4_array, &func_PackedByteArray_decode_vector4_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, to_color_array, &func_PackedByteArray_decode_color_array, sarray(), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, bswap16, &func_PackedByteArray_bswap16, sarray("offset", "count"), varray(0, -1));
	BIND_PACKED_FUNCTION(PackedByteArray, bswap32, &func_PackedByteArray_bswap32, sarray("offset", "count"), varray(0, -1));
	BIND_PACKED_FUNCTION(PackedByteArray, bswap64, &func_PackedByteArray_bswap64, sarray("offset", "count"), varray(0, -1));
	BIND_PACKED_FUNCTION(PackedByteArray, encode_u8, &func_PackedByteArray_encode_u8, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_s8, &func_PackedByteArray_encode_s8, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_u16, &func_PackedByteArray_encode_u16, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_s16, &func_PackedByteArray_encode_s16, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_u32, &func_PackedByteArray_encode_u32, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_s32, &func_PackedByteArray_encode_s32, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_u64, &func_PackedByteArray_encode_u64, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_s64, &func_PackedByteArray_encode_s64, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_half, &func_PackedByteArray_encode_half, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_float, &func_PackedByteArray_encode_float, sarray("byte_offset", "value"), varray());
	BIND_PACKED_FUNCTION(PackedByteArray, encode_double, &func_PackedByteArray_encode_double, sarray("byte_offset", "value"), varray());
	register_packed_byte_array_encode_var_method();
}

// get and set of every packed type come first, in this order.
#define FOR_EACH_PACKED_ACCESS(m_macro)   \
	m_macro(PackedByteArray);             \
	m_macro(PackedColorArray);            \
	m_macro(PackedFloat32Array);          \
	m_macro(PackedFloat64Array);          \
	m_macro(PackedInt32Array);            \
	m_macro(PackedInt64Array);            \
	m_macro(PackedStringArray);           \
	m_macro(PackedVector2Array);          \
	m_macro(PackedVector3Array);          \
	m_macro(PackedVector4Array)

#define BIND_PACKED_GET(m_type) BIND_PACKED_FUNCTION(m_type, get, &func_##m_type##_get, sarray("index"), varray())
#define BIND_PACKED_SET(m_type) BIND_PACKED_FUNCTION(m_type, set, &func_##m_type##_set, sarray("index", "value"), varray())

static void register_packed_array_methods() {
	FOR_EACH_PACKED_ACCESS(BIND_PACKED_GET);
	FOR_EACH_PACKED_ACCESS(BIND_PACKED_SET);

	register_packed_common_methods<PackedByteArray, false>();
	register_packed_byte_array_methods();

	register_packed_common_methods<PackedInt32Array, true>();
	register_packed_common_methods<PackedInt64Array, true>();
	register_packed_common_methods<PackedFloat32Array, true>();
	register_packed_common_methods<PackedFloat64Array, true>();
	register_packed_common_methods<PackedStringArray, true>();
	register_packed_common_methods<PackedVector2Array, true>();
	register_packed_common_methods<PackedVector3Array, true>();
	register_packed_common_methods<PackedColorArray, true>();
	register_packed_common_methods<PackedVector4Array, true>();
}

#undef BIND_PACKED_SET
#undef BIND_PACKED_GET
#undef FOR_EACH_PACKED_ACCESS
#undef BIND_PACKED_FUNCTION
#undef BIND_PACKED

void register_builtin_methods_containers() {
	register_array_type_methods();
	register_packed_array_methods();
}
