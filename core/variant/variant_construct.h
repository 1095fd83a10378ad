#pragma once

// The constructor table: for every Variant type a fixed list of
// constructors, each addressed by its type and its index in that list (the
// index is published to compiled scripts and extensions, so the order of
// registration never changes). Each record is filled from a constructor
// kind: a stateless class whose static functions build one target type
// from one argument list in three forms (tested Variant arguments,
// validated Variant arguments, raw native values).

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "core/variant/variant_pools.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// Maps the native type of a value to the Variant type that stores it.
template <typename T>
struct VariantConstructTypeOf;

#define ZORVO_CONSTRUCT_TYPE_OF(m_native, m_type)              \
	template <>                                                \
	struct VariantConstructTypeOf<m_native> {                  \
		static constexpr Variant::Type TYPE = Variant::m_type; \
	};

ZORVO_CONSTRUCT_TYPE_OF(bool, BOOL)
ZORVO_CONSTRUCT_TYPE_OF(int64_t, INT)
ZORVO_CONSTRUCT_TYPE_OF(double, FLOAT)
ZORVO_CONSTRUCT_TYPE_OF(String, STRING)
ZORVO_CONSTRUCT_TYPE_OF(Vector2, VECTOR2)
ZORVO_CONSTRUCT_TYPE_OF(Vector2i, VECTOR2I)
ZORVO_CONSTRUCT_TYPE_OF(Rect2, RECT2)
ZORVO_CONSTRUCT_TYPE_OF(Rect2i, RECT2I)
ZORVO_CONSTRUCT_TYPE_OF(Vector3, VECTOR3)
ZORVO_CONSTRUCT_TYPE_OF(Vector3i, VECTOR3I)
ZORVO_CONSTRUCT_TYPE_OF(Transform2D, TRANSFORM2D)
ZORVO_CONSTRUCT_TYPE_OF(Vector4, VECTOR4)
ZORVO_CONSTRUCT_TYPE_OF(Vector4i, VECTOR4I)
ZORVO_CONSTRUCT_TYPE_OF(Plane, PLANE)
ZORVO_CONSTRUCT_TYPE_OF(Quaternion, QUATERNION)
ZORVO_CONSTRUCT_TYPE_OF(::AABB, AABB)
ZORVO_CONSTRUCT_TYPE_OF(Basis, BASIS)
ZORVO_CONSTRUCT_TYPE_OF(Transform3D, TRANSFORM3D)
ZORVO_CONSTRUCT_TYPE_OF(Projection, PROJECTION)
ZORVO_CONSTRUCT_TYPE_OF(Color, COLOR)
ZORVO_CONSTRUCT_TYPE_OF(StringName, STRING_NAME)
ZORVO_CONSTRUCT_TYPE_OF(NodePath, NODE_PATH)
ZORVO_CONSTRUCT_TYPE_OF(::RID, RID)
ZORVO_CONSTRUCT_TYPE_OF(Callable, CALLABLE)
ZORVO_CONSTRUCT_TYPE_OF(Signal, SIGNAL)
ZORVO_CONSTRUCT_TYPE_OF(Dictionary, DICTIONARY)
ZORVO_CONSTRUCT_TYPE_OF(Array, ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedByteArray, PACKED_BYTE_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedInt32Array, PACKED_INT32_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedInt64Array, PACKED_INT64_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedStringArray, PACKED_STRING_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedVector2Array, PACKED_VECTOR2_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedVector3Array, PACKED_VECTOR3_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedColorArray, PACKED_COLOR_ARRAY)
ZORVO_CONSTRUCT_TYPE_OF(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef ZORVO_CONSTRUCT_TYPE_OF

template <typename T>
struct VariantConstructPackedElement {};
template <typename E>
struct VariantConstructPackedElement<Vector<E>> {
	using Type = E;
};

// In-place access to a Variant's storage for the constructor kinds.
struct VariantConstructAccess {
	template <typename T>
	static T *get(Variant *p_variant) {
		constexpr Variant::Type type = VariantConstructTypeOf<T>::TYPE;
		if constexpr (type == Variant::TRANSFORM2D) {
			return p_variant->_data._transform2d;
		} else if constexpr (type == Variant::AABB) {
			return p_variant->_data._aabb;
		} else if constexpr (type == Variant::BASIS) {
			return p_variant->_data._basis;
		} else if constexpr (type == Variant::TRANSFORM3D) {
			return p_variant->_data._transform3d;
		} else if constexpr (type == Variant::PROJECTION) {
			return p_variant->_data._projection;
		} else if constexpr (type >= Variant::PACKED_BYTE_ARRAY) {
			return Variant::PackedArrayRef<typename VariantConstructPackedElement<T>::Type>::get_array_ptr(p_variant->_data.packed_array);
		} else {
			return reinterpret_cast<T *>(&p_variant->_data._mem[0]);
		}
	}
	template <typename T>
	static const T *get(const Variant *p_variant) {
		return get<T>(const_cast<Variant *>(p_variant));
	}

	// The object id a value names: its own for OBJECT, 0 for anything else.
	static ObjectID get_object_id(const Variant &p_variant) {
		return p_variant.type == Variant::OBJECT ? p_variant._get_obj().id : ObjectID();
	}

	// Makes the value one of type T. A value already of type T keeps its
	// storage (and pooled cell); any other value is released and receives
	// T's default. Packed arrays always get a new record of their own, so
	// that others sharing the old record never see what is built next.
	template <typename T>
	static void retype(Variant &r_variant) {
		constexpr Variant::Type type = VariantConstructTypeOf<T>::TYPE;
		if constexpr (type >= Variant::PACKED_BYTE_ARRAY) {
			r_variant.clear();
			r_variant.type = type;
			r_variant._data.packed_array = Variant::PackedArrayRef<typename VariantConstructPackedElement<T>::Type>::create();
		} else if constexpr (type == Variant::TRANSFORM2D || type == Variant::AABB) {
			if (r_variant.type != type) {
				r_variant.clear();
				r_variant.type = type;
			} else if (r_variant._data._transform2d != nullptr) {
				return;
			}
			VariantPools::BucketSmall *cell = VariantPools::alloc_small();
			if constexpr (type == Variant::TRANSFORM2D) {
				r_variant._data._transform2d = memnew_placement(&cell->_transform2d, Transform2D());
			} else {
				r_variant._data._aabb = memnew_placement(&cell->_aabb, ::AABB());
			}
		} else if constexpr (type == Variant::BASIS || type == Variant::TRANSFORM3D) {
			if (r_variant.type != type) {
				r_variant.clear();
				r_variant.type = type;
			} else if (r_variant._data._basis != nullptr) {
				return;
			}
			VariantPools::BucketMedium *cell = VariantPools::alloc_medium();
			if constexpr (type == Variant::BASIS) {
				r_variant._data._basis = memnew_placement(&cell->_basis, Basis());
			} else {
				r_variant._data._transform3d = memnew_placement(&cell->_transform3d, Transform3D());
			}
		} else if constexpr (type == Variant::PROJECTION) {
			if (r_variant.type != type) {
				r_variant.clear();
				r_variant.type = type;
			} else if (r_variant._data._projection != nullptr) {
				return;
			}
			VariantPools::BucketLarge *cell = VariantPools::alloc_large();
			r_variant._data._projection = memnew_placement(&cell->_projection, Projection());
		} else {
			if (r_variant.type == type) {
				return;
			}
			r_variant.clear();
			r_variant.type = type;
			memnew_placement(&r_variant._data._mem[0], T());
		}
	}

	// Releases the value and makes it the null object.
	static void make_null_object(Variant &r_variant) {
		if (r_variant.type == Variant::OBJECT) {
			r_variant._get_obj().release();
			return;
		}
		r_variant.clear();
		r_variant.type = Variant::OBJECT;
		memnew_placement(&r_variant._get_obj(), Variant::ObjectData);
	}

	// Re-types the value to OBJECT and takes the source's object reference.
	static void assign_object(Variant &r_variant, const Variant &p_from) {
		if (r_variant.type != Variant::OBJECT) {
			make_null_object(r_variant);
		}
		r_variant._get_obj().assign(p_from._get_obj());
	}

	// Releases the value and moves a built array in.
	static void install_array(Variant &r_variant, const Array &p_array) {
		r_variant.clear();
		r_variant.type = Variant::ARRAY;
		memnew_placement(&r_variant._data._mem[0], Array(p_array));
	}

	static void install_dictionary(Variant &r_variant, const Dictionary &p_dictionary) {
		r_variant.clear();
		r_variant.type = Variant::DICTIONARY;
		memnew_placement(&r_variant._data._mem[0], Dictionary(p_dictionary));
	}

	// Releases the value and installs a new packed record (count 1) sharing
	// the vector's block.
	template <typename E>
	static void install_packed(Variant &r_variant, const Vector<E> &p_array) {
		r_variant.clear();
		r_variant.type = VariantConstructTypeOf<Vector<E>>::TYPE;
		r_variant._data.packed_array = Variant::PackedArrayRef<E>::create(p_array);
	}
};

// How one argument of declared native type T is read in each form.
template <typename T>
struct VariantConstructArg {
	// Any value, through the Variant conversion (its fallback when refused).
	static T convert(const Variant &p_variant) { return p_variant.operator T(); }
	// A value known to hold T.
	static const T &stored(const Variant *p_variant) { return *VariantConstructAccess::get<T>(p_variant); }
	static const T &native(const void *p_value) { return *static_cast<const T *>(p_value); }
};

template <>
struct VariantConstructArg<bool> {
	static bool convert(const Variant &p_variant) { return p_variant.booleanize(); }
	static bool stored(const Variant *p_variant) { return *VariantConstructAccess::get<bool>(p_variant); }
	// A native bool is one byte; any bit set means true.
	static bool native(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }
};

// Builds T from converted argument values; specialised where the plain
// native constructor does not give the value the table promises.
template <typename T, typename... P>
struct VariantConstructBuild {
	static T build(const P &...p_args) { return T(p_args...); }
};

template <>
struct VariantConstructBuild<int64_t, double> {
	// Truncates toward zero; NaN and values beyond the range give the
	// smallest integer.
	static int64_t build(const double &p_from) {
		if (!(p_from >= -9223372036854775808.0 && p_from < 9223372036854775808.0)) {
			return INT64_MIN;
		}
		return int64_t(p_from);
	}
};

template <>
struct VariantConstructBuild<String, StringName> {
	static String build(const StringName &p_from) { return p_from.operator String(); }
};

template <>
struct VariantConstructBuild<String, NodePath> {
	static String build(const NodePath &p_from) { return p_from.operator String(); }
};

template <>
struct VariantConstructBuild<Quaternion, Basis> {
	static Quaternion build(const Basis &p_from) { return p_from.get_quaternion(); }
};

template <>
struct VariantConstructBuild<Basis, Vector3, Vector3, Vector3> {
	// The vectors are columns; the basis stores rows.
	static Basis build(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
		Basis basis;
		basis.set_columns(p_x_axis, p_y_axis, p_z_axis);
		return basis;
	}
};

template <>
struct VariantConstructBuild<Transform3D, Projection> {
	static Transform3D build(const Projection &p_from) { return p_from.operator Transform3D(); }
};

template <>
struct VariantConstructBuild<Color, String> {
	// A colour code when it is one, else a colour name.
	static Color build(const String &p_code) {
		return Color::html_is_valid(p_code) ? Color::html(p_code) : Color::named(p_code);
	}
};

template <>
struct VariantConstructBuild<Color, String, double> {
	static Color build(const String &p_code, const double &p_alpha) {
		Color color = VariantConstructBuild<Color, String>::build(p_code);
		color.a = float(p_alpha);
		return color;
	}
};

namespace VariantConstructError {
// The argument was refused: p_argument should have been of type p_expected.
inline void set_invalid_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}
} // namespace VariantConstructError

// T built from one to four arguments of the declared native types P, each
// converted to its type. The tested form never stops early: a refused
// argument is reported and its conversion's fallback is used.
template <typename T, typename... P>
class ConstructorFromArgs {
	static constexpr int ARGUMENT_COUNT = int(sizeof...(P));
	static constexpr Variant::Type argument_types[sizeof...(P)] = { VariantConstructTypeOf<P>::TYPE... };
	using Build = VariantConstructBuild<T, P...>;

	template <size_t... I>
	static T _build_converted(const Variant **p_args, std::index_sequence<I...>) {
		// Braces fix the conversion order: first argument first.
		const std::tuple<P...> values{ VariantConstructArg<P>::convert(*p_args[I])... };
		return Build::build(std::get<I>(values)...);
	}
	template <size_t... I>
	static T _build_stored(const Variant **p_args, std::index_sequence<I...>) {
		return Build::build(VariantConstructArg<P>::stored(p_args[I])...);
	}
	template <size_t... I>
	static T _build_native(const void **p_args, std::index_sequence<I...>) {
		return Build::build(VariantConstructArg<P>::native(p_args[I])...);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		// Before any argument is read: a result that is also an argument reads as T.
		VariantConstructAccess::retype<T>(r_ret);
		// From the last argument down, so the lowest refused index is the one left.
		for (int i = ARGUMENT_COUNT - 1; i >= 0; i--) {
			if (!Variant::can_convert_strict(p_args[i]->get_type(), argument_types[i])) {
				VariantConstructError::set_invalid_argument(r_error, i, argument_types[i]);
			}
		}
		T value = _build_converted(p_args, std::index_sequence_for<P...>());
		*VariantConstructAccess::get<T>(&r_ret) = value;
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		// Read before re-typing, so a result passed as an argument is never
		// read through another type's storage.
		T value = _build_stored(p_args, std::index_sequence_for<P...>());
		VariantConstructAccess::retype<T>(*r_ret);
		*VariantConstructAccess::get<T>(r_ret) = value;
	}

	static void ptr_construct(void *r_ret, const void **p_args) {
		T value = _build_native(p_args, std::index_sequence_for<P...>());
		memnew_placement(r_ret, T(value));
	}

	static Variant::Type get_argument_type(int p_arg) {
		if (p_arg < 0 || p_arg >= ARGUMENT_COUNT) {
			return Variant::NIL;
		}
		return argument_types[p_arg];
	}
	static int get_argument_count() { return ARGUMENT_COUNT; }
	static Variant::Type get_base_type() { return VariantConstructTypeOf<T>::TYPE; }
};

// T's default value, from no arguments.
template <typename T>
class ConstructorDefault {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::retype<T>(*r_ret);
		// Again, so that a value already of type T is reset too (an array
		// gets a new record of its own).
		*VariantConstructAccess::get<T>(r_ret) = T();
	}
	static void ptr_construct(void *r_ret, const void **) {
		memnew_placement(r_ret, T());
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return VariantConstructTypeOf<T>::TYPE; }
};

// NIL from no arguments.
class ConstructorDefaultNil {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		r_ret.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **) {
		r_ret->clear();
	}
	// NIL has no native storage to build.
	static void ptr_construct(void *, const void **) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// NIL from a NIL argument.
class ConstructorNilFromNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::NIL);
			return;
		}
		r_ret.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **) {
		r_ret->clear();
	}
	// The native form of NIL is a whole Variant.
	static void ptr_construct(void *r_ret, const void **) {
		memnew_placement(r_ret, Variant());
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// The null object, from no arguments.
class ConstructorDefaultObject {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		VariantConstructAccess::make_null_object(r_ret);
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::make_null_object(*r_ret);
	}
	static void ptr_construct(void *r_ret, const void **) {
		*static_cast<Object **>(r_ret) = nullptr;
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static int get_argument_count() { return 0; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// OBJECT from an object (or NIL, the null object).
class ConstructorObjectFromObject {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &from = *p_args[0];
		switch (from.get_type()) {
			case Variant::NIL:
				VariantConstructAccess::make_null_object(r_ret);
				break;
			case Variant::OBJECT:
				VariantConstructAccess::assign_object(r_ret, from);
				break;
			default:
				r_ret.clear();
				VariantConstructError::set_invalid_argument(r_error, 0, Variant::OBJECT);
				return;
		}
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		if (p_args[0]->get_type() == Variant::OBJECT) {
			VariantConstructAccess::assign_object(*r_ret, *p_args[0]);
		} else {
			VariantConstructAccess::make_null_object(*r_ret);
		}
	}
	// A null argument pointer stands for the null object.
	static void ptr_construct(void *r_ret, const void **p_args) {
		*static_cast<Object **>(r_ret) = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
	}
	static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// The null object from a NIL argument; any other argument is reported but
// the result is the null object all the same.
class ConstructorObjectFromNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::NIL);
		}
		VariantConstructAccess::make_null_object(r_ret);
	}
	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::make_null_object(*r_ret);
	}
	static void ptr_construct(void *r_ret, const void **) {
		*static_cast<Object **>(r_ret) = nullptr;
	}
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// INT (int64_t) or FLOAT (double) parsed from a text or a name.
template <typename T>
class ConstructorNumberFromString {
	static T _parse(const String &p_text) {
		if constexpr (std::is_same_v<T, int64_t>) {
			return p_text.to_int();
		} else {
			return p_text.to_float();
		}
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::STRING);
			return;
		}
		VariantConstructAccess::retype<T>(r_ret);
		const String text = p_args[0]->operator String();
		*VariantConstructAccess::get<T>(&r_ret) = _parse(text);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _parse(*VariantConstructAccess::get<String>(p_args[0]));
		VariantConstructAccess::retype<T>(*r_ret);
		*VariantConstructAccess::get<T>(r_ret) = value;
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		*static_cast<T *>(r_ret) = _parse(*static_cast<const String *>(p_args[0]));
	}
	static Variant::Type get_argument_type(int) { return Variant::STRING; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return VariantConstructTypeOf<T>::TYPE; }
};

// A CALLABLE or SIGNAL (T) from an object and a member name.
template <typename T>
class ConstructorFromObjectAndName {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &object = *p_args[0];
		if (object.get_type() != Variant::NIL && object.get_type() != Variant::OBJECT) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::OBJECT);
			return;
		}
		const Variant &name = *p_args[1];
		StringName member;
		if (name.get_type() == Variant::STRING_NAME) {
			member = *VariantConstructAccess::get<StringName>(&name);
		} else if (name.get_type() == Variant::STRING) {
			member = StringName(*VariantConstructAccess::get<String>(&name));
		} else {
			VariantConstructError::set_invalid_argument(r_error, 1, Variant::STRING_NAME);
			return;
		}
		const ObjectID id = VariantConstructAccess::get_object_id(object);
		VariantConstructAccess::retype<T>(r_ret);
		*VariantConstructAccess::get<T>(&r_ret) = T(id, member);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const ObjectID id = VariantConstructAccess::get_object_id(*p_args[0]);
		const StringName member = *VariantConstructAccess::get<StringName>(p_args[1]);
		VariantConstructAccess::retype<T>(*r_ret);
		*VariantConstructAccess::get<T>(r_ret) = T(id, member);
	}
	// From the object pointer, whose constructor reports a null object.
	static void ptr_construct(void *r_ret, const void **p_args) {
		const Object *object = p_args[0] ? *static_cast<Object *const *>(p_args[0]) : nullptr;
		memnew_placement(r_ret, T(object, *static_cast<const StringName *>(p_args[1])));
	}
	static Variant::Type get_argument_type(int p_arg) {
		return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME;
	}
	static int get_argument_count() { return 2; }
	static Variant::Type get_base_type() { return VariantConstructTypeOf<T>::TYPE; }
};

using ConstructorCallableFromParts = ConstructorFromObjectAndName<Callable>;
using ConstructorSignalFromParts = ConstructorFromObjectAndName<Signal>;

// A typed array holding the base's elements: (base, type, class_name, script).
class ConstructorTypedArray {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::ARRAY);
			return;
		}
		if (p_args[1]->get_type() != Variant::INT) {
			VariantConstructError::set_invalid_argument(r_error, 1, Variant::INT);
			return;
		}
		if (p_args[2]->get_type() != Variant::STRING && p_args[2]->get_type() != Variant::STRING_NAME) {
			VariantConstructError::set_invalid_argument(r_error, 2, Variant::STRING_NAME);
			return;
		}
		const Array typed(*VariantConstructAccess::get<Array>(p_args[0]), p_args[1]->operator uint32_t(), p_args[2]->operator StringName(), *p_args[3]);
		VariantConstructAccess::install_array(r_ret, typed);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Array typed(*VariantConstructAccess::get<Array>(p_args[0]), uint32_t(*VariantConstructAccess::get<int64_t>(p_args[1])), *VariantConstructAccess::get<StringName>(p_args[2]), *p_args[3]);
		VariantConstructAccess::install_array(*r_ret, typed);
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		memnew_placement(r_ret, Array(*static_cast<const Array *>(p_args[0]), uint32_t(*static_cast<const int64_t *>(p_args[1])), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3])));
	}
	static Variant::Type get_argument_type(int p_arg) {
		switch (p_arg) {
			case 0:
				return Variant::ARRAY;
			case 1:
				return Variant::INT;
			case 2:
				return Variant::STRING_NAME;
			default:
				return Variant::NIL;
		}
	}
	static int get_argument_count() { return 4; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// A typed dictionary holding the base's entries: (base, key_type,
// key_class_name, key_script, value_type, value_class_name, value_script).
class ConstructorTypedDictionary {
	static Dictionary _build(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
		return Dictionary(p_base, p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		// Unlike the typed array, a class name given as a text is refused.
		static constexpr Variant::Type tested[] = { Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME, Variant::NIL, Variant::INT, Variant::STRING_NAME };
		for (int i = 0; i < 6; i++) {
			if (tested[i] != Variant::NIL && p_args[i]->get_type() != tested[i]) {
				VariantConstructError::set_invalid_argument(r_error, i, tested[i]);
				return;
			}
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Dictionary typed = _build(*VariantConstructAccess::get<Dictionary>(p_args[0]),
				uint32_t(*VariantConstructAccess::get<int64_t>(p_args[1])), *VariantConstructAccess::get<StringName>(p_args[2]), *p_args[3],
				uint32_t(*VariantConstructAccess::get<int64_t>(p_args[4])), *VariantConstructAccess::get<StringName>(p_args[5]), *p_args[6]);
		VariantConstructAccess::install_dictionary(*r_ret, typed);
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		const Dictionary typed = _build(*static_cast<const Dictionary *>(p_args[0]),
				uint32_t(*static_cast<const int64_t *>(p_args[1])), *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]),
				uint32_t(*static_cast<const int64_t *>(p_args[4])), *static_cast<const StringName *>(p_args[5]), *static_cast<const Variant *>(p_args[6]));
		memnew_placement(r_ret, Dictionary(typed));
	}
	static Variant::Type get_argument_type(int p_arg) {
		switch (p_arg) {
			case 0:
				return Variant::DICTIONARY;
			case 1:
			case 4:
				return Variant::INT;
			case 2:
			case 5:
				return Variant::STRING_NAME;
			default:
				return Variant::NIL;
		}
	}
	static int get_argument_count() { return 7; }
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

// An untyped array with one element per entry of a packed array of E.
template <typename E>
class ConstructorArrayFromPacked {
	static constexpr Variant::Type PACKED_TYPE = VariantConstructTypeOf<Vector<E>>::TYPE;

	static Array _to_array(const Vector<E> &p_from) {
		Array array;
		const int size = int(p_from.size());
		array.resize(size);
		const E *entries = p_from.ptr();
		for (int i = 0; i < size; i++) {
			array[i] = Variant(entries[i]);
		}
		return array;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != PACKED_TYPE) {
			VariantConstructError::set_invalid_argument(r_error, 0, PACKED_TYPE);
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		// Built before the result is released: the result may be the argument.
		const Array array = _to_array(*VariantConstructAccess::get<Vector<E>>(p_args[0]));
		VariantConstructAccess::install_array(*r_ret, array);
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		const Array array = _to_array(*static_cast<const Vector<E> *>(p_args[0]));
		memnew_placement(r_ret, Array(array));
	}
	static Variant::Type get_argument_type(int) { return PACKED_TYPE; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// A packed array of E with one entry per element of an array, each
// converted to E without a type test.
template <typename E>
class ConstructorPackedFromArray {
	static Vector<E> _to_packed(const Array &p_from) {
		Vector<E> packed;
		const int size = p_from.size();
		if (size > 0 && packed.resize(size) == OK) {
			E *entries = packed.ptrw();
			for (int i = 0; i < size; i++) {
				entries[i] = p_from[i].operator E();
			}
		}
		return packed;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			VariantConstructError::set_invalid_argument(r_error, 0, Variant::ARRAY);
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Vector<E> packed = _to_packed(*VariantConstructAccess::get<Array>(p_args[0]));
		VariantConstructAccess::install_packed(*r_ret, packed);
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		memnew_placement(r_ret, Vector<E>(_to_packed(*static_cast<const Array *>(p_args[0]))));
	}
	static Variant::Type get_argument_type(int) { return Variant::ARRAY; }
	static int get_argument_count() { return 1; }
	static Variant::Type get_base_type() { return VariantConstructTypeOf<Vector<E>>::TYPE; }
};

// One constructor of the table.
struct ConstructorRecord {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;
	int32_t argument_count = 0;
	Vector<String> arg_names; // One per argument.
};

// The constructors of each type, in registration order: a record's
// position is its index. Written only while the table is registered.
extern LocalVector<ConstructorRecord> construct_data[Variant::VARIANT_MAX];

// Appends the constructor of kind T to its target type's list; refuses a
// name list whose length differs from T's argument count.
template <typename T>
void add_constructor(const Vector<String> &p_arg_names) {
	if (unlikely(p_arg_names.size() != T::get_argument_count())) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"arg_names.size() != T::get_argument_count()\" is true.",
				String("Argument names size mismatch for '") + Variant::get_type_name(T::get_base_type()) + "'.");
		return;
	}
	ConstructorRecord record;
	record.construct = &T::construct;
	record.validated_construct = &T::validated_construct;
	record.ptr_construct = &T::ptr_construct;
	record.get_argument_type = &T::get_argument_type;
	record.argument_count = T::get_argument_count();
	record.arg_names = p_arg_names;
	construct_data[T::get_base_type()].push_back(record);
}
