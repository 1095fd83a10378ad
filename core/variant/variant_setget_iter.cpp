// Iteration over values: ranges of numbers, the characters of strings, the
// elements of arrays and packed arrays, the keys of dictionaries and objects
// that define the iteration methods. The caller owns the iterator.

#include "core/variant/variant_setget.h"

#include "core/error/error_macros.h"
#include "core/object/object.h"

namespace {

enum class ObjectIterStep {
	INIT,
	NEXT,
};

// The names of the three iteration methods, interned at start-up and
// released at shutdown.
StringName iter_init_name;
StringName iter_next_name;
StringName iter_get_name;

// Before start-up (or after shutdown) the name is interned for the call.
StringName iter_method(const StringName &p_interned, const char *p_name) {
	return p_interned.is_empty() ? StringName(p_name) : p_interned;
}

// The object of an OBJECT value, or null when it is gone. A value that does
// not hold a counted reference is checked against the object database.
Object *iter_object(const Variant &p_value, bool &r_valid) {
	Object *obj = p_value.get_object_ptr();
	if (obj == nullptr) {
		r_valid = false;
		return nullptr;
	}
	// The pointer of a value without a counted reference may dangle: only the
	// identifier is safe to look at.
	if (!p_value.operator ObjectID().is_ref_counted()) {
		bool previously_freed = false;
		obj = p_value.get_validated_object_with_check(previously_freed);
		if (obj == nullptr) {
			r_valid = false;
			return nullptr;
		}
	}
	return obj;
}

bool object_iter_step(const Variant &p_value, Variant &r_iter, bool &r_valid, ObjectIterStep p_step) {
	Object *obj = iter_object(p_value, r_valid);
	if (obj == nullptr) {
		return false;
	}
	// The method receives its state in a one-element array that it may rewrite.
	Array ref;
	ref.push_back(r_iter);
	Variant vref = ref;
	const Variant *refp[] = { &vref };
	Callable::CallError ce;
	const StringName method = p_step == ObjectIterStep::INIT ? iter_method(iter_init_name, "_iter_init") : iter_method(iter_next_name, "_iter_next");
	const Variant ret = obj->callp(method, refp, 1, ce);
	if (ce.error != Callable::CallError::CALL_OK || ref.size() != 1) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	r_valid = true;
	return ret.booleanize();
}

template <typename E>
Variant packed_iter_get(const Vector<E> &p_array, const Variant &p_iter, bool &r_valid, const char *p_format) {
	int64_t index;
	if constexpr (std::is_same_v<E, int64_t>) {
		index = p_iter.operator int64_t();
	} else {
		index = p_iter.operator int32_t();
	}
	if (index < 0 || index >= p_array.size()) {
		_err_print_error_string("iter_get", __FILE__, __LINE__, vformat(p_format, index, p_array.size()));
		r_valid = false;
		return Variant();
	}
	if constexpr (std::is_same_v<E, uint8_t> || std::is_same_v<E, int32_t>) {
		return Variant(int64_t(p_array[index]));
	} else if constexpr (std::is_same_v<E, float>) {
		return Variant(double(p_array[index]));
	} else {
		return Variant(p_array[index]);
	}
}

// Init and next of an array-like value of p_size elements, counted in T.
template <typename T>
bool position_next(Variant &r_iter, int64_t p_size) {
	const int64_t next = int64_t(r_iter.operator T()) + 1;
	if (next >= p_size) {
		return false;
	}
	r_iter = next;
	return true;
}

// The element count of a packed array value; independent of the indexed
// table so that iteration works before start-up.
int64_t packed_size(const Variant *p_value) {
	switch (p_value->get_type()) {
		case Variant::PACKED_BYTE_ARRAY:
			return VariantSetGetAccess::get_packed<uint8_t>(p_value).size();
		case Variant::PACKED_INT32_ARRAY:
			return VariantSetGetAccess::get_packed<int32_t>(p_value).size();
		case Variant::PACKED_INT64_ARRAY:
			return VariantSetGetAccess::get_packed<int64_t>(p_value).size();
		case Variant::PACKED_FLOAT32_ARRAY:
			return VariantSetGetAccess::get_packed<float>(p_value).size();
		case Variant::PACKED_FLOAT64_ARRAY:
			return VariantSetGetAccess::get_packed<double>(p_value).size();
		case Variant::PACKED_STRING_ARRAY:
			return VariantSetGetAccess::get_packed<String>(p_value).size();
		case Variant::PACKED_VECTOR2_ARRAY:
			return VariantSetGetAccess::get_packed<Vector2>(p_value).size();
		case Variant::PACKED_VECTOR3_ARRAY:
			return VariantSetGetAccess::get_packed<Vector3>(p_value).size();
		case Variant::PACKED_COLOR_ARRAY:
			return VariantSetGetAccess::get_packed<Color>(p_value).size();
		case Variant::PACKED_VECTOR4_ARRAY:
			return VariantSetGetAccess::get_packed<Vector4>(p_value).size();
		default:
			return 0;
	}
}

bool position_init(Variant &r_iter, int64_t p_size) {
	if (p_size == 0) {
		return false;
	}
	r_iter = int64_t(0);
	return true;
}

} // namespace

void register_variant_iter_names() {
	iter_init_name = StringName("_iter_init");
	iter_next_name = StringName("_iter_next");
	iter_get_name = StringName("_iter_get");
}

void unregister_variant_iter_names() {
	iter_init_name = StringName();
	iter_next_name = StringName();
	iter_get_name = StringName();
}

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
			r_iter = int64_t(0);
			return _data._int > 0;
		case FLOAT:
			r_iter = 0.0;
			return _data._float > 0.0;
		case VECTOR2: {
			const Vector2 &range = *_as<Vector2>();
			r_iter = double(range.x);
			return double(range.x) < double(range.y);
		}
		case VECTOR2I: {
			const Vector2i &range = *_as<Vector2i>();
			r_iter = int64_t(range.x);
			return range.x < range.y;
		}
		case VECTOR3: {
			const double from = _as<Vector3>()->x;
			const double to = _as<Vector3>()->y;
			const double step = _as<Vector3>()->z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			if (from < to) {
				return step > 0;
			}
			return step < 0;
		}
		case VECTOR3I: {
			const int64_t from = _as<Vector3i>()->x;
			const int64_t to = _as<Vector3i>()->y;
			const int64_t step = _as<Vector3i>()->z;
			r_iter = from;
			if (from == to) {
				return false;
			}
			if (from < to) {
				return step > 0;
			}
			return step < 0;
		}
		case STRING:
			return position_init(r_iter, _as<String>()->length());
		case DICTIONARY: {
			const Variant *first = _as<Dictionary>()->next();
			if (first == nullptr) {
				return false;
			}
			r_iter = *first;
			return true;
		}
		case ARRAY:
			return position_init(r_iter, _as<Array>()->size());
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
			return position_init(r_iter, packed_size(this));
		case OBJECT:
			return object_iter_step(*this, r_iter, r_valid, ObjectIterStep::INIT);
		default:
			r_valid = false;
			return false;
	}
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT: {
			const int64_t next = r_iter.operator int64_t() + 1;
			if (next >= _data._int) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case FLOAT: {
			const double next = r_iter.operator double() + 1.0;
			if (next >= _data._float) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2: {
			const double next = r_iter.operator double() + 1.0;
			if (next >= double(_as<Vector2>()->y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR2I: {
			const int64_t next = r_iter.operator int64_t() + 1;
			if (next >= int64_t(_as<Vector2i>()->y)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3: {
			const double to = _as<Vector3>()->y;
			const double step = _as<Vector3>()->z;
			const double next = r_iter.operator double() + step;
			if ((step < 0 && next <= to) || (step > 0 && next >= to)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case VECTOR3I: {
			const int64_t to = _as<Vector3i>()->y;
			const int64_t step = _as<Vector3i>()->z;
			const int64_t next = r_iter.operator int64_t() + step;
			if ((step < 0 && next <= to) || (step > 0 && next >= to)) {
				return false;
			}
			r_iter = next;
			return true;
		}
		case STRING:
			return position_next<int32_t>(r_iter, _as<String>()->length());
		case DICTIONARY: {
			const Variant *next = _as<Dictionary>()->next(&r_iter);
			if (next == nullptr) {
				return false;
			}
			r_iter = *next;
			return true;
		}
		case ARRAY:
			return position_next<int32_t>(r_iter, _as<Array>()->size());
		case PACKED_INT64_ARRAY:
			return position_next<int64_t>(r_iter, packed_size(this));
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY:
		case PACKED_STRING_ARRAY:
		case PACKED_VECTOR2_ARRAY:
		case PACKED_VECTOR3_ARRAY:
		case PACKED_COLOR_ARRAY:
		case PACKED_VECTOR4_ARRAY:
			return position_next<int32_t>(r_iter, packed_size(this));
		case OBJECT:
			return object_iter_step(*this, r_iter, r_valid, ObjectIterStep::NEXT);
		default:
			r_valid = false;
			return false;
	}
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
		case INT:
		case FLOAT:
		case VECTOR2:
		case VECTOR2I:
		case VECTOR3:
		case VECTOR3I:
		case DICTIONARY:
			return r_iter;
		case STRING:
			return _as<String>()->substr(r_iter.operator int32_t(), 1);
		case ARRAY: {
			const Array &array = *_as<Array>();
			const int32_t index = r_iter.operator int32_t();
			if (index < 0 || index >= array.size()) {
				_err_print_error_string("iter_get", __FILE__, __LINE__, vformat("iter_get: Index %d is out of bounds for Array of size %d.", index, array.size()));
				r_valid = false;
				return Variant();
			}
			return array.get(index);
		}
		case PACKED_BYTE_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<uint8_t>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedByteArray of size %d.");
		case PACKED_INT32_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<int32_t>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedInt32Array of size %d.");
		case PACKED_INT64_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<int64_t>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedInt64Array of size %d.");
		case PACKED_FLOAT32_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<float>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedFloat32Array of size %d.");
		case PACKED_FLOAT64_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<double>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedFloat64Array of size %d.");
		case PACKED_STRING_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<String>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedStringArray of size %d.");
		case PACKED_VECTOR2_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<Vector2>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedVector2Array of size %d.");
		case PACKED_VECTOR3_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<Vector3>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedVector3Array of size %d.");
		case PACKED_COLOR_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<Color>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedColorArray of size %d.");
		case PACKED_VECTOR4_ARRAY:
			return packed_iter_get(VariantSetGetAccess::get_packed<Vector4>(this), r_iter, r_valid, "iter_get: Index %d is out of bounds for PackedVector4Array of size %d.");
		case OBJECT: {
			Object *obj = iter_object(*this, r_valid);
			if (obj == nullptr) {
				return Variant();
			}
			const Variant *refp[] = { &r_iter };
			Callable::CallError ce;
			Variant ret = obj->callp(iter_method(iter_get_name, "_iter_get"), refp, 1, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_valid = false;
				return Variant();
			}
			return ret;
		}
		default:
			r_valid = false;
			return Variant();
	}
}
