#pragma once

// Everything a binder needs to know about one parameter or result type,
// decided by the type alone:
// - TypeDescription<T>: its Variant type code, its argument metadata and the
//   PropertyInfo that describes it;
// - ArgumentPassing<T>: how a value of it is read from a Variant (dynamic
//   path), from a Variant of the exact type (validated path) or from a raw
//   pointer (pointer path), and how a result of it is handed back on each path.
// Both take the type with const and reference removed (BindType<T>).

#include "core/error/error_list.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/method_bind.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/binder_types.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <type_traits>

template <typename T>
using BindType = std::remove_cvref_t<T>;

// The qualified name of an enumeration as written in the source; declared for
// each enumeration that bound methods take or return (VARIANT_ENUM_CAST).
template <typename E>
struct EnumQualifiedName;

#define VARIANT_ENUM_CAST(m_enum)                               \
	template <>                                                 \
	struct EnumQualifiedName<m_enum> {                          \
		static constexpr const char *name = #m_enum;            \
	};

template <>
struct EnumQualifiedName<Error> {
	static constexpr const char *name = "Error";
};

template <typename T>
struct TypeDescription;

// The name the binding glue's callers know the description family by.
template <typename T>
using BoundTypeInfo = TypeDescription<T>;

template <typename T>
struct ArgumentPassing;

// ---------------------------------------------------------------------------
// Descriptions

template <Variant::Type m_type, int32_t m_meta = META_NONE>
struct PlainTypeDescription {
	static constexpr Variant::Type VARIANT_TYPE = m_type;
	static constexpr int32_t METADATA = m_meta;
	static PropertyInfo describe() { return PropertyInfo(m_type, String()); }
};

template <>
struct TypeDescription<bool> : PlainTypeDescription<Variant::BOOL> {};

template <typename T>
constexpr int32_t _integer_metadata() {
	if constexpr (std::is_same_v<T, char32_t>) {
		return META_CHAR32;
	} else if constexpr (std::is_same_v<T, char16_t>) {
		return META_CHAR16;
	} else if constexpr (std::is_signed_v<T>) {
		return sizeof(T) == 1 ? META_INT8 : sizeof(T) == 2 ? META_INT16 : sizeof(T) == 4 ? META_INT32 : META_INT64;
	} else {
		return sizeof(T) == 1 ? META_UINT8 : sizeof(T) == 2 ? META_UINT16 : sizeof(T) == 4 ? META_UINT32 : META_UINT64;
	}
}

template <typename T>
	requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct TypeDescription<T> : PlainTypeDescription<Variant::INT, _integer_metadata<T>()> {};

template <>
struct TypeDescription<float> : PlainTypeDescription<Variant::FLOAT, META_FLOAT> {};
template <>
struct TypeDescription<double> : PlainTypeDescription<Variant::FLOAT, META_DOUBLE> {};

#define ZV_PLAIN_TYPE_DESCRIPTION(m_type, m_variant_type) \
	template <>                                           \
	struct TypeDescription<m_type> : PlainTypeDescription<Variant::m_variant_type> {};

ZV_PLAIN_TYPE_DESCRIPTION(String, STRING)
ZV_PLAIN_TYPE_DESCRIPTION(IPAddress, STRING)
ZV_PLAIN_TYPE_DESCRIPTION(Vector2, VECTOR2)
ZV_PLAIN_TYPE_DESCRIPTION(Vector2i, VECTOR2I)
ZV_PLAIN_TYPE_DESCRIPTION(Rect2, RECT2)
ZV_PLAIN_TYPE_DESCRIPTION(Rect2i, RECT2I)
ZV_PLAIN_TYPE_DESCRIPTION(Vector3, VECTOR3)
ZV_PLAIN_TYPE_DESCRIPTION(Vector3i, VECTOR3I)
ZV_PLAIN_TYPE_DESCRIPTION(Transform2D, TRANSFORM2D)
ZV_PLAIN_TYPE_DESCRIPTION(Vector4, VECTOR4)
ZV_PLAIN_TYPE_DESCRIPTION(Vector4i, VECTOR4I)
ZV_PLAIN_TYPE_DESCRIPTION(Plane, PLANE)
ZV_PLAIN_TYPE_DESCRIPTION(Quaternion, QUATERNION)
ZV_PLAIN_TYPE_DESCRIPTION(::AABB, AABB)
ZV_PLAIN_TYPE_DESCRIPTION(Basis, BASIS)
ZV_PLAIN_TYPE_DESCRIPTION(Transform3D, TRANSFORM3D)
ZV_PLAIN_TYPE_DESCRIPTION(Projection, PROJECTION)
ZV_PLAIN_TYPE_DESCRIPTION(Color, COLOR)
ZV_PLAIN_TYPE_DESCRIPTION(StringName, STRING_NAME)
ZV_PLAIN_TYPE_DESCRIPTION(NodePath, NODE_PATH)
ZV_PLAIN_TYPE_DESCRIPTION(::RID, RID)
ZV_PLAIN_TYPE_DESCRIPTION(Callable, CALLABLE)
ZV_PLAIN_TYPE_DESCRIPTION(Signal, SIGNAL)
ZV_PLAIN_TYPE_DESCRIPTION(Dictionary, DICTIONARY)
ZV_PLAIN_TYPE_DESCRIPTION(Array, ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(Vector<Variant>, ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedByteArray, PACKED_BYTE_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedInt32Array, PACKED_INT32_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedInt64Array, PACKED_INT64_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedStringArray, PACKED_STRING_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedVector2Array, PACKED_VECTOR2_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedVector3Array, PACKED_VECTOR3_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedColorArray, PACKED_COLOR_ARRAY)
ZV_PLAIN_TYPE_DESCRIPTION(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef ZV_PLAIN_TYPE_DESCRIPTION

template <>
struct TypeDescription<Variant> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::NIL;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() { return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT); }
};

template <typename E>
	requires std::is_enum_v<E>
struct TypeDescription<E> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, StringName(enum_name_from_qualified_string(EnumQualifiedName<E>::name)));
	}
};

template <>
struct TypeDescription<ObjectID> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = META_UINT64;
	static PropertyInfo describe() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID); }
};

template <typename T>
	requires std::is_base_of_v<Object, std::remove_const_t<T>>
struct TypeDescription<T *> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() { return PropertyInfo(std::remove_const_t<T>::get_class_static()); }
};

template <typename T>
struct TypeDescription<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(T::get_class_static())); }
};

template <typename T>
struct TypeDescription<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() {
		if constexpr (std::is_base_of_v<Object, T>) {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, String(T::get_class_static()));
		} else {
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, Variant::get_type_name(TypedArrayElement<T>::type));
		}
	}
};

template <typename E>
struct TypeDescription<BitField<E>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() {
		return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, StringName(enum_name_from_qualified_string(EnumQualifiedName<E>::name)));
	}
};

// Described as a reference when the class is reference-counted, as a plain
// object pointer otherwise.
template <typename T>
struct _RequiredObjectDescription {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static constexpr int32_t METADATA = META_REQUIRED;
	static PropertyInfo describe() {
		if constexpr (std::is_base_of_v<RefCounted, T>) {
			return TypeDescription<Ref<T>>::describe();
		} else {
			return TypeDescription<T *>::describe();
		}
	}
};

template <typename T>
struct TypeDescription<RequiredParam<T>> : _RequiredObjectDescription<T> {};

template <typename T>
struct TypeDescription<RequiredResult<T>> : _RequiredObjectDescription<T> {};

// The declared name of a pointee: qualifiers in front, inner pointers keep
// their star.
template <typename T>
String _native_pointee_name() {
	if constexpr (std::is_pointer_v<T>) {
		return _native_pointee_name<std::remove_pointer_t<T>>() + " *";
	} else if constexpr (std::is_const_v<T>) {
		return "const " + _native_pointee_name<std::remove_const_t<T>>();
	} else {
		return String(NativeTypeName<T>::get());
	}
}

// Native data passed by address: an integer hinted as a pointer, with the
// pointee named.
template <typename T>
PropertyInfo _native_pointer_description() {
	return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, _native_pointee_name<T>());
}

template <typename T>
	requires(!std::is_base_of_v<Object, std::remove_const_t<T>>)
struct TypeDescription<T *> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() { return _native_pointer_description<T>(); }
};

template <typename T>
struct TypeDescription<ZVExtensionConstPtr<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
	static constexpr int32_t METADATA = META_NONE;
	static PropertyInfo describe() { return _native_pointer_description<T>(); }
};

// Picks the description of the p_index-th type of P...; any other index
// leaves r_info as passed.
template <typename... P>
void argument_property_info(int p_index, PropertyInfo &r_info) {
	int position = 0;
	((position++ == p_index ? (void)(r_info = TypeDescription<BindType<P>>::describe()) : (void)0), ...);
}

// ---------------------------------------------------------------------------
// Passing

// Types the Variant holds as themselves: read with the Variant's conversion,
// written with its constructor.
template <typename T>
struct ValueArgumentPassing {
	static bool check(const Variant &) { return true; }
	static T from_variant(const Variant &p_arg) { return p_arg.operator T(); }
	static T from_payload(const Variant &p_arg) { return p_arg.operator T(); }
	static const T &from_pointer(const void *p_arg) { return *static_cast<const T *>(p_arg); }
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
	static void to_pointer(const T &p_value, void *r_ret) { *static_cast<T *>(r_ret) = p_value; }
	static void to_payload(const T &p_value, Variant *r_ret) { *r_ret = Variant(p_value); }
};

#define ZV_VALUE_ARGUMENT_PASSING(m_type) \
	template <>                           \
	struct ArgumentPassing<m_type> : ValueArgumentPassing<m_type> {};

ZV_VALUE_ARGUMENT_PASSING(String)
ZV_VALUE_ARGUMENT_PASSING(Vector2)
ZV_VALUE_ARGUMENT_PASSING(Vector2i)
ZV_VALUE_ARGUMENT_PASSING(Rect2)
ZV_VALUE_ARGUMENT_PASSING(Rect2i)
ZV_VALUE_ARGUMENT_PASSING(Vector3)
ZV_VALUE_ARGUMENT_PASSING(Vector3i)
ZV_VALUE_ARGUMENT_PASSING(Transform2D)
ZV_VALUE_ARGUMENT_PASSING(Vector4)
ZV_VALUE_ARGUMENT_PASSING(Vector4i)
ZV_VALUE_ARGUMENT_PASSING(Plane)
ZV_VALUE_ARGUMENT_PASSING(Quaternion)
ZV_VALUE_ARGUMENT_PASSING(::AABB)
ZV_VALUE_ARGUMENT_PASSING(Basis)
ZV_VALUE_ARGUMENT_PASSING(Transform3D)
ZV_VALUE_ARGUMENT_PASSING(Projection)
ZV_VALUE_ARGUMENT_PASSING(Color)
ZV_VALUE_ARGUMENT_PASSING(StringName)
ZV_VALUE_ARGUMENT_PASSING(NodePath)
ZV_VALUE_ARGUMENT_PASSING(::RID)
ZV_VALUE_ARGUMENT_PASSING(Callable)
ZV_VALUE_ARGUMENT_PASSING(Signal)
ZV_VALUE_ARGUMENT_PASSING(Dictionary)
ZV_VALUE_ARGUMENT_PASSING(Array)
ZV_VALUE_ARGUMENT_PASSING(PackedByteArray)
ZV_VALUE_ARGUMENT_PASSING(PackedInt32Array)
ZV_VALUE_ARGUMENT_PASSING(PackedInt64Array)
ZV_VALUE_ARGUMENT_PASSING(PackedFloat32Array)
ZV_VALUE_ARGUMENT_PASSING(PackedFloat64Array)
ZV_VALUE_ARGUMENT_PASSING(PackedStringArray)
ZV_VALUE_ARGUMENT_PASSING(PackedVector2Array)
ZV_VALUE_ARGUMENT_PASSING(PackedVector3Array)
ZV_VALUE_ARGUMENT_PASSING(PackedColorArray)
ZV_VALUE_ARGUMENT_PASSING(PackedVector4Array)

#undef ZV_VALUE_ARGUMENT_PASSING

template <>
struct ArgumentPassing<Vector<Variant>> : ValueArgumentPassing<Vector<Variant>> {
	// The Array at the slot takes the elements one by one.
	static void to_pointer(const Vector<Variant> &p_value, void *r_ret) {
		Array &array = *static_cast<Array *>(r_ret);
		array.resize(p_value.size());
		for (int i = 0; i < p_value.size(); i++) {
			array[i] = p_value[i];
		}
	}
};

template <>
struct ArgumentPassing<bool> {
	static bool check(const Variant &) { return true; }
	static bool from_variant(const Variant &p_arg) { return p_arg.booleanize(); }
	static bool from_payload(const Variant &p_arg) { return p_arg.booleanize(); }
	// Any non-zero byte is true.
	static bool from_pointer(const void *p_arg) { return *static_cast<const uint8_t *>(p_arg) != 0; }
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static void to_pointer(bool p_value, void *r_ret) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
	static void to_payload(bool p_value, Variant *r_ret) { *r_ret = Variant(p_value); }
};

// The exact-width integer conversion of Variant for an integral type.
template <typename T>
T _variant_to_integer(const Variant &p_arg) {
	if constexpr (std::is_signed_v<T>) {
		if constexpr (sizeof(T) == 1) {
			return T(p_arg.operator int8_t());
		} else if constexpr (sizeof(T) == 2) {
			return T(p_arg.operator int16_t());
		} else if constexpr (sizeof(T) == 4) {
			return T(p_arg.operator int32_t());
		} else {
			return T(p_arg.operator int64_t());
		}
	} else {
		if constexpr (sizeof(T) == 1) {
			return T(p_arg.operator uint8_t());
		} else if constexpr (sizeof(T) == 2) {
			return T(p_arg.operator uint16_t());
		} else if constexpr (sizeof(T) == 4) {
			return T(p_arg.operator uint32_t());
		} else {
			return T(p_arg.operator uint64_t());
		}
	}
}

// Integers travel as 64-bit integers on every path; narrower parameters take
// the low bits. Results widen with their own sign.
template <typename T>
	requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct ArgumentPassing<T> {
	static bool check(const Variant &) { return true; }
	static T from_variant(const Variant &p_arg) { return _variant_to_integer<T>(p_arg); }
	static T from_payload(const Variant &p_arg) { return T(p_arg.operator int64_t()); }
	static T from_pointer(const void *p_arg) { return T(*static_cast<const int64_t *>(p_arg)); }
	static Variant to_variant(T p_value) { return Variant(int64_t(p_value)); }
	static void to_pointer(T p_value, void *r_ret) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
	static void to_payload(T p_value, Variant *r_ret) { *r_ret = Variant(int64_t(p_value)); }
};

template <typename T>
	requires std::is_floating_point_v<T>
struct ArgumentPassing<T> {
	static bool check(const Variant &) { return true; }
	static T from_variant(const Variant &p_arg) { return p_arg.operator T(); }
	static T from_payload(const Variant &p_arg) { return T(p_arg.operator double()); }
	static T from_pointer(const void *p_arg) { return T(*static_cast<const double *>(p_arg)); }
	static Variant to_variant(T p_value) { return Variant(double(p_value)); }
	static void to_pointer(T p_value, void *r_ret) { *static_cast<double *>(r_ret) = double(p_value); }
	static void to_payload(T p_value, Variant *r_ret) { *r_ret = Variant(double(p_value)); }
};

// Enumerations take the low bits of the 64-bit integer and widen with the
// sign of their underlying type.
template <typename E>
	requires std::is_enum_v<E>
struct ArgumentPassing<E> {
	using U = std::underlying_type_t<E>;
	static bool check(const Variant &) { return true; }
	static E from_variant(const Variant &p_arg) { return E(U(p_arg.operator int64_t())); }
	static E from_payload(const Variant &p_arg) { return E(U(p_arg.operator int64_t())); }
	static E from_pointer(const void *p_arg) { return E(U(*static_cast<const int64_t *>(p_arg))); }
	static Variant to_variant(E p_value) { return Variant(int64_t(U(p_value))); }
	static void to_pointer(E p_value, void *r_ret) { *static_cast<int64_t *>(r_ret) = int64_t(U(p_value)); }
	static void to_payload(E p_value, Variant *r_ret) { *r_ret = Variant(int64_t(U(p_value))); }
};

template <>
struct ArgumentPassing<ObjectID> {
	static bool check(const Variant &) { return true; }
	static ObjectID from_variant(const Variant &p_arg) { return p_arg.operator ObjectID(); }
	static ObjectID from_payload(const Variant &p_arg) { return ObjectID(p_arg.operator uint64_t()); }
	static ObjectID from_pointer(const void *p_arg) { return ObjectID(*static_cast<const uint64_t *>(p_arg)); }
	static Variant to_variant(ObjectID p_value) { return Variant(p_value); }
	static void to_pointer(ObjectID p_value, void *r_ret) { *static_cast<uint64_t *>(r_ret) = uint64_t(p_value); }
	static void to_payload(ObjectID p_value, Variant *r_ret) { *r_ret = Variant(p_value); }
};

template <>
struct ArgumentPassing<Variant> {
	static bool check(const Variant &) { return true; }
	static Variant from_variant(const Variant &p_arg) { return p_arg; }
	static const Variant &from_payload(const Variant &p_arg) { return p_arg; }
	static const Variant &from_pointer(const void *p_arg) { return *static_cast<const Variant *>(p_arg); }
	static Variant to_variant(const Variant &p_value) { return p_value; }
	static void to_pointer(const Variant &p_value, void *r_ret) { *static_cast<Variant *>(r_ret) = p_value; }
	static void to_payload(const Variant &p_value, Variant *r_ret) { *r_ret = p_value; }
};

// Plain object pointers: the stored pointer, without a liveness check; the
// dynamic path also refuses an object of another class.
template <typename T>
	requires std::is_base_of_v<Object, std::remove_const_t<T>>
struct ArgumentPassing<T *> {
	using C = std::remove_const_t<T>;
	static bool check(const Variant &p_arg) {
		Object *object = p_arg.get_object_ptr();
		return object == nullptr || Object::cast_to<C>(object) != nullptr;
	}
	static T *from_variant(const Variant &p_arg) { return Object::cast_to<C>(p_arg.get_object_ptr()); }
	static T *from_payload(const Variant &p_arg) { return static_cast<C *>(p_arg.get_object_ptr()); }
	static T *from_pointer(const void *p_arg) { return p_arg ? *static_cast<T *const *>(p_arg) : nullptr; }
	static Variant to_variant(T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
	static void to_pointer(T *p_value, void *r_ret) { *static_cast<T **>(r_ret) = p_value; }
	static void to_payload(T *p_value, Variant *r_ret) { *r_ret = Variant(static_cast<const Object *>(p_value)); }
};

// References: the live object looked up by id, of the right class, with a
// reference held for the duration of the call.
template <typename T>
struct ArgumentPassing<Ref<T>> {
	static bool check(const Variant &) { return true; }
	static Ref<T> from_variant(const Variant &p_arg) { return Ref<T>(p_arg); }
	static Ref<T> from_payload(const Variant &p_arg) { return Ref<T>(p_arg); }
	static Ref<T> from_pointer(const void *p_arg) {
		Ref<T> ref;
		T *object = p_arg ? *static_cast<T *const *>(p_arg) : nullptr;
		if (object != nullptr) {
			ref = object; // Adopts the object as its first reference when it has none yet.
		}
		return ref;
	}
	static Variant to_variant(const Ref<T> &p_value) { return Variant(static_cast<const Object *>(p_value.ptr())); }
	static void to_pointer(const Ref<T> &p_value, void *r_ret) { *static_cast<Ref<T> *>(r_ret) = p_value; }
	static void to_payload(const Ref<T> &p_value, Variant *r_ret) { *r_ret = Variant(static_cast<const Object *>(p_value.ptr())); }
};

// Flags travel as the whole 64-bit integer on every path.
template <typename E>
struct ArgumentPassing<BitField<E>> {
	static bool check(const Variant &) { return true; }
	static BitField<E> from_variant(const Variant &p_arg) { return BitField<E>(int64_t(p_arg.operator uint64_t())); }
	static BitField<E> from_payload(const Variant &p_arg) { return BitField<E>(p_arg.operator int64_t()); }
	static BitField<E> from_pointer(const void *p_arg) { return BitField<E>(*static_cast<const int64_t *>(p_arg)); }
	static Variant to_variant(BitField<E> p_value) { return Variant(uint64_t(int64_t(p_value))); }
	static void to_pointer(BitField<E> p_value, void *r_ret) { *static_cast<int64_t *>(r_ret) = int64_t(p_value); }
	static void to_payload(BitField<E> p_value, Variant *r_ret) { *r_ret = Variant(uint64_t(int64_t(p_value))); }
};

// A required object arrives as null when it is missing or of another class,
// without a report; a reference-counted one is looked up by id, no reference
// taken.
template <typename T>
struct ArgumentPassing<RequiredParam<T>> {
	static bool check(const Variant &) { return true; }
	static RequiredParam<T> from_variant(const Variant &p_arg) {
		if constexpr (std::is_base_of_v<RefCounted, T>) {
			return RequiredParam<T>(Object::cast_to<T>(p_arg.get_validated_object()));
		} else {
			return RequiredParam<T>(Object::cast_to<T>(p_arg.get_object_ptr()));
		}
	}
	static RequiredParam<T> from_payload(const Variant &p_arg) { return RequiredParam<T>(Object::cast_to<T>(p_arg.get_object_ptr())); }
	static RequiredParam<T> from_pointer(const void *p_arg) { return RequiredParam<T>(p_arg ? *static_cast<T *const *>(p_arg) : nullptr); }
};

// A promised object is handed back as a reference or as a plain pointer,
// following its class.
template <typename T>
struct ArgumentPassing<RequiredResult<T>> {
	using Inner = std::conditional_t<RequiredResult<T>::REFERENCED, ArgumentPassing<Ref<T>>, ArgumentPassing<T *>>;
	static Variant to_variant(const RequiredResult<T> &p_value) { return Inner::to_variant(p_value.get_holder()); }
	static void to_pointer(const RequiredResult<T> &p_value, void *r_ret) { Inner::to_pointer(p_value.get_holder(), r_ret); }
	static void to_payload(const RequiredResult<T> &p_value, Variant *r_ret) { Inner::to_payload(p_value.get_holder(), r_ret); }
};

// An address of constant native data; on the pointer path the slot itself
// is that address.
template <typename T>
struct ArgumentPassing<ZVExtensionConstPtr<T>> {
	static const T *_address(uint64_t p_value) { return reinterpret_cast<const T *>(uintptr_t(p_value)); }
	static bool check(const Variant &) { return true; }
	static ZVExtensionConstPtr<T> from_variant(const Variant &p_arg) { return ZVExtensionConstPtr<T>(_address(p_arg.operator uint64_t())); }
	static ZVExtensionConstPtr<T> from_payload(const Variant &p_arg) { return ZVExtensionConstPtr<T>(_address(uint64_t(p_arg.operator int64_t()))); }
	static ZVExtensionConstPtr<T> from_pointer(const void *p_arg) { return ZVExtensionConstPtr<T>(static_cast<const T *>(p_arg)); }
};

// A typed array shares the argument's record when its typing matches, else
// receives a converted copy of the elements.
template <typename T>
struct ArgumentPassing<TypedArray<T>> {
	static TypedArray<T> _typed_from(const Array &p_array) {
		TypedArray<T> typed;
		typed = p_array;
		return typed;
	}
	static bool check(const Variant &) { return true; }
	static TypedArray<T> from_variant(const Variant &p_arg) { return _typed_from(p_arg.operator Array()); }
	static TypedArray<T> from_payload(const Variant &p_arg) { return _typed_from(p_arg.operator Array()); }
	static TypedArray<T> from_pointer(const void *p_arg) { return _typed_from(*static_cast<const Array *>(p_arg)); }
	static Variant to_variant(const TypedArray<T> &p_value) { return Variant(static_cast<const Array &>(p_value)); }
	static void to_pointer(const TypedArray<T> &p_value, void *r_ret) { *static_cast<Array *>(r_ret) = p_value; }
	static void to_payload(const TypedArray<T> &p_value, Variant *r_ret) { *r_ret = Variant(static_cast<const Array &>(p_value)); }
};
