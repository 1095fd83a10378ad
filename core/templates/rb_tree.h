#pragma once

// RBTree: the red-black tree shared by RBMap and RBSet. It is the record each
// of them holds as `_data`: the dummy root (created by the first insertion and
// released when the tree empties, so an empty tree owns no memory), the shared
// sentinel every leaf link points to (_global_nil, core/os/memory.h, never
// written) and the element count. Every element is also threaded on an
// in-order list (_next, _prev) kept up to date here.
//
// The element type E carries the links in the sentinel's layout (color,
// right, left, parent) followed by _next and _prev, and whatever it stores.
// The owner's traits type R names the ordering key of an element
// (R::key(element)) and reports the tree's failed guards
// (R::report(function, error)), so a report still names the container it
// happened in. Everything resolves at compile time: no virtual calls.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

template <typename E, typename K, typename C, typename A, typename R>
class RBTree {
public:
	enum Color {
		RED,
		BLACK
	};

	E *_root = nullptr; // The dummy root, or null.
	E *_nil = nullptr; // The shared sentinel.
	int size_cache = 0;

	_FORCE_INLINE_ RBTree() {
		_nil = reinterpret_cast<E *>(&_global_nil);
	}

	~RBTree() {
		_free_root();
	}

	void _create_root() {
		_root = memnew_allocator(E, A);
		_root->parent = _root->left = _root->right = _nil;
		_root->color = BLACK;
	}

	void _free_root() {
		if (_root) {
			memdelete_allocator<E, A>(_root);
			_root = nullptr;
		}
	}

	static _FORCE_INLINE_ bool _less(const K &p_a, const K &p_b) { return C()(p_a, p_b); }

	// The guards report through the owner (R::report), from the owner's
	// header, and their texts name the tree as the owner's field, `_data`.
	static void _report(const char *p_function, const char *p_error) {
		R::report(p_function, p_error);
	}

	inline void _set_color(E *p_node, int32_t p_color) {
		if (unlikely(p_node == _nil && p_color == RED)) {
			_report(FUNCTION_STR, "Condition \"p_node == _data._nil && p_color == RED\" is true.");
			return;
		}
		p_node->color = p_color;
	}

	inline void _rotate_left(E *p_node) {
		E *r = p_node->right;
		p_node->right = r->left;
		if (r->left != _nil) {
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

	inline void _rotate_right(E *p_node) {
		E *l = p_node->left;
		p_node->left = l->right;
		if (l->right != _nil) {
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
	inline E *_successor(E *p_node) const {
		E *node = p_node;
		if (node->right != _nil) {
			node = node->right;
			while (node->left != _nil) {
				node = node->left;
			}
			return node;
		}
		while (node == node->parent->right) {
			node = node->parent;
		}
		// The tree hangs on the dummy root's left link, so climbing out of the
		// largest element ends at the top element, whose parent is the dummy root.
		if (node->parent == _root) {
			return nullptr;
		}
		return node->parent;
	}

	inline E *_predecessor(E *p_node) const {
		E *node = p_node;
		if (node->left != _nil) {
			node = node->left;
			while (node->right != _nil) {
				node = node->right;
			}
			return node;
		}
		while (node == node->parent->left) {
			node = node->parent;
		}
		// Climbing out of the smallest element passes the top and ends at the dummy root.
		if (node == _root) {
			return nullptr;
		}
		return node->parent;
	}

	// The element holding p_key, or null with r_parent set to the element a
	// new one for p_key hangs from (the dummy root in an empty tree). Needs
	// the dummy root.
	_FORCE_INLINE_ E *_find_slot(const K &p_key, E *&r_parent) const {
		r_parent = _root;
		E *node = _root->left;
		while (node != _nil) {
			r_parent = node;
			if (_less(p_key, R::key(node))) {
				node = node->left;
			} else if (_less(R::key(node), p_key)) {
				node = node->right;
			} else {
				return node;
			}
		}
		return nullptr;
	}

	// The element holding p_key, or null. Needs the dummy root.
	E *_find(const K &p_key) const {
		E *parent = nullptr; // Unused: the inlined search drops it.
		return _find_slot(p_key, parent);
	}

	E *_insert_at(E *p_new_node, E *p_parent);
	void _insert_rb_fix(E *p_new_node);
	void _erase_fix_rb(E *p_node);
	void _erase(E *p_node);

	void _cleanup_tree(E *p_element) {
		if (p_element == _nil) {
			return;
		}
		_cleanup_tree(p_element->left);
		_cleanup_tree(p_element->right);
		memdelete_allocator<E, A>(p_element);
	}

	// Frees every element and the dummy root.
	void _clear() {
		if (!_root) {
			return;
		}
		_cleanup_tree(_root->left);
		_root->left = _nil;
		size_cache = 0;
		_free_root();
	}

	// Takes p_from's tree as it is: the tree lives on the heap and never
	// points back at its owner. This tree must own none.
	void _take(RBTree &p_from) {
		_root = p_from._root;
		size_cache = p_from.size_cache;
		p_from._root = nullptr;
		p_from.size_cache = 0;
	}

	E *_front() const {
		if (!_root) {
			return nullptr;
		}
		E *e = _root->left;
		if (e == _nil) {
			return nullptr;
		}
		while (e->left != _nil) {
			e = e->left;
		}
		return e;
	}

	E *_back() const {
		if (!_root) {
			return nullptr;
		}
		E *e = _root->left;
		if (e == _nil) {
			return nullptr;
		}
		while (e->right != _nil) {
			e = e->right;
		}
		return e;
	}

	// Black height of the subtree (leaves count 1), or -1 when a rule is
	// broken. Walks in order, matching each element against the threading.
	int _verify_subtree(const E *p_node, int &r_count, const E *&r_expected) const {
		const E *nil = _nil;
		if (p_node == nil) {
			return 1;
		}
		if (p_node->left != nil && (p_node->left->parent != p_node || !_less(R::key(p_node->left), R::key(p_node)))) {
			return -1;
		}
		if (p_node->right != nil && (p_node->right->parent != p_node || !_less(R::key(p_node), R::key(p_node->right)))) {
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

	// Checks the whole structure in linear time: the red-black rules, the
	// parent links, the search order, the in-order threading against the tree,
	// the count and the untouched sentinel.
	bool _verify() const {
		const E *nil = _nil;
		if (nil->color != BLACK || nil->left != nil || nil->right != nil || nil->parent != nil) {
			return false;
		}
		if (!_root) {
			return size_cache == 0;
		}
		const E *root = _root;
		if (root->color != BLACK || root->right != nil || root->parent != nil) {
			return false;
		}
		const E *top = root->left;
		if (top != nil && (top->color != BLACK || top->parent != root)) {
			return false;
		}
		int count = 0;
		const E *expected_next = _front();
		if (expected_next && expected_next->_prev != nullptr) {
			return false;
		}
		if (_verify_subtree(top, count, expected_next) < 0 || expected_next != nullptr) {
			return false;
		}
		return count == size_cache && (count > 0 || (_front() == nullptr && _back() == nullptr));
	}
};

// Hangs the new element below p_parent (found by _find_slot for its key),
// threads it in order and restores the red-black rules.
template <typename E, typename K, typename C, typename A, typename R>
E *RBTree<E, K, C, A, R>::_insert_at(E *p_new_node, E *p_parent) {
	E *new_node = p_new_node;
	new_node->parent = p_parent;
	new_node->right = _nil;
	new_node->left = _nil;

	if (p_parent == _root || _less(R::key(new_node), R::key(p_parent))) {
		p_parent->left = new_node;
	} else {
		p_parent->right = new_node;
	}

	new_node->_next = _successor(new_node);
	new_node->_prev = _predecessor(new_node);
	if (new_node->_next) {
		new_node->_next->_prev = new_node;
	}
	if (new_node->_prev) {
		new_node->_prev->_next = new_node;
	}

	size_cache++;
	_insert_rb_fix(new_node);
	return new_node;
}

template <typename E, typename K, typename C, typename A, typename R>
void RBTree<E, K, C, A, R>::_insert_rb_fix(E *p_new_node) {
	E *node = p_new_node;
	E *nparent = node->parent;
	E *ngrand_parent = nullptr;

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

	_set_color(_root->left, BLACK);
}

template <typename E, typename K, typename C, typename A, typename R>
void RBTree<E, K, C, A, R>::_erase_fix_rb(E *p_node) {
	E *root = _root->left;
	E *node = _nil;
	E *sibling = p_node;
	E *parent = sibling->parent;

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

	if (unlikely(_nil->color != BLACK)) {
		_report(FUNCTION_STR, "Condition \"_data._nil->color != BLACK\" is true.");
	}
}

template <typename E, typename K, typename C, typename A, typename R>
void RBTree<E, K, C, A, R>::_erase(E *p_node) {
	// The element spliced out of the tree has at most one child: p_node
	// itself, or else its in-order successor (which has no left child).
	E *rp = ((p_node->left == _nil) || (p_node->right == _nil)) ? p_node : p_node->_next;
	E *node = (rp->left == _nil) ? rp->right : rp->left;

	E *sibling = nullptr;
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
	} else if (rp->color == BLACK && rp->parent != _root) {
		// node is the sentinel, whose parent is never written: the fix-up
		// starts from the sibling instead.
		_erase_fix_rb(sibling);
	}

	if (rp != p_node) {
		if (unlikely(rp == _nil)) {
			_report(FUNCTION_STR, "Condition \"rp == _data._nil\" is true.");
			return;
		}

		rp->left = p_node->left;
		rp->right = p_node->right;
		rp->parent = p_node->parent;
		rp->color = p_node->color;
		if (p_node->left != _nil) {
			p_node->left->parent = rp;
		}
		if (p_node->right != _nil) {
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

	memdelete_allocator<E, A>(p_node);
	size_cache--;
	if (unlikely(_nil->color == RED)) {
		_report(FUNCTION_STR, "Condition \"_data._nil->color == RED\" is true.");
	}
}

// Range-for over a tree's elements in order, along the threading. G::get maps
// an element to what the iterator yields.
template <typename E, typename G>
class RBTreeIterator {
	E *E_ = nullptr;

public:
	_FORCE_INLINE_ decltype(auto) operator*() const { return G::get(*E_); }
	_FORCE_INLINE_ auto *operator->() const { return &G::get(*E_); }
	_FORCE_INLINE_ RBTreeIterator &operator++() {
		E_ = E_->next();
		return *this;
	}
	_FORCE_INLINE_ RBTreeIterator &operator--() {
		E_ = E_->prev();
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const RBTreeIterator &p_it) const { return E_ == p_it.E_; }
	_FORCE_INLINE_ bool operator!=(const RBTreeIterator &p_it) const { return E_ != p_it.E_; }

	RBTreeIterator() = default;
	explicit RBTreeIterator(E *p_E) :
			E_(p_E) {}
};
