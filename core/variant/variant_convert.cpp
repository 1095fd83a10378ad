#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/io/ip_address.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"

#include <cstring>

// Convertibility.

namespace {

struct SourceList {
	const Variant::Type *types = nullptr;
	int count = 0;
};

template <size_t N>
constexpr SourceList _sources(const Variant::Type (&p_types)[N]) {
	return SourceList{ p_types, int(N) };
}

constexpr Variant::Type from_numbers_and_text_to_bool[] = { Variant::INT, Variant::FLOAT, Variant::STRING };
constexpr Variant::Type from_numbers_and_text_to_int[] = { Variant::BOOL, Variant::FLOAT, Variant::STRING };
constexpr Variant::Type from_numbers_and_text_to_float[] = { Variant::BOOL, Variant::INT, Variant::STRING };
constexpr Variant::Type from_numbers_to_bool[] = { Variant::INT, Variant::FLOAT };
constexpr Variant::Type from_numbers_to_int[] = { Variant::BOOL, Variant::FLOAT };
constexpr Variant::Type from_numbers_to_float[] = { Variant::BOOL, Variant::INT };
constexpr Variant::Type from_names_to_string[] = { Variant::NODE_PATH, Variant::STRING_NAME };
constexpr Variant::Type from_vector2i[] = { Variant::VECTOR2I };
constexpr Variant::Type from_vector2[] = { Variant::VECTOR2 };
constexpr Variant::Type from_rect2i[] = { Variant::RECT2I };
constexpr Variant::Type from_rect2[] = { Variant::RECT2 };
constexpr Variant::Type from_vector3i[] = { Variant::VECTOR3I };
constexpr Variant::Type from_vector3[] = { Variant::VECTOR3 };
constexpr Variant::Type from_vector4i[] = { Variant::VECTOR4I };
constexpr Variant::Type from_vector4[] = { Variant::VECTOR4 };
constexpr Variant::Type from_transform3d[] = { Variant::TRANSFORM3D };
constexpr Variant::Type from_basis[] = { Variant::BASIS };
constexpr Variant::Type from_quaternion[] = { Variant::QUATERNION };
constexpr Variant::Type to_transform3d[] = { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION };
constexpr Variant::Type to_color[] = { Variant::STRING, Variant::INT };
constexpr Variant::Type from_string[] = { Variant::STRING };
constexpr Variant::Type from_object[] = { Variant::OBJECT };
constexpr Variant::Type from_nil[] = { Variant::NIL };
constexpr Variant::Type from_packed_arrays[] = {
	Variant::PACKED_BYTE_ARRAY,
	Variant::PACKED_INT32_ARRAY,
	Variant::PACKED_INT64_ARRAY,
	Variant::PACKED_FLOAT32_ARRAY,
	Variant::PACKED_FLOAT64_ARRAY,
	Variant::PACKED_STRING_ARRAY,
	Variant::PACKED_VECTOR2_ARRAY,
	Variant::PACKED_VECTOR3_ARRAY,
	Variant::PACKED_COLOR_ARRAY,
	Variant::PACKED_VECTOR4_ARRAY,
};
constexpr Variant::Type from_array[] = { Variant::ARRAY };

// The source types a target accepts besides itself; the two predicates differ
// only for the numbers and the text.
SourceList _accepted_sources(Variant::Type p_to, bool p_strict) {
	switch (p_to) {
		case Variant::BOOL:
			return p_strict ? _sources(from_numbers_to_bool) : _sources(from_numbers_and_text_to_bool);
		case Variant::INT:
			return p_strict ? _sources(from_numbers_to_int) : _sources(from_numbers_and_text_to_int);
		case Variant::FLOAT:
			return p_strict ? _sources(from_numbers_to_float) : _sources(from_numbers_and_text_to_float);
		case Variant::STRING:
			// The lenient predicate answers for STRING before it gets here.
			return _sources(from_names_to_string);
		case Variant::VECTOR2:
			return _sources(from_vector2i);
		case Variant::VECTOR2I:
			return _sources(from_vector2);
		case Variant::RECT2:
			return _sources(from_rect2i);
		case Variant::RECT2I:
			return _sources(from_rect2);
		case Variant::VECTOR3:
			return _sources(from_vector3i);
		case Variant::VECTOR3I:
			return _sources(from_vector3);
		case Variant::TRANSFORM2D:
			return _sources(from_transform3d);
		case Variant::VECTOR4:
			return _sources(from_vector4i);
		case Variant::VECTOR4I:
			return _sources(from_vector4);
		case Variant::QUATERNION:
			return _sources(from_basis);
		case Variant::BASIS:
			return _sources(from_quaternion);
		case Variant::TRANSFORM3D:
			return _sources(to_transform3d);
		case Variant::PROJECTION:
			return _sources(from_transform3d);
		case Variant::COLOR:
			return _sources(to_color);
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return _sources(from_string);
		case Variant::RID:
			return _sources(from_object);
		case Variant::OBJECT:
			return _sources(from_nil);
		case Variant::ARRAY:
			return _sources(from_packed_arrays);
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return _sources(from_array);
		default:
			return SourceList();
	}
}

bool _can_convert(Variant::Type p_from, Variant::Type p_to, bool p_strict) {
	if (p_to == Variant::NIL || p_from == p_to) {
		return true;
	}
	if (p_from == Variant::NIL) {
		return p_to == Variant::OBJECT;
	}
	if (p_to < Variant::NIL || p_to >= Variant::VARIANT_MAX) {
		return false;
	}
	if (!p_strict && p_to == Variant::STRING) {
		return p_from != Variant::OBJECT;
	}
	const SourceList list = _accepted_sources(p_to, p_strict);
	for (int i = 0; i < list.count; i++) {
		if (list.types[i] == p_from) {
			return true;
		}
	}
	return false;
}

// Float to integer truncation toward zero. A value the intermediate integer
// cannot hold (NaN included) gives its lowest value, as the truncating
// conversions of the math types do.
int64_t _truncate_to_int64(double p_value) {
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return INT64_MIN;
	}
	return int64_t(p_value);
}

int32_t _truncate_to_int32(double p_value) {
	if (!(p_value > -2147483649.0 && p_value < 2147483648.0)) {
		return INT32_MIN;
	}
	return int32_t(p_value);
}

} // namespace

bool Variant::can_convert(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _can_convert(p_type_from, p_type_to, false);
}

bool Variant::can_convert_strict(Variant::Type p_type_from, Variant::Type p_type_to) {
	return _can_convert(p_type_from, p_type_to, true);
}

namespace {

// A packed record is always set for a packed value; an empty list stands in
// should one ever be missing.
template <typename T>
const Vector<T> &_packed_of(const Variant::PackedArrayRefBase *p_record) {
	static const Vector<T> empty;
	return p_record ? Variant::PackedArrayRef<T>::get_array(p_record) : empty;
}

} // namespace

// Integers. Every width reads the source as a signed 64-bit value (floats go
// through the intermediate integer of the width) and keeps the low bits.

Variant::operator int64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return _data._int;
		case FLOAT:
			return _truncate_to_int64(_data._float);
		case STRING:
			return _as<String>()->to_int();
		default:
			return 0;
	}
}

Variant::operator int32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return int32_t(_data._int);
		case FLOAT:
			return _truncate_to_int32(_data._float);
		case STRING:
			return int32_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator int16_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return int16_t(_data._int);
		case FLOAT:
			return int16_t(_truncate_to_int32(_data._float));
		case STRING:
			return int16_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator int8_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return int8_t(_data._int);
		case FLOAT:
			return int8_t(_truncate_to_int32(_data._float));
		case STRING:
			return int8_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator uint64_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint64_t(_data._int);
		case FLOAT: {
			// Values from 2^63 up do not fit the signed intermediate: shift them
			// down by 2^63 and put the top bit back afterwards.
			constexpr double two_pow_63 = 9223372036854775808.0;
			if (_data._float < two_pow_63) {
				return uint64_t(_truncate_to_int64(_data._float));
			}
			return uint64_t(_truncate_to_int64(_data._float - two_pow_63)) | (uint64_t(1) << 63);
		}
		case STRING:
			return uint64_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator uint32_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint32_t(_data._int);
		case FLOAT:
			return uint32_t(_truncate_to_int64(_data._float));
		case STRING:
			return uint32_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator uint16_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint16_t(_data._int);
		case FLOAT:
			return uint16_t(_truncate_to_int32(_data._float));
		case STRING:
			return uint16_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator uint8_t() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return uint8_t(_data._int);
		case FLOAT:
			return uint8_t(_truncate_to_int32(_data._float));
		case STRING:
			return uint8_t(_as<String>()->to_int());
		default:
			return 0;
	}
}

Variant::operator ObjectID() const {
	switch (type) {
		case INT:
			return ObjectID(_data._int);
		case OBJECT:
			return _get_obj().id;
		default:
			return ObjectID();
	}
}

Variant::operator double() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0 : 0.0;
		case INT:
			return double(_data._int);
		case FLOAT:
			return _data._float;
		case STRING:
			return _as<String>()->to_float();
		default:
			return 0.0;
	}
}

Variant::operator float() const {
	switch (type) {
		case BOOL:
			return _data._bool ? 1.0f : 0.0f;
		case INT:
			// Straight from the integer: a detour through double could round twice.
			return float(_data._int);
		case FLOAT:
			return float(_data._float);
		case STRING:
			return float(_as<String>()->to_float());
		default:
			return 0.0f;
	}
}

// Names, paths.

Variant::operator StringName() const {
	switch (type) {
		case STRING_NAME:
			return *_as<StringName>();
		case STRING:
			return StringName(*_as<String>(), false);
		default:
			return StringName();
	}
}

Variant::operator NodePath() const {
	switch (type) {
		case NODE_PATH:
			return *_as<NodePath>();
		case STRING:
			return NodePath(*_as<String>());
		default:
			return NodePath();
	}
}

// Vectors. Integer sources reach the float types through a float per
// component; float sources reach the integer types through the math types'
// truncation, which also covers out-of-range components.

Variant::operator Vector2() const {
	switch (type) {
		case VECTOR2:
			return *_as<Vector2>();
		case VECTOR2I:
			return Vector2(*_as<Vector2i>());
		case VECTOR3: {
			const Vector3 &v = *_as<Vector3>();
			return Vector2(v.x, v.y);
		}
		case VECTOR3I: {
			const Vector3i &v = *_as<Vector3i>();
			return Vector2(float(v.x), float(v.y));
		}
		case VECTOR4: {
			const Vector4 &v = *_as<Vector4>();
			return Vector2(v.x, v.y);
		}
		case VECTOR4I: {
			const Vector4i &v = *_as<Vector4i>();
			return Vector2(float(v.x), float(v.y));
		}
		default:
			return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
		case VECTOR2I:
			return *_as<Vector2i>();
		case VECTOR2:
			return Vector2i(*_as<Vector2>());
		case VECTOR3: {
			const Vector3 &v = *_as<Vector3>();
			return Vector2i(Vector2(v.x, v.y));
		}
		case VECTOR3I: {
			// Through floats, so magnitudes above 2^24 lose their low bits.
			const Vector3i &v = *_as<Vector3i>();
			return Vector2i(Vector2(float(v.x), float(v.y)));
		}
		case VECTOR4: {
			const Vector4 &v = *_as<Vector4>();
			return Vector2i(Vector2(v.x, v.y));
		}
		case VECTOR4I: {
			const Vector4i &v = *_as<Vector4i>();
			return Vector2i(Vector2(float(v.x), float(v.y)));
		}
		default:
			return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
		case VECTOR3:
			return *_as<Vector3>();
		case VECTOR3I:
			return Vector3(*_as<Vector3i>());
		case VECTOR2: {
			const Vector2 &v = *_as<Vector2>();
			return Vector3(v.x, v.y, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *_as<Vector2i>();
			return Vector3(float(v.x), float(v.y), 0.0f);
		}
		case VECTOR4: {
			const Vector4 &v = *_as<Vector4>();
			return Vector3(v.x, v.y, v.z);
		}
		case VECTOR4I: {
			const Vector4i &v = *_as<Vector4i>();
			return Vector3(float(v.x), float(v.y), float(v.z));
		}
		default:
			return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
		case VECTOR3I:
			return *_as<Vector3i>();
		case VECTOR3:
			return Vector3i(*_as<Vector3>());
		case VECTOR2: {
			const Vector2i v = Vector2i(*_as<Vector2>());
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_as<Vector2i>();
			return Vector3i(v.x, v.y, 0);
		}
		case VECTOR4: {
			const Vector4 &v = *_as<Vector4>();
			return Vector3i(Vector3(v.x, v.y, v.z));
		}
		case VECTOR4I: {
			const Vector4i &v = *_as<Vector4i>();
			return Vector3i(v.x, v.y, v.z);
		}
		default:
			return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
		case VECTOR4:
			return *_as<Vector4>();
		case VECTOR4I:
			return Vector4(*_as<Vector4i>());
		case VECTOR2: {
			const Vector2 &v = *_as<Vector2>();
			return Vector4(v.x, v.y, 0.0f, 0.0f);
		}
		case VECTOR2I: {
			const Vector2i &v = *_as<Vector2i>();
			return Vector4(float(v.x), float(v.y), 0.0f, 0.0f);
		}
		case VECTOR3: {
			const Vector3 &v = *_as<Vector3>();
			return Vector4(v.x, v.y, v.z, 0.0f);
		}
		case VECTOR3I: {
			const Vector3i &v = *_as<Vector3i>();
			return Vector4(float(v.x), float(v.y), float(v.z), 0.0f);
		}
		default:
			return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
		case VECTOR4I:
			return *_as<Vector4i>();
		case VECTOR4:
			return Vector4i(*_as<Vector4>());
		case VECTOR2: {
			const Vector2i v = Vector2i(*_as<Vector2>());
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR2I: {
			const Vector2i &v = *_as<Vector2i>();
			return Vector4i(v.x, v.y, 0, 0);
		}
		case VECTOR3: {
			const Vector3i v = Vector3i(*_as<Vector3>());
			return Vector4i(v.x, v.y, v.z, 0);
		}
		case VECTOR3I: {
			const Vector3i &v = *_as<Vector3i>();
			return Vector4i(v.x, v.y, v.z, 0);
		}
		default:
			return Vector4i();
	}
}

// Rectangles and other math types.

Variant::operator Rect2() const {
	switch (type) {
		case RECT2:
			return *_as<Rect2>();
		case RECT2I:
			return Rect2(*_as<Rect2i>());
		default:
			return Rect2();
	}
}

Variant::operator Rect2i() const {
	switch (type) {
		case RECT2I:
			return *_as<Rect2i>();
		case RECT2:
			return Rect2i(*_as<Rect2>());
		default:
			return Rect2i();
	}
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return *_as<Plane>();
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *_data._aabb;
	}
	return ::AABB();
}

Variant::operator Basis() const {
	switch (type) {
		case BASIS:
			return *_data._basis;
		case TRANSFORM3D:
			return _data._transform3d->basis;
		case QUATERNION:
			return Basis(*_as<Quaternion>());
		default:
			return Basis();
	}
}

Variant::operator Quaternion() const {
	switch (type) {
		case QUATERNION:
			return *_as<Quaternion>();
		case BASIS:
			return _data._basis->get_quaternion();
		case TRANSFORM3D:
			return _data._transform3d->basis.get_quaternion();
		default:
			return Quaternion();
	}
}

Variant::operator Transform2D() const {
	switch (type) {
		case TRANSFORM2D:
			return *_data._transform2d;
		case TRANSFORM3D: {
			// The upper-left 2x2 of the basis and the origin's x and y: the
			// inverse of the 2D-to-3D conversion below.
			const Transform3D &t = *_data._transform3d;
			return Transform2D(t.basis.rows[0][0], t.basis.rows[1][0], t.basis.rows[0][1], t.basis.rows[1][1], t.origin.x, t.origin.y);
		}
		default:
			return Transform2D();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
		case TRANSFORM3D:
			return *_data._transform3d;
		case TRANSFORM2D: {
			const Transform2D &t = *_data._transform2d;
			const Basis basis(t.columns[0].x, t.columns[1].x, 0.0f, t.columns[0].y, t.columns[1].y, 0.0f, 0.0f, 0.0f, 1.0f);
			return Transform3D(basis, Vector3(t.columns[2].x, t.columns[2].y, 0.0f));
		}
		case BASIS:
			return Transform3D(*_data._basis, Vector3());
		case QUATERNION:
			return Transform3D(Basis(*_as<Quaternion>()), Vector3());
		case PROJECTION:
			return Transform3D(*_data._projection);
		default:
			return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
		case PROJECTION:
			return *_data._projection;
		case TRANSFORM3D:
			return Projection(*_data._transform3d);
		case TRANSFORM2D:
		case BASIS:
		case QUATERNION:
			return Projection(operator Transform3D());
		default:
			return Projection();
	}
}

Variant::operator Color() const {
	switch (type) {
		case COLOR:
			return *_as<Color>();
		case STRING: {
			const String &text = *_as<String>();
			if (Color::html_is_valid(text)) {
				return Color::html(text);
			}
			return Color::named(text);
		}
		case INT:
			return Color::hex(uint32_t(_data._int));
		default:
			return Color(0.0f, 0.0f, 0.0f, 1.0f);
	}
}

// RID.

Variant::operator ::RID() const {
	if (type == RID) {
		return *_as<::RID>();
	}
	if (type != OBJECT || _get_obj().pointer == nullptr) {
		return ::RID();
	}
	ERR_FAIL_NULL_V_MSG(ObjectDB::get_instance(_get_obj().id), ::RID(), "Invalid pointer (object was freed).");
	// Objects answer through their "get_rid" method, called by name; until
	// calls by name exist no object has one.
	return ::RID();
}

// Shared containers and callables.

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return *_as<Dictionary>();
	}
	return Dictionary();
}

// Arrays and packed arrays. A value of the requested type shares what it
// holds; any other array kind is converted element by element into a new
// array, each element passing through the conversion to the target's element
// type. Values that hold no array give an empty result.

namespace {

template <typename T>
struct ArrayElement;

template <typename E>
struct ArrayElement<Vector<E>> {
	using Type = E;
};

template <>
struct ArrayElement<Array> {
	using Type = Variant;
};

// One source element as the value it converts from.
template <typename E>
Variant _element_value(const E &p_element) {
	return Variant(p_element);
}

template <typename T, typename S>
T convert_array_elements(const S &p_source) {
	T result;
	const int64_t size = p_source.size();
	if (size == 0) {
		return result;
	}
	// Sized once, before the first element is written.
	result.resize(size);
	for (int64_t i = 0; i < size; i++) {
		const Variant element = _element_value(p_source[i]);
		if constexpr (std::is_same_v<T, Array>) {
			result.set(i, element);
		} else {
			result.set(i, element.operator typename ArrayElement<T>::Type());
		}
	}
	return result;
}

template <typename T>
T convert_variant_array(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::ARRAY:
			return convert_array_elements<T>(p_value.operator Array());
		case Variant::PACKED_BYTE_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return convert_array_elements<T>(p_value.operator PackedVector4Array());
		default:
			return T();
	}
}

} // namespace

Variant::operator Array() const {
	if (type == ARRAY) {
		return *_as<Array>();
	}
	return convert_variant_array<Array>(*this);
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return *_as<Callable>();
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return *_as<Signal>();
	}
	return Signal();
}

Variant::operator PackedByteArray() const {
	if (type == PACKED_BYTE_ARRAY) {
		return _packed_of<uint8_t>(_data.packed_array);
	}
	return convert_variant_array<PackedByteArray>(*this);
}

Variant::operator PackedInt32Array() const {
	if (type == PACKED_INT32_ARRAY) {
		return _packed_of<int32_t>(_data.packed_array);
	}
	return convert_variant_array<PackedInt32Array>(*this);
}

Variant::operator PackedInt64Array() const {
	if (type == PACKED_INT64_ARRAY) {
		return _packed_of<int64_t>(_data.packed_array);
	}
	return convert_variant_array<PackedInt64Array>(*this);
}

Variant::operator PackedFloat32Array() const {
	if (type == PACKED_FLOAT32_ARRAY) {
		return _packed_of<float>(_data.packed_array);
	}
	return convert_variant_array<PackedFloat32Array>(*this);
}

Variant::operator PackedFloat64Array() const {
	if (type == PACKED_FLOAT64_ARRAY) {
		return _packed_of<double>(_data.packed_array);
	}
	return convert_variant_array<PackedFloat64Array>(*this);
}

Variant::operator PackedStringArray() const {
	if (type == PACKED_STRING_ARRAY) {
		return _packed_of<String>(_data.packed_array);
	}
	return convert_variant_array<PackedStringArray>(*this);
}

Variant::operator PackedVector2Array() const {
	if (type == PACKED_VECTOR2_ARRAY) {
		return _packed_of<Vector2>(_data.packed_array);
	}
	return convert_variant_array<PackedVector2Array>(*this);
}

Variant::operator PackedVector3Array() const {
	if (type == PACKED_VECTOR3_ARRAY) {
		return _packed_of<Vector3>(_data.packed_array);
	}
	return convert_variant_array<PackedVector3Array>(*this);
}

Variant::operator PackedColorArray() const {
	if (type == PACKED_COLOR_ARRAY) {
		return _packed_of<Color>(_data.packed_array);
	}
	return convert_variant_array<PackedColorArray>(*this);
}

Variant::operator PackedVector4Array() const {
	if (type == PACKED_VECTOR4_ARRAY) {
		return _packed_of<Vector4>(_data.packed_array);
	}
	return convert_variant_array<PackedVector4Array>(*this);
}

// Native lists.

Variant::operator Vector<StringName>() const {
	const PackedStringArray texts = operator PackedStringArray();
	Vector<StringName> names;
	const int64_t size = texts.size();
	if (size == 0) {
		return names;
	}
	names.resize(size);
	StringName *w = names.ptrw();
	const String *r = texts.ptr();
	for (int64_t i = 0; i < size; i++) {
		w[i] = StringName(r[i]);
	}
	return names;
}

Variant::operator Vector<Face3>() const {
	const PackedVector3Array vertices = operator PackedVector3Array();
	Vector<Face3> faces;
	// One or two trailing vertices make no face.
	const int64_t face_count = vertices.size() / 3;
	if (face_count == 0) {
		return faces;
	}
	faces.resize(face_count);
	Face3 *w = faces.ptrw();
	const Vector3 *r = vertices.ptr();
	for (int64_t i = 0; i < face_count; i++) {
		w[i] = Face3(r[i * 3 + 0], r[i * 3 + 1], r[i * 3 + 2]);
	}
	return faces;
}

Variant::operator Vector<Variant>() const {
	const Array array = operator Array();
	Vector<Variant> list;
	const int size = array.size();
	if (size == 0) {
		return list;
	}
	list.resize(size);
	Variant *w = list.ptrw();
	for (int i = 0; i < size; i++) {
		w[i] = array[i];
	}
	return list;
}

Variant::operator Vector<Plane>() const {
	const Array array = operator Array();
	Vector<Plane> planes;
	const int size = array.size();
	if (size == 0) {
		return planes;
	}
	planes.resize(size);
	Plane *w = planes.ptrw();
	for (int i = 0; i < size; i++) {
		const Variant &element = array[i];
		w[i] = element.type == PLANE ? *element._as<Plane>() : Plane();
	}
	return planes;
}

Variant::operator Vector<::RID>() const {
	const Array array = operator Array();
	Vector<::RID> rids;
	const int size = array.size();
	if (size == 0) {
		return rids;
	}
	rids.resize(size);
	::RID *w = rids.ptrw();
	for (int i = 0; i < size; i++) {
		w[i] = array[i].operator ::RID();
	}
	return rids;
}

// Network address: four numbers give an IPv4 address, anything else is read
// as address text.
Variant::operator IPAddress() const {
	switch (type) {
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			const PackedInt32Array parts = operator PackedInt32Array();
			if (parts.size() == 4) {
				return IPAddress(uint32_t(parts[0]), uint32_t(parts[1]), uint32_t(parts[2]), uint32_t(parts[3]));
			}
		} break;
		default:
			break;
	}
	return IPAddress(operator String());
}

static Array _rid_list_to_array(const Vector<::RID> &p_array) {
	Array array;
	const int size = int(p_array.size());
	if (size == 0) {
		return array;
	}
	array.resize(size);
	for (int i = 0; i < size; i++) {
		array[i] = Variant(p_array[i]);
	}
	return array;
}

Variant::Variant(const Vector<::RID> &p_array) :
		Variant(_rid_list_to_array(p_array)) {
}

// Zero values.

bool Variant::is_zero() const {
	switch (type) {
		case NIL:
			return true;
		case BOOL:
			return !_data._bool;
		case INT:
			return _data._int == 0;
		case FLOAT:
			return _data._float == 0.0;
		case STRING:
			return _as<String>()->is_empty();
		// Float components compare with ==, so a NaN component is never zero.
		case VECTOR2:
			return *_as<Vector2>() == Vector2();
		case VECTOR2I:
			return *_as<Vector2i>() == Vector2i();
		case RECT2:
			return *_as<Rect2>() == Rect2();
		case RECT2I:
			return *_as<Rect2i>() == Rect2i();
		case VECTOR3:
			return *_as<Vector3>() == Vector3();
		case VECTOR3I:
			return *_as<Vector3i>() == Vector3i();
		case VECTOR4:
			return *_as<Vector4>() == Vector4();
		case VECTOR4I:
			return *_as<Vector4i>() == Vector4i();
		case PLANE: {
			const Plane &p = *_as<Plane>();
			return p.normal == Vector3() && p.d == 0.0f;
		}
		case AABB:
			return *_data._aabb == ::AABB();
		case QUATERNION: {
			const Quaternion &q = *_as<Quaternion>();
			return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f;
		}
		case COLOR: {
			const Color &c = *_as<Color>();
			return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 1.0f;
		}
		case TRANSFORM2D:
			return *_data._transform2d == Transform2D();
		case BASIS:
			return *_data._basis == Basis();
		case TRANSFORM3D:
			return _data._transform3d->basis == Basis() && _data._transform3d->origin == Vector3();
		case PROJECTION:
			return *_data._projection == Projection();
		case STRING_NAME:
			return *_as<StringName>() == StringName();
		case NODE_PATH:
			return _as<NodePath>()->is_empty();
		case RID:
			return _as<::RID>()->get_id() == 0;
		case OBJECT:
			// A freed object counts as no object.
			return get_validated_object() == nullptr;
		case CALLABLE: {
			// Both words of the callable: the method name and the object or custom target.
			uint64_t words[2];
			memcpy(words, _data._mem, sizeof(words));
			return words[0] == 0 && words[1] == 0;
		}
		case SIGNAL:
			return _as<Signal>()->is_null();
		case DICTIONARY:
			return _as<Dictionary>()->is_empty();
		case ARRAY:
			return _as<Array>()->is_empty();
		case PACKED_BYTE_ARRAY:
			return _packed_of<uint8_t>(_data.packed_array).is_empty();
		case PACKED_INT32_ARRAY:
			return _packed_of<int32_t>(_data.packed_array).is_empty();
		case PACKED_INT64_ARRAY:
			return _packed_of<int64_t>(_data.packed_array).is_empty();
		case PACKED_FLOAT32_ARRAY:
			return _packed_of<float>(_data.packed_array).is_empty();
		case PACKED_FLOAT64_ARRAY:
			return _packed_of<double>(_data.packed_array).is_empty();
		case PACKED_STRING_ARRAY:
			return _packed_of<String>(_data.packed_array).is_empty();
		case PACKED_VECTOR2_ARRAY:
			return _packed_of<Vector2>(_data.packed_array).is_empty();
		case PACKED_VECTOR3_ARRAY:
			return _packed_of<Vector3>(_data.packed_array).is_empty();
		case PACKED_COLOR_ARRAY:
			return _packed_of<Color>(_data.packed_array).is_empty();
		case PACKED_VECTOR4_ARRAY:
			return _packed_of<Vector4>(_data.packed_array).is_empty();
		default:
			return false;
	}
}

void Variant::zero() {
	switch (type) {
		case NIL:
			break;
		case BOOL:
			_data._bool = false;
			break;
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case RECT2:
		case RECT2I:
		case VECTOR3:
		case VECTOR3I:
		case VECTOR4:
		case VECTOR4I:
		case PLANE:
			_zero_storage();
			break;
		case QUATERNION:
			*_as<Quaternion>() = Quaternion();
			break;
		case COLOR:
			*_as<Color>() = Color(0.0f, 0.0f, 0.0f, 1.0f);
			break;
		// The rest drop their value (other holders of a shared one keep it)
		// and take the type's default.
		case STRING:
			*this = Variant(String());
			break;
		case TRANSFORM2D:
			*this = Variant(Transform2D());
			break;
		case AABB:
			*this = Variant(::AABB());
			break;
		case BASIS:
			*this = Variant(Basis());
			break;
		case TRANSFORM3D:
			*this = Variant(Transform3D());
			break;
		case PROJECTION:
			*this = Variant(Projection());
			break;
		case STRING_NAME:
			*this = Variant(StringName());
			break;
		case NODE_PATH:
			*this = Variant(NodePath());
			break;
		case RID:
			*this = Variant(::RID());
			break;
		case OBJECT:
			*this = Variant(static_cast<const Object *>(nullptr));
			break;
		case CALLABLE:
			*this = Variant(Callable());
			break;
		case SIGNAL:
			*this = Variant(Signal());
			break;
		case DICTIONARY:
			*this = Variant(Dictionary());
			break;
		case ARRAY:
			*this = Variant(Array());
			break;
		case PACKED_BYTE_ARRAY:
			*this = Variant(PackedByteArray());
			break;
		case PACKED_INT32_ARRAY:
			*this = Variant(PackedInt32Array());
			break;
		case PACKED_INT64_ARRAY:
			*this = Variant(PackedInt64Array());
			break;
		case PACKED_FLOAT32_ARRAY:
			*this = Variant(PackedFloat32Array());
			break;
		case PACKED_FLOAT64_ARRAY:
			*this = Variant(PackedFloat64Array());
			break;
		case PACKED_STRING_ARRAY:
			*this = Variant(PackedStringArray());
			break;
		case PACKED_VECTOR2_ARRAY:
			*this = Variant(PackedVector2Array());
			break;
		case PACKED_VECTOR3_ARRAY:
			*this = Variant(PackedVector3Array());
			break;
		case PACKED_COLOR_ARRAY:
			*this = Variant(PackedColorArray());
			break;
		case PACKED_VECTOR4_ARRAY:
			*this = Variant(PackedVector4Array());
			break;
		default:
			break;
	}
}
