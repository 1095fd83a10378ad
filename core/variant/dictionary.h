#pragma once

// Dictionary: a handle to a shared, reference-counted DictionaryShared
// record holding an insertion-ordered map from Variant keys to values.
// Copying or assigning a handle shares the record; only duplication makes a
// new one. Keys, values or both may be typed, and a record may be made
// read-only for good.

#include "core/templates/hash_map.h"

#include <cstdint>
#include <initializer_list>

class Array;
class StringName;
class Variant;
struct ContainerTypeInfo;
struct ContainerTypeValidate;
struct DictionaryShared;
struct StringLikeVariantEquality;
struct VariantHasher;
template <typename T, bool tight>
class LocalVector;

class Dictionary { // 8 bytes
	mutable DictionaryShared *_p = nullptr;

	void _share_record(const Dictionary &p_dictionary) const;
	void _unref() const;

public:
	typedef HashMap<Variant, Variant, VariantHasher, StringLikeVariantEquality> VariantMap;
	typedef VariantMap::ConstIterator ConstIterator;

	/** Size and order. Everything follows the insertion order of the keys. */

	int size() const;
	bool is_empty() const;
	ConstIterator begin() const;
	ConstIterator end() const;
	// The key after p_key, or the first key for null; null past the last key
	// and for an absent or refused key.
	const Variant *next(const Variant *p_key = nullptr) const;
	LocalVector<Variant, false> get_key_list() const;
	// Nil outside 0 .. size - 1. Linear in the position.
	Variant get_key_at_position(int p_position) const;
	Variant get_value_at_position(int p_position) const;
	// Typed like the keys (values) when those are typed.
	Array keys() const;
	Array values() const;

	/** Lookups. Keys (and searched values) pass the validators first. */

	// Null when the key is absent or refused. The writable form of a
	// read-only dictionary points to a scratch copy of the value.
	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);
	// Nil when absent; silent.
	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	bool has(const Variant &p_key) const;
	// True for an empty array.
	bool has_all(const Array &p_keys) const;
	// The first key whose value equals p_value; Nil when none does.
	Variant find_key(const Variant &p_value) const;
	// Only for keys known to be present: an absent key is reported as a bug.
	const Variant &operator[](const Variant &p_key) const;
	// Appends the key with the value type's default when absent. Writes
	// through the reference are not validated.
	Variant &operator[](const Variant &p_key);

	/** Mutation. */

	// False when read-only or refused.
	bool set(const Variant &p_key, const Variant &p_value);
	// The stored value, or p_default after storing it.
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	// True when an entry was removed.
	bool erase(const Variant &p_key);
	void clear();
	void reserve(int p_new_capacity);

	/** Whole dictionaries. */

	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
	// Reorders the entries by key; stable for equal or unordered keys.
	void sort();
	// Replaces the entries by the source's, converted to this typing; a
	// refusal leaves the dictionary as it was. Ignores the read-only state.
	void assign(const Dictionary &p_dictionary);

	// The copy is writable and typed like this one. The mode is the
	// resource layer's deep duplication mode, passed through unchanged.
	Dictionary recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_deep_subresources_mode) const;

	// Same pairs in any order; NaN values differ.
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;
	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	// Depends on the entry order.
	uint32_t recursive_hash(int p_recursion_count) const;
	uint32_t hash() const;

	/** Typing. Only an empty, writable, unshared and untyped record takes it. */

	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	void set_typed(const ContainerTypeInfo &p_key_type, const ContainerTypeInfo &p_value_type);
	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	// An OBJECT value, holding no object when there is no script.
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	ContainerTypeInfo get_key_type_info() const;
	ContainerTypeInfo get_value_type_info() const;
	const ContainerTypeValidate &key_validator() const;
	const ContainerTypeValidate &value_validator() const;

	/** Read-only state, shared by every handle of the record. */

	void make_read_only();
	bool is_read_only() const;

	uint64_t record_id() const { return uint64_t(uintptr_t(_p)); }
	bool is_same_record(const Dictionary &p_other) const { return _p == p_other._p; }

	void operator=(const Dictionary &p_dictionary);
	Dictionary(const Dictionary &p_from);
	// A key given twice keeps its first place and its last value.
	Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init);
	// Typed by set_typed, then filled by assign from the base. When the
	// typing is refused the copy stays untyped and takes the base's entries.
	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary();
	~Dictionary();
};
