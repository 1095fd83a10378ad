#pragma once

// The fixed table of method signature hashes that older extensions and
// older interface descriptions may still use (legacy hashes), each mapped to
// the hash of the bind that serves that method now (current hash). Filled
// when the extension manager is made and emptied when it goes; read-only in
// between, so it takes no lock.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <cstdint>

class Array;

class VEDorodivazIpecialCompatHashes {
public:
	// One row of the table. 16 bytes.
	struct Mapping {
		StringName method;
		uint32_t legacy_hash = 0;
		uint32_t current_hash = 0;
	};

private:
	// Rows by exact class name, in the order they were written.
	static HashMap<StringName, LocalVector<Mapping>> mappings;

public:
	// Fills the table; the extension manager calls it once it is the singleton.
	static void initialize();
	// Empties the table; nothing happens when it is empty already.
	static void finalize();

	// The current hash that replaced p_legacy_hash for the method of exactly
	// this class (no inheritance). Never reports; a miss is false.
	static bool get_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	// Appends the method's legacy hashes, in row order, as unsigned integers.
	// With p_check_valid, a row whose current hash no bind has is reported
	// and skipped. True when at least one hash was appended.
	static bool get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid = true);

	// Appends a row to a filled table. The engine's own rows are fixed; this
	// lets tests of the callers map hashes of classes they build themselves.
	static void add_mapping(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t p_current_hash);

	// Rows known for the class; 0 when it has none (or the table is empty).
	static uint32_t get_row_count(const StringName &p_class);
};
