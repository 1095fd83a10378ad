#pragma once

// DirAccess: a cursor on one folder, for listing it and for making, moving
// and removing the files and folders in it. Relative names resolve against
// the current folder. The static side picks the implementation registered
// for the access type and offers path-taking shortcuts.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

#include <cstdint>

class DirAccess : public RefCounted {
	ZVCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // 0: starts in the resource root ("res://")
		ACCESS_USERDATA, // 1: starts in the user data root ("user://")
		ACCESS_FILESYSTEM, // 2: starts in the process's current folder
		ACCESS_MAX
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	static CreateFunc create_func[ACCESS_MAX];

	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;

	template <typename T>
	static Ref<DirAccess> _create_builtin() { return memnew(T); }

	// Script-facing open: the error goes to the thread's last open error.
	static Ref<DirAccess> _open_bound(const String &p_path);

protected:
	static void _bind_methods();

	// Applies p_flags as permission bits to a host path; ERR_UNAVAILABLE
	// where the platform has no such bits.
	virtual Error _set_permissions(const String &p_path, int32_t p_flags);

public:
	AccessType get_access_type() const { return _access_type; }
	// Sets the type and moves to its root.
	virtual void set_access_type(AccessType p_access) { _access_type = p_access; }

	// Whether list_dir_begin's listing includes "." and "..", and hidden entries.
	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	// Starts listing the current folder.
	virtual Error list_dir_begin() = 0;
	// The next entry name; empty at the end of the listing.
	virtual String get_next() = 0;
	// Whether the entry get_next returned last is a folder.
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual Error change_dir(const String &p_dir) = 0;
	// The current folder as a host path with "/" separators.
	virtual String get_current_dir(bool p_include_drive = true) const = 0;

	virtual Error make_dir(const String &p_dir) = 0;
	// Creates the folder and every missing parent; an empty path does nothing.
	virtual Error make_dir_recursive(const String &p_dir);

	// A file (not a folder) exists under the name.
	virtual bool file_exists(const String &p_file) = 0;
	virtual bool dir_exists(const String &p_dir) = 0;

	virtual Error rename(const String &p_from, const String &p_to) = 0;
	// Deletes a file or an empty folder.
	virtual Error remove(const String &p_name) = 0;
	// Copies a file; p_chmod_flags -1 keeps the default permissions.
	virtual Error copy(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);

	// Resolves a name against the current folder and maps "res://" and
	// "user://"; the host path of the result.
	virtual String get_full_path(const String &p_path) const = 0;

	// A new directory access for the type; null when none is registered.
	static Ref<DirAccess> create(AccessType p_access);
	// A new directory access of the type the path's prefix selects.
	static Ref<DirAccess> create_for_path(const String &p_path);
	// A directory access positioned in the folder, or null with the error.
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	// The calling thread's last open error.
	static Error get_open_error();

	// Whether changing into the folder succeeds.
	static bool exists(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static Error copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);
	// Removes a file or an empty folder.
	static Error remove_absolute(const String &p_path);
	// Removes a file; a failure, a missing file or a folder is reported.
	static void remove_file_or_error(const String &p_path);

	// Registers T as the implementation for an access type.
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	static thread_local Error last_dir_open_error;

	DirAccess() {}
	virtual ~DirAccess() {}
};
