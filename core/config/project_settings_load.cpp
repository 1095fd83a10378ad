#include "core/config/project_settings.h"

#include "core/config/project_caches.h"
#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

ProjectSettings::PackFileSystem ProjectSettings::pack_file_system;

ProjectSettings::ProjectSettings(const String &p_path) {
	// Deliberately not the engine's settings: the project manager edits
	// another project's file through this object.
	caches = memnew(ProjectCaches);
	if (load_settings_file(p_path) == OK) {
		resource_path = p_path.get_base_dir();
		project_loaded = true;
	}
}

// Built-in settings read while loading may be missing when the store was
// made without them; their defaults stand in quietly then.
static Variant _setting_or(const ProjectSettings *p_settings, const char *p_name, const Variant &p_default) {
	if (!p_settings->has_setting(p_name)) {
		return p_default;
	}
	return p_settings->get_setting_with_override(StringName(p_name));
}

// The OS answers for the engine's settings only; a free-standing object
// knows its own folder.
static String _os_resource_dir(const ProjectSettings *p_settings) {
	if (OS::get_singleton() != nullptr && ProjectSettings::get_singleton() == p_settings) {
		return OS::get_singleton()->get_resource_dir();
	}
	return p_settings->get_resource_path();
}

bool ProjectSettings::_override_disabled() const {
	return _setting_or(this, "application/config/disable_project_settings_override", false).booleanize();
}

void ProjectSettings::_set_resource_path_for_load(const String &p_path) {
	resource_path = p_path;
	// "res://" reads of the settings files go through the file layer, which
	// keeps its own copy of the root.
	if (singleton == this) {
		FileAccess::set_resource_root(p_path);
	}
}

void ProjectSettings::_read_override(const String &p_path) {
	// A missing or broken override leaves the settings as they were.
	(void)_load_settings_text(p_path);
}

Error ProjectSettings::load_settings_file(const String &p_path) {
	if (p_path.ends_with(".binary")) {
		return _load_settings_binary(p_path);
	}
	return _load_settings_text(p_path);
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, int(err)));
	}

	err = _load_settings_text(p_text_path);
	if (err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	if (err != OK) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, int(err)));
		return err;
	}

	// Projects made with engine 4.0 to 4.5 expect meshes to take the parent
	// skeleton by default; the first "major.minor" feature tells the version.
	const Vector<String> features = _setting_or(this, "application/config/features", Vector<String>());
	for (const String &feature : features) {
		if (feature.find(".") == -1) {
			continue;
		}
		const Vector<String> parts = feature.split(".");
		if (parts.size() != 2) {
			continue;
		}
		const int64_t major = parts[0].to_int();
		const int64_t minor = parts[1].to_int();
		if (major == 4 && minor <= 5) {
			set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
	return OK;
}

void ProjectSettings::_load_user_data_override() {
	if (OS::get_singleton() == nullptr) {
		return;
	}
	const String user_dir = OS::get_singleton()->get_user_data_dir();
	if (!user_dir.is_empty()) {
		_read_override(user_dir.path_join("override.cfg"));
	}
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const String preset_dir = _os_resource_dir(this);
	if (!preset_dir.is_empty()) {
		String dir = preset_dir.replace_char('\\', '/');
		if (dir.ends_with("/")) {
			dir = dir.substr(0, dir.length() - 1);
		}
		_set_resource_path_for_load(dir);
	}

	if (!p_main_pack.is_empty()) {
		const bool mounted = load_resource_pack(p_main_pack, false, 0, true);
		ERR_FAIL_COND_V_MSG(!mounted, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));

		const Error err = _load_settings_text_or_binary("res://project.zorvo", "res://project.binary");
		if (err != OK || p_ignore_override) {
			return err;
		}
		if (_override_disabled()) {
			return OK;
		}
		_read_override(p_main_pack.get_base_dir().path_join("override.cfg"));
		_load_user_data_override();
		return OK;
	}

	const String exec_path = OS::get_singleton() != nullptr ? OS::get_singleton()->get_executable_path() : String();
	if (!exec_path.is_empty()) {
		// A pack appended to the executable comes first, then one beside it
		// or in the working folder.
		bool found = load_resource_pack(exec_path, false, 0, true);
		const String exec_dir = exec_path.get_base_dir();
		const String exec_file = exec_path.get_file();
		const String exec_base = exec_file.get_basename();
		const String candidates[] = {
			exec_dir.path_join(exec_base + ".pck"),
			exec_dir.path_join(exec_file + ".pck"),
			exec_base + ".pck",
			exec_file + ".pck",
		};
		for (const String &candidate : candidates) {
			if (found) {
				break;
			}
			found = load_resource_pack(candidate, false, 0, true);
		}

		if (found) {
			const Error err = _load_settings_text_or_binary("res://project.zorvo", "res://project.binary");
			if (err == OK && !p_ignore_override && !_override_disabled()) {
				_read_override("res://override.cfg");
				_read_override(exec_dir.path_join("override.cfg"));
				_load_user_data_override();
			}
			return err;
		}
	}

	if (!resource_path.is_empty()) {
		const Error err = _load_settings_text_or_binary("res://project.zorvo", "res://project.binary");
		if (err == OK && !p_ignore_override && !_override_disabled()) {
			_read_override("res://override.cfg");
		}
		return err;
	}

	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	(void)d->change_dir(p_path);

	String current_dir = d->get_current_dir(true);
	Error err = ERR_FILE_NOT_FOUND;
	while (true) {
		// Set before reading so that "res://" paths inside the file resolve.
		_set_resource_path_for_load(current_dir.replace_char('\\', '/'));
		err = _load_settings_text_or_binary(current_dir.path_join("project.zorvo"), current_dir.path_join("project.binary"));
		if (err == OK) {
			if (!p_ignore_override && !_override_disabled()) {
				_read_override(current_dir.path_join("override.cfg"));
			}
			if (resource_path.ends_with("/")) {
				_set_resource_path_for_load(resource_path.substr(0, resource_path.length() - 1));
			}
			return OK;
		}
		if (!p_upwards) {
			return err;
		}
		(void)d->change_dir("..");
		const String parent = d->get_current_dir(true);
		if (parent == current_dir) {
			return err;
		}
		current_dir = parent;
	}
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	if (err == OK && !p_ignore_override && !_override_disabled()) {
		const String custom_override = _setting_or(this, "application/config/project_settings_override", String());
		if (!custom_override.is_empty()) {
			_read_override(custom_override);
		}
	}

	const bool hidden = _setting_or(this, "application/config/use_hidden_project_data_directory", true).booleanize();
	project_data_dir_name = (hidden ? "." : "") + PROJECT_DATA_DIR_NAME_SUFFIX;
	caches->set_project_data_path(get_project_data_path());

	// The compression layer keeps its own copies, read on every call.
	Compression::zstd_long_distance_matching = _setting_or(this, "compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching).booleanize();
	Compression::zstd_level = int32_t(int64_t(_setting_or(this, "compression/formats/zstd/compression_level", Compression::zstd_level)));
	Compression::zstd_window_log_size = int32_t(int64_t(_setting_or(this, "compression/formats/zstd/window_log_size", Compression::zstd_window_log_size)));
	Compression::zlib_level = int32_t(int64_t(_setting_or(this, "compression/formats/zlib/compression_level", Compression::zlib_level)));
	Compression::gzip_level = int32_t(int64_t(_setting_or(this, "compression/formats/gzip/compression_level", Compression::gzip_level)));

	caches->load_scene_groups_cache();

	project_loaded = err == OK;
	return err;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	const PackFileSystem &packs = pack_file_system;
	const bool available = packs.add_pack != nullptr && packs.add_directory_source != nullptr && packs.make_pack_dir_access_default != nullptr;
	if (!available || (packs.is_disabled != nullptr && packs.is_disabled()) || p_pack == "res://") {
		return false;
	}

	if (!p_main_pack && !using_packs && !_os_resource_dir(this).is_empty()) {
		// Without a main pack the project folder itself becomes a pack, so
		// listings of "res://" keep working once pack access serves them.
		packs.add_directory_source();
		(void)packs.add_pack("res://", false, 0);
		using_packs = true;
		packs.make_pack_dir_access_default();
	}

	if (packs.add_pack(p_pack, p_replace_files, uint64_t(int64_t(p_offset))) != OK) {
		return false;
	}

	if (project_loaded) {
		// The pack may declare new global classes and bring identifiers the
		// table does not know yet.
		caches->reload_global_class_list();
		if (ResourceUID::get_singleton() != nullptr) {
			(void)ResourceUID::get_singleton()->load_from_cache(false);
		}
	}

	if (!using_packs) {
		using_packs = true;
		packs.make_pack_dir_access_default();
	}
	return true;
}

void ProjectSettings::resolve_autoload_paths() {
	for (KeyValue<StringName, AutoloadInfo> &E : autoloads) {
		E.value.path = ResourceUID::ensure_path(E.value.path);
	}
}
