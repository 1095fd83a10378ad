#include "core/io/dir_access_os.h"

#include "core/io/file_access.h"
#include "core/io/file_access_os.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

static String _process_current_dir() {
	std::error_code ec;
	const fs::path cwd = fs::current_path(ec);
	return ec ? String() : FileAccessOS::from_native(cwd);
}

DirAccessOS::DirAccessOS() {
	current_dir = _process_current_dir();
}

void DirAccessOS::set_access_type(AccessType p_access) {
	DirAccess::set_access_type(p_access);
	String root;
	if (p_access == ACCESS_RESOURCES) {
		root = FileAccess::get_resource_root();
	} else if (p_access == ACCESS_USERDATA) {
		root = FileAccess::get_user_data_root();
	}
	current_dir = root.is_empty() ? _process_current_dir() : root.simplify_path();
}

String DirAccessOS::get_full_path(const String &p_path) const {
	if (p_path.is_empty()) {
		return current_dir;
	}
	// A prefixed path whose root is unset lies in the process's current
	// folder, not in this access's.
	const bool prefixed = p_path.begins_with("res://") || p_path.begins_with("user://");
	String path = FileAccess::globalize_path(p_path);
	if (path.is_relative_path()) {
		path = (prefixed ? _process_current_dir() : current_dir).path_join(path);
	}
	return path.simplify_path();
}

Error DirAccessOS::list_dir_begin() {
	list_dir_end();
	std::error_code ec;
	fs::directory_iterator it(FileAccessOS::to_native(current_dir), ec);
	if (ec) {
		return ERR_CANT_OPEN;
	}
	if (get_include_navigational()) {
		listing.push_back(Entry{ ".", true, false });
		listing.push_back(Entry{ "..", true, false });
	}
	for (; it != fs::directory_iterator(); it.increment(ec)) {
		if (ec) {
			break;
		}
		Entry entry;
		entry.name = FileAccessOS::from_native(it->path().filename());
		std::error_code type_ec;
		entry.is_dir = it->is_directory(type_ec);
		entry.is_hidden = entry.name.begins_with(".");
		if (entry.is_hidden && !get_include_hidden()) {
			continue;
		}
		listing.push_back(entry);
	}
	return OK;
}

String DirAccessOS::get_next() {
	if (listing_index >= listing.size()) {
		current_dir_entry = false;
		current_hidden_entry = false;
		return String();
	}
	const Entry &entry = listing[listing_index++];
	current_dir_entry = entry.is_dir;
	current_hidden_entry = entry.is_hidden;
	return entry.name;
}

void DirAccessOS::list_dir_end() {
	listing.clear();
	listing_index = 0;
	current_dir_entry = false;
	current_hidden_entry = false;
}

Error DirAccessOS::change_dir(const String &p_dir) {
	const String target = get_full_path(p_dir);
	std::error_code ec;
	if (!fs::is_directory(FileAccessOS::to_native(target), ec)) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = target;
	return OK;
}

String DirAccessOS::get_current_dir(bool p_include_drive) const {
	if (!p_include_drive && current_dir.length() > 1 && current_dir[1] == ':') {
		return current_dir.substr(2);
	}
	return current_dir;
}

Error DirAccessOS::make_dir(const String &p_dir) {
	const fs::path target = FileAccessOS::to_native(get_full_path(p_dir));
	std::error_code ec;
	if (fs::create_directory(target, ec)) {
		return OK;
	}
	std::error_code exists_ec;
	if (fs::exists(target, exists_ec)) {
		return ERR_ALREADY_EXISTS;
	}
	return ERR_CANT_CREATE;
}

bool DirAccessOS::file_exists(const String &p_file) {
	const fs::path target = FileAccessOS::to_native(get_full_path(p_file));
	std::error_code ec;
	return fs::exists(target, ec) && !fs::is_directory(target, ec);
}

bool DirAccessOS::dir_exists(const String &p_dir) {
	std::error_code ec;
	return fs::is_directory(FileAccessOS::to_native(get_full_path(p_dir)), ec);
}

Error DirAccessOS::rename(const String &p_from, const String &p_to) {
	std::error_code ec;
	fs::rename(FileAccessOS::to_native(get_full_path(p_from)), FileAccessOS::to_native(get_full_path(p_to)), ec);
	return ec ? FAILED : OK;
}

Error DirAccessOS::remove(const String &p_name) {
	std::error_code ec;
	// Removes a file, or a folder only when it is empty.
	const bool removed = fs::remove(FileAccessOS::to_native(get_full_path(p_name)), ec);
	return (ec || !removed) ? FAILED : OK;
}

Error DirAccessOS::_set_permissions(const String &p_path, int32_t p_flags) {
	std::error_code ec;
	fs::permissions(FileAccessOS::to_native(p_path), fs::perms(p_flags & 07777), fs::perm_options::replace, ec);
	return ec ? FAILED : OK;
}
