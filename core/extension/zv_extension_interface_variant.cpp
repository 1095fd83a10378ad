// Interface functions through which a library creates, inspects and operates
// on Variant values, and fetches the pointer-call functions that work on raw
// values of one built-in type. Results declared uninitialised are built in
// place: whatever the caller's storage held is never released.

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_interface.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <new>

// Where a Variant keeps its value: after the 32-bit type and 4 bytes of
// alignment. Libraries read these bytes directly.
static constexpr size_t VARIANT_STORAGE_OFFSET = 8;
static_assert(sizeof(Variant) == 24, "Variant crosses the interface as 24 bytes.");

typedef void (*VariantFromTypeConstructorFunc)(void *r_variant, void *p_value);
typedef void (*TypeFromVariantConstructorFunc)(void *r_value, void *p_variant);
typedef void *(*VariantGetInternalPtrFunc)(void *p_variant);

static _FORCE_INLINE_ Variant *_variant(void *p_ptr) {
	return static_cast<Variant *>(p_ptr);
}

static _FORCE_INLINE_ const Variant *_variant(const void *p_ptr) {
	return static_cast<const Variant *>(p_ptr);
}

static _FORCE_INLINE_ uint8_t *_storage(void *p_variant) {
	return static_cast<uint8_t *>(p_variant) + VARIANT_STORAGE_OFFSET;
}

static void _copy_call_error(const Callable::CallError &p_error, ZVExtensionCallError *r_error) {
	if (r_error != nullptr) {
		r_error->error = ZVExtensionCallErrorType(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// ---------------------------------------------------------------------------
// Conversions between raw values and Variant, one function per type.

template <typename T>
static void _variant_from_type(void *r_variant, void *p_value) {
	::new (r_variant) Variant(*static_cast<T *>(p_value));
}

template <>
void _variant_from_type<Object *>(void *r_variant, void *p_value) {
	::new (r_variant) Variant(*static_cast<Object **>(p_value));
}

template <typename T>
static void _type_from_variant(void *r_value, void *p_variant) {
	::new (r_value) T(_variant(p_variant)->operator T());
}

template <>
void _type_from_variant<bool>(void *r_value, void *p_variant) {
	*static_cast<bool *>(r_value) = _variant(p_variant)->booleanize();
}

template <>
void _type_from_variant<Object *>(void *r_value, void *p_variant) {
	*static_cast<Object **>(r_value) = _variant(p_variant)->get_validated_object();
}

// The value sits in the storage itself.
static void *_internal_inline(void *p_variant) {
	return _storage(p_variant);
}

// The storage holds a pointer to a pooled cell.
static void *_internal_pooled(void *p_variant) {
	return *reinterpret_cast<void **>(_storage(p_variant));
}

// The object pointer is the second half of the storage, after the id.
static void *_internal_object(void *p_variant) {
	return _storage(p_variant) + sizeof(uint64_t);
}

// The storage points to the shared record that holds the array.
template <typename T>
static void *_internal_packed(void *p_variant) {
	const Variant::PackedArrayRefBase *record = *reinterpret_cast<Variant::PackedArrayRefBase **>(_storage(p_variant));
	return Variant::PackedArrayRef<T>::get_array_ptr(record);
}

// Every type but NIL with its raw C++ type and where its Variant keeps it.
#define ZV_VARIANT_RAW_TYPES(m_entry)                        \
	m_entry(BOOL, bool, inline)                              \
	m_entry(INT, int64_t, inline)                            \
	m_entry(FLOAT, double, inline)                           \
	m_entry(STRING, String, inline)                          \
	m_entry(VECTOR2, Vector2, inline)                        \
	m_entry(VECTOR2I, Vector2i, inline)                      \
	m_entry(RECT2, Rect2, inline)                            \
	m_entry(RECT2I, Rect2i, inline)                          \
	m_entry(VECTOR3, Vector3, inline)                        \
	m_entry(VECTOR3I, Vector3i, inline)                      \
	m_entry(TRANSFORM2D, Transform2D, pooled)                \
	m_entry(VECTOR4, Vector4, inline)                        \
	m_entry(VECTOR4I, Vector4i, inline)                      \
	m_entry(PLANE, Plane, inline)                            \
	m_entry(QUATERNION, Quaternion, inline)                  \
	m_entry(AABB, ::AABB, pooled)                            \
	m_entry(BASIS, Basis, pooled)                            \
	m_entry(TRANSFORM3D, Transform3D, pooled)                \
	m_entry(PROJECTION, Projection, pooled)                  \
	m_entry(COLOR, Color, inline)                            \
	m_entry(STRING_NAME, StringName, inline)                 \
	m_entry(NODE_PATH, NodePath, inline)                     \
	m_entry(RID, ::RID, inline)                              \
	m_entry(OBJECT, Object *, object)                        \
	m_entry(CALLABLE, Callable, inline)                      \
	m_entry(SIGNAL, Signal, inline)                          \
	m_entry(DICTIONARY, Dictionary, inline)                  \
	m_entry(ARRAY, Array, inline)                            \
	m_entry(PACKED_BYTE_ARRAY, PackedByteArray, packed)      \
	m_entry(PACKED_INT32_ARRAY, PackedInt32Array, packed)    \
	m_entry(PACKED_INT64_ARRAY, PackedInt64Array, packed)    \
	m_entry(PACKED_FLOAT32_ARRAY, PackedFloat32Array, packed) \
	m_entry(PACKED_FLOAT64_ARRAY, PackedFloat64Array, packed) \
	m_entry(PACKED_STRING_ARRAY, PackedStringArray, packed)  \
	m_entry(PACKED_VECTOR2_ARRAY, PackedVector2Array, packed) \
	m_entry(PACKED_VECTOR3_ARRAY, PackedVector3Array, packed) \
	m_entry(PACKED_COLOR_ARRAY, PackedColorArray, packed)    \
	m_entry(PACKED_VECTOR4_ARRAY, PackedVector4Array, packed)

template <typename T>
struct PackedElement;
template <typename T>
struct PackedElement<Vector<T>> {
	typedef T type;
};

#define ZV_INTERNAL_GETTER_inline(m_type) &_internal_inline
#define ZV_INTERNAL_GETTER_pooled(m_type) &_internal_pooled
#define ZV_INTERNAL_GETTER_object(m_type) &_internal_object
#define ZV_INTERNAL_GETTER_packed(m_type) &_internal_packed<PackedElement<m_type>::type>

static VariantFromTypeConstructorFunc zvextension_get_variant_from_type_constructor(ZVExtensionVariantType p_type) {
	switch (p_type) {
#define ZV_FROM_TYPE_CASE(m_enum, m_type, m_kind) \
	case ZVEXTENSION_VARIANT_TYPE_##m_enum:       \
		return &_variant_from_type<m_type>;
		ZV_VARIANT_RAW_TYPES(ZV_FROM_TYPE_CASE)
#undef ZV_FROM_TYPE_CASE
		default:
			break;
	}
	ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
}

static TypeFromVariantConstructorFunc zvextension_get_variant_to_type_constructor(ZVExtensionVariantType p_type) {
	switch (p_type) {
#define ZV_TO_TYPE_CASE(m_enum, m_type, m_kind) \
	case ZVEXTENSION_VARIANT_TYPE_##m_enum:     \
		return &_type_from_variant<m_type>;
		ZV_VARIANT_RAW_TYPES(ZV_TO_TYPE_CASE)
#undef ZV_TO_TYPE_CASE
		default:
			break;
	}
	ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
}

static VariantGetInternalPtrFunc zvextension_variant_get_ptr_internal_getter(ZVExtensionVariantType p_type) {
	switch (p_type) {
#define ZV_INTERNAL_CASE(m_enum, m_type, m_kind) \
	case ZVEXTENSION_VARIANT_TYPE_##m_enum:      \
		return ZV_INTERNAL_GETTER_##m_kind(m_type);
		ZV_VARIANT_RAW_TYPES(ZV_INTERNAL_CASE)
#undef ZV_INTERNAL_CASE
		default:
			break;
	}
	ERR_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
}

#undef ZV_INTERNAL_GETTER_inline
#undef ZV_INTERNAL_GETTER_pooled
#undef ZV_INTERNAL_GETTER_object
#undef ZV_INTERNAL_GETTER_packed
#undef ZV_VARIANT_RAW_TYPES

// ---------------------------------------------------------------------------
// Values

static void zvextension_variant_new_copy(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionConstVariantPtr p_src) {
	::new (r_dest) Variant(*_variant(p_src));
}

static void zvextension_variant_new_nil(ZVExtensionUninitializedVariantPtr r_dest) {
	::new (r_dest) Variant();
}

static void zvextension_variant_destroy(ZVExtensionVariantPtr p_self) {
	_variant(p_self)->~Variant();
}

static void zvextension_variant_call(ZVExtensionVariantPtr p_self, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	const StringName method = *static_cast<const StringName *>(p_method);
	Variant *ret = ::new (r_return) Variant();
	Callable::CallError error;
	_variant(p_self)->callp(method, reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), int(p_argument_count), *ret, error);
	_copy_call_error(error, r_error);
}

static void zvextension_variant_call_static(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	const StringName method = *static_cast<const StringName *>(p_method);
	Variant *ret = ::new (r_return) Variant();
	Callable::CallError error;
	Variant::call_static(Variant::Type(p_type), method, reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), int(p_argument_count), *ret, error);
	_copy_call_error(error, r_error);
}

static void zvextension_variant_evaluate(ZVExtensionVariantOperator p_op, ZVExtensionConstVariantPtr p_a, ZVExtensionConstVariantPtr p_b, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionBool *r_valid) {
	Variant *ret = ::new (r_return) Variant();
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_op), *_variant(p_a), *_variant(p_b), *ret, valid);
	*r_valid = valid;
}

static void zvextension_variant_set(ZVExtensionVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	bool valid = false;
	_variant(p_self)->set(*_variant(p_key), *_variant(p_value), &valid);
	*r_valid = valid;
}

static void zvextension_variant_set_named(ZVExtensionVariantPtr p_self, ZVExtensionConstStringNamePtr p_key, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	const StringName key = *static_cast<const StringName *>(p_key);
	bool valid = false;
	_variant(p_self)->set_named(key, *_variant(p_value), valid);
	*r_valid = valid;
}

static void zvextension_variant_set_keyed(ZVExtensionVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	bool valid = false;
	_variant(p_self)->set_keyed(*_variant(p_key), *_variant(p_value), valid);
	*r_valid = valid;
}

static void zvextension_variant_set_indexed(ZVExtensionVariantPtr p_self, ZVExtensionInt p_index, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid, ZVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	_variant(p_self)->set_indexed(p_index, *_variant(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

static void zvextension_variant_get(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	::new (r_ret) Variant(_variant(p_self)->get(*_variant(p_key), &valid));
	*r_valid = valid;
}

static void zvextension_variant_get_named(ZVExtensionConstVariantPtr p_self, ZVExtensionConstStringNamePtr p_key, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	const StringName key = *static_cast<const StringName *>(p_key);
	bool valid = false;
	::new (r_ret) Variant(_variant(p_self)->get_named(key, valid));
	*r_valid = valid;
}

static void zvextension_variant_get_keyed(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	::new (r_ret) Variant(_variant(p_self)->get_keyed(*_variant(p_key), valid));
	*r_valid = valid;
}

static void zvextension_variant_get_indexed(ZVExtensionConstVariantPtr p_self, ZVExtensionInt p_index, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid, ZVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	::new (r_ret) Variant(_variant(p_self)->get_indexed(p_index, valid, oob));
	*r_valid = valid;
	*r_oob = oob;
}

static ZVExtensionBool zvextension_variant_iter_init(ZVExtensionConstVariantPtr p_self, ZVExtensionUninitializedVariantPtr r_iter, ZVExtensionBool *r_valid) {
	Variant *iter = ::new (r_iter) Variant();
	bool valid = false;
	const bool more = _variant(p_self)->iter_init(*iter, valid);
	*r_valid = valid;
	return more;
}

static ZVExtensionBool zvextension_variant_iter_next(ZVExtensionConstVariantPtr p_self, ZVExtensionVariantPtr r_iter, ZVExtensionBool *r_valid) {
	bool valid = false;
	const bool more = _variant(p_self)->iter_next(*_variant(r_iter), valid);
	*r_valid = valid;
	return more;
}

static void zvextension_variant_iter_get(ZVExtensionConstVariantPtr p_self, ZVExtensionVariantPtr r_iter, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	::new (r_ret) Variant(_variant(p_self)->iter_get(*_variant(r_iter), valid));
	*r_valid = valid;
}

static ZVExtensionInt zvextension_variant_hash(ZVExtensionConstVariantPtr p_self) {
	return ZVExtensionInt(_variant(p_self)->hash());
}

static ZVExtensionInt zvextension_variant_recursive_hash(ZVExtensionConstVariantPtr p_self, ZVExtensionInt p_recursion_count) {
	return ZVExtensionInt(_variant(p_self)->recursive_hash(int(p_recursion_count)));
}

static ZVExtensionBool zvextension_variant_hash_compare(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_other) {
	return _variant(p_self)->hash_compare(*_variant(p_other), 0, true);
}

static ZVExtensionBool zvextension_variant_booleanize(ZVExtensionConstVariantPtr p_self) {
	return _variant(p_self)->booleanize();
}

// The result is declared initialised but is raw storage all the same.
static void zvextension_variant_duplicate(ZVExtensionConstVariantPtr p_self, ZVExtensionVariantPtr r_ret, ZVExtensionBool p_deep) {
	::new (r_ret) Variant(_variant(p_self)->duplicate(p_deep != 0));
}

static void zvextension_variant_stringify(ZVExtensionConstVariantPtr p_self, ZVExtensionStringPtr r_ret) {
	::new (r_ret) String(_variant(p_self)->stringify());
}

static ZVExtensionVariantType zvextension_variant_get_type(ZVExtensionConstVariantPtr p_self) {
	return ZVExtensionVariantType(_variant(p_self)->get_type());
}

static ZVExtensionBool zvextension_variant_has_method(ZVExtensionConstVariantPtr p_self, ZVExtensionConstStringNamePtr p_method) {
	const StringName method = *static_cast<const StringName *>(p_method);
	return _variant(p_self)->has_method(method);
}

static ZVExtensionBool zvextension_variant_has_member(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	const StringName member = *static_cast<const StringName *>(p_member);
	return Variant::has_member(Variant::Type(p_type), member);
}

static ZVExtensionBool zvextension_variant_has_key(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionBool *r_valid) {
	bool valid = false;
	const bool has = _variant(p_self)->has_key(*_variant(p_key), valid);
	*r_valid = valid;
	return has;
}

// The stored id, read from the storage so that it survives the object.
static ZVObjectInstanceID zvextension_variant_get_object_instance_id(ZVExtensionConstVariantPtr p_self) {
	const Variant *self = _variant(p_self);
	if (self->get_type() != Variant::OBJECT) {
		return 0;
	}
	const uint8_t *storage = static_cast<const uint8_t *>(p_self) + VARIANT_STORAGE_OFFSET;
	return *reinterpret_cast<const uint64_t *>(storage);
}

static void zvextension_variant_get_type_name(ZVExtensionVariantType p_type, ZVExtensionUninitializedStringPtr r_name) {
	::new (r_name) String(Variant::get_type_name(Variant::Type(p_type)));
}

static ZVExtensionVariantType zvextension_variant_get_type_by_name(ZVExtensionConstStringPtr p_type_name) {
	return ZVExtensionVariantType(Variant::get_type_by_name(*static_cast<const String *>(p_type_name)));
}

static ZVExtensionBool zvextension_variant_can_convert(ZVExtensionVariantType p_from, ZVExtensionVariantType p_to) {
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to));
}

static ZVExtensionBool zvextension_variant_can_convert_strict(ZVExtensionVariantType p_from, ZVExtensionVariantType p_to) {
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to));
}

// ---------------------------------------------------------------------------
// Pointer-call functions

static Variant::PtrOperatorEvaluator zvextension_variant_get_ptr_operator_evaluator(ZVExtensionVariantOperator p_operator, ZVExtensionVariantType p_type_a, ZVExtensionVariantType p_type_b) {
	return Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b));
}

static Variant::PtrBuiltinMethod zvextension_variant_get_ptr_builtin_method(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_method, ZVExtensionInt p_hash) {
	const StringName method = *static_cast<const StringName *>(p_method);
	const Variant::PtrBuiltinMethod function = Variant::get_ptr_builtin_method_with_compatibility(Variant::Type(p_type), method, uint32_t(p_hash));
	ERR_FAIL_NULL_V_MSG(function, nullptr, "Error getting method " + String(method) + ", missing or hash mismatch.");
	return function;
}

static Variant::PTRConstructor zvextension_variant_get_ptr_constructor(ZVExtensionVariantType p_type, int32_t p_constructor) {
	return Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor);
}

static Variant::PtrDestructor zvextension_variant_get_ptr_destructor(ZVExtensionVariantType p_type) {
	return Variant::get_ptr_destructor(Variant::Type(p_type));
}

static void zvextension_variant_construct(ZVExtensionVariantType p_type, ZVExtensionUninitializedVariantPtr r_base, const ZVExtensionConstVariantPtr *p_args, int32_t p_argument_count, ZVExtensionCallError *r_error) {
	Variant *base = ::new (r_base) Variant();
	Callable::CallError error;
	Variant::construct(Variant::Type(p_type), *base, reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), p_argument_count, error);
	_copy_call_error(error, r_error);
}

static Variant::PTRSetter zvextension_variant_get_ptr_setter(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	const StringName member = *static_cast<const StringName *>(p_member);
	return Variant::get_member_ptr_setter(Variant::Type(p_type), member);
}

static Variant::PTRGetter zvextension_variant_get_ptr_getter(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	const StringName member = *static_cast<const StringName *>(p_member);
	return Variant::get_member_ptr_getter(Variant::Type(p_type), member);
}

static Variant::PTRIndexedSetter zvextension_variant_get_ptr_indexed_setter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_indexed_setter(Variant::Type(p_type));
}

static Variant::PTRIndexedGetter zvextension_variant_get_ptr_indexed_getter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_indexed_getter(Variant::Type(p_type));
}

static Variant::PTRKeyedSetter zvextension_variant_get_ptr_keyed_setter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_setter(Variant::Type(p_type));
}

static Variant::PTRKeyedGetter zvextension_variant_get_ptr_keyed_getter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_getter(Variant::Type(p_type));
}

static Variant::PTRKeyedChecker zvextension_variant_get_ptr_keyed_checker(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_checker(Variant::Type(p_type));
}

static void zvextension_variant_get_constant_value(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_constant, ZVExtensionUninitializedVariantPtr r_ret) {
	const StringName constant = *static_cast<const StringName *>(p_constant);
	::new (r_ret) Variant(Variant::get_constant_value(Variant::Type(p_type), constant));
}

static Variant::PTRUtilityFunction zvextension_variant_get_ptr_utility_function(ZVExtensionConstStringNamePtr p_function, ZVExtensionInt p_hash) {
	const StringName function = *static_cast<const StringName *>(p_function);
	if (uint32_t(p_hash) != Variant::get_utility_function_hash(function) || (p_hash >> 32) != 0) {
		// A library built against another interface version asks for every
		// function it knows: one report says enough.
		ERR_PRINT_ONCE("Error getting utility function " + String(function) + ", hash mismatch.");
		return nullptr;
	}
	return Variant::get_ptr_utility_function(function);
}

void zvextension_setup_interface_variant() {
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_new_copy);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_new_nil);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_destroy);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_call);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_call_static);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_evaluate);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_named);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_keyed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_set_indexed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_named);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_keyed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_indexed);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_init);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_next);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_iter_get);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_hash);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_recursive_hash);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_hash_compare);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_booleanize);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_duplicate);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_stringify);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_type);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_member);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_has_key);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_object_instance_id);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_type_name);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_type_by_name);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_can_convert);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_can_convert_strict);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_variant_from_type_constructor);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(get_variant_to_type_constructor);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_internal_getter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_operator_evaluator);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_builtin_method);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_constructor);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_destructor);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_construct);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_setter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_getter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_indexed_setter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_indexed_getter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_setter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_getter);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_keyed_checker);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_constant_value);
	ZVEXTENSION_REGISTER_INTERFACE_FUNCTION(variant_get_ptr_utility_function);
}
