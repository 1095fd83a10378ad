#pragma once

// MethodBind: the abstract base of every method a class exposes through the
// class database. It holds the method's identity (id, name, class), its
// signature (argument count, cached argument types with the result first,
// argument names, trailing default values) and flags; the typed binders
// (method_bind_common.h) and the variadic binders (method_bind_vararg.h)
// answer the type questions and perform the three ways of calling: `call`
// with any Variant arguments, `validated_call` with Variant arguments of the
// exact types, and `ptrcall` with raw pointers to native values.

#include "core/object/method_info.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstdint>

class Object;

// Refines a parameter's or result's Variant type: integer width and sign,
// float precision, characters, required objects.
enum ArgumentMetadata : int32_t {
	META_NONE,
	META_INT8,
	META_INT16,
	META_INT32,
	META_INT64,
	META_UINT8,
	META_UINT16,
	META_UINT32,
	META_UINT64,
	META_FLOAT,
	META_DOUBLE,
	META_CHAR16,
	META_CHAR32,
	META_REQUIRED,
};

// The name the extension interface writes for a metadata number ("none" ... "required").
const char *argument_metadata_name(int32_t p_meta);

// The class name an enumeration's arguments carry: the last two parts of the
// qualified name joined with "." ("TextServer::Direction" -> "TextServer.Direction").
String enum_name_from_qualified_string(const String &p_qualified);

class MethodBind {
	int32_t method_id = 0;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int32_t default_argument_count = 0;
	int32_t argument_count = 0;

	bool static_flag = false;
	bool const_flag = false;
	bool return_flag = false;
	bool returns_object_pointer = false;

	// argument_count + 1 entries, the result's type first; owned (memnew_arr).
	Variant::Type *argument_types = nullptr;
	Vector<StringName> argument_names;

	static int32_t next_method_id;

protected:
	void _set_returns_object_pointer(bool p_returns) { returns_object_pointer = p_returns; }
	void _set_argument_count(int p_count) { argument_count = p_count; }
	// Takes over an already filled type array (the variadic binders build their own).
	void _set_argument_types(Variant::Type *p_types);

public:
	// Index -1 is the result. Out-of-range indexes are answered, never reported.
	virtual Variant::Type query_argument_type(int p_arg) const = 0;
	virtual PropertyInfo build_argument_info(int p_arg) const = 0;
	virtual int32_t get_argument_meta(int p_arg) const = 0;
	// False for a method whose library registered it again with another signature.
	virtual bool is_valid() const { return true; }
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	// Arguments already of the exact types; r_ret already holds the result's type.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }
	virtual ~MethodBind();

	MethodBind();
	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;

	// Fills the cached types by asking query_argument_type for -1, then 0 .. p_count - 1.
	void _generate_argument_types(int p_count);

	int32_t get_method_id() const { return method_id; }
	uint32_t get_hint_flags() const { return hint_flags; }
	void set_hint_flags(uint32_t p_flags) { hint_flags = p_flags; }

	const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	int get_argument_count() const { return argument_count; }

	void set_const_flag(bool p_const) { const_flag = p_const; }
	void set_static_flag(bool p_static) { static_flag = p_static; }
	void set_return_type_flag(bool p_returns) { return_flag = p_returns; }
	bool is_const() const { return const_flag; }
	bool is_static() const { return static_flag; }
	bool has_return() const { return return_flag; }
	bool is_return_type_object_pointer() const { return returns_object_pointer; }

	void set_default_arguments(const Vector<Variant> &p_defargs);
	const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	int get_default_argument_count() const { return default_argument_count; }
	// Whether argument p_arg takes a default (defaults belong to the last arguments).
	bool has_default_argument(int p_arg) const;
	// The default of argument p_arg, or NIL when it has none.
	Variant get_default_argument(int p_arg) const;

	void set_argument_names(const Vector<StringName> &p_names) { argument_names = p_names; }
	const Vector<StringName> &get_argument_names() const { return argument_names; }

	// Cached type of argument p_arg, -1 for the result; reports an index outside -1 .. count - 1.
	Variant::Type get_argument_type(int p_arg) const;
	// The description of argument p_arg (0 .. count - 1), named from the
	// argument names or "_unnamed_arg<index>"; reports any other index.
	PropertyInfo get_argument_info(int p_arg) const;
	PropertyInfo get_return_info() const { return build_argument_info(-1); }

	// The compatibility hash of the signature (MethodInfo::get_compatibility_hash).
	uint32_t get_hash() const;
};
