#include "core/object/script_language.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

VARIANT_ENUM_CAST(ScriptLanguage::ScriptNameCasing);

// Script

void Script::reload_from_file() {
	ScriptLanguage *language = get_language();
	ERR_FAIL_NULL(language);
	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr && engine->is_editor_hint() && is_tool()) {
		language->reload_tool_script(Ref<Script>(this), true);
		return;
	}
	Array scripts;
	scripts.push_back(Variant(static_cast<Object *>(this)));
	language->reload_scripts(scripts, true);
}

PropertyInfo Script::get_class_category() const {
	const String path = get_path();
	const String name = get_name();
	const bool built_in = path.is_empty() || path.find("::") != -1 || path.begins_with("local://");
	String text;
	if (built_in) {
		// Editor translation is not wired in core yet; the source texts stand in.
		text = name.is_empty() ? String("Built-in script") : vformat("%s (%s)", name, String("Built-in"));
	} else if (!name.is_empty()) {
		text = name;
	} else {
		const int slash = MAX(path.rfind("/"), path.rfind("\\"));
		text = path.substr(slash + 1);
	}
	return PropertyInfo(Variant::NIL, text, PROPERTY_HINT_NONE, path, PROPERTY_USAGE_CATEGORY);
}

TypedArray<Dictionary> Script::_get_script_property_list() {
	List<PropertyInfo> list;
	get_script_property_list(&list);
	TypedArray<Dictionary> result;
	for (const PropertyInfo &info : list) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : list) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : list) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

Dictionary Script::_get_script_constant_map() {
	HashMap<StringName, Variant> constants;
	get_constants(&constants);
	Dictionary result;
	for (const KeyValue<StringName, Variant> &entry : constants) {
		result[entry.key] = entry.value;
	}
	return result;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant value;
	get_property_default_value(p_property, value);
	return value;
}

Variant Script::_get_rpc_config_bind() const {
	return get_rpc_config().duplicate(true);
}

bool Script::_instance_has(const Object *p_object) const {
	if (p_object == nullptr) {
		return false;
	}
	const Ref<Script> attached = p_object->get_script();
	return attached.ptr() == this;
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code", "source"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload", "keep_state"), &Script::reload, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_method", "method_name"), &Script::has_script_method);
	ClassDB::bind_method(D_METHOD("has_script_signal", "signal_name"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value", "property"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::_get_rpc_config_bind);
	ClassDB::bind_method(D_METHOD("instance_has", "base_object"), &Script::_instance_has);

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

// ScriptLanguage

void ScriptLanguage::_bind_methods() {
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_AUTO);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_PASCAL_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_SNAKE_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_KEBAB_CASE);
	BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_CAMEL_CASE);
}

void ScriptLanguage::get_core_type_words(List<String> *p_core_type_words) const {
	static const char *const words[] = {
		"String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3", "Vector3i",
		"Transform2D", "Vector4", "Vector4i", "Plane", "Quaternion", "AABB", "Basis",
		"Transform3D", "Projection", "Color", "StringName", "NodePath", "RID",
		"Callable", "Signal", "Dictionary", "Array", "PackedByteArray",
		"PackedInt32Array", "PackedInt64Array", "PackedFloat32Array",
		"PackedFloat64Array", "PackedStringArray", "PackedVector2Array",
		"PackedVector3Array", "PackedColorArray", "PackedVector4Array"
	};
	for (const char *word : words) {
		p_core_type_words->push_back(word);
	}
}

TypedArray<int> ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return charac;
	}
	charac.clear();
	if (p_base.is_empty()) {
		matches_dirty = false;
		charac.push_back(location);
		return charac;
	}
	charac.push_back(int(matches.size()));
	charac.push_back((!matches.is_empty() && matches[0].first == 0) ? 0 : 1);
	// The filter's matches are trusted to fit display and base; the walk
	// stops at either end instead of reading past it.
	int mismatches = 0;
	int base_index = 0;
	for (const std::pair<int, int> &match : matches) {
		for (int i = 0; i < match.second; i++) {
			const int display_index = match.first + i;
			if (base_index >= p_base.length() || display_index >= display.length()) {
				break;
			}
			if (display[display_index] != p_base[base_index]) {
				mismatches++;
			}
			base_index++;
		}
	}
	charac.push_back(mismatches);
	charac.push_back(location);
	charac.push_back(matches.is_empty() ? 0 : matches[0].first);
	matches_dirty = false;
	return charac;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	charac = TypedArray<int>();
}

TypedArray<int> ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	if (matches_dirty) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return charac;
}
