// The human-readable text of every value: what printing shows, what string
// conversion gives and what messages quote.

#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/io/json.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"

// Deeper nesting of arrays and dictionaries prints a placeholder.
static constexpr int MAX_TEXT_RECURSION = 100;

// The bracketed list of an array or a packed array: each element as a value
// of its own type (bytes and 32-bit numbers widened), quoted where it is
// text. The size is read again before each element.
template <typename T>
static String stringify_sequence(const T &p_sequence, int p_recursion_count) {
	String text = "[";
	for (int64_t i = 0; i < int64_t(p_sequence.size()); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_with_quotes(Variant(p_sequence[i]), p_recursion_count);
	}
	text += "]";
	return text;
}

String Variant::stringify(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return "<null>";
		case BOOL:
			return _data._bool ? "true" : "false";
		case INT:
			return String::num_int64(_data._int);
		case FLOAT:
			return String::num_real(_data._float, true);
		case STRING:
			return *_as<String>();
		case VECTOR2:
			return String(*_as<Vector2>());
		case VECTOR2I:
			return String(*_as<Vector2i>());
		case RECT2:
			return String(*_as<Rect2>());
		case RECT2I:
			return String(*_as<Rect2i>());
		case VECTOR3:
			return String(*_as<Vector3>());
		case VECTOR3I:
			return String(*_as<Vector3i>());
		case TRANSFORM2D:
			return String(*_data._transform2d);
		case VECTOR4:
			return String(*_as<Vector4>());
		case VECTOR4I:
			return String(*_as<Vector4i>());
		case PLANE:
			return String(*_as<Plane>());
		case QUATERNION:
			return String(*_as<Quaternion>());
		case AABB:
			return String(*_data._aabb);
		case BASIS:
			return String(*_data._basis);
		case TRANSFORM3D:
			return String(*_data._transform3d);
		case PROJECTION:
			return String(*_data._projection);
		case COLOR:
			return String(*_as<Color>());
		case STRING_NAME:
			return String(*_as<StringName>());
		case NODE_PATH:
			return String(*_as<NodePath>());
		case RID:
			return "RID(" + String::num_uint64(_as<::RID>()->get_id()) + ")";
		case OBJECT: {
			const ObjectData &object = _get_obj();
			if (object.pointer == nullptr) {
				return "<Object#null>";
			}
			// A reference-counted object is kept alive by this very value.
			if (object.id.is_ref_counted()) {
				return object.pointer->to_string();
			}
			Object *live = ObjectDB::get_instance(object.id);
			if (live == nullptr) {
				return "<Freed Object>";
			}
			return live->to_string();
		}
		case CALLABLE:
			return String(*_as<Callable>());
		case SIGNAL:
			return String(*_as<Signal>());
		case DICTIONARY: {
			if (p_recursion_count > MAX_TEXT_RECURSION) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"recursion_count > 100\" is true.", "Maximum dictionary recursion reached!");
				return "{ ... }";
			}
			const Dictionary &dictionary = *_as<Dictionary>();
			String text = "{ ";
			bool first = true;
			for (const KeyValue<Variant, Variant> &entry : dictionary) {
				if (!first) {
					text += ", ";
				}
				first = false;
				text += stringify_with_quotes(entry.key, p_recursion_count + 1);
				text += ": ";
				text += stringify_with_quotes(entry.value, p_recursion_count + 1);
			}
			text += " }";
			return text;
		}
		case ARRAY: {
			if (p_recursion_count > MAX_TEXT_RECURSION) {
				_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"recursion_count > 100\" is true.", "Maximum array recursion reached!");
				return "[...]";
			}
			// A second reference keeps the array alive while its elements print.
			const Array array = *_as<Array>();
			return stringify_sequence(array, p_recursion_count + 1);
		}
		case PACKED_BYTE_ARRAY:
			return stringify_sequence(PackedArrayRef<uint8_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT32_ARRAY:
			return stringify_sequence(PackedArrayRef<int32_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_INT64_ARRAY:
			return stringify_sequence(PackedArrayRef<int64_t>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT32_ARRAY:
			return stringify_sequence(PackedArrayRef<float>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_FLOAT64_ARRAY:
			return stringify_sequence(PackedArrayRef<double>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_STRING_ARRAY:
			return stringify_sequence(PackedArrayRef<String>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR2_ARRAY:
			return stringify_sequence(PackedArrayRef<Vector2>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR3_ARRAY:
			return stringify_sequence(PackedArrayRef<Vector3>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_COLOR_ARRAY:
			return stringify_sequence(PackedArrayRef<Color>::get_array(_data.packed_array), p_recursion_count);
		case PACKED_VECTOR4_ARRAY:
			return stringify_sequence(PackedArrayRef<Vector4>::get_array(_data.packed_array), p_recursion_count);
		default:
			return "<" + get_type_name(type) + ">";
	}
}

Variant::operator String() const {
	return stringify(0);
}

String stringify_with_quotes(const Variant &p_variant, int p_recursion_count) {
	switch (p_variant.get_type()) {
		case Variant::STRING:
			return p_variant.stringify(p_recursion_count).c_escape().quote();
		case Variant::STRING_NAME:
			return "&" + p_variant.stringify(p_recursion_count).c_escape().quote();
		case Variant::NODE_PATH:
			return "^" + p_variant.stringify(p_recursion_count).c_escape().quote();
		default:
			return p_variant.stringify(p_recursion_count);
	}
}

String Variant::to_json_string() const {
	return JSON::stringify(*this, "", true, false);
}
