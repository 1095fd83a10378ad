#include "core/config/project_settings.h"

#include "core/config/project_caches.h"
#include "core/config/project_settings_builtin.h"
#include "core/error/error_macros.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

const String ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX = String("editor_overrides") + "/";
const String ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX = "zorvo";

ProjectSettings *ProjectSettings::singleton = nullptr;

ProjectSettings *ProjectSettings::get_singleton() {
	return singleton;
}

ProjectSettings::ProjectSettings() {
	caches = memnew(ProjectCaches);
	if (singleton != nullptr) {
		// The registered store stays the engine's and is left untouched;
		// this object stays empty.
		ERR_PRINT("Instantiating a new ProjectSettings singleton is not supported.");
		return;
	}
	singleton = this;
	// No input map exists yet, so no input-action settings are defined.
	input_presets = register_builtin_project_settings(this, nullptr);
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
	memdelete(caches);
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	return caches->get_global_class_list();
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting", "name", "default_value"), &ProjectSettings::get_setting, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("get_global_class_list"), &ProjectSettings::get_global_class_list);
	ClassDB::bind_method(D_METHOD("get_setting_with_override_and_custom_features", "name", "features"), &ProjectSettings::get_setting_with_override_and_custom_features);
	ClassDB::bind_method(D_METHOD("set_order", "name", "position"), &ProjectSettings::set_order);
	ClassDB::bind_method(D_METHOD("get_order", "name"), &ProjectSettings::get_order);
	ClassDB::bind_method(D_METHOD("set_initial_value", "name", "value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(D_METHOD("set_as_basic", "name", "basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(D_METHOD("set_as_internal", "name", "internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(D_METHOD("add_property_info", "hint"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(D_METHOD("set_restart_if_changed", "name", "restart"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(D_METHOD("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("localize_path", "path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(D_METHOD("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("save"), &ProjectSettings::save);
	ClassDB::bind_method(D_METHOD("load_resource_pack", "pack", "replace_files", "offset"), &ProjectSettings::_load_resource_pack_bind, DEFVAL(true), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("save_custom", "file"), &ProjectSettings::_save_custom_bind);
	ClassDB::bind_method(D_METHOD("get_changed_settings"), &ProjectSettings::_get_changed_settings_bind);
	ClassDB::bind_method(D_METHOD("check_changed_settings_in_group", "setting_prefix"), &ProjectSettings::check_changed_settings_in_group);

	ADD_SIGNAL(MethodInfo("settings_changed"));
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");
	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	PropertyInfo pinfo;
	pinfo.name = p_info["name"];

	// The check and the record happen under one lock, so the setting cannot
	// vanish in between.
	MutexLock lock(settings_lock);
	ERR_FAIL_COND(!props.has(pinfo.name));

	// Checked before it becomes a type, so no out-of-range enum is ever made.
	const int64_t type = p_info["type"];
	if (type < 0 || type >= Variant::VARIANT_MAX) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, type, Variant::VARIANT_MAX, "pinfo.type", "Variant::VARIANT_MAX");
		return;
	}
	pinfo.type = Variant::Type(type);

	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(int64_t(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}
	set_custom_property_info(pinfo);
}

void ProjectSettings::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String function = p_function;
	if (p_idx == 0 && (function == "has_setting" || function == "set_setting" || function == "get_setting" || function == "get_setting_with_override" || function == "set_order" || function == "get_order" || function == "set_initial_value" || function == "set_as_basic" || function == "set_as_internal" || function == "set_restart_if_changed" || function == "clear")) {
		MutexLock lock(settings_lock);
		for (const RBMap<StringName, SettingRecord>::Element &E : props) {
			r_options->push_back(String("\"") + String(E.key()) + "\"");
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

// Values.

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(settings_lock);
	return props.has(StringName(p_var));
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(StringName(p_setting), p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(StringName(p_setting));
	}
	return p_default_value;
}

// The second "/"-separated part of a setting name.
static String _second_name_part(const String &p_name) {
	return p_name.get_slicec('/', 1);
}

ProjectSettings::AutoloadInfo ProjectSettings::_autoload_from_setting(const String &p_name, const Variant &p_value) {
	AutoloadInfo autoload;
	autoload.name = StringName(_second_name_part(p_name));
	String path = p_value;
	if (path.begins_with("*")) {
		autoload.is_singleton = true;
		path = path.substr(1);
	}
	autoload.path = path.simplify_path();
	return autoload;
}

void ProjectSettings::_record_feature_overrides(const StringName &p_name) {
	const Vector<String> pieces = String(p_name).split(".");
	const StringName base = StringName(pieces[0]);
	for (int64_t i = 1; i < pieces.size(); i++) {
		FeatureOverride entry;
		entry.feature = StringName(pieces[i].strip_edges());
		entry.setting = p_name;
		override_table[base].push_back(entry);
	}
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(settings_lock);
	const String name_text = p_name;

	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		if (name_text.begins_with("autoload/")) {
			const StringName autoload = StringName(_second_name_part(name_text));
			if (has_autoload(autoload)) {
				remove_autoload(autoload);
			}
		} else if (name_text.begins_with("global_group/")) {
			const StringName group = StringName(_second_name_part(name_text));
			if (has_global_group(group)) {
				remove_global_group(group);
			}
		}
		version++;
		_note_changed(p_name);
		return true;
	}

	RBMap<StringName, SettingRecord>::Element *E = props.find(p_name);
	if (E && E->value().value == p_value) {
		return true;
	}

	if (name_text == "_custom_features") {
		const Vector<String> tags = String(p_value).split(",");
		for (const String &tag : tags) {
			custom_feature_tags.insert(tag);
		}
		version++;
		_note_changed(p_name);
		return true;
	}

	if (name_text.find(".") != -1) {
		_record_feature_overrides(p_name);
	}

	if (E) {
		E->value().value = p_value;
	} else {
		SettingRecord record;
		record.value = p_value;
		record.order = next_custom_order++;
		props[p_name] = record;
	}

	if (name_text.begins_with("autoload_prepend/")) {
		add_autoload(_autoload_from_setting(name_text, p_value), true);
	} else if (name_text.begins_with("autoload/")) {
		add_autoload(_autoload_from_setting(name_text, p_value), false);
	} else if (name_text.begins_with("global_group/")) {
		add_global_group(StringName(_second_name_part(name_text)), String(p_value));
	}

	version++;
	_note_changed(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(settings_lock);
	const RBMap<StringName, SettingRecord>::Element *E = props.find(p_name);
	if (!E) {
		return false;
	}
	r_ret = E->value().value;
	return true;
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	return props.has(p_name) && !String(p_name).begins_with(EDITOR_SETTING_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const RBMap<StringName, SettingRecord>::Element *E = props.find(p_name);
	if (!E) {
		return false;
	}
	r_property = E->value().initial_value.duplicate();
	return true;
}

// The value of the first recorded override whose tag p_has_feature accepts
// and whose setting still exists, else the setting itself; a missing
// setting warns, with the name quoted or plain. Runs under the settings lock.
template <typename HasFeature>
Variant ProjectSettings::_get_with_overrides(const StringName &p_name, HasFeature p_has_feature, bool p_quote_missing) const {
	MutexLock lock(settings_lock);
	const HashMap<StringName, LocalVector<FeatureOverride>>::ConstIterator overrides = override_table.find(p_name);
	if (overrides) {
		for (const FeatureOverride &entry : overrides->value) {
			if (!p_has_feature(entry.feature)) {
				continue;
			}
			const RBMap<StringName, SettingRecord>::Element *E = props.find(entry.setting);
			if (E) {
				return E->value().value;
			}
		}
	}
	const RBMap<StringName, SettingRecord>::Element *E = props.find(p_name);
	if (!E) {
		WARN_PRINT(p_quote_missing ? vformat("Property not found: '%s'.", String(p_name)) : "Property not found: " + String(p_name));
		return Variant();
	}
	return E->value().value;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	return _get_with_overrides(
			p_name, [](const StringName &p_feature) { return OS::get_singleton() != nullptr && OS::get_singleton()->has_feature(p_feature); },
			true);
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	return _get_with_overrides(
			p_name, [&p_features](const StringName &p_feature) { return p_features.has(String(p_feature).to_lower()); },
			false);
}

// Metadata.

#define NONEXISTENT_SETTING_MESSAGE vformat("Request for nonexistent project setting: '%s'.", String(p_name))

void ProjectSettings::set_order(const String &p_name, int p_order) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	E->value().order = p_order;
}

int ProjectSettings::get_order(const String &p_name) const {
	const RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, NONEXISTENT_SETTING_MESSAGE);
	return E->value().order;
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	// A copy of the container, so later changes to the caller's array or
	// dictionary leave the recorded default alone.
	E->value().initial_value = p_value.duplicate();
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	E->value().basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	E->value().internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	E->value().restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	E->value().ignore_value_in_docs = p_ignore;
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	const RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, NONEXISTENT_SETTING_MESSAGE);
	return E->value().ignore_value_in_docs;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	if (E->value().order >= CUSTOM_ORDER_BASE) {
		E->value().order = next_builtin_order++;
	}
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	const RBMap<StringName, SettingRecord>::Element *E = props.find(StringName(p_name));
	ERR_FAIL_COND_V_MSG(!props.has(p_name), true, NONEXISTENT_SETTING_MESSAGE);
	return E->value().order < CUSTOM_ORDER_BASE;
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), NONEXISTENT_SETTING_MESSAGE);
	props.erase(StringName(p_name));
	_note_changed(StringName(p_name));
}

#undef NONEXISTENT_SETTING_MESSAGE

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = StringName(p_info.name);
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_infos[prop_name] = p_info;
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.find(p_prefix) != nullptr, vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	return custom_feature_tags.has(p_feature);
}

// Change tracking.

Vector<String> ProjectSettings::get_changed_settings() const {
	Vector<String> names;
	for (const StringName &name : changed_names) {
		names.push_back(String(name));
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	for (const StringName &name : changed_names) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

void ProjectSettings::_note_changed(const StringName &p_name) {
	changed_names.insert(p_name);
	CallQueue *queue = MessageQueue::get_singleton();
	// Before the queue's first message there is no room to post into; the
	// names wait for the next emission.
	if (queue == nullptr || queue->get_max_buffer_usage() == 0 || emit_pending) {
		return;
	}
	emit_pending = true;
	callable_mp(this, &ProjectSettings::_emit_changed).call_deferredp(nullptr, 0);
}

void ProjectSettings::_emit_changed() {
	if (!emit_pending) {
		return;
	}
	emit_pending = false;
	emit_signalp(StringName("settings_changed"), nullptr, 0);
	changed_names.clear();
}

// Editor overrides.

void ProjectSettings::set_editor_setting_override(const String &p_setting, const Variant &p_value) {
	set_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_setting, p_value);
}

bool ProjectSettings::has_editor_setting_override(const String &p_setting) const {
	return has_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_setting);
}

Variant ProjectSettings::get_editor_setting_override(const String &p_setting) const {
	return get_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_setting);
}

// Autoloads and global groups.

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_front_insert) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
		return;
	}
	AutoloadInfo &entry = autoloads[p_autoload.name];
	entry.name = p_autoload.name;
	entry.path = p_autoload.path;
	entry.is_singleton = p_autoload.is_singleton;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

// Definitions.

Variant ProjectSettings::define_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	if (!has_setting(p_var)) {
		set(StringName(p_var), p_default);
	}
	const Variant ret = get_setting_with_override(StringName(p_var));
	set_initial_value(p_var, p_default);
	set_builtin_order(p_var);
	set_as_basic(p_var, p_basic);
	set_restart_if_changed(p_var, p_restart_if_changed);
	set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	set_as_internal(p_var, p_internal);
	return ret;
}

void ProjectSettings::store_custom_property_info(const PropertyInfo &p_info) {
	custom_property_infos[StringName(p_info.name)] = p_info;
}

Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	return ProjectSettings::get_singleton()->define_setting(p_var, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = _GLOBAL_DEF(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings::get_singleton()->set_custom_property_info(p_info);
	return ret;
}
