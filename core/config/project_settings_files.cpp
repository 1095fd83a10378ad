// The project settings files: the text form (project.zorvo, override files),
// the binary form (project.binary) and saving the settings that differ from
// their defaults into either. Readers go through the object's ordinary set,
// so a value read from a file acts exactly as if a script had set it.

#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/templates/rb_set.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

// Text file.

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error open_error = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &open_error);
	if (file.is_null()) {
		// Whatever the cause, the caller reads this as "no such file".
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream(file);
	String section;
	int32_t config_version = 0;
	int lines = 0;

	while (true) {
		VariantParser::Tag tag;
		String assign;
		Variant value;
		String error_text;
		const Error err = VariantParser::parse_tag_or_assign(&stream, lines, error_text, tag, assign, value, nullptr, true);

		if (err == ERR_FILE_EOF) {
			_upgrade_settings(config_version);
			last_saved_time = int64_t(FileAccess::get_modified_time(get_resource_path().path_join("project.zorvo")));
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			if (!section.is_empty()) {
				set(StringName(section + "/" + assign), value);
			} else if (assign == "config_version") {
				config_version = int32_t(value);
				if (config_version > CONFIG_VERSION) {
					ERR_PRINT(vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
					return ERR_FILE_CANT_OPEN;
				}
			} else {
				set(StringName(assign), value);
			}
		} else if (!tag.name.is_empty()) {
			section = tag.name;
		}
	}
}

void ProjectSettings::_upgrade_settings(int32_t p_from_version) {
	if (p_from_version <= 3) {
		// Input actions were plain event lists before they carried a dead zone.
		// The table is edited in place: this is a format change, not a change
		// anyone should be told about.
		for (RBMap<StringName, SettingRecord>::Element *E = props.front(); E; E = E->next()) {
			Variant &value = E->value().value;
			if (value.get_type() != Variant::ARRAY || !String(E->key()).begins_with("input/")) {
				continue;
			}
			Dictionary action;
			action[Variant("deadzone")] = Variant(0.5);
			action[Variant("events")] = value;
			value = Variant(action);
		}
		return;
	}

	if (has_setting("application/boot_splash/fullsize")) {
		const bool fullsize = get_setting("application/boot_splash/fullsize").booleanize();
		set_setting("application/boot_splash/stretch_mode", Variant(fullsize ? 1 : 0));
		set_setting("application/boot_splash/fullsize", Variant());
	}
}

// A key that the reader would split or misread is written quoted.
static String _encode_text_key(const String &p_key) {
	bool needs_quotes = false;
	for (int64_t i = 0; i < p_key.length(); i++) {
		const char32_t c = p_key[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			needs_quotes = true;
			break;
		}
	}
	if (!needs_quotes) {
		return p_key;
	}
	return "\"" + p_key.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

static String _full_setting_name(const String &p_section, const String &p_key) {
	return p_section.is_empty() ? p_key : p_section + "/" + p_key;
}

Error ProjectSettings::_save_settings_text(const String &p_path, const RBMap<String, List<String>> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (file.is_null()) {
		ERR_PRINT(vformat("Couldn't save project.zorvo - %s.", p_path));
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");
	file->store_string("config_version=" + int_to_string(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		file->store_string("custom_features=\"" + p_custom_features + "\"\n");
	}
	file->store_string("\n");

	bool first_section = true;
	for (const RBMap<String, List<String>>::Element *S = p_sections.front(); S; S = S->next()) {
		const String &section = S->key();
		if (!first_section) {
			file->store_string("\n");
		}
		first_section = false;
		if (!section.is_empty()) {
			file->store_string("[" + section + "]\n\n");
		}
		for (const String &key : S->value()) {
			const String name = _full_setting_name(section, key);
			const Variant *custom_value = p_custom.getptr(name);
			const Variant value = custom_value != nullptr ? *custom_value : get(StringName(name));
			String value_text;
			VariantTextWriter::write_to_string(value, value_text, nullptr, nullptr, true);
			file->store_string(_encode_text_key(key) + "=" + value_text + "\n");
		}
	}
	return OK;
}

// Binary file.

static const uint8_t BINARY_MAGIC[4] = { 'E', 'C', 'F', 'G' };

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (file.is_null()) {
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	file->get_buffer(header, 4);
	if (header[0] != BINARY_MAGIC[0] || header[1] != BINARY_MAGIC[1] || header[2] != BINARY_MAGIC[2] || header[3] != BINARY_MAGIC[3]) {
		ERR_PRINT("Corrupted header in binary project.binary (not ECFG).");
		return ERR_FILE_CORRUPT;
	}

	// Every length is checked against what is left, so a cut-off file never
	// makes us read (or allocate) past its end.
	const uint64_t file_length = file->get_length();
	const auto remaining = [&]() -> uint64_t { return file_length - file->get_position(); };
	const auto truncated = [&]() -> Error {
		ERR_PRINT(vformat("Unexpected end of binary project settings '%s'.", p_path));
		return ERR_FILE_CORRUPT;
	};

	if (remaining() < 4) {
		return truncated();
	}
	const uint32_t count = file->get_32();
	for (uint32_t i = 0; i < count; i++) {
		if (remaining() < 4) {
			return truncated();
		}
		const uint32_t name_length = file->get_32();
		if (remaining() < uint64_t(name_length) + 4) {
			return truncated();
		}
		Vector<uint8_t> name_bytes;
		name_bytes.resize(name_length);
		if (name_length > 0) {
			file->get_buffer(name_bytes.ptrw(), name_length);
		}
		const String name = String::from_utf8(reinterpret_cast<const char *>(name_bytes.ptr()), name_length);

		const uint32_t value_length = file->get_32();
		if (remaining() < value_length || value_length > uint32_t(INT32_MAX)) {
			return truncated();
		}
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		if (value_length > 0) {
			file->get_buffer(value_bytes.ptrw(), value_length);
		}

		Variant value;
		const Error decode_error = decode_variant(value, value_bytes.ptr(), int(value_length), nullptr, true, 0);
		if (decode_error != OK) {
			ERR_PRINT(vformat("Error decoding property: '%s'.", name));
			continue;
		}
		set(StringName(name), value);
	}
	return OK;
}

// Two passes, length then bytes, so the length goes in front without seeking.
static Error _encode_value(const Variant &p_value, bool p_full_objects, Vector<uint8_t> &r_bytes) {
	int length = 0;
	Error err = encode_variant(p_value, nullptr, length, p_full_objects, 0);
	if (err != OK) {
		return err;
	}
	r_bytes.resize(length);
	return encode_variant(p_value, r_bytes.ptrw(), length, p_full_objects, 0);
}

Error ProjectSettings::_save_settings_binary(const String &p_path, const RBMap<String, List<String>> &p_sections, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (file.is_null()) {
		ERR_PRINT(vformat("Couldn't save project.binary at '%s'.", p_path));
		return err != OK ? err : ERR_FILE_CANT_OPEN;
	}

	file->store_buffer(BINARY_MAGIC, 4);

	uint32_t count = 0;
	for (const RBMap<String, List<String>>::Element *S = p_sections.front(); S; S = S->next()) {
		count += uint32_t(S->value().size());
	}

	if (!p_custom_features.is_empty()) {
		file->store_32(count + 1);
		file->store_pascal_string("_custom_features");
		Vector<uint8_t> bytes;
		err = _encode_value(Variant(p_custom_features), false, bytes);
		ERR_FAIL_COND_V(err != OK, err);
		file->store_32(uint32_t(bytes.size()));
		file->store_buffer(bytes);
	} else {
		file->store_32(count);
	}

	for (const RBMap<String, List<String>>::Element *S = p_sections.front(); S; S = S->next()) {
		for (const String &key : S->value()) {
			const String name = _full_setting_name(S->key(), key);
			const Variant *custom_value = p_custom.getptr(name);
			const Variant value = custom_value != nullptr ? *custom_value : get(StringName(name));
			file->store_pascal_string(name);
			Vector<uint8_t> bytes;
			err = _encode_value(value, true, bytes);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			file->store_32(uint32_t(bytes.size()));
			file->store_buffer(bytes);
		}
	}
	return OK;
}

// Saving.

namespace {

// One setting to save; the file lists them by order, then by name.
struct SaveEntry {
	String name;
	Variant::Type type = Variant::NIL;
	int32_t order = 0;
	uint32_t usage = 0;

	bool operator<(const SaveEntry &p_other) const {
		if (order != p_other.order) {
			return order < p_other.order;
		}
		return name < p_other.name;
	}
};

constexpr uint32_t USAGE_STORAGE = 2;
constexpr uint32_t USAGE_EDITOR = 4;
// Custom values for settings the store lacks go after every other setting.
constexpr int32_t NO_SETTING_ORDER = 0xFFFFFFF;

} // namespace

Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	Vector<String> features = get_setting("application/config/features");
	if (features.is_empty()) {
		features = get_required_features();
	}
	if (has_setting("rendering/renderer/rendering_method")) {
		const String rendering_method = get_setting("rendering/renderer/rendering_method");
		if (!rendering_method.is_empty() && !features.has(rendering_method)) {
			features.push_back(rendering_method);
		}
	}
	if (_csproj_exists(get_resource_path())) {
		if (!features.has("C#")) {
			features.push_back("C#");
		}
	} else {
		features.erase("C#");
	}
	features = _filter_project_features(features);
	set(StringName("application/config/features"), Variant(features));

	RBSet<SaveEntry> entries;
	if (p_merge_with_current) {
		for (const RBMap<StringName, SettingRecord>::Element *E = props.front(); E; E = E->next()) {
			const String name = E->key();
			if (p_custom.has(name)) {
				continue;
			}
			const SettingRecord &record = E->value();
			if (record.value.hash_compare(record.initial_value, 0, true)) {
				continue;
			}
			SaveEntry entry;
			entry.name = name;
			entry.type = record.value.get_type();
			entry.order = record.order;
			entry.usage = USAGE_STORAGE | USAGE_EDITOR;
			entries.insert(entry);
		}
	}
	for (const KeyValue<String, Variant> &E : p_custom) {
		const RBMap<StringName, SettingRecord>::Element *setting = props.find(StringName(E.key));
		SaveEntry entry;
		entry.name = E.key;
		entry.type = E.value.get_type();
		entry.order = setting != nullptr ? setting->value().order : NO_SETTING_ORDER;
		entry.usage = USAGE_STORAGE;
		entries.insert(entry);
	}

	RBMap<String, List<String>> sections;
	for (const SaveEntry &entry : entries) {
		const int sep = entry.name.find("/");
		if (sep == -1) {
			sections[String()].push_back(entry.name);
		} else {
			sections[entry.name.substr(0, sep)].push_back(entry.name.substr(sep + 1));
		}
	}

	String custom_features;
	for (int64_t i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			custom_features += ",";
		}
		custom_features += p_custom_features[i].strip_edges().replace("\"", "");
	}

	if (p_path.ends_with(".zorvo") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, sections, p_custom, custom_features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, sections, p_custom, custom_features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

Error ProjectSettings::save() {
	const String path = get_resource_path().path_join("project.zorvo");
	const Error err = save_custom(path);
	if (err == OK) {
		last_saved_time = int64_t(FileAccess::get_modified_time(path));
	}
	return err;
}

// Feature tags.

Vector<String> ProjectSettings::get_required_features() {
	Vector<String> features;
	features.push_back("4.7");
	return features;
}

Vector<String> ProjectSettings::list_supported_features() {
	Vector<String> features = get_required_features();
	features.push_back("4.7.2");
	features.push_back("4.7.2.stable");
	features.push_back("4.7.2.stable.kilna");
	features.push_back("GL Compatibility");
	return features;
}

Vector<String> ProjectSettings::_filter_project_features(const Vector<String> &p_features) {
	const Vector<String> supported = list_supported_features();
	Vector<String> filtered = p_features;
	// From the back, so the indices still to visit stay valid; duplicates of
	// a supported tag are kept.
	for (int64_t i = p_features.size() - 1; i >= 0; i--) {
		if (!supported.has(p_features[i])) {
			filtered.remove_at(i);
		}
	}
	for (const String &required : get_required_features()) {
		if (!filtered.has(required)) {
			filtered.push_back(required);
		}
	}
	filtered.sort();
	return filtered;
}

Vector<String> ProjectSettings::list_unsupported_features(const Vector<String> &p_features) {
	const Vector<String> supported = list_supported_features();
	Vector<String> unsupported;
	for (const String &feature : p_features) {
		if (supported.has(feature) || feature.begins_with("Vulkan")) {
			continue;
		}
		unsupported.push_back(feature);
	}
	unsupported.sort();
	return unsupported;
}
