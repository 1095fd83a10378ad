#pragma once

// Descriptions of overridable virtual methods: the MethodInfo a class
// registers for each virtual it lets scripts and extension classes override
// (flags VIRTUAL, plus CONST and VIRTUAL_REQUIRED as declared), and that the
// override lookup hashes. Argument names are not part of it: they go to
// ClassDB::add_virtual_method separately.
//
//     ZVVIRTUAL_DESCRIBE(_process, VIRTUAL_FLAGS_NONE, void, double)
//     ZVVIRTUAL_DESCRIBE(_get_name, VIRTUAL_FLAG_CONST, String)
//
// declare `static MethodInfo _zvvirtual__process_describe()` and so on in the
// class body; the call glue that resolves overrides comes with script and
// extension instances.

#include "core/object/method_bind_types.h"
#include "core/object/method_info.h"

#include <cstdint>
#include <type_traits>

enum VirtualDeclarationFlags : uint32_t {
	VIRTUAL_FLAGS_NONE = 0,
	VIRTUAL_FLAG_CONST = METHOD_FLAG_CONST,
	VIRTUAL_FLAG_REQUIRED = METHOD_FLAG_VIRTUAL_REQUIRED,
};

// Replaces the description's arguments and argument metadata with those of A...
template <typename... A>
void virtual_argument_info(MethodInfo &r_info) {
	r_info.arguments = Vector<PropertyInfo>{ TypeDescription<BindType<A>>::describe()... };
	r_info.argument_metadata = Vector<int32_t>{ TypeDescription<BindType<A>>::METADATA... };
}

// The description of a virtual returning R (void for none) and taking A...
template <typename R, typename... A>
MethodInfo make_virtual_method_info(const char *p_name, uint32_t p_declaration_flags) {
	MethodInfo info;
	info.name = p_name;
	info.flags = METHOD_FLAG_VIRTUAL | (p_declaration_flags & (METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED));
	if constexpr (!std::is_void_v<R>) {
		info.return_value = TypeDescription<BindType<R>>::describe();
		info.return_value_metadata = TypeDescription<BindType<R>>::METADATA;
	}
	if constexpr (sizeof...(A) > 0) {
		virtual_argument_info<A...>(info);
	}
	return info;
}

#define ZVVIRTUAL_DESCRIBE(m_name, m_flags, ...)            \
	static MethodInfo _zvvirtual_##m_name##_describe() {    \
		return make_virtual_method_info<__VA_ARGS__>(#m_name, m_flags); \
	}
