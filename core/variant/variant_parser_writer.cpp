// The writer of the text syntax: every value as the text that the reader
// in variant_parser.cpp reads back.

#include "core/variant/variant_parser.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Deeper objects, dictionaries and arrays are written as placeholders.
static constexpr int MAX_RECURSION = 100;

String VariantTextWriter::real_text(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		// Either zero: the sign is dropped.
		return "0";
	}
	if (std::isnan(p_value)) {
		return "nan";
	}
	if (std::isinf(p_value)) {
		if (p_value > 0) {
			return "inf";
		}
		return p_compat ? "inf_neg" : "-inf";
	}
	// A value that is exactly a 32-bit float gets that float's shorter digits.
	if (std::fabs(p_value) <= double(FLT_MAX)) {
		const float narrow = float(p_value);
		if (double(narrow) == p_value) {
			return String::num_scientific(narrow);
		}
	}
	return String::num_scientific(p_value);
}

String VariantTextWriter::resource_reference_text(const String &p_path) {
	// Unique identifiers come with the resource loader; until then a
	// reference is always written by path.
	return "Resource(\"" + p_path.escape_backslash_and_quote() + "\")";
}

Error VariantTextWriter::append_to_string(void *p_ud, const String &p_string) {
	String *str = static_cast<String *>(p_ud);
	*str += p_string;
	return OK;
}

Error VariantTextWriter::write_to_string(const Variant &p_variant, String &r_string, ResourceTextFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	return write(p_variant, append_to_string, &r_string, p_encode_res_func, p_encode_res_ud, 0, p_compat);
}

// The text between double quotes with backslashes and double quotes
// escaped, built in one pass (the writer's most frequent piece).
static String _quoted_multiline(const String &p_text) {
	const int64_t len = p_text.length();
	const char32_t *src = p_text.ptr();
	int64_t extra = 0;
	for (int64_t i = 0; i < len; i++) {
		extra += (src[i] == '\\' || src[i] == '"') ? 1 : 0;
	}
	String out;
	// The size counts the terminator, which resize sets.
	out.resize(len + extra + 3);
	char32_t *dst = out.ptrw();
	*dst++ = '"';
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\\' || c == '"') {
			*dst++ = '\\';
		}
		*dst++ = c;
	}
	*dst = '"';
	return out;
}

// Pieces written over and over, made once and shared.
struct FixedPieces {
	const String null_text = "null";
	const String true_text = "true";
	const String false_text = "false";
	const String comma_space = ", ";
	const String colon_space = ": ";
	const String comma_line = ",\n";
	const String line = "\n";
	const String bracket_open = "[";
	const String bracket_close = "]";
	const String brace_open_line = "{\n";
	const String brace_close = "}";
	const String empty_array = "[]";
	const String empty_dictionary = "{}";
};

static const FixedPieces &_pieces() {
	static const FixedPieces pieces;
	return pieces;
}

static String _base64_encode(const Vector<uint8_t> &p_bytes) {
	static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	const int64_t len = p_bytes.size();
	const uint8_t *src = p_bytes.ptr();
	LocalVector<uint8_t> out;
	out.reserve(uint32_t((len + 2) / 3 * 4));
	int64_t i = 0;
	for (; i + 2 < len; i += 3) {
		const uint32_t v = (uint32_t(src[i]) << 16) | (uint32_t(src[i + 1]) << 8) | src[i + 2];
		out.push_back(uint8_t(alphabet[(v >> 18) & 63]));
		out.push_back(uint8_t(alphabet[(v >> 12) & 63]));
		out.push_back(uint8_t(alphabet[(v >> 6) & 63]));
		out.push_back(uint8_t(alphabet[v & 63]));
	}
	if (i < len) {
		uint32_t v = uint32_t(src[i]) << 16;
		if (i + 1 < len) {
			v |= uint32_t(src[i + 1]) << 8;
		}
		out.push_back(uint8_t(alphabet[(v >> 18) & 63]));
		out.push_back(uint8_t(alphabet[(v >> 12) & 63]));
		out.push_back(uint8_t(i + 1 < len ? alphabet[(v >> 6) & 63] : '='));
		out.push_back(uint8_t('='));
	}
	return String::from_ascii(reinterpret_cast<const char *>(out.ptr()), int64_t(out.size()));
}

namespace {

// Writes a list of numbers separated by ", " as one piece.
struct NumberListWriter {
	String text;
	bool first = true;
	bool compat;

	explicit NumberListWriter(bool p_compat) :
			compat(p_compat) {}

	void real(double p_value) {
		if (!first) {
			text += ", ";
		}
		first = false;
		text += VariantTextWriter::real_text(p_value, compat);
	}
	void integer(int64_t p_value) {
		if (!first) {
			text += ", ";
		}
		first = false;
		text += String::num_int64(p_value);
	}
};

String type_text_for_container(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_dictionary_side, const char *p_script_failure, VariantTextWriter::ResourceTextFunc p_encode_res_func, void *p_encode_res_ud) {
	Object *script = p_script.get_validated_object();
	if (script) {
		if (p_encode_res_func) {
			const Ref<RefCounted> res = Object::cast_to<RefCounted>(script);
			const String text = p_encode_res_func(p_encode_res_ud, res);
			if (!text.is_empty()) {
				return text;
			}
		}
		// A script's path is known only through the resource layer.
		ERR_PRINT(p_script_failure);
		return p_class_name;
	}
	if (p_class_name != StringName()) {
		return p_class_name;
	}
	if (p_dictionary_side && p_builtin == Variant::NIL) {
		return "Variant";
	}
	return Variant::get_type_name(Variant::Type(p_builtin));
}

} // namespace

Error VariantTextWriter::write(const Variant &p_variant, TextSinkFunc p_store_string_func, void *p_store_string_ud, ResourceTextFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	auto emit = [&](const String &p_text) {
		p_store_string_func(p_store_string_ud, p_text);
	};
	const FixedPieces &pieces = _pieces();

	switch (p_variant.get_type()) {
		case Variant::NIL:
			emit(pieces.null_text);
			break;
		case Variant::BOOL:
			emit(p_variant.booleanize() ? pieces.true_text : pieces.false_text);
			break;
		case Variant::INT:
			emit(String::num_int64(int64_t(p_variant)));
			break;
		case Variant::FLOAT: {
			String s = real_text(double(p_variant), p_compat);
			if (s != "inf" && s != "-inf" && s != "nan" && s.find_char('.') < 0 && s.find_char('e') < 0 && s.find_char('E') < 0) {
				s += ".0";
			}
			emit(s);
		} break;
		case Variant::STRING: {
			const String str = p_variant;
			emit(_quoted_multiline(str));
		} break;
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			NumberListWriter n(p_compat);
			n.real(v.x);
			n.real(v.y);
			emit("Vector2(" + n.text + ")");
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			NumberListWriter n(p_compat);
			n.integer(v.x);
			n.integer(v.y);
			emit("Vector2i(" + n.text + ")");
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			NumberListWriter n(p_compat);
			n.real(r.position.x);
			n.real(r.position.y);
			n.real(r.size.x);
			n.real(r.size.y);
			emit("Rect2(" + n.text + ")");
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			NumberListWriter n(p_compat);
			n.integer(r.position.x);
			n.integer(r.position.y);
			n.integer(r.size.x);
			n.integer(r.size.y);
			emit("Rect2i(" + n.text + ")");
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			NumberListWriter n(p_compat);
			n.real(v.x);
			n.real(v.y);
			n.real(v.z);
			emit("Vector3(" + n.text + ")");
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			NumberListWriter n(p_compat);
			n.integer(v.x);
			n.integer(v.y);
			n.integer(v.z);
			emit("Vector3i(" + n.text + ")");
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			NumberListWriter n(p_compat);
			for (int i = 0; i < 3; i++) {
				n.real(t.columns[i].x);
				n.real(t.columns[i].y);
			}
			emit("Transform2D(" + n.text + ")");
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			NumberListWriter n(p_compat);
			n.real(v.x);
			n.real(v.y);
			n.real(v.z);
			n.real(v.w);
			emit("Vector4(" + n.text + ")");
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			NumberListWriter n(p_compat);
			n.integer(v.x);
			n.integer(v.y);
			n.integer(v.z);
			n.integer(v.w);
			emit("Vector4i(" + n.text + ")");
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			NumberListWriter n(p_compat);
			n.real(p.normal.x);
			n.real(p.normal.y);
			n.real(p.normal.z);
			n.real(p.d);
			emit("Plane(" + n.text + ")");
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			NumberListWriter n(p_compat);
			n.real(q.x);
			n.real(q.y);
			n.real(q.z);
			n.real(q.w);
			emit("Quaternion(" + n.text + ")");
		} break;
		case Variant::AABB: {
			const ::AABB a = p_variant;
			NumberListWriter n(p_compat);
			n.real(a.position.x);
			n.real(a.position.y);
			n.real(a.position.z);
			n.real(a.size.x);
			n.real(a.size.y);
			n.real(a.size.z);
			emit("AABB(" + n.text + ")");
		} break;
		case Variant::BASIS: {
			const Basis b = p_variant;
			NumberListWriter n(p_compat);
			for (int i = 0; i < 3; i++) {
				n.real(b.rows[i].x);
				n.real(b.rows[i].y);
				n.real(b.rows[i].z);
			}
			emit("Basis(" + n.text + ")");
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			NumberListWriter n(p_compat);
			for (int i = 0; i < 3; i++) {
				n.real(t.basis.rows[i].x);
				n.real(t.basis.rows[i].y);
				n.real(t.basis.rows[i].z);
			}
			n.real(t.origin.x);
			n.real(t.origin.y);
			n.real(t.origin.z);
			emit("Transform3D(" + n.text + ")");
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			NumberListWriter n(p_compat);
			for (int i = 0; i < 4; i++) {
				n.real(p.columns[i].x);
				n.real(p.columns[i].y);
				n.real(p.columns[i].z);
				n.real(p.columns[i].w);
			}
			emit("Projection(" + n.text + ")");
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			NumberListWriter n(p_compat);
			n.real(c.r);
			n.real(c.g);
			n.real(c.b);
			n.real(c.a);
			emit("Color(" + n.text + ")");
		} break;
		case Variant::STRING_NAME: {
			const String str = String(StringName(p_variant));
			emit("&\"" + str.c_escape() + "\"");
		} break;
		case Variant::NODE_PATH: {
			const String str = String(NodePath(p_variant));
			emit("NodePath(\"" + str.c_escape() + "\")");
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (rid.get_id() == 0) {
				emit("RID()");
			} else {
				emit("RID(" + String::num_int64(int64_t(rid.get_id())) + ")");
			}
		} break;
		case Variant::SIGNAL:
			emit("Signal()");
			break;
		case Variant::CALLABLE:
			emit("Callable()");
			break;
		case Variant::OBJECT: {
			if (unlikely(p_recursion_count > MAX_RECURSION)) {
				ERR_PRINT("Max recursion reached");
				emit("null");
				return OK;
			}
			Object *obj = p_variant.get_validated_object();
			if (!obj) {
				emit("null");
				break;
			}
			if (obj->is_class("Resource") && p_encode_res_func) {
				const Ref<RefCounted> res = Object::cast_to<RefCounted>(obj);
				const String text = p_encode_res_func(p_encode_res_ud, res);
				if (!text.is_empty()) {
					emit(text);
					break;
				}
			}
			emit("Object(" + String(obj->get_class_name_ptr()) + ",");
			List<PropertyInfo> props;
			obj->get_property_list(&props);
			bool first = true;
			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				if (!first) {
					emit(",");
				}
				first = false;
				emit("\"" + pi.name + "\":");
				write(obj->get(pi.name), p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
			}
			emit(")\n");
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			if (dict.is_typed()) {
				emit("Dictionary[");
				emit(type_text_for_container(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), true, "Failed to encode a path to a custom script for a dictionary key type.", p_encode_res_func, p_encode_res_ud));
				emit(", ");
				emit(type_text_for_container(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), true, "Failed to encode a path to a custom script for a dictionary value type.", p_encode_res_func, p_encode_res_ud));
				emit("](");
			}

			if (unlikely(p_recursion_count > MAX_RECURSION)) {
				ERR_PRINT("Max recursion reached");
				emit(pieces.empty_dictionary);
			} else {
				LocalVector<Variant, false> keys = dict.get_key_list();
				std::sort(keys.begin(), keys.end(), [](const Variant &p_a, const Variant &p_b) { return StringLikeVariantOrder::compare(p_a, p_b); });

				if (keys.is_empty()) {
					emit(pieces.empty_dictionary);
				} else {
					emit(pieces.brace_open_line);
					for (uint32_t i = 0; i < keys.size(); i++) {
						write(keys[i], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
						emit(pieces.colon_space);
						write(dict[keys[i]], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
						emit(i + 1 < keys.size() ? pieces.comma_line : pieces.line);
					}
					emit(pieces.brace_close);
				}
			}

			if (dict.is_typed()) {
				emit(")");
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			if (array.is_typed()) {
				emit("Array[");
				emit(type_text_for_container(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), false, "Failed to encode a path to a custom script for an array type.", p_encode_res_func, p_encode_res_ud));
				emit("](");
			}

			if (unlikely(p_recursion_count > MAX_RECURSION)) {
				ERR_PRINT("Max recursion reached");
				emit(pieces.empty_array);
			} else {
				emit(pieces.bracket_open);
				const int64_t size = array.size();
				for (int64_t i = 0; i < size; i++) {
					if (i > 0) {
						emit(pieces.comma_space);
					}
					write(array[int(i)], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
				}
				emit(pieces.bracket_close);
			}

			if (array.is_typed()) {
				emit(")");
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			const PackedByteArray data = p_variant;
			if (data.is_empty()) {
				emit("PackedByteArray()");
			} else if (p_compat) {
				NumberListWriter n(p_compat);
				for (int64_t i = 0; i < data.size(); i++) {
					n.integer(data[i]);
				}
				emit("PackedByteArray(" + n.text + ")");
			} else {
				emit("PackedByteArray(\"" + _base64_encode(data) + "\")");
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			const PackedInt32Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.integer(data[i]);
			}
			emit("PackedInt32Array(" + n.text + ")");
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			const PackedInt64Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.integer(data[i]);
			}
			emit("PackedInt64Array(" + n.text + ")");
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			const PackedFloat32Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(double(data[i]));
			}
			emit("PackedFloat32Array(" + n.text + ")");
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			const PackedFloat64Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(data[i]);
			}
			emit("PackedFloat64Array(" + n.text + ")");
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			const PackedStringArray data = p_variant;
			String text = "PackedStringArray(";
			for (int64_t i = 0; i < data.size(); i++) {
				if (i > 0) {
					text += ", ";
				}
				text += "\"" + data[i].c_escape() + "\"";
			}
			emit(text + ")");
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			const PackedVector2Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(data[i].x);
				n.real(data[i].y);
			}
			emit("PackedVector2Array(" + n.text + ")");
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			const PackedVector3Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(data[i].x);
				n.real(data[i].y);
				n.real(data[i].z);
			}
			emit("PackedVector3Array(" + n.text + ")");
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(data[i].r);
				n.real(data[i].g);
				n.real(data[i].b);
				n.real(data[i].a);
			}
			emit("PackedColorArray(" + n.text + ")");
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			const PackedVector4Array data = p_variant;
			NumberListWriter n(p_compat);
			for (int64_t i = 0; i < data.size(); i++) {
				n.real(data[i].x);
				n.real(data[i].y);
				n.real(data[i].z);
				n.real(data[i].w);
			}
			emit("PackedVector4Array(" + n.text + ")");
		} break;
		default:
			ERR_PRINT("Unknown variant type");
			return ERR_BUG;
	}
	return OK;
}

String Variant::get_construct_string() const {
	String vars;
	VariantTextWriter::write_to_string(*this, vars, nullptr, nullptr, true);
	return vars;
}
