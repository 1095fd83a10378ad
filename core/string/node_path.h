#pragma once

// NodePath: a parsed path to a node, optionally followed by a property path.
// The text /root/Main/Player:position:x holds the names root, Main and
// Player, the subnames position and x, and is absolute; ../Sibling is
// relative and holds the names .. and Sibling.
//
// A value is one pointer to a shared, reference-counted block; the empty
// path has none. The block caches the joined name texts and the hash, which
// readers fill in lazily and without a lock, so a block that simplify() or
// prepend_dot() is changing must not be used from another thread meanwhile.

#include "core/string/string_name.h"
#include "core/templates/vector.h"

#include <atomic>
#include <climits>

class NodePath {
	struct PathData {
		std::atomic<uint32_t> refcount{ 1 };
		Vector<StringName> names;
		Vector<StringName> subnames;
		// Caches, empty until first asked for.
		StringName joined_names; // names joined with "/"
		StringName joined_subnames; // subnames joined with ":"
		bool absolute = false;
		bool hash_valid = false;
		uint32_t hash_value = 0;
	};

	PathData *data = nullptr;

	static bool _ref_conditional(PathData *p_data);
	void _update_hash() const;

public:
	// Parses the text form: names separated by "/", each subname after ":",
	// absolute when it starts with "/". An empty piece between colons is
	// reported and gives the empty path.
	NodePath(const String &p_path);
	NodePath(const char *p_path);
	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath() = default;
	NodePath(const NodePath &p_path);
	~NodePath();

	NodePath &operator=(const NodePath &p_path);

	// Drops the block reference; the path becomes empty.
	void unref();

	_FORCE_INLINE_ bool is_empty() const { return data == nullptr; }
	bool is_absolute() const;

	int32_t get_name_count() const;
	int32_t get_subname_count() const;
	// Names plus subnames.
	int32_t get_total_count() const;
	StringName get_name(int32_t p_idx) const;
	StringName get_subname(int32_t p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	// The relative path from this absolute path to another absolute one.
	NodePath rel_path_to(const NodePath &p_np) const;
	// The path with the same subnames whose names are the property path's
	// first subname: A/B:c gives :A/B:c.
	NodePath get_as_property_path() const;
	// Positions count over names then subnames; negative ones from the end.
	NodePath slice(int32_t p_begin, int32_t p_end = INT_MAX) const;

	// Drops "." names and folds ".." into the name before it. Changes the
	// shared block, so every copy sees it.
	void simplify();
	// A simplified copy with a block of its own; this path is left alone.
	NodePath get_simplified() const;
	// Puts "." in front of the names unless the first already is one. Changes
	// the shared block, so every copy sees it.
	void prepend_dot();

	// 0 for the empty path; computed once per block until the path changes.
	uint32_t hash() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const;
};

template <>
struct is_zero_constructible<NodePath> : std::true_type {};
