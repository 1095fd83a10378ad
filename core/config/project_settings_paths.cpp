// The project's virtual paths: what "res://", "user://" and "uid://" stand
// for on disk, the way back from disk paths to "res://", and the fixed paths
// inside the project data folder.

#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"

String ProjectSettings::get_project_data_path() const {
	return "res://" + project_data_dir_name;
}

String ProjectSettings::get_imported_files_path() const {
	return get_project_data_path().path_join("imported");
}

String ProjectSettings::get_global_class_list_path() const {
	return get_project_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_scene_groups_cache_path() const {
	return get_project_data_path().path_join("scene_groups_cache.cfg");
}

// Every occurrence is replaced, not only the leading one: the text is a path
// the caller built, and a second "res://" inside it is theirs to keep consistent.
static String _globalize_resource_path(const String &p_path, const String &p_resource_path) {
	if (!p_resource_path.is_empty()) {
		return p_path.replace("res:/", p_resource_path);
	}
	return p_path.replace("res://", "");
}

String ProjectSettings::globalize_path(const String &p_path) const {
	if (p_path.begins_with("res://")) {
		return _globalize_resource_path(p_path, resource_path);
	}
	if (p_path.begins_with("uid://")) {
		return _globalize_resource_path(ResourceUID::uid_to_path(p_path), resource_path);
	}
	if (p_path.begins_with("user://")) {
		const OS *os = OS::get_singleton();
		const String data_dir = os != nullptr ? os->get_user_data_dir() : String();
		if (!data_dir.is_empty()) {
			return p_path.replace("user:/", data_dir);
		}
		return p_path.replace("user://", "");
	}
	return p_path;
}

static bool _is_ascii_alphanumeric(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9');
}

// A "scheme://" prefix made only of ASCII letters and digits.
static bool _has_plain_scheme(const String &p_path) {
	const int sep = p_path.find("://");
	if (sep <= 0) {
		return false;
	}
	for (int i = 0; i < sep; i++) {
		if (!_is_ascii_alphanumeric(p_path[i])) {
			return false;
		}
	}
	return true;
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();

	if (resource_path.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_path))) {
		return path;
	}

	if (_has_plain_scheme(path)) {
		return path;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		const String current = dir->get_current_dir(true).replace_char('\\', '/');
		dir.unref();
		// Both sides end in exactly one "/", so "/my/project_data" is not
		// taken for a folder of "/my/project".
		const String project_dir = resource_path.path_join("");
		const String current_dir = current.path_join("");
		if (current_dir.begins_with(project_dir)) {
			return current_dir.replace_first(project_dir, "res://");
		}
		return path;
	}
	dir.unref();

	// Not an existing folder: localise the nearest parent and put the rest back.
	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	if (parent.ends_with("/")) {
		return parent + path.substr(sep + 1);
	}
	return parent + path.substr(sep);
}

bool _csproj_exists(const String &p_root_dir) {
	Ref<DirAccess> dir = DirAccess::open(p_root_dir);
	ERR_FAIL_COND_V(dir.is_null(), false);

	if (dir->list_dir_begin() != OK) {
		return false;
	}
	String file_name = dir->get_next();
	while (!file_name.is_empty()) {
		if (!dir->current_is_dir() && file_name.get_extension() == "csproj") {
			dir->list_dir_end();
			return true;
		}
		file_name = dir->get_next();
	}
	dir->list_dir_end();
	return false;
}
