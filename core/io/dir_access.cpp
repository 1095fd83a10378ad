#include "core/io/dir_access.h"

#include "core/error/error_macros.h"
#include "core/io/dir_access_os.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// Until a platform registers its own, the host file system serves every
// access type.
DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {
	DirAccess::_create_builtin<DirAccessOS>,
	DirAccess::_create_builtin<DirAccessOS>,
	DirAccess::_create_builtin<DirAccessOS>,
};
thread_local Error DirAccess::last_dir_open_error = OK;

Ref<DirAccess> DirAccess::_open_bound(const String &p_path) {
	return open(p_path);
}

void DirAccess::_bind_methods() {
	ClassDB::bind_static_method("DirAccess", D_METHOD("open", "path"), &DirAccess::_open_bound);
	ClassDB::bind_static_method("DirAccess", D_METHOD("get_open_error"), &DirAccess::get_open_error);
	ClassDB::bind_static_method("DirAccess", D_METHOD("dir_exists_absolute", "path"), &DirAccess::dir_exists_absolute);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_absolute", "path"), &DirAccess::make_dir_absolute);
	ClassDB::bind_static_method("DirAccess", D_METHOD("make_dir_recursive_absolute", "path"), &DirAccess::make_dir_recursive_absolute);
	ClassDB::bind_static_method("DirAccess", D_METHOD("copy_absolute", "from", "to", "chmod_flags"), &DirAccess::copy_absolute, DEFVAL(-1));
	ClassDB::bind_static_method("DirAccess", D_METHOD("rename_absolute", "from", "to"), &DirAccess::rename_absolute);
	ClassDB::bind_static_method("DirAccess", D_METHOD("remove_absolute", "path"), &DirAccess::remove_absolute);

	ClassDB::bind_method(D_METHOD("list_dir_begin"), &DirAccess::list_dir_begin);
	ClassDB::bind_method(D_METHOD("get_next"), &DirAccess::get_next);
	ClassDB::bind_method(D_METHOD("current_is_dir"), &DirAccess::current_is_dir);
	ClassDB::bind_method(D_METHOD("list_dir_end"), &DirAccess::list_dir_end);
	ClassDB::bind_method(D_METHOD("change_dir", "to_dir"), &DirAccess::change_dir);
	ClassDB::bind_method(D_METHOD("get_current_dir", "include_drive"), &DirAccess::get_current_dir, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("make_dir", "path"), &DirAccess::make_dir);
	ClassDB::bind_method(D_METHOD("make_dir_recursive", "path"), &DirAccess::make_dir_recursive);
	ClassDB::bind_method(D_METHOD("file_exists", "path"), &DirAccess::file_exists);
	ClassDB::bind_method(D_METHOD("dir_exists", "path"), &DirAccess::dir_exists);
	ClassDB::bind_method(D_METHOD("copy", "from", "to", "chmod_flags"), &DirAccess::copy, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("rename", "from", "to"), &DirAccess::rename);
	ClassDB::bind_method(D_METHOD("remove", "path"), &DirAccess::remove);
	ClassDB::bind_method(D_METHOD("set_include_navigational", "enable"), &DirAccess::set_include_navigational);
	ClassDB::bind_method(D_METHOD("get_include_navigational"), &DirAccess::get_include_navigational);
	ClassDB::bind_method(D_METHOD("set_include_hidden", "enable"), &DirAccess::set_include_hidden);
	ClassDB::bind_method(D_METHOD("get_include_hidden"), &DirAccess::get_include_hidden);
}

Error DirAccess::_set_permissions(const String & /*p_path*/, int32_t /*p_flags*/) {
	return ERR_UNAVAILABLE;
}

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}
	// Walk up to the deepest folder that exists, then create the rest downwards.
	Vector<String> missing;
	String current = get_full_path(p_dir);
	while (!current.is_empty() && !dir_exists(current)) {
		missing.push_back(current);
		const String parent = current.get_base_dir();
		if (parent == current) {
			break;
		}
		current = parent;
	}
	for (int64_t i = missing.size() - 1; i >= 0; i--) {
		const Error err = make_dir(missing[i]);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			return err;
		}
	}
	return OK;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	const String from = get_full_path(p_from);
	const String to = get_full_path(p_to);
	Error err = OK;
	Ref<FileAccess> source = FileAccess::open(from, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open " + p_from);
	Ref<FileAccess> destination = FileAccess::open(to, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open " + p_to);

	constexpr uint64_t CHUNK = 65536;
	Vector<uint8_t> chunk;
	chunk.resize(int64_t(CHUNK));
	uint8_t *buffer = chunk.ptrw();
	uint64_t remaining = source->get_length();
	while (remaining > 0) {
		const uint64_t want = remaining < CHUNK ? remaining : CHUNK;
		const uint64_t read = source->get_buffer(buffer, want);
		if (read == FileAccess::BUFFER_READ_FAILED || read == 0) {
			return ERR_FILE_CANT_READ;
		}
		if (!destination->store_buffer(buffer, read)) {
			return ERR_FILE_CANT_WRITE;
		}
		remaining -= read;
	}
	destination->close();
	if (p_chmod_flags != -1) {
		return _set_permissions(to, p_chmod_flags);
	}
	return OK;
}

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<DirAccess>());
	if (create_func[p_access] == nullptr) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> ret = create_func[p_access]();
	ret->set_access_type(p_access);
	return ret;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	if (da.is_null()) {
		last_dir_open_error = ERR_UNAVAILABLE;
		if (r_error) {
			*r_error = ERR_UNAVAILABLE;
		}
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("Cannot create DirAccess for path '%s'.", p_path));
	}
	const Error err = da->change_dir(p_path);
	last_dir_open_error = err;
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Error DirAccess::get_open_error() {
	return last_dir_open_error;
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->dir_exists(p_dir);
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->make_dir_recursive(p_dir);
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int32_t p_chmod_flags) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->copy(p_from, p_to, p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->rename(p_from, p_to);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->remove(p_path);
}

void DirAccess::remove_file_or_error(const String &p_path) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND(da.is_null());
	if (da->file_exists(p_path)) {
		if (da->remove(p_path) != OK) {
			ERR_FAIL_MSG(vformat("Cannot remove file or directory: '%s'.", p_path));
		}
	} else {
		ERR_FAIL_MSG(vformat("Cannot remove non-existent file or directory: '%s'.", p_path));
	}
}
