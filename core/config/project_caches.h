#pragma once

// The two project-wide caches kept in the project data directory: the list
// of named script classes ("global_script_class_cache.cfg") and, per scene
// file, the node groups used in it ("scene_groups_cache.cfg"). The editor
// and the script class registry write the files; the engine reads them.
// Nothing here reports: a missing or unreadable file leaves memory as it
// was, a failed write leaves the old file.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"

class Dictionary;
template <typename T>
class TypedArray;

class ProjectCaches {
public:
	static constexpr const char *GLOBAL_CLASS_LIST_FILE = "global_script_class_cache.cfg";
	static constexpr const char *SCENE_GROUPS_CACHE_FILE = "scene_groups_cache.cfg";

private:
	String project_data_path;

	Array global_class_list;
	bool global_class_list_loaded = false;

	// Scene path to its groups, in insertion order.
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;

public:
	// The folder the cache files live in ("res://" and the project data
	// directory name); project loading sets it once that name is known.
	void set_project_data_path(const String &p_path) { project_data_path = p_path; }
	String get_project_data_path() const { return project_data_path; }
	String get_global_class_list_path() const;
	String get_scene_groups_cache_path() const;

	// The named script classes, one dictionary each ("class", "language",
	// "path", "base", "icon", "is_abstract", "is_tool"); the file is read on
	// first use only.
	TypedArray<Dictionary> get_global_class_list();
	// Writes the list to the file and keeps it (shared) as the cached list.
	void save_global_class_list(const Array &p_classes);
	// Reads the file again and registers every complete entry with the
	// script class registry; incomplete entries are skipped.
	void reload_global_class_list();
	bool is_global_class_list_loaded() const { return global_class_list_loaded; }

	// The scene's cached groups become a copy of p_groups.
	void add_scene_groups_cache(const StringName &p_path, const HashSet<StringName> &p_groups);
	void remove_scene_groups_cache(const StringName &p_path);
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }
	// Writes one section per scene with groups, in cache order.
	void save_scene_groups_cache();
	// Merges the file into the cache: scenes it names get its groups, the
	// others keep theirs.
	void load_scene_groups_cache();
};
