#include "core/variant/variant.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/templates/hashfuncs.h"


namespace {

// A packed record is always set for a packed value; an empty list stands in
// should one ever be missing.
template <typename T>
const Vector<T> &_packed_of(const Variant::PackedArrayRefBase *p_record) {
	static const Vector<T> empty;
	return p_record ? Variant::PackedArrayRef<T>::get_array(p_record) : empty;
}

// MurmurHash3 steps over float or 32-bit integer components, then the finaliser.
uint32_t _murmur_floats(const float *p_components, int p_count) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (int i = 0; i < p_count; i++) {
		h = hash_murmur3_one_float(p_components[i], h);
	}
	return hash_fmix32(h);
}

uint32_t _murmur_ints(const int32_t *p_components, int p_count) {
	uint32_t h = HASH_MURMUR3_SEED;
	for (int i = 0; i < p_count; i++) {
		h = hash_murmur3_one_32(uint32_t(p_components[i]), h);
	}
	return hash_fmix32(h);
}

// Lists of vectors and colours: every component of every element in one
// chain. The element types are plain runs of floats.
template <typename T>
uint32_t _hash_float_components(const Vector<T> &p_array) {
	static_assert(sizeof(T) % sizeof(float) == 0);
	constexpr int components = int(sizeof(T) / sizeof(float));
	uint32_t h = HASH_MURMUR3_SEED;
	const int64_t size = p_array.size();
	if (size == 0) {
		return h;
	}
	const float *r = reinterpret_cast<const float *>(p_array.ptr());
	for (int64_t i = 0; i < size * components; i++) {
		h = hash_murmur3_one_float(r[i], h);
	}
	return hash_fmix32(h);
}

bool _is_same(const Quaternion &p_a, const Quaternion &p_b) {
	return Math::is_same(p_a.x, p_b.x) && Math::is_same(p_a.y, p_b.y) && Math::is_same(p_a.z, p_b.z) && Math::is_same(p_a.w, p_b.w);
}

template <typename T>
bool _is_same_scalar_lists(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (!Math::is_same(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

template <typename T>
bool _is_same_lists(const Vector<T> &p_a, const Vector<T> &p_b) {
	const int64_t size = p_a.size();
	if (size != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < size; i++) {
		if (!a[i].is_same(b[i])) {
			return false;
		}
	}
	return true;
}

} // namespace

// Hash.

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	switch (type) {
		case NIL:
			return 0;
		case BOOL:
			return _data._bool ? 1 : 0;
		case INT:
			return hash_one_uint64(uint64_t(_data._int));
		case FLOAT:
			return hash_murmur3_one_double(_data._float);
		case STRING:
			return _as<String>()->hash();
		case VECTOR2:
			return _murmur_floats(&_as<Vector2>()->x, 2);
		case VECTOR2I:
			return _murmur_ints(&_as<Vector2i>()->x, 2);
		case RECT2: {
			const Rect2 &r = *_as<Rect2>();
			const float components[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			return _murmur_floats(components, 4);
		}
		case RECT2I: {
			const Rect2i &r = *_as<Rect2i>();
			const int32_t components[4] = { r.position.x, r.position.y, r.size.x, r.size.y };
			return _murmur_ints(components, 4);
		}
		case VECTOR3:
			return _murmur_floats(&_as<Vector3>()->x, 3);
		case VECTOR3I:
			return _murmur_ints(&_as<Vector3i>()->x, 3);
		case TRANSFORM2D: {
			const Transform2D &t = *_data._transform2d;
			const float components[6] = { t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y };
			return _murmur_floats(components, 6);
		}
		case VECTOR4:
			return _murmur_floats(&_as<Vector4>()->x, 4);
		case QUATERNION:
			return _murmur_floats(&_as<Quaternion>()->x, 4);
		case VECTOR4I:
			return _murmur_ints(&_as<Vector4i>()->x, 4);
		case PLANE: {
			const Plane &p = *_as<Plane>();
			const float components[4] = { p.normal.x, p.normal.y, p.normal.z, p.d };
			return _murmur_floats(components, 4);
		}
		case AABB: {
			const ::AABB &b = *_data._aabb;
			const float components[6] = { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z };
			return _murmur_floats(components, 6);
		}
		case BASIS:
		case TRANSFORM3D: {
			const Basis &b = type == BASIS ? *_data._basis : _data._transform3d->basis;
			float components[12];
			for (int row = 0; row < 3; row++) {
				for (int column = 0; column < 3; column++) {
					components[row * 3 + column] = b.rows[row][column];
				}
			}
			if (type == BASIS) {
				return _murmur_floats(components, 9);
			}
			const Vector3 &origin = _data._transform3d->origin;
			components[9] = origin.x;
			components[10] = origin.y;
			components[11] = origin.z;
			return _murmur_floats(components, 12);
		}
		case PROJECTION: {
			const Projection &p = *_data._projection;
			float components[16];
			for (int column = 0; column < 4; column++) {
				for (int i = 0; i < 4; i++) {
					components[column * 4 + i] = p.columns[column][i];
				}
			}
			return _murmur_floats(components, 16);
		}
		case COLOR: {
			const Color &c = *_as<Color>();
			const float components[4] = { c.r, c.g, c.b, c.a };
			return _murmur_floats(components, 4);
		}
		case STRING_NAME:
			// The text's hash, so a name and a string of one text hash alike.
			return _as<StringName>()->hash();
		case NODE_PATH:
			return _as<NodePath>()->hash();
		case RID:
			return hash_one_uint64(_as<::RID>()->get_id());
		case OBJECT:
			// The pointer, not the id: a value holding no object hashes as null.
			return hash_one_uint64(uint64_t(uintptr_t(_get_obj().pointer)));
		case CALLABLE:
			return _as<Callable>()->hash();
		case SIGNAL: {
			const Signal &s = *_as<Signal>();
			return hash_murmur3_one_64(uint64_t(s.get_object_id()), s.get_name().hash());
		}
		// The containers check the recursion count themselves.
		case DICTIONARY:
			return _as<Dictionary>()->recursive_hash(p_recursion_count);
		case ARRAY:
			return _as<Array>()->recursive_hash(p_recursion_count);
		case PACKED_BYTE_ARRAY: {
			const Vector<uint8_t> &a = _packed_of<uint8_t>(_data.packed_array);
			if (a.is_empty()) {
				return hash_murmur3_one_64(0);
			}
			return hash_murmur3_buffer(a.ptr(), int(a.size()));
		}
		case PACKED_INT32_ARRAY: {
			const Vector<int32_t> &a = _packed_of<int32_t>(_data.packed_array);
			if (a.is_empty()) {
				return hash_murmur3_one_64(0);
			}
			return hash_murmur3_buffer(a.ptr(), int(a.size() * int64_t(sizeof(int32_t))));
		}
		case PACKED_INT64_ARRAY: {
			const Vector<int64_t> &a = _packed_of<int64_t>(_data.packed_array);
			if (a.is_empty()) {
				return hash_murmur3_one_64(0);
			}
			return hash_murmur3_buffer(a.ptr(), int(a.size() * int64_t(sizeof(int64_t))));
		}
		case PACKED_FLOAT32_ARRAY: {
			const Vector<float> &a = _packed_of<float>(_data.packed_array);
			if (a.is_empty()) {
				return hash_murmur3_one_float(0.0f);
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const float value : a) {
				h = hash_murmur3_one_float(value, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_FLOAT64_ARRAY: {
			const Vector<double> &a = _packed_of<double>(_data.packed_array);
			if (a.is_empty()) {
				return hash_murmur3_one_double(0.0);
			}
			uint32_t h = HASH_MURMUR3_SEED;
			for (const double value : a) {
				h = hash_murmur3_one_double(value, h);
			}
			return hash_fmix32(h);
		}
		case PACKED_STRING_ARRAY: {
			const Vector<String> &a = _packed_of<String>(_data.packed_array);
			uint32_t h = HASH_MURMUR3_SEED;
			if (a.is_empty()) {
				return h;
			}
			for (const String &text : a) {
				h = hash_murmur3_one_32(text.hash(), h);
			}
			return hash_fmix32(h);
		}
		case PACKED_VECTOR2_ARRAY:
			return _hash_float_components(_packed_of<Vector2>(_data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return _hash_float_components(_packed_of<Vector3>(_data.packed_array));
		case PACKED_COLOR_ARRAY:
			return _hash_float_components(_packed_of<Color>(_data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return _hash_float_components(_packed_of<Vector4>(_data.packed_array));
		default:
			return 0;
	}
}

// Deep equality.

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case INT:
			return _data._int == p_variant._data._int;
		case FLOAT:
			return _data._float == p_variant._data._float || (p_semantic_comparison && Math::is_nan(_data._float) && Math::is_nan(p_variant._data._float));
		case STRING:
			return *_as<String>() == *p_variant._as<String>();
		case STRING_NAME:
			return *_as<StringName>() == *p_variant._as<StringName>();
		case VECTOR2I:
			return *_as<Vector2i>() == *p_variant._as<Vector2i>();
		case VECTOR3I:
			return *_as<Vector3i>() == *p_variant._as<Vector3i>();
		case VECTOR4I:
			return *_as<Vector4i>() == *p_variant._as<Vector4i>();
		case RECT2I:
			return *_as<Rect2i>() == *p_variant._as<Rect2i>();

		// Math types match NaN with NaN whatever the semantic flag says.
		case VECTOR2:
			return _as<Vector2>()->is_same(*p_variant._as<Vector2>());
		case VECTOR3:
			return _as<Vector3>()->is_same(*p_variant._as<Vector3>());
		case VECTOR4:
			return _as<Vector4>()->is_same(*p_variant._as<Vector4>());
		case RECT2:
			return _as<Rect2>()->is_same(*p_variant._as<Rect2>());
		case TRANSFORM2D:
			return _data._transform2d->is_same(*p_variant._data._transform2d);
		case PLANE:
			return _as<Plane>()->is_same(*p_variant._as<Plane>());
		case QUATERNION:
			return _is_same(*_as<Quaternion>(), *p_variant._as<Quaternion>());
		case AABB:
			return _data._aabb->is_same(*p_variant._data._aabb);
		case BASIS:
			return _data._basis->is_same(*p_variant._data._basis);
		case TRANSFORM3D:
			return _data._transform3d->is_same(*p_variant._data._transform3d);
		case PROJECTION:
			return _data._projection->is_same(*p_variant._data._projection);
		case COLOR:
			return _as<Color>()->is_same(*p_variant._as<Color>());

		case PACKED_FLOAT32_ARRAY:
			return _is_same_scalar_lists(_packed_of<float>(_data.packed_array), _packed_of<float>(p_variant._data.packed_array));
		case PACKED_FLOAT64_ARRAY:
			return _is_same_scalar_lists(_packed_of<double>(_data.packed_array), _packed_of<double>(p_variant._data.packed_array));
		case PACKED_VECTOR2_ARRAY:
			return _is_same_lists(_packed_of<Vector2>(_data.packed_array), _packed_of<Vector2>(p_variant._data.packed_array));
		case PACKED_VECTOR3_ARRAY:
			return _is_same_lists(_packed_of<Vector3>(_data.packed_array), _packed_of<Vector3>(p_variant._data.packed_array));
		case PACKED_COLOR_ARRAY:
			return _is_same_lists(_packed_of<Color>(_data.packed_array), _packed_of<Color>(p_variant._data.packed_array));
		case PACKED_VECTOR4_ARRAY:
			return _is_same_lists(_packed_of<Vector4>(_data.packed_array), _packed_of<Vector4>(p_variant._data.packed_array));

		// The semantic flag stops here: containers compare their elements without it.
		case DICTIONARY:
			return _as<Dictionary>()->recursive_equal(*p_variant._as<Dictionary>(), p_recursion_count + 1);
		case ARRAY:
			return _as<Array>()->recursive_equal(*p_variant._as<Array>(), p_recursion_count + 1);

		// NIL, BOOL, NODE_PATH, RID, OBJECT, CALLABLE, SIGNAL and the lists of
		// bytes, integers and strings: as the equality operator has it.
		default: {
			Variant result;
			bool valid = false;
			evaluate(OP_EQUAL, *this, p_variant, result, valid);
			return result.booleanize();
		}
	}
}

bool Variant::identity_compare(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
		case OBJECT:
			return _get_obj().id == p_variant._get_obj().id;
		case DICTIONARY:
			return _as<Dictionary>()->record_id() == p_variant._as<Dictionary>()->record_id();
		case ARRAY:
			return _as<Array>()->record_id() == p_variant._as<Array>()->record_id();
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			// The same record, not merely the same contents.
			return _data.packed_array == p_variant._data.packed_array;
		default:
			return hash_compare(p_variant, 0, true);
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant, 0, true);
}

bool Variant::operator!=(const Variant &p_variant) const {
	return !hash_compare(p_variant, 0, true);
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	// A type without an order gives NIL, which is false.
	Variant result;
	bool valid = false;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	return result.booleanize();
}

// Keys and sorts that treat a String and a StringName of one text alike.

bool StringLikeVariantEquality::compare(const Variant &p_lhs, const Variant &p_rhs) {
	if (p_lhs.hash_compare(p_rhs, 0, true)) {
		return true;
	}
	if (p_lhs.type == Variant::STRING && p_rhs.type == Variant::STRING_NAME) {
		return *p_lhs._as<String>() == String(*p_rhs._as<StringName>());
	}
	if (p_lhs.type == Variant::STRING_NAME && p_rhs.type == Variant::STRING) {
		return String(*p_lhs._as<StringName>()) == *p_rhs._as<String>();
	}
	return false;
}

bool StringLikeVariantOrder::compare(const Variant &p_lhs, const Variant &p_rhs) {
	const bool lhs_text = p_lhs.type == Variant::STRING || p_lhs.type == Variant::STRING_NAME;
	const bool rhs_text = p_rhs.type == Variant::STRING || p_rhs.type == Variant::STRING_NAME;
	if (!lhs_text || !rhs_text) {
		return p_lhs < p_rhs;
	}
	// String::operator< orders by code point, a proper prefix first.
	if (p_lhs.type == Variant::STRING && p_rhs.type == Variant::STRING) {
		return *p_lhs._as<String>() < *p_rhs._as<String>();
	}
	const String lhs = p_lhs.type == Variant::STRING ? *p_lhs._as<String>() : String(*p_lhs._as<StringName>());
	const String rhs = p_rhs.type == Variant::STRING ? *p_rhs._as<String>() : String(*p_rhs._as<StringName>());
	return lhs < rhs;
}
