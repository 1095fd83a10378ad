#include "core/variant/variant_construct.h"

#include "core/error/error_macros.h"
#include "core/object/method_info.h"
#include "core/templates/list.h"

LocalVector<ConstructorRecord> construct_data[Variant::VARIANT_MAX];

// Type numbers are tested unsigned, so negative ones fail too.
#define ERR_FAIL_CONSTRUCT_TYPE_V(m_retval)                                                                                                     \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                                                       \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, int64_t(p_type), int64_t(Variant::VARIANT_MAX), "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                                                      \
	} else                                                                                                                                    \
		((void)0)

#define ERR_FAIL_CONSTRUCT_TYPE() ERR_FAIL_CONSTRUCT_TYPE_V()

template <typename E>
static void _add_packed_array_constructors() {
	add_constructor<ConstructorDefault<Vector<E>>>({});
	add_constructor<ConstructorFromArgs<Vector<E>, Vector<E>>>({ "from" });
	add_constructor<ConstructorPackedFromArray<E>>({ "from" });
}

void Variant::register_constructor_table() {
	// Start-up registers once; a second call would duplicate every index.
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;

	add_constructor<ConstructorDefaultNil>({});
	add_constructor<ConstructorNilFromNil>({ "from" });

	add_constructor<ConstructorDefault<bool>>({});
	add_constructor<ConstructorFromArgs<bool, bool>>({ "from" });
	add_constructor<ConstructorFromArgs<bool, int64_t>>({ "from" });
	add_constructor<ConstructorFromArgs<bool, double>>({ "from" });

	add_constructor<ConstructorDefault<int64_t>>({});
	add_constructor<ConstructorFromArgs<int64_t, int64_t>>({ "from" });
	add_constructor<ConstructorFromArgs<int64_t, double>>({ "from" });
	add_constructor<ConstructorFromArgs<int64_t, bool>>({ "from" });
	add_constructor<ConstructorNumberFromString<int64_t>>({ "from" });

	add_constructor<ConstructorDefault<double>>({});
	add_constructor<ConstructorFromArgs<double, double>>({ "from" });
	add_constructor<ConstructorFromArgs<double, int64_t>>({ "from" });
	add_constructor<ConstructorFromArgs<double, bool>>({ "from" });
	add_constructor<ConstructorNumberFromString<double>>({ "from" });

	add_constructor<ConstructorDefault<String>>({});
	add_constructor<ConstructorFromArgs<String, String>>({ "from" });
	add_constructor<ConstructorFromArgs<String, StringName>>({ "from" });
	add_constructor<ConstructorFromArgs<String, NodePath>>({ "from" });

	add_constructor<ConstructorDefault<Vector2>>({});
	add_constructor<ConstructorFromArgs<Vector2, Vector2>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector2, Vector2i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector2, double, double>>({ "x", "y" });

	add_constructor<ConstructorDefault<Vector2i>>({});
	add_constructor<ConstructorFromArgs<Vector2i, Vector2i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector2i, Vector2>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector2i, int64_t, int64_t>>({ "x", "y" });

	add_constructor<ConstructorDefault<Rect2>>({});
	add_constructor<ConstructorFromArgs<Rect2, Rect2>>({ "from" });
	add_constructor<ConstructorFromArgs<Rect2, Rect2i>>({ "from" });
	add_constructor<ConstructorFromArgs<Rect2, Vector2, Vector2>>({ "position", "size" });
	add_constructor<ConstructorFromArgs<Rect2, double, double, double, double>>({ "x", "y", "width", "height" });

	add_constructor<ConstructorDefault<Rect2i>>({});
	add_constructor<ConstructorFromArgs<Rect2i, Rect2i>>({ "from" });
	add_constructor<ConstructorFromArgs<Rect2i, Rect2>>({ "from" });
	add_constructor<ConstructorFromArgs<Rect2i, Vector2i, Vector2i>>({ "position", "size" });
	add_constructor<ConstructorFromArgs<Rect2i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "width", "height" });

	add_constructor<ConstructorDefault<Vector3>>({});
	add_constructor<ConstructorFromArgs<Vector3, Vector3>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector3, Vector3i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector3, double, double, double>>({ "x", "y", "z" });

	add_constructor<ConstructorDefault<Vector3i>>({});
	add_constructor<ConstructorFromArgs<Vector3i, Vector3i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector3i, Vector3>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector3i, int64_t, int64_t, int64_t>>({ "x", "y", "z" });

	add_constructor<ConstructorDefault<Transform2D>>({});
	add_constructor<ConstructorFromArgs<Transform2D, Transform2D>>({ "from" });
	add_constructor<ConstructorFromArgs<Transform2D, double, Vector2>>({ "rotation", "position" });
	add_constructor<ConstructorFromArgs<Transform2D, double, Vector2, double, Vector2>>({ "rotation", "scale", "skew", "position" });
	add_constructor<ConstructorFromArgs<Transform2D, Vector2, Vector2, Vector2>>({ "x_axis", "y_axis", "origin" });

	add_constructor<ConstructorDefault<Vector4>>({});
	add_constructor<ConstructorFromArgs<Vector4, Vector4>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector4, Vector4i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector4, double, double, double, double>>({ "x", "y", "z", "w" });

	add_constructor<ConstructorDefault<Vector4i>>({});
	add_constructor<ConstructorFromArgs<Vector4i, Vector4i>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector4i, Vector4>>({ "from" });
	add_constructor<ConstructorFromArgs<Vector4i, int64_t, int64_t, int64_t, int64_t>>({ "x", "y", "z", "w" });

	add_constructor<ConstructorDefault<Plane>>({});
	add_constructor<ConstructorFromArgs<Plane, Plane>>({ "from" });
	add_constructor<ConstructorFromArgs<Plane, Vector3>>({ "normal" });
	add_constructor<ConstructorFromArgs<Plane, Vector3, double>>({ "normal", "d" });
	add_constructor<ConstructorFromArgs<Plane, Vector3, Vector3>>({ "normal", "point" });
	add_constructor<ConstructorFromArgs<Plane, Vector3, Vector3, Vector3>>({ "point1", "point2", "point3" });
	add_constructor<ConstructorFromArgs<Plane, double, double, double, double>>({ "a", "b", "c", "d" });

	add_constructor<ConstructorDefault<Quaternion>>({});
	add_constructor<ConstructorFromArgs<Quaternion, Quaternion>>({ "from" });
	add_constructor<ConstructorFromArgs<Quaternion, Basis>>({ "from" });
	add_constructor<ConstructorFromArgs<Quaternion, Vector3, double>>({ "axis", "angle" });
	add_constructor<ConstructorFromArgs<Quaternion, Vector3, Vector3>>({ "arc_from", "arc_to" });
	add_constructor<ConstructorFromArgs<Quaternion, double, double, double, double>>({ "x", "y", "z", "w" });

	add_constructor<ConstructorDefault<::AABB>>({});
	add_constructor<ConstructorFromArgs<::AABB, ::AABB>>({ "from" });
	add_constructor<ConstructorFromArgs<::AABB, Vector3, Vector3>>({ "position", "size" });

	add_constructor<ConstructorDefault<Basis>>({});
	add_constructor<ConstructorFromArgs<Basis, Basis>>({ "from" });
	add_constructor<ConstructorFromArgs<Basis, Quaternion>>({ "from" });
	add_constructor<ConstructorFromArgs<Basis, Vector3, double>>({ "axis", "angle" });
	add_constructor<ConstructorFromArgs<Basis, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis" });

	add_constructor<ConstructorDefault<Transform3D>>({});
	add_constructor<ConstructorFromArgs<Transform3D, Transform3D>>({ "from" });
	add_constructor<ConstructorFromArgs<Transform3D, Basis, Vector3>>({ "basis", "origin" });
	add_constructor<ConstructorFromArgs<Transform3D, Vector3, Vector3, Vector3, Vector3>>({ "x_axis", "y_axis", "z_axis", "origin" });
	add_constructor<ConstructorFromArgs<Transform3D, Projection>>({ "from" });

	add_constructor<ConstructorDefault<Projection>>({});
	add_constructor<ConstructorFromArgs<Projection, Projection>>({ "from" });
	add_constructor<ConstructorFromArgs<Projection, Transform3D>>({ "from" });
	add_constructor<ConstructorFromArgs<Projection, Vector4, Vector4, Vector4, Vector4>>({ "x_axis", "y_axis", "z_axis", "w_axis" });

	add_constructor<ConstructorDefault<Color>>({});
	add_constructor<ConstructorFromArgs<Color, Color>>({ "from" });
	add_constructor<ConstructorFromArgs<Color, Color, double>>({ "from", "alpha" });
	add_constructor<ConstructorFromArgs<Color, double, double, double>>({ "r", "g", "b" });
	add_constructor<ConstructorFromArgs<Color, double, double, double, double>>({ "r", "g", "b", "a" });
	add_constructor<ConstructorFromArgs<Color, String>>({ "code" });
	add_constructor<ConstructorFromArgs<Color, String, double>>({ "code", "alpha" });

	add_constructor<ConstructorDefault<StringName>>({});
	add_constructor<ConstructorFromArgs<StringName, StringName>>({ "from" });
	add_constructor<ConstructorFromArgs<StringName, String>>({ "from" });

	add_constructor<ConstructorDefault<NodePath>>({});
	add_constructor<ConstructorFromArgs<NodePath, NodePath>>({ "from" });
	add_constructor<ConstructorFromArgs<NodePath, String>>({ "from" });

	add_constructor<ConstructorDefault<::RID>>({});
	add_constructor<ConstructorFromArgs<::RID, ::RID>>({ "from" });

	add_constructor<ConstructorDefaultObject>({});
	add_constructor<ConstructorObjectFromObject>({ "from" });
	add_constructor<ConstructorObjectFromNil>({ "from" });

	add_constructor<ConstructorDefault<Callable>>({});
	add_constructor<ConstructorFromArgs<Callable, Callable>>({ "from" });
	add_constructor<ConstructorCallableFromParts>({ "object", "method" });

	add_constructor<ConstructorDefault<Signal>>({});
	add_constructor<ConstructorFromArgs<Signal, Signal>>({ "from" });
	add_constructor<ConstructorSignalFromParts>({ "object", "signal" });

	add_constructor<ConstructorDefault<Dictionary>>({});
	add_constructor<ConstructorFromArgs<Dictionary, Dictionary>>({ "from" });
	add_constructor<ConstructorTypedDictionary>({ "base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script" });

	add_constructor<ConstructorDefault<Array>>({});
	add_constructor<ConstructorFromArgs<Array, Array>>({ "from" });
	add_constructor<ConstructorTypedArray>({ "base", "type", "class_name", "script" });
	add_constructor<ConstructorArrayFromPacked<uint8_t>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<int32_t>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<int64_t>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<float>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<double>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<String>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<Vector2>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<Vector3>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<Color>>({ "from" });
	add_constructor<ConstructorArrayFromPacked<Vector4>>({ "from" });

	_add_packed_array_constructors<uint8_t>();
	_add_packed_array_constructors<int32_t>();
	_add_packed_array_constructors<int64_t>();
	_add_packed_array_constructors<float>();
	_add_packed_array_constructors<double>();
	_add_packed_array_constructors<String>();
	_add_packed_array_constructors<Vector2>();
	_add_packed_array_constructors<Vector3>();
	_add_packed_array_constructors<Color>();
	_add_packed_array_constructors<Vector4>();
}

void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	ERR_FAIL_CONSTRUCT_TYPE();

	// The first record whose arguments all convert strictly wins, so an
	// earlier record takes precedence over a later, more exact one.
	for (const ConstructorRecord &record : construct_data[p_type]) {
		if (record.argument_count != p_argcount) {
			continue;
		}
		bool matches = true;
		for (int i = 0; i < p_argcount; i++) {
			if (!can_convert_strict(p_args[i]->get_type(), record.get_argument_type(i))) {
				matches = false;
				break;
			}
		}
		if (matches) {
			record.construct(r_base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_CONSTRUCT_TYPE_V(-1);
	return int(construct_data[p_type].size());
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_CONSTRUCT_TYPE_V(nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_CONSTRUCT_TYPE_V(nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_CONSTRUCT_TYPE_V(-1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_CONSTRUCT_TYPE_V(Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	// The kind answers for indexes past its arguments itself.
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_CONSTRUCT_TYPE_V(String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Type p_type, List<MethodInfo, DefaultAllocator> *r_list) {
	ERR_FAIL_CONSTRUCT_TYPE();

	// Every constructor reads as a method named after the type that returns it.
	MethodInfo info;
	info.name = get_type_name(p_type);
	info.return_value.type = p_type;
	const int count = int(construct_data[p_type].size());
	for (int i = 0; i < count; i++) {
		info.arguments.clear();
		const int argument_count = get_constructor_argument_count(p_type, i);
		for (int j = 0; j < argument_count; j++) {
			PropertyInfo argument;
			argument.name = get_constructor_argument_name(p_type, i, j);
			argument.type = get_constructor_argument_type(p_type, i, j);
			info.arguments.push_back(argument);
		}
		r_list->push_back(info);
	}
}
