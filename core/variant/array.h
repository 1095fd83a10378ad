#pragma once

// Array: a handle to a shared, reference-counted ArrayShared record. Copying
// or assigning a handle shares the record, so every copy sees the same
// elements, element type and read-only state; only duplication makes a new
// record. A typed array passes every stored value through its validator.

#include "core/error/error_list.h"
#include "core/typedefs.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class Callable;
class Variant;
class StringName;
struct ArrayShared;
struct ContainerTypeInfo;

class Array { // 8 bytes
	mutable ArrayShared *_p = nullptr;

	void _ref(const Array &p_from) const;
	void _unref() const;

public:
	// Writable iteration. Over a read-only array each dereference copies the
	// element into the record's scratch value and yields that instead.
	struct ElementIterator { // 16 bytes
		Variant *element_ptr = nullptr;
		Variant *read_only = nullptr;

		Variant &operator*() const;
		Variant *operator->() const { return &operator*(); }
		ElementIterator &operator++();
		ElementIterator &operator--();
		bool operator==(const ElementIterator &p_other) const { return element_ptr == p_other.element_ptr; }
		bool operator!=(const ElementIterator &p_other) const { return element_ptr != p_other.element_ptr; }
	};

	// Makes the store private; never refused.
	ElementIterator begin();
	ElementIterator end();
	// Null for both when the array holds no store; never copies.
	const Variant *begin() const;
	const Variant *end() const;
	// The first element and the count, (null, 0) without a store.
	std::pair<const Variant *, int64_t> elements_view() const;

	// Writable array: the element itself (store made private). Read-only
	// array: a copy in the record's scratch value. The index must lie in
	// 0 .. size - 1 (a bad index is fatal).
	Variant &operator[](int p_index);
	const Variant &operator[](int p_index) const;
	const Variant &get(int p_index) const;
	// Validates a copy under "set"; the index must lie in 0 .. size - 1.
	void set(int p_index, const Variant &p_value);

	int size() const;
	bool is_empty() const;
	void clear();

	bool operator==(const Array &p_array) const;
	bool operator!=(const Array &p_array) const;
	// Element-wise with Variant::hash_compare, not semantic; past a depth of
	// 100 reports and answers true.
	bool recursive_equal(const Array &p_array, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	// Takes over the source's elements converted to this array's element
	// type; shares the source's store whenever the types allow.
	void assign(const Array &p_array);

	void push_back(const Variant &p_value);
	_FORCE_INLINE_ void append(const Variant &p_value) { push_back(p_value); }
	// Appends the other array's elements; on a typed array all of them or none.
	void append_array(const Array &p_array);
	Error resize(int p_new_size);
	Error reserve(int p_size);

	// A negative position counts from the end once; the size appends.
	Error insert(int p_pos, const Variant &p_value);
	void remove_at(int p_pos);
	void fill(const Variant &p_value);

	Variant front() const;
	Variant back() const;
	Variant pick_random() const;

	void sort();
	void shuffle();
	// Sorts with the callable deciding whether its first argument comes first.
	void sort_custom(const Callable &p_callable);
	// Insertion position in an array sorted by <: before or after equal elements.
	int bsearch(const Variant &p_value, bool p_before = true) const;
	int bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before = true) const;
	void reverse();

	int find(const Variant &p_value, int p_from = 0) const;
	int rfind(const Variant &p_value, int p_from = -1) const;
	int count(const Variant &p_value) const;
	bool has(const Variant &p_value) const;
	// The callable must answer a bool for each element it is given.
	int find_custom(const Callable &p_callable, int p_from = 0) const;
	int rfind_custom(const Callable &p_callable, int p_from = -1) const;

	// Removes the first element equal to the value.
	void erase(const Variant &p_value);

	void push_front(const Variant &p_value);
	Variant pop_back();
	Variant pop_front();
	Variant pop_at(int p_pos);

	// Shallow: a new record sharing this store. Deep: every element
	// duplicated in turn; the mode is the resource layer's deep-duplicate mode.
	Array recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;
	Array duplicate(bool p_deep = false) const;
	Array duplicate_deep(int p_deep_subresources_mode) const;

	Array slice(int p_begin, int p_end = INT32_MAX, int p_step = 1, bool p_deep = false) const;
	// Elements whose callable result is true, with this array's element type.
	Array filter(const Callable &p_callable) const;
	// The callable's result for every element, untyped.
	Array map(const Callable &p_callable) const;
	// Folds the elements into the accumulator; a Nil accumulator starts from element 0.
	Variant reduce(const Callable &p_callable, const Variant &p_accum) const;
	bool any(const Callable &p_callable) const;
	bool all(const Callable &p_callable) const;

	// Lexicographic, by Variant's <.
	bool operator<(const Array &p_array) const;
	bool operator<=(const Array &p_array) const;
	bool operator>(const Array &p_array) const;
	bool operator>=(const Array &p_array) const;

	// Nil for an empty array or elements that cannot be compared.
	Variant min() const;
	Variant max() const;

	// The record's address: equal for handles of one record.
	uint64_t record_id() const { return uint64_t(uintptr_t(_p)); }
	bool is_same_record(const Array &p_other) const { return _p == p_other._p; }

	// Sets the element typing once, while the array is empty, writable and
	// held by this handle alone.
	void set_typed(const ContainerTypeInfo &p_element_type_info);
	void set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script);

	bool is_typed() const;
	bool is_same_typed(const Array &p_other) const;
	ContainerTypeInfo get_element_type_info() const;
	uint32_t get_typed_builtin() const;
	StringName get_typed_class_name() const;
	// An OBJECT value, holding no object when the array has no script.
	Variant get_typed_script() const;

	void make_read_only();
	bool is_read_only() const;
	static Array new_read_only();

	void operator=(const Array &p_array);
	Array(const Array &p_from);
	// A fresh record typed as given, then assign from the source.
	Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script);
	Array(std::initializer_list<Variant> p_init);
	Array();
	~Array();
};
