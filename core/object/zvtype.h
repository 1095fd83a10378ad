#pragma once

// ZVType: the per-class type record. Holds the class name, its super type,
// the chain of class names up to the root, and the class's integer
// constants, enums and signals, each in an own view (declared by this class) and a
// full view (own plus inherited, copied from the super type once at
// initialisation so a lookup never walks the ancestors).

#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <cstdint>

struct MethodInfo;

class ZVType {
public:
	enum class InitState : uint32_t {
		UNINITIALIZED = 0,
		MUTABLE = 1,
		IMMUTABLE = 2,
	};

	// One enum of a class; owned by the record of the class that declared it.
	struct Enum {
		StringName name;
		AHashMap<StringName, int64_t> values;
		bool is_bitfield = false;
	};

private:
	// Read only; the root has none.
	const ZVType *super_type = nullptr;
	InitState init_state = InitState::UNINITIALIZED;
	StringName name;
	// Own name first, then the ancestors' from the nearest to the root.
	Vector<StringName> name_hierarchy;

	AHashMap<StringName, int64_t> constant_map;
	AHashMap<StringName, int64_t> self_constant_map;
	AHashMap<StringName, const Enum *> enum_map;
	// Owned by this record; kept as read-only pointers like the full view so
	// both views share one type.
	AHashMap<StringName, const Enum *> self_enum_map;
	// Signal descriptions; the own view's are owned by this record (read-only
	// pointers like the full view's, so both views share one type).
	AHashMap<StringName, const MethodInfo *> signal_map;
	AHashMap<StringName, const MethodInfo *> self_signal_map;

public:
	ZVType(const ZVType *p_super_type, StringName p_name);
	~ZVType();

	ZVType(const ZVType &) = delete;
	ZVType &operator=(const ZVType &) = delete;

	// Copies the inherited views from the super type (freezing it) and opens
	// this record for additions. Allowed once.
	void initialize();

	// Main thread only, while the record is open for additions.
	void bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield = false);

	// Main thread only, while the record is open for additions. Refuses a
	// name the class already sees, its ancestors' included.
	void add_signal(MethodInfo p_signal);

	const StringName &get_name() const { return name; }
	const ZVType *get_super_type() const { return super_type; }
	StringName get_super_type_name() const;
	const Vector<StringName> &get_name_hierarchy() const { return name_hierarchy; }
	InitState get_init_state() const { return init_state; }

	const AHashMap<StringName, int64_t> &get_constant_map(bool p_no_inheritance) const;
	const AHashMap<StringName, const Enum *> &get_enum_map(bool p_no_inheritance) const;
	const AHashMap<StringName, const MethodInfo *> &get_signal_map(bool p_no_inheritance = false) const { return p_no_inheritance ? self_signal_map : signal_map; }
	const Enum *get_integer_constant_enum(const StringName &p_name, bool p_no_inheritance) const;

	// Hands the record of an engine class to the class database's class table.
	static void add_class(ZVType *p_type, ZVType *p_super_type);
};
