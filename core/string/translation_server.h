#pragma once

// TranslationServer: the engine-wide singleton that decides which language
// the program speaks. It holds the current and fallback locales, owns the
// main translation domain (the project's translations) and the named domains
// (editor, property names, documentation and any added on request), forwards
// the message-translation calls to the main domain, and answers every
// question about locale codes from its class-level locale tables:
// standardizing and comparing codes, English names, plural rules, script
// suitability and localized digits.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <cstdint>

class Translation;
class TranslationDomain;
template <typename T>
class TypedArray;

class TranslationServer : public Object {
	ZVCLASS(TranslationServer, Object);

	// A locale code taken apart; the standard form joins the non-empty
	// fields with "_".
	struct Locale {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const Locale &p_other) const;
		String to_string() const;
	};

	String locale = "en";
	String fallback_locale;
	Ref<TranslationDomain> main_domain;
	Ref<TranslationDomain> editor_domain;
	Ref<TranslationDomain> property_domain;
	Ref<TranslationDomain> doc_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;
	// compare_locales results keyed by "a|b"; never cleared.
	mutable HashMap<String, int32_t> locale_compare_cache;

	static inline TranslationServer *singleton = nullptr;

	// Fills the shared locale tables (every table emptied first).
	static void init_locale_tables();

	Locale _parse_locale(const String &p_locale, bool p_add_defaults) const;
	// Reloads translation-remapped resources and tells the main loop.
	void _locale_changed();
	String _standardize_locale_compat(const String &p_locale) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// The most recently constructed server; null before the first and after its deletion.
	static TranslationServer *get_singleton() { return singleton; }

	void set_locale(const String &p_locale);
	String get_locale() const;
	// The locale editor tools and the text server should use.
	String get_tool_locale();

	String get_fallback_locale() const { return fallback_locale; }
	void set_fallback_locale(const String &p_locale) { fallback_locale = p_locale; }

	// Score from 0 (different language) to 10 (same locale); memoized.
	int32_t compare_locales(const String &p_locale_a, const String &p_locale_b) const;
	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;

	PackedStringArray get_all_languages() const;
	String get_language_name(const String &p_language) const;
	PackedStringArray get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	PackedStringArray get_all_countries() const;
	String get_country_name(const String &p_country) const;
	// "Language (Script), Country"; codes a table lacks stand for themselves.
	String get_locale_name(const String &p_locale) const;
	// The plural-forms rule text of the locale, or "" when none is known.
	String get_plural_rules(const String &p_locale) const;
	bool is_script_suitable_for_locale(const String &p_locale, const String &p_script) const;

	// ASCII digits, "e"/"E", "." and "," to the locale's own characters and back.
	String format_number(const String &p_string, const String &p_locale) const;
	String parse_number(const String &p_string, const String &p_locale) const;
	String get_percent_sign(const String &p_locale) const;

	// The main domain's operations.
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	TypedArray<Translation> get_translations() const;
	TypedArray<Translation> find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	void clear();
	PackedStringArray get_loaded_locales() const;

	// The empty name is the main domain.
	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	Ref<TranslationDomain> get_editor_domain() const;
	Ref<TranslationDomain> get_property_domain() const;
	Ref<TranslationDomain> get_documentation_domain() const;

	bool is_pseudolocalization_enabled() const;
	// Reloads and notifies even when the value does not change.
	void set_pseudolocalization_enabled(bool p_enabled);
	// Pushes the pseudolocalization settings (not the enabled flag) into the main domain.
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	// Reads the internationalization settings; run once at start-up.
	void setup();
	// Replaces the domain's translations with the project's translation files.
	void load_project_translations(Ref<TranslationDomain> p_domain);

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;

	TranslationServer();
	~TranslationServer() override;
};
