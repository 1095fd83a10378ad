#include "core/config/project_settings.h"

#include "core/object/method_info.h"
#include "core/templates/rb_set.h"

uint32_t ProjectSettings::_usage_of(const String &p_name, const SettingRecord &p_record) const {
	uint32_t usage = 0;
	if (p_record.internal) {
		usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
	} else {
		usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		for (const String &prefix : hidden_prefixes) {
			if (p_name.begins_with(prefix)) {
				usage = PROPERTY_USAGE_STORAGE;
				break;
			}
		}
	}
	if (p_record.basic) {
		usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
	}
	if (p_record.restart_if_changed) {
		usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
	}
	return usage;
}

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	// One lock for the whole walk so the table, the hidden prefixes and the
	// custom information are read as one state.
	MutexLock lock(settings_lock);

	RBSet<SettingSortEntry> ordered;
	HashMap<String, LocalVector<SettingSortEntry>> overrides_of;

	for (const RBMap<StringName, SettingRecord>::Element &E : props) {
		SettingSortEntry entry;
		entry.name = E.key();
		entry.type = E.value().value.get_type();
		entry.order = E.value().order;
		entry.usage = _usage_of(entry.name, E.value());

		// Feature overrides follow their base setting directly, so they are
		// kept apart from the ordered set.
		const int dot = entry.name.rfind_char('.');
		if (dot != -1) {
			const String base = entry.name.substr(0, dot);
			if (props.has(StringName(base))) {
				overrides_of[base].push_back(entry);
				continue;
			}
		}
		ordered.insert(entry);
	}

	for (const SettingSortEntry &entry : ordered) {
		const HashMap<StringName, PropertyInfo>::ConstIterator custom = custom_property_infos.find(StringName(entry.name));
		if (custom) {
			PropertyInfo info = custom->value;
			info.name = entry.name;
			info.usage = entry.usage;
			p_list->push_back(info);
		} else {
			PropertyInfo info(entry.type, entry.name, PROPERTY_HINT_NONE, String(), entry.usage);
			if (entry.name.begins_with(EDITOR_SETTING_OVERRIDE_PREFIX)) {
				const HashMap<String, PropertyInfo>::ConstIterator editor_info = editor_setting_infos.find(entry.name.substr(EDITOR_SETTING_OVERRIDE_PREFIX.length()));
				if (editor_info) {
					info.usage = editor_info->value.usage;
					info.hint = editor_info->value.hint;
					info.hint_string = editor_info->value.hint_string;
				}
			}
			p_list->push_back(info);
		}

		const HashMap<String, LocalVector<SettingSortEntry>>::ConstIterator overrides = overrides_of.find(entry.name);
		if (!overrides) {
			continue;
		}
		for (const SettingSortEntry &over : overrides->value) {
			HashMap<StringName, PropertyInfo>::ConstIterator source = custom_property_infos.find(StringName(over.name));
			if (!source) {
				source = custom;
			}
			if (source) {
				PropertyInfo info = source->value;
				info.name = over.name;
				info.usage = over.usage;
				p_list->push_back(info);
			} else {
				p_list->push_back(PropertyInfo(over.type, over.name, PROPERTY_HINT_NONE, String(), over.usage));
			}
		}
	}
}
