#pragma once

// Method-pointer callables: an object and one of its own member functions
// (or a plain function) as a Callable, with no lookup by name. Two callables
// made separately for the same object and method compare equal and hash
// alike: they compare the record's data block (object pointer, object id,
// member pointer), hashed once at creation.
//
// `callable_mp(this, &Node::_on_ready)` and `callable_mp_static(&_helper)`.

#include "core/error/error_macros.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>

// Reports a call through a callable whose object is gone.
void _callable_mp_report_invalid_object(uint64_t p_object_id);

// Text and method name shared by the three record templates: the qualified
// name without its leading ampersand.
class CallableCustomMethodPointerNamed : public CallableCustomMethodPointerBase {
protected:
	const char *name_text = "";

public:
	String get_text() const override { return String(name_text ? name_text : ""); }
	StringName get_method() const override { return StringName(name_text ? name_text : ""); }
};

// The member forms; m_const picks the const member-function pointer.
template <bool m_const, typename T, typename R, typename... P>
class CallableCustomMethodPointerMember : public CallableCustomMethodPointerNamed {
public:
	using Method = std::conditional_t<m_const, R (T::*)(P...) const, R (T::*)(P...)>;

private:
	// 32 bytes, read as eight 32-bit comparison words.
	struct Data {
		T *instance;
		uint64_t object_id;
		Method method;
	} data;
	static_assert(sizeof(Method) == 16, "Member-function pointers are two machine words.");
	static_assert(sizeof(Data) == 32);

public:
	ObjectID get_object_id() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return data.instance->get_instance_id();
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			_callable_mp_report_invalid_object(data.object_id);
			return;
		}
		// The dynamic-path rules of the binders, without default values.
		static const Vector<Variant> no_defaults;
		if constexpr (std::is_void_v<R>) {
			invoke_with_variants<T, P...>(data.instance, data.method, p_arguments, p_argcount, r_call_error, no_defaults);
		} else {
			invoke_with_variants_ret<T, R, P...>(data.instance, data.method, p_arguments, p_argcount, r_return_value, r_call_error, no_defaults);
		}
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	CallableCustomMethodPointerMember(T *p_instance, const char *p_text, Method p_method) {
		memset(&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		_setup(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
		// Every member-pointer expression starts with the ampersand.
		name_text = p_text + 1;
	}
};

template <typename T, typename R, typename... P>
class CallableCustomMethodPointer final : public CallableCustomMethodPointerMember<false, T, R, P...> {
public:
	using CallableCustomMethodPointerMember<false, T, R, P...>::CallableCustomMethodPointerMember;
};

template <typename T, typename R, typename... P>
class CallableCustomMethodPointerC final : public CallableCustomMethodPointerMember<true, T, R, P...> {
public:
	using CallableCustomMethodPointerMember<true, T, R, P...>::CallableCustomMethodPointerMember;
};

template <typename R, typename... P>
class CallableCustomStaticMethodPointer final : public CallableCustomMethodPointerNamed {
	// 8 bytes, two comparison words.
	struct Data {
		R (*function)(P...);
	} data;

public:
	bool is_valid() const override { return true; }
	ObjectID get_object_id() const override { return ObjectID(); }

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		static const Vector<Variant> no_defaults;
		if constexpr (std::is_void_v<R>) {
			invoke_static_with_variants<P...>(data.function, p_arguments, p_argcount, r_call_error, no_defaults);
		} else {
			invoke_static_with_variants_ret<R, P...>(data.function, p_arguments, p_argcount, r_return_value, r_call_error, no_defaults);
		}
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	CallableCustomStaticMethodPointer(const char *p_text, R (*p_function)(P...)) {
		memset(&data, 0, sizeof(Data));
		data.function = p_function;
		_setup(reinterpret_cast<const uint32_t *>(&data), sizeof(Data));
		// A plain function name may be written without the ampersand.
		name_text = (p_text && p_text[0] == '&') ? p_text + 1 : p_text;
	}
};

template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(std::type_identity_t<T> *p_instance, const char *p_text, R (T::*p_method)(P...)) {
	using Record = CallableCustomMethodPointer<T, R, P...>;
	return Callable(memnew(Record(p_instance, p_text, p_method)));
}

template <typename T, typename R, typename... P>
Callable create_custom_callable_function_pointer(std::type_identity_t<T> *p_instance, const char *p_text, R (T::*p_method)(P...) const) {
	using Record = CallableCustomMethodPointerC<T, R, P...>;
	return Callable(memnew(Record(p_instance, p_text, p_method)));
}

template <typename R, typename... P>
Callable create_static_function_callable(const char *p_text, R (*p_function)(P...)) {
	using Record = CallableCustomStaticMethodPointer<R, P...>;
	return Callable(memnew(Record(p_text, p_function)));
}

// The method named once, as text for display and as the pointer.
#define callable_mp(m_instance, m_method) create_custom_callable_function_pointer(m_instance, #m_method, m_method)
#define callable_mp_static(m_function) create_static_function_callable(#m_function, m_function)
