#pragma once

// The typed binders: one class template per signature (result type, then the
// parameter types exactly as declared), shared by every class that binds a
// method of that signature. The declaring class is data (instance_class); the
// member-function pointer is kept as a pointer to a member of Object, which
// every bound class derives from, so calling it applies the usual adjustment.
//
// MethodBindT / MethodBindTC: member functions without a result (non-const / const)
// MethodBindTR / MethodBindTRC: member functions with a result
// MethodBindTS / MethodBindTRS: functions without an object
//
// invoke_with_variants / invoke_with_variants_ret are the dynamic-path
// helpers: argument count against parameters and defaults, strict checks
// from the last argument to the first, conversion, call, result.

#include "core/object/method_bind.h"
#include "core/object/method_bind_types.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <utility>

// ---------------------------------------------------------------------------
// Per-signature tables

template <typename... P>
struct BindSignature {
	static constexpr int COUNT = int(sizeof...(P));
	// One spare entry so that an empty parameter list still gives an array.
	static constexpr Variant::Type types[sizeof...(P) + 1] = { TypeDescription<BindType<P>>::VARIANT_TYPE..., Variant::NIL };
	static constexpr int32_t metadata[sizeof...(P) + 1] = { TypeDescription<BindType<P>>::METADATA..., META_NONE };
	using CheckFunction = bool (*)(const Variant &);
	static constexpr CheckFunction checks[sizeof...(P) + 1] = { &ArgumentPassing<BindType<P>>::check..., nullptr };

	static Variant::Type type_of(int p_arg) { return (p_arg >= 0 && p_arg < COUNT) ? types[p_arg] : Variant::NIL; }
	static int32_t meta_of(int p_arg) { return (p_arg >= 0 && p_arg < COUNT) ? metadata[p_arg] : int32_t(META_NONE); }
	static PropertyInfo info_of(int p_arg) {
		PropertyInfo info;
		argument_property_info<P...>(p_arg, info);
		return info;
	}
};

// Completes the argument list from the defaults and checks it. False (with
// the count error set) when the method must not be called; r_argv then holds
// nothing. On true, every argument pointer is set and the error names the
// lowest-index argument that failed its check, if any.
template <typename... P>
bool _prepare_variant_args(const Variant **p_args, int p_arg_count, const Vector<Variant> &p_defaults, Callable::CallError &r_error, const Variant **r_argv) {
	using Sig = BindSignature<P...>;
	constexpr int count = Sig::COUNT;
	// Unsigned, so a negative count counts as too many.
	if (uint32_t(p_arg_count) > uint32_t(count)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = count;
		return false;
	}
	const int default_count = int(p_defaults.size());
	if (p_arg_count < count && count - p_arg_count > default_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = count;
		return false;
	}
	for (int i = 0; i < count; i++) {
		r_argv[i] = i < p_arg_count ? p_args[i] : &p_defaults[default_count - count + i];
	}
	r_error.error = Callable::CallError::CALL_OK;
	// Last to first, each failure overwriting the previous one.
	for (int i = count - 1; i >= 0; i--) {
		const Variant::Type from = r_argv[i]->get_type();
		// Same type and Variant parameters pass the strict test without asking it.
		const bool convertible = from == Sig::types[i] || Sig::types[i] == Variant::NIL || Variant::can_convert_strict(from, Sig::types[i]);
		if (!convertible || !Sig::checks[i](*r_argv[i])) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = Sig::types[i];
		}
	}
	return true;
}

template <typename M, typename T, typename... P, size_t... Is>
decltype(auto) _call_member_with_variants(T *p_instance, M p_method, const Variant **p_argv, std::index_sequence<Is...>) {
	return (p_instance->*p_method)(ArgumentPassing<BindType<P>>::from_variant(*p_argv[Is])...);
}

template <typename F, typename... P, size_t... Is>
decltype(auto) _call_function_with_variants(F p_function, const Variant **p_argv, std::index_sequence<Is...>) {
	return p_function(ArgumentPassing<BindType<P>>::from_variant(*p_argv[Is])...);
}

// Dynamic call of a member function without a result.
template <typename T, typename... P>
void invoke_with_variants(T *p_instance, void (T::*p_method)(P...), const Variant **p_args, int p_arg_count, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		_call_member_with_variants<void (T::*)(P...), T, P...>(p_instance, p_method, argv, std::index_sequence_for<P...>{});
	}
}

template <typename T, typename... P>
void invoke_with_variants(T *p_instance, void (T::*p_method)(P...) const, const Variant **p_args, int p_arg_count, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		_call_member_with_variants<void (T::*)(P...) const, T, P...>(p_instance, p_method, argv, std::index_sequence_for<P...>{});
	}
}

// Dynamic call of a member function with a result; r_ret is untouched when
// the count is refused.
template <typename T, typename R, typename... P>
void invoke_with_variants_ret(T *p_instance, R (T::*p_method)(P...), const Variant **p_args, int p_arg_count, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		r_ret = ArgumentPassing<BindType<R>>::to_variant(_call_member_with_variants<R (T::*)(P...), T, P...>(p_instance, p_method, argv, std::index_sequence_for<P...>{}));
	}
}

template <typename T, typename R, typename... P>
void invoke_with_variants_ret(T *p_instance, R (T::*p_method)(P...) const, const Variant **p_args, int p_arg_count, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		r_ret = ArgumentPassing<BindType<R>>::to_variant(_call_member_with_variants<R (T::*)(P...) const, T, P...>(p_instance, p_method, argv, std::index_sequence_for<P...>{}));
	}
}

template <typename... P>
void invoke_static_with_variants(void (*p_function)(P...), const Variant **p_args, int p_arg_count, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		_call_function_with_variants<void (*)(P...), P...>(p_function, argv, std::index_sequence_for<P...>{});
	}
}

template <typename R, typename... P>
void invoke_static_with_variants_ret(R (*p_function)(P...), const Variant **p_args, int p_arg_count, Variant &r_ret, Callable::CallError &r_error, const Vector<Variant> &p_defaults) {
	const Variant *argv[sizeof...(P) + 1];
	if (_prepare_variant_args<P...>(p_args, p_arg_count, p_defaults, r_error, argv)) {
		r_ret = ArgumentPassing<BindType<R>>::to_variant(_call_function_with_variants<R (*)(P...), P...>(p_function, argv, std::index_sequence_for<P...>{}));
	}
}

// ---------------------------------------------------------------------------
// Validated and pointer paths

template <typename M, typename T, typename... P, size_t... Is>
decltype(auto) _call_member_validated(T *p_instance, M p_method, const Variant **p_args, std::index_sequence<Is...>) {
	return (p_instance->*p_method)(ArgumentPassing<BindType<P>>::from_payload(*p_args[Is])...);
}

template <typename M, typename T, typename... P, size_t... Is>
decltype(auto) _call_member_ptr(T *p_instance, M p_method, const void **p_args, std::index_sequence<Is...>) {
	return (p_instance->*p_method)(ArgumentPassing<BindType<P>>::from_pointer(p_args[Is])...);
}

template <typename F, typename... P, size_t... Is>
decltype(auto) _call_function_validated(F p_function, const Variant **p_args, std::index_sequence<Is...>) {
	return p_function(ArgumentPassing<BindType<P>>::from_payload(*p_args[Is])...);
}

template <typename F, typename... P, size_t... Is>
decltype(auto) _call_function_ptr(F p_function, const void **p_args, std::index_sequence<Is...>) {
	return p_function(ArgumentPassing<BindType<P>>::from_pointer(p_args[Is])...);
}

// ---------------------------------------------------------------------------
// Placeholder guard

// Source lines the guard reports, per binder and path.
struct MethodBindGuardLines {
	int call;
	int validated_call;
	int ptrcall;
};

// Reports the refusal of a call on an extension placeholder.
void _method_bind_report_placeholder(const StringName &p_name, const char *p_function, int p_line, bool p_call_returns_ret, bool p_is_call);

// True (after reporting) when p_object is a placeholder of the binder's own
// class: the pointer and flag tests come before the name comparison.
_FORCE_INLINE_ bool _method_bind_placeholder_refuses(const MethodBind *p_bind, Object *p_object) {
	return p_object && p_object->is_extension_placeholder() && p_object->get_class_name() == p_bind->get_instance_class();
}

// ---------------------------------------------------------------------------
// Binders of member functions

template <bool m_const, typename... P>
class MethodBindMemberVoid : public MethodBind {
protected:
	using Sig = BindSignature<P...>;
	using Method = std::conditional_t<m_const, void (Object::*)(P...) const, void (Object::*)(P...)>;
	Method method_ptr;

	static constexpr MethodBindGuardLines lines = m_const ? MethodBindGuardLines{ 164, 176, 187 } : MethodBindGuardLines{ 80, 92, 103 };

	bool _guard(Object *p_object, const char *p_function, int p_line, bool p_is_call) const {
		if (unlikely(_method_bind_placeholder_refuses(this, p_object))) {
			_method_bind_report_placeholder(get_name(), p_function, p_line, false, p_is_call);
			return true;
		}
		return false;
	}

public:
	Variant::Type query_argument_type(int p_arg) const override { return Sig::type_of(p_arg); }
	PropertyInfo build_argument_info(int p_arg) const override { return Sig::info_of(p_arg); }
	int32_t get_argument_meta(int p_arg) const override { return Sig::meta_of(p_arg); }

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		if (_guard(p_object, "call", lines.call, true)) {
			return Variant();
		}
		invoke_with_variants<Object, P...>(p_object, method_ptr, p_args, p_arg_count, r_error, get_default_arguments());
		return Variant();
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *) const override {
		if (_guard(p_object, "validated_call", lines.validated_call, false)) {
			return;
		}
		_call_member_validated<Method, Object, P...>(p_object, method_ptr, p_args, std::index_sequence_for<P...>{});
	}
	void ptrcall(Object *p_object, const void **p_args, void *) const override {
		if (_guard(p_object, "ptrcall", lines.ptrcall, false)) {
			return;
		}
		_call_member_ptr<Method, Object, P...>(p_object, method_ptr, p_args, std::index_sequence_for<P...>{});
	}

	explicit MethodBindMemberVoid(Method p_method) :
			method_ptr(p_method) {
		if constexpr (m_const) {
			set_const_flag(true);
		}
		_generate_argument_types(Sig::COUNT);
	}
};

template <bool m_const, typename R, typename... P>
class MethodBindMemberRet : public MethodBind {
protected:
	using Sig = BindSignature<P...>;
	using Result = TypeDescription<BindType<R>>;
	using Method = std::conditional_t<m_const, R (Object::*)(P...) const, R (Object::*)(P...)>;
	Method method_ptr;

	static constexpr MethodBindGuardLines lines = m_const ? MethodBindGuardLines{ 353, 365, 376 } : MethodBindGuardLines{ 258, 270, 281 };

	bool _guard(Object *p_object, const char *p_function, int p_line, bool p_is_call) const {
		if (unlikely(_method_bind_placeholder_refuses(this, p_object))) {
			_method_bind_report_placeholder(get_name(), p_function, p_line, true, p_is_call);
			return true;
		}
		return false;
	}

public:
	// Indexes outside the parameters (the result's -1 among them) answer for the result.
	Variant::Type query_argument_type(int p_arg) const override {
		return uint32_t(p_arg) < uint32_t(Sig::COUNT) ? Sig::types[p_arg] : Result::VARIANT_TYPE;
	}
	PropertyInfo build_argument_info(int p_arg) const override {
		if (uint32_t(p_arg) < uint32_t(Sig::COUNT)) {
			return Sig::info_of(p_arg);
		}
		return Result::describe();
	}
	int32_t get_argument_meta(int p_arg) const override {
		if (p_arg < 0) {
			return Result::METADATA;
		}
		return Sig::meta_of(p_arg);
	}

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		Variant ret;
		if (_guard(p_object, "call", lines.call, true)) {
			return ret;
		}
		invoke_with_variants_ret<Object, R, P...>(p_object, method_ptr, p_args, p_arg_count, ret, r_error, get_default_arguments());
		return ret;
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		if (_guard(p_object, "validated_call", lines.validated_call, false)) {
			return;
		}
		ArgumentPassing<BindType<R>>::to_payload(_call_member_validated<Method, Object, P...>(p_object, method_ptr, p_args, std::index_sequence_for<P...>{}), r_ret);
	}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		if (_guard(p_object, "ptrcall", lines.ptrcall, false)) {
			return;
		}
		ArgumentPassing<BindType<R>>::to_pointer(_call_member_ptr<Method, Object, P...>(p_object, method_ptr, p_args, std::index_sequence_for<P...>{}), r_ret);
	}

	explicit MethodBindMemberRet(Method p_method) :
			method_ptr(p_method) {
		set_return_type_flag(true);
		if constexpr (m_const) {
			set_const_flag(true);
		}
		if constexpr (std::is_pointer_v<BindType<R>>) {
			_set_returns_object_pointer(true);
		}
		_generate_argument_types(Sig::COUNT);
	}
};

template <typename... P>
class MethodBindT final : public MethodBindMemberVoid<false, P...> {
public:
	using MethodBindMemberVoid<false, P...>::MethodBindMemberVoid;
};

template <typename... P>
class MethodBindTC final : public MethodBindMemberVoid<true, P...> {
public:
	using MethodBindMemberVoid<true, P...>::MethodBindMemberVoid;
};

template <typename R, typename... P>
class MethodBindTR final : public MethodBindMemberRet<false, R, P...> {
public:
	using MethodBindMemberRet<false, R, P...>::MethodBindMemberRet;
};

template <typename R, typename... P>
class MethodBindTRC final : public MethodBindMemberRet<true, R, P...> {
public:
	using MethodBindMemberRet<true, R, P...>::MethodBindMemberRet;
};

// ---------------------------------------------------------------------------
// Binders of functions without an object: no placeholder guard, the object
// argument is never read.

template <typename... P>
class MethodBindTS final : public MethodBind {
	using Sig = BindSignature<P...>;
	void (*function_ptr)(P...);

public:
	Variant::Type query_argument_type(int p_arg) const override { return Sig::type_of(p_arg); }
	PropertyInfo build_argument_info(int p_arg) const override { return Sig::info_of(p_arg); }
	int32_t get_argument_meta(int p_arg) const override { return Sig::meta_of(p_arg); }

	Variant call(Object *, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		invoke_static_with_variants<P...>(function_ptr, p_args, p_arg_count, r_error, get_default_arguments());
		return Variant();
	}
	void validated_call(Object *, const Variant **p_args, Variant *) const override {
		_call_function_validated<void (*)(P...), P...>(function_ptr, p_args, std::index_sequence_for<P...>{});
	}
	void ptrcall(Object *, const void **p_args, void *) const override {
		_call_function_ptr<void (*)(P...), P...>(function_ptr, p_args, std::index_sequence_for<P...>{});
	}

	explicit MethodBindTS(void (*p_function)(P...)) :
			function_ptr(p_function) {
		_generate_argument_types(Sig::COUNT);
		set_static_flag(true);
	}
};

template <typename R, typename... P>
class MethodBindTRS final : public MethodBind {
	using Sig = BindSignature<P...>;
	using Result = TypeDescription<BindType<R>>;
	R (*function_ptr)(P...);

public:
	Variant::Type query_argument_type(int p_arg) const override {
		return uint32_t(p_arg) < uint32_t(Sig::COUNT) ? Sig::types[p_arg] : Result::VARIANT_TYPE;
	}
	PropertyInfo build_argument_info(int p_arg) const override {
		if (uint32_t(p_arg) < uint32_t(Sig::COUNT)) {
			return Sig::info_of(p_arg);
		}
		return Result::describe();
	}
	int32_t get_argument_meta(int p_arg) const override {
		if (p_arg < 0) {
			return Result::METADATA;
		}
		return Sig::meta_of(p_arg);
	}

	Variant call(Object *, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		Variant ret;
		invoke_static_with_variants_ret<R, P...>(function_ptr, p_args, p_arg_count, ret, r_error, get_default_arguments());
		return ret;
	}
	void validated_call(Object *, const Variant **p_args, Variant *r_ret) const override {
		ArgumentPassing<BindType<R>>::to_payload(_call_function_validated<R (*)(P...), P...>(function_ptr, p_args, std::index_sequence_for<P...>{}), r_ret);
	}
	void ptrcall(Object *, const void **p_args, void *r_ret) const override {
		ArgumentPassing<BindType<R>>::to_pointer(_call_function_ptr<R (*)(P...), P...>(function_ptr, p_args, std::index_sequence_for<P...>{}), r_ret);
	}

	explicit MethodBindTRS(R (*p_function)(P...)) :
			function_ptr(p_function) {
		_generate_argument_types(Sig::COUNT);
		set_static_flag(true);
		set_return_type_flag(true);
	}
};

// ---------------------------------------------------------------------------
// Factories

template <typename T, typename... P>
MethodBind *make_method_bind(void (T::*p_method)(P...)) {
	using Bind = MethodBindT<P...>;
	MethodBind *bind = memnew(Bind(static_cast<void (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename... P>
MethodBind *make_method_bind(void (T::*p_method)(P...) const) {
	using Bind = MethodBindTC<P...>;
	MethodBind *bind = memnew(Bind(static_cast<void (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *make_method_bind(R (T::*p_method)(P...)) {
	using Bind = MethodBindTR<R, P...>;
	MethodBind *bind = memnew(Bind(static_cast<R (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *make_method_bind(R (T::*p_method)(P...) const) {
	using Bind = MethodBindTRC<R, P...>;
	MethodBind *bind = memnew(Bind(static_cast<R (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

// Builds the binder of a function without an object; the class database's
// bind_static_method files it under p_class.
template <typename... P>
MethodBind *make_static_method_bind_unfiled(const StringName &p_class, void (*p_function)(P...)) {
	using Bind = MethodBindTS<P...>;
	MethodBind *bind = memnew(Bind(p_function));
	bind->set_instance_class(p_class);
	return bind;
}

template <typename R, typename... P>
MethodBind *make_static_method_bind_unfiled(const StringName &p_class, R (*p_function)(P...)) {
	using Bind = MethodBindTRS<R, P...>;
	MethodBind *bind = memnew(Bind(p_function));
	bind->set_instance_class(p_class);
	return bind;
}
