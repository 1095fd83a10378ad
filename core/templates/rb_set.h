#pragma once

// RBSet<T>: an ordered set, the same red-black tree as RBMap (dummy root,
// shared sentinel _global_nil, in-order threading through next and prev),
// each element holding one value that is its own key. A value in the set is
// never overwritten.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

#include <utility>

template <typename T, typename C = _DefaultComparator<T>, typename A = DefaultAllocator>
class RBSet {
public:
	class Element;

private:
	struct _Traits;
	typedef RBTree<Element, T, C, A, _Traits> _Tree;

public:
	class Element {
	private:
		friend class RBSet<T, C, A>;
		friend _Tree;

		// The first four fields match the shared sentinel's layout.
		int32_t color = _Tree::RED;
		Element *right = nullptr;
		Element *left = nullptr;
		Element *parent = nullptr;
		Element *_next = nullptr;
		Element *_prev = nullptr;
		T _value;

	public:
		// The element with the next larger value, or null.
		_FORCE_INLINE_ const Element *next() const { return _next; }
		_FORCE_INLINE_ Element *next() { return _next; }
		// The element with the next smaller value, or null.
		_FORCE_INLINE_ const Element *prev() const { return _prev; }
		_FORCE_INLINE_ Element *prev() { return _prev; }
		_FORCE_INLINE_ const T &get() const { return _value; }
		_FORCE_INLINE_ const T &value() const { return _value; }

		Element() = default;
		Element(const T &p_value) :
				_value(p_value) {}
	};

private:
	struct _YieldValue {
		template <typename E>
		static _FORCE_INLINE_ const T &get(E &p_element) { return p_element.get(); }
	};

public:
	// Range-for over the values in order.
	template <typename E>
	using IteratorBase = RBTreeIterator<E, _YieldValue>;
	typedef IteratorBase<Element> Iterator;
	typedef IteratorBase<const Element> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	// What the shared tree needs from the set: the value an element is
	// ordered by, and the reporter of its guards, so that they report from the
	// set's own header.
	struct _Traits {
		static _FORCE_INLINE_ const T &key(const Element *p_element) { return p_element->_value; }
		static void report(const char *p_function, const char *p_error) {
			_err_print_error(p_function, __FILE__, __LINE__, p_error, "");
		}
	};

	_Tree _data;

	void _copy_from(const RBSet &p_set) {
		clear();
		for (const Element *I = p_set.front(); I; I = I->_next) {
			insert(I->_value);
		}
	}

public:
	// The element holding p_value, or null.
	const Element *find(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		return _data._find(p_value);
	}
	Element *find(const T &p_value) {
		if (!_data._root) {
			return nullptr;
		}
		return _data._find(p_value);
	}

	bool has(const T &p_value) const {
		return find(p_value) != nullptr;
	}

	// Inserts p_value; an equal value already present is returned unchanged.
	Element *insert(const T &p_value) {
		if (!_data._root) {
			_data._create_root();
		}
		Element *parent = nullptr;
		Element *e = _data._find_slot(p_value, parent);
		if (e) {
			return e; // Already present: nothing changes.
		}
		return _data._insert_at(memnew_allocator(Element(p_value), A), parent);
	}

	// Removes p_value; false when it is absent. An emptied set releases its
	// dummy root.
	bool erase(const T &p_value) {
		if (!_data._root) {
			return false;
		}
		Element *e = _data._find(p_value);
		if (!e) {
			return false;
		}
		_data._erase(e);
		if (_data.size_cache == 0 && _data._root) {
			_data._free_root();
		}
		return true;
	}

	// The element with the smallest value, or null.
	_FORCE_INLINE_ Element *front() { return _data._front(); }
	_FORCE_INLINE_ const Element *front() const { return _data._front(); }
	// The element with the largest value, or null.
	_FORCE_INLINE_ Element *back() { return _data._back(); }
	_FORCE_INLINE_ const Element *back() const { return _data._back(); }

	// Whether the dummy root is held: a set that owns no memory has none.
	// For tests and diagnostics.
	_FORCE_INLINE_ bool _has_root() const { return _data._root != nullptr; }

	// Checks the whole structure in linear time: the red-black rules, the
	// parent links, the search order, the in-order threading against the tree,
	// the count and the untouched sentinel. For tests and debugging.
	bool _verify() const { return _data._verify(); }

	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }
	_FORCE_INLINE_ int size() const { return _data.size_cache; }

	// Frees every element; the map then owns no memory.
	void clear() {
		_data._clear();
	}

	void operator=(const RBSet &p_set) {
		if (this != &p_set) {
			_copy_from(p_set);
		}
	}
	void operator=(RBSet &&p_set) {
		if (this != &p_set) {
			clear();
			_data._take(p_set._data);
		}
	}

	RBSet() {}
	RBSet(const RBSet &p_set) {
		_copy_from(p_set);
	}
	// The tree lives on the heap and never points back at the set: it moves as it is.
	RBSet(RBSet &&p_set) {
		_data._take(p_set._data);
	}

	~RBSet() {
		clear();
	}
};
