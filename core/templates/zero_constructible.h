#pragma once

// is_zero_constructible<T>: whether a T whose bytes are all zero is a valid
// default T. Containers use it to make new elements with one memset instead
// of a constructor call per slot.
//
// True for arithmetic, enum and pointer types and for every type with a
// trivial default constructor (its default is indeterminate, so zero bytes
// are as good a default as any). Types with a user-written default
// constructor whose result is all zero bytes (handles such as String or Ref)
// opt in with a specialisation:
//
//   template <>
//   struct is_zero_constructible<String> : std::true_type {};

#include <type_traits>

// A null pointer to member is not all zero bytes on common ABIs, so those are excluded.
template <typename T>
struct is_zero_constructible : std::bool_constant<std::is_trivially_default_constructible_v<T> && !std::is_member_pointer_v<T>> {};

template <typename T>
struct is_zero_constructible<const T> : is_zero_constructible<T> {};
template <typename T>
struct is_zero_constructible<volatile T> : is_zero_constructible<T> {};
template <typename T>
struct is_zero_constructible<const volatile T> : is_zero_constructible<T> {};

template <typename T>
inline constexpr bool is_zero_constructible_v = is_zero_constructible<T>::value;
