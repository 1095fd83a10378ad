#pragma once

// Vector<T>: the engine's general array of values. A thin layer over
// CowData, which owns the storage, the sharing and the growth rules; copies
// share one block until either side changes it.

#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

template <typename T>
class Vector {
public:
	typedef int64_t Size;

	// Checked writable indexing through `v.write[i]`. It holds no data and
	// finds its Vector by its own address, which is the Vector's.
	class Writer {
	public:
		_FORCE_INLINE_ T &operator[](Size p_index) {
			CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
			return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
		}
	};
	friend class Writer;

	[[no_unique_address]] Writer write;

private:
	CowData<T> _cowdata;

public:
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	// Read-only first element (null without a block); never copies.
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	// Writable first element; makes the block private first (fatal on failure).
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }

	// Checked reads: a bad index is fatal.
	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	// Checked write: a bad index is reported and ignored.
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	// Appends; returns true when it failed (the vector is then unchanged).
	_FORCE_INLINE_ bool push_back(const T &p_elem) { return _cowdata.push_back(p_elem) != OK; }
	_FORCE_INLINE_ bool push_back(T &&p_elem) { return _cowdata.push_back(std::move(p_elem)) != OK; }
	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ Error insert(Size p_pos, T &&p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }
	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }

	// Exactly p_size elements; new ones are default values.
	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.template resize<true>(p_size); }
	// Exactly p_size elements, new slots left as they are: plain element types
	// whose caller overwrites every new slot at once.
	_FORCE_INLINE_ Error resize_uninitialized(Size p_size) { return _cowdata.template resize<false>(p_size); }
	Error reserve(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve(uint64_t(p_size));
	}
	Error reserve_exact(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve_exact(uint64_t(p_size));
	}
	// Drops the block, whatever its capacity.
	_FORCE_INLINE_ void clear() { _cowdata._unref(); }

	// Removes the first element equal to p_val; true when there was one.
	bool erase(const T &p_val) {
		const Size idx = find(p_val);
		if (idx < 0) {
			return false;
		}
		remove_at(idx);
		return true;
	}

	// First index at or after p_from holding an element equal to p_val, or -1.
	// A negative p_from counts from the end; still negative gives -1.
	Size find(const T &p_val, Size p_from = 0) const;
	// Last index at or before p_from holding an element equal to p_val, or -1.
	// A negative p_from counts from the end, so -1 searches the whole vector.
	Size rfind(const T &p_val, Size p_from = -1) const;
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val, 0) != -1; }
	// Number of elements equal to p_val.
	Size count(const T &p_val) const;

	// Assigns p_val to every element.
	void fill(const T &p_val);
	void reverse();
	// Elements p_begin up to (not including) p_end; negative positions count
	// from the end and positions past either end are pulled back to it.
	Vector<T> slice(Size p_begin, Size p_end = INT64_MAX) const;
	// Appends copies of every element of p_other (taken by value, so
	// appending a vector to itself doubles it).
	void append_array(Vector<T> p_other);

	// Sorts with the element type's <, through the engine's introsort.
	void sort() { sort_custom<_DefaultComparator<T>>(); }
	// Sorts with a comparator type; p_args, if any, construct the comparator.
	template <typename Comparator, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size len = size();
		if (len == 0) {
			return; // Nothing to make private.
		}
		T *data = ptrw();
		SortArray<T, Comparator> sorter{ Comparator(std::forward<Args>(p_args)...) };
		sorter.sort(data, len);
	}

	// Insertion position of p_value in a vector sorted by <: before any equal
	// elements when p_before is true, after them otherwise.
	Size bsearch(const T &p_value, bool p_before) const {
		return bsearch_custom<_DefaultComparator<T>>(p_value, p_before);
	}
	template <typename Comparator, typename Value, typename... Args>
	Size bsearch_custom(const Value &p_value, bool p_before, Args &&...p_args) const;

	// A new vector sharing this one's block until either changes.
	_FORCE_INLINE_ Vector<T> duplicate() const { return *this; }

	// The raw bytes of all elements, in the machine's byte order.
	Vector<uint8_t> to_byte_array() const;

	bool operator==(const Vector<T> &p_other) const;
	bool operator!=(const Vector<T> &p_other) const;

	// Read-only iteration over ptr() .. ptr() + size(); never copies the block.
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() ? ptr() + size() : nullptr; }

	// Holders of the block and its capacity, for tests and diagnostics.
	_FORCE_INLINE_ uint64_t _get_refcount() const { return _cowdata._get_refcount(); }
	_FORCE_INLINE_ Size capacity() const { return _cowdata.capacity(); }

	Vector() = default;
	Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	Vector(const Vector &p_from) = default;
	Vector(Vector &&p_from) = default;
	Vector &operator=(const Vector &p_from) = default;
	Vector &operator=(Vector &&p_from) = default;
	~Vector() = default;
};

template <typename T>
typename Vector<T>::Size Vector<T>::find(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	const T *data = ptr();
	for (Size i = p_from; i < s; i++) {
		if (data[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::rfind(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	const T *data = ptr();
	for (Size i = p_from; i >= 0; i--) {
		if (data[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::count(const T &p_val) const {
	const Size s = size();
	const T *data = ptr();
	Size amount = 0;
	for (Size i = 0; i < s; i++) {
		if (data[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
void Vector<T>::fill(const T &p_val) {
	const Size s = size();
	if (s == 0) {
		return;
	}
	// p_val may be one of our own elements: hold a copy before the block moves.
	const T value = p_val;
	T *data = ptrw();
	for (Size i = 0; i < s; i++) {
		data[i] = value;
	}
}

template <typename T>
template <typename Comparator, typename Value, typename... Args>
typename Vector<T>::Size Vector<T>::bsearch_custom(const Value &p_value, bool p_before, Args &&...p_args) const {
	const Comparator less(std::forward<Args>(p_args)...);
	const T *data = ptr();
	Size lo = 0;
	Size hi = size();
	while (lo < hi) {
		const Size mid = (lo + hi) >> 1;
		if (p_before) {
			if (less(data[mid], p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		} else {
			if (less(p_value, data[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return lo;
}

template <typename T>
Vector<uint8_t> Vector<T>::to_byte_array() const {
	static_assert(std::is_trivially_copyable_v<T>, "only plain element types have a byte form");
	Vector<uint8_t> bytes;
	const Size s = size();
	if (s == 0) {
		return bytes;
	}
	if (bytes.resize(s * Size(sizeof(T))) != OK) {
		return bytes;
	}
	memcpy(bytes.ptrw(), ptr(), size_t(s) * sizeof(T));
	return bytes;
}

template <typename T>
void Vector<T>::reverse() {
	const Size s = size();
	T *data = ptrw();
	for (Size i = 0; i < s / 2; i++) {
		SWAP(data[i], data[s - 1 - i]);
	}
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;
	if (ptr() == nullptr) {
		return result;
	}
	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}
	ERR_FAIL_COND_V(begin > end, result);

	const Size count = end - begin;
	if (count == 0) {
		return result;
	}
	if (result.resize(count) != OK) {
		return result;
	}
	T *w = result.ptrw();
	const T *r = ptr();
	if constexpr (std::is_trivially_copyable_v<T>) {
		memcpy(static_cast<void *>(w), static_cast<const void *>(r + begin), size_t(count) * sizeof(T));
	} else {
		for (Size i = 0; i < count; i++) {
			w[i] = r[begin + i];
		}
	}
	return result;
}

template <typename T>
void Vector<T>::append_array(Vector<T> p_other) {
	const Size ds = p_other.size();
	if (ds == 0) {
		return;
	}
	const Size bs = size();
	if (resize(bs + ds) != OK) {
		return;
	}
	T *w = ptrw();
	for (Size i = 0; i < ds; i++) {
		w[bs + i] = p_other.get(i);
	}
}

template <typename T>
bool Vector<T>::operator!=(const Vector<T> &p_other) const {
	const Size s = size();
	if (s != p_other.size()) {
		return true;
	}
	const T *a = ptr();
	const T *b = p_other.ptr();
	for (Size i = 0; i < s; i++) {
		if (a[i] != b[i]) {
			return true;
		}
	}
	return false;
}

template <typename T>
bool Vector<T>::operator==(const Vector<T> &p_other) const {
	if constexpr (std::is_same_v<T, double>) {
		// Arrays of doubles compare bitwise: an identical NaN is equal, 0.0 and -0.0 differ.
		const Size s = size();
		if (s != p_other.size()) {
			return false;
		}
		return s == 0 || memcmp(ptr(), p_other.ptr(), size_t(s) * sizeof(double)) == 0;
	} else {
		return !(*this != p_other);
	}
}
