#pragma once

// Variadic binders: methods that take the raw argument array, its count and
// a call error, and describe their parameters with a MethodInfo given at
// registration. Only the dynamic path (`call`) exists for them.
//
// MethodBindVarArgT<T>: no result; MethodBindVarArgTR<T, R>: result R.

#include "core/error/error_macros.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_types.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/os/memory.h"

#include <type_traits>

// Refusals of the validated and pointer paths, shared by every variadic binder.
void _method_bind_vararg_report_validated_call();
void _method_bind_vararg_report_ptrcall();
// The placeholder refusal of a variadic call (source line per binder).
void _method_bind_vararg_report_placeholder(const StringName &p_name, int p_line);

template <typename Binder, typename T, typename R, bool m_has_result>
class MethodBindVarArgBase : public MethodBind {
protected:
	using Method = std::conditional_t<m_has_result, R (Object::*)(const Variant **, int, Callable::CallError &), void (Object::*)(const Variant **, int, Callable::CallError &)>;
	Method method_ptr;
	MethodInfo method_description;

	static PropertyInfo _result_info() {
		if constexpr (m_has_result) {
			return TypeDescription<BindType<R>>::describe();
		} else {
			return PropertyInfo();
		}
	}

public:
	Variant::Type query_argument_type(int p_arg) const override { return build_argument_info(p_arg).type; }
	PropertyInfo build_argument_info(int p_arg) const override {
		if (p_arg < 0) {
			return _result_info();
		}
		if (p_arg < method_description.arguments.size()) {
			return method_description.arguments[p_arg];
		}
		return PropertyInfo(Variant::NIL, String("arg_") + String::num_int64(p_arg), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}
	int32_t get_argument_meta(int) const override { return META_NONE; }
	void validated_call(Object *, const Variant **, Variant *) const override { _method_bind_vararg_report_validated_call(); }
	void ptrcall(Object *, const void **, void *) const override { _method_bind_vararg_report_ptrcall(); }
	bool is_vararg() const override { return true; }

	const MethodInfo &get_method_info() const { return method_description; }

	MethodBindVarArgBase(Method p_method, const MethodInfo &p_info, bool p_nil_return_is_variant) :
			method_ptr(p_method),
			method_description(p_info) {
		if (p_nil_return_is_variant) {
			method_description.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		const int count = int(method_description.arguments.size());
		_set_argument_count(count);
		Variant::Type *types = memnew_arr(Variant::Type, count + 1);
		types[0] = _result_info().type;
		if (count > 0) {
			Vector<StringName> names;
			names.resize(count);
			for (int i = 0; i < count; i++) {
				types[i + 1] = method_description.arguments[i].type;
				names.write[i] = StringName(method_description.arguments[i].name);
			}
			set_argument_names(names);
		}
		_set_argument_types(types);
		set_return_type_flag(m_has_result);
	}
};

template <typename T>
class MethodBindVarArgT final : public MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false> {
	using Base = MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false>;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		if (p_object && p_object->is_extension_placeholder() && p_object->get_class_name() == this->get_instance_class()) {
			_method_bind_vararg_report_placeholder(this->get_name(), 226);
			return Variant();
		}
		(p_object->*Base::method_ptr)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_nil_return_is_variant) :
			Base(static_cast<typename Base::Method>(p_method), p_info, p_nil_return_is_variant) {}
};

template <typename T, typename R>
class MethodBindVarArgTR final : public MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true> {
	using Base = MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true>;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		if (p_object && p_object->is_extension_placeholder() && p_object->get_class_name() == this->get_instance_class()) {
			_method_bind_vararg_report_placeholder(this->get_name(), 262);
			return Variant();
		}
		return ArgumentPassing<BindType<R>>::to_variant((p_object->*Base::method_ptr)(p_args, p_arg_count, r_error));
	}

	MethodBindVarArgTR(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_nil_return_is_variant) :
			Base(static_cast<typename Base::Method>(p_method), p_info, p_nil_return_is_variant) {}
};

template <typename T>
MethodBind *create_vararg_method_bind(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_nil_return_is_variant) {
	using Bind = MethodBindVarArgT<T>;
	MethodBind *bind = memnew(Bind(p_method, p_info, p_nil_return_is_variant));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_nil_return_is_variant) {
	using Bind = MethodBindVarArgTR<T, R>;
	MethodBind *bind = memnew(Bind(p_method, p_info, p_nil_return_is_variant));
	bind->set_instance_class(T::get_class_static());
	return bind;
}
