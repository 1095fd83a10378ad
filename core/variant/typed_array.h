#pragma once

// TypedArray<T>: an Array whose element type is fixed from T at creation,
// for native signatures that take or return arrays of one type
// (TypedArray<Dictionary>, TypedArray<Vector2i>, TypedArray<Node>). It is
// an ordinary Array handle: the typing lives in the shared record.

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <initializer_list>
#include <type_traits>

// The Variant type of the elements of TypedArray<T>, for value types.
template <typename T>
struct TypedArrayElement;

#define ZV_TYPED_ARRAY_ELEMENT(m_type, m_variant_type)                 \
	template <>                                                         \
	struct TypedArrayElement<m_type> {                                  \
		static constexpr Variant::Type type = Variant::m_variant_type; \
	};

ZV_TYPED_ARRAY_ELEMENT(Variant, NIL)
ZV_TYPED_ARRAY_ELEMENT(bool, BOOL)
ZV_TYPED_ARRAY_ELEMENT(uint8_t, INT)
ZV_TYPED_ARRAY_ELEMENT(int8_t, INT)
ZV_TYPED_ARRAY_ELEMENT(uint16_t, INT)
ZV_TYPED_ARRAY_ELEMENT(int16_t, INT)
ZV_TYPED_ARRAY_ELEMENT(uint32_t, INT)
ZV_TYPED_ARRAY_ELEMENT(int32_t, INT)
ZV_TYPED_ARRAY_ELEMENT(uint64_t, INT)
ZV_TYPED_ARRAY_ELEMENT(int64_t, INT)
ZV_TYPED_ARRAY_ELEMENT(float, FLOAT)
ZV_TYPED_ARRAY_ELEMENT(double, FLOAT)
ZV_TYPED_ARRAY_ELEMENT(String, STRING)
ZV_TYPED_ARRAY_ELEMENT(Vector2, VECTOR2)
ZV_TYPED_ARRAY_ELEMENT(Vector2i, VECTOR2I)
ZV_TYPED_ARRAY_ELEMENT(Rect2, RECT2)
ZV_TYPED_ARRAY_ELEMENT(Rect2i, RECT2I)
ZV_TYPED_ARRAY_ELEMENT(Vector3, VECTOR3)
ZV_TYPED_ARRAY_ELEMENT(Vector3i, VECTOR3I)
ZV_TYPED_ARRAY_ELEMENT(Transform2D, TRANSFORM2D)
ZV_TYPED_ARRAY_ELEMENT(Vector4, VECTOR4)
ZV_TYPED_ARRAY_ELEMENT(Vector4i, VECTOR4I)
ZV_TYPED_ARRAY_ELEMENT(Plane, PLANE)
ZV_TYPED_ARRAY_ELEMENT(Quaternion, QUATERNION)
ZV_TYPED_ARRAY_ELEMENT(::AABB, AABB)
ZV_TYPED_ARRAY_ELEMENT(Basis, BASIS)
ZV_TYPED_ARRAY_ELEMENT(Transform3D, TRANSFORM3D)
ZV_TYPED_ARRAY_ELEMENT(Projection, PROJECTION)
ZV_TYPED_ARRAY_ELEMENT(Color, COLOR)
ZV_TYPED_ARRAY_ELEMENT(StringName, STRING_NAME)
ZV_TYPED_ARRAY_ELEMENT(NodePath, NODE_PATH)
ZV_TYPED_ARRAY_ELEMENT(::RID, RID)
ZV_TYPED_ARRAY_ELEMENT(Callable, CALLABLE)
ZV_TYPED_ARRAY_ELEMENT(Signal, SIGNAL)
ZV_TYPED_ARRAY_ELEMENT(Dictionary, DICTIONARY)
ZV_TYPED_ARRAY_ELEMENT(Array, ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedByteArray, PACKED_BYTE_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedInt32Array, PACKED_INT32_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedInt64Array, PACKED_INT64_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedStringArray, PACKED_STRING_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedVector2Array, PACKED_VECTOR2_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedVector3Array, PACKED_VECTOR3_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedColorArray, PACKED_COLOR_ARRAY)
ZV_TYPED_ARRAY_ELEMENT(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef ZV_TYPED_ARRAY_ELEMENT

template <typename T>
class TypedArray : public Array {
	static constexpr bool is_object = std::is_base_of_v<Object, T>;

	static uint32_t _element_type() {
		if constexpr (is_object) {
			return Variant::OBJECT;
		} else {
			return TypedArrayElement<T>::type;
		}
	}
	static StringName _element_class() {
		if constexpr (is_object) {
			return T::get_class_static();
		} else {
			return StringName();
		}
	}

public:
	// Shares the other array's record when it has this element type;
	// otherwise takes over its elements converted into a new record.
	void operator=(const Array &p_array) {
		if (is_same_typed(p_array)) {
			Array::operator=(p_array);
		} else {
			Array::operator=(Array(p_array, _element_type(), _element_class(), Variant()));
		}
	}
	void operator=(const TypedArray &p_array) { Array::operator=(p_array); }

	TypedArray(const Variant &p_variant) :
			TypedArray(p_variant.operator Array()) {}
	TypedArray(const Array &p_array) :
			Array(p_array, _element_type(), _element_class(), Variant()) {}
	TypedArray(const TypedArray &p_array) :
			Array(p_array) {}
	TypedArray(std::initializer_list<Variant> p_init) :
			TypedArray(Array(p_init)) {}
	TypedArray() {
		set_typed(_element_type(), _element_class(), Variant());
	}
};
