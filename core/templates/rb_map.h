#pragma once

// RBMap<K, V>: an ordered map, a red-black tree of key/value elements in
// ascending key order under the comparator C. Every element is also threaded
// on an in-order list (next, prev), so walking the map never climbs the tree.
// The real tree hangs as the left subtree of a dummy root element, created by
// the first insertion and released when the map empties, so an empty map owns
// no memory. Every leaf link points to one process-wide sentinel (_global_nil,
// core/os/memory.h), shared with every other map and set and never written.
// Element addresses stay valid until that element is erased.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_tree.h"
#include "core/templates/sort_array.h"

#include <utility>

template <typename K, typename V, typename C = _DefaultComparator<K>, typename A = DefaultAllocator>
class RBMap {
public:
	class Element;

private:
	struct _Traits;
	typedef RBTree<Element, K, C, A, _Traits> _Tree;

public:
	class Element {
	private:
		friend class RBMap<K, V, C, A>;
		friend _Tree;

		// The first four fields match the shared sentinel's layout.
		int32_t color = _Tree::RED;
		Element *right = nullptr;
		Element *left = nullptr;
		Element *parent = nullptr;
		Element *_next = nullptr;
		Element *_prev = nullptr;
		K _key;
		V _value;

	public:
		// The element with the next larger key, or null.
		_FORCE_INLINE_ const Element *next() const { return _next; }
		_FORCE_INLINE_ Element *next() { return _next; }
		// The element with the next smaller key, or null.
		_FORCE_INLINE_ const Element *prev() const { return _prev; }
		_FORCE_INLINE_ Element *prev() { return _prev; }
		_FORCE_INLINE_ const K &key() const { return _key; }
		_FORCE_INLINE_ V &value() { return _value; }
		_FORCE_INLINE_ const V &value() const { return _value; }
		_FORCE_INLINE_ V &get() { return _value; }
		_FORCE_INLINE_ const V &get() const { return _value; }

		Element() = default;
		Element(const K &p_key, const V &p_value) :
				_key(p_key), _value(p_value) {}
	};

private:
	struct _YieldElement {
		template <typename E>
		static _FORCE_INLINE_ E &get(E &p_element) { return p_element; }
	};

public:
	// Range-for over the elements in key order.
	template <typename E>
	using IteratorBase = RBTreeIterator<E, _YieldElement>;
	typedef IteratorBase<Element> Iterator;
	typedef IteratorBase<const Element> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	// What the shared tree needs from the map: the key an element is ordered
	// by, and the reporter of its guards, so that they report from the map's
	// own header.
	struct _Traits {
		static _FORCE_INLINE_ const K &key(const Element *p_element) { return p_element->_key; }
		static void report(const char *p_function, const char *p_error) {
			_err_print_error(p_function, __FILE__, __LINE__, p_error, "");
		}
	};

	_Tree _data;

	void _copy_from(const RBMap &p_map) {
		clear();
		for (const Element *I = p_map.front(); I; I = I->_next) {
			insert(I->_key, I->_value);
		}
	}

public:
	// The element holding p_key, or null.
	const Element *find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		return _data._find(p_key);
	}
	Element *find(const K &p_key) {
		if (!_data._root) {
			return nullptr;
		}
		return _data._find(p_key);
	}

	bool has(const K &p_key) const {
		return find(p_key) != nullptr;
	}

	// Inserts p_key with p_value, or overwrites the value of an equal key
	// (same element, nothing else changes).
	Element *insert(const K &p_key, const V &p_value) {
		if (!_data._root) {
			_data._create_root();
		}
		Element *parent = nullptr;
		Element *e = _data._find_slot(p_key, parent);
		if (e) {
			e->_value = p_value;
			return e; // An equal key: only the value changes.
		}
		return _data._insert_at(memnew_allocator(Element(p_key, p_value), A), parent);
	}

	// Removes the element holding p_key; false when there is none. An emptied
	// map releases its dummy root.
	bool erase(const K &p_key) {
		if (!_data._root) {
			return false;
		}
		Element *e = _data._find(p_key);
		if (!e) {
			return false;
		}
		_data._erase(e);
		if (_data.size_cache == 0 && _data._root) {
			_data._free_root();
		}
		return true;
	}

	// The value of p_key, which must be present (fatal otherwise).
	const V &operator[](const K &p_key) const {
		CRASH_COND(!_data._root);
		const Element *e = find(p_key);
		CRASH_COND(!e);
		return e->_value;
	}

	// The value of p_key, inserted with a default value when missing.
	V &operator[](const K &p_key) {
		if (!_data._root) {
			_data._create_root();
		}
		Element *parent = nullptr;
		Element *e = _data._find_slot(p_key, parent);
		if (!e) {
			e = _data._insert_at(memnew_allocator(Element(p_key, V()), A), parent);
		}
		return e->_value;
	}

	// The element with the smallest key, or null.
	_FORCE_INLINE_ Element *front() { return _data._front(); }
	_FORCE_INLINE_ const Element *front() const { return _data._front(); }
	// The element with the largest key, or null.
	_FORCE_INLINE_ Element *back() { return _data._back(); }
	_FORCE_INLINE_ const Element *back() const { return _data._back(); }

	// Whether the dummy root is held: a map that owns no memory has none.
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

	void operator=(const RBMap &p_map) {
		if (this != &p_map) {
			_copy_from(p_map);
		}
	}
	void operator=(RBMap &&p_map) {
		if (this != &p_map) {
			clear();
			_data._take(p_map._data);
		}
	}

	RBMap() {}
	RBMap(const RBMap &p_map) {
		_copy_from(p_map);
	}
	// The tree lives on the heap and never points back at the map: it moves as it is.
	RBMap(RBMap &&p_map) {
		_data._take(p_map._data);
	}

	~RBMap() {
		clear();
	}
};
