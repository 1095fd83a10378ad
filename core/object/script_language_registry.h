#pragma once

// ScriptLanguageRegistry: the process-wide table of scripting languages, with
// their lifecycle and thread hooks, and the table of script classes that
// declare a global name. Every member is static.

#include "core/error/error_list.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Array;
class ScriptLanguage;
class ScriptBacktrace;
template <typename T>
class Ref;

class ScriptLanguageRegistry {
public:
	static constexpr int MAX_LANGUAGES = 16;

	struct GlobalClassRecord {
		StringName language;
		String path;
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

private:
	static ScriptLanguage *languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_initialized;
	static Mutex languages_lock;
	static bool scripting_enabled;
	static bool reload_scripts_on_save;
	static thread_local bool thread_entered;

	static HashMap<StringName, GlobalClassRecord> global_classes;
	static HashMap<StringName, Vector<StringName>> inheritor_cache;
	static bool inheritor_cache_dirty;

	static void _add_global_classes_from(const Array &p_list);
	static void _get_indirect_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes, HashSet<StringName> &r_visited);

public:
	// Set while static objects are torn down at exit; no backtrace is taken then.
	static bool program_exiting;

	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	static int get_language_count();
	static ScriptLanguage *get_language(int p_idx);
	static ScriptLanguage *get_language_for_extension(const String &p_extension);

	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	static void thread_enter();
	static void thread_exit();
	static bool thread_is_entered();

	static void set_scripting_enabled(bool p_enabled);
	static bool is_scripting_enabled();
	static void set_reload_scripts_on_save(bool p_enable);
	static bool is_reload_scripts_on_save_enabled();

	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

	static void global_classes_clear();
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static void remove_global_class(const StringName &p_class);
	static void remove_global_class_by_path(const String &p_path);
	static bool is_global_class(const StringName &p_class);
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);
	static StringName get_global_class_language(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	static StringName get_global_class_base(const String &p_class);
	static StringName get_global_class_native_base(const String &p_class);
	static bool is_global_class_abstract(const String &p_class);
	static bool is_global_class_tool(const String &p_class);
	static void get_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes);
	static void get_indirect_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes);
};
