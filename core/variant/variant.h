#pragma once

// Variant: the engine's dynamic value, one value of any of 39 types. A
// 32-bit type tag is followed by 16 bytes of storage: small values live
// inline, Transform2D/AABB/Basis/Transform3D/Projection in a pooled cell of
// their own, texts/names/paths/callables/signals as their own handles, and
// containers and packed arrays as pointers to shared, counted records.

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>

class Object;
class IPAddress;
struct AABB;
struct Basis;
struct Face3;
struct Projection;
struct Transform2D;
struct Transform3D;
struct MethodInfo;
template <typename T, typename A>
class List;
class DefaultAllocator;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

class Variant { // 24 bytes
public:
	// The numbers are stored by the binary encoding of values: never renumber.
	enum Type : int32_t {
		NIL,

		// Atomic types.
		BOOL,
		INT,
		FLOAT,
		STRING,

		// Math types.
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,

		// Misc types.
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,

		// Typed arrays.
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,

		VARIANT_MAX
	};

	enum Operator : int32_t {
		// Comparison.
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		// Arithmetic.
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		// Bitwise.
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		// Logic.
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		// Containment.
		OP_IN,
		OP_MAX
	};

	// Record shared by the Variant values holding one packed array.
	struct PackedArrayRefBase {
		SafeRefCount refcount;

		// Conditional increment; false when the record is being destroyed.
		_FORCE_INLINE_ bool reference() { return refcount.ref(); }
		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		// Shares the vector's block; the count is set to 1 last.
		static _FORCE_INLINE_ PackedArrayRef<T> *create(const Vector<T> &p_from) {
			PackedArrayRef<T> *record = memnew(PackedArrayRef<T>);
			record->array = p_from;
			record->refcount.init(1);
			return record;
		}
		static _FORCE_INLINE_ PackedArrayRef<T> *create() {
			PackedArrayRef<T> *record = memnew(PackedArrayRef<T>);
			record->refcount.init(1);
			return record;
		}
		static _FORCE_INLINE_ const Vector<T> &get_array(const PackedArrayRefBase *p_base) {
			return static_cast<const PackedArrayRef<T> *>(p_base)->array;
		}
		static _FORCE_INLINE_ Vector<T> *get_array_ptr(const PackedArrayRefBase *p_base) {
			return &const_cast<PackedArrayRef<T> *>(static_cast<const PackedArrayRef<T> *>(p_base))->array;
		}
	};

	// An object reference. The value owns one reference when the id marks a
	// reference-counted object; otherwise the pointer may outlive the object.
	struct ObjectData {
		ObjectID id;
		Object *pointer = nullptr;

		// Copies another reference; the new one is taken before the old is dropped.
		void assign(const ObjectData &p_from);
		void assign_pointer(Object *p_object);
		void release();
	};

	// 1 for the types whose storage must be released before it is
	// overwritten or dropped.
	static const bool needs_clear[VARIANT_MAX];

private:
	Type type = NIL;

	// Every constructor from a native value leaves unused bytes zero.
	union {
		alignas(8) uint8_t _mem[16];
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
	} _data = {};

	_FORCE_INLINE_ ObjectData &_get_obj() { return *reinterpret_cast<ObjectData *>(&_data._mem[0]); }
	_FORCE_INLINE_ const ObjectData &_get_obj() const { return *reinterpret_cast<const ObjectData *>(&_data._mem[0]); }

	template <typename T>
	_FORCE_INLINE_ T *_as() { return reinterpret_cast<T *>(&_data._mem[0]); }
	template <typename T>
	_FORCE_INLINE_ const T *_as() const { return reinterpret_cast<const T *>(&_data._mem[0]); }

	template <typename T>
	void _init_packed(const Vector<T> &p_array);
	void _zero_storage();

	// Fills this NIL value with a copy of the source's storage.
	bool _copy_plain(const Variant &p_variant);
	void _copy_from(const Variant &p_variant);
	void _clear_internal();

public:
	// Turns this value into a copy of the source.
	void reference(const Variant &p_variant);
	_FORCE_INLINE_ Type get_type() const { return type; }
	static String get_type_name(Variant::Type p_type);
	// VARIANT_MAX for a text that names no type.
	static Variant::Type get_type_by_name(const String &p_type_name);
	static bool is_type_shared(Variant::Type p_type);

	bool is_shared() const;
	bool is_read_only() const;
	// False only for an OBJECT value holding a pointer.
	bool is_null() const;
	bool is_ref_counted() const;
	bool is_one() const;

	// The stored pointer, unchecked; null for other types.
	Object *get_object_ptr() const;
	// The live object through the object database, or null.
	Object *get_validated_object() const;
	// As above; r_previously_freed tells a freed object from the null object.
	Object *get_validated_object_with_check(bool &r_previously_freed) const;

	_FORCE_INLINE_ void clear() {
		if (unlikely(needs_clear[type])) {
			_clear_internal();
		}
		type = NIL;
		_zero_storage();
	}

	// Defined in variant_convert.cpp.
	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);
	bool is_zero() const;
	void zero();
	operator int64_t() const;
	operator int32_t() const;
	operator int16_t() const;
	operator int8_t() const;
	operator uint64_t() const;
	operator uint32_t() const;
	operator uint16_t() const;
	operator uint8_t() const;
	operator ObjectID() const;
	operator float() const;
	operator double() const;
	operator StringName() const;
	operator NodePath() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Basis() const;
	operator Quaternion() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;
	operator ::RID() const;
	operator Dictionary() const;
	operator Array() const;
	operator Callable() const;
	operator Signal() const;
	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;
	operator Vector<StringName>() const;
	operator Vector<Face3>() const;
	operator Vector<Variant>() const;
	operator Vector<Plane>() const;
	operator Vector<::RID>() const;
	operator IPAddress() const;
	// The platform's second integer types of one width (long on one target,
	// long long on the other) convert with the rules of their width.
	template <typename T>
		requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) >= 4 &&
				!std::is_same_v<T, int32_t> && !std::is_same_v<T, uint32_t> &&
				!std::is_same_v<T, int64_t> && !std::is_same_v<T, uint64_t> &&
				!std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
	operator T() const {
		if constexpr (sizeof(T) == 8) {
			return T(std::is_signed_v<T> ? uint64_t(operator int64_t()) : operator uint64_t());
		} else {
			return T(std::is_signed_v<T> ? uint32_t(operator int32_t()) : operator uint32_t());
		}
	}
	Variant(const Vector<::RID> &p_array);

	// Defined in variant_hash.cpp.
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	bool identity_compare(const Variant &p_variant) const;
	// Deep, type-strict equality: hash_compare with count 0 and NaN equal to NaN.
	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;
	friend struct StringLikeVariantEquality;
	friend struct StringLikeVariantOrder;

	// Defined in variant_text.cpp.
	String stringify(int p_recursion_count = 0) const;
	operator String() const;
	// The value in the text syntax of files (compatible forms); defined with
	// the text writer in variant_parser_writer.cpp.
	String get_construct_string() const;
	// The value as compact JSON text with sorted keys (defined in variant_text.cpp).
	String to_json_string() const;

	// Defined in variant_call_error.cpp.
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	void _variant_call_error(const String &p_method, Callable::CallError &p_error);

	// Defined in variant_call.cpp.
	friend struct VariantCallAccess; // The built-in method wrappers read and write storage in place.
	typedef void (*ValidatedBuiltinMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*PtrBuiltinMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);
	// Creates the built-in method tables and registers every built-in method.
	static void _register_variant_methods();
	static void _unregister_variant_methods();
	// Frees every built-in method table; nothing may read them afterwards.
	static void unregister_builtin_method_tables();
	// Calls a method by name; failures are reported only through r_error.
	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// As callp, refusing built-in methods that change the value.
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	// The result of a call by name, or NIL when it failed; the failure is dropped.
	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (size_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Variant ret;
		Callable::CallError error;
		callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)), ret, error);
		return ret;
	}
	bool has_method(const StringName &p_method) const;
	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltinMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PtrBuiltinMethod get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method);
	// The pointer call of the current or an older signature with that hash; null otherwise.
	static PtrBuiltinMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static String get_builtin_method_argument_name(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Vector<Variant> get_builtin_method_default_arguments(Variant::Type p_type, const StringName &p_method);
	static bool has_builtin_method_return_value(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_const(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_static(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	// The signature hash native extensions name a method by.
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
	static Vector<uint32_t> get_builtin_method_compatibility_hashes(Variant::Type p_type, const StringName &p_method);
	// Appends the type's method names in registration order.
	static void get_builtin_method_list(Variant::Type p_type, List<StringName, DefaultAllocator> *p_list);
	// -1 for a bad type.
	static int get_builtin_method_count(Variant::Type p_type);

	// Named constants and enums of the value types (variant_call_constants.cpp).
	// The tables are filled once at start-up, then only read.
	static void register_builtin_constants();
	static void unregister_builtin_constant_tables();
	static void add_enum_constant(Variant::Type p_type, const StringName &p_enum_type_name, const StringName &p_enumeration_name, int32_t p_value);
	static void add_value_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value);
	// The same as add_value_constant, under the name the registration uses.
	static void add_builtin_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value);
	static void get_constants_for_type(Variant::Type p_type, List<StringName, DefaultAllocator> *p_constants);
	static int get_constants_count_for_type(Variant::Type p_type);
	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	// A miss gives the int -1, a bad type the int 0; r_valid tells them from a real value.
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static void get_enums_for_type(Variant::Type p_type, List<StringName, DefaultAllocator> *p_enums);
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName, DefaultAllocator> *p_enumerations);
	static int32_t get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);
	void get_method_list(List<MethodInfo, DefaultAllocator> *p_list) const;

	// Defined with the operator table (variant_op.cpp).
	friend struct VariantOpAccess; // The evaluators read and write storage in place.
	typedef void (*OperatorEvaluatorFunction)(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid);
	typedef void (*ValidatedOperatorEvaluator)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	typedef void (*PtrOperatorEvaluator)(const void *p_left, const void *p_right, void *r_ret);
	static void register_operator_table();
	static void unregister_operator_table();
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static String get_operator_name(Operator p_op);
	// NIL when the operator is not defined for the pair.
	static Variant::Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	// Null when the operator is not defined for the pair.
	static ValidatedOperatorEvaluator get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PtrOperatorEvaluator get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	bool booleanize() const;
	// Whether p_index is in this value (OP_IN); false for an undefined pair.
	bool in(const Variant &p_index, bool *r_valid = nullptr) const;

	// Defined in variant_setget.cpp. The mode is the resource layer's deep
	// duplication mode (none, internal, all), passed through unchanged.
	Variant duplicate(bool p_deep = false) const;
	// Deep, with the mode; a mode outside none/internal/all gives NIL.
	Variant duplicate_deep(int p_deep_subresources_mode) const;
	Variant recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;

	// Defined in variant_setget.cpp (split into variant_setget_members.cpp,
	// variant_setget_indexed.cpp and variant_setget_iter.cpp): members,
	// indexes, keys and iteration.
	enum VariantAccessError : int32_t {
		ACCESS_OK,
		ACCESS_KEYED_ERROR,
		ACCESS_NAMED_ERROR,
		ACCESS_INDEXED_ERROR,
	};
	friend struct VariantSetGetAccess; // The accessors read and write storage in place.
	// Members: the result of a validated getter already holds the member type.
	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_value);
	typedef void (*PTRSetter)(void *p_base, const void *p_value);
	typedef void (*PTRGetter)(const void *p_base, void *r_value);
	static bool has_member(Variant::Type p_type, const StringName &p_member);
	// NIL when the type has no such member.
	static Variant::Type get_member_type(Variant::Type p_type, const StringName &p_member);
	static int get_member_count(Variant::Type p_type);
	// Appends in registration order; p_type is not checked.
	static void get_member_list(Variant::Type p_type, List<StringName, DefaultAllocator> *r_members);
	static ValidatedSetter get_member_validated_setter(Variant::Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Variant::Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Variant::Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Variant::Type p_type, const StringName &p_member);
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;
	void get_property_list(List<struct PropertyInfo, DefaultAllocator> *r_list) const;
	// Indexes.
	typedef void (*ValidatedIndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob);
	typedef void (*PTRIndexedSetter)(void *p_base, int64_t p_index, const void *p_value);
	typedef void (*PTRIndexedGetter)(const void *p_base, int64_t p_index, void *r_value);
	static bool has_indexing(Variant::Type p_type);
	static Variant::Type get_indexed_element_type(Variant::Type p_type);
	static uint32_t get_indexed_element_usage(Variant::Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Variant::Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Variant::Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Variant::Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Variant::Type p_type);
	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	// 0 for an Array (its elements are not counted here) and for types without indexes.
	uint64_t get_indexed_size() const;
	// Keys.
	typedef void (*ValidatedKeyedSetter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PTRKeyedSetter)(void *p_base, const void *p_key, const void *p_value);
	typedef void (*PTRKeyedGetter)(const void *p_base, const void *p_key, void *r_value);
	typedef uint32_t (*PTRKeyedChecker)(const void *p_base, const void *p_key);
	static bool is_keyed(Variant::Type p_type);
	static ValidatedKeyedSetter get_member_validated_keyed_setter(Variant::Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Variant::Type p_type);
	static ValidatedKeyedChecker get_member_validated_keyed_checker(Variant::Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Variant::Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Variant::Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Variant::Type p_type);
	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;
	// Keyed, named or indexed access, chosen by the types of this value and the key.
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr, VariantAccessError *r_error = nullptr);
	Variant get(const Variant &p_key, bool *r_valid = nullptr, VariantAccessError *r_error = nullptr) const;
	// Iteration; the caller owns the iterator.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;
	// Start-up fills the member lists and the indexed and keyed tables;
	// shutdown empties only the member lists.
	static void _register_variant_setters_getters();
	static void _unregister_variant_setters_getters();

	// Defined in variant_construct.cpp.
	friend struct VariantConstructAccess; // The constructor kinds build values in place.
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructor)(void *r_base, const void **p_args);
	static void register_constructor_table();
	static void construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int get_constructor_count(Variant::Type p_type);
	static ValidatedConstructor get_validated_constructor(Variant::Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Variant::Type p_type, int p_constructor);
	static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
	static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
	static void get_constructor_list(Type p_type, List<MethodInfo, DefaultAllocator> *r_list);

	// Defined in variant_destruct.cpp.
	typedef void (*PtrDestructor)(void *p_base);
	static void register_ptr_destructors();
	static void unregister_ptr_destructors();
	// The same two steps under the names start-up uses.
	static void register_destructor_table();
	static void unregister_destructor_table();
	static PtrDestructor get_ptr_destructor(Variant::Type p_type);
	static bool has_destructor(Variant::Type p_type);

	// Start-up and shutdown of every per-type table; defined in variant.cpp.
	static void register_types();
	static void unregister_types();

	// Same-type assignment reuses the storage it owns.
	void operator=(const Variant &p_variant);
	// Takes over the source's storage and leaves the source NIL.
	void operator=(Variant &&p_variant);

	Variant(bool p_bool);
	Variant(int8_t p_int);
	Variant(int16_t p_int);
	Variant(int32_t p_int);
	Variant(int64_t p_int);
	Variant(uint8_t p_int);
	Variant(uint16_t p_int);
	Variant(uint32_t p_int);
	Variant(uint64_t p_int);
	// The platform's second integer types of one width.
	template <typename T>
		requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) >= 4 &&
				!std::is_same_v<T, int32_t> && !std::is_same_v<T, uint32_t> &&
				!std::is_same_v<T, int64_t> && !std::is_same_v<T, uint64_t> &&
				!std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>)
	Variant(T p_int) {
		type = INT;
		_data._int = std::is_signed_v<T> ? int64_t(p_int) : int64_t(uint64_t(p_int));
	}
	Variant(float p_float);
	Variant(double p_double);
	// An INT holding the id's bits, not an object.
	Variant(const ObjectID &p_id);
	Variant(const String &p_string);
	// Latin-1; null gives the empty string.
	Variant(const char *p_string);
	// UTF-32; null gives the empty string.
	Variant(const char32_t *p_string);
	Variant(const StringName &p_string);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const Quaternion &p_quaternion);
	Variant(const Color &p_color);
	Variant(const Transform2D &p_transform);
	Variant(const ::AABB &p_aabb);
	Variant(const Basis &p_matrix);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const NodePath &p_node_path);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);
	Variant(std::initializer_list<Variant> p_init);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<Plane> &p_array);
	// The address's text.
	Variant(const IPAddress &p_address);
	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);
	// The faces' vertices in order, three per face.
	Variant(const Vector<Face3> &p_face_array);
	// The names' texts.
	Variant(const Vector<StringName> &p_string_array);

	Variant(const Variant &p_variant);
	_FORCE_INLINE_ Variant() {}
	_FORCE_INLINE_ ~Variant() {
		if (unlikely(needs_clear[type])) {
			_clear_internal();
		}
	}

	// Defined in variant_utility.cpp: the registry of the global utility functions.
	enum UtilityFunctionCategory : int32_t {
		UTILITY_CATEGORY_MATH,
		UTILITY_CATEGORY_RANDOM,
		UTILITY_CATEGORY_GENERAL,
	};
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);
	// The whole catalogue, last step of start-up; and its removal at shutdown.
	static void _register_variant_utility_functions();
	static void unregister_utility_functions();
	// Checks the count of a non-variadic function (codes 1, 3, 4), then calls its general form.
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	// Null when the name is not registered.
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static UtilityFunctionCategory get_utility_function_category(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static String get_utility_function_argument_name(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	// Signature hash without the name; 0 (reported) when not registered.
	static uint32_t get_utility_function_hash(const StringName &p_name);
	// Appends the names in registration order.
	static void get_utility_function_list(List<StringName, DefaultAllocator> *r_functions);
	static int get_utility_function_count();
};

static_assert(sizeof(Variant) == 24);

// Hashing of Variant keys in hash maps and sets; defined in variant_hash.cpp.
struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

template <>
struct HashMapComparatorDefault<Variant> {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs, 0, true); }
};

// Key equality of dictionaries: a String and a StringName of one text are
// the same key. Defined in variant_hash.cpp.
struct StringLikeVariantEquality {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// Less-than of sorts over values. Defined in variant_hash.cpp.
struct StringLikeVariantOrder {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// A value's text, quoting texts; for the elements of containers. Defined in
// variant_text.cpp.
String stringify_with_quotes(const Variant &p_variant, int p_recursion_count);

// Value lists and message formatting.

// The values as a vector of Variants, in order; one allocation of exactly
// their number.
template <typename... VarArgs>
Vector<Variant> make_variant_vector(const VarArgs &...p_args) {
	return Vector<Variant>{ Variant(p_args)... };
}

// p_text formatted by String::sprintf with the values. A format that does not
// fit its values is reported (quoting the format, so the caller can be found)
// and gives an empty String, never a half-formatted text.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs &...p_args) {
	bool error = false;
	String fmt;
	if constexpr (sizeof...(p_args) == 0) {
		fmt = p_text.sprintf(nullptr, 0, &error);
	} else {
		// Read in place by sprintf: no container is built for the call.
		const Variant args[sizeof...(p_args)] = { Variant(p_args)... };
		fmt = p_text.sprintf(args, int64_t(sizeof...(p_args)), &error);
	}
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");
	return fmt;
}
