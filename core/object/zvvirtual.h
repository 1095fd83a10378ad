#pragma once

// Overridable virtual calls. A class declares each hook that scripts and
// extension classes may override with one of the macros below, in the class
// body:
//
//     ZVVIRTUAL0(_initialize)                       // void, no arguments
//     ZVVIRTUAL1R(bool, _process, double)           // bool result, one argument
//     ZVVIRTUAL0RC_REQUIRED(String, _get_name)      // const and required
//
// Suffixes: R (has a result), C (const), _REQUIRED (must be overridden).
// Each declaration adds the per-object cache word `_zvvirtual_<name>`, the
// description builder `_zvvirtual_<name>_describe()` (also used to register
// the hook) and the call function `_zvvirtual_<name>_call(args..., r_ret)`.
// The call runs the script's method of the same name when the object has a
// script instance and the call succeeds, else the extension class's
// override; it returns false (leaving r_ret untouched) when neither ran.

#include "core/error/error_macros.h"
#include "core/extension/zv_extension.h"
#include "core/object/method_bind_virtual.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

// How one argument or result type travels: as a Variant to scripts, and as
// a slot whose address is passed to extensions.
template <typename T, typename = void>
struct ZVVirtualType {
	using Slot = T;
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
	static T from_variant(const Variant &p_value) { return p_value; }
	static Slot encode(const T &p_value) { return p_value; }
	static T decode(const Slot &p_slot) { return p_slot; }
};

template <>
struct ZVVirtualType<bool> {
	// One byte on the extension side; any nonzero byte reads as true.
	using Slot = uint8_t;
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	static Slot encode(bool p_value) { return p_value ? 1 : 0; }
	static bool decode(Slot p_slot) { return p_slot != 0; }
};

template <typename T>
struct ZVVirtualType<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
	// Every integer width crosses as 64 bits, sign-extended when signed.
	using Slot = int64_t;
	static Variant to_variant(T p_value) { return Variant(int64_t(p_value)); }
	static T from_variant(const Variant &p_value) { return T(int64_t(p_value)); }
	static Slot encode(T p_value) { return int64_t(p_value); }
	static T decode(Slot p_slot) { return T(p_slot); }
};

template <typename T>
struct ZVVirtualType<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	using Slot = double;
	static Variant to_variant(T p_value) { return Variant(double(p_value)); }
	static T from_variant(const Variant &p_value) { return T(double(p_value)); }
	static Slot encode(T p_value) { return double(p_value); }
	static T decode(Slot p_slot) { return T(p_slot); }
};

// A cache word holding this value: looked up, and the extension has no override.
inline void *zvvirtual_no_override() {
	return reinterpret_cast<void *>(~uintptr_t(0));
}

// Whether the word a lookup stored is call data for call_virtual_with_data
// (else a function to call directly). It follows the lookup's own choice in
// Object::lookup_extension_virtual: the hashed call-data lookup when the
// extension has it, else the function lookup, else the older name-only forms.
inline bool zvvirtual_uses_call_data(const ObjectZVExtension *p_extension) {
	if (p_extension->call_virtual_with_data_func == nullptr) {
		return false;
	}
	if (p_extension->get_virtual_call_data_func != nullptr) {
		return true;
	}
	return p_extension->get_virtual_func == nullptr && p_extension->get_virtual_call_data != nullptr;
}

// The shared body of every call function. R is void for a hook without a
// result (r_ret is then null).
template <typename R, typename... A>
bool zvvirtual_dispatch(const Object *p_object, const StringName &p_name, void **p_cell, MethodInfo (*p_describe)(), bool p_required, bool &r_reported, const char *p_function, const char *p_file, int p_line, R *r_ret, const A &...p_args) {
	constexpr int argc = int(sizeof...(A));

	if (ScriptInstance *script = p_object->get_script_instance()) {
		const Variant args[argc > 0 ? argc : 1] = { ZVVirtualType<A>::to_variant(p_args)... };
		const Variant *arg_ptrs[argc > 0 ? argc : 1] = {};
		for (int i = 0; i < argc; i++) {
			arg_ptrs[i] = &args[i];
		}
		Callable::CallError error;
		error.error = Callable::CallError::CALL_OK;
		const Variant ret = script->callp(p_name, argc > 0 ? arg_ptrs : nullptr, argc, error);
		if (error.error == Callable::CallError::CALL_OK) {
			if constexpr (!std::is_void_v<R>) {
				*r_ret = ZVVirtualType<R>::from_variant(ret);
			}
			return true;
		}
		// A missing or failing script method falls through to the extension.
	}

	if (ObjectZVExtension *ext = p_object->_get_extension()) {
		if (*p_cell == nullptr) {
			const MethodInfo info = p_describe();
			// The lookup only records the word; it does not change the object's state.
			const_cast<Object *>(p_object)->lookup_extension_virtual(info.get_compatibility_hash(), p_cell, p_name, false);
		}
		void *handle = *p_cell;
		if (handle != nullptr && handle != zvvirtual_no_override()) {
			std::tuple<typename ZVVirtualType<A>::Slot...> slots{ ZVVirtualType<A>::encode(p_args)... };
			const void *slot_ptrs[argc > 0 ? argc : 1] = {};
			std::apply([&slot_ptrs](auto &...p_slots) {
				int i = 0;
				((slot_ptrs[i++] = &p_slots), ...);
			},
					slots);
			const ZVExtensionConstTypePtr *args = argc > 0 ? slot_ptrs : nullptr;
			void *instance = p_object->_get_extension_instance();
			const bool with_data = zvvirtual_uses_call_data(ext);
			if constexpr (std::is_void_v<R>) {
				if (with_data) {
					ext->call_virtual_with_data_func(instance, &p_name, handle, args, nullptr);
				} else {
					reinterpret_cast<ZVExtensionClassCallVirtual>(handle)(instance, args, nullptr);
				}
			} else {
				typename ZVVirtualType<R>::Slot ret{};
				if (with_data) {
					ext->call_virtual_with_data_func(instance, &p_name, handle, args, &ret);
				} else {
					reinterpret_cast<ZVExtensionClassCallVirtual>(handle)(instance, args, &ret);
				}
				*r_ret = ZVVirtualType<R>::decode(ret);
			}
			return true;
		}
	}

	if (p_required && !r_reported) {
		r_reported = true;
		_err_print_error_string(p_function, p_file, p_line, String("Required virtual method ") + String(p_object->get_class_name()) + String("::") + String(p_name) + String(" must be overridden before calling."), false, ERR_HANDLER_ERROR);
	}
	return false;
}

// The members every hook owns: the cache word, the interned name (created on
// first use, released at exit), the reported flag and the description.
#define ZVVIRTUAL_MEMBERS_(m_name, m_flags, ...)                              \
	mutable void *_zvvirtual_##m_name = nullptr;                             \
	static const StringName &_zvvirtual_##m_name##_name() {                  \
		static const StringName name(#m_name, true);                         \
		return name;                                                         \
	}                                                                        \
	static inline bool _zvvirtual_##m_name##_reported = false;               \
	ZVVIRTUAL_DESCRIBE(m_name, m_flags, __VA_ARGS__)

#define ZVVIRTUAL_DISPATCH_(m_name, m_flags, m_ret, r_ptr, ...)                                                                 \
	zvvirtual_dispatch<m_ret>(this, _zvvirtual_##m_name##_name(), &_zvvirtual_##m_name, &_zvvirtual_##m_name##_describe, \
			((m_flags) & VIRTUAL_FLAG_REQUIRED) != 0, _zvvirtual_##m_name##_reported, "_zvvirtual_" #m_name "_call", __FILE__, __LINE__, r_ptr __VA_OPT__(, ) __VA_ARGS__)

#define ZVVIRTUAL_0_(m_name, m_flags, m_const)                                               \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, void)                                                 \
	bool _zvvirtual_##m_name##_call() m_const {                                              \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, void, nullptr);                          \
	}
#define ZVVIRTUAL_0R_(m_ret, m_name, m_flags, m_const)                                       \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, m_ret)                                                \
	bool _zvvirtual_##m_name##_call(m_ret &r_ret) m_const {                                  \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, m_ret, &r_ret);                          \
	}
#define ZVVIRTUAL_1_(m_name, m_flags, m_const, m_t1)                                         \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, void, m_t1)                                           \
	bool _zvvirtual_##m_name##_call(m_t1 p_arg1) m_const {                                   \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, void, nullptr, p_arg1);                  \
	}
#define ZVVIRTUAL_1R_(m_ret, m_name, m_flags, m_const, m_t1)                                 \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, m_ret, m_t1)                                          \
	bool _zvvirtual_##m_name##_call(m_t1 p_arg1, m_ret &r_ret) m_const {                     \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, m_ret, &r_ret, p_arg1);                  \
	}
#define ZVVIRTUAL_2_(m_name, m_flags, m_const, m_t1, m_t2)                                   \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, void, m_t1, m_t2)                                     \
	bool _zvvirtual_##m_name##_call(m_t1 p_arg1, m_t2 p_arg2) m_const {                      \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, void, nullptr, p_arg1, p_arg2);          \
	}
#define ZVVIRTUAL_2R_(m_ret, m_name, m_flags, m_const, m_t1, m_t2)                           \
	ZVVIRTUAL_MEMBERS_(m_name, m_flags, m_ret, m_t1, m_t2)                                    \
	bool _zvvirtual_##m_name##_call(m_t1 p_arg1, m_t2 p_arg2, m_ret &r_ret) m_const {        \
		return ZVVIRTUAL_DISPATCH_(m_name, m_flags, m_ret, &r_ret, p_arg1, p_arg2);          \
	}

#define ZVVIRTUAL0(m_name) ZVVIRTUAL_0_(m_name, VIRTUAL_FLAGS_NONE, )
#define ZVVIRTUAL0C(m_name) ZVVIRTUAL_0_(m_name, VIRTUAL_FLAG_CONST, const)
#define ZVVIRTUAL0_REQUIRED(m_name) ZVVIRTUAL_0_(m_name, VIRTUAL_FLAG_REQUIRED, )
#define ZVVIRTUAL0C_REQUIRED(m_name) ZVVIRTUAL_0_(m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const)
#define ZVVIRTUAL0R(m_ret, m_name) ZVVIRTUAL_0R_(m_ret, m_name, VIRTUAL_FLAGS_NONE, )
#define ZVVIRTUAL0RC(m_ret, m_name) ZVVIRTUAL_0R_(m_ret, m_name, VIRTUAL_FLAG_CONST, const)
#define ZVVIRTUAL0R_REQUIRED(m_ret, m_name) ZVVIRTUAL_0R_(m_ret, m_name, VIRTUAL_FLAG_REQUIRED, )
#define ZVVIRTUAL0RC_REQUIRED(m_ret, m_name) ZVVIRTUAL_0R_(m_ret, m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const)
#define ZVVIRTUAL1(m_name, m_t1) ZVVIRTUAL_1_(m_name, VIRTUAL_FLAGS_NONE, , m_t1)
#define ZVVIRTUAL1C(m_name, m_t1) ZVVIRTUAL_1_(m_name, VIRTUAL_FLAG_CONST, const, m_t1)
#define ZVVIRTUAL1_REQUIRED(m_name, m_t1) ZVVIRTUAL_1_(m_name, VIRTUAL_FLAG_REQUIRED, , m_t1)
#define ZVVIRTUAL1C_REQUIRED(m_name, m_t1) ZVVIRTUAL_1_(m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const, m_t1)
#define ZVVIRTUAL1R(m_ret, m_name, m_t1) ZVVIRTUAL_1R_(m_ret, m_name, VIRTUAL_FLAGS_NONE, , m_t1)
#define ZVVIRTUAL1RC(m_ret, m_name, m_t1) ZVVIRTUAL_1R_(m_ret, m_name, VIRTUAL_FLAG_CONST, const, m_t1)
#define ZVVIRTUAL1R_REQUIRED(m_ret, m_name, m_t1) ZVVIRTUAL_1R_(m_ret, m_name, VIRTUAL_FLAG_REQUIRED, , m_t1)
#define ZVVIRTUAL1RC_REQUIRED(m_ret, m_name, m_t1) ZVVIRTUAL_1R_(m_ret, m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const, m_t1)
#define ZVVIRTUAL2(m_name, m_t1, m_t2) ZVVIRTUAL_2_(m_name, VIRTUAL_FLAGS_NONE, , m_t1, m_t2)
#define ZVVIRTUAL2C(m_name, m_t1, m_t2) ZVVIRTUAL_2_(m_name, VIRTUAL_FLAG_CONST, const, m_t1, m_t2)
#define ZVVIRTUAL2_REQUIRED(m_name, m_t1, m_t2) ZVVIRTUAL_2_(m_name, VIRTUAL_FLAG_REQUIRED, , m_t1, m_t2)
#define ZVVIRTUAL2C_REQUIRED(m_name, m_t1, m_t2) ZVVIRTUAL_2_(m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const, m_t1, m_t2)
#define ZVVIRTUAL2R(m_ret, m_name, m_t1, m_t2) ZVVIRTUAL_2R_(m_ret, m_name, VIRTUAL_FLAGS_NONE, , m_t1, m_t2)
#define ZVVIRTUAL2RC(m_ret, m_name, m_t1, m_t2) ZVVIRTUAL_2R_(m_ret, m_name, VIRTUAL_FLAG_CONST, const, m_t1, m_t2)
#define ZVVIRTUAL2R_REQUIRED(m_ret, m_name, m_t1, m_t2) ZVVIRTUAL_2R_(m_ret, m_name, VIRTUAL_FLAG_REQUIRED, , m_t1, m_t2)
#define ZVVIRTUAL2RC_REQUIRED(m_ret, m_name, m_t1, m_t2) ZVVIRTUAL_2R_(m_ret, m_name, VIRTUAL_FLAG_CONST | VIRTUAL_FLAG_REQUIRED, const, m_t1, m_t2)
