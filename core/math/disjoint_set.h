#pragma once

// Union-find over values of one type: add values, unite pairs into one
// class, then read the class representatives and the members of a class.
// Union by rank with full path compression. Every walk follows the order in
// which values were first added.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

template <typename T, typename H = HashMapHasherDefault, typename C = HashMapComparatorDefault<T>>
class DisjointSet {
public:
	struct SetElement {
		T value;
		SetElement *parent = nullptr; // Itself for a representative.
		int32_t rank = 0; // Upper bound of the height of the tree below a representative.
	};

private:
	HashMap<T, SetElement *, H, C> elements;

	SetElement *_get_or_add(const T &p_value) {
		SetElement **found = elements.getptr(p_value);
		if (found) {
			return *found;
		}
		SetElement *element = memnew(SetElement);
		element->value = p_value;
		element->parent = element;
		element->rank = 0;
		elements.insert(p_value, element);
		return element;
	}

public:
	DisjointSet() = default;
	// Owns its elements: copying would free them twice.
	DisjointSet(const DisjointSet &) = delete;
	DisjointSet &operator=(const DisjointSet &) = delete;
	~DisjointSet() {
		for (KeyValue<T, SetElement *> &E : elements) {
			memdelete(E.value);
		}
		elements.clear();
	}

	// A singleton class for a value not yet in the set.
	void add(const T &p_value) { _get_or_add(p_value); }

	// Adds either value as needed (p_a first). On equal ranks p_a's
	// representative stays the representative.
	void unite(const T &p_a, const T &p_b) {
		SetElement *x = _get_or_add(p_a);
		SetElement *y = _get_or_add(p_b);
		SetElement *x_root = find_root(x);
		SetElement *y_root = find_root(y);
		if (x_root == y_root) {
			return;
		}
		if (x_root->rank < y_root->rank) {
			x_root->parent = y_root;
		} else {
			y_root->parent = x_root;
			if (x_root->rank == y_root->rank) {
				x_root->rank++;
			}
		}
	}

	// Points every element on the way straight at the representative.
	SetElement *find_root(SetElement *p_element) {
		if (p_element->parent != p_element) {
			p_element->parent = find_root(p_element->parent);
		}
		return p_element->parent;
	}

	// Appends the value of every representative; compresses no paths.
	void get_roots(Vector<T> &r_out) const {
		for (const KeyValue<T, SetElement *> &E : elements) {
			if (E.value->parent == E.value) {
				r_out.push_back(E.value->value);
			}
		}
	}

	// Appends every value whose class has that representative. A value not
	// in the set, or not a representative, is reported and nothing appended.
	void get_members(Vector<T> &r_out, const T &p_representative) {
		SetElement **rep_itr = elements.getptr(p_representative);
		ERR_FAIL_NULL(rep_itr);
		SetElement *rep_element = *rep_itr;
		ERR_FAIL_COND(rep_element->parent != rep_element);
		for (KeyValue<T, SetElement *> &E : elements) {
			if (find_root(E.value) == rep_element) {
				r_out.push_back(E.key);
			}
		}
	}
};
