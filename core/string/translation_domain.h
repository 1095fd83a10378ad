#pragma once

// TranslationDomain: a group of translations answering translation requests.
// For each request it picks the member whose locale best matches the
// requested locale (then the fallback locale) and may pseudolocalize the
// answer so that untranslated or overflowing text shows in testing.

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/translation.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"

#include <cstdint>

template <typename T>
class TypedArray;

class TranslationDomain : public RefCounted {
	ZVCLASS(TranslationDomain, RefCounted);

public:
	// Members are hashed by identity.
	struct TranslationRefHasher {
		static uint32_t hash(const Ref<Translation> &p_translation) { return HashMapHasherDefault::hash(p_translation.ptr()); }
	};
	using TranslationSet = HashSet<Ref<Translation>, TranslationRefHasher>;

private:
	bool enabled = true;
	String locale_override;
	TranslationSet translations;

	bool pseudolocalization_enabled = false;
	bool pseudolocalization_accents_enabled = true;
	bool pseudolocalization_double_vowels_enabled = false;
	bool pseudolocalization_fake_bidi_enabled = false;
	bool pseudolocalization_override_enabled = false;
	bool pseudolocalization_skip_placeholders_enabled = true;
	float pseudolocalization_expansion_ratio = 0.0f;
	String pseudolocalization_prefix = "[";
	String pseudolocalization_suffix = "]";

	// The pseudolocalization steps, each building a new text.
	bool is_placeholder_at(const String &p_text, int32_t p_index) const;
	// Rewrites a message character by character through p_map; a placeholder
	// is copied through whole when placeholders are skipped.
	template <typename Map>
	String map_outside_placeholders(const String &p_message, Map p_map) const;
	String override_with_asterisks(const String &p_message) const;
	String double_vowels(const String &p_message) const;
	String replace_with_accents(const String &p_message) const;
	String wrap_with_fake_bidi(const String &p_message) const;
	String add_expansion_filler(const String &p_message, int32_t p_length) const;
	static String get_accented_version(char32_t p_character);

	// The locale a request uses: the override, else the server's.
	String _get_request_locale() const;

protected:
	static void _bind_methods();

public:
	// Best-match lookups for other engine code.
	StringName find_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName find_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context) const;

	// Each member's locale once, in set order of first occurrence.
	PackedStringArray get_loaded_locales() const;
	// A copy of the members.
	TranslationSet get_translation_set() const;

	Ref<Translation> get_translation_object(const String &p_locale) const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();

	TypedArray<Translation> get_translations() const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	TypedArray<Translation> find_translations(const String &p_locale, bool p_exact) const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context = StringName()) const;

	String get_locale_override() const { return locale_override; }
	// Empty clears the override; anything else is stored standardized.
	void set_locale_override(const String &p_locale);

	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization_enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization_enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization_accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization_accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization_double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization_double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization_fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization_fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization_override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization_override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization_skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization_skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization_expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization_expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization_prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization_prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization_suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization_suffix = p_suffix; }

	// Pseudolocalizes whatever is_pseudolocalization_enabled says.
	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain();
	~TranslationDomain() override;
};
