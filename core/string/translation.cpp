#include "core/string/translation.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_virtual.h"
#include "core/os/memory.h"
#include "core/string/plural_rules.h"
// The server header needs the domain class complete.
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"

namespace {

const char *const DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

// Texts are interned, names kept, anything else gives the empty name.
StringName variant_to_name(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::STRING:
			return StringName(String(p_value));
		case Variant::STRING_NAME:
			return StringName(p_value);
		default:
			return StringName();
	}
}

} // namespace

uint32_t Translation::TranslationKey::hash() const {
	uint32_t h = hash_murmur3_one_32(context.hash(), HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32(source.hash(), h);
	return hash_fmix32(h);
}

void Translation::_clear_plural_rules_cache() const {
	if (cached_plural_rules != nullptr) {
		memdelete(cached_plural_rules);
		cached_plural_rules = nullptr;
	}
}

void Translation::set_locale(const String &p_locale) {
	TranslationServer *server = TranslationServer::get_singleton();
	locale = server != nullptr ? server->standardize_locale(p_locale, false) : p_locale;
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules_cache();
	}
}

void Translation::_check_for_incompatibility(const String &p_context, const String &p_source) const {
	if (p_context.is_empty() && p_source.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_context.find_char(CONTEXT_SEPARATOR) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", p_context));
	}
	if (p_source.find_char(CONTEXT_SEPARATOR) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", p_source));
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> forms;
	forms.push_back(p_xlated_text);
	message_map[TranslationKey{ p_context, p_src_text }] = forms;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	Vector<StringName> forms;
	forms.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms.write[i] = StringName(p_plural_xlated_texts[i]);
	}
	_check_for_incompatibility(p_context, p_src_text);
	message_map[TranslationKey{ p_context, p_src_text }] = forms;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName overridden;
	if (_zvvirtual__get_message_call(p_src_text, p_context, overridden)) {
		return overridden;
	}

	const Vector<StringName> *msgstrs = message_map.getptr(TranslationKey{ p_context, p_src_text });
	if (msgstrs == nullptr) {
		return StringName();
	}
	return (*msgstrs)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context) const {
	StringName overridden;
	if (_zvvirtual__get_plural_message_call(p_src_text, p_plural_text, p_n, p_context, overridden)) {
		return overridden;
	}

	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = message_map.getptr(TranslationKey{ p_context, p_src_text });
	if (msgstrs == nullptr) {
		return StringName();
	}

	const int32_t index = resolve_plural_rules()->plural_index_for(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	message_map.erase(TranslationKey{ p_context, p_src_text });
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		if (E.key.context == StringName()) {
			r_messages->push_back(E.key.source);
		} else {
			r_messages->push_back(StringName((String(E.key.context) + CONTEXT_SEPARATOR) + String(E.key.source)));
		}
	}
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);
	PackedStringArray result;
	result.resize(int(messages.size()));
	int i = 0;
	for (const StringName &message : messages) {
		result.write[i++] = message;
	}
	return result;
}

int32_t Translation::get_message_count() const {
	return int32_t(message_map.size());
}

PackedStringArray Translation::get_translated_message_list() const {
	PackedStringArray result;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		for (const StringName &form : E.value) {
			result.push_back(form);
		}
	}
	return result;
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		Array key;
		key.push_back(E.key.context);
		key.push_back(E.key.source);
		Array forms;
		for (const StringName &form : E.value) {
			forms.push_back(form);
		}
		messages[key] = forms;
	}
	return messages;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	message_map.clear();

	const int count = p_messages.size();
	for (int i = 0; i < count; i++) {
		const Variant key = p_messages.get_key_at_position(i);
		const Variant value = p_messages.get_value_at_position(i);

		switch (key.get_type()) {
			case Variant::STRING:
			case Variant::STRING_NAME: {
				const StringName source = variant_to_name(key);
				_check_for_incompatibility(String(), source);
				Vector<StringName> forms;
				forms.push_back(variant_to_name(value));
				message_map[TranslationKey{ StringName(), source }] = forms;
			} break;
			case Variant::ARRAY: {
				const Array key_array = key;
				// Half a key would file the message under the wrong identity.
				ERR_CONTINUE_MSG(key_array.size() < 2, "Invalid key in messages dictionary: an array key needs a context and an untranslated string.");
				const StringName context = variant_to_name(key_array[0]);
				const StringName source = variant_to_name(key_array[1]);
				const Array values = value;
				if (values.is_empty()) {
					ERR_PRINT(vformat("No translated strings for untranslated string '%s' with context '%s'.", source, context));
					continue;
				}
				Vector<StringName> forms;
				forms.resize(values.size());
				for (int j = 0; j < values.size(); j++) {
					forms.write[j] = variant_to_name(values[j]);
				}
				_check_for_incompatibility(context, source);
				message_map[TranslationKey{ context, source }] = forms;
			} break;
			default: {
				WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(key.get_type())));
			} break;
		}
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules_cache();
}

PluralRules *Translation::resolve_plural_rules() const {
	if (cached_plural_rules != nullptr) {
		return cached_plural_rules;
	}

	if (!plural_rules_override.is_empty()) {
		cached_plural_rules = PluralRules::parse(plural_rules_override);
		if (cached_plural_rules != nullptr) {
			return cached_plural_rules;
		}
	}

	TranslationServer *server = TranslationServer::get_singleton();
	if (server != nullptr) {
		const String rules = server->get_plural_rules(locale);
		if (!rules.is_empty()) {
			cached_plural_rules = PluralRules::parse(rules);
			if (cached_plural_rules != nullptr) {
				return cached_plural_rules;
			}
		}
	}

	cached_plural_rules = PluralRules::parse(DEFAULT_PLURAL_RULES);
	return cached_plural_rules;
}

int32_t Translation::get_plural_form_count() const {
	return resolve_plural_rules()->get_plural_form_count();
}

void Translation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(D_METHOD("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message", "src_message", "context"), &Translation::get_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("erase_message", "src_message", "context"), &Translation::erase_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);
	ClassDB::bind_method(D_METHOD("set_plural_rules_override", "rules"), &Translation::set_plural_rules_override);
	ClassDB::bind_method(D_METHOD("get_plural_rules_override"), &Translation::get_plural_rules_override);

	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, _zvvirtual__get_plural_message_describe(), true, Vector<String>{ "src_message", "src_plural_message", "n", "context" });
	ClassDB::add_virtual_method(cls, _zvvirtual__get_message_describe(), true, Vector<String>{ "src_message", "context" });

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NO_EDITOR | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}

Translation::Translation() {}

Translation::~Translation() {
	_clear_plural_rules_cache();
}
