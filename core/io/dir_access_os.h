#pragma once

// DirAccessOS: folders of the host file system through std::filesystem.
// Paths are UTF-8 text with "/" separators; on Windows they become wide
// host paths. Hidden entries are those whose name starts with ".".

#include "core/io/dir_access.h"
#include "core/templates/vector.h"

class DirAccessOS : public DirAccess {
	ZVCLASS(DirAccessOS, DirAccess);

	struct Entry {
		String name;
		bool is_dir = false;
		bool is_hidden = false;
	};

	String current_dir; // host path, "/" separators
	Vector<Entry> listing; // snapshot taken by list_dir_begin
	int64_t listing_index = 0;
	bool current_dir_entry = false;
	bool current_hidden_entry = false;

protected:
	Error _set_permissions(const String &p_path, int32_t p_flags) override;

public:
	// Moves to the root of the type: the resource root, the user data root,
	// or (for the file system, or while a root is unset) the process's
	// current folder.
	void set_access_type(AccessType p_access) override;

	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return current_dir_entry; }
	bool current_is_hidden() const override { return current_hidden_entry; }
	void list_dir_end() override;

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;

	Error make_dir(const String &p_dir) override;
	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;
	Error rename(const String &p_from, const String &p_to) override;
	Error remove(const String &p_name) override;

	String get_full_path(const String &p_path) const override;

	DirAccessOS();
	~DirAccessOS() override {}
};
