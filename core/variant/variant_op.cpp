#include "core/variant/variant_op.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"

#include <cstring>
#include <utility>

// The table: one entry per operator and ordered pair of operand types. A NIL
// result type marks an absent entry; no present entry yields NIL.
static Variant::Type operator_return_type_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::OperatorEvaluatorFunction operator_evaluator_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::ValidatedOperatorEvaluator validated_operator_evaluator_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static Variant::PtrOperatorEvaluator ptr_operator_evaluator_table[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

namespace VariantOpMath {

Transform2D scale(const Transform2D &p_transform, float p_scalar) {
	return Transform2D(p_transform.columns[0] * p_scalar, p_transform.columns[1] * p_scalar, p_transform.columns[2] * p_scalar);
}

Transform3D scale(const Transform3D &p_transform, float p_scalar) {
	return Transform3D(p_transform.basis * p_scalar, p_transform.origin * p_scalar);
}

Rect2 xform(const Transform2D &p_transform, const Rect2 &p_rect) {
	const Vector2 x = p_transform.columns[0] * p_rect.size.x;
	const Vector2 y = p_transform.columns[1] * p_rect.size.y;
	const Vector2 position = p_transform.xform(p_rect.position);
	Rect2 ret(position, Vector2());
	ret.expand_to(position + y);
	ret.expand_to(position + x);
	ret.expand_to(position + x + y);
	return ret;
}

Rect2 xform_inv(const Transform2D &p_transform, const Rect2 &p_rect) {
	const Vector2 ends[4] = {
		p_transform.xform_inv(p_rect.position),
		p_transform.xform_inv(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_transform.xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
		p_transform.xform_inv(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
	};
	Rect2 ret(ends[0], Vector2());
	for (int i = 1; i < 4; i++) {
		ret.expand_to(ends[i]);
	}
	return ret;
}

Plane xform(const Transform3D &p_transform, const Plane &p_plane) {
	// Normals go through the inverse transpose so that non-uniform scale keeps
	// them perpendicular to the plane.
	const Basis normal_basis = p_transform.basis.inverse().transposed();
	const Vector3 point = p_transform.xform(p_plane.normal * p_plane.d);
	const Vector3 normal = normal_basis.xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Plane xform_inv(const Transform3D &p_transform, const Plane &p_plane) {
	const Vector3 point = p_transform.xform_inv(p_plane.normal * p_plane.d);
	const Vector3 point_dir = p_transform.xform_inv(p_plane.normal * p_plane.d + p_plane.normal);
	const Vector3 normal = (point_dir - point).normalized();
	return Plane(normal, normal.dot(point));
}

::AABB xform(const Transform3D &p_transform, const ::AABB &p_aabb) {
	// Per axis, the extreme contributions of each basis element bound the box.
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;
	Vector3 tmin = p_transform.origin;
	Vector3 tmax = p_transform.origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const float e = p_transform.basis.rows[i][j];
			const float a = e * min[j];
			const float b = e * max[j];
			if (a < b) {
				tmin[i] += a;
				tmax[i] += b;
			} else {
				tmin[i] += b;
				tmax[i] += a;
			}
		}
	}
	return ::AABB(tmin, tmax - tmin);
}

::AABB xform_inv(const Transform3D &p_transform, const ::AABB &p_aabb) {
	::AABB ret(p_transform.xform_inv(p_aabb.get_endpoint(0)), Vector3());
	for (int i = 1; i < 8; i++) {
		ret.expand_to(p_transform.xform_inv(p_aabb.get_endpoint(i)));
	}
	return ret;
}

template <typename M, typename E, bool INVERSE>
static Vector<E> xform_array(const M &p_transform, const Vector<E> &p_array) {
	Vector<E> ret;
	const int64_t size = p_array.size();
	if (size == 0) {
		return ret;
	}
	ret.resize(size);
	const E *src = p_array.ptr();
	E *dst = ret.ptrw();
	for (int64_t i = 0; i < size; i++) {
		dst[i] = INVERSE ? p_transform.xform_inv(src[i]) : p_transform.xform(src[i]);
	}
	return ret;
}

PackedVector2Array xform(const Transform2D &p_transform, const PackedVector2Array &p_array) {
	return xform_array<Transform2D, Vector2, false>(p_transform, p_array);
}

PackedVector2Array xform_inv(const Transform2D &p_transform, const PackedVector2Array &p_array) {
	return xform_array<Transform2D, Vector2, true>(p_transform, p_array);
}

PackedVector3Array xform(const Transform3D &p_transform, const PackedVector3Array &p_array) {
	return xform_array<Transform3D, Vector3, false>(p_transform, p_array);
}

PackedVector3Array xform_inv(const Transform3D &p_transform, const PackedVector3Array &p_array) {
	return xform_array<Transform3D, Vector3, true>(p_transform, p_array);
}

Vector3 rotate(const Quaternion &p_quaternion, const Vector3 &p_vector) {
	ERR_FAIL_COND_V_MSG(!p_quaternion.is_normalized(), p_vector, "The quaternion " + String(p_quaternion) + " must be normalized.");
	return p_quaternion.xform(p_vector);
}

} // namespace VariantOpMath

namespace {

// The operand type of each Variant type, as the evaluators read it.
template <Variant::Type T>
struct OperandOf;

#define ZORVO_OPERAND_OF(m_type, m_native) \
	template <>                            \
	struct OperandOf<Variant::m_type> {    \
		using Type = m_native;             \
	};

ZORVO_OPERAND_OF(NIL, VariantOpNil)
ZORVO_OPERAND_OF(BOOL, bool)
ZORVO_OPERAND_OF(INT, int64_t)
ZORVO_OPERAND_OF(FLOAT, double)
ZORVO_OPERAND_OF(STRING, String)
ZORVO_OPERAND_OF(VECTOR2, Vector2)
ZORVO_OPERAND_OF(VECTOR2I, Vector2i)
ZORVO_OPERAND_OF(RECT2, Rect2)
ZORVO_OPERAND_OF(RECT2I, Rect2i)
ZORVO_OPERAND_OF(VECTOR3, Vector3)
ZORVO_OPERAND_OF(VECTOR3I, Vector3i)
ZORVO_OPERAND_OF(TRANSFORM2D, Transform2D)
ZORVO_OPERAND_OF(VECTOR4, Vector4)
ZORVO_OPERAND_OF(VECTOR4I, Vector4i)
ZORVO_OPERAND_OF(PLANE, Plane)
ZORVO_OPERAND_OF(QUATERNION, Quaternion)
ZORVO_OPERAND_OF(AABB, ::AABB)
ZORVO_OPERAND_OF(BASIS, Basis)
ZORVO_OPERAND_OF(TRANSFORM3D, Transform3D)
ZORVO_OPERAND_OF(PROJECTION, Projection)
ZORVO_OPERAND_OF(COLOR, Color)
ZORVO_OPERAND_OF(STRING_NAME, StringName)
ZORVO_OPERAND_OF(NODE_PATH, NodePath)
ZORVO_OPERAND_OF(RID, ::RID)
ZORVO_OPERAND_OF(OBJECT, VariantOpObject)
ZORVO_OPERAND_OF(CALLABLE, Callable)
ZORVO_OPERAND_OF(SIGNAL, Signal)
ZORVO_OPERAND_OF(DICTIONARY, Dictionary)
ZORVO_OPERAND_OF(ARRAY, Array)
ZORVO_OPERAND_OF(PACKED_BYTE_ARRAY, PackedByteArray)
ZORVO_OPERAND_OF(PACKED_INT32_ARRAY, PackedInt32Array)
ZORVO_OPERAND_OF(PACKED_INT64_ARRAY, PackedInt64Array)
ZORVO_OPERAND_OF(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
ZORVO_OPERAND_OF(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
ZORVO_OPERAND_OF(PACKED_STRING_ARRAY, PackedStringArray)
ZORVO_OPERAND_OF(PACKED_VECTOR2_ARRAY, PackedVector2Array)
ZORVO_OPERAND_OF(PACKED_VECTOR3_ARRAY, PackedVector3Array)
ZORVO_OPERAND_OF(PACKED_COLOR_ARRAY, PackedColorArray)
ZORVO_OPERAND_OF(PACKED_VECTOR4_ARRAY, PackedVector4Array)

#undef ZORVO_OPERAND_OF

template <typename T>
constexpr Variant::Type type_of() {
	if constexpr (std::is_same_v<T, VariantOpNil>) {
		return Variant::NIL;
	} else if constexpr (std::is_same_v<T, VariantOpObject>) {
		return Variant::OBJECT;
	} else {
		return VariantTypeOf<T>::TYPE;
	}
}

template <typename E>
void register_evaluator(Variant::Operator p_op, Variant::Type p_left, Variant::Type p_right) {
	operator_return_type_table[p_op][p_left][p_right] = E::RETURN_TYPE;
	operator_evaluator_table[p_op][p_left][p_right] = &E::evaluate;
	validated_operator_evaluator_table[p_op][p_left][p_right] = &E::validated_evaluate;
	ptr_operator_evaluator_table[p_op][p_left][p_right] = &E::ptr_evaluate;
}

// Op on (A, B) giving R.
template <typename Op, typename R, typename A, typename B>
void reg(Variant::Operator p_op) {
	register_evaluator<OperatorEvaluator<Op, R, A, B>>(p_op, type_of<A>(), type_of<B>());
}

template <typename Op, typename R, typename A, typename B>
void reg_checked(Variant::Operator p_op) {
	register_evaluator<OperatorEvaluatorChecked<Op, R, A, B>>(p_op, type_of<A>(), type_of<B>());
}

// Unary operators are keyed with a NIL right operand.
template <typename Op, typename R, typename A>
void reg_unary(Variant::Operator p_op) {
	reg<Op, R, A, VariantOpNil>(p_op);
}

// Packed-array concatenation. The validated form writes into the holder the
// result already owns, so whoever shares that holder sees the new contents.
template <typename E>
class OperatorEvaluatorPackedConcat {
public:
	static constexpr Variant::Type RETURN_TYPE = VariantTypeOf<Vector<E>>::TYPE;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		Vector<E> sum = *VariantOpAccess::get<Vector<E>>(&p_left);
		sum.append_array(*VariantOpAccess::get<Vector<E>>(&p_right));
		r_ret = Variant(sum);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		// Copies taken first: the result may share a holder with an operand.
		const Vector<E> left = *VariantOpAccess::get<Vector<E>>(p_left);
		const Vector<E> right = *VariantOpAccess::get<Vector<E>>(p_right);
		Vector<E> *dst = VariantOpAccess::get<Vector<E>>(r_ret);
		*dst = left;
		dst->append_array(right);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Vector<E> left = *static_cast<const Vector<E> *>(p_left);
		const Vector<E> right = *static_cast<const Vector<E> *>(p_right);
		Vector<E> &dst = *static_cast<Vector<E> *>(r_ret);
		dst = left;
		dst.append_array(right);
	}
};

template <typename E>
void reg_packed_concat() {
	constexpr Variant::Type type = VariantTypeOf<Vector<E>>::TYPE;
	register_evaluator<OperatorEvaluatorPackedConcat<E>>(Variant::OP_ADD, type, type);
}

template <Variant::Type T>
void register_per_type() {
	using N = typename OperandOf<T>::Type;

	// Equality of a type with itself and with NIL on either side.
	if constexpr (T == Variant::NIL) {
		register_evaluator<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, T, T);
		register_evaluator<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, T, T);
	} else {
		if constexpr (T == Variant::OBJECT) {
			reg<VariantOps::Equal, bool, VariantOpNil, N>(Variant::OP_EQUAL);
			reg<VariantOps::Equal, bool, N, VariantOpNil>(Variant::OP_EQUAL);
			reg<VariantOps::NotEqual, bool, VariantOpNil, N>(Variant::OP_NOT_EQUAL);
			reg<VariantOps::NotEqual, bool, N, VariantOpNil>(Variant::OP_NOT_EQUAL);
		} else {
			register_evaluator<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, T);
			register_evaluator<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, T, Variant::NIL);
			register_evaluator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, T);
			register_evaluator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, T, Variant::NIL);
		}
		reg<VariantOps::Equal, bool, N, N>(Variant::OP_EQUAL);
		reg<VariantOps::NotEqual, bool, N, N>(Variant::OP_NOT_EQUAL);
	}

	// Formatting with a value of every type.
	register_evaluator<OperatorEvaluatorStringFormat<String, N>>(Variant::OP_MODULE, Variant::STRING, T);
	register_evaluator<OperatorEvaluatorStringFormat<StringName, N>>(Variant::OP_MODULE, Variant::STRING_NAME, T);

	// Membership of a value of every type in the containers.
	register_evaluator<OperatorEvaluatorInContainer<N, Array, VariantOps::InContainer>>(Variant::OP_IN, T, Variant::ARRAY);
	register_evaluator<OperatorEvaluatorInContainer<N, Dictionary, VariantOps::InContainer>>(Variant::OP_IN, T, Variant::DICTIONARY);

	// NOT of every type.
	if constexpr (T == Variant::NIL) {
		register_evaluator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT, T, T);
	} else {
		reg_unary<VariantOps::Not, bool, N>(Variant::OP_NOT);
	}
}

template <int... I>
void register_all_types(std::integer_sequence<int, I...>) {
	(register_per_type<Variant::Type(I)>(), ...);
}

// AND, OR and XOR over the logical operand types.
template <typename A, typename B>
void register_logic_pair() {
	if constexpr (std::is_same_v<A, VariantOpNil> && std::is_same_v<B, VariantOpNil>) {
		register_evaluator<OperatorEvaluatorAlwaysFalse>(Variant::OP_OR, Variant::NIL, Variant::NIL);
	} else {
		reg<VariantOps::And, bool, A, B>(Variant::OP_AND);
		reg<VariantOps::Or, bool, A, B>(Variant::OP_OR);
		reg<VariantOps::Xor, bool, A, B>(Variant::OP_XOR);
	}
}

template <typename A>
void register_logic_left() {
	register_logic_pair<A, VariantOpNil>();
	register_logic_pair<A, bool>();
	register_logic_pair<A, int64_t>();
	register_logic_pair<A, double>();
	register_logic_pair<A, VariantOpObject>();
}

// Ordering of a type with itself; <= and >= optional (BOOL has neither).
template <typename T, bool WITH_EQUAL = true>
void register_ordering() {
	reg<VariantOps::Less, bool, T, T>(Variant::OP_LESS);
	reg<VariantOps::Greater, bool, T, T>(Variant::OP_GREATER);
	if constexpr (WITH_EQUAL) {
		reg<VariantOps::LessEqual, bool, T, T>(Variant::OP_LESS_EQUAL);
		reg<VariantOps::GreaterEqual, bool, T, T>(Variant::OP_GREATER_EQUAL);
	}
}

template <typename A, typename B>
void register_mixed_ordering() {
	reg<VariantOps::Less, bool, A, B>(Variant::OP_LESS);
	reg<VariantOps::Greater, bool, A, B>(Variant::OP_GREATER);
	reg<VariantOps::LessEqual, bool, A, B>(Variant::OP_LESS_EQUAL);
	reg<VariantOps::GreaterEqual, bool, A, B>(Variant::OP_GREATER_EQUAL);
}

// Addition and subtraction of a type with itself.
template <typename T>
void register_add_subtract() {
	reg<VariantOps::Add, T, T, T>(Variant::OP_ADD);
	reg<VariantOps::Subtract, T, T, T>(Variant::OP_SUBTRACT);
}

// Products with a number on either side, and the same-type product.
template <typename T, typename FLOAT_RESULT = T>
void register_scalar_multiply_both_sides() {
	reg<VariantOps::MultiplyScalar, T, T, int64_t>(Variant::OP_MULTIPLY);
	reg<VariantOps::MultiplyScalar, T, int64_t, T>(Variant::OP_MULTIPLY);
	reg<VariantOps::MultiplyScalar, FLOAT_RESULT, T, double>(Variant::OP_MULTIPLY);
	reg<VariantOps::MultiplyScalar, FLOAT_RESULT, double, T>(Variant::OP_MULTIPLY);
	reg<VariantOps::Multiply, T, T, T>(Variant::OP_MULTIPLY);
}

template <typename T>
void register_scalar_multiply_right() {
	reg<VariantOps::MultiplyScalar, T, T, int64_t>(Variant::OP_MULTIPLY);
	reg<VariantOps::MultiplyScalar, T, T, double>(Variant::OP_MULTIPLY);
	reg<VariantOps::Multiply, T, T, T>(Variant::OP_MULTIPLY);
}

template <typename T>
void register_scalar_divide() {
	reg<VariantOps::DivideScalar, T, T, int64_t>(Variant::OP_DIVIDE);
	reg<VariantOps::DivideScalar, T, T, double>(Variant::OP_DIVIDE);
}

template <typename T>
void register_float_vector() {
	register_add_subtract<T>();
	register_scalar_multiply_both_sides<T>();
	register_scalar_divide<T>();
	reg<VariantOps::DivideSame, T, T, T>(Variant::OP_DIVIDE);
	reg_unary<VariantOps::Negate, T, T>(Variant::OP_NEGATE);
	reg_unary<VariantOps::Positive, T, T>(Variant::OP_POSITIVE);
	register_ordering<T>();
}

template <typename T>
void register_int_vector() {
	using F = typename VariantOpMath::FloatForm<T>::Type;
	register_add_subtract<T>();
	register_scalar_multiply_both_sides<T, F>();
	reg_checked<VariantOps::IntVectorDivide, T, T, int64_t>(Variant::OP_DIVIDE);
	reg_checked<VariantOps::IntVectorDivide, T, T, T>(Variant::OP_DIVIDE);
	reg_checked<VariantOps::IntVectorDivideFloat, F, T, double>(Variant::OP_DIVIDE);
	reg_checked<VariantOps::IntVectorModulo, T, T, int64_t>(Variant::OP_MODULE);
	reg_checked<VariantOps::IntVectorModulo, T, T, T>(Variant::OP_MODULE);
	reg_unary<VariantOps::Negate, T, T>(Variant::OP_NEGATE);
	reg_unary<VariantOps::Positive, T, T>(Variant::OP_POSITIVE);
	register_ordering<T>();
}

template <typename N, typename E>
void register_in_packed() {
	reg<VariantOps::InPacked, bool, N, Vector<E>>(Variant::OP_IN);
}

template <typename A, typename B>
void register_text_pair() {
	reg<VariantOps::Concat, String, A, B>(Variant::OP_ADD);
	reg<VariantOps::InText, bool, A, B>(Variant::OP_IN);
}

void register_numbers() {
	using namespace VariantOps;
	const Variant::Operator op_add = Variant::OP_ADD;
	const Variant::Operator op_sub = Variant::OP_SUBTRACT;
	const Variant::Operator op_mul = Variant::OP_MULTIPLY;
	const Variant::Operator op_div = Variant::OP_DIVIDE;

	reg<Add, int64_t, int64_t, int64_t>(op_add);
	reg<Subtract, int64_t, int64_t, int64_t>(op_sub);
	reg<Multiply, int64_t, int64_t, int64_t>(op_mul);
	reg_checked<IntDivide, int64_t, int64_t, int64_t>(op_div);
	reg_checked<IntModulo, int64_t, int64_t, int64_t>(Variant::OP_MODULE);
	reg<IntPower, int64_t, int64_t, int64_t>(Variant::OP_POWER);

	reg<AddFloat, double, int64_t, double>(op_add);
	reg<AddFloat, double, double, int64_t>(op_add);
	reg<AddFloat, double, double, double>(op_add);
	reg<SubtractFloat, double, int64_t, double>(op_sub);
	reg<SubtractFloat, double, double, int64_t>(op_sub);
	reg<SubtractFloat, double, double, double>(op_sub);
	reg<MultiplyFloat, double, int64_t, double>(op_mul);
	reg<MultiplyFloat, double, double, int64_t>(op_mul);
	reg<MultiplyFloat, double, double, double>(op_mul);
	reg<DivideFloat, double, int64_t, double>(op_div);
	reg<DivideFloat, double, double, int64_t>(op_div);
	reg<DivideFloat, double, double, double>(op_div);
	reg<Power, double, int64_t, double>(Variant::OP_POWER);
	reg<Power, double, double, int64_t>(Variant::OP_POWER);
	reg<Power, double, double, double>(Variant::OP_POWER);

	reg_checked<ShiftLeft, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_LEFT);
	reg_checked<ShiftRight, int64_t, int64_t, int64_t>(Variant::OP_SHIFT_RIGHT);
	reg<BitAnd, int64_t, int64_t, int64_t>(Variant::OP_BIT_AND);
	reg<BitOr, int64_t, int64_t, int64_t>(Variant::OP_BIT_OR);
	reg<BitXor, int64_t, int64_t, int64_t>(Variant::OP_BIT_XOR);
	reg_unary<BitNegate, int64_t, int64_t>(Variant::OP_BIT_NEGATE);

	reg_unary<Negate, int64_t, int64_t>(Variant::OP_NEGATE);
	reg_unary<Negate, double, double>(Variant::OP_NEGATE);
	reg_unary<Positive, int64_t, int64_t>(Variant::OP_POSITIVE);
	reg_unary<Positive, double, double>(Variant::OP_POSITIVE);

	register_ordering<int64_t>();
	register_ordering<double>();
	register_mixed_ordering<int64_t, double>();
	register_mixed_ordering<double, int64_t>();
	register_ordering<bool, false>();

	reg<Equal, bool, int64_t, double>(Variant::OP_EQUAL);
	reg<Equal, bool, double, int64_t>(Variant::OP_EQUAL);
	reg<NotEqual, bool, int64_t, double>(Variant::OP_NOT_EQUAL);
	reg<NotEqual, bool, double, int64_t>(Variant::OP_NOT_EQUAL);
}

void register_math_types() {
	using namespace VariantOps;
	const Variant::Operator op_mul = Variant::OP_MULTIPLY;

	register_float_vector<Vector2>();
	register_float_vector<Vector3>();
	register_float_vector<Vector4>();
	register_int_vector<Vector2i>();
	register_int_vector<Vector3i>();
	register_int_vector<Vector4i>();

	// Quaternion and Color: sums, products with numbers on either side,
	// division by numbers, negation.
	register_add_subtract<Quaternion>();
	register_scalar_multiply_both_sides<Quaternion>();
	register_scalar_divide<Quaternion>();
	reg_unary<Negate, Quaternion, Quaternion>(Variant::OP_NEGATE);
	reg_unary<Positive, Quaternion, Quaternion>(Variant::OP_POSITIVE);
	register_add_subtract<Color>();
	register_scalar_multiply_both_sides<Color>();
	register_scalar_divide<Color>();
	reg<DivideSame, Color, Color, Color>(Variant::OP_DIVIDE);
	reg_unary<Negate, Color, Color>(Variant::OP_NEGATE);
	reg_unary<Positive, Color, Color>(Variant::OP_POSITIVE);
	reg_unary<Negate, Plane, Plane>(Variant::OP_NEGATE);
	reg_unary<Positive, Plane, Plane>(Variant::OP_POSITIVE);

	// Matrices: scaled by a number on the right only.
	register_scalar_multiply_right<Transform2D>();
	register_scalar_multiply_right<Basis>();
	register_scalar_multiply_right<Transform3D>();
	register_scalar_divide<Transform2D>();
	register_scalar_divide<Basis>();
	register_scalar_divide<Transform3D>();
	reg<Multiply, Projection, Projection, Projection>(op_mul);

	// Transforms applied to values (on the left) and their transposed
	// application (transform on the right).
	reg<Xform, Vector2, Transform2D, Vector2>(op_mul);
	reg<Xform, Rect2, Transform2D, Rect2>(op_mul);
	reg<Xform, PackedVector2Array, Transform2D, PackedVector2Array>(op_mul);
	reg<XformInv, Vector2, Vector2, Transform2D>(op_mul);
	reg<XformInv, Rect2, Rect2, Transform2D>(op_mul);
	reg<XformInv, PackedVector2Array, PackedVector2Array, Transform2D>(op_mul);

	reg<Xform, Vector3, Transform3D, Vector3>(op_mul);
	reg<Xform, Plane, Transform3D, Plane>(op_mul);
	reg<Xform, ::AABB, Transform3D, ::AABB>(op_mul);
	reg<Xform, PackedVector3Array, Transform3D, PackedVector3Array>(op_mul);
	reg<XformInv, Vector3, Vector3, Transform3D>(op_mul);
	reg<XformInv, Plane, Plane, Transform3D>(op_mul);
	reg<XformInv, ::AABB, ::AABB, Transform3D>(op_mul);
	reg<XformInv, PackedVector3Array, PackedVector3Array, Transform3D>(op_mul);

	reg<Xform, Vector3, Basis, Vector3>(op_mul);
	reg<XformInv, Vector3, Vector3, Basis>(op_mul);
	reg<Xform, Vector3, Quaternion, Vector3>(op_mul);
	reg<XformInv, Vector3, Vector3, Quaternion>(op_mul);
	reg<Xform, Vector4, Projection, Vector4>(op_mul);
	reg<XformInv, Vector4, Vector4, Projection>(op_mul);
}

// A name in an object: whether the object answers a property read of it.
template <typename N>
class OperatorEvaluatorInObject {
	static bool has_property(const Object *p_object, const N &p_name) {
		bool valid = false;
		p_object->get(StringName(p_name), &valid);
		return valid;
	}

public:
	static constexpr Variant::Type RETURN_TYPE = Variant::BOOL;

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		const Object *object = p_right.get_validated_object();
		if (object == nullptr) {
			r_ret = Variant(String("Invalid base object for 'in'"));
			r_valid = false;
			return;
		}
		r_ret = Variant(has_property(object, *VariantOpAccess::get<N>(&p_left)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *object = p_right->get_validated_object();
		if (object == nullptr) {
			*VariantOpAccess::get<bool>(r_ret) = false;
			_err_print_error("validated_evaluate", "core/variant/variant_op.h", std::is_same_v<N, String> ? 1238 : 1275, "Method/function failed.", "Invalid base object for 'in'.");
			return;
		}
		*VariantOpAccess::get<bool>(r_ret) = has_property(object, *VariantOpAccess::get<N>(p_left));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Object *object = VariantOpOperand<VariantOpObject>::from_ptr(p_right);
		*static_cast<bool *>(r_ret) = object != nullptr && has_property(object, *static_cast<const N *>(p_left));
	}
};

void register_text_and_containers() {
	register_text_pair<String, String>();
	register_text_pair<String, StringName>();
	register_text_pair<StringName, String>();
	register_text_pair<StringName, StringName>();
	reg<VariantOps::InText, bool, String, PackedStringArray>(Variant::OP_IN);
	reg<VariantOps::InText, bool, StringName, PackedStringArray>(Variant::OP_IN);
	register_evaluator<OperatorEvaluatorInObject<String>>(Variant::OP_IN, Variant::STRING, Variant::OBJECT);
	register_evaluator<OperatorEvaluatorInObject<StringName>>(Variant::OP_IN, Variant::STRING_NAME, Variant::OBJECT);

	reg<VariantOps::Equal, bool, String, StringName>(Variant::OP_EQUAL);
	reg<VariantOps::Equal, bool, StringName, String>(Variant::OP_EQUAL);
	reg<VariantOps::NotEqual, bool, String, StringName>(Variant::OP_NOT_EQUAL);
	reg<VariantOps::NotEqual, bool, StringName, String>(Variant::OP_NOT_EQUAL);

	register_ordering<String>();
	register_ordering<StringName>();
	register_ordering<::RID>();
	register_ordering<Array>();
	reg<VariantOps::ArrayConcat, Array, Array, Array>(Variant::OP_ADD);

	reg_packed_concat<uint8_t>();
	reg_packed_concat<int32_t>();
	reg_packed_concat<int64_t>();
	reg_packed_concat<float>();
	reg_packed_concat<double>();
	reg_packed_concat<String>();
	reg_packed_concat<Vector2>();
	reg_packed_concat<Vector3>();
	reg_packed_concat<Color>();
	reg_packed_concat<Vector4>();

	register_in_packed<int64_t, uint8_t>();
	register_in_packed<int64_t, int32_t>();
	register_in_packed<int64_t, int64_t>();
	register_in_packed<int64_t, float>();
	register_in_packed<int64_t, double>();
	register_in_packed<double, uint8_t>();
	register_in_packed<double, int32_t>();
	register_in_packed<double, int64_t>();
	register_in_packed<double, float>();
	register_in_packed<double, double>();
	register_in_packed<Vector2, Vector2>();
	register_in_packed<Vector3, Vector3>();
	register_in_packed<Vector4, Vector4>();
	register_in_packed<Color, Color>();
}

} // namespace

void Variant::register_operator_table() {
	memset(static_cast<void *>(operator_return_type_table), 0, sizeof(operator_return_type_table));
	memset(static_cast<void *>(operator_evaluator_table), 0, sizeof(operator_evaluator_table));
	memset(static_cast<void *>(validated_operator_evaluator_table), 0, sizeof(validated_operator_evaluator_table));
	memset(static_cast<void *>(ptr_operator_evaluator_table), 0, sizeof(ptr_operator_evaluator_table));

	register_all_types(std::make_integer_sequence<int, VARIANT_MAX>());
	register_logic_left<VariantOpNil>();
	register_logic_left<bool>();
	register_logic_left<int64_t>();
	register_logic_left<double>();
	register_logic_left<VariantOpObject>();
	register_numbers();
	register_math_types();
	register_text_and_containers();
}

void Variant::unregister_operator_table() {
	// The table stays as it is until exit.
}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
	const Variant::Type type_a = p_a.get_type();
	const Variant::Type type_b = p_b.get_type();
	ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

	const OperatorEvaluatorFunction evaluator = operator_evaluator_table[p_op][type_a][type_b];
	if (evaluator == nullptr) {
		r_valid = false;
		r_ret = Variant();
		return;
	}
	evaluator(p_a, p_b, r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return operator_return_type_table[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_evaluator_table[p_operator][p_type_a][p_type_b];
}

Variant::PtrOperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
	ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_evaluator_table[p_operator][p_type_a][p_type_b];
}

static const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

String Variant::get_operator_name(Operator p_op) {
	ERR_FAIL_INDEX_V(p_op, OP_MAX, "");
	return operator_names[p_op];
}

bool Variant::booleanize() const {
	return !is_zero();
}

bool Variant::in(const Variant &p_index, bool *r_valid) const {
	bool valid = false;
	Variant ret;
	evaluate(OP_IN, p_index, *this, ret, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	if (!valid) {
		return false;
	}
	ERR_FAIL_COND_V(ret.type != BOOL, false);
	return ret._data._bool;
}
