#pragma once

// Parameter and result wrappers that bound methods use to say more about a
// value than its C++ type does: a set of enumeration flags, an object the
// method requires or promises, and a pointer to constant native data handed
// to extension libraries as an address.

#include "core/object/ref_counted.h"

#include <cstdint>
#include <type_traits>

// A set of flags of the enumeration E, carried as one 64-bit value.
template <typename E>
class BitField {
	int64_t value = 0;

public:
	constexpr BitField() = default;
	constexpr BitField(int64_t p_value) :
			value(p_value) {}
	constexpr BitField(E p_flag) :
			value(int64_t(p_flag)) {}

	constexpr bool has_flag(E p_flag) const { return (value & int64_t(p_flag)) != 0; }
	constexpr BitField &set_flag(E p_flag) {
		value |= int64_t(p_flag);
		return *this;
	}
	constexpr void clear_flag(E p_flag) { value &= ~int64_t(p_flag); }
	constexpr void clear() { value = 0; }
	constexpr bool is_empty() const { return value == 0; }

	constexpr operator int64_t() const { return value; }
};

// An object the method requires. The wrapper adds no null check of its own:
// a null or wrong-class argument arrives as null.
template <typename T>
class RequiredParam {
	T *object = nullptr;

public:
	RequiredParam() = default;
	RequiredParam(T *p_object) :
			object(p_object) {}
	template <typename U>
		requires std::is_base_of_v<T, U>
	RequiredParam(const Ref<U> &p_ref) :
			object(p_ref.ptr()) {}

	T *ptr() const { return object; }
	T *operator->() const { return object; }
	operator T *() const { return object; }
	bool is_null() const { return object == nullptr; }
};

// An object the method promises never to return as null: held by reference
// when the class is reference-counted, as a plain pointer otherwise.
template <typename T>
class RequiredResult {
public:
	static constexpr bool REFERENCED = std::is_base_of_v<RefCounted, T>;
	using Holder = std::conditional_t<REFERENCED, Ref<T>, T *>;

private:
	Holder held{};

public:
	RequiredResult() = default;
	RequiredResult(T *p_object) :
			held(p_object) {}
	template <typename U>
		requires(REFERENCED && std::is_base_of_v<T, U>)
	RequiredResult(const Ref<U> &p_ref) :
			held(p_ref) {}

	T *ptr() const {
		if constexpr (REFERENCED) {
			return held.ptr();
		} else {
			return held;
		}
	}
	T *operator->() const { return ptr(); }
	const Holder &get_holder() const { return held; }
};

// The declared name of a native type reached through a pointer, as the
// interface description writes it. Declared for each native structure that
// a virtual method passes by pointer (ZV_NATIVE_TYPE_NAME).
template <typename T>
struct NativeTypeName;

#define ZV_NATIVE_TYPE_NAME(m_type)                           \
	template <>                                               \
	struct NativeTypeName<m_type> {                           \
		static const char *get() { return #m_type; }          \
	};

ZV_NATIVE_TYPE_NAME(void)
ZV_NATIVE_TYPE_NAME(uint8_t)
ZV_NATIVE_TYPE_NAME(int32_t)
ZV_NATIVE_TYPE_NAME(int64_t)
ZV_NATIVE_TYPE_NAME(float)
ZV_NATIVE_TYPE_NAME(double)

// A pointer to constant native data, passed across the binding glue as a
// 64-bit address.
template <typename T>
class ZVExtensionConstPtr {
	const T *data = nullptr;

public:
	ZVExtensionConstPtr() = default;
	ZVExtensionConstPtr(const T *p_data) :
			data(p_data) {}

	const T *operator->() const { return data; }
	const T *ptr() const { return data; }
	operator const T *() const { return data; }
};
