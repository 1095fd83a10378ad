// Indexed access (subscripts by integer) and keyed access (subscripts by any
// value) of Variant, with the generic set and get that choose between keyed,
// named and indexed access.

#include "core/variant/variant_setget.h"

#include "core/error/error_macros.h"
#include "core/object/method_info.h"
#include "core/object/object.h"

namespace {

typedef void (*IndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob);
typedef uint64_t (*IndexedSize)(const Variant *p_base);

struct IndexedAccessors {
	IndexedSetter setter = nullptr;
	Variant::ValidatedIndexedGetter getter = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	IndexedSize size = nullptr;
	Variant::Type element_type = Variant::NIL;
	uint32_t element_usage = PROPERTY_USAGE_DEFAULT;
	bool valid = false;
};

struct KeyedAccessors {
	Variant::ValidatedKeyedSetter validated_setter = nullptr;
	Variant::ValidatedKeyedGetter validated_getter = nullptr;
	Variant::ValidatedKeyedChecker validated_checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

IndexedAccessors indexed_accessors[Variant::VARIANT_MAX];
KeyedAccessors keyed_accessors[Variant::VARIANT_MAX];

// Negative indexes count from the end once; false when still outside.
_FORCE_INLINE_ bool normalize_index(int64_t &r_index, int64_t p_size) {
	if (r_index < 0) {
		r_index += p_size;
	}
	return r_index >= 0 && r_index < p_size;
}

// Converts a numeric value for an element stored as E, exchanged as X
// (int64_t or double). False for a value that is neither INT nor FLOAT.
template <typename E>
bool numeric_to_element(const Variant *p_value, E &r_element) {
	if (p_value->get_type() == Variant::INT) {
		const int64_t value = *VariantSetGetAccess::get<int64_t>(p_value);
		if constexpr (std::is_floating_point_v<E>) {
			r_element = E(value);
		} else {
			r_element = E(uint64_t(value)); // The low bits.
		}
		return true;
	}
	if (p_value->get_type() == Variant::FLOAT) {
		const double value = *VariantSetGetAccess::get<double>(p_value);
		if constexpr (std::is_floating_point_v<E>) {
			r_element = E(value);
		} else if constexpr (sizeof(E) == 4) {
			r_element = E(setget_float_to_int32(value));
		} else {
			r_element = E(uint64_t(setget_float_to_int64(value)));
		}
		return true;
	}
	return false;
}

// The exchanged form of an element: INT as int64_t, FLOAT as double.
template <typename E>
struct Exchanged {
	using Type = E;
};
template <>
struct Exchanged<float> {
	using Type = double;
};
template <>
struct Exchanged<uint8_t> {
	using Type = int64_t;
};
template <>
struct Exchanged<int32_t> {
	using Type = int64_t;
};

template <typename E>
_FORCE_INLINE_ E from_exchanged(const typename Exchanged<E>::Type &p_value) {
	if constexpr (std::is_integral_v<E> && !std::is_same_v<E, int64_t>) {
		return E(uint64_t(p_value));
	} else {
		return E(p_value);
	}
}

// Fixed-size rows: N elements of type E reached through A::element.
template <typename B, typename E, int N, bool NUMERIC, const char *SIZE_STR>
struct IndexedFixed {
	using X = typename Exchanged<E>::Type;

	static E &element(B &p_base, int64_t p_index) {
		if constexpr (std::is_same_v<B, Transform2D> || std::is_same_v<B, Projection>) {
			return p_base.columns[p_index];
		} else {
			return p_base[int(p_index)];
		}
	}

	static E read(const B &p_base, int64_t p_index) {
		if constexpr (std::is_same_v<B, Basis>) {
			return p_base.get_column(int(p_index));
		} else {
			return element(const_cast<B &>(p_base), p_index);
		}
	}
	static void write(B &p_base, int64_t p_index, const E &p_value) {
		if constexpr (std::is_same_v<B, Basis>) {
			p_base.set_column(int(p_index), p_value);
		} else {
			element(p_base, p_index) = p_value;
		}
	}

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		if constexpr (NUMERIC) {
			if (uint64_t(p_index) >= uint64_t(N)) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			E value;
			if (!numeric_to_element<E>(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			write(*VariantSetGetAccess::get<B>(p_base), p_index, value);
		} else {
			if (p_value->get_type() != SetGetTypeOf<E>::TYPE) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			if (uint64_t(p_index) >= uint64_t(N)) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			write(*VariantSetGetAccess::get<B>(p_base), p_index, *VariantSetGetAccess::get<E>(p_value));
		}
		*r_oob = false;
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		if (uint64_t(p_index) >= uint64_t(N)) {
			*r_oob = true;
			return;
		}
		VariantSetGetAccess::store<X>(*r_value, X(read(*VariantSetGetAccess::get<B>(p_base), p_index)));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		if (uint64_t(p_index) >= uint64_t(N)) {
			*r_oob = true;
			return;
		}
		write(*VariantSetGetAccess::get<B>(p_base), p_index, from_exchanged<E>(*VariantSetGetAccess::get<X>(p_value)));
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		if (unlikely(uint64_t(p_index) >= uint64_t(N))) {
			_err_print_index_error("ptr_set", __FILE__, __LINE__, p_index, N, "index", SIZE_STR);
			return;
		}
		write(*static_cast<B *>(p_base), p_index, from_exchanged<E>(*static_cast<const X *>(p_value)));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		if (unlikely(uint64_t(p_index) >= uint64_t(N))) {
			_err_print_index_error("ptr_get", __FILE__, __LINE__, p_index, N, "index", SIZE_STR);
			return;
		}
		*static_cast<X *>(r_value) = X(read(*static_cast<const B *>(p_base), p_index));
	}
	static uint64_t size(const Variant *) { return uint64_t(N); }
};

constexpr char SIZE_2[] = "2";
constexpr char SIZE_3[] = "3";
constexpr char SIZE_4[] = "4";

// Packed arrays of E. Numeric rows test the index first, exact rows the type.
template <typename E, bool NUMERIC>
struct IndexedPacked {
	using X = typename Exchanged<E>::Type;

	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Vector<E> *array = VariantSetGetAccess::get_packed<E>(p_base);
		if constexpr (NUMERIC) {
			if (!normalize_index(p_index, array->size())) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			E value;
			if (!numeric_to_element<E>(p_value, value)) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			array->ptrw()[p_index] = value;
		} else {
			if (p_value->get_type() != SetGetTypeOf<E>::TYPE) {
				*r_oob = false;
				*r_valid = false;
				return;
			}
			if (!normalize_index(p_index, array->size())) {
				*r_oob = true;
				*r_valid = false;
				return;
			}
			array->ptrw()[p_index] = *VariantSetGetAccess::get<E>(p_value);
		}
		*r_oob = false;
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Vector<E> &array = VariantSetGetAccess::get_packed<E>(p_base);
		if (!normalize_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		VariantSetGetAccess::store<X>(*r_value, X(array[p_index]));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Vector<E> *array = VariantSetGetAccess::get_packed<E>(p_base);
		if (!normalize_index(p_index, array->size())) {
			*r_oob = true;
			return;
		}
		array->ptrw()[p_index] = from_exchanged<E>(*VariantSetGetAccess::get<X>(p_value));
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		Vector<E> &v = *static_cast<Vector<E> *>(p_base);
		const int64_t size = v.size();
		if (p_index < 0) {
			p_index += size;
		}
		if (unlikely(p_index < 0 || p_index >= size)) {
			_err_print_index_error("ptr_set", __FILE__, __LINE__, p_index, size, "index", "v.size()");
			return;
		}
		v.ptrw()[p_index] = from_exchanged<E>(*static_cast<const X *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Vector<E> &v = *static_cast<const Vector<E> *>(p_base);
		const int64_t size = v.size();
		if (p_index < 0) {
			p_index += size;
		}
		if (unlikely(p_index < 0 || p_index >= size)) {
			_err_print_index_error("ptr_get", __FILE__, __LINE__, p_index, size, "index", "v.size()");
			return;
		}
		*static_cast<X *>(r_value) = X(v[p_index]);
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantSetGetAccess::get_packed<E>(p_base).size()); }
};

struct IndexedArray {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Array &array = *VariantSetGetAccess::get<Array>(p_base);
		if (array.is_read_only() || !normalize_index(p_index, array.size())) {
			*r_oob = true;
			*r_valid = false;
			return;
		}
		// The array's own write applies its element type and reports its refusals.
		array.set(int(p_index), *p_value);
		*r_oob = false;
		*r_valid = true;
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Array &array = *VariantSetGetAccess::get<Array>(p_base);
		if (!normalize_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		*r_value = array.get(int(p_index));
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Array &array = *VariantSetGetAccess::get<Array>(p_base);
		if (array.is_read_only() || !normalize_index(p_index, array.size())) {
			*r_oob = true;
			return;
		}
		array.set(int(p_index), *p_value);
		*r_oob = false;
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		Array &v = *static_cast<Array *>(p_base);
		const int64_t size = v.size();
		if (p_index < 0) {
			p_index += size;
		}
		if (unlikely(p_index < 0 || p_index >= size)) {
			_err_print_index_error("ptr_set", __FILE__, __LINE__, p_index, size, "index", "v.size()");
			return;
		}
		v.set(int(p_index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Array &v = *static_cast<const Array *>(p_base);
		const int64_t size = v.size();
		if (p_index < 0) {
			p_index += size;
		}
		if (unlikely(p_index < 0 || p_index >= size)) {
			_err_print_index_error("ptr_get", __FILE__, __LINE__, p_index, size, "index", "v.size()");
			return;
		}
		*static_cast<Variant *>(r_value) = v.get(int(p_index));
	}
	// Arrays report no indexed size; callers use the array's own size.
	static uint64_t size(const Variant *) { return 0; }
};

// A dictionary indexed by an integer: the entry under that INT key.
struct IndexedDictionary {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		Dictionary &dict = *VariantSetGetAccess::get<Dictionary>(p_base);
		*r_valid = dict.set(Variant(p_index), *p_value);
		*r_oob = dict.is_read_only();
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		const Dictionary &dict = *VariantSetGetAccess::get<Dictionary>(p_base);
		const Variant *entry = dict.getptr(Variant(p_index));
		if (entry == nullptr) {
			*r_oob = true;
			return;
		}
		*r_value = *entry;
		*r_oob = false;
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		Dictionary &dict = *VariantSetGetAccess::get<Dictionary>(p_base);
		dict.set(Variant(p_index), *p_value);
		*r_oob = dict.is_read_only();
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(Variant(p_index), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		const Variant *ptr = static_cast<const Dictionary *>(p_base)->getptr(Variant(p_index));
		if (unlikely(ptr == nullptr)) {
			_err_print_error("ptr_get", __FILE__, __LINE__, "Parameter \"ptr\" is null.", "");
			return;
		}
		*static_cast<Variant *>(r_value) = *ptr;
	}
	static uint64_t size(const Variant *p_base) { return uint64_t(VariantSetGetAccess::get<Dictionary>(p_base)->size()); }
};

struct KeyedDictionary {
	static void validated_setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantSetGetAccess::get<Dictionary>(p_base)->set(*p_key, *p_value);
	}
	static void validated_getter(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Variant *entry = VariantSetGetAccess::get<Dictionary>(p_base)->getptr(*p_key);
		if (entry == nullptr) {
			*r_valid = false;
			return;
		}
		*r_value = *entry;
		*r_valid = true;
	}
	static bool validated_checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantSetGetAccess::get<Dictionary>(p_base)->has(*p_key);
	}
	static void ptr_setter(void *p_base, const void *p_key, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, const void *p_key, void *r_value) {
		const Variant *ptr = static_cast<const Dictionary *>(p_base)->getptr(*static_cast<const Variant *>(p_key));
		if (unlikely(ptr == nullptr)) {
			_err_print_error("ptr_get", __FILE__, __LINE__, "Parameter \"ptr\" is null.", "");
			return;
		}
		*static_cast<Variant *>(r_value) = *ptr;
	}
	static uint32_t ptr_checker(const void *p_base, const void *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key)) ? 1 : 0;
	}
};

// Keyed access to an object is property access by name; a freed object fails.
struct KeyedObject {
	static void validated_setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *obj = p_base->get_validated_object();
		if (obj == nullptr) {
			*r_valid = false;
			return;
		}
		obj->set_keyed(*p_key, *p_value, r_valid);
	}
	static void validated_getter(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (obj == nullptr) {
			*r_valid = false;
			*r_value = Variant();
			return;
		}
		*r_value = obj->get_keyed(*p_key, r_valid);
	}
	static bool validated_checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		const Object *obj = p_base->get_validated_object();
		if (obj == nullptr) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool exists = false;
		obj->get_keyed(*p_key, &exists);
		return exists;
	}
	static void ptr_setter(void *p_base, const void *p_key, const void *p_value) {
		Object *obj = *static_cast<Object **>(p_base);
		if (unlikely(obj == nullptr)) {
			_err_print_error("ptr_set", __FILE__, __LINE__, "Parameter \"obj\" is null.", "");
			return;
		}
		obj->set_keyed(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, const void *p_key, void *r_value) {
		const Object *obj = *static_cast<Object *const *>(p_base);
		if (unlikely(obj == nullptr)) {
			_err_print_error("ptr_get", __FILE__, __LINE__, "Parameter \"obj\" is null.", "");
			return;
		}
		*static_cast<Variant *>(r_value) = obj->get_keyed(*static_cast<const Variant *>(p_key));
	}
	static uint32_t ptr_checker(const void *p_base, const void *p_key) {
		const Object *obj = *static_cast<Object *const *>(p_base);
		if (unlikely(obj == nullptr)) {
			_err_print_error("ptr_has", __FILE__, __LINE__, "Parameter \"obj\" is null.", "");
			return 0;
		}
		bool exists = false;
		obj->get_keyed(*static_cast<const Variant *>(p_key), &exists);
		return exists ? 1 : 0;
	}
};

template <typename A>
void register_indexed(Variant::Type p_type, Variant::Type p_element_type, uint32_t p_usage = PROPERTY_USAGE_DEFAULT) {
	IndexedAccessors &row = indexed_accessors[p_type];
	row.setter = A::setter;
	row.getter = A::getter;
	row.validated_setter = A::validated_setter;
	row.validated_getter = A::getter;
	row.ptr_setter = A::ptr_setter;
	row.ptr_getter = A::ptr_getter;
	row.size = A::size;
	row.element_type = p_element_type;
	row.element_usage = p_usage;
	row.valid = true;
}

struct IndexedString {
	static void setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
		StringCharacterAccess::set(p_base, p_index, p_value, r_valid, r_oob);
	}
	static void getter(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
		StringCharacterAccess::validated_get(p_base, p_index, r_value, r_oob);
	}
	static void validated_setter(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
		StringCharacterAccess::validated_set(p_base, p_index, p_value, r_oob);
	}
	static void ptr_setter(void *p_base, int64_t p_index, const void *p_value) {
		StringCharacterAccess::ptr_set(p_base, p_index, p_value);
	}
	static void ptr_getter(const void *p_base, int64_t p_index, void *r_value) {
		StringCharacterAccess::ptr_get(p_base, p_index, r_value);
	}
	static uint64_t size(const Variant *p_base) { return StringCharacterAccess::get_indexed_size(p_base); }
};

// Writes the character at a valid index: an empty value removes it.
void write_character(String &r_string, int64_t p_index, const String &p_value) {
	if (p_value.is_empty()) {
		r_string.remove_at(p_index);
	} else {
		r_string.set(p_index, p_value[0]);
	}
}

} // namespace

void StringCharacterAccess::validated_get(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob) {
	const String &string = *VariantSetGetAccess::get<String>(p_base);
	if (!normalize_index(p_index, string.length())) {
		*r_oob = true;
		return;
	}
	const char32_t character[2] = { string[p_index], 0 };
	VariantSetGetAccess::store<String>(*r_value, String(character));
	*r_oob = false;
}

void StringCharacterAccess::validated_set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob) {
	String &string = *VariantSetGetAccess::get<String>(p_base);
	if (!normalize_index(p_index, string.length())) {
		*r_oob = true;
		return;
	}
	write_character(string, p_index, *VariantSetGetAccess::get<String>(p_value));
	*r_oob = false;
}

void StringCharacterAccess::set(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid, bool *r_oob) {
	if (p_value->get_type() != Variant::STRING) {
		*r_valid = false;
		*r_oob = false;
		return;
	}
	String &string = *VariantSetGetAccess::get<String>(p_base);
	if (!normalize_index(p_index, string.length())) {
		*r_valid = false;
		*r_oob = true;
		return;
	}
	write_character(string, p_index, *VariantSetGetAccess::get<String>(p_value));
	*r_valid = true;
	*r_oob = false;
}

void StringCharacterAccess::ptr_get(const void *p_base, int64_t p_index, void *r_value) {
	const String &v = *static_cast<const String *>(p_base);
	const int64_t length = v.length();
	if (p_index < 0) {
		p_index += length;
	}
	if (unlikely(p_index < 0 || p_index >= length)) {
		_err_print_index_error("ptr_get", __FILE__, __LINE__, p_index, length, "index", "v.length()");
		return;
	}
	const char32_t character[2] = { v[p_index], 0 };
	*static_cast<String *>(r_value) = String(character);
}

void StringCharacterAccess::ptr_set(void *p_base, int64_t p_index, const void *p_value) {
	String &v = *static_cast<String *>(p_base);
	const int64_t length = v.length();
	if (p_index < 0) {
		p_index += length;
	}
	if (unlikely(p_index < 0 || p_index >= length)) {
		_err_print_index_error("ptr_set", __FILE__, __LINE__, p_index, length, "index", "v.length()");
		return;
	}
	write_character(v, p_index, *static_cast<const String *>(p_value));
}

uint64_t StringCharacterAccess::get_indexed_size(const Variant *p_base) {
	return uint64_t(VariantSetGetAccess::get<String>(p_base)->length());
}

void register_variant_indexed_keyed_tables() {
	register_indexed<IndexedString>(Variant::STRING, Variant::STRING);
	register_indexed<IndexedFixed<Vector2, float, 2, true, SIZE_2>>(Variant::VECTOR2, Variant::FLOAT);
	register_indexed<IndexedFixed<Vector2i, int32_t, 2, true, SIZE_2>>(Variant::VECTOR2I, Variant::INT);
	register_indexed<IndexedFixed<Vector3, float, 3, true, SIZE_3>>(Variant::VECTOR3, Variant::FLOAT);
	register_indexed<IndexedFixed<Vector3i, int32_t, 3, true, SIZE_3>>(Variant::VECTOR3I, Variant::INT);
	register_indexed<IndexedFixed<Transform2D, Vector2, 3, false, SIZE_3>>(Variant::TRANSFORM2D, Variant::VECTOR2);
	register_indexed<IndexedFixed<Vector4, float, 4, true, SIZE_4>>(Variant::VECTOR4, Variant::FLOAT);
	register_indexed<IndexedFixed<Vector4i, int32_t, 4, true, SIZE_4>>(Variant::VECTOR4I, Variant::INT);
	register_indexed<IndexedFixed<Quaternion, float, 4, true, SIZE_4>>(Variant::QUATERNION, Variant::FLOAT);
	register_indexed<IndexedFixed<Basis, Vector3, 3, false, SIZE_3>>(Variant::BASIS, Variant::VECTOR3);
	register_indexed<IndexedFixed<Projection, Vector4, 4, false, SIZE_4>>(Variant::PROJECTION, Variant::VECTOR4);
	register_indexed<IndexedFixed<Color, float, 4, true, SIZE_4>>(Variant::COLOR, Variant::FLOAT);
	register_indexed<IndexedDictionary>(Variant::DICTIONARY, Variant::NIL);
	register_indexed<IndexedArray>(Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT);
	register_indexed<IndexedPacked<uint8_t, true>>(Variant::PACKED_BYTE_ARRAY, Variant::INT);
	register_indexed<IndexedPacked<int32_t, true>>(Variant::PACKED_INT32_ARRAY, Variant::INT);
	register_indexed<IndexedPacked<int64_t, true>>(Variant::PACKED_INT64_ARRAY, Variant::INT);
	register_indexed<IndexedPacked<float, true>>(Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT);
	register_indexed<IndexedPacked<double, true>>(Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT);
	register_indexed<IndexedPacked<String, false>>(Variant::PACKED_STRING_ARRAY, Variant::STRING);
	register_indexed<IndexedPacked<Vector2, false>>(Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2);
	register_indexed<IndexedPacked<Vector3, false>>(Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3);
	register_indexed<IndexedPacked<Color, false>>(Variant::PACKED_COLOR_ARRAY, Variant::COLOR);
	register_indexed<IndexedPacked<Vector4, false>>(Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4);

	KeyedAccessors &dict = keyed_accessors[Variant::DICTIONARY];
	dict.validated_setter = KeyedDictionary::validated_setter;
	dict.validated_getter = KeyedDictionary::validated_getter;
	dict.validated_checker = KeyedDictionary::validated_checker;
	dict.ptr_setter = KeyedDictionary::ptr_setter;
	dict.ptr_getter = KeyedDictionary::ptr_getter;
	dict.ptr_checker = KeyedDictionary::ptr_checker;
	dict.valid = true;

	KeyedAccessors &object = keyed_accessors[Variant::OBJECT];
	object.validated_setter = KeyedObject::validated_setter;
	object.validated_getter = KeyedObject::validated_getter;
	object.validated_checker = KeyedObject::validated_checker;
	object.ptr_setter = KeyedObject::ptr_setter;
	object.ptr_getter = KeyedObject::ptr_getter;
	object.ptr_checker = KeyedObject::ptr_checker;
	object.valid = true;
}

#define CHECK_TYPE_V(m_retval, m_size_str)                                                                       \
	if (unlikely(uint32_t(p_type) >= uint32_t(Variant::VARIANT_MAX))) {                                          \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_type, Variant::VARIANT_MAX, "p_type", m_size_str); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

bool Variant::has_indexing(Variant::Type p_type) {
	CHECK_TYPE_V(false, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].valid;
}

Variant::Type Variant::get_indexed_element_type(Variant::Type p_type) {
	CHECK_TYPE_V(Variant::VARIANT_MAX, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].element_type;
}

uint32_t Variant::get_indexed_element_usage(Variant::Type p_type) {
	CHECK_TYPE_V(PROPERTY_USAGE_DEFAULT, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].element_usage;
}

Variant::ValidatedIndexedSetter Variant::get_member_validated_indexed_setter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].validated_setter;
}

Variant::ValidatedIndexedGetter Variant::get_member_validated_indexed_getter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].validated_getter;
}

Variant::PTRIndexedSetter Variant::get_member_ptr_indexed_setter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].ptr_setter;
}

Variant::PTRIndexedGetter Variant::get_member_ptr_indexed_getter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "Variant::VARIANT_MAX");
	return indexed_accessors[p_type].ptr_getter;
}

bool Variant::is_keyed(Variant::Type p_type) {
	CHECK_TYPE_V(false, "VARIANT_MAX");
	return keyed_accessors[p_type].valid;
}

Variant::ValidatedKeyedSetter Variant::get_member_validated_keyed_setter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].validated_setter;
}

Variant::ValidatedKeyedGetter Variant::get_member_validated_keyed_getter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].validated_getter;
}

Variant::ValidatedKeyedChecker Variant::get_member_validated_keyed_checker(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].validated_checker;
}

Variant::PTRKeyedSetter Variant::get_member_ptr_keyed_setter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].ptr_setter;
}

Variant::PTRKeyedGetter Variant::get_member_ptr_keyed_getter(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].ptr_getter;
}

Variant::PTRKeyedChecker Variant::get_member_ptr_keyed_checker(Variant::Type p_type) {
	CHECK_TYPE_V(nullptr, "VARIANT_MAX");
	return keyed_accessors[p_type].ptr_checker;
}

#undef CHECK_TYPE_V

void Variant::set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob) {
	const IndexedAccessors &row = indexed_accessors[type];
	if (!row.valid) {
		r_valid = false;
		r_oob = false;
		return;
	}
	row.setter(this, p_index, &p_value, &r_valid, &r_oob);
}

Variant Variant::get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const {
	const IndexedAccessors &row = indexed_accessors[type];
	if (!row.valid) {
		r_valid = false;
		r_oob = false;
		return Variant();
	}
	Variant ret;
	row.getter(this, p_index, &ret, &r_oob);
	r_valid = !r_oob;
	return ret;
}

uint64_t Variant::get_indexed_size() const {
	const IndexedAccessors &row = indexed_accessors[type];
	return row.valid ? row.size(this) : 0;
}

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const KeyedAccessors &row = keyed_accessors[type];
	if (!row.valid) {
		r_valid = false;
		return;
	}
	row.validated_setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	const KeyedAccessors &row = keyed_accessors[type];
	Variant ret;
	if (!row.valid) {
		r_valid = false;
		return ret;
	}
	row.validated_getter(this, &p_key, &ret, &r_valid);
	return ret;
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const KeyedAccessors &row = keyed_accessors[type];
	if (!row.valid) {
		r_valid = false;
		return false;
	}
	return row.validated_checker(this, &p_key, &r_valid);
}

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid, VariantAccessError *r_error) {
	if (r_error) {
		*r_error = ACCESS_OK;
	}
	if (type == DICTIONARY || type == OBJECT) {
		bool valid = false;
		set_keyed(p_key, p_value, valid);
		if (r_valid) {
			*r_valid = valid;
		}
		if (!valid && r_error) {
			*r_error = ACCESS_KEYED_ERROR;
		}
		return;
	}

	bool valid = false;
	bool by_name = false;
	bool by_index = false;
	int64_t index = 0;
	switch (p_key.type) {
		case STRING_NAME:
		case STRING:
			by_name = true;
			break;
		case INT:
			by_index = true;
			index = p_key._data._int;
			break;
		case FLOAT:
			by_index = true;
			index = setget_float_to_int64(p_key._data._float);
			break;
		default:
			break;
	}

	if (by_name) {
		if (p_key.type == STRING_NAME) {
			set_named(*p_key._as<StringName>(), p_value, valid);
		} else {
			set_named(StringName(*p_key._as<String>()), p_value, valid);
		}
		if (!valid && r_error) {
			*r_error = ACCESS_NAMED_ERROR;
		}
	} else if (by_index) {
		const IndexedAccessors &row = indexed_accessors[type];
		if (row.valid) {
			bool oob = false;
			row.setter(this, index, &p_value, &valid, &oob);
			if (oob) {
				valid = false;
				if (r_error) {
					*r_error = ACCESS_INDEXED_ERROR;
				}
			}
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_key, bool *r_valid, VariantAccessError *r_error) const {
	if (r_error) {
		*r_error = ACCESS_OK;
	}
	if (type == DICTIONARY || type == OBJECT) {
		bool valid = false;
		Variant ret = get_keyed(p_key, valid);
		if (r_valid) {
			*r_valid = valid;
		}
		if (!valid) {
			if (r_error) {
				*r_error = ACCESS_KEYED_ERROR;
			}
			return Variant();
		}
		return ret;
	}

	bool valid = false;
	Variant ret;
	switch (p_key.type) {
		case STRING_NAME:
		case STRING: {
			if (p_key.type == STRING_NAME) {
				ret = get_named(*p_key._as<StringName>(), valid);
			} else {
				ret = get_named(StringName(*p_key._as<String>()), valid);
			}
			if (!valid) {
				if (r_error) {
					*r_error = ACCESS_NAMED_ERROR;
				}
				// A freed object's text is the one failed read that returns a value.
				if (type != OBJECT) {
					ret = Variant();
				}
			}
		} break;
		case INT:
		case FLOAT: {
			const int64_t index = p_key.type == INT ? p_key._data._int : setget_float_to_int64(p_key._data._float);
			const IndexedAccessors &row = indexed_accessors[type];
			if (row.valid) {
				bool oob = false;
				row.getter(this, index, &ret, &oob);
				valid = !oob;
				if (oob && r_error) {
					*r_error = ACCESS_INDEXED_ERROR;
				}
			}
		} break;
		default:
			break;
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}
