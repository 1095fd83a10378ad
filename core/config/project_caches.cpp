#include "core/config/project_caches.h"

#include "core/io/config_file.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language_registry.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

String ProjectCaches::get_global_class_list_path() const {
	return project_data_path.path_join(GLOBAL_CLASS_LIST_FILE);
}

String ProjectCaches::get_scene_groups_cache_path() const {
	return project_data_path.path_join(SCENE_GROUPS_CACHE_FILE);
}

TypedArray<Dictionary> ProjectCaches::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> file;
		file.instantiate();
		if (file->load(get_global_class_list_path()) == OK) {
			global_class_list = file->get_value("", "list", Array()).operator Array();
		}
		// A missing or broken file is not looked at again until a reload.
		global_class_list_loaded = true;
	}
	TypedArray<Dictionary> list;
	// Shares the cached array when it already holds dictionaries only.
	list = global_class_list;
	return list;
}

void ProjectCaches::save_global_class_list(const Array &p_classes) {
	Ref<ConfigFile> file;
	file.instantiate();
	file->set_value("", "list", p_classes);
	const Error err = file->save(get_global_class_list_path());
	(void)err;
	global_class_list = p_classes;
}

void ProjectCaches::reload_global_class_list() {
	global_class_list_loaded = false;
	const Array list = get_global_class_list();
	for (int64_t i = 0; i < list.size(); i++) {
		const Dictionary entry = list[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		ScriptLanguageRegistry::add_global_class(entry["class"], entry["base"], entry["language"], entry["path"], entry["is_abstract"].booleanize(), entry["is_tool"].booleanize());
	}
}

void ProjectCaches::add_scene_groups_cache(const StringName &p_path, const HashSet<StringName> &p_groups) {
	scene_groups_cache[p_path] = p_groups;
}

void ProjectCaches::remove_scene_groups_cache(const StringName &p_path) {
	scene_groups_cache.erase(p_path);
}

void ProjectCaches::save_scene_groups_cache() {
	Ref<ConfigFile> file;
	file.instantiate();
	for (const KeyValue<StringName, HashSet<StringName>> &scene : scene_groups_cache) {
		if (scene.value.is_empty()) {
			continue;
		}
		Array groups;
		for (const StringName &group : scene.value) {
			groups.push_back(group);
		}
		file->set_value(scene.key, "groups", groups);
	}
	const Error err = file->save(get_scene_groups_cache_path());
	(void)err;
}

void ProjectCaches::load_scene_groups_cache() {
	Ref<ConfigFile> file;
	file.instantiate();
	if (file->load(get_scene_groups_cache_path()) != OK) {
		return;
	}
	for (const String &section : file->get_sections()) {
		const Array groups = file->get_value(section, "groups", Array()).operator Array();
		HashSet<StringName> set;
		for (int64_t i = 0; i < groups.size(); i++) {
			set.insert(groups[i].operator StringName());
		}
		add_scene_groups_cache(StringName(section), set);
	}
}
