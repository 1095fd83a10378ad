#include "core/string/translation_server.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/locales.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

namespace {

struct ScriptDefault {
	String language;
	String script;
	String default_country;
	HashSet<String> countries;
};

// The locale tables, shared by every server and rebuilt by each constructor.
// They start empty (no storage) before main and are released at exit.
Vector<ScriptDefault> script_defaults;
HashMap<String, String> language_names;
HashMap<String, String> script_names;
HashMap<String, String> variant_languages;
HashMap<String, String> language_renames;
HashMap<String, String> country_names;
HashMap<String, String> country_renames;
HashMap<String, String> plural_rules_by_locale;
HashMap<String, int32_t> number_system_index;
HashMap<String, HashSet<String>> language_scripts;

bool is_ascii_upper(char32_t p_char) {
	return p_char >= 'A' && p_char <= 'Z';
}

bool is_ascii_lower(char32_t p_char) {
	return p_char >= 'a' && p_char <= 'z';
}

// One upper-case then three lower-case ASCII letters.
bool has_script_form(const String &p_part) {
	return p_part.length() == 4 && is_ascii_upper(p_part[0]) && is_ascii_lower(p_part[1]) && is_ascii_lower(p_part[2]) && is_ascii_lower(p_part[3]);
}

// Two upper-case ASCII letters.
bool has_country_form(const String &p_part) {
	return p_part.length() == 2 && is_ascii_upper(p_part[0]) && is_ascii_upper(p_part[1]);
}

// The number system of exactly this locale text, or null.
const locale_data::NumberSystemRow *find_number_system(const String &p_locale) {
	const int32_t *index = number_system_index.getptr(p_locale);
	if (index == nullptr) {
		return nullptr;
	}
	return &locale_data::number_system_list[*index];
}

PackedStringArray keys_of(const HashMap<String, String> &p_table) {
	PackedStringArray keys;
	for (const KeyValue<String, String> &entry : p_table) {
		keys.push_back(entry.key);
	}
	return keys;
}

} // namespace

bool TranslationServer::Locale::operator==(const Locale &p_other) const {
	return language == p_other.language && script == p_other.script && country == p_other.country && variant == p_other.variant;
}

String TranslationServer::Locale::to_string() const {
	String out = language;
	if (!script.is_empty()) {
		out = out + "_" + script;
	}
	if (!country.is_empty()) {
		out = out + "_" + country;
	}
	if (!variant.is_empty()) {
		out = out + "_" + variant;
	}
	return out;
}

void TranslationServer::init_locale_tables() {
	language_names.clear();
	for (int i = 0; locale_data::language_list[i].code; i++) {
		language_names[locale_data::language_list[i].code] = String::from_utf8(locale_data::language_list[i].name);
	}

	script_defaults.clear();
	for (int i = 0; locale_data::script_default_list[i].language; i++) {
		const locale_data::ScriptDefaultRow &row = locale_data::script_default_list[i];
		ScriptDefault entry;
		entry.language = row.language;
		entry.script = row.script;
		entry.default_country = row.default_country;
		for (const String &country : String(row.countries).split(",", false)) {
			entry.countries.insert(country);
		}
		script_defaults.push_back(entry);
	}

	script_names.clear();
	for (int i = 0; locale_data::script_list[i].code; i++) {
		script_names[locale_data::script_list[i].code] = String::from_utf8(locale_data::script_list[i].name);
	}

	variant_languages.clear();
	for (int i = 0; locale_data::locale_variant_list[i].from; i++) {
		variant_languages[locale_data::locale_variant_list[i].from] = locale_data::locale_variant_list[i].to;
	}

	language_renames.clear();
	for (int i = 0; locale_data::language_rename_list[i].from; i++) {
		if (locale_data::language_rename_list[i].to[0] != '\0') {
			language_renames[locale_data::language_rename_list[i].from] = locale_data::language_rename_list[i].to;
		}
	}

	language_scripts.clear();
	for (int i = 0; locale_data::language_script_list[i].language; i++) {
		const String language = locale_data::language_script_list[i].language;
		if (!language_scripts.has(language)) {
			language_scripts.insert(language, HashSet<String>());
		}
		HashSet<String> &scripts = language_scripts[language];
		for (const String &script : String(locale_data::language_script_list[i].scripts).split(" ")) {
			scripts.insert(script);
		}
	}

	country_names.clear();
	for (int i = 0; locale_data::country_list[i].code; i++) {
		country_names[locale_data::country_list[i].code] = String::from_utf8(locale_data::country_list[i].name);
	}

	country_renames.clear();
	for (int i = 0; locale_data::country_rename_list[i].from; i++) {
		if (locale_data::country_rename_list[i].to[0] != '\0') {
			country_renames[locale_data::country_rename_list[i].from] = locale_data::country_rename_list[i].to;
		}
	}

	plural_rules_by_locale.clear();
	for (int i = 0; locale_data::plural_rule_list[i].locales; i++) {
		const String rule = locale_data::plural_rule_list[i].rule;
		for (const String &locale_code : String(locale_data::plural_rule_list[i].locales).split(" ")) {
			plural_rules_by_locale[locale_code] = rule;
		}
	}

	number_system_index.clear();
	for (int32_t i = 0; locale_data::number_system_list[i].locales; i++) {
		for (const String &locale_code : String(locale_data::number_system_list[i].locales).split(" ")) {
			number_system_index[locale_code] = i;
		}
	}
}

TranslationServer::Locale TranslationServer::_parse_locale(const String &p_locale, bool p_add_defaults) const {
	Locale result;

	const String univ_locale = p_locale.replace("-", "_");
	const Vector<String> modifier_parts = univ_locale.split("@");
	const String main_part = modifier_parts[0];
	const String extra_part = modifier_parts.size() > 1 ? modifier_parts[1] : String();

	const Vector<String> parts = main_part.split("_");
	result.language = parts[0];

	// A variant counts only when it belongs to the language as written.
	auto take_variant = [&](const String &p_candidate) {
		const String *owner = variant_languages.getptr(p_candidate);
		if (owner != nullptr && *owner == parts[0]) {
			result.variant = p_candidate;
			return true;
		}
		return false;
	};

	if (parts.size() >= 2) {
		if (has_script_form(parts[1])) {
			result.script = parts[1];
		} else if (has_country_form(parts[1])) {
			result.country = parts[1];
		}
	}
	if (parts.size() >= 3) {
		if (has_country_form(parts[2])) {
			result.country = parts[2];
		} else {
			take_variant(parts[2].to_lower());
		}
	}
	if (parts.size() >= 4) {
		take_variant(parts[3].to_lower());
	}

	for (const String &piece : extra_part.split(";")) {
		const String modifier = piece.to_lower();
		if (modifier == "cyrillic") {
			result.script = "Cyrl";
			break;
		} else if (modifier == "latin") {
			result.script = "Latn";
			break;
		} else if (modifier == "devanagari") {
			result.script = "Deva";
			break;
		}
		take_variant(modifier);
	}

	if (const String *renamed = language_renames.getptr(result.language)) {
		result.language = *renamed;
	}
	if (const String *renamed = country_renames.getptr(result.country)) {
		result.country = *renamed;
	}

	if (!script_names.has(result.script)) {
		result.script = String();
	}

	if (p_add_defaults) {
		if (result.script.is_empty()) {
			for (const ScriptDefault &entry : script_defaults) {
				if (entry.language == result.language && (result.country.is_empty() || entry.countries.has(result.country))) {
					result.script = entry.script;
					break;
				}
			}
		}
		if (!result.script.is_empty() && result.country.is_empty()) {
			for (const ScriptDefault &entry : script_defaults) {
				if (entry.language == result.language && entry.script == result.script) {
					result.country = entry.default_country;
					break;
				}
			}
		}
	}

	return result;
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return _parse_locale(p_locale, p_add_defaults).to_string();
}

String TranslationServer::_standardize_locale_compat(const String &p_locale) const {
	return standardize_locale(p_locale, false);
}

int32_t TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const String cache_key = p_locale_a + "|" + p_locale_b;
	if (const int32_t *cached = locale_compare_cache.getptr(cache_key)) {
		return *cached;
	}

	const Locale locale_a = _parse_locale(p_locale_a, true);
	const Locale locale_b = _parse_locale(p_locale_b, true);

	int32_t score = 0;
	if (locale_a == locale_b) {
		score = 10;
	} else if (locale_a.language == locale_b.language) {
		score = 5;
		// A part missing on either side neither helps nor hurts.
		auto weigh = [&score](const String &p_a, const String &p_b) {
			if (!p_a.is_empty() && !p_b.is_empty()) {
				score += p_a == p_b ? 1 : -1;
			}
		};
		weigh(locale_a.script, locale_b.script);
		weigh(locale_a.country, locale_b.country);
		weigh(locale_a.variant, locale_b.variant);
	}

	locale_compare_cache.insert(cache_key, score);
	return score;
}

PackedStringArray TranslationServer::get_all_languages() const {
	return keys_of(language_names);
}

String TranslationServer::get_language_name(const String &p_language) const {
	const String *name = language_names.getptr(p_language);
	return name ? *name : p_language;
}

PackedStringArray TranslationServer::get_all_scripts() const {
	return keys_of(script_names);
}

String TranslationServer::get_script_name(const String &p_script) const {
	const String *name = script_names.getptr(p_script);
	return name ? *name : p_script;
}

PackedStringArray TranslationServer::get_all_countries() const {
	return keys_of(country_names);
}

String TranslationServer::get_country_name(const String &p_country) const {
	const String *name = country_names.getptr(p_country);
	return name ? *name : p_country;
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	const Vector<String> parts = standardize_locale(p_locale, false).split("_");

	const String &language = parts[0];
	String script;
	String country;
	if (parts.size() >= 2) {
		if (has_script_form(parts[1])) {
			script = parts[1];
		} else if (has_country_form(parts[1])) {
			country = parts[1];
		}
	}
	if (parts.size() >= 3 && has_country_form(parts[2])) {
		country = parts[2];
	}

	String name = get_language_name(language);
	if (!script.is_empty()) {
		name = name + " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name = name + ", " + get_country_name(country);
	}
	return name;
}

String TranslationServer::get_plural_rules(const String &p_locale) const {
	if (const String *rule = plural_rules_by_locale.getptr(p_locale)) {
		return *rule;
	}

	const Locale parsed = _parse_locale(p_locale, false);
	if (!parsed.country.is_empty()) {
		if (const String *rule = plural_rules_by_locale.getptr(parsed.language + "_" + parsed.country)) {
			return *rule;
		}
	}
	if (const String *rule = plural_rules_by_locale.getptr(parsed.language)) {
		return *rule;
	}
	return String();
}

bool TranslationServer::is_script_suitable_for_locale(const String &p_locale, const String &p_script) const {
	const Locale parsed = _parse_locale(p_locale, true);
	if (parsed.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = language_scripts.getptr(parsed.language);
	return scripts != nullptr && scripts->has(p_script);
}

String TranslationServer::format_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);

	const locale_data::NumberSystemRow *system = find_number_system(p_locale);
	if (system == nullptr) {
		return p_string;
	}

	String result = p_string.replace("e", String(system->exponent_lower));
	result = result.replace("E", String(system->exponent_upper));
	char32_t *chars = result.ptrw();
	for (int64_t i = 0; i < result.length(); i++) {
		const char32_t c = chars[i];
		if (c >= '0' && c <= '9') {
			chars[i] = system->digits[c - '0'];
		} else if (c == '.' || c == ',') {
			chars[i] = system->digits[10];
		}
	}
	return result;
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);

	const locale_data::NumberSystemRow *system = find_number_system(p_locale);
	if (system == nullptr) {
		return p_string;
	}

	String result = p_string.replace(String(system->exponent_lower), "e");
	result = result.replace(String(system->exponent_upper), "E");
	char32_t *chars = result.ptrw();
	for (int64_t i = 0; i < result.length(); i++) {
		const char32_t c = chars[i];
		if (c == system->digits[10]) {
			chars[i] = '.';
			continue;
		}
		for (int digit = 0; digit < 10; digit++) {
			if (c == system->digits[digit]) {
				chars[i] = char32_t('0' + digit);
				break;
			}
		}
	}
	return result;
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");

	const locale_data::NumberSystemRow *system = find_number_system(p_locale);
	if (system == nullptr) {
		return "%";
	}
	return String(system->percent_sign);
}

void TranslationServer::_locale_changed() {
	// Translation-remapped resources are reloaded here once the resource
	// loader keeps remaps; the running scene learns of the change through
	// the main loop.
	OS *os = OS::get_singleton();
	if (os == nullptr) {
		return;
	}
	MainLoop *main_loop = os->get_main_loop();
	if (main_loop != nullptr) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");

	const String standardized = standardize_locale(p_locale, false);
	if (standardized == locale) {
		return;
	}
	locale = standardized;
	_locale_changed();
}

String TranslationServer::get_locale() const {
	return locale;
}

String TranslationServer::get_tool_locale() {
	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr && (engine->is_editor_hint() || engine->is_project_manager_hint())) {
		return editor_domain->has_translation_for_locale(locale, true) ? locale : String("en");
	}

	// Among equal scores the last translation visited wins.
	const TranslationDomain::TranslationSet translations = main_domain->get_translation_set();
	Ref<Translation> best;
	int32_t best_score = 0;
	for (const Ref<Translation> &translation : translations) {
		const String translation_locale = translation->get_locale();
		const int32_t score = locale == translation_locale ? 10 : compare_locales(locale, translation_locale);
		if (score > 0 && score >= best_score) {
			best = translation;
			best_score = score;
			if (score == 10) {
				return locale;
			}
		}
	}
	if (best.is_null()) {
		return fallback_locale;
	}
	return best->get_locale();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

TypedArray<Translation> TranslationServer::get_translations() const {
	return main_domain->get_translations();
}

TypedArray<Translation> TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

PackedStringArray TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	return custom_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	if (const Ref<TranslationDomain> *existing = custom_domains.getptr(p_domain)) {
		if (existing->is_valid()) {
			return *existing;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> domain;
	domain.instantiate();
	custom_domains[p_domain] = domain;
	return domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	custom_domains.erase(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_editor_domain() const {
	return editor_domain;
}

Ref<TranslationDomain> TranslationServer::get_property_domain() const {
	return property_domain;
}

Ref<TranslationDomain> TranslationServer::get_documentation_domain() const {
	return doc_domain;
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_locale_changed();
}

void TranslationServer::reload_pseudolocalization() {
	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_GET("internationalization/pseudolocalization/replace_with_accents").booleanize());
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_GET("internationalization/pseudolocalization/double_vowels").booleanize());
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_GET("internationalization/pseudolocalization/fake_bidi").booleanize());
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_GET("internationalization/pseudolocalization/override").booleanize());
	main_domain->set_pseudolocalization_expansion_ratio(float(GLOBAL_GET("internationalization/pseudolocalization/expansion_ratio")));
	main_domain->set_pseudolocalization_prefix(String(GLOBAL_GET("internationalization/pseudolocalization/prefix")));
	main_domain->set_pseudolocalization_suffix(String(GLOBAL_GET("internationalization/pseudolocalization/suffix")));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_GET("internationalization/pseudolocalization/skip_placeholders").booleanize());
	_locale_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

void TranslationServer::setup() {
	const String test_locale = String(GLOBAL_DEF("internationalization/locale/test", "")).strip_edges();
	if (!test_locale.is_empty()) {
		set_locale(test_locale);
	} else {
		set_locale(OS::get_singleton()->get_locale());
	}

	fallback_locale = String(GLOBAL_DEF("internationalization/locale/fallback", "en"));

	main_domain->set_pseudolocalization_enabled(GLOBAL_DEF("internationalization/pseudolocalization/use_pseudolocalization", false).booleanize());
	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_DEF("internationalization/pseudolocalization/replace_with_accents", true).booleanize());
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_DEF("internationalization/pseudolocalization/double_vowels", false).booleanize());
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_DEF("internationalization/pseudolocalization/fake_bidi", false).booleanize());
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_DEF("internationalization/pseudolocalization/override", false).booleanize());
	main_domain->set_pseudolocalization_expansion_ratio(float(GLOBAL_DEF("internationalization/pseudolocalization/expansion_ratio", 0.0)));
	main_domain->set_pseudolocalization_prefix(String(GLOBAL_DEF("internationalization/pseudolocalization/prefix", "[")));
	main_domain->set_pseudolocalization_suffix(String(GLOBAL_DEF("internationalization/pseudolocalization/suffix", "]")));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_DEF("internationalization/pseudolocalization/skip_placeholders", true).booleanize());

	ProjectSettings *settings = ProjectSettings::get_singleton();
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/locale/test", PROPERTY_HINT_LOCALE_ID, "", PROPERTY_USAGE_DEFAULT));
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/locale/fallback", PROPERTY_HINT_LOCALE_ID, "", PROPERTY_USAGE_DEFAULT));
}

void TranslationServer::load_project_translations(Ref<TranslationDomain> p_domain) {
	p_domain->clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings->has_setting("internationalization/locale/translations")) {
		return;
	}

	const PackedStringArray paths = GLOBAL_GET("internationalization/locale/translations");
	for (const String &path : paths) {
		// Anything that does not load as a translation is skipped; the
		// resource loader reports its own failures.
		const Ref<Translation> translation = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

void TranslationServer::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String function = p_function;
	if (p_idx == 0) {
		const HashMap<String, String> *table = nullptr;
		if (function == "get_language_name") {
			table = &language_names;
		} else if (function == "get_script_name") {
			table = &script_names;
		} else if (function == "get_country_name") {
			table = &country_names;
		}
		if (table != nullptr) {
			for (const KeyValue<String, String> &entry : *table) {
				r_options->push_back(String("\"") + entry.key + "\"");
			}
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);

	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::get_locale_name);
	ClassDB::bind_method(D_METHOD("get_plural_rules", "locale"), &TranslationServer::get_plural_rules);

	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, DEFVAL(StringName()));

	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationServer::get_translations);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationServer::find_translations);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationServer::has_translation);

	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);

	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);

	ClassDB::bind_method(D_METHOD("format_number", "number", "locale"), &TranslationServer::format_number);
	ClassDB::bind_method(D_METHOD("get_percent_sign", "locale"), &TranslationServer::get_percent_sign);
	ClassDB::bind_method(D_METHOD("parse_number", "number", "locale"), &TranslationServer::parse_number);

	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_compat);
}

TranslationServer::TranslationServer() {
	singleton = this;
	main_domain.instantiate();
	editor_domain = get_or_add_domain("zorvo.editor");
	property_domain = get_or_add_domain("zorvo.properties");
	doc_domain = get_or_add_domain("zorvo.documentation");
	init_locale_tables();
}

// Members go in reverse declaration order: the comparison cache, the named
// domains, the four domain references, then the two locales.
TranslationServer::~TranslationServer() {
	// The translation shortcuts and Object::tr check the pointer; a deleted
	// server must not be reached through it.
	if (singleton == this) {
		singleton = nullptr;
	}
}
