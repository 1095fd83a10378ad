#include "core/string/translation_domain.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/typed_array.h"

namespace {

constexpr int32_t EXACT_MATCH = 10;

int32_t compare_locales(const String &p_a, const String &p_b) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (server != nullptr) {
		return server->compare_locales(p_a, p_b);
	}
	// Without a server only identical codes are known to match.
	return p_a == p_b ? EXACT_MATCH : 0;
}

// The answer of the translation whose locale matches p_locale best; among
// equal matches the first one in set order that has an answer wins, and an
// exact match ends the search. p_answer fills r_answer and says whether the
// translation had one.
template <typename T, typename Set, typename Answer>
T best_answer(const Set &p_translations, const String &p_locale, Answer p_answer) {
	T result;
	int32_t best = 0;
	for (const Ref<Translation> &translation : p_translations) {
		const int32_t score = compare_locales(p_locale, translation->get_locale());
		if (score <= 0 || score < best) {
			continue;
		}
		T answer;
		if (!p_answer(translation, answer)) {
			continue;
		}
		result = answer;
		if (score == EXACT_MATCH) {
			break;
		}
		best = score;
	}
	return result;
}

} // namespace

StringName TranslationDomain::find_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	return best_answer<StringName>(translations, p_locale, [&](const Ref<Translation> &p_translation, StringName &r_answer) {
		r_answer = p_translation->get_message(p_message, p_context);
		return r_answer != StringName();
	});
}

StringName TranslationDomain::find_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context) const {
	return best_answer<StringName>(translations, p_locale, [&](const Ref<Translation> &p_translation, StringName &r_answer) {
		r_answer = p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
		return r_answer != StringName();
	});
}

PackedStringArray TranslationDomain::get_loaded_locales() const {
	PackedStringArray locales;
	for (const Ref<Translation> &translation : translations) {
		const String locale = translation->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

TranslationDomain::TranslationSet TranslationDomain::get_translation_set() const {
	return translations;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	return best_answer<Ref<Translation>>(translations, p_locale, [](const Ref<Translation> &p_translation, Ref<Translation> &r_answer) {
		r_answer = p_translation;
		return true;
	});
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

TypedArray<Translation> TranslationDomain::get_translations() const {
	TypedArray<Translation> result;
	for (const Ref<Translation> &translation : translations) {
		result.push_back(Variant(translation.ptr()));
	}
	return result;
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	for (const Ref<Translation> &translation : translations) {
		if (p_exact ? translation->get_locale() == p_locale : compare_locales(p_locale, translation->get_locale()) > 0) {
			return true;
		}
	}
	return false;
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
	return translations.has(p_translation);
}

TypedArray<Translation> TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	TypedArray<Translation> result;
	for (const Ref<Translation> &translation : translations) {
		if (p_exact ? translation->get_locale() == p_locale : compare_locales(p_locale, translation->get_locale()) > 0) {
			result.push_back(Variant(translation.ptr()));
		}
	}
	return result;
}

String TranslationDomain::_get_request_locale() const {
	if (!locale_override.is_empty()) {
		return locale_override;
	}
	const TranslationServer *server = TranslationServer::get_singleton();
	return server != nullptr ? server->get_locale() : String("en");
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}

	StringName result = find_message(_get_request_locale(), p_message, p_context);
	if (result == StringName()) {
		const TranslationServer *server = TranslationServer::get_singleton();
		const String fallback = server != nullptr ? server->get_fallback_locale() : String();
		if (fallback.length() >= 2) {
			result = find_message(fallback, p_message, p_context);
		}
	}

	if (result == StringName()) {
		result = p_message;
	}
	return pseudolocalization_enabled ? pseudolocalize(result) : result;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int32_t p_n, const StringName &p_context) const {
	const StringName untranslated = p_n == 1 ? p_message : p_message_plural;
	if (!enabled) {
		return untranslated;
	}

	StringName result = find_plural_message(_get_request_locale(), p_message, p_message_plural, p_n, p_context);
	if (result == StringName()) {
		const TranslationServer *server = TranslationServer::get_singleton();
		const String fallback = server != nullptr ? server->get_fallback_locale() : String();
		if (fallback.length() >= 2) {
			result = find_plural_message(fallback, p_message, p_message_plural, p_n, p_context);
		}
	}
	return result == StringName() ? untranslated : result;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	if (p_locale.is_empty()) {
		locale_override = p_locale;
		return;
	}
	const TranslationServer *server = TranslationServer::get_singleton();
	locale_override = server != nullptr ? server->standardize_locale(p_locale, false) : p_locale;
}

bool TranslationDomain::is_placeholder_at(const String &p_text, int32_t p_index) const {
	const int32_t length = p_text.length();
	if (p_index >= length - 1 || p_text[p_index] != '%') {
		return false;
	}
	const char32_t c = p_text[p_index + 1];
	return c == 's' || c == 'c' || c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'f';
}

template <typename Map>
String TranslationDomain::map_outside_placeholders(const String &p_message, Map p_map) const {
	String result;
	const int32_t length = p_message.length();
	for (int32_t i = 0; i < length; i++) {
		if (pseudolocalization_skip_placeholders_enabled && is_placeholder_at(p_message, i)) {
			result += p_message[i];
			result += p_message[i + 1];
			i++;
			continue;
		}
		p_map(result, p_message[i]);
	}
	return result;
}

String TranslationDomain::override_with_asterisks(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_result, char32_t) {
		r_result += U'*';
	});
}

String TranslationDomain::double_vowels(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_result, char32_t p_char) {
		r_result += p_char;
		switch (p_char) {
			case 'A':
			case 'E':
			case 'I':
			case 'O':
			case 'U':
			case 'a':
			case 'e':
			case 'i':
			case 'o':
			case 'u':
				r_result += p_char;
				break;
			default:
				break;
		}
	});
}

String TranslationDomain::get_accented_version(char32_t p_character) {
	// One entry per ASCII letter; a second code point of 0 means none.
	static const char32_t upper[26][2] = {
		{ 0x00C5, 0 }, { 0x00DF, 0 }, { 0x00C7, 0 }, { 0x00D0, 0 }, { 0x00C9, 0 }, { 0x0046, 0x0301 },
		{ 0x011C, 0 }, { 0x0124, 0 }, { 0x0128, 0 }, { 0x0134, 0 }, { 0x0138, 0 }, { 0x0141, 0 },
		{ 0x1E3E, 0 }, { 0x0439, 0 }, { 0x00D6, 0 }, { 0x1E54, 0 }, { 0x0051, 0x0301 }, { 0x0158, 0 },
		{ 0x015C, 0 }, { 0x0166, 0 }, { 0x0168, 0 }, { 0x1E7C, 0 }, { 0x0174, 0 }, { 0x0058, 0x0301 },
		{ 0x0178, 0 }, { 0x017D, 0 }
	};
	static const char32_t lower[26][2] = {
		{ 0x00E1, 0 }, { 0x1E05, 0 }, { 0x0107, 0 }, { 0x0064, 0x0301 }, { 0x00E9, 0 }, { 0x0066, 0x0301 },
		{ 0x01F5, 0 }, { 0x0068, 0x0300 }, { 0x00ED, 0 }, { 0x01F0, 0 }, { 0x1E31, 0 }, { 0x0142, 0 },
		{ 0x006D, 0x0300 }, { 0x1F75, 0 }, { 0x00F4, 0 }, { 0x1E55, 0 }, { 0x0071, 0x0301 }, { 0x0155, 0 },
		{ 0x0161, 0 }, { 0x0167, 0 }, { 0x00FC, 0 }, { 0x1E7D, 0 }, { 0x0175, 0 }, { 0x0078, 0x0301 },
		{ 0x00FD, 0 }, { 0x017A, 0 }
	};

	const char32_t *entry = nullptr;
	if (p_character >= 'A' && p_character <= 'Z') {
		entry = upper[p_character - 'A'];
	} else if (p_character >= 'a' && p_character <= 'z') {
		entry = lower[p_character - 'a'];
	}
	String result;
	if (entry == nullptr) {
		result += p_character;
		return result;
	}
	result += entry[0];
	if (entry[1] != 0) {
		result += entry[1];
	}
	return result;
}

String TranslationDomain::replace_with_accents(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_result, char32_t p_char) {
		r_result += get_accented_version(p_char);
	});
}

String TranslationDomain::wrap_with_fake_bidi(const String &p_message) const {
	constexpr char32_t RLO = 0x202E;
	constexpr char32_t PDF = 0x202C;
	String result;
	result += RLO;
	const int32_t length = p_message.length();
	for (int32_t i = 0; i < length; i++) {
		const char32_t c = p_message[i];
		if (c == '\n') {
			result += PDF;
			result += c;
			result += RLO;
		} else if (pseudolocalization_skip_placeholders_enabled && is_placeholder_at(p_message, i)) {
			result += PDF;
			result += c;
			result += p_message[i + 1];
			result += RLO;
			i++;
		} else {
			result += c;
		}
	}
	result += PDF;
	return result;
}

String TranslationDomain::add_expansion_filler(const String &p_message, int32_t p_length) const {
	const int32_t count = int32_t(float(p_length) * pseudolocalization_expansion_ratio * 0.5f);
	const String filler = String("_").repeat(count);
	return pseudolocalization_prefix + filler + p_message + filler + pseudolocalization_suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	String text = p_message;
	const int32_t length = text.length();
	if (pseudolocalization_override_enabled) {
		text = override_with_asterisks(text);
	}
	if (pseudolocalization_double_vowels_enabled) {
		text = double_vowels(text);
	}
	if (pseudolocalization_accents_enabled) {
		text = replace_with_accents(text);
	}
	if (pseudolocalization_fake_bidi_enabled) {
		text = wrap_with_fake_bidi(text);
	}
	return StringName(add_expansion_filler(text, length));
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationDomain::get_translations);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationDomain::has_translation);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationDomain::find_translations);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(D_METHOD("set_locale_override", "locale"), &TranslationDomain::set_locale_override);
	ClassDB::bind_method(D_METHOD("is_enabled"), &TranslationDomain::is_enabled);
	ClassDB::bind_method(D_METHOD("set_enabled", "enabled"), &TranslationDomain::set_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}

TranslationDomain::TranslationDomain() {}

TranslationDomain::~TranslationDomain() {}
