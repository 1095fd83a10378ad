#pragma once

// Operator evaluators. Each evaluator applies one operator to operands of two
// fixed types and comes in three forms stored side by side in the operator
// table: `evaluate` (full values, sets a validity flag), `validated_evaluate`
// (operand types proven by the caller; the result already holds the result
// type and is written in place) and `ptr_evaluate` (bare native values). The
// three forms share one computation so that they cannot drift apart; only
// the guarded evaluators (integer division and modulo, shifts) add checks to
// `evaluate`.

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

class Object;

// Maps a native type to the Variant type that stores it.
template <typename T>
struct VariantTypeOf;

#define ZORVO_VARIANT_TYPE_OF(m_native, m_type)                   \
	template <>                                                   \
	struct VariantTypeOf<m_native> {                              \
		static constexpr Variant::Type TYPE = Variant::m_type;    \
	};

ZORVO_VARIANT_TYPE_OF(bool, BOOL)
ZORVO_VARIANT_TYPE_OF(int64_t, INT)
ZORVO_VARIANT_TYPE_OF(double, FLOAT)
ZORVO_VARIANT_TYPE_OF(String, STRING)
ZORVO_VARIANT_TYPE_OF(Vector2, VECTOR2)
ZORVO_VARIANT_TYPE_OF(Vector2i, VECTOR2I)
ZORVO_VARIANT_TYPE_OF(Rect2, RECT2)
ZORVO_VARIANT_TYPE_OF(Rect2i, RECT2I)
ZORVO_VARIANT_TYPE_OF(Vector3, VECTOR3)
ZORVO_VARIANT_TYPE_OF(Vector3i, VECTOR3I)
ZORVO_VARIANT_TYPE_OF(Transform2D, TRANSFORM2D)
ZORVO_VARIANT_TYPE_OF(Vector4, VECTOR4)
ZORVO_VARIANT_TYPE_OF(Vector4i, VECTOR4I)
ZORVO_VARIANT_TYPE_OF(Plane, PLANE)
ZORVO_VARIANT_TYPE_OF(Quaternion, QUATERNION)
ZORVO_VARIANT_TYPE_OF(::AABB, AABB)
ZORVO_VARIANT_TYPE_OF(Basis, BASIS)
ZORVO_VARIANT_TYPE_OF(Transform3D, TRANSFORM3D)
ZORVO_VARIANT_TYPE_OF(Projection, PROJECTION)
ZORVO_VARIANT_TYPE_OF(Color, COLOR)
ZORVO_VARIANT_TYPE_OF(StringName, STRING_NAME)
ZORVO_VARIANT_TYPE_OF(NodePath, NODE_PATH)
ZORVO_VARIANT_TYPE_OF(::RID, RID)
ZORVO_VARIANT_TYPE_OF(Callable, CALLABLE)
ZORVO_VARIANT_TYPE_OF(Signal, SIGNAL)
ZORVO_VARIANT_TYPE_OF(Dictionary, DICTIONARY)
ZORVO_VARIANT_TYPE_OF(Array, ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedByteArray, PACKED_BYTE_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedInt32Array, PACKED_INT32_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedInt64Array, PACKED_INT64_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedStringArray, PACKED_STRING_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedVector2Array, PACKED_VECTOR2_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedVector3Array, PACKED_VECTOR3_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedColorArray, PACKED_COLOR_ARRAY)
ZORVO_VARIANT_TYPE_OF(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef ZORVO_VARIANT_TYPE_OF

// Marker types for the operands that have no plain value of their own: NIL
// (never read) and OBJECT (the validated object in the Variant forms, an
// object pointer in the pointer form).
struct VariantOpNil {};
struct VariantOpObject {};

template <typename T>
struct VariantPackedElement {};
template <typename E>
struct VariantPackedElement<Vector<E>> {
	using Type = E;
};

// In-place access to a Variant's storage for the evaluators.
struct VariantOpAccess {
	template <typename T>
	static T *get(Variant *p_variant) {
		constexpr Variant::Type type = VariantTypeOf<T>::TYPE;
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
			return Variant::PackedArrayRef<typename VariantPackedElement<T>::Type>::get_array_ptr(p_variant->_data.packed_array);
		} else {
			return reinterpret_cast<T *>(&p_variant->_data._mem[0]);
		}
	}
	template <typename T>
	static const T *get(const Variant *p_variant) {
		return get<T>(const_cast<Variant *>(p_variant));
	}

	// Writes a result into a Variant of any type: in place when it already
	// holds the type (and its storage), else by replacing its value.
	template <typename T>
	static void store(Variant &r_ret, const T &p_value) {
		constexpr Variant::Type type = VariantTypeOf<T>::TYPE;
		if constexpr (type >= Variant::PACKED_BYTE_ARRAY) {
			// Always a new holder: others sharing the old one must not see the result.
			r_ret = Variant(p_value);
		} else if constexpr (type == Variant::TRANSFORM2D || type == Variant::AABB || type == Variant::BASIS || type == Variant::TRANSFORM3D || type == Variant::PROJECTION) {
			if (r_ret.type == type && r_ret._data._transform2d != nullptr) {
				*get<T>(&r_ret) = p_value;
			} else {
				r_ret = Variant(p_value);
			}
		} else {
			if (r_ret.type == type) {
				*get<T>(&r_ret) = p_value;
			} else {
				r_ret = Variant(p_value);
			}
		}
	}
};

// Operand readers for the two Variant forms and the pointer form.
template <typename T>
struct VariantOpOperand {
	using Value = const T &;
	static const T &from_variant(const Variant &p_variant) { return *VariantOpAccess::get<T>(&p_variant); }
	static const T &from_ptr(const void *p_ptr) { return *static_cast<const T *>(p_ptr); }
};

template <>
struct VariantOpOperand<VariantOpObject> {
	using Value = Object *;
	static Object *from_variant(const Variant &p_variant) { return p_variant.get_validated_object(); }
	// A null outer pointer and a null object pointer both mean no object.
	static Object *from_ptr(const void *p_ptr) { return p_ptr ? *static_cast<Object *const *>(p_ptr) : nullptr; }
};

template <>
struct VariantOpOperand<VariantOpNil> {
	using Value = VariantOpNil;
	static VariantOpNil from_variant(const Variant &) { return VariantOpNil(); }
	static VariantOpNil from_ptr(const void *) { return VariantOpNil(); }
};

// The plain evaluator: one computation `Op::calc(left, right)` giving R.
template <typename Op, typename R, typename A, typename B>
class OperatorEvaluator {
	using LA = VariantOpOperand<A>;
	using LB = VariantOpOperand<B>;

public:
	using Left = A;
	using Right = B;
	static constexpr Variant::Type RETURN_TYPE = VariantTypeOf<R>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		VariantOpAccess::store<R>(r_ret, R(Op::calc(LA::from_variant(p_left), LB::from_variant(p_right))));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantOpAccess::get<R>(r_ret) = R(Op::calc(LA::from_variant(*p_left), LB::from_variant(*p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = R(Op::calc(LA::from_ptr(p_left), LB::from_ptr(p_right)));
	}
};

// An evaluator whose `evaluate` form refuses some operands: `Op::check`
// returns the error text (null when the operands are fine), which becomes the
// result with the flag false. The other forms compute without the check.
template <typename Op, typename R, typename A, typename B>
class OperatorEvaluatorChecked {
	using LA = VariantOpOperand<A>;
	using LB = VariantOpOperand<B>;

public:
	using Left = A;
	using Right = B;
	static constexpr Variant::Type RETURN_TYPE = VariantTypeOf<R>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const char *error = Op::check(LA::from_variant(p_left), LB::from_variant(p_right));
		if (error) {
			r_ret = Variant(String(error));
			r_valid = false;
			return;
		}
		Variant result(R(Op::calc(LA::from_variant(p_left), LB::from_variant(p_right))));
		r_ret = static_cast<Variant &&>(result);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantOpAccess::get<R>(r_ret) = R(Op::calc_unchecked(LA::from_variant(*p_left), LB::from_variant(*p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = R(Op::calc_unchecked(LA::from_ptr(p_left), LB::from_ptr(p_right)));
	}
};

// The shared constant evaluators.
class OperatorEvaluatorAlwaysTrue {
public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;
	static void evaluate(const Variant &, const Variant &, Variant &r_ret, bool &r_valid) {
		VariantOpAccess::store<bool>(r_ret, true);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) { *VariantOpAccess::get<bool>(r_ret) = true; }
	static void ptr_evaluate(const void *, const void *, void *r_ret) { *static_cast<bool *>(r_ret) = true; }
};

class OperatorEvaluatorAlwaysFalse {
public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;
	static void evaluate(const Variant &, const Variant &, Variant &r_ret, bool &r_valid) {
		VariantOpAccess::store<bool>(r_ret, false);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) { *VariantOpAccess::get<bool>(r_ret) = false; }
	static void ptr_evaluate(const void *, const void *, void *r_ret) { *static_cast<bool *>(r_ret) = false; }
};

namespace VariantOpMath {

// Two's-complement arithmetic without the undefined behaviour of signed overflow.
inline int64_t wrap_add(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) + uint64_t(p_b)); }
inline int64_t wrap_sub(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) - uint64_t(p_b)); }
inline int64_t wrap_mul(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) * uint64_t(p_b)); }

// Truncating division that does not trap on MIN / -1 (it wraps to MIN) or on
// a zero divisor (0); callers that must report a zero divisor check first.
template <typename I>
inline I safe_div(I p_a, I p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return I(std::make_unsigned_t<I>(0) - std::make_unsigned_t<I>(p_a));
	}
	return p_a / p_b;
}
template <typename I>
inline I safe_mod(I p_a, I p_b) {
	if (p_b == 0 || p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}

// Float to integer truncation toward zero; out of range and NaN give the
// most negative value of the width, as the hardware conversion does.
template <typename I>
inline I truncate_float(double p_value) {
	constexpr double limit = double(std::make_unsigned_t<I>(1) << (sizeof(I) * 8 - 1));
	if (p_value >= -limit && p_value < limit) {
		return I(p_value);
	}
	return std::numeric_limits<I>::min();
}

template <typename V>
constexpr int component_count() {
	if constexpr (std::is_same_v<V, Vector2> || std::is_same_v<V, Vector2i>) {
		return 2;
	} else if constexpr (std::is_same_v<V, Vector3> || std::is_same_v<V, Vector3i>) {
		return 3;
	} else {
		return 4;
	}
}

template <typename V>
inline bool any_component_zero(const V &p_v) {
	for (int i = 0; i < component_count<V>(); i++) {
		if (p_v[i] == 0) {
			return true;
		}
	}
	return false;
}

template <typename V>
inline V int_vector_div(const V &p_a, const V &p_b) {
	V ret;
	for (int i = 0; i < component_count<V>(); i++) {
		ret[i] = safe_div<int32_t>(p_a[i], p_b[i]);
	}
	return ret;
}
template <typename V>
inline V int_vector_mod(const V &p_a, const V &p_b) {
	V ret;
	for (int i = 0; i < component_count<V>(); i++) {
		ret[i] = safe_mod<int32_t>(p_a[i], p_b[i]);
	}
	return ret;
}
template <typename V>
inline V int_vector_splat(int64_t p_scalar) {
	V ret;
	for (int i = 0; i < component_count<V>(); i++) {
		ret[i] = int32_t(p_scalar); // The low 32 bits.
	}
	return ret;
}

// The float form of an integer vector.
template <typename V>
struct FloatForm;
template <>
struct FloatForm<Vector2i> {
	using Type = Vector2;
};
template <>
struct FloatForm<Vector3i> {
	using Type = Vector3;
};
template <>
struct FloatForm<Vector4i> {
	using Type = Vector4;
};

template <typename V>
inline typename FloatForm<V>::Type to_float_vector(const V &p_v) {
	typename FloatForm<V>::Type ret;
	for (int i = 0; i < component_count<V>(); i++) {
		ret[i] = float(p_v[i]);
	}
	return ret;
}

// Lexicographic order: the first differing component decides strictly, the
// last one with the operator itself. A NaN component never compares equal,
// so it decides with a comparison that is false.
template <typename V, typename Strict, typename Last>
inline bool lexicographic(const V &p_a, const V &p_b) {
	constexpr int n = component_count<V>();
	for (int i = 0; i < n - 1; i++) {
		if (p_a[i] == p_b[i]) {
			continue;
		}
		return Strict()(p_a[i], p_b[i]);
	}
	return Last()(p_a[n - 1], p_b[n - 1]);
}

Transform2D scale(const Transform2D &p_transform, float p_scalar);
Transform3D scale(const Transform3D &p_transform, float p_scalar);
Rect2 xform(const Transform2D &p_transform, const Rect2 &p_rect);
Rect2 xform_inv(const Transform2D &p_transform, const Rect2 &p_rect);
Plane xform(const Transform3D &p_transform, const Plane &p_plane);
Plane xform_inv(const Transform3D &p_transform, const Plane &p_plane);
::AABB xform(const Transform3D &p_transform, const ::AABB &p_aabb);
::AABB xform_inv(const Transform3D &p_transform, const ::AABB &p_aabb);
PackedVector2Array xform(const Transform2D &p_transform, const PackedVector2Array &p_array);
PackedVector2Array xform_inv(const Transform2D &p_transform, const PackedVector2Array &p_array);
PackedVector3Array xform(const Transform3D &p_transform, const PackedVector3Array &p_array);
PackedVector3Array xform_inv(const Transform3D &p_transform, const PackedVector3Array &p_array);
// The vector rotated by a unit quaternion; reported and unchanged otherwise.
Vector3 rotate(const Quaternion &p_quaternion, const Vector3 &p_vector);

// Truth of the logical operands.
inline bool truth(VariantOpNil) { return false; }
inline bool truth(bool p_value) { return p_value; }
inline bool truth(int64_t p_value) { return p_value != 0; }
inline bool truth(double p_value) { return p_value != 0.0; }
inline bool truth(const Object *p_object) { return p_object != nullptr; }

// Packed-array equality: numbers byte for byte, vectors and colours by
// exact component equality, strings by text.
template <typename E>
inline bool packed_equal(const Vector<E> &p_a, const Vector<E> &p_b) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	if (size == 0) {
		return true;
	}
	const E *a = p_a.ptr();
	const E *b = p_b.ptr();
	if (a == b) {
		if constexpr (std::is_arithmetic_v<E> || std::is_same_v<E, String>) {
			return true; // Same block; byte comparison is reflexive.
		}
	}
	if constexpr (std::is_arithmetic_v<E>) {
		return memcmp(a, b, size_t(size) * sizeof(E)) == 0;
	} else {
		for (int64_t i = 0; i < size; i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
}

template <typename E>
inline bool packed_has(const Vector<E> &p_array, const E &p_value) {
	const E *ptr = p_array.ptr();
	const int64_t size = p_array.size();
	for (int64_t i = 0; i < size; i++) {
		if (ptr[i] == p_value) {
			return true;
		}
	}
	return false;
}

} // namespace VariantOpMath

// Operations. Each has a static `calc` over plain operands; the guarded ones
// add `check` (for `evaluate`) and `calc_unchecked` (for the other forms).
namespace VariantOps {

using namespace VariantOpMath;

struct Add {
	static int64_t calc(int64_t p_a, int64_t p_b) { return wrap_add(p_a, p_b); }
	template <typename A, typename B>
	static auto calc(const A &p_a, const B &p_b) { return p_a + p_b; }
};
struct Subtract {
	static int64_t calc(int64_t p_a, int64_t p_b) { return wrap_sub(p_a, p_b); }
	template <typename A, typename B>
	static auto calc(const A &p_a, const B &p_b) { return p_a - p_b; }
};
struct Multiply {
	static int64_t calc(int64_t p_a, int64_t p_b) { return wrap_mul(p_a, p_b); }
	template <typename A, typename B>
	static auto calc(const A &p_a, const B &p_b) { return p_a * p_b; }
};
// Mixed int and float, and float with float: in double precision.
struct AddFloat {
	static double calc(double p_a, double p_b) { return p_a + p_b; }
};
struct SubtractFloat {
	static double calc(double p_a, double p_b) { return p_a - p_b; }
};
struct MultiplyFloat {
	static double calc(double p_a, double p_b) { return p_a * p_b; }
};
struct DivideFloat {
	static double calc(double p_a, double p_b) { return p_a / p_b; }
};

// A vector, quaternion, colour or matrix scaled by a number, the number on
// either side. Float-based values take the number as a 32-bit float; integer
// vectors take the low 32 bits of an int.
struct MultiplyScalar {
	template <typename V>
	static V scaled(const V &p_v, float p_s) {
		if constexpr (std::is_same_v<V, Transform2D> || std::is_same_v<V, Transform3D>) {
			return VariantOpMath::scale(p_v, p_s);
		} else {
			return p_v * p_s;
		}
	}
	template <typename V>
	static V calc(const V &p_v, int64_t p_s) {
		if constexpr (std::is_same_v<V, Vector2i> || std::is_same_v<V, Vector3i> || std::is_same_v<V, Vector4i>) {
			return p_v * int32_t(p_s);
		} else {
			return scaled(p_v, float(p_s));
		}
	}
	template <typename V>
	static auto calc(const V &p_v, double p_s) {
		if constexpr (std::is_same_v<V, Vector2i> || std::is_same_v<V, Vector3i> || std::is_same_v<V, Vector4i>) {
			return to_float_vector(p_v) * float(p_s);
		} else {
			return scaled(p_v, float(p_s));
		}
	}
	template <typename V>
	static auto calc(int64_t p_s, const V &p_v) { return calc(p_v, p_s); }
	template <typename V>
	static auto calc(double p_s, const V &p_v) { return calc(p_v, p_s); }
};

// Float-based values divided by a number: every component, no check.
struct DivideScalar {
	template <typename V>
	static V calc(const V &p_v, int64_t p_s) { return divided(p_v, float(p_s)); }
	template <typename V>
	static V calc(const V &p_v, double p_s) { return divided(p_v, float(p_s)); }
	template <typename V>
	static V divided(const V &p_v, float p_s) {
		if constexpr (std::is_same_v<V, Transform2D>) {
			return Transform2D(p_v.columns[0] / p_s, p_v.columns[1] / p_s, p_v.columns[2] / p_s);
		} else if constexpr (std::is_same_v<V, Transform3D>) {
			return Transform3D(p_v.basis / p_s, p_v.origin / p_s);
		} else {
			return p_v / p_s;
		}
	}
};
struct DivideSame {
	template <typename V>
	static V calc(const V &p_a, const V &p_b) { return p_a / p_b; }
};

// right.xform(left) and left.xform(right), for the transforms that have them.
struct Xform {
	template <typename M, typename V>
	static auto calc(const M &p_m, const V &p_v) {
		if constexpr (std::is_same_v<V, Rect2> || std::is_same_v<V, Plane> || std::is_same_v<V, ::AABB> || std::is_same_v<V, PackedVector2Array> || std::is_same_v<V, PackedVector3Array>) {
			return VariantOpMath::xform(p_m, p_v);
		} else if constexpr (std::is_same_v<M, Quaternion>) {
			return VariantOpMath::rotate(p_m, p_v);
		} else {
			return p_m.xform(p_v);
		}
	}
};
struct XformInv {
	template <typename V, typename M>
	static auto calc(const V &p_v, const M &p_m) {
		if constexpr (std::is_same_v<M, Quaternion>) {
			return p_m.inverse().xform(p_v);
		} else if constexpr (std::is_same_v<M, Projection>) {
			return p_m.xform_transposed(p_v);
		} else if constexpr (std::is_same_v<V, Rect2> || std::is_same_v<V, Plane> || std::is_same_v<V, ::AABB> || std::is_same_v<V, PackedVector2Array> || std::is_same_v<V, PackedVector3Array>) {
			return VariantOpMath::xform_inv(p_m, p_v);
		} else {
			return p_m.xform_inv(p_v);
		}
	}
};

struct IntDivide {
	static const char *check(int64_t, int64_t p_b) { return p_b == 0 ? "Division by zero error" : nullptr; }
	static int64_t calc(int64_t p_a, int64_t p_b) { return safe_div<int64_t>(p_a, p_b); }
	static int64_t calc_unchecked(int64_t p_a, int64_t p_b) { return safe_div<int64_t>(p_a, p_b); }
};
struct IntModulo {
	static const char *check(int64_t, int64_t p_b) { return p_b == 0 ? "Modulo by zero error" : nullptr; }
	static int64_t calc(int64_t p_a, int64_t p_b) { return safe_mod<int64_t>(p_a, p_b); }
	static int64_t calc_unchecked(int64_t p_a, int64_t p_b) { return safe_mod<int64_t>(p_a, p_b); }
};
// Integer vectors by the same type (any zero component fails) or by an int
// (the full 64-bit divisor is checked, its low 32 bits divide).
struct IntVectorDivide {
	template <typename V>
	static const char *check(const V &, const V &p_b) { return any_component_zero(p_b) ? "Division by zero error" : nullptr; }
	template <typename V>
	static const char *check(const V &, int64_t p_b) { return p_b == 0 ? "Division by zero error" : nullptr; }
	template <typename V>
	static V calc(const V &p_a, const V &p_b) { return int_vector_div(p_a, p_b); }
	template <typename V>
	static V calc(const V &p_a, int64_t p_b) { return int_vector_div(p_a, int_vector_splat<V>(p_b)); }
	template <typename V, typename B>
	static V calc_unchecked(const V &p_a, const B &p_b) { return calc(p_a, p_b); }
};
struct IntVectorModulo {
	template <typename V>
	static const char *check(const V &, const V &p_b) { return any_component_zero(p_b) ? "Modulo by zero error" : nullptr; }
	template <typename V>
	static const char *check(const V &, int64_t p_b) { return p_b == 0 ? "Modulo by zero error" : nullptr; }
	template <typename V>
	static V calc(const V &p_a, const V &p_b) { return int_vector_mod(p_a, p_b); }
	template <typename V>
	static V calc(const V &p_a, int64_t p_b) { return int_vector_mod(p_a, int_vector_splat<V>(p_b)); }
	template <typename V, typename B>
	static V calc_unchecked(const V &p_a, const B &p_b) { return calc(p_a, p_b); }
};
// Integer vector by a float: only an exact 0.0 is refused; NaN passes.
struct IntVectorDivideFloat {
	template <typename V>
	static const char *check(const V &, double p_b) { return p_b == 0.0 ? "Division by zero error" : nullptr; }
	template <typename V>
	static auto calc(const V &p_a, double p_b) { return to_float_vector(p_a) / float(p_b); }
	template <typename V>
	static auto calc_unchecked(const V &p_a, double p_b) { return calc(p_a, p_b); }
};

struct Power {
	static double calc(double p_a, double p_b) { return std::pow(p_a, p_b); }
};
struct IntPower {
	static int64_t calc(int64_t p_a, int64_t p_b) { return truncate_float<int64_t>(std::pow(double(p_a), double(p_b))); }
};

struct ShiftLeft {
	static const char *check(int64_t p_a, int64_t p_b) {
		return (p_a < 0 || p_b < 0) ? "Invalid operands for bit shifting. Only positive operands are supported." : nullptr;
	}
	static int64_t calc(int64_t p_a, int64_t p_b) { return int64_t(uint64_t(p_a) << (uint64_t(p_b) & 63)); }
	static int64_t calc_unchecked(int64_t p_a, int64_t p_b) { return calc(p_a, p_b); }
};
struct ShiftRight {
	static const char *check(int64_t p_a, int64_t p_b) { return ShiftLeft::check(p_a, p_b); }
	// Arithmetic: a negative left operand keeps its sign.
	static int64_t calc(int64_t p_a, int64_t p_b) { return p_a >> (uint64_t(p_b) & 63); }
	static int64_t calc_unchecked(int64_t p_a, int64_t p_b) { return calc(p_a, p_b); }
};
struct BitAnd {
	static int64_t calc(int64_t p_a, int64_t p_b) { return p_a & p_b; }
};
struct BitOr {
	static int64_t calc(int64_t p_a, int64_t p_b) { return p_a | p_b; }
};
struct BitXor {
	static int64_t calc(int64_t p_a, int64_t p_b) { return p_a ^ p_b; }
};
struct BitNegate {
	static int64_t calc(int64_t p_a, VariantOpNil) { return ~p_a; }
};

struct Negate {
	static int64_t calc(int64_t p_a, VariantOpNil) { return wrap_sub(0, p_a); }
	static double calc(double p_a, VariantOpNil) { return -p_a; }
	// Every channel c becomes 1 - c, alpha included.
	static Color calc(const Color &p_a, VariantOpNil) { return Color(1.0f - p_a.r, 1.0f - p_a.g, 1.0f - p_a.b, 1.0f - p_a.a); }
	template <typename A>
	static A calc(const A &p_a, VariantOpNil) { return -p_a; }
};
struct Positive {
	template <typename A>
	static A calc(const A &p_a, VariantOpNil) { return p_a; }
};

// Comparisons of values whose own operators give the engine's meaning.
struct Equal {
	static bool calc(int64_t p_a, double p_b) { return double(p_a) == p_b; }
	static bool calc(double p_a, int64_t p_b) { return p_a == double(p_b); }
	static bool calc(const String &p_a, const StringName &p_b) { return p_b == p_a; }
	static bool calc(const StringName &p_a, const String &p_b) { return p_a == p_b; }
	// Identity of the validated objects; two missing objects are equal.
	static bool calc(Object *p_a, Object *p_b) { return p_a == p_b; }
	static bool calc(VariantOpNil, Object *p_b) { return p_b == nullptr; }
	static bool calc(Object *p_a, VariantOpNil) { return p_a == nullptr; }
	template <typename E>
	static bool calc(const Vector<E> &p_a, const Vector<E> &p_b) { return packed_equal(p_a, p_b); }
	template <typename A, typename B>
	static bool calc(const A &p_a, const B &p_b) { return p_a == p_b; }
};
struct NotEqual {
	template <typename A, typename B>
	static bool calc(const A &p_a, const B &p_b) { return !Equal::calc(p_a, p_b); }
};

struct StrictLess {
	template <typename T>
	bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};
struct StrictGreater {
	template <typename T>
	bool operator()(const T &p_a, const T &p_b) const { return p_a > p_b; }
};
struct LessEqualComponent {
	template <typename T>
	bool operator()(const T &p_a, const T &p_b) const { return p_a <= p_b; }
};
struct GreaterEqualComponent {
	template <typename T>
	bool operator()(const T &p_a, const T &p_b) const { return p_a >= p_b; }
};

template <typename T>
constexpr bool is_vector_v = std::is_same_v<T, Vector2> || std::is_same_v<T, Vector2i> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector3i> || std::is_same_v<T, Vector4> || std::is_same_v<T, Vector4i>;

// Ordering. Vectors are lexicographic; names order by their interned entry.
template <typename Strict, typename Last>
struct Ordering {
	static bool calc(int64_t p_a, double p_b) { return Last()(double(p_a), p_b); }
	static bool calc(double p_a, int64_t p_b) { return Last()(p_a, double(p_b)); }
	static bool calc(const StringName &p_a, const StringName &p_b) {
		return Last()(uintptr_t(p_a._get_data()), uintptr_t(p_b._get_data()));
	}
	static bool calc(const ::RID &p_a, const ::RID &p_b) { return Last()(p_a.get_id(), p_b.get_id()); }
	template <typename T>
	static bool calc(const T &p_a, const T &p_b) {
		if constexpr (is_vector_v<T>) {
			return lexicographic<T, Strict, Last>(p_a, p_b);
		} else {
			return Last()(p_a, p_b);
		}
	}
};
using Less = Ordering<StrictLess, StrictLess>;
using LessEqual = Ordering<StrictLess, LessEqualComponent>;
using Greater = Ordering<StrictGreater, StrictGreater>;
using GreaterEqual = Ordering<StrictGreater, GreaterEqualComponent>;

struct And {
	template <typename A, typename B>
	static bool calc(const A &p_a, const B &p_b) { return truth(p_a) && truth(p_b); }
};
struct Or {
	template <typename A, typename B>
	static bool calc(const A &p_a, const B &p_b) { return truth(p_a) || truth(p_b); }
};
struct Xor {
	template <typename A, typename B>
	static bool calc(const A &p_a, const B &p_b) { return truth(p_a) != truth(p_b); }
};

// NOT: whether the operand equals its type's default value.
struct Not {
	static bool calc(bool p_a, VariantOpNil) { return !p_a; }
	static bool calc(int64_t p_a, VariantOpNil) { return p_a == 0; }
	static bool calc(double p_a, VariantOpNil) { return p_a == 0.0; }
	static bool calc(Object *p_a, VariantOpNil) { return p_a == nullptr; }
	static bool calc(const String &p_a, VariantOpNil) { return p_a.is_empty(); }
	static bool calc(const StringName &p_a, VariantOpNil) { return p_a.is_empty(); }
	static bool calc(const NodePath &p_a, VariantOpNil) { return p_a.is_empty(); }
	static bool calc(const ::RID &p_a, VariantOpNil) { return p_a.get_id() == 0; }
	static bool calc(const Array &p_a, VariantOpNil) { return p_a.is_empty(); }
	static bool calc(const Dictionary &p_a, VariantOpNil) { return p_a.is_empty(); }
	template <typename E>
	static bool calc(const Vector<E> &p_a, VariantOpNil) { return p_a.size() == 0; }
	// Math values, callables and signals: equal to the default-made value
	// (zero, or the identity for the matrices and the quaternion, opaque
	// black for a colour, the null callable and signal).
	template <typename A>
	static bool calc(const A &p_a, VariantOpNil) { return p_a == A(); }
};

// Text concatenation; a name contributes its text.
struct Concat {
	static String calc(const String &p_a, const String &p_b) { return p_a + p_b; }
	static String calc(const String &p_a, const StringName &p_b) { return p_a + String(p_b); }
	static String calc(const StringName &p_a, const String &p_b) { return String(p_a) + p_b; }
	static String calc(const StringName &p_a, const StringName &p_b) { return String(p_a) + String(p_b); }
};

// x in a text: an empty text is never found.
struct InText {
	static bool calc(const String &p_a, const String &p_b) { return p_b.find(p_a) != -1; }
	static bool calc(const String &p_a, const StringName &p_b) { return String(p_b).find(p_a) != -1; }
	static bool calc(const StringName &p_a, const String &p_b) { return p_b.find(String(p_a)) != -1; }
	static bool calc(const StringName &p_a, const StringName &p_b) { return String(p_b).find(String(p_a)) != -1; }
	static bool calc(const String &p_a, const PackedStringArray &p_b) { return packed_has(p_b, p_a); }
	static bool calc(const StringName &p_a, const PackedStringArray &p_b) { return packed_has(p_b, String(p_a)); }
};

// A number in a packed array of numbers, converted to the element type first.
struct InPacked {
	template <typename E>
	static E convert(int64_t p_value) {
		if constexpr (std::is_integral_v<E>) {
			return E(p_value); // The low bits of the element's width.
		} else {
			return E(p_value);
		}
	}
	template <typename E>
	static E convert(double p_value) {
		if constexpr (std::is_same_v<E, uint8_t>) {
			return uint8_t(truncate_float<int32_t>(p_value));
		} else if constexpr (std::is_integral_v<E>) {
			return truncate_float<E>(p_value);
		} else {
			return E(p_value);
		}
	}
	template <typename N, typename E>
	static bool calc(const N &p_a, const Vector<E> &p_b) {
		if constexpr (std::is_same_v<N, int64_t> || std::is_same_v<N, double>) {
			return packed_has(p_b, convert<E>(p_a));
		} else {
			return packed_has(p_b, p_a);
		}
	}
};

// Array + Array: a new array holding the left elements, then the right
// ones; typed like the operands only when both are typed alike.
struct ArrayConcat {
	static Array calc(const Array &p_a, const Array &p_b) {
		Array sum;
		if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
			sum.set_typed(p_a.get_typed_builtin(), p_a.get_typed_class_name(), p_a.get_typed_script());
		}
		const int size_a = p_a.size();
		const int size_b = p_b.size();
		sum.resize(size_a + size_b);
		for (int i = 0; i < size_a; i++) {
			sum[i] = p_a[i];
		}
		for (int i = 0; i < size_b; i++) {
			sum[size_a + i] = p_b[i];
		}
		return sum;
	}
};

// Membership in an Array (an equal element) or a Dictionary (an equal key),
// for a value of any type.
struct InContainer {
	static bool calc(const Variant &p_value, const Array &p_array) { return p_array.find(p_value) != -1; }
	static bool calc(const Variant &p_value, const Dictionary &p_dictionary) { return p_dictionary.has(p_value); }
};

} // namespace VariantOps

// String % x and StringName % x: the text formatted with the right operand
// as its arguments (the elements of an Array, else the one value).
template <typename F, typename T>
class OperatorEvaluatorStringFormat {
	static String format_of(const F &p_format) {
		if constexpr (std::is_same_v<F, StringName>) {
			return String(p_format);
		} else {
			return p_format;
		}
	}
	static Array arguments_of(const Variant &p_right) {
		if constexpr (std::is_same_v<T, Array>) {
			return *VariantOpAccess::get<Array>(&p_right);
		} else if constexpr (std::is_same_v<T, VariantOpNil>) {
			return Array{ Variant() };
		} else if constexpr (std::is_same_v<T, VariantOpObject>) {
			// The live object only: a freed one formats as an empty object value.
			return Array{ Variant(p_right.get_validated_object()) };
		} else {
			return Array{ p_right };
		}
	}
	static Array arguments_of(const void *p_right) {
		if constexpr (std::is_same_v<T, Array>) {
			return *static_cast<const Array *>(p_right);
		} else if constexpr (std::is_same_v<T, VariantOpNil>) {
			return Array{ Variant() };
		} else if constexpr (std::is_same_v<T, VariantOpObject>) {
			return Array{ Variant(VariantOpOperand<VariantOpObject>::from_ptr(p_right)) };
		} else {
			return Array{ Variant(*static_cast<const T *>(p_right)) };
		}
	}
	// Where the validated form reports a formatting error.
	static constexpr int report_line() {
		if constexpr (std::is_same_v<T, VariantOpNil>) {
			return 742;
		} else if constexpr (std::is_same_v<T, Array>) {
			return 770;
		} else if constexpr (std::is_same_v<T, VariantOpObject>) {
			return 800;
		} else {
			return 829;
		}
	}

public:
	static constexpr Variant::Type RETURN_TYPE = Variant::STRING;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		bool error = false;
		const String text = format_of(*VariantOpAccess::get<F>(&p_left)).sprintf(arguments_of(p_right), &error);
		VariantOpAccess::store<String>(r_ret, text);
		r_valid = !error;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = false;
		const String format = format_of(*VariantOpAccess::get<F>(p_left));
		const String text = format.sprintf(arguments_of(*p_right), &error);
		if (error) {
			_err_print_error_string_message("validated_evaluate", "core/variant/variant_op.h", report_line(), "Method/function failed.", String("String formatting error: ") + text + ".");
			*VariantOpAccess::get<String>(r_ret) = format;
			return;
		}
		*VariantOpAccess::get<String>(r_ret) = text;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		bool error = false;
		*static_cast<String *>(r_ret) = format_of(*static_cast<const F *>(p_left)).sprintf(arguments_of(p_right), &error);
	}
};

// x in a container: the value sought is used as the Variant it is; the pointer
// form wraps the native value first (an object as its pointer).
template <typename A, typename C, typename Op>
class OperatorEvaluatorInContainer {
	static Variant wrap(const void *p_ptr) {
		if constexpr (std::is_same_v<A, VariantOpNil>) {
			return Variant();
		} else if constexpr (std::is_same_v<A, VariantOpObject>) {
			return Variant(VariantOpOperand<VariantOpObject>::from_ptr(p_ptr));
		} else {
			return Variant(*static_cast<const A *>(p_ptr));
		}
	}

public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		VariantOpAccess::store<bool>(r_ret, Op::calc(p_left, *VariantOpAccess::get<C>(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		*VariantOpAccess::get<bool>(r_ret) = Op::calc(*p_left, *VariantOpAccess::get<C>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = Op::calc(wrap(p_left), *static_cast<const C *>(p_right));
	}
};
