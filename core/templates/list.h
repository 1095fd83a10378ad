#pragma once

// List<T>: a doubly linked list of values. The list object is one pointer;
// an empty list owns no memory. Every element points back to the record of
// the list that owns it, so an element handed to the wrong list is caught.
// Elements never move: an element pointer stays valid until that element is
// removed, whatever else is inserted, removed or sorted.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"

#include <initializer_list>
#include <utility>

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		// Field order is part of the layout: value, next, prev, owning record.
		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

	public:
		// The following element, or null at the back.
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		// The preceding element, or null at the front.
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }

		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ T *operator->() { return &value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }

		Element() = default;
		Element(const T &p_value) :
				value(p_value) {}
		Element(T &&p_value) :
				value(std::move(p_value)) {}
	};

	// Range-for over the values, front to back.
	template <typename E, typename V>
	class IteratorBase {
		E *E_ = nullptr;

	public:
		_FORCE_INLINE_ V &operator*() const { return E_->get(); }
		_FORCE_INLINE_ V *operator->() const { return &E_->get(); }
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
	typedef IteratorBase<Element, T> Iterator;
	typedef IteratorBase<const Element, const T> ConstIterator;

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	// The shared record of a non-empty list.
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		// Unlinks and frees p_I when it belongs to this record.
		bool erase(Element *p_I) {
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}

			memdelete_allocator<Element, A>(p_I);
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	_FORCE_INLINE_ void _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(_Data, A);
		}
	}
	// The record goes as soon as the last element does.
	_FORCE_INLINE_ void _release_data_if_empty() {
		if (_data && _data->size_cache == 0) {
			memdelete_allocator<_Data, A>(_data);
			_data = nullptr;
		}
	}

	template <typename V>
	Element *_push_back(V &&p_value);
	template <typename V>
	Element *_push_front(V &&p_value);

	// Stable top-down merge sort of the chain of p_count elements from p_head
	// over the links; returns the new head and sets r_tail.
	template <typename C>
	static Element *_merge_sort(Element *p_head, int p_count, const C &p_less, Element *&r_tail);
	// Merges two sorted chains (given with their tails), taking from the
	// left one on ties; returns the new head and sets r_tail.
	template <typename C>
	static Element *_merge(Element *p_left, Element *p_left_tail, Element *p_right, Element *p_right_tail, const C &p_less, Element *&r_tail);

public:
	// The front element, or null when empty.
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	// The back element, or null when empty.
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }

	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }
	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }

	Element *push_back(const T &p_value) { return _push_back(p_value); }
	Element *push_back(T &&p_value) { return _push_back(std::move(p_value)); }
	Element *push_front(const T &p_value) { return _push_front(p_value); }
	Element *push_front(T &&p_value) { return _push_front(std::move(p_value)); }

	// Inserts after p_element; a null element appends at the back. An element
	// of another list is fatal.
	Element *insert_after(Element *p_element, const T &p_value);
	// Inserts before p_element; a null element also appends at the back.
	Element *insert_before(Element *p_element, const T &p_value);

	void pop_front() {
		if (_data && _data->first) {
			erase(_data->first);
		}
	}
	void pop_back() {
		if (_data && _data->last) {
			erase(_data->last);
		}
	}

	// Removes and frees p_I; false for null, for an empty list, or (reported)
	// for an element of another list.
	bool erase(Element *p_I) {
		if (!_data || !p_I) {
			return false;
		}
		const bool ret = _data->erase(p_I);
		_release_data_if_empty();
		return ret;
	}
	// Removes the first element equal to p_value; true when there was one.
	bool erase(const T &p_value) {
		Element *I = find(p_value);
		return erase(I);
	}

	// Removes every element, front to back; the list then owns no memory.
	void clear() {
		while (front()) {
			erase(front());
		}
	}

	// The first element, from the front, equal to p_value; null when none.
	Element *find(const T &p_value) {
		for (Element *it = front(); it; it = it->next_ptr) {
			if (it->value == p_value) {
				return it;
			}
		}
		return nullptr;
	}
	const Element *find(const T &p_value) const {
		return const_cast<List *>(this)->find(p_value);
	}

	// The value at p_index, walking from the front. A bad index is fatal.
	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}
	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	void move_to_front(Element *p_I);
	void move_to_back(Element *p_I);

	// Stable sort by the value type's <; relinks in place, moves no element.
	void sort() { sort_custom<_DefaultComparator<T>>(); }
	// Stable sort with a comparator type that tells whether its first
	// argument must come before its second.
	template <typename C>
	void sort_custom();

	void operator=(const List &p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		for (const Element *it = p_list.front(); it; it = it->next_ptr) {
			push_back(it->value);
		}
	}
	void operator=(List &&p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		_data = p_list._data;
		p_list._data = nullptr;
	}

	List() {}
	List(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next_ptr) {
			push_back(it->value);
		}
	}
	// The record moves with its elements, which keep pointing to it.
	List(List &&p_list) {
		_data = p_list._data;
		p_list._data = nullptr;
	}
	List(std::initializer_list<T> p_init) {
		for (const T &E : p_init) {
			push_back(E);
		}
	}
	~List() {
		clear();
		if (_data) {
			// Only reachable when the count no longer matches the chain.
			ERR_FAIL_COND(_data->size_cache);
			memdelete_allocator<_Data, A>(_data);
		}
	}
};

template <typename T, typename A>
template <typename V>
typename List<T, A>::Element *List<T, A>::_push_back(V &&p_value) {
	_ensure_data();
	Element *n = memnew_allocator(Element(std::forward<V>(p_value)), A);
	n->prev_ptr = _data->last;
	n->next_ptr = nullptr;
	n->data = _data;
	if (_data->last) {
		_data->last->next_ptr = n;
	}
	_data->last = n;
	if (!_data->first) {
		_data->first = n;
	}
	_data->size_cache++;
	return n;
}

template <typename T, typename A>
template <typename V>
typename List<T, A>::Element *List<T, A>::_push_front(V &&p_value) {
	_ensure_data();
	Element *n = memnew_allocator(Element(std::forward<V>(p_value)), A);
	n->prev_ptr = nullptr;
	n->next_ptr = _data->first;
	n->data = _data;
	if (_data->first) {
		_data->first->prev_ptr = n;
	}
	_data->first = n;
	if (!_data->last) {
		_data->last = n;
	}
	_data->size_cache++;
	return n;
}

template <typename T, typename A>
typename List<T, A>::Element *List<T, A>::insert_after(Element *p_element, const T &p_value) {
	CRASH_COND(p_element && (!_data || p_element->data != _data));
	if (!p_element) {
		return push_back(p_value);
	}

	Element *n = memnew_allocator(Element(p_value), A);
	n->prev_ptr = p_element;
	n->next_ptr = p_element->next_ptr;
	n->data = _data;
	if (!p_element->next_ptr) {
		_data->last = n;
	} else {
		p_element->next_ptr->prev_ptr = n;
	}
	p_element->next_ptr = n;
	_data->size_cache++;
	return n;
}

template <typename T, typename A>
typename List<T, A>::Element *List<T, A>::insert_before(Element *p_element, const T &p_value) {
	CRASH_COND(p_element && (!_data || p_element->data != _data));
	if (!p_element) {
		return push_back(p_value);
	}

	Element *n = memnew_allocator(Element(p_value), A);
	n->prev_ptr = p_element->prev_ptr;
	n->next_ptr = p_element;
	n->data = _data;
	if (!p_element->prev_ptr) {
		_data->first = n;
	} else {
		p_element->prev_ptr->next_ptr = n;
	}
	p_element->prev_ptr = n;
	_data->size_cache++;
	return n;
}

template <typename T, typename A>
void List<T, A>::move_to_front(Element *p_I) {
	ERR_FAIL_COND(p_I->data != _data);
	if (!p_I->prev_ptr) {
		return; // Already the front.
	}
	if (_data->last == p_I) {
		_data->last = p_I->prev_ptr;
	}
	p_I->prev_ptr->next_ptr = p_I->next_ptr;
	if (p_I->next_ptr) {
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;
	}
	_data->first->prev_ptr = p_I;
	p_I->next_ptr = _data->first;
	p_I->prev_ptr = nullptr;
	_data->first = p_I;
}

template <typename T, typename A>
void List<T, A>::move_to_back(Element *p_I) {
	ERR_FAIL_COND(p_I->data != _data);
	if (!p_I->next_ptr) {
		return; // Already the back.
	}
	if (_data->first == p_I) {
		_data->first = p_I->next_ptr;
	}
	if (p_I->prev_ptr) {
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
	}
	p_I->next_ptr->prev_ptr = p_I->prev_ptr;
	_data->last->next_ptr = p_I;
	p_I->prev_ptr = _data->last;
	p_I->next_ptr = nullptr;
	_data->last = p_I;
}

template <typename T, typename A>
template <typename C>
typename List<T, A>::Element *List<T, A>::_merge(Element *p_left, Element *p_left_tail, Element *p_right, Element *p_right_tail, const C &p_less, Element *&r_tail) {
	Element *head = nullptr;
	Element *tail = nullptr;
	while (p_left && p_right) {
		Element *taken;
		// Equal values come from the left run first: this keeps the sort stable.
		if (p_less(p_right->value, p_left->value)) {
			taken = p_right;
			p_right = p_right->next_ptr;
		} else {
			taken = p_left;
			p_left = p_left->next_ptr;
		}
		taken->prev_ptr = tail;
		if (tail) {
			tail->next_ptr = taken;
		} else {
			head = taken;
		}
		tail = taken;
	}

	// The run that still has elements keeps its own tail.
	Element *rest = p_left ? p_left : p_right;
	if (rest) {
		rest->prev_ptr = tail;
		if (tail) {
			tail->next_ptr = rest;
		} else {
			head = rest;
		}
		tail = p_left ? p_left_tail : p_right_tail;
	}
	r_tail = tail;
	return head;
}

template <typename T, typename A>
template <typename C>
typename List<T, A>::Element *List<T, A>::_merge_sort(Element *p_head, int p_count, const C &p_less, Element *&r_tail) {
	if (p_count <= 1) {
		r_tail = p_head;
		return p_head;
	}

	// Split after the first ceil(n / 2) elements: one pointer walks one step
	// for every two the other takes.
	Element *slow = p_head;
	Element *fast = p_head->next_ptr;
	while (fast && fast->next_ptr) {
		slow = slow->next_ptr;
		fast = fast->next_ptr->next_ptr;
	}
	const int left_count = (p_count + 1) / 2;
	Element *second = slow->next_ptr;
	slow->next_ptr = nullptr;
	second->prev_ptr = nullptr;

	Element *left_tail = nullptr;
	Element *right_tail = nullptr;
	Element *left = _merge_sort(p_head, left_count, p_less, left_tail);
	Element *right = _merge_sort(second, p_count - left_count, p_less, right_tail);
	return _merge(left, left_tail, right, right_tail, p_less, r_tail);
}

template <typename T, typename A>
template <typename C>
void List<T, A>::sort_custom() {
	if (size() < 2) {
		return;
	}
	const C less{};

	// Look for the first pair out of order; an already sorted list is left alone.
	Element *cut = nullptr;
	int prefix_count = 0;
	for (Element *E = _data->first; E != _data->last; E = E->next_ptr) {
		prefix_count++;
		if (less(E->next_ptr->value, E->value)) {
			cut = E;
			break;
		}
	}
	if (!cut) {
		return;
	}

	// The prefix up to the cut is one sorted run; sort the rest, then merge.
	Element *rest = cut->next_ptr;
	cut->next_ptr = nullptr;
	rest->prev_ptr = nullptr;

	Element *rest_tail = nullptr;
	rest = _merge_sort(rest, _data->size_cache - prefix_count, less, rest_tail);

	Element *tail = nullptr;
	_data->first = _merge(_data->first, cut, rest, rest_tail, less, tail);
	_data->last = tail;
}
