#pragma once

// Translation: a resource holding the translated messages of one locale.
// A message is keyed by (context, source) and holds one translated form or
// one form per plural category. Scripts and extension classes may answer
// lookups themselves through the "_get_message" and "_get_plural_message"
// overrides.

#include "core/io/resource.h"
#include "core/object/zvvirtual.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

#include <cstdint>

class PluralRules;

class Translation : public Resource {
	ZVCLASS(Translation, Resource);

public:
	// A message's identity: its context, then its source text.
	struct TranslationKey {
		StringName context;
		StringName source;

		bool operator==(const TranslationKey &p_other) const { return context == p_other.context && source == p_other.source; }
		bool operator!=(const TranslationKey &p_other) const { return !(*this == p_other); }
		uint32_t hash() const;
	};

	struct TranslationKeyHasher {
		static uint32_t hash(const TranslationKey &p_key) { return p_key.hash(); }
	};

	// Separates context from source in the identifiers of get_message_list.
	static constexpr char32_t CONTEXT_SEPARATOR = 0x04;

private:
	String locale = "en";
	HashMap<TranslationKey, Vector<StringName>, TranslationKeyHasher> message_map;
	mutable PluralRules *cached_plural_rules = nullptr;
	String plural_rules_override;

	void _clear_plural_rules_cache() const;

protected:
	static void _bind_methods();

	ZVVIRTUAL_MEMBERS_(_get_plural_message, VIRTUAL_FLAG_CONST, StringName, StringName, StringName, int32_t, StringName)
	bool _zvvirtual__get_plural_message_call(const StringName &p_src, const StringName &p_plural, int32_t p_n, const StringName &p_context, StringName &r_ret) const {
		return ZVVIRTUAL_DISPATCH_(_get_plural_message, VIRTUAL_FLAG_CONST, StringName, &r_ret, p_src, p_plural, p_n, p_context);
	}
	ZVVIRTUAL2RC(StringName, _get_message, StringName, StringName)

	// The array form of the message list, for scripts ("get_message_list").
	virtual PackedStringArray _get_message_list() const;
	// The persisted form: [context, source] arrays mapped to arrays of forms.
	virtual Dictionary _get_messages() const;
	// Replaces every message from the persisted form (which may also use
	// plain string keys for single forms without context).
	virtual void _set_messages(const Dictionary &p_messages);

public:
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	// Form 0 of the message, or the empty name.
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	// The form the plural rules pick for p_n, or the empty name.
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// Appends every identifier: the source, or context + U+0004 + source.
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int32_t get_message_count() const;
	// Every form of every message, in table order.
	virtual PackedStringArray get_translated_message_list() const;

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }

	// The number of forms under the rules in force.
	int32_t get_plural_form_count() const;
	// The rules in force, built on first need; the translation keeps them.
	PluralRules *resolve_plural_rules() const;

	// Warns about keys the translation tools handle badly; never refuses them.
	void _check_for_incompatibility(const String &p_context, const String &p_source) const;

	String get_base_extension() const override { return "translation"; }

	Translation();
	~Translation() override;
};
