#pragma once

// OptimizedTranslation: a read-only translation stored compactly. Messages
// sit in a hash table with one seed per bucket (no collisions within a
// bucket), a flat table of bucket records and one blob of texts, each
// compressed when that makes it shorter. Source texts are not kept, so the
// table answers lookups by hash and cannot list or count its messages;
// contexts and plural forms are not supported.

#include "core/string/translation.h"
#include "core/templates/vector.h"

#include <cstdint>

class OptimizedTranslation : public Translation {
	ZVCLASS(OptimizedTranslation, Translation);

	// One word per bucket: where its record starts in bucket_table, or -1.
	Vector<int32_t> hash_table;
	// Per non-empty bucket: count, seed, then key, offset, stored size and
	// uncompressed size of each message.
	Vector<int32_t> bucket_table;
	// The stored texts, back to back.
	Vector<uint8_t> strings;

	// Decodes the stored text at word p_record + 2 + 4 * p_item; false when
	// the tables point outside themselves.
	bool _decode_item(int32_t p_record, int32_t p_item, String &r_text) const;
	void _generate_bind_compat(const Ref<Translation> &p_from);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	PackedStringArray _get_message_list() const override;

public:
	// FNV-style hash of the bytes up to a zero byte; seed 0 starts from the prime.
	static uint32_t hash(uint32_t p_seed, const char *p_text);

	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int32_t get_message_count() const override;
	PackedStringArray get_translated_message_list() const override;

	// Builds the tables from p_from's messages without context; false (and
	// nothing changed) when there is nothing to store.
	bool generate(const Ref<Translation> &p_from);

	const Vector<int32_t> &get_hash_table() const { return hash_table; }
	const Vector<int32_t> &get_bucket_table() const { return bucket_table; }
	const Vector<uint8_t> &get_strings() const { return strings; }

	OptimizedTranslation() {}
};
