#include "core/variant/array.h"

#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <utility>

struct ArrayShared {
	SafeRefCount refcount;
	Vector<Variant> array;
	Variant *read_only = nullptr; // Scratch value; set once the array is read-only.
	ContainerTypeValidate typed;

	ArrayShared() {
		refcount.init();
	}
};

namespace {

constexpr int MAX_RECURSION = 100;

// The comes-before test of sort and bsearch: a < b through the operator
// table; a pair the operator does not cover counts as not before.
struct _ArrayVariantSort {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		Variant res;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, res, valid);
		if (!valid) {
			return false;
		}
		return res.booleanize();
	}
};

String _itos(int64_t p_value) {
	return String::num_int64(p_value);
}

} // namespace

// Sharing and release.

void Array::_ref(const Array &p_from) const {
	ArrayShared *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	// Refused at 0: the record is being destroyed by its last holder.
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (!_p) {
		return;
	}
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			_p->read_only->clear();
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

// Iteration and element access.

Variant &Array::ElementIterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

Array::ElementIterator &Array::ElementIterator::operator++() {
	element_ptr++;
	return *this;
}

Array::ElementIterator &Array::ElementIterator::operator--() {
	element_ptr--;
	return *this;
}

Array::ElementIterator Array::begin() {
	Variant *data = _p->array.ptrw();
	return ElementIterator{ data, _p->read_only };
}

Array::ElementIterator Array::end() {
	Variant *data = _p->array.ptrw();
	return ElementIterator{ data ? data + _p->array.size() : nullptr, _p->read_only };
}

const Variant *Array::begin() const {
	return _p->array.ptr();
}

const Variant *Array::end() const {
	const Variant *data = _p->array.ptr();
	return data ? data + _p->array.size() : nullptr;
}

std::pair<const Variant *, int64_t> Array::elements_view() const {
	const Variant *data = _p->array.ptr();
	return { data, data ? int64_t(_p->array.size()) : 0 };
}

Variant &Array::operator[](int p_index) {
	if (unlikely(_p->read_only)) {
		*_p->read_only = _p->array[p_index];
		return *_p->read_only;
	}
	return _p->array.write[p_index];
}

const Variant &Array::operator[](int p_index) const {
	return _p->array[p_index];
}

const Variant &Array::get(int p_index) const {
	return _p->array[p_index];
}

void Array::set(int p_index, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	_p->array.write[p_index] = std::move(value);
}

int Array::size() const {
	return int(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

// Comparison and hashing.

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int64_t size = a1.size();
	if (size != a2.size()) {
		return false;
	}
	// Past the limit the nesting is taken for a cycle and counted equal.
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, true, "Max recursion reached");
	p_recursion_count++;
	for (int64_t i = 0; i < size; i++) {
		if (!a1[i].hash_compare(a2[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = hash_murmur3_one_32(uint32_t(Variant::ARRAY));
	p_recursion_count++;
	for (const Variant &value : _p->array) {
		h = hash_murmur3_one_32(value.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

bool Array::operator<(const Array &p_array) const {
	const int64_t a_len = _p->array.size();
	const int64_t b_len = p_array._p->array.size();
	const int64_t min_cmp = MIN(a_len, b_len);
	for (int64_t i = 0; i < min_cmp; i++) {
		const Variant &a = _p->array[i];
		const Variant &b = p_array._p->array[i];
		if (a < b) {
			return true;
		}
		if (b < a) {
			return false;
		}
	}
	return a_len < b_len;
}

bool Array::operator<=(const Array &p_array) const {
	return !p_array.operator<(*this);
}

bool Array::operator>(const Array &p_array) const {
	return p_array.operator<(*this);
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
}

// Assignment across element types and appending.

void Array::assign(const Array &p_array) {
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &source_typed = p_array._p->typed;

	if (typed == source_typed || typed.type == Variant::NIL) {
		_p->array = p_array._p->array;
		return;
	}
	if (typed.type == Variant::OBJECT && source_typed.type == Variant::OBJECT && typed.admits(source_typed)) {
		_p->array = p_array._p->array;
		return;
	}

	const Vector<Variant> &source = p_array._p->array;
	const int size = int(source.size());

	if ((source_typed.type == Variant::NIL && typed.type == Variant::OBJECT) ||
			(source_typed.type == Variant::OBJECT && source_typed.admits(typed))) {
		// Only objects (or null) may come in: check them, then share the store.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == Variant::NIL) {
				continue;
			}
			if (element.get_type() != Variant::OBJECT || !typed.validate_object(element, "assign")) {
				ERR_FAIL_MSG(String("Unable to convert array index ") + _itos(i) + " from \"" + Variant::get_type_name(element.get_type()) + "\" to \"" + Variant::get_type_name(typed.type) + "\".");
			}
		}
		_p->array = source;
		return;
	}
	if (typed.type == Variant::OBJECT || source_typed.type == Variant::OBJECT) {
		ERR_FAIL_MSG(String("Cannot assign contents of \"Array[") + Variant::get_type_name(source_typed.type) + "]\" to \"Array[" + Variant::get_type_name(typed.type) + "]\".");
	}

	Vector<Variant> converted;
	converted.resize(size);
	Variant *data = converted.ptrw();

	if (source_typed.type == Variant::NIL) {
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == typed.type) {
				data[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
				ERR_FAIL_MSG(String("Unable to convert array index ") + _itos(i) + " from \"" + Variant::get_type_name(element.get_type()) + "\" to \"" + Variant::get_type_name(typed.type) + "\".");
			}
			Callable::CallError ce;
			ContainerTypeValidate::construct_converted(typed.type, element, data[i], ce);
			ERR_FAIL_COND_MSG(ce.error, String("Unable to convert array index ") + _itos(i) + " from \"" + Variant::get_type_name(element.get_type()) + "\" to \"" + Variant::get_type_name(typed.type) + "\".");
		}
	} else if (Variant::can_convert_strict(source_typed.type, typed.type)) {
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			Callable::CallError ce;
			ContainerTypeValidate::construct_converted(typed.type, element, data[i], ce);
			ERR_FAIL_COND_MSG(ce.error, String("Unable to convert array index ") + _itos(i) + " from \"" + Variant::get_type_name(element.get_type()) + "\" to \"" + Variant::get_type_name(typed.type) + "\".");
		}
	} else {
		ERR_FAIL_MSG(String("Cannot assign contents of \"Array[") + Variant::get_type_name(source_typed.type) + "]\" to \"Array[" + Variant::get_type_name(typed.type) + "]\".");
	}

	_p->array = converted;
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	if (!is_typed() || _p->typed.admits(p_array._p->typed)) {
		// A counted hold on the other store keeps it intact while this one
		// grows, which also covers appending an array to itself.
		const Vector<Variant> other = p_array._p->array;
		_p->array.append_array(other);
		return;
	}

	Vector<Variant> validated = p_array._p->array;
	Variant *write = validated.ptrw();
	const int64_t count = validated.size();
	for (int64_t i = 0; i < count; ++i) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}
	_p->array.append_array(validated);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type &variant_type = _p->typed.type;
	const int old_size = int(_p->array.size());
	const Error err = _p->array.resize(p_new_size);
	if (err != OK || variant_type == Variant::NIL || variant_type == Variant::OBJECT) {
		return err;
	}
	if (p_new_size > old_size) {
		Variant *data = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			data[i] = _p->typed.default_value();
		}
	}
	return OK;
}

Error Array::reserve(int p_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return _p->array.reserve(p_size);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);

	const int count = int(_p->array.size());
	if (p_pos < 0) {
		p_pos += count;
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, String("The calculated index ") + _itos(p_pos) + " is out of bounds (the array has " + _itos(count) + " elements). Leaving the array untouched.");

	return _p->array.insert(p_pos, std::move(value));
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int count = int(_p->array.size());
	if (p_pos < 0) {
		p_pos += count;
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), String("The calculated index ") + _itos(p_pos) + " is out of bounds (the array has " + _itos(count) + " elements). Leaving the array untouched.");
	_p->array.remove_at(p_pos);
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

// Single elements.

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[0];
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[_p->array.size() - 1];
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[Math::rand() % uint32_t(_p->array.size())];
}

// Ordering.

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.sort_custom<_ArrayVariantSort>();
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.sort_custom<CallableSortComparator>(p_callable);
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = int(_p->array.size());
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n - 1; i >= 1; i--) {
		const int j = int(Math::rand() % uint32_t(i + 1));
		std::swap(data[i], data[j]);
	}
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	const _ArrayVariantSort less;
	const Variant *data = _p->array.ptr();
	int64_t lo = 0;
	int64_t hi = _p->array.size();
	if (p_before) {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (less(data[mid], value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (less(value, data[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return int(lo);
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	const CallableSortComparator less{ p_callable };
	// The search reads the store as it was when it began.
	const Vector<Variant> store = _p->array;
	const Variant *data = store.ptr();
	int64_t lo = 0;
	int64_t hi = store.size();
	if (p_before) {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (less(data[mid], value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (less(value, data[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return int(lo);
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

// Searching.

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	for (int i = p_from; i < int(_p->array.size()); i++) {
		if (StringLikeVariantEquality::compare(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	const int count = int(_p->array.size());
	if (p_from < 0) {
		p_from += count;
	}
	if (p_from < 0 || p_from >= count) {
		p_from = count - 1;
	}
	for (int i = p_from; i >= 0; i--) {
		if (StringLikeVariantEquality::compare(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	int amount = 0;
	for (const Variant &element : _p->array) {
		if (StringLikeVariantEquality::compare(element, value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	if (_p->array.is_empty()) {
		return false;
	}
	return find(value) != -1;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	if (p_from < 0 || size() == 0) {
		return ret;
	}
	const Variant *argptrs[1];
	Variant res;
	Callable::CallError ce;
	// The count is read again each time: the callable may change the array.
	for (int i = p_from; i < size(); i++) {
		argptrs[0] = &get(i);
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(ret, String("Error calling method from 'find_custom': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	const int count = size();
	if (count == 0) {
		return -1;
	}
	if (p_from < 0) {
		p_from += count;
	}
	if (p_from < 0 || p_from >= count) {
		p_from = count - 1;
	}
	const Variant *argptrs[1];
	Variant res;
	Callable::CallError ce;
	for (int i = p_from; i >= 0; i--) {
		argptrs[0] = &get(i);
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(-1, String("Error calling method from 'rfind_custom': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.booleanize()) {
			return i;
		}
	}
	return -1;
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	const int64_t count = _p->array.size();
	for (int64_t i = 0; i < count; i++) {
		if (HashMapComparatorDefault<Variant>::compare(_p->array[i], value)) {
			_p->array.remove_at(i);
			return;
		}
	}
}

// Both ends.

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, std::move(value));
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int64_t n = _p->array.size() - 1;
	Variant ret = _p->array[n];
	_p->array.resize(n);
	return ret;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	Variant ret = _p->array[0];
	_p->array.remove_at(0);
	return ret;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int count = int(_p->array.size());
	if (p_pos < 0) {
		p_pos += count;
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(), String("The calculated index ") + _itos(p_pos) + " is out of bounds (the array has " + _itos(count) + " elements). Leaving the array untouched and returning `null`.");
	Variant ret = _p->array[p_pos];
	_p->array.remove_at(p_pos);
	return ret;
}

// Duplication and derived arrays.

Array Array::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, new_arr, "Max recursion reached");

	if (!p_deep) {
		new_arr._p->array = _p->array;
		return new_arr;
	}

	const int element_count = size();
	new_arr.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();
	for (int i = 0; i < element_count; i++) {
		write[i] = get(i).recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
	}
	// The outermost deep copy ends the thread's table of the resources
	// copied on the way, so copies are shared within this call only.
	if (p_recursion_count == 0) {
		Resource::release_thread_remap_table();
	}
	return new_arr;
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Array Array::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();
	if (s == 0) {
		return result;
	}

	int begin = p_begin;
	if (begin < -s) {
		if (p_step < 0) {
			return result;
		}
		begin = -s;
	} else {
		if (p_step > 0 && begin >= s) {
			return result;
		}
		begin = MIN(begin, s - 1);
	}
	if (begin < 0) {
		begin += s;
	}

	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int count = (end - begin) / p_step + (((end - begin) % p_step) != 0 ? 1 : 0);
	result.resize(count);
	Variant *data = result._p->array.ptrw();
	for (int k = 0, src = begin; k < count; k++, src += p_step) {
		data[k] = p_deep ? _p->array[src].recursive_duplicate(true, 0, 0) : _p->array[src];
	}
	return result;
}

Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());
	new_arr._p->typed = _p->typed;
	Variant *write = new_arr._p->array.ptrw();
	int accepted = 0;

	const Variant *argptrs[1];
	Variant result;
	Callable::CallError ce;
	for (int i = 0; i < size(); i++) {
		argptrs[0] = &get(i);
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), String("Error calling method from 'filter': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		// Slots exist only for the elements present at the start.
		if (result.booleanize() && accepted < new_arr.size()) {
			write[accepted++] = get(i);
		}
	}

	new_arr.resize(accepted);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());
	Variant *write = new_arr._p->array.ptrw();
	const int slots = new_arr.size();

	const Variant *argptrs[1];
	Callable::CallError ce;
	for (int i = 0; i < size(); i++) {
		argptrs[0] = &get(i);
		if (i >= slots) {
			break; // Elements added by the callable have no slot.
		}
		p_callable.callp(argptrs, 1, write[i], ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), String("Error calling method from 'map': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
	}

	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	int start = 0;
	Variant ret = p_accum;
	if (ret.get_type() == Variant::NIL && size() > 0) {
		ret = front();
		start = 1;
	}

	const Variant *argptrs[2];
	Callable::CallError ce;
	for (int i = start; i < size(); i++) {
		// The accumulator is read through its pointer before the result lands.
		Variant accum = ret;
		argptrs[0] = &accum;
		argptrs[1] = &get(i);
		p_callable.callp(argptrs, 2, ret, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), String("Error calling method from 'reduce': ") + Variant::get_callable_error_text(p_callable, argptrs, 2, ce) + ".");
		}
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	const Variant *argptrs[1];
	Variant result;
	Callable::CallError ce;
	for (int i = 0; i < size(); i++) {
		argptrs[0] = &get(i);
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, String("Error calling method from 'any': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (result.booleanize()) {
			return true;
		}
	}
	return false;
}

bool Array::all(const Callable &p_callable) const {
	const Variant *argptrs[1];
	Variant result;
	Callable::CallError ce;
	for (int i = 0; i < size(); i++) {
		argptrs[0] = &get(i);
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, String("Error calling method from 'all': ") + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (!result.booleanize()) {
			return false;
		}
	}
	return true;
}

Variant Array::min() const {
	const int s = size();
	if (s == 0) {
		return Variant();
	}
	int best = 0;
	for (int i = 1; i < s; i++) {
		bool valid = false;
		Variant ret;
		Variant::evaluate(Variant::OP_LESS, _p->array[i], _p->array[best], ret, valid);
		if (!valid) {
			return Variant();
		}
		if (ret.booleanize()) {
			best = i;
		}
	}
	return _p->array[best];
}

Variant Array::max() const {
	const int s = size();
	if (s == 0) {
		return Variant();
	}
	int best = 0;
	for (int i = 1; i < s; i++) {
		bool valid = false;
		Variant ret;
		Variant::evaluate(Variant::OP_GREATER, _p->array[i], _p->array[best], ret, valid);
		if (!valid) {
			return Variant();
		}
		if (ret.booleanize()) {
			best = i;
		}
	}
	return _p->array[best];
}

// Typing.

void Array::set_typed(const ContainerTypeInfo &p_element_type_info) {
	set_typed(uint32_t(p_element_type_info.type), p_element_type_info.class_name, Variant(static_cast<const Object *>(p_element_type_info.script.ptr())));
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	const Ref<RefCounted> script = ContainerTypeValidate::script_from_variant(p_script);
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.label = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

ContainerTypeInfo Array::get_element_type_info() const {
	return _p->typed.get_info();
}

uint32_t Array::get_typed_builtin() const {
	return uint32_t(_p->typed.type);
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return Variant(static_cast<const Object *>(_p->typed.script.ptr()));
}

// Read-only state.

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array Array::new_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

// Construction.

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

Array::Array(const Array &p_from) {
	_ref(p_from);
}

Array::Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayShared);
	set_typed(p_type, p_class_name, p_script);
	assign(p_from);
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayShared);
	_p->array = Vector<Variant>(p_init);
}

Array::Array() {
	_p = memnew(ArrayShared);
}

Array::~Array() {
	_unref();
}
