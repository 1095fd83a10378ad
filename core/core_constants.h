#pragma once

// The global constants table: every named integer constant of the core that
// scripts see without a class prefix (the members of the global enums and the
// limits of the fixed-width integer types), by index, by name and by enum.
// Filled once at start-up, emptied at shutdown, read-only in between; no lock.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

#include <cstdint>

class DefaultAllocator;
template <typename T, typename A>
class List;

// One registered constant. 2 bools, a name handle, a text pointer and a value.
struct CoreConstant {
	bool ignore_value_in_docs = false;
	// A member of an enum whose values are flags meant to be combined.
	bool is_bitfield = false;
	// Empty for a plain constant.
	StringName enum_name;
	// Static text owned by nobody: never copied, never freed.
	const char *name = nullptr;
	int64_t value = 0;

	CoreConstant() {}
	CoreConstant(const StringName &p_enum_name, const char *p_name, int64_t p_value, bool p_ignore_value_in_docs = false, bool p_is_bitfield = false) :
			ignore_value_in_docs(p_ignore_value_in_docs),
			is_bitfield(p_is_bitfield),
			enum_name(p_enum_name),
			name(p_name),
			value(p_value) {}
};

class CoreConstantRegistrar;

class CoreConstants {
	friend class CoreConstantRegistrar;
	friend void register_global_constants();
	friend void unregister_global_constants();

	static Vector<CoreConstant> _global_constants;
	static HashMap<StringName, int32_t> _global_constants_map;
	// Insertion order is the order of each enum's first member.
	static HashMap<StringName, Vector<CoreConstant>> _global_enums;

	// Appends one record to the three containers.
	static void _add_constant(const CoreConstant &p_constant);

public:
	static int32_t get_global_constant_count();
	// Index-based reads; an index outside 0..count-1 reports and gives a default.
	static StringName get_global_constant_enum(int32_t p_index);
	static const char *get_global_constant_name(int32_t p_index);
	static int64_t get_global_constant_value(int32_t p_index);
	static bool is_global_constant_bitfield(int32_t p_index);
	static bool get_ignore_value_in_docs(int32_t p_index);

	// -1 with a report for an unknown name.
	static int32_t get_global_constant_index(const StringName &p_name);
	static bool is_global_constant(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);

	// Appends the enum names, in the order their first member was registered.
	static void get_enum_list(List<StringName, DefaultAllocator> *p_enums);
	// Adds (or overwrites) the members of one enum in the caller's map; other
	// entries of the map stay.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};

// Fills the table; called once, by core type registration, while it is empty.
void register_global_constants();
// Empties the vector and both maps.
void unregister_global_constants();
