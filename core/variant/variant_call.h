#pragma once

// Built-in methods of the value types. Each method is one record in its
// type's table, holding four generated functions: the checked call on
// Variant arguments, the validated call on Variants whose types the caller
// has proven, the pointer call on native values and the argument-type query.
//
// The functions are produced by BuiltinWrapper from the operation's C++
// signature, so registering a method is one line naming the operation:
//   register_builtin_method<BuiltinMember<&String::length>>("length", {}, {});
// The flavours differ only in where the value the method runs on comes from:
// BuiltinMember (a member of the value type), BuiltinNameToText and
// BuiltinNameFunction (a String operation run on a StringName's text),
// BuiltinStatic (no value), BuiltinFunction (a function taking the value as
// its first parameter) and BuiltinVararg (any number of further arguments,
// checked by the operation itself).

#include "core/object/method_bind_types.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// One built-in method. The call functions are plain pointers so a caller
// that found the record once can keep calling them.
struct BuiltinMethodRecord {
	typedef void (*CallFunction)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeFunction)(int p_argument);

	CallFunction call = nullptr;
	Variant::ValidatedBuiltinMethod validated_call = nullptr;
	Variant::PtrBuiltinMethod ptrcall = nullptr;
	// Defaults of the last arguments, in argument order.
	Vector<Variant> default_arguments;
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_value = false;
	bool is_vararg = false;
	// NIL with has_return_value: the result may be of any type.
	Variant::Type return_type = Variant::NIL;
	int32_t argument_count = 0;
	ArgumentTypeFunction get_argument_type = nullptr;
};

template <typename T>
struct BuiltinPackedElement {};
template <typename E>
struct BuiltinPackedElement<Vector<E>> {
	using Type = E;
};

// In-place access to a Variant's storage for the method wrappers.
struct VariantCallAccess {
	template <typename T>
	static T *get(Variant *p_variant) {
		constexpr Variant::Type type = TypeDescription<T>::VARIANT_TYPE;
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
			return Variant::PackedArrayRef<typename BuiltinPackedElement<T>::Type>::get_array_ptr(p_variant->_data.packed_array);
		} else {
			static_assert(type != Variant::NIL && type != Variant::OBJECT, "Not a value held in the storage.");
			return reinterpret_cast<T *>(&p_variant->_data._mem[0]);
		}
	}
	template <typename T>
	static const T *get(const Variant *p_variant) {
		return get<T>(const_cast<Variant *>(p_variant));
	}
	static _FORCE_INLINE_ bool &payload_bool(Variant *p_variant) { return p_variant->_data._bool; }
	static _FORCE_INLINE_ int64_t &payload_int(Variant *p_variant) { return p_variant->_data._int; }
	static _FORCE_INLINE_ double &payload_float(Variant *p_variant) { return p_variant->_data._float; }
	static _FORCE_INLINE_ bool payload_bool(const Variant *p_variant) { return p_variant->_data._bool; }
	static _FORCE_INLINE_ int64_t payload_int(const Variant *p_variant) { return p_variant->_data._int; }
	static _FORCE_INLINE_ double payload_float(const Variant *p_variant) { return p_variant->_data._float; }
};

// Reads an argument of a validated call straight from the storage.
template <typename T>
_FORCE_INLINE_ decltype(auto) builtin_arg_from_payload(const Variant *p_arg) {
	if constexpr (std::is_same_v<T, Variant>) {
		return static_cast<const Variant &>(*p_arg);
	} else if constexpr (std::is_same_v<T, bool>) {
		return bool(VariantCallAccess::payload_bool(p_arg));
	} else if constexpr (std::is_enum_v<T>) {
		return T(std::underlying_type_t<T>(VariantCallAccess::payload_int(p_arg)));
	} else if constexpr (std::is_integral_v<T>) {
		return T(VariantCallAccess::payload_int(p_arg));
	} else if constexpr (std::is_floating_point_v<T>) {
		return T(VariantCallAccess::payload_float(p_arg));
	} else {
		return static_cast<const T &>(*VariantCallAccess::get<T>(p_arg));
	}
}

// Writes a validated call's result: only the payload of a result the caller
// has already given the return type; a Variant result is assigned whole.
template <typename T, typename V>
_FORCE_INLINE_ void builtin_ret_to_payload(Variant *r_ret, V &&p_value) {
	if constexpr (std::is_same_v<T, Variant>) {
		*r_ret = std::forward<V>(p_value);
	} else if constexpr (std::is_same_v<T, bool>) {
		VariantCallAccess::payload_bool(r_ret) = bool(p_value);
	} else if constexpr (std::is_enum_v<T>) {
		VariantCallAccess::payload_int(r_ret) = int64_t(std::underlying_type_t<T>(p_value));
	} else if constexpr (std::is_integral_v<T>) {
		// Widened by the result's own signedness.
		VariantCallAccess::payload_int(r_ret) = int64_t(p_value);
	} else if constexpr (std::is_floating_point_v<T>) {
		VariantCallAccess::payload_float(r_ret) = double(p_value);
	} else {
		*VariantCallAccess::get<T>(r_ret) = std::forward<V>(p_value);
	}
}

// Argument count, defaults and the strict type test of a checked call. False
// (count error set) when the operation must not run; otherwise r_argv holds
// every argument and r_error names the lowest failing argument, if any.
bool builtin_prepare_arguments(const Variant::Type *p_types, int p_count, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defaults, Callable::CallError &r_error, const Variant **r_argv);

// Types a Variant holds as exactly that C++ value, which a checked call may
// then read in place instead of converting.
template <typename T>
inline constexpr bool builtin_reads_in_place = std::is_same_v<T, String> || std::is_same_v<T, StringName> || std::is_same_v<T, NodePath> ||
		std::is_same_v<T, ::RID> || std::is_same_v<T, Callable> || std::is_same_v<T, Signal> || std::is_same_v<T, Dictionary> ||
		std::is_same_v<T, Array> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector2i> || std::is_same_v<T, Rect2> ||
		std::is_same_v<T, Rect2i> || std::is_same_v<T, Vector3> || std::is_same_v<T, Vector3i> || std::is_same_v<T, Transform2D> ||
		std::is_same_v<T, Vector4> || std::is_same_v<T, Vector4i> || std::is_same_v<T, Plane> || std::is_same_v<T, Quaternion> ||
		std::is_same_v<T, ::AABB> || std::is_same_v<T, Basis> || std::is_same_v<T, Transform3D> || std::is_same_v<T, Projection> ||
		std::is_same_v<T, Color> || std::is_same_v<T, PackedByteArray> || std::is_same_v<T, PackedInt32Array> ||
		std::is_same_v<T, PackedInt64Array> || std::is_same_v<T, PackedFloat32Array> || std::is_same_v<T, PackedFloat64Array> ||
		std::is_same_v<T, PackedStringArray> || std::is_same_v<T, PackedVector2Array> || std::is_same_v<T, PackedVector3Array> ||
		std::is_same_v<T, PackedColorArray> || std::is_same_v<T, PackedVector4Array>;

// One argument of a checked call, converted to its parameter's type.
template <typename T, bool m_in_place = builtin_reads_in_place<T>>
class BuiltinCheckedArg {
	T value;

public:
	explicit BuiltinCheckedArg(const Variant &p_arg) :
			value(ArgumentPassing<T>::from_variant(p_arg)) {}
	_FORCE_INLINE_ const T &get() const { return value; }
};

// An argument already of the parameter's type is read where it is; only
// another type is converted, into storage of the argument's own.
template <typename T>
class BuiltinCheckedArg<T, true> {
	const T *pointer = nullptr;
	alignas(T) uint8_t storage[sizeof(T)];
	bool converted = false;

public:
	explicit BuiltinCheckedArg(const Variant &p_arg) {
		if (p_arg.get_type() == TypeDescription<T>::VARIANT_TYPE) {
			pointer = VariantCallAccess::get<T>(&p_arg);
		} else {
			pointer = new (storage) T(ArgumentPassing<T>::from_variant(p_arg));
			converted = true;
		}
	}
	~BuiltinCheckedArg() {
		if (converted) {
			pointer->~T();
		}
	}
	BuiltinCheckedArg(const BuiltinCheckedArg &) = delete;
	BuiltinCheckedArg &operator=(const BuiltinCheckedArg &) = delete;
	_FORCE_INLINE_ const T &get() const { return *pointer; }
};

// Where the value a method runs on comes from, on each call path.
template <typename T>
struct BuiltinValueBase {
	static constexpr Variant::Type TYPE = TypeDescription<T>::VARIANT_TYPE;
	static _FORCE_INLINE_ T &from_variant(Variant *p_base) { return *VariantCallAccess::get<T>(p_base); }
	static _FORCE_INLINE_ T &from_pointer(void *p_base) { return *static_cast<T *>(p_base); }
};

// A String sharing the name's text; the name itself is never changed.
struct BuiltinNameTextBase {
	static constexpr Variant::Type TYPE = Variant::STRING_NAME;
	static _FORCE_INLINE_ String from_variant(Variant *p_base) { return VariantCallAccess::get<StringName>(p_base)->operator String(); }
	static _FORCE_INLINE_ String from_pointer(void *p_base) { return static_cast<const StringName *>(p_base)->operator String(); }
};

template <Variant::Type m_type>
struct BuiltinNoBase {
	static constexpr Variant::Type TYPE = m_type;
	static _FORCE_INLINE_ std::nullptr_t from_variant(Variant *) { return nullptr; }
	static _FORCE_INLINE_ std::nullptr_t from_pointer(void *) { return nullptr; }
};

// The four functions of one method. Op::invoke(base, arguments...) runs the
// operation; Base says where the base value comes from.
template <typename Op, typename Base, bool m_const, bool m_static, bool m_clears_result, typename R, typename... P>
struct BuiltinWrapper {
	static constexpr Variant::Type BASE_TYPE = Base::TYPE;
	static constexpr bool IS_CONST = m_const;
	static constexpr bool IS_STATIC = m_static;
	static constexpr bool IS_VARARG = false;
	static constexpr bool HAS_RETURN_VALUE = !std::is_void_v<R>;
	static constexpr int ARGUMENT_COUNT = int(sizeof...(P));

	static constexpr Variant::Type return_type() {
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return TypeDescription<BindType<R>>::VARIANT_TYPE;
		}
	}
	// One spare entry so that an empty parameter list still gives an array.
	static constexpr Variant::Type argument_types[sizeof...(P) + 1] = { TypeDescription<BindType<P>>::VARIANT_TYPE..., Variant::NIL };

	static Variant::Type get_argument_type(int p_argument) {
		return (p_argument >= 0 && p_argument < ARGUMENT_COUNT) ? argument_types[p_argument] : Variant::NIL;
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defaults, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<R> && m_clears_result) {
			// Before any check: a refused call also leaves NIL.
			r_ret.clear();
		}
		const Variant *argv[sizeof...(P) + 1];
		if (!builtin_prepare_arguments(argument_types, ARGUMENT_COUNT, p_args, p_argcount, p_defaults, r_error, argv)) {
			return;
		}
		_call(p_base, argv, r_ret, std::index_sequence_for<P...>{});
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		_validated_call(p_base, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
		_ptrcall(p_base, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	static BuiltinMethodRecord make_record() {
		BuiltinMethodRecord record;
		record.call = &call;
		record.validated_call = &validated_call;
		record.ptrcall = &ptrcall;
		record.is_const = IS_CONST;
		record.is_static = IS_STATIC;
		record.has_return_value = HAS_RETURN_VALUE;
		record.is_vararg = IS_VARARG;
		record.return_type = return_type();
		record.argument_count = ARGUMENT_COUNT;
		record.get_argument_type = &get_argument_type;
		return record;
	}

private:
	template <size_t... Is>
	static _FORCE_INLINE_ void _call(Variant *p_base, const Variant **p_argv, Variant &r_ret, std::index_sequence<Is...>) {
		// A method that changes its base gets converted copies, so that an
		// argument sharing the base's storage is not changed under it.
		if constexpr (std::is_void_v<R>) {
			Op::invoke(Base::from_variant(p_base), BuiltinCheckedArg<BindType<P>, m_const && builtin_reads_in_place<BindType<P>>>(*p_argv[Is]).get()...);
			(void)r_ret;
		} else {
			r_ret = ArgumentPassing<BindType<R>>::to_variant(Op::invoke(Base::from_variant(p_base), BuiltinCheckedArg<BindType<P>, m_const && builtin_reads_in_place<BindType<P>>>(*p_argv[Is]).get()...));
		}
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _validated_call(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			Op::invoke(Base::from_variant(p_base), builtin_arg_from_payload<BindType<P>>(p_args[Is])...);
			(void)r_ret;
		} else {
			builtin_ret_to_payload<BindType<R>>(r_ret, Op::invoke(Base::from_variant(p_base), builtin_arg_from_payload<BindType<P>>(p_args[Is])...));
		}
		(void)p_args;
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _ptrcall(void *p_base, const void **p_args, void *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			Op::invoke(Base::from_pointer(p_base), ArgumentPassing<BindType<P>>::from_pointer(p_args[Is])...);
			(void)r_ret;
		} else {
			ArgumentPassing<BindType<R>>::to_pointer(Op::invoke(Base::from_pointer(p_base), ArgumentPassing<BindType<P>>::from_pointer(p_args[Is])...), r_ret);
		}
		(void)p_args;
	}
};

// Operations, by how they are called.
template <auto M>
struct BuiltinMemberOp {
	template <typename B, typename... A>
	static _FORCE_INLINE_ decltype(auto) invoke(B &&p_base, A &&...p_args) { return (p_base.*M)(std::forward<A>(p_args)...); }
};

template <auto F>
struct BuiltinFunctionOp {
	template <typename B, typename... A>
	static _FORCE_INLINE_ decltype(auto) invoke(B &&p_base, A &&...p_args) { return F(std::forward<B>(p_base), std::forward<A>(p_args)...); }
};

template <auto F>
struct BuiltinStaticOp {
	template <typename... A>
	static _FORCE_INLINE_ decltype(auto) invoke(std::nullptr_t, A &&...p_args) { return F(std::forward<A>(p_args)...); }
};

// A member function of the value type.
template <auto M, typename S = decltype(M)>
struct BuiltinMember;
template <auto M, typename R, typename T, typename... P>
struct BuiltinMember<M, R (T::*)(P...) const> : BuiltinWrapper<BuiltinMemberOp<M>, BuiltinValueBase<T>, true, false, true, R, P...> {};
template <auto M, typename R, typename T, typename... P>
struct BuiltinMember<M, R (T::*)(P...)> : BuiltinWrapper<BuiltinMemberOp<M>, BuiltinValueBase<T>, false, false, true, R, P...> {};

// A const String member run on the text of a StringName.
template <auto M, typename S = decltype(M)>
struct BuiltinNameToText;
template <auto M, typename R, typename... P>
struct BuiltinNameToText<M, R (String::*)(P...) const> : BuiltinWrapper<BuiltinMemberOp<M>, BuiltinNameTextBase, true, false, true, R, P...> {};

// A function of this file taking the value first; const when it takes the
// value by const reference. Without a result it leaves the result alone.
template <auto F, typename S = decltype(F)>
struct BuiltinFunction;
template <auto F, typename R, typename T, typename... P>
struct BuiltinFunction<F, R (*)(const T &, P...)> : BuiltinWrapper<BuiltinFunctionOp<F>, BuiltinValueBase<T>, true, false, false, R, P...> {};
template <auto F, typename R, typename T, typename... P>
struct BuiltinFunction<F, R (*)(T &, P...)> : BuiltinWrapper<BuiltinFunctionOp<F>, BuiltinValueBase<T>, false, false, false, R, P...> {};

// A function of the value's text run on a StringName.
template <auto F, typename S = decltype(F)>
struct BuiltinNameFunction;
template <auto F, typename R, typename... P>
struct BuiltinNameFunction<F, R (*)(const String &, P...)> : BuiltinWrapper<BuiltinFunctionOp<F>, BuiltinNameTextBase, true, false, false, R, P...> {};

// A static operation of type m_type: no value.
template <Variant::Type m_type, auto F, typename S = decltype(F)>
struct BuiltinStatic;
template <Variant::Type m_type, auto F, typename R, typename... P>
struct BuiltinStatic<m_type, F, R (*)(P...)> : BuiltinWrapper<BuiltinStaticOp<F>, BuiltinNoBase<m_type>, false, true, true, R, P...> {};

// A method taking further arguments after its fixed ones. F(value, arguments,
// count, result, error) does every check itself: no count check, no default,
// no conversion here. R is void (no result), Variant (any result) or the
// result's type; m_fixed_type is the type of a fixed leading argument.
template <auto F, typename R, int m_fixed_count = 0, Variant::Type m_fixed_type = Variant::NIL, typename S = decltype(F)>
struct BuiltinVararg;
template <auto F, typename R, int m_fixed_count, Variant::Type m_fixed_type, typename T>
struct BuiltinVararg<F, R, m_fixed_count, m_fixed_type, void (*)(const T &, const Variant **, int, Variant &, Callable::CallError &)> {
	static constexpr Variant::Type BASE_TYPE = TypeDescription<T>::VARIANT_TYPE;

	// The fixed argument's type for every index, as the leading argument
	// decides how the rest are read.
	static Variant::Type get_argument_type(int) { return m_fixed_count > 0 ? m_fixed_type : Variant::NIL; }

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
		F(*VariantCallAccess::get<T>(p_base), p_args, p_argcount, r_ret, r_error);
	}

	// The outcome of the call is dropped.
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError error;
		F(*VariantCallAccess::get<T>(p_base), p_args, p_argcount, *r_ret, error);
	}

	// Arguments arrive as Variants; the base and the result are native.
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		LocalVector<Variant> args;
		LocalVector<const Variant *> argptrs;
		if (p_argcount > 0) {
			args.resize(uint32_t(p_argcount));
			argptrs.resize(uint32_t(p_argcount));
			for (int i = 0; i < p_argcount; i++) {
				args[uint32_t(i)] = *static_cast<const Variant *>(p_args[i]);
				argptrs[uint32_t(i)] = &args[uint32_t(i)];
			}
		}
		const Variant base = *static_cast<const T *>(p_base);
		Variant result;
		Callable::CallError error;
		F(*VariantCallAccess::get<T>(&base), p_argcount > 0 ? argptrs.ptr() : nullptr, p_argcount, result, error);
		if constexpr (std::is_same_v<R, Variant>) {
			*static_cast<Variant *>(r_ret) = result;
		} else if constexpr (!std::is_void_v<R>) {
			ArgumentPassing<R>::to_pointer(ArgumentPassing<R>::from_variant(result), r_ret);
		}
	}

	static BuiltinMethodRecord make_record() {
		BuiltinMethodRecord record;
		record.call = &call;
		record.validated_call = &validated_call;
		record.ptrcall = &ptrcall;
		record.is_const = true;
		record.is_static = false;
		record.has_return_value = !std::is_void_v<R>;
		record.is_vararg = true;
		if constexpr (!std::is_void_v<R>) {
			record.return_type = TypeDescription<R>::VARIANT_TYPE;
		}
		record.argument_count = m_fixed_count;
		record.get_argument_type = &get_argument_type;
		return record;
	}
};

// Files a record under its type and name, or reports why not.
void builtin_method_register_record(Variant::Type p_type, const char *p_name, BuiltinMethodRecord &p_record);
void builtin_method_register_compat_record(Variant::Type p_type, const char *p_name, BuiltinMethodRecord &p_record);

template <typename T>
void register_builtin_method(const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	BuiltinMethodRecord imi = T::make_record();
	imi.argument_names = p_argument_names;
	imi.default_arguments = p_default_arguments;
	builtin_method_register_record(T::BASE_TYPE, p_name, imi);
}

// An older signature of a method already registered on the same type.
template <typename T>
void register_builtin_compat_method(const char *p_name, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments) {
	BuiltinMethodRecord imi = T::make_record();
	imi.argument_names = p_argument_names;
	imi.default_arguments = p_default_arguments;
	builtin_method_register_compat_record(T::BASE_TYPE, p_name, imi);
}

// Registration of the built-in methods of one family of value types, called
// in this order at start-up after the String and StringName methods:
// vectors, rectangles, planes, quaternions and colours
// (variant_call_math.cpp); transforms, bounds, projections, dictionaries,
// callables, signals, node paths and RIDs (variant_call_transforms.cpp);
// arrays and packed arrays (variant_call_containers.cpp).
void register_builtin_methods_math();
void register_builtin_methods_transforms();
void register_builtin_methods_containers();
