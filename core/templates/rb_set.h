#pragma once

// RBSet<T>: an ordered set, the same red-black tree as RBMap (dummy root,
// shared sentinel _global_nil, in-order threading through next and prev),
// each element holding one value that is its own key. A value in the set is
// never overwritten.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <utility>

template <typename T, typename C = _DefaultComparator<T>, typename A = DefaultAllocator>
class RBSet {
	enum Color {
		RED,
		BLACK
	};
	struct _Data;

public:
	class Element {
	private:
		friend class RBSet<T, C, A>;

		// The first four fields match the shared sentinel's layout.
		int32_t color = RED;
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

	// Range-for over the values in order.
	template <typename E>
	class IteratorBase {
		E *E_ = nullptr;

	public:
		_FORCE_INLINE_ const T &operator*() const { return E_->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E_->get(); }
		_FORCE_INLINE_ IteratorBase &operator++() {
			E_ = E_->next();
			return *this;
		}
		_FORCE_INLINE_ IteratorBase &operator--() {
			E_ = E_->prev();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorBase &p_it) const { return E_ == p_it.E_; }
		_FORCE_INLINE_ bool operator!=(const IteratorBase &p_it) const { return E_ != p_it.E_; }

		IteratorBase() = default;
		explicit IteratorBase(E *p_E) :
				E_(p_E) {}
	};
	typedef IteratorBase<Element> Iterator;
	typedef IteratorBase<const Element> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	struct _Data {
		Element *_root = nullptr; // The dummy root, or null.
		Element *_nil = nullptr; // The shared sentinel.
		int size_cache = 0;

		_FORCE_INLINE_ _Data() {
			_nil = reinterpret_cast<Element *>(&_global_nil);
		}

		void _create_root() {
			_root = memnew_allocator(Element, A);
			_root->parent = _root->left = _root->right = _nil;
			_root->color = BLACK;
		}

		void _free_root() {
			if (_root) {
				memdelete_allocator<Element, A>(_root);
				_root = nullptr;
			}
		}

		~_Data() {
			_free_root();
		}
	};

	_Data _data;

	static _FORCE_INLINE_ bool _less(const T &p_a, const T &p_b) { return C()(p_a, p_b); }

	inline void _set_color(Element *p_node, int32_t p_color) {
		ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
		p_node->color = p_color;
	}

	inline void _rotate_left(Element *p_node) {
		Element *r = p_node->right;
		p_node->right = r->left;
		if (r->left != _data._nil) {
			r->left->parent = p_node;
		}
		r->parent = p_node->parent;
		if (p_node == p_node->parent->left) {
			p_node->parent->left = r;
		} else {
			p_node->parent->right = r;
		}
		r->left = p_node;
		p_node->parent = r;
	}

	inline void _rotate_right(Element *p_node) {
		Element *l = p_node->left;
		p_node->left = l->right;
		if (l->right != _data._nil) {
			l->right->parent = p_node;
		}
		l->parent = p_node->parent;
		if (p_node == p_node->parent->right) {
			p_node->parent->right = l;
		} else {
			p_node->parent->left = l;
		}
		l->right = p_node;
		p_node->parent = l;
	}

	// In-order neighbours found through the tree, for threading a new element.
	inline Element *_successor(Element *p_node) const {
		Element *node = p_node;
		if (node->right != _data._nil) {
			node = node->right;
			while (node->left != _data._nil) {
				node = node->left;
			}
			return node;
		}
		while (node == node->parent->right) {
			node = node->parent;
		}
		// The tree hangs on the dummy root's left link, so climbing out of the
		// largest element ends at the top element, whose parent is the dummy root.
		if (node->parent == _data._root) {
			return nullptr;
		}
		return node->parent;
	}

	inline Element *_predecessor(Element *p_node) const {
		Element *node = p_node;
		if (node->left != _data._nil) {
			node = node->left;
			while (node->right != _data._nil) {
				node = node->right;
			}
			return node;
		}
		while (node == node->parent->left) {
			node = node->parent;
		}
		// Climbing out of the smallest element passes the top and ends at the dummy root.
		if (node == _data._root) {
			return nullptr;
		}
		return node->parent;
	}

	Element *_find(const T &p_value) const {
		Element *node = _data._root->left;
		while (node != _data._nil) {
			if (_less(p_value, node->_value)) {
				node = node->left;
			} else if (_less(node->_value, p_value)) {
				node = node->right;
			} else {
				return node;
			}
		}
		return nullptr;
	}

	void _insert_rb_fix(Element *p_new_node);
	Element *_insert(const T &p_value);
	void _erase_fix_rb(Element *p_node);
	void _erase(Element *p_node);

	void _cleanup_tree(Element *p_element) {
		if (p_element == _data._nil) {
			return;
		}
		_cleanup_tree(p_element->left);
		_cleanup_tree(p_element->right);
		memdelete_allocator<Element, A>(p_element);
	}

	Element *_front() const {
		if (!_data._root) {
			return nullptr;
		}
		Element *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->left != _data._nil) {
			e = e->left;
		}
		return e;
	}

	Element *_back() const {
		if (!_data._root) {
			return nullptr;
		}
		Element *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->right != _data._nil) {
			e = e->right;
		}
		return e;
	}

	// Black height of the subtree (leaves count 1), or -1 when a rule is
	// broken. Walks in order, matching each element against the threading.
	int _verify_subtree(const Element *p_node, int &r_count, const Element *&r_expected) const {
		const Element *nil = _data._nil;
		if (p_node == nil) {
			return 1;
		}
		if (p_node->left != nil && (p_node->left->parent != p_node || !_less(p_node->left->_value, p_node->_value))) {
			return -1;
		}
		if (p_node->right != nil && (p_node->right->parent != p_node || !_less(p_node->_value, p_node->right->_value))) {
			return -1;
		}
		if (p_node->color == RED && (p_node->left->color == RED || p_node->right->color == RED)) {
			return -1;
		}
		const int left_height = _verify_subtree(p_node->left, r_count, r_expected);
		// In order, this element must be the next one of the threading.
		if (left_height < 0 || p_node != r_expected || (p_node->_next && p_node->_next->_prev != p_node)) {
			return -1;
		}
		r_expected = p_node->_next;
		r_count++;
		const int right_height = _verify_subtree(p_node->right, r_count, r_expected);
		if (right_height < 0 || right_height != left_height) {
			return -1;
		}
		return left_height + (p_node->color == BLACK ? 1 : 0);
	}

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
		return _find(p_value);
	}
	Element *find(const T &p_value) {
		if (!_data._root) {
			return nullptr;
		}
		return _find(p_value);
	}

	bool has(const T &p_value) const {
		return find(p_value) != nullptr;
	}

	// Inserts p_value; an equal value already present is returned unchanged.
	Element *insert(const T &p_value) {
		if (!_data._root) {
			_data._create_root();
		}
		return _insert(p_value);
	}

	// Removes p_value; false when it is absent. An emptied set releases its
	// dummy root.
	bool erase(const T &p_value) {
		if (!_data._root) {
			return false;
		}
		Element *e = _find(p_value);
		if (!e) {
			return false;
		}
		_erase(e);
		if (_data.size_cache == 0 && _data._root) {
			_data._free_root();
		}
		return true;
	}

	// The element with the smallest value, or null.
	_FORCE_INLINE_ Element *front() { return _front(); }
	_FORCE_INLINE_ const Element *front() const { return _front(); }
	// The element with the largest value, or null.
	_FORCE_INLINE_ Element *back() { return _back(); }
	_FORCE_INLINE_ const Element *back() const { return _back(); }

	// Whether the dummy root is held: a set that owns no memory has none.
	// For tests and diagnostics.
	_FORCE_INLINE_ bool _has_root() const { return _data._root != nullptr; }

	// Checks the whole structure in linear time: the red-black rules, the
	// parent links, the search order, the in-order threading against the tree,
	// the count and the untouched sentinel. For tests and debugging.
	bool _verify() const {
		const Element *nil = _data._nil;
		if (nil->color != BLACK || nil->left != nil || nil->right != nil || nil->parent != nil) {
			return false;
		}
		if (!_data._root) {
			return _data.size_cache == 0;
		}
		const Element *root = _data._root;
		if (root->color != BLACK || root->right != nil || root->parent != nil) {
			return false;
		}
		const Element *top = root->left;
		if (top != nil && (top->color != BLACK || top->parent != root)) {
			return false;
		}
		int count = 0;
		const Element *expected_next = _front();
		if (expected_next && expected_next->_prev != nullptr) {
			return false;
		}
		if (_verify_subtree(top, count, expected_next) < 0 || expected_next != nullptr) {
			return false;
		}
		return count == _data.size_cache && (count > 0 || (_front() == nullptr && _back() == nullptr));
	}

	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }
	_FORCE_INLINE_ int size() const { return _data.size_cache; }

	// Frees every element; the map then owns no memory.
	void clear() {
		if (!_data._root) {
			return;
		}
		_cleanup_tree(_data._root->left);
		_data._root->left = _data._nil;
		_data.size_cache = 0;
		_data._free_root();
	}

	void operator=(const RBSet &p_set) {
		if (this != &p_set) {
			_copy_from(p_set);
		}
	}
	void operator=(RBSet &&p_set) {
		if (this != &p_set) {
			clear();
			_data._root = p_set._data._root;
			_data.size_cache = p_set._data.size_cache;
			p_set._data._root = nullptr;
			p_set._data.size_cache = 0;
		}
	}

	RBSet() {}
	RBSet(const RBSet &p_set) {
		_copy_from(p_set);
	}
	// The tree lives on the heap and never points back at the set: it moves as it is.
	RBSet(RBSet &&p_set) {
		_data._root = p_set._data._root;
		_data.size_cache = p_set._data.size_cache;
		p_set._data._root = nullptr;
		p_set._data.size_cache = 0;
	}

	~RBSet() {
		clear();
	}
};

template <typename T, typename C, typename A>
typename RBSet<T, C, A>::Element *RBSet<T, C, A>::_insert(const T &p_value) {
	Element *new_parent = _data._root;
	Element *node = _data._root->left;

	while (node != _data._nil) {
		new_parent = node;
		if (_less(p_value, node->_value)) {
			node = node->left;
		} else if (_less(node->_value, p_value)) {
			node = node->right;
		} else {
			return node; // Already present: nothing changes.
		}
	}

	Element *new_node = memnew_allocator(Element(p_value), A);
	new_node->parent = new_parent;
	new_node->right = _data._nil;
	new_node->left = _data._nil;

	if (new_parent == _data._root || _less(p_value, new_parent->_value)) {
		new_parent->left = new_node;
	} else {
		new_parent->right = new_node;
	}

	new_node->_next = _successor(new_node);
	new_node->_prev = _predecessor(new_node);
	if (new_node->_next) {
		new_node->_next->_prev = new_node;
	}
	if (new_node->_prev) {
		new_node->_prev->_next = new_node;
	}

	_data.size_cache++;
	_insert_rb_fix(new_node);
	return new_node;
}

template <typename T, typename C, typename A>
void RBSet<T, C, A>::_insert_rb_fix(Element *p_new_node) {
	Element *node = p_new_node;
	Element *nparent = node->parent;
	Element *ngrand_parent = nullptr;

	// The dummy root is BLACK, so a RED parent always has a real grandparent.
	while (nparent->color == RED) {
		ngrand_parent = nparent->parent;

		if (nparent == ngrand_parent->left) {
			if (ngrand_parent->right->color == RED) {
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent->right, BLACK);
				_set_color(ngrand_parent, RED);
				node = ngrand_parent;
				nparent = node->parent;
			} else {
				if (node == nparent->right) {
					_rotate_left(nparent);
					node = nparent;
					nparent = node->parent;
				}
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent, RED);
				_rotate_right(ngrand_parent);
			}
		} else {
			if (ngrand_parent->left->color == RED) {
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent->left, BLACK);
				_set_color(ngrand_parent, RED);
				node = ngrand_parent;
				nparent = node->parent;
			} else {
				if (node == nparent->left) {
					_rotate_right(nparent);
					node = nparent;
					nparent = node->parent;
				}
				_set_color(nparent, BLACK);
				_set_color(ngrand_parent, RED);
				_rotate_left(ngrand_parent);
			}
		}
	}

	_set_color(_data._root->left, BLACK);
}

template <typename T, typename C, typename A>
void RBSet<T, C, A>::_erase_fix_rb(Element *p_node) {
	Element *root = _data._root->left;
	Element *node = _data._nil;
	Element *sibling = p_node;
	Element *parent = sibling->parent;

	while (node != root) { // No loop for an empty tree.
		if (sibling->color == RED) {
			_set_color(sibling, BLACK);
			_set_color(parent, RED);
			if (sibling == parent->right) {
				sibling = sibling->left;
				_rotate_left(parent);
			} else {
				sibling = sibling->right;
				_rotate_right(parent);
			}
		}
		if ((sibling->left->color == BLACK) && (sibling->right->color == BLACK)) {
			_set_color(sibling, RED);
			if (parent->color == RED) {
				_set_color(parent, BLACK);
				break;
			} else { // Loop: one level up.
				node = parent;
				parent = node->parent;
				sibling = (node == parent->left) ? parent->right : parent->left;
			}
		} else {
			if (sibling == parent->right) {
				if (sibling->right->color == BLACK) {
					_set_color(sibling->left, BLACK);
					_set_color(sibling, RED);
					_rotate_right(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->right, BLACK);
				_rotate_left(parent);
				break;
			} else {
				if (sibling->left->color == BLACK) {
					_set_color(sibling->right, BLACK);
					_set_color(sibling, RED);
					_rotate_left(sibling);
					sibling = sibling->parent;
				}
				_set_color(sibling, parent->color);
				_set_color(parent, BLACK);
				_set_color(sibling->left, BLACK);
				_rotate_right(parent);
				break;
			}
		}
	}

	ERR_FAIL_COND(_data._nil->color != BLACK);
}

template <typename T, typename C, typename A>
void RBSet<T, C, A>::_erase(Element *p_node) {
	// The element spliced out of the tree has at most one child: p_node
	// itself, or else its in-order successor (which has no left child).
	Element *rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
	Element *node = (rp->left == _data._nil) ? rp->right : rp->left;

	Element *sibling = nullptr;
	if (rp == rp->parent->left) {
		rp->parent->left = node;
		sibling = rp->parent->right;
	} else {
		rp->parent->right = node;
		sibling = rp->parent->left;
	}

	if (node->color == RED) {
		node->parent = rp->parent;
		_set_color(node, BLACK);
	} else if (rp->color == BLACK && rp->parent != _data._root) {
		// node is the sentinel, whose parent is never written: the fix-up
		// starts from the sibling instead.
		_erase_fix_rb(sibling);
	}

	if (rp != p_node) {
		ERR_FAIL_COND(rp == _data._nil);

		rp->left = p_node->left;
		rp->right = p_node->right;
		rp->parent = p_node->parent;
		rp->color = p_node->color;
		if (p_node->left != _data._nil) {
			p_node->left->parent = rp;
		}
		if (p_node->right != _data._nil) {
			p_node->right->parent = rp;
		}

		if (p_node == p_node->parent->left) {
			p_node->parent->left = rp;
		} else {
			p_node->parent->right = rp;
		}
	}

	if (p_node->_next) {
		p_node->_next->_prev = p_node->_prev;
	}
	if (p_node->_prev) {
		p_node->_prev->_next = p_node->_next;
	}

	memdelete_allocator<Element, A>(p_node);
	_data.size_cache--;
	ERR_FAIL_COND(_data._nil->color == RED);
}
