#include "core/io/marshalls.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_object_id", "id"), &EncodedObjectAsID::set_object_id);
	ClassDB::bind_method(D_METHOD("get_object_id"), &EncodedObjectAsID::get_object_id);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

namespace {

// Nesting bound shared with the rest of the value code: deeper values are
// refused instead of exhausting the stack.
constexpr int MAX_RECURSION_DEPTH = 1024;

// Header layout.
constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
constexpr uint32_t HEADER_DATA_FLAG_64 = 1 << 16;
constexpr uint32_t HEADER_DATA_FLAG_OBJECT_AS_ID = 1 << 16;
constexpr uint32_t HEADER_ARRAY_KIND_SHIFT = 16;
constexpr uint32_t HEADER_DICTIONARY_KEY_KIND_SHIFT = 16;
constexpr uint32_t HEADER_DICTIONARY_VALUE_KIND_SHIFT = 18;
constexpr uint32_t HEADER_KIND_MASK = 3;
constexpr uint32_t NODE_PATH_NEW_FORMAT = 0x80000000;
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_PROPERTY = 2;
constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFF;

// How a typed container's element (key, value) type travels.
enum ContainerTypeKind : uint32_t {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

// Checks inside the per-type helpers report under the entry point's name,
// which is what callers and logs know.
#define MARSHAL_FAIL_COND_V(m_function, m_cond, m_retval)                                                                    \
	if (unlikely(m_cond)) {                                                                                                  \
		_err_print_error(m_function, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), ""); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

#define MARSHAL_FAIL_COND_V_MSG(m_function, m_cond, m_retval, m_msg)                                                             \
	if (unlikely(m_cond)) {                                                                                                      \
		_err_print_error_msg(m_function, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

// The 32-bit multiplication overflow test, as the error macros word it.
#define MARSHAL_FAIL_MUL_OF(m_function, m_a, m_b, m_retval)                                                                      \
	if (unlikely(((int32_t)(m_a)) < 0 || ((int32_t)(m_b)) <= 0 || ((int32_t)(m_a)) > 0x7fffffff / ((int32_t)(m_b)))) {          \
		_err_print_error(m_function, __FILE__, __LINE__,                                                                         \
				"Condition \"((int32_t)(" _STR(m_a) ")) < 0 || ((int32_t)(" _STR(m_b) ")) <= 0 || ((int32_t)(" _STR(m_a) ")) > 0x7fffffff / ((int32_t)(" _STR(m_b) "))\" is true. Returning: " _STR(m_retval), \
				"");                                                                                                             \
		return m_retval;                                                                                                         \
	} else                                                                                                                       \
		((void)0)

#define DECODE_FAIL_COND_V(m_cond, m_retval) MARSHAL_FAIL_COND_V("decode_variant", m_cond, m_retval)
#define DECODE_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) MARSHAL_FAIL_COND_V_MSG("decode_variant", m_cond, m_retval, m_msg)
#define ENCODE_FAIL_COND_V(m_cond, m_retval) MARSHAL_FAIL_COND_V("encode_variant", m_cond, m_retval)
#define ENCODE_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) MARSHAL_FAIL_COND_V_MSG("encode_variant", m_cond, m_retval, m_msg)

const StringName &_encoded_object_class() {
	return EncodedObjectAsID::get_class_static();
}

bool _is_script_object(const Object *p_object) {
	return p_object != nullptr && p_object->has_class_tags(CLASS_TAG_SCRIPT);
}

// The path a script resource was loaded from; empty when it has none.
String _script_path(const Object *p_script) {
	const Resource *resource = Object::cast_to<Resource>(const_cast<Object *>(p_script));
	return resource != nullptr ? resource->get_path() : String();
}

bool _is_script_path(const String &p_path) {
	return !p_path.is_empty() && p_path.begins_with("res://");
}

bool _script_resource_exists(const String &p_path) {
	return ResourceLoader::exists(p_path, "Script");
}

Ref<Script> _load_script(const String &p_path) {
	return Ref<Script>(ResourceLoader::load(p_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE));
}

// The class a script's instances are built on.
StringName _script_instance_base_type(const Ref<Script> &p_script) {
	return p_script->get_instance_base_type();
}

// ---- decoding ----
//
// The cursor parameters are named buf and len, not p_buf and p_len: the
// failed-condition reports print these names, and readers of logs match them.

// Reads the string form: length, UTF-8 bytes, pad to a 4-byte boundary.
Error _decode_string(const uint8_t *&buf, int &len, int &r_used, String &r_string) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	const int32_t strlen = int32_t(decode_uint32(buf));
	const int32_t pad = (strlen % 4) != 0 ? 4 - strlen % 4 : 0;
	buf += 4;
	len -= 4;

	ERR_FAIL_COND_V(((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 0x7fffffff - ((int32_t)(pad)), ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	String str;
	ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	r_string = std::move(str);

	buf += strlen + pad;
	len -= strlen + pad;
	r_used += 4 + strlen + pad;
	return OK;
}

// Reads the descriptor of one typed-container side whose kind the header gave.
Error _decode_container_type(const uint8_t *&buf, int &len, int &r_used, uint32_t p_kind, ContainerTypeInfo &r_type, bool p_allow_objects) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE: {
			return OK;
		}
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const int64_t bt = int64_t(decode_uint32(buf));
			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			buf += 4;
			len -= 4;
			r_used += 4;
			r_type.type = Variant::Type(bt);
			if (!p_allow_objects && r_type.type == Variant::OBJECT) {
				r_type.class_name = _encoded_object_class();
			}
			return OK;
		}
		case CONTAINER_TYPE_KIND_CLASS_NAME:
		case CONTAINER_TYPE_KIND_SCRIPT: {
			// A class name or a script path.
			String path;
			const Error err = _decode_string(buf, len, r_used, path);
			if (err != OK) {
				return err;
			}
			r_type.type = Variant::OBJECT;
			if (!p_allow_objects) {
				r_type.class_name = _encoded_object_class();
				return OK;
			}
			if (p_kind == CONTAINER_TYPE_KIND_CLASS_NAME) {
				r_type.class_name = StringName(path);
				return OK;
			}
			ERR_FAIL_COND_V_MSG(!_is_script_path(path) || !_script_resource_exists(path), ERR_INVALID_DATA, String("Invalid script path \"") + path + String("\"."));
			const Ref<Script> script = _load_script(path);
			ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, String("Can't load script at path \"") + path + String("\"."));
			r_type.class_name = _script_instance_base_type(script);
			r_type.script = script;
			return OK;
		}
		default: {
			ERR_FAIL_V(ERR_INVALID_DATA);
		}
	}
}

// Fixed-size reads of the real-valued math types: p_count reals, float32 or
// (with the 64-bit flag) float64 each, narrowed to float.
#define DECODE_CHECK_REALS(m_count)                                                   \
	if (header & HEADER_DATA_FLAG_64) {                                               \
		DECODE_FAIL_COND_V((size_t)len < sizeof(double) * m_count, ERR_INVALID_DATA); \
	} else {                                                                          \
		DECODE_FAIL_COND_V((size_t)len < sizeof(float) * m_count, ERR_INVALID_DATA);  \
	}

// Reads reals one after the other from a cursor the check above has sized.
class RealReader {
	const uint8_t *buf;
	bool wide;

public:
	RealReader(const uint8_t *p_buf, uint32_t p_header) :
			buf(p_buf), wide((p_header & HEADER_DATA_FLAG_64) != 0) {}
	float next() {
		if (wide) {
			const double value = decode_double(buf);
			buf += sizeof(double);
			return float(value);
		}
		const float value = decode_float(buf);
		buf += sizeof(float);
		return value;
	}
	Vector2 next2() {
		const float x = next();
		return Vector2(x, next());
	}
	Vector3 next3() {
		const float x = next();
		const float y = next();
		return Vector3(x, y, next());
	}
	Vector4 next4() {
		const float x = next();
		const float y = next();
		const float z = next();
		return Vector4(x, y, z, next());
	}
	// The rows or columns of a matrix type, in order.
	template <size_t N>
	void fill(Vector2 (&r_vectors)[N]) {
		for (Vector2 &v : r_vectors) {
			v = next2();
		}
	}
	template <size_t N>
	void fill(Vector3 (&r_vectors)[N]) {
		for (Vector3 &v : r_vectors) {
			v = next3();
		}
	}
	template <size_t N>
	void fill(Vector4 (&r_vectors)[N]) {
		for (Vector4 &v : r_vectors) {
			v = next4();
		}
	}
};

int _real_bytes(uint32_t p_header, int p_count) {
	return int((p_header & HEADER_DATA_FLAG_64) ? sizeof(double) : sizeof(float)) * p_count;
}

// Sizes m_count reals against the input, counts them as used and opens
// `reader` on them.
#define DECODE_REALS(m_count)             \
	DECODE_CHECK_REALS(m_count)           \
	RealReader reader(buf, header);       \
	r_used += _real_bytes(header, m_count);

int32_t _read_int32(const uint8_t *p_buf) {
	return int32_t(decode_uint32(p_buf));
}

// The types without nested values. buf and len point past the header;
// r_used receives the payload bytes.
Error _decode_flat(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int &r_used) {
	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	switch (type) {
		case Variant::NIL: {
			r_variant = Variant();
		} break;
		case Variant::BOOL: {
			DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			r_variant = decode_uint32(buf) != 0;
			r_used += 4;
		} break;
		case Variant::INT: {
			if (header & HEADER_DATA_FLAG_64) {
				DECODE_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				r_variant = int64_t(decode_uint64(buf));
				r_used += 8;
			} else {
				DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				r_variant = int64_t(_read_int32(buf));
				r_used += 4;
			}
		} break;
		case Variant::FLOAT: {
			if (header & HEADER_DATA_FLAG_64) {
				DECODE_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				r_variant = decode_double(buf);
				r_used += 8;
			} else {
				DECODE_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				r_variant = double(decode_float(buf));
				r_used += 4;
			}
		} break;
		case Variant::STRING:
		case Variant::STRING_NAME: {
			String str;
			const Error err = _decode_string(buf, len, r_used, str);
			if (err != OK) {
				return err;
			}
			if (type == Variant::STRING) {
				r_variant = str;
			} else {
				r_variant = StringName(str);
			}
		} break;
		case Variant::VECTOR2: {
			DECODE_REALS(2)
			r_variant = reader.next2();
		} break;
		case Variant::VECTOR2I: {
			DECODE_FAIL_COND_V(len < 4 * 2, ERR_INVALID_DATA);
			r_variant = Vector2i(_read_int32(buf), _read_int32(buf + 4));
			r_used += 4 * 2;
		} break;
		case Variant::RECT2: {
			DECODE_REALS(4)
			const Vector2 position = reader.next2();
			r_variant = Rect2(position, reader.next2());
		} break;
		case Variant::RECT2I: {
			DECODE_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Rect2i(Vector2i(_read_int32(buf), _read_int32(buf + 4)), Vector2i(_read_int32(buf + 8), _read_int32(buf + 12)));
			r_used += 4 * 4;
		} break;
		case Variant::VECTOR3: {
			DECODE_REALS(3)
			r_variant = reader.next3();
		} break;
		case Variant::VECTOR3I: {
			DECODE_FAIL_COND_V(len < 4 * 3, ERR_INVALID_DATA);
			r_variant = Vector3i(_read_int32(buf), _read_int32(buf + 4), _read_int32(buf + 8));
			r_used += 4 * 3;
		} break;
		case Variant::TRANSFORM2D: {
			DECODE_REALS(6)
			Transform2D value;
			reader.fill(value.columns);
			r_variant = value;
		} break;
		case Variant::VECTOR4: {
			DECODE_REALS(4)
			r_variant = reader.next4();
		} break;
		case Variant::VECTOR4I: {
			DECODE_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Vector4i(_read_int32(buf), _read_int32(buf + 4), _read_int32(buf + 8), _read_int32(buf + 12));
			r_used += 4 * 4;
		} break;
		case Variant::PLANE: {
			DECODE_REALS(4)
			const Vector3 normal = reader.next3();
			r_variant = Plane(normal, reader.next());
		} break;
		case Variant::QUATERNION: {
			DECODE_REALS(4)
			const Vector4 v = reader.next4();
			r_variant = Quaternion(v.x, v.y, v.z, v.w);
		} break;
		case Variant::AABB: {
			DECODE_REALS(6)
			const Vector3 position = reader.next3();
			r_variant = ::AABB(position, reader.next3());
		} break;
		case Variant::BASIS: {
			DECODE_REALS(9)
			Basis value;
			reader.fill(value.rows);
			r_variant = value;
		} break;
		case Variant::TRANSFORM3D: {
			DECODE_REALS(12)
			Transform3D value;
			reader.fill(value.basis.rows);
			value.origin = reader.next3();
			r_variant = value;
		} break;
		case Variant::PROJECTION: {
			DECODE_REALS(16)
			Projection value;
			reader.fill(value.columns);
			r_variant = value;
		} break;
		case Variant::COLOR: {
			DECODE_FAIL_COND_V(len < 4 * 4, ERR_INVALID_DATA);
			r_variant = Color(decode_float(buf), decode_float(buf + 4), decode_float(buf + 8), decode_float(buf + 12));
			r_used += 4 * 4;
		} break;
		case Variant::NODE_PATH: {
			DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			const uint32_t namecount = decode_uint32(buf);
			if (!(namecount & NODE_PATH_NEW_FORMAT)) {
				_err_print_error("decode_variant", __FILE__, __LINE__, "Method/function failed. Returning: ERR_INVALID_DATA", "");
				return ERR_INVALID_DATA;
			}
			DECODE_FAIL_COND_V(len < 12, ERR_INVALID_DATA);
			const uint64_t names = namecount & ~NODE_PATH_NEW_FORMAT;
			const uint32_t subnamecount = decode_uint32(buf + 4);
			const uint32_t flags = decode_uint32(buf + 8);
			buf += 12;
			len -= 12;
			r_used += 12;
			// 64 bits: a hostile pair of counts must not wrap. Every string
			// takes at least 4 bytes, so a count larger than the input fails
			// on the first missing string.
			const uint64_t total = names + subnamecount + ((flags & NODE_PATH_FLAG_PROPERTY) ? 1 : 0);
			Vector<StringName> path_names;
			Vector<StringName> path_subnames;
			for (uint64_t i = 0; i < total; i++) {
				String str;
				const Error err = _decode_string(buf, len, r_used, str);
				if (err != OK) {
					return err;
				}
				if (i < names) {
					path_names.push_back(StringName(str));
				} else {
					path_subnames.push_back(StringName(str));
				}
			}
			r_variant = NodePath(path_names, path_subnames, (flags & NODE_PATH_FLAG_ABSOLUTE) != 0);
		} break;
		case Variant::RID: {
			DECODE_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			r_variant = ::RID::from_uint64(decode_uint64(buf));
			r_used += 8;
		} break;
		case Variant::CALLABLE: {
			r_variant = Callable();
		} break;
		case Variant::SIGNAL: {
			String name;
			const Error err = _decode_string(buf, len, r_used, name);
			if (err != OK) {
				return err;
			}
			DECODE_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			const ObjectID id = ObjectID(decode_uint64(buf));
			r_variant = Signal(id, StringName(name));
			r_used += 8;
		} break;
		default: {
			// Every other tag is dispatched before reaching here.
			_err_print_error("decode_variant", __FILE__, __LINE__, "Method/function failed. Returning: ERR_BUG", "");
			return ERR_BUG;
		}
	}
	return OK;
}

// Sizes a packed array of p_size-byte elements against the input; the
// element size is spelled out in the report, as readers of logs see it.
#define DECODE_CHECK_PACKED(m_size)                                              \
	MARSHAL_FAIL_MUL_OF("decode_variant", count, m_size, ERR_INVALID_DATA);      \
	DECODE_FAIL_COND_V(count < 0 || count * m_size > len, ERR_INVALID_DATA);

// The same for vectors of m_components reals, float32 or (with the 64-bit
// flag) float64 each; counts the array as used and opens `reader` on it.
#define DECODE_PACKED_REALS(m_components)                                                                            \
	if (header & HEADER_DATA_FLAG_64) {                                                                                    \
		MARSHAL_FAIL_MUL_OF("decode_variant", count, sizeof(double) * m_components, ERR_INVALID_DATA);                     \
		DECODE_FAIL_COND_V(count < 0 || count * sizeof(double) * m_components > (size_t)len, ERR_INVALID_DATA);            \
	} else {                                                                                                               \
		MARSHAL_FAIL_MUL_OF("decode_variant", count, sizeof(float) * m_components, ERR_INVALID_DATA);                      \
		DECODE_FAIL_COND_V(count < 0 || count * sizeof(float) * m_components > (size_t)len, ERR_INVALID_DATA);             \
	}                                                                                                                      \
	RealReader reader(buf, header);                                                                                        \
	r_used += 4 + _real_bytes(header, m_components) * count;

// p_count elements, each made by p_read from its index; the count has been
// checked against the input.
template <typename T, typename R>
Vector<T> _read_packed(int32_t p_count, R p_read) {
	Vector<T> data;
	data.resize(p_count);
	T *w = data.ptrw();
	for (int32_t i = 0; i < p_count; i++) {
		w[i] = p_read(i);
	}
	return data;
}

// Packed arrays: a count, then fixed-size elements (or strings).
Error _decode_packed(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int &r_used) {
	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t count = _read_int32(buf);
	buf += 4;
	len -= 4;

	switch (type) {
		case Variant::PACKED_BYTE_ARRAY: {
			DECODE_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);
			PackedByteArray data;
			if (count > 0) {
				data.resize(count);
				memcpy(data.ptrw(), buf, size_t(count));
			}
			r_variant = data;
			// The pad is counted even when the input ends before it.
			r_used += 4 + count + ((count % 4) != 0 ? 4 - count % 4 : 0);
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			DECODE_CHECK_PACKED(4)
			r_variant = _read_packed<int32_t>(count, [buf](int32_t p_index) { return _read_int32(buf + p_index * 4); });
			r_used += 4 + count * 4;
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			DECODE_CHECK_PACKED(8)
			r_variant = _read_packed<int64_t>(count, [buf](int32_t p_index) { return int64_t(decode_uint64(buf + p_index * 8)); });
			r_used += 4 + count * 8;
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			DECODE_CHECK_PACKED(4)
			r_variant = _read_packed<float>(count, [buf](int32_t p_index) { return decode_float(buf + p_index * 4); });
			r_used += 4 + count * 4;
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			DECODE_CHECK_PACKED(8)
			r_variant = _read_packed<double>(count, [buf](int32_t p_index) { return decode_double(buf + p_index * 8); });
			r_used += 4 + count * 8;
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			r_used += 4;
			// Appended one by one: the count is not trusted for an allocation,
			// and every string needs at least 4 bytes of the input.
			PackedStringArray data;
			for (int32_t i = 0; i < count; i++) {
				String str;
				const Error err = _decode_string(buf, len, r_used, str);
				if (err != OK) {
					return err;
				}
				data.push_back(str);
			}
			r_variant = data;
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			DECODE_PACKED_REALS(2)
			r_variant = _read_packed<Vector2>(count, [&reader](int32_t) { return reader.next2(); });
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			DECODE_PACKED_REALS(3)
			r_variant = _read_packed<Vector3>(count, [&reader](int32_t) { return reader.next3(); });
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			DECODE_PACKED_REALS(4)
			r_variant = _read_packed<Vector4>(count, [&reader](int32_t) { return reader.next4(); });
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			DECODE_CHECK_PACKED(4 * 4)
			r_variant = _read_packed<Color>(count, [buf](int32_t p_index) {
				const uint8_t *c = buf + p_index * 16;
				return Color(decode_float(c), decode_float(c + 4), decode_float(c + 8), decode_float(c + 12));
			});
			r_used += 4 + count * 4 * 4;
		} break;
		default: {
			_err_print_error("decode_variant", __FILE__, __LINE__, "Method/function failed. Returning: ERR_BUG", "");
			return ERR_BUG;
		}
	}
	return OK;
}

// One nested value at the cursor, advancing it on success.
Error _decode_nested(Variant &r_value, const uint8_t *&buf, int &len, int &r_used, bool p_allow_objects, int p_depth) {
	int used = 0;
	const Error err = decode_variant(r_value, buf, len, &used, p_allow_objects, p_depth);
	if (err != OK) {
		return err;
	}
	buf += used;
	len -= used;
	r_used += used;
	return OK;
}

// What leads a container: the type descriptor of each typed side, in order
// (a kind from the header and where the type goes), then the element count.
Error _decode_container_head(const uint8_t *&buf, int &len, int &r_used, std::initializer_list<std::pair<uint32_t, ContainerTypeInfo *>> p_sides, bool p_allow_objects, int32_t &r_count) {
	for (const std::pair<uint32_t, ContainerTypeInfo *> &side : p_sides) {
		const Error err = _decode_container_type(buf, len, r_used, side.first, *side.second, p_allow_objects);
		if (err != OK) {
			return err;
		}
	}
	DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	r_count = int32_t(decode_uint32(buf) & CONTAINER_COUNT_MASK);
	buf += 4;
	len -= 4;
	r_used += 4;
	return OK;
}

Error _decode_array(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int &r_used, bool p_allow_objects, int p_depth) {
	ContainerTypeInfo element_type;
	int32_t count = 0;
	Error err = _decode_container_head(buf, len, r_used, { { (header >> HEADER_ARRAY_KIND_SHIFT) & HEADER_KIND_MASK, &element_type } }, p_allow_objects, count);
	if (err != OK) {
		return err;
	}

	Array array;
	if (element_type.type != Variant::NIL) {
		array.set_typed(element_type);
	}
	// No reserve: the count is not trusted, each element takes 4 bytes or more.
	for (int32_t i = 0; i < count; i++) {
		Variant value;
		err = _decode_nested(value, buf, len, r_used, p_allow_objects, p_depth + 1);
		DECODE_FAIL_COND_V_MSG(err, err, "Error when trying to decode Variant.");
		array.push_back(value);
	}
	r_variant = array;
	return OK;
}

Error _decode_dictionary(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int &r_used, bool p_allow_objects, int p_depth) {
	ContainerTypeInfo key_type;
	ContainerTypeInfo value_type;
	int32_t count = 0;
	Error err = _decode_container_head(buf, len, r_used,
			{ { (header >> HEADER_DICTIONARY_KEY_KIND_SHIFT) & HEADER_KIND_MASK, &key_type }, { (header >> HEADER_DICTIONARY_VALUE_KIND_SHIFT) & HEADER_KIND_MASK, &value_type } },
			p_allow_objects, count);
	if (err != OK) {
		return err;
	}

	Dictionary dictionary;
	if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
		dictionary.set_typed(key_type, value_type);
	}
	// Every pair takes at least 8 bytes, which bounds what the untrusted
	// count may reserve.
	dictionary.reserve(std::min(count, int32_t(len / 8)));
	for (int32_t i = 0; i < count; i++) {
		Variant key;
		err = _decode_nested(key, buf, len, r_used, p_allow_objects, p_depth + 1);
		DECODE_FAIL_COND_V_MSG(err, err, "Error when trying to decode Variant.");
		Variant value;
		err = _decode_nested(value, buf, len, r_used, p_allow_objects, p_depth + 1);
		DECODE_FAIL_COND_V_MSG(err, err, "Error when trying to decode Variant.");
		// Through the validators: a typed dictionary keeps its typing even
		// when the input carries mismatched entries.
		dictionary.set(key, value);
	}
	r_variant = dictionary;
	return OK;
}

// Frees a plain object whose decoding failed; a reference-counted one goes
// with its last reference, the temporary value that holds it.
void _discard_object(Object *p_object) {
	if (p_object != nullptr && !p_object->has_class_tags(CLASS_TAG_REF_COUNTED)) {
		memdelete(p_object);
	}
}

Error _decode_object(Variant &r_variant, uint32_t header, const uint8_t *buf, int len, int &r_used, bool p_allow_objects, int p_depth) {
	if (header & HEADER_DATA_FLAG_OBJECT_AS_ID) {
		DECODE_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
		const ObjectID id = ObjectID(decode_uint64(buf));
		r_used += 8;
		if (id.is_null()) {
			r_variant = static_cast<const Object *>(nullptr);
		} else {
			Ref<EncodedObjectAsID> encoded;
			encoded.instantiate();
			encoded->set_object_id(id);
			r_variant = static_cast<const Object *>(encoded.ptr());
		}
		return OK;
	}

	DECODE_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);

	String str;
	Error err = _decode_string(buf, len, r_used, str);
	if (err != OK) {
		return err;
	}
	if (str.is_empty()) {
		r_variant = static_cast<const Object *>(nullptr);
		return OK;
	}

	DECODE_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(str);
	if (obj == nullptr) {
		_err_print_error("decode_variant", __FILE__, __LINE__, "Parameter \"obj\" is null.", "");
		return ERR_UNAVAILABLE;
	}
	// Held at once, so that a reference-counted object survives the setters
	// and scripts that run while its properties are applied.
	Variant keep = static_cast<const Object *>(obj);

	DECODE_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const int32_t count = int32_t(decode_uint32(buf));
	buf += 4;
	len -= 4;
	r_used += 4;

	const StringName script_name = StringName("script");
	for (int32_t i = 0; i < count; i++) {
		String name;
		err = _decode_string(buf, len, r_used, name);
		if (err != OK) {
			_discard_object(obj);
			return err;
		}
		Variant value;
		err = _decode_nested(value, buf, len, r_used, p_allow_objects, p_depth + 1);
		if (err != OK) {
			_discard_object(obj);
			return err;
		}

		const StringName property = StringName(name);
		if (property == script_name && value.get_type() != Variant::NIL) {
			if (value.get_type() != Variant::STRING) {
				_err_print_error("decode_variant", __FILE__, __LINE__, "Condition \"value.get_type() != Variant::STRING\" is true. Returning: ERR_INVALID_DATA", "Invalid value for \"script\" property, expected script path as String.");
				_discard_object(obj);
				return ERR_INVALID_DATA;
			}
			const String path = value;
			if (!_is_script_path(path) || !_script_resource_exists(path)) {
				_err_print_error_msg("decode_variant", __FILE__, __LINE__, "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: ERR_INVALID_DATA", String("Invalid script path \"") + path + String("\"."));
				_discard_object(obj);
				return ERR_INVALID_DATA;
			}
			const Ref<Script> script = _load_script(path);
			if (script.is_null()) {
				_err_print_error_msg("decode_variant", __FILE__, __LINE__, "Condition \"script.is_null()\" is true. Returning: ERR_INVALID_DATA", String("Can't load script at path \"") + path + String("\"."));
				_discard_object(obj);
				return ERR_INVALID_DATA;
			}
			obj->set_script(Variant(static_cast<const Object *>(script.ptr())));
			continue;
		}
		obj->set(property, value);
	}

	r_variant = keep;
	return OK;
}

// ---- encoding ----

// Zero bytes up to the next 4-byte boundary of the running length.
void _encode_pad(uint8_t *&buf, int &r_len) {
	while (r_len % 4) {
		if (buf != nullptr) {
			*(buf++) = 0;
		}
		r_len++;
	}
}

// Writes the string form, padding with zeros on the running length. Plain
// ASCII, the usual case, is copied without building the UTF-8 copy; both
// passes take the same branch, so their lengths agree.
void _encode_string(const String &p_string, uint8_t *&buf, int &r_len) {
	const int64_t chars = p_string.length();
	const char32_t *src = chars > 0 ? p_string.get_data() : nullptr;
	char32_t wide = 0;
	for (int64_t i = 0; i < chars; i++) {
		wide |= src[i];
	}
	if (wide < 0x80) {
		const int length = int(chars);
		if (buf != nullptr) {
			encode_uint32(uint32_t(length), buf);
			buf += 4;
			for (int i = 0; i < length; i++) {
				buf[i] = uint8_t(src[i]);
			}
			buf += length;
		}
		r_len += 4 + length;
	} else {
		const CharString utf8 = p_string.utf8();
		const int length = int(utf8.length());
		if (buf != nullptr) {
			encode_uint32(uint32_t(length), buf);
			buf += 4;
			if (length > 0) {
				memcpy(buf, utf8.get_data(), size_t(length));
			}
			buf += length;
		}
		r_len += 4 + length;
	}
	_encode_pad(buf, r_len);
}

// The value a Variant holds, read in place: no reference-counted copy.
template <typename T>
const T &_held(const Variant &p_variant) {
	return *VariantCallAccess::get<T>(&p_variant);
}

uint32_t _container_type_kind(const ContainerTypeInfo &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	if (p_type.class_name != StringName()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

Error _encode_container_type(const ContainerTypeInfo &p_type, uint8_t *&buf, int &r_len, bool p_full_objects) {
	switch (_container_type_kind(p_type, p_full_objects)) {
		case CONTAINER_TYPE_KIND_NONE: {
		} break;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			if (buf != nullptr) {
				encode_uint32(uint32_t(p_type.type), buf);
				buf += 4;
			}
			r_len += 4;
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			_encode_string(p_full_objects ? String(p_type.class_name) : String(_encoded_object_class()), buf, r_len);
		} break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			const String path = _script_path(p_type.script.ptr());
			ERR_FAIL_COND_V_MSG(!_is_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, buf, r_len);
		} break;
		default: {
			ERR_FAIL_V(ERR_BUG);
		}
	}
	return OK;
}

// One nested value at the cursor: checks it, then advances by its length.
Error _encode_nested(const Variant &p_value, uint8_t *&buf, int &r_len, bool p_full_objects, int p_depth) {
	int len = 0;
	const Error err = encode_variant(p_value, buf, len, p_full_objects, p_depth);
	ENCODE_FAIL_COND_V(err, err);
	ENCODE_FAIL_COND_V(len % 4, ERR_BUG);
	r_len += len;
	if (buf != nullptr) {
		buf += len;
	}
	return OK;
}

void _encode_u32(uint32_t p_value, uint8_t *&buf, int &r_len) {
	if (buf != nullptr) {
		encode_uint32(p_value, buf);
		buf += 4;
	}
	r_len += 4;
}

void _encode_u64(uint64_t p_value, uint8_t *&buf, int &r_len) {
	if (buf != nullptr) {
		encode_uint64(p_value, buf);
		buf += 8;
	}
	r_len += 8;
}

void _encode_reals(const float *p_reals, int p_count, uint8_t *&buf, int &r_len) {
	if (buf != nullptr) {
		for (int i = 0; i < p_count; i++) {
			encode_float(p_reals[i], buf);
			buf += 4;
		}
	}
	r_len += 4 * p_count;
}

Error _encode_object_full(const Object *p_object, uint8_t *&buf, int &r_len, int p_depth) {
	const Object *obj = p_object;
	ENCODE_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);
	_encode_string(obj->get_class(), buf, r_len);

	List<PropertyInfo> properties;
	obj->get_property_list(&properties);
	uint32_t count = 0;
	for (const PropertyInfo &E : properties) {
		if (E.usage & PROPERTY_USAGE_STORAGE) {
			count++;
		}
	}
	_encode_u32(count, buf, r_len);

	const StringName script_name = StringName("script");
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		_encode_string(E.name, buf, r_len);
		Variant value;
		if (E.name == script_name) {
			const Variant script = obj->get_script();
			const Object *script_object = script.get_type() == Variant::OBJECT ? script.get_validated_object() : nullptr;
			if (_is_script_object(script_object)) {
				const String path = _script_path(script_object);
				ENCODE_FAIL_COND_V_MSG(!_is_script_path(path), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = obj->get(E.name);
		}
		const Error err = _encode_nested(value, buf, r_len, true, p_depth + 1);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error _encode_array(const Array &p_array, uint8_t *&buf, int &r_len, bool p_full_objects, int p_depth) {
	if (p_array.is_typed()) {
		const Error err = _encode_container_type(p_array.get_element_type_info(), buf, r_len, p_full_objects);
		if (err != OK) {
			return err;
		}
	}
	const int count = int(p_array.size());
	_encode_u32(uint32_t(count), buf, r_len);
	for (int i = 0; i < count; i++) {
		const Error element_err = _encode_nested(p_array[i], buf, r_len, p_full_objects, p_depth + 1);
		if (element_err != OK) {
			return element_err;
		}
	}
	return OK;
}

Error _encode_dictionary(const Dictionary &p_dictionary, uint8_t *&buf, int &r_len, bool p_full_objects, int p_depth) {
	Error err = OK;
	if (p_dictionary.is_typed_key()) {
		err = _encode_container_type(p_dictionary.get_key_type_info(), buf, r_len, p_full_objects);
		if (err != OK) {
			return err;
		}
	}
	if (p_dictionary.is_typed_value()) {
		err = _encode_container_type(p_dictionary.get_value_type_info(), buf, r_len, p_full_objects);
		if (err != OK) {
			return err;
		}
	}
	_encode_u32(uint32_t(p_dictionary.size()), buf, r_len);
	for (const KeyValue<Variant, Variant> &E : p_dictionary) {
		err = _encode_nested(E.key, buf, r_len, p_full_objects, p_depth + 1);
		if (err != OK) {
			return err;
		}
		err = _encode_nested(E.value, buf, r_len, p_full_objects, p_depth + 1);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

// Count, then the packed elements written one by one in little-endian order.
template <typename T, typename W>
void _encode_packed(const Vector<T> &p_data, uint8_t *&buf, int &r_len, int p_element_bytes, W p_write) {
	const int count = int(p_data.size());
	_encode_u32(uint32_t(count), buf, r_len);
	if (buf != nullptr) {
		const T *r = p_data.ptr();
		for (int i = 0; i < count; i++) {
			p_write(r[i], buf);
			buf += p_element_bytes;
		}
	}
	r_len += p_element_bytes * count;
}

// One packed element made of N reals, written as float32 each.
template <size_t N>
void _write_floats(const float (&p_reals)[N], uint8_t *p_out) {
	for (size_t i = 0; i < N; i++) {
		encode_float(p_reals[i], p_out + i * 4);
	}
}

// Everything but containers and objects.
Error _encode_flat(const Variant &p_variant, uint8_t *&buf, int &r_len, uint32_t p_flags) {
	switch (p_variant.get_type()) {
		case Variant::NIL:
		case Variant::CALLABLE: {
		} break;
		case Variant::BOOL: {
			_encode_u32(VariantCallAccess::payload_bool(&p_variant) ? 1 : 0, buf, r_len);
		} break;
		case Variant::INT: {
			const int64_t value = VariantCallAccess::payload_int(&p_variant);
			if (p_flags & HEADER_DATA_FLAG_64) {
				_encode_u64(uint64_t(value), buf, r_len);
			} else {
				_encode_u32(uint32_t(int32_t(value)), buf, r_len);
			}
		} break;
		case Variant::FLOAT: {
			const double value = VariantCallAccess::payload_float(&p_variant);
			if (p_flags & HEADER_DATA_FLAG_64) {
				if (buf != nullptr) {
					encode_double(value, buf);
					buf += 8;
				}
				r_len += 8;
			} else {
				if (buf != nullptr) {
					encode_float(float(value), buf);
					buf += 4;
				}
				r_len += 4;
			}
		} break;
		case Variant::STRING: {
			_encode_string(_held<String>(p_variant), buf, r_len);
		} break;
		case Variant::STRING_NAME: {
			_encode_string(String(_held<StringName>(p_variant)), buf, r_len);
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			const float reals[2] = { v.x, v.y };
			_encode_reals(reals, 2, buf, r_len);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			_encode_u32(uint32_t(v.x), buf, r_len);
			_encode_u32(uint32_t(v.y), buf, r_len);
		} break;
		case Variant::RECT2: {
			const Rect2 v = p_variant;
			const float reals[4] = { v.position.x, v.position.y, v.size.x, v.size.y };
			_encode_reals(reals, 4, buf, r_len);
		} break;
		case Variant::RECT2I: {
			const Rect2i v = p_variant;
			const int32_t ints[4] = { v.position.x, v.position.y, v.size.x, v.size.y };
			for (int32_t i : ints) {
				_encode_u32(uint32_t(i), buf, r_len);
			}
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			const float reals[3] = { v.x, v.y, v.z };
			_encode_reals(reals, 3, buf, r_len);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			const int32_t ints[3] = { v.x, v.y, v.z };
			for (int32_t i : ints) {
				_encode_u32(uint32_t(i), buf, r_len);
			}
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D v = p_variant;
			const float reals[6] = { v.columns[0].x, v.columns[0].y, v.columns[1].x, v.columns[1].y, v.columns[2].x, v.columns[2].y };
			_encode_reals(reals, 6, buf, r_len);
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			const float reals[4] = { v.x, v.y, v.z, v.w };
			_encode_reals(reals, 4, buf, r_len);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			const int32_t ints[4] = { v.x, v.y, v.z, v.w };
			for (int32_t i : ints) {
				_encode_u32(uint32_t(i), buf, r_len);
			}
		} break;
		case Variant::PLANE: {
			const Plane v = p_variant;
			const float reals[4] = { v.normal.x, v.normal.y, v.normal.z, v.d };
			_encode_reals(reals, 4, buf, r_len);
		} break;
		case Variant::QUATERNION: {
			const Quaternion v = p_variant;
			const float reals[4] = { v.x, v.y, v.z, v.w };
			_encode_reals(reals, 4, buf, r_len);
		} break;
		case Variant::AABB: {
			const ::AABB v = p_variant;
			const float reals[6] = { v.position.x, v.position.y, v.position.z, v.size.x, v.size.y, v.size.z };
			_encode_reals(reals, 6, buf, r_len);
		} break;
		case Variant::BASIS: {
			const Basis v = p_variant;
			for (int i = 0; i < 3; i++) {
				const float reals[3] = { v.rows[i].x, v.rows[i].y, v.rows[i].z };
				_encode_reals(reals, 3, buf, r_len);
			}
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D v = p_variant;
			for (int i = 0; i < 3; i++) {
				const float reals[3] = { v.basis.rows[i].x, v.basis.rows[i].y, v.basis.rows[i].z };
				_encode_reals(reals, 3, buf, r_len);
			}
			const float origin[3] = { v.origin.x, v.origin.y, v.origin.z };
			_encode_reals(origin, 3, buf, r_len);
		} break;
		case Variant::PROJECTION: {
			const Projection v = p_variant;
			for (int i = 0; i < 4; i++) {
				const float reals[4] = { v.columns[i].x, v.columns[i].y, v.columns[i].z, v.columns[i].w };
				_encode_reals(reals, 4, buf, r_len);
			}
		} break;
		case Variant::COLOR: {
			const Color v = p_variant;
			const float reals[4] = { v.r, v.g, v.b, v.a };
			_encode_reals(reals, 4, buf, r_len);
		} break;
		case Variant::NODE_PATH: {
			const NodePath &path = _held<NodePath>(p_variant);
			const int32_t names = path.get_name_count();
			const int32_t subnames = path.get_subname_count();
			_encode_u32(uint32_t(names) | NODE_PATH_NEW_FORMAT, buf, r_len);
			_encode_u32(uint32_t(subnames), buf, r_len);
			_encode_u32(path.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0, buf, r_len);
			for (int32_t i = 0; i < names; i++) {
				_encode_string(String(path.get_name(i)), buf, r_len);
			}
			for (int32_t i = 0; i < subnames; i++) {
				_encode_string(String(path.get_subname(i)), buf, r_len);
			}
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			_encode_u64(rid.get_id(), buf, r_len);
		} break;
		case Variant::SIGNAL: {
			const Signal &signal = _held<Signal>(p_variant);
			_encode_string(String(signal.get_name()), buf, r_len);
			_encode_u64(uint64_t(signal.get_object_id()), buf, r_len);
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray &data = _held<PackedByteArray>(p_variant);
			const int count = int(data.size());
			_encode_u32(uint32_t(count), buf, r_len);
			if (buf != nullptr && count > 0) {
				memcpy(buf, data.ptr(), size_t(count));
				buf += count;
			}
			r_len += count;
			_encode_pad(buf, r_len);
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			_encode_packed(_held<PackedInt32Array>(p_variant), buf, r_len, 4, [](int32_t p_value, uint8_t *p_out) { encode_uint32(uint32_t(p_value), p_out); });
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			_encode_packed(_held<PackedInt64Array>(p_variant), buf, r_len, 8, [](int64_t p_value, uint8_t *p_out) { encode_uint64(uint64_t(p_value), p_out); });
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			_encode_packed(_held<PackedFloat32Array>(p_variant), buf, r_len, 4, [](float p_value, uint8_t *p_out) { encode_float(p_value, p_out); });
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			_encode_packed(_held<PackedFloat64Array>(p_variant), buf, r_len, 8, [](double p_value, uint8_t *p_out) { encode_double(p_value, p_out); });
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray &data = _held<PackedStringArray>(p_variant);
			const int count = int(data.size());
			_encode_u32(uint32_t(count), buf, r_len);
			for (int i = 0; i < count; i++) {
				// Unlike every other string here, the length counts a
				// terminating zero byte, which is written.
				const CharString utf8 = data[i].utf8();
				const int length = int(utf8.length()) + 1;
				if (buf != nullptr) {
					encode_uint32(uint32_t(length), buf);
					buf += 4;
					memcpy(buf, utf8.get_data(), size_t(length));
					buf += length;
				}
				r_len += 4 + length;
				_encode_pad(buf, r_len);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			_encode_packed(_held<PackedVector2Array>(p_variant), buf, r_len, 8, [](const Vector2 &p_value, uint8_t *p_out) { _write_floats({ p_value.x, p_value.y }, p_out); });
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			_encode_packed(_held<PackedVector3Array>(p_variant), buf, r_len, 12, [](const Vector3 &p_value, uint8_t *p_out) { _write_floats({ p_value.x, p_value.y, p_value.z }, p_out); });
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			_encode_packed(_held<PackedColorArray>(p_variant), buf, r_len, 16, [](const Color &p_value, uint8_t *p_out) { _write_floats({ p_value.r, p_value.g, p_value.b, p_value.a }, p_out); });
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			_encode_packed(_held<PackedVector4Array>(p_variant), buf, r_len, 16, [](const Vector4 &p_value, uint8_t *p_out) { _write_floats({ p_value.x, p_value.y, p_value.z, p_value.w }, p_out); });
		} break;
		default: {
			_err_print_error("encode_variant", __FILE__, __LINE__, "Method/function failed. Returning: ERR_BUG", "");
			return ERR_BUG;
		}
	}
	return OK;
}

} // namespace

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Potential infinite recursion detected. Bailing.");
		return ERR_OUT_OF_MEMORY;
	}
	r_len = 0;
	uint8_t *buf = r_buffer;

	const Variant::Type type = p_variant.get_type();
	uint32_t flags = 0;
	const Object *obj = nullptr;
	switch (type) {
		case Variant::INT: {
			const int64_t value = VariantCallAccess::payload_int(&p_variant);
			if (value < int64_t(INT32_MIN) || value > int64_t(INT32_MAX)) {
				flags |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			// NaN never compares equal, so it always takes the wide form.
			const double value = VariantCallAccess::payload_float(&p_variant);
			if (double(float(value)) != value) {
				flags |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			obj = p_variant.get_validated_object();
			if (obj == nullptr) {
				// A missing or freed object goes as a bare Nil.
				_encode_u32(Variant::NIL, buf, r_len);
				return OK;
			}
			if (!p_full_objects) {
				flags |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dictionary = _held<Dictionary>(p_variant);
			// Untyped sides (kind 0) skip building the type description.
			if (dictionary.is_typed_key()) {
				flags |= _container_type_kind(dictionary.get_key_type_info(), p_full_objects) << HEADER_DICTIONARY_KEY_KIND_SHIFT;
			}
			if (dictionary.is_typed_value()) {
				flags |= _container_type_kind(dictionary.get_value_type_info(), p_full_objects) << HEADER_DICTIONARY_VALUE_KIND_SHIFT;
			}
		} break;
		case Variant::ARRAY: {
			const Array &array = _held<Array>(p_variant);
			if (array.is_typed()) {
				flags |= _container_type_kind(array.get_element_type_info(), p_full_objects) << HEADER_ARRAY_KIND_SHIFT;
			}
		} break;
		default:
			break;
	}

	_encode_u32(uint32_t(type) | flags, buf, r_len);

	switch (type) {
		case Variant::OBJECT: {
			if (p_full_objects) {
				return _encode_object_full(obj, buf, r_len, p_depth);
			}
			_encode_u64(uint64_t(obj->get_instance_id()), buf, r_len);
			return OK;
		}
		case Variant::DICTIONARY: {
			return _encode_dictionary(_held<Dictionary>(p_variant), buf, r_len, p_full_objects, p_depth);
		}
		case Variant::ARRAY: {
			return _encode_array(_held<Array>(p_variant), buf, r_len, p_full_objects, p_depth);
		}
		default: {
			return _encode_flat(p_variant, buf, r_len, flags);
		}
	}
}

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	if (p_depth > MAX_RECURSION_DEPTH) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ERR_OUT_OF_MEMORY", "Variant is too deep. Bailing.");
		return ERR_OUT_OF_MEMORY;
	}
	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	buf += 4;
	len -= 4;

	// The result is assigned only on success.
	Variant value;
	int used = 4;
	Error err = OK;
	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	switch (type) {
		case Variant::OBJECT: {
			err = _decode_object(value, header, buf, len, used, p_allow_objects, p_depth);
		} break;
		case Variant::DICTIONARY: {
			err = _decode_dictionary(value, header, buf, len, used, p_allow_objects, p_depth);
		} break;
		case Variant::ARRAY: {
			err = _decode_array(value, header, buf, len, used, p_allow_objects, p_depth);
		} break;
		default: {
			if (type >= Variant::PACKED_BYTE_ARRAY) {
				err = _decode_packed(value, header, buf, len, used);
			} else {
				err = _decode_flat(value, header, buf, len, used);
			}
		} break;
	}
	if (err != OK) {
		return err;
	}
	r_variant = std::move(value);
	if (r_len != nullptr) {
		*r_len = used;
	}
	return OK;
}
