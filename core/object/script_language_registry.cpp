#include "core/object/script_language_registry.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// The definitions below are in the order their teardown needs: statics of
// one file are destroyed in reverse, so the global class tables go first,
// then the exit marker raises `program_exiting`, and the lock goes last.

ScriptLanguage *ScriptLanguageRegistry::languages[MAX_LANGUAGES] = {};
int ScriptLanguageRegistry::_language_count = 0;
bool ScriptLanguageRegistry::languages_initialized = false;
Mutex ScriptLanguageRegistry::languages_lock;
bool ScriptLanguageRegistry::scripting_enabled = true;
bool ScriptLanguageRegistry::reload_scripts_on_save = false;
thread_local bool ScriptLanguageRegistry::thread_entered = false;
bool ScriptLanguageRegistry::program_exiting = false;

namespace {
struct ProgramExitMarker {
	~ProgramExitMarker() { ScriptLanguageRegistry::program_exiting = true; }
};
ProgramExitMarker program_exit_marker;
} // namespace

HashMap<StringName, ScriptLanguageRegistry::GlobalClassRecord> ScriptLanguageRegistry::global_classes;
HashMap<StringName, Vector<StringName>> ScriptLanguageRegistry::inheritor_cache;
bool ScriptLanguageRegistry::inheritor_cache_dirty = true;

// Languages

Error ScriptLanguageRegistry::register_language(ScriptLanguage *p_language) {
	MutexLock lock(languages_lock);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}
	languages[_language_count++] = p_language;
	if (languages_initialized) {
		p_language->init();
	}
	return OK;
}

Error ScriptLanguageRegistry::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_lock);
	for (int i = 0; i < _language_count; i++) {
		if (languages[i] != p_language) {
			continue;
		}
		_language_count--;
		if (i < _language_count) {
			// The last language fills the hole; the removed one stays just past the count.
			SWAP(languages[i], languages[_language_count]);
		}
		return OK;
	}
	return ERR_DOES_NOT_EXIST;
}

int ScriptLanguageRegistry::get_language_count() {
	return _language_count;
}

ScriptLanguage *ScriptLanguageRegistry::get_language(int p_idx) {
	MutexLock lock(languages_lock);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return languages[p_idx];
}

ScriptLanguage *ScriptLanguageRegistry::get_language_for_extension(const String &p_extension) {
	MutexLock lock(languages_lock);
	for (int i = 0; i < _language_count; i++) {
		if (languages[i] != nullptr && languages[i]->get_extension() == p_extension) {
			return languages[i];
		}
	}
	return nullptr;
}

void ScriptLanguageRegistry::_add_global_classes_from(const Array &p_list) {
	for (int64_t i = 0; i < p_list.size(); i++) {
		const Dictionary entry = p_list[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		add_global_class(StringName(entry["class"]), StringName(entry["base"]), StringName(entry["language"]), String(entry["path"]), entry["is_abstract"].booleanize(), entry["is_tool"].booleanize());
	}
}

void ScriptLanguageRegistry::init_languages() {
	// Engine threads run the languages' thread hooks through the pool's seam.
	WorkerThreadPool::script_thread_enter_func = &ScriptLanguageRegistry::thread_enter;
	WorkerThreadPool::script_thread_exit_func = &ScriptLanguageRegistry::thread_exit;

	global_classes_clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("_global_script_classes")) {
		// The older form of the table, read once and then dropped.
		_add_global_classes_from(settings->get_setting_with_override("_global_script_classes"));
		settings->clear("_global_script_classes");
	}

	LocalVector<ScriptLanguage *> to_init;
	{
		MutexLock lock(languages_lock);
		for (int i = 0; i < _language_count; i++) {
			if (languages[i] != nullptr && !to_init.has(languages[i])) {
				to_init.push_back(languages[i]);
			}
		}
	}
	for (ScriptLanguage *language : to_init) {
		language->init();
	}
	MutexLock lock(languages_lock);
	languages_initialized = true;
}

void ScriptLanguageRegistry::finish_languages() {
	LocalVector<ScriptLanguage *> to_finish;
	{
		MutexLock lock(languages_lock);
		for (int i = 0; i < _language_count; i++) {
			if (languages[i] != nullptr && !to_finish.has(languages[i])) {
				to_finish.push_back(languages[i]);
			}
		}
	}
	for (ScriptLanguage *language : to_finish) {
		language->finish();
	}
	{
		MutexLock lock(languages_lock);
		languages_initialized = false;
	}
	global_classes_clear();
}

bool ScriptLanguageRegistry::are_languages_initialized() {
	MutexLock lock(languages_lock);
	return languages_initialized;
}

void ScriptLanguageRegistry::thread_enter() {
	if (thread_entered) {
		return;
	}
	MutexLock lock(languages_lock);
	if (!languages_initialized) {
		// Not marked entered, so a call after initialisation still runs the hooks.
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptLanguageRegistry::thread_exit() {
	if (!thread_entered) {
		return;
	}
	MutexLock lock(languages_lock);
	if (!languages_initialized) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		languages[i]->thread_exit();
	}
	thread_entered = false;
}

bool ScriptLanguageRegistry::thread_is_entered() {
	return thread_entered;
}

void ScriptLanguageRegistry::set_scripting_enabled(bool p_enabled) {
	scripting_enabled = p_enabled;
}

bool ScriptLanguageRegistry::is_scripting_enabled() {
	return scripting_enabled;
}

void ScriptLanguageRegistry::set_reload_scripts_on_save(bool p_enable) {
	reload_scripts_on_save = p_enable;
}

bool ScriptLanguageRegistry::is_reload_scripts_on_save_enabled() {
	return reload_scripts_on_save;
}

Vector<Ref<ScriptBacktrace>> ScriptLanguageRegistry::capture_script_backtraces(bool p_include_variables) {
	Vector<Ref<ScriptBacktrace>> result;
	if (program_exiting) {
		return result;
	}
	MutexLock lock(languages_lock);
	if (!languages_initialized) {
		return result;
	}
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.write[i] = Ref<ScriptBacktrace>(memnew(ScriptBacktrace(languages[i], p_include_variables)));
	}
	return result;
}

// Global classes

void ScriptLanguageRegistry::global_classes_clear() {
	global_classes.clear();
	inheritor_cache.clear();
}

void ScriptLanguageRegistry::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");
	GlobalClassRecord *existing = global_classes.getptr(p_class);
	if (existing != nullptr) {
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return;
		}
		existing->base = p_base;
		existing->path = p_path;
		existing->language = p_language;
		inheritor_cache_dirty = true;
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		return;
	}
	GlobalClassRecord record;
	record.language = p_language;
	record.path = p_path;
	record.base = p_base;
	record.is_abstract = p_is_abstract;
	record.is_tool = p_is_tool;
	global_classes.insert(p_class, record);
	inheritor_cache_dirty = true;
}

void ScriptLanguageRegistry::remove_global_class(const StringName &p_class) {
	global_classes.erase(p_class);
	inheritor_cache_dirty = true;
}

void ScriptLanguageRegistry::remove_global_class_by_path(const String &p_path) {
	for (const KeyValue<StringName, GlobalClassRecord> &entry : global_classes) {
		if (entry.value.path == p_path) {
			const StringName name = entry.key;
			global_classes.erase(name);
			inheritor_cache_dirty = true;
			return;
		}
	}
}

bool ScriptLanguageRegistry::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

void ScriptLanguageRegistry::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	const uint32_t first = r_global_classes.size();
	for (const KeyValue<StringName, GlobalClassRecord> &entry : global_classes) {
		r_global_classes.push_back(entry.key);
	}
	SortArray<StringName, StringName::AlphCompare> sorter;
	sorter.sort(r_global_classes.ptr() + first, int64_t(r_global_classes.size() - first));
}

StringName ScriptLanguageRegistry::get_global_class_language(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
	return global_classes[p_class].language;
}

String ScriptLanguageRegistry::get_global_class_path(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptLanguageRegistry::get_global_class_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].base;
}

StringName ScriptLanguageRegistry::get_global_class_native_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes[p_class].base;
	// A re-pointed class can leave a loop in the table: no chain is longer
	// than the table, so the walk gives up there.
	uint32_t steps = global_classes.size();
	while (global_classes.has(base) && steps > 0) {
		base = global_classes[base].base;
		steps--;
	}
	return base;
}

bool ScriptLanguageRegistry::is_global_class_abstract(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_abstract;
}

bool ScriptLanguageRegistry::is_global_class_tool(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_tool;
}

void ScriptLanguageRegistry::get_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes) {
	if (inheritor_cache_dirty) {
		inheritor_cache.clear();
		for (const KeyValue<StringName, GlobalClassRecord> &entry : global_classes) {
			if (!inheritor_cache.has(entry.value.base)) {
				inheritor_cache.insert(entry.value.base, Vector<StringName>());
			}
			inheritor_cache[entry.value.base].push_back(entry.key);
		}
		for (KeyValue<StringName, Vector<StringName>> &entry : inheritor_cache) {
			SortArray<StringName, StringName::AlphCompare> sorter;
			sorter.sort(entry.value.ptrw(), entry.value.size());
		}
		inheritor_cache_dirty = false;
	}
	const Vector<StringName> *inheritors = inheritor_cache.getptr(p_base_type);
	if (inheritors == nullptr) {
		return;
	}
	for (const StringName &name : *inheritors) {
		r_classes->push_back(name);
	}
}

void ScriptLanguageRegistry::_get_indirect_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes, HashSet<StringName> &r_visited) {
	List<StringName> direct;
	get_inheritor_list(p_base_type, &direct);
	for (const StringName &name : direct) {
		// A loop left by re-pointing a class is followed once around only.
		if (r_visited.has(name)) {
			continue;
		}
		r_visited.insert(name);
		r_classes->push_back(name);
		_get_indirect_inheritor_list(name, r_classes, r_visited);
	}
}

void ScriptLanguageRegistry::get_indirect_inheritor_list(const StringName &p_base_type, List<StringName> *r_classes) {
	HashSet<StringName> visited;
	_get_indirect_inheritor_list(p_base_type, r_classes, visited);
}
