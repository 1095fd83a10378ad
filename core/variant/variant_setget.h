#pragma once

// Internals shared by the member, indexed and keyed accessors of Variant:
// in-place access to a value's storage, the character access of strings and
// the hook through which the member registration fills the other tables.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant.h"

#include <type_traits>

// The Variant type that stores a native type, for the types the accessors
// exchange (INT as int64_t, FLOAT as double).
template <typename T>
struct SetGetTypeOf;

#define ZORVO_SETGET_TYPE_OF(m_native, m_type)                 \
	template <>                                                \
	struct SetGetTypeOf<m_native> {                            \
		static constexpr Variant::Type TYPE = Variant::m_type; \
	};

ZORVO_SETGET_TYPE_OF(int64_t, INT)
ZORVO_SETGET_TYPE_OF(double, FLOAT)
ZORVO_SETGET_TYPE_OF(String, STRING)
ZORVO_SETGET_TYPE_OF(Vector2, VECTOR2)
ZORVO_SETGET_TYPE_OF(Vector2i, VECTOR2I)
ZORVO_SETGET_TYPE_OF(Rect2, RECT2)
ZORVO_SETGET_TYPE_OF(Rect2i, RECT2I)
ZORVO_SETGET_TYPE_OF(Vector3, VECTOR3)
ZORVO_SETGET_TYPE_OF(Vector3i, VECTOR3I)
ZORVO_SETGET_TYPE_OF(Transform2D, TRANSFORM2D)
ZORVO_SETGET_TYPE_OF(Vector4, VECTOR4)
ZORVO_SETGET_TYPE_OF(Vector4i, VECTOR4I)
ZORVO_SETGET_TYPE_OF(Plane, PLANE)
ZORVO_SETGET_TYPE_OF(Quaternion, QUATERNION)
ZORVO_SETGET_TYPE_OF(::AABB, AABB)
ZORVO_SETGET_TYPE_OF(Basis, BASIS)
ZORVO_SETGET_TYPE_OF(Transform3D, TRANSFORM3D)
ZORVO_SETGET_TYPE_OF(Projection, PROJECTION)
ZORVO_SETGET_TYPE_OF(Color, COLOR)
ZORVO_SETGET_TYPE_OF(Dictionary, DICTIONARY)
ZORVO_SETGET_TYPE_OF(Array, ARRAY)

#undef ZORVO_SETGET_TYPE_OF

struct VariantSetGetAccess {
	// The native value inside a Variant that is known to hold type T (a
	// packed array as its Vector<E>).
	template <typename T>
	static T *get(Variant *p_variant) {
		if constexpr (std::is_same_v<T, Transform2D>) {
			return p_variant->_data._transform2d;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return p_variant->_data._aabb;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return p_variant->_data._basis;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return p_variant->_data._transform3d;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return p_variant->_data._projection;
		} else {
			return reinterpret_cast<T *>(&p_variant->_data._mem[0]);
		}
	}
	template <typename T>
	static const T *get(const Variant *p_variant) {
		return get<T>(const_cast<Variant *>(p_variant));
	}

	template <typename E>
	static Vector<E> *get_packed(Variant *p_variant) {
		return Variant::PackedArrayRef<E>::get_array_ptr(p_variant->_data.packed_array);
	}
	template <typename E>
	static const Vector<E> &get_packed(const Variant *p_variant) {
		return Variant::PackedArrayRef<E>::get_array(p_variant->_data.packed_array);
	}

	// Makes the result hold the value: in place when it already holds the
	// type (pooled types only when their cell exists), else by replacing it.
	template <typename T>
	static void store(Variant &r_ret, const T &p_value) {
		constexpr Variant::Type type = SetGetTypeOf<T>::TYPE;
		if (r_ret.type == type) {
			if constexpr (type == Variant::TRANSFORM2D || type == Variant::AABB || type == Variant::BASIS || type == Variant::TRANSFORM3D || type == Variant::PROJECTION) {
				if (r_ret._data._transform2d == nullptr) {
					r_ret = Variant(p_value);
					return;
				}
			}
			*get<T>(&r_ret) = p_value;
		} else {
			r_ret = Variant(p_value);
		}
	}

	// Writes only the payload of a result that already holds the type.
	template <typename T>
	static void store_validated(Variant *r_ret, const T &p_value) {
		*get<T>(r_ret) = p_value;
	}
};

// Indexed access to the characters of a String value. A negative index
// counts from the end once; the element read is a one-character String.
struct StringCharacterAccess {
	static void validated_get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob);
	static void validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	static void set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob);
	static void ptr_get(const void *p_base, int64_t p_index, void *r_value);
	static void ptr_set(void *p_base, int64_t p_index, const void *p_value);
	static uint64_t get_indexed_size(const Variant *p_base);
};

// Conversions of the numeric setters. Out-of-range and NaN floats saturate
// (NaN gives 0) instead of being undefined.
int32_t setget_float_to_int32(double p_value);
int64_t setget_float_to_int64(double p_value);

// Fills the indexed and keyed tables; called by the member registration.
void register_variant_indexed_keyed_tables();
// The names of the object iteration methods, held between start-up and shutdown.
void register_variant_iter_names();
void unregister_variant_iter_names();
