#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/variant/typed_array.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/string/test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char32_t RLO = 0x202E;
constexpr char32_t PDF = 0x202C;

class TranslationDomainTest : public TranslationServerTest {
protected:
	Ref<TranslationDomain> domain;

	void SetUp() override {
		TranslationServerTest::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationDomain>();
		domain.instantiate();
	}
	void TearDown() override {
		domain.unref();
		TranslationServerTest::TearDown();
	}

	// A translation of p_locale answering p_source with p_answer.
	static Ref<Translation> answering(const String &p_locale, const char *p_source, const char *p_answer) {
		return make_translation(p_locale, { { p_source, p_answer } });
	}

	std::vector<Translation *> members() const {
		std::vector<Translation *> result;
		const TypedArray<Translation> list = domain->get_translations();
		for (int i = 0; i < list.size(); i++) {
			result.push_back(Object::cast_to<Translation>(list[i].get_validated_object()));
		}
		return result;
	}

	// A request locale that matches "en" only in part.
	String partial_english() const {
		const String partial = "en_GB";
		const int32_t score = server->compare_locales(partial, "en");
		EXPECT_GT(score, 0);
		EXPECT_LT(score, 10);
		return partial;
	}
};

TEST_F(TranslationDomainTest, NewDomainDefaults) {
	EXPECT_TRUE(domain->is_enabled());
	EXPECT_EQ(domain->get_locale_override(), "");
	EXPECT_TRUE(domain->get_translations().is_empty());
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_override_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "[");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "]");
}

TEST_F(TranslationDomainTest, MembersKeepInsertionOrderAndRemovalMovesTheLast) {
	const Ref<Translation> a = make_translation("en");
	const Ref<Translation> b = make_translation("fr");
	const Ref<Translation> c = make_translation("de");
	domain->add_translation(a);
	domain->add_translation(b);
	domain->add_translation(c);
	domain->add_translation(b); // Already a member: no change.
	EXPECT_EQ(members(), (std::vector<Translation *>{ a.ptr(), b.ptr(), c.ptr() }));

	domain->remove_translation(a);
	EXPECT_EQ(members(), (std::vector<Translation *>{ c.ptr(), b.ptr() }));
	EXPECT_FALSE(domain->has_translation(a));
	EXPECT_TRUE(domain->has_translation(b));
	domain->remove_translation(a); // Not a member: nothing happens.
	EXPECT_EQ(domain->get_translation_set().size(), 2u);

	const int32_t refs_before = c->get_reference_count();
	domain->clear();
	EXPECT_TRUE(members().empty());
	EXPECT_EQ(c->get_reference_count(), refs_before - 1) << "clearing releases the domain's references";
}

TEST_F(TranslationDomainTest, NullTranslationIsRefused) {
	domain->add_translation(make_translation("en"));
	const std::string reports = capture_reports([&] { domain->add_translation(Ref<Translation>()); });
	EXPECT_NE(reports.find("Condition \"p_translation.is_null()\" is true. | Invalid translation provided."), std::string::npos) << reports;
	EXPECT_EQ(members().size(), 1u);
}

TEST_F(TranslationDomainTest, LoadedLocalesAreDistinctInOrder) {
	domain->add_translation(make_translation("en"));
	domain->add_translation(make_translation("fr"));
	domain->add_translation(make_translation("en"));
	const PackedStringArray locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(locales[0], "en");
	EXPECT_EQ(locales[1], "fr");
}

TEST_F(TranslationDomainTest, ExactMatchesPreferTheFirstAndPartialMatchesTheLast) {
	const Ref<Translation> first = answering("en", "Hi", "first");
	const Ref<Translation> second = answering("en", "Hi", "second");
	domain->add_translation(first);
	domain->add_translation(second);
	const String partial = partial_english();

	EXPECT_EQ(domain->find_message("en", "Hi", StringName()), StringName("first"));
	EXPECT_EQ(domain->find_message(partial, "Hi", StringName()), StringName("second"));
	EXPECT_EQ(domain->find_message("ja", "Hi", StringName()), StringName());

	EXPECT_EQ(domain->get_translation_object("en"), first);
	EXPECT_EQ(domain->get_translation_object(partial), second);
	EXPECT_TRUE(domain->get_translation_object("ja").is_null());
}

TEST_F(TranslationDomainTest, AnsweringPartialMatchBeatsSilentExactMatch) {
	const Ref<Translation> exact = answering("en_GB", "Other", "unrelated");
	const Ref<Translation> partial = answering("en", "Colour", "Color");
	domain->add_translation(exact);
	domain->add_translation(partial);
	partial_english();
	EXPECT_EQ(domain->find_message("en_GB", "Colour", StringName()), StringName("Color"));
	// Plural lookups follow the same scan.
	partial->add_plural_message("box", { "box", "boxes" });
	EXPECT_EQ(domain->find_plural_message("en_GB", "box", "boxes", 3, StringName()), StringName("boxes"));
}

TEST_F(TranslationDomainTest, LocaleQueriesExactAndByLanguage) {
	const Ref<Translation> en = make_translation("en");
	const Ref<Translation> en_gb = make_translation("en_GB");
	const Ref<Translation> fr = make_translation("fr");
	domain->add_translation(en);
	domain->add_translation(en_gb);
	domain->add_translation(fr);

	EXPECT_TRUE(domain->has_translation_for_locale("en_GB", true));
	EXPECT_FALSE(domain->has_translation_for_locale("en_AU", true));
	EXPECT_TRUE(domain->has_translation_for_locale("en_AU", false));
	EXPECT_FALSE(domain->has_translation_for_locale("ja", false));

	const TypedArray<Translation> english = domain->find_translations("en_AU", false);
	ASSERT_EQ(english.size(), 2);
	EXPECT_EQ(Object::cast_to<Translation>(english[0].get_validated_object()), en.ptr());
	EXPECT_EQ(Object::cast_to<Translation>(english[1].get_validated_object()), en_gb.ptr());
	EXPECT_EQ(domain->find_translations("fr", true).size(), 1);
	EXPECT_EQ(domain->find_translations("fr_CA", true).size(), 0);
}

TEST_F(TranslationDomainTest, TranslateUsesOverrideThenServerLocaleThenFallback) {
	domain->add_translation(answering("de", "Yes", "Ja"));
	domain->add_translation(answering("fr", "Yes", "Oui"));
	domain->add_translation(answering("fr", "No", "Non"));
	server->set_locale("de");

	EXPECT_EQ(domain->translate("Yes"), StringName("Ja"));
	domain->set_locale_override("fr");
	EXPECT_EQ(domain->translate("Yes"), StringName("Oui"));
	domain->set_locale_override("");
	EXPECT_EQ(domain->get_locale_override(), "");

	// Nothing for "No" in German: the fallback locale answers.
	server->set_fallback_locale("fr");
	EXPECT_EQ(domain->translate("No"), StringName("Non"));
	// A fallback shorter than two characters is not searched.
	server->set_fallback_locale("f");
	EXPECT_EQ(domain->translate("No"), StringName("No"));
	server->set_fallback_locale("");
	EXPECT_EQ(domain->translate("No"), StringName("No"));
}

TEST_F(TranslationDomainTest, DisabledDomainReturnsTheMessageUntouched) {
	domain->add_translation(answering("en", "Hi", "Hello"));
	domain->set_pseudolocalization_enabled(true);
	domain->set_enabled(false);
	EXPECT_EQ(domain->translate("Hi"), StringName("Hi"));
	EXPECT_EQ(domain->translate_plural("one", "many", 2), StringName("many"));

	domain->set_enabled(true);
	EXPECT_EQ(domain->translate("Hi"), StringName(String("[") + String::from_utf8("Ĥéłłô") + String("]")));
	// Untranslated messages are pseudolocalized too.
	EXPECT_EQ(domain->translate("a"), StringName(String::from_utf8("[á]")));
}

TEST_F(TranslationDomainTest, PluralTranslationFallsBackToTheUntranslatedForm) {
	const Ref<Translation> en = make_translation("en");
	en->add_plural_message("apple", { "one apple", "apples" });
	domain->add_translation(en);
	domain->set_pseudolocalization_enabled(true);
	server->set_locale("en");

	EXPECT_EQ(domain->translate_plural("apple", "apples", 1), StringName("one apple"));
	EXPECT_EQ(domain->translate_plural("apple", "apples", 4), StringName("apples")) << "plural answers are never pseudolocalized";

	struct Case {
		int32_t n;
		const char *expected;
	};
	const Case cases[] = { { 1, "pear" }, { 0, "pears" }, { 2, "pears" }, { -3, "pears" } };
	for (const Case &c : cases) {
		StringName result;
		// A negative count is reported by the member asked; only the answer matters here.
		capture_reports([&] { result = domain->translate_plural("pear", "pears", c.n); });
		EXPECT_EQ(result, StringName(c.expected)) << c.n;
	}

	// A negative count makes the asked member report and answer nothing.
	StringName result;
	const std::string reports = capture_reports([&] { result = domain->translate_plural("apple", "apples", -1); });
	EXPECT_EQ(result, StringName("apples"));
	EXPECT_NE(reports.find("N passed into translation to get a plural message should not be negative."), std::string::npos) << reports;
}

TEST_F(TranslationDomainTest, SetLocaleOverrideStandardizes) {
	domain->set_locale_override("en-US");
	EXPECT_EQ(domain->get_locale_override(), server->standardize_locale("en-US", false));
	EXPECT_EQ(domain->get_locale_override(), "en_US");
}

struct PseudoCase {
	const char *name;
	bool accents;
	bool double_vowels;
	bool fake_bidi;
	bool override_asterisks;
	bool skip_placeholders;
	float ratio;
	String input;
	String expected;
};

String chars(std::initializer_list<char32_t> p_chars) {
	String result;
	for (const char32_t c : p_chars) {
		result += c;
	}
	return result;
}

TEST_F(TranslationDomainTest, PseudolocalizationTransformsInOrder) {
	const PseudoCase cases[] = {
		{ "defaults", true, false, false, false, true, 0.0f, "Hello %s",
				String("[") + chars({ 0x0124, 0x00E9, 0x0142, 0x0142, 0x00F4 }) + String(" %s]") },
		{ "expansion", true, false, false, false, true, 0.5f, "Hello %s",
				String("[__") + chars({ 0x0124, 0x00E9, 0x0142, 0x0142, 0x00F4 }) + String(" %s__]") },
		{ "two code points", true, false, false, false, true, 0.0f, "dhNn",
				String("[") + chars({ 0x0064, 0x0301, 0x0068, 0x0300, 0x0439, 0x1F75 }) + String("]") },
		{ "not placeholders", true, false, false, false, true, 0.0f, "%%5d%",
				String("[%%5") + chars({ 0x0064, 0x0301 }) + String("%]") },
		{ "placeholder letters untouched", true, false, false, false, true, 0.0f, "%x%f%X%c%o%d",
				"[%x%f%X%c%o%d]" },
		{ "placeholders not skipped", true, false, false, false, false, 0.0f, "%s",
				String("[%") + chars({ 0x0161 }) + String("]") },
		{ "asterisks", false, false, false, true, true, 0.0f, "%d items", "[%d******]" },
		{ "asterisks everywhere", false, false, false, true, false, 0.0f, "%d\nx", "[****]" },
		{ "double vowels", false, true, false, false, true, 0.0f, "Audio %o", "[AAuudiioo %o]" },
		{ "double then accents", true, true, false, false, true, 0.0f, "Ea",
				String("[") + chars({ 0x00C9, 0x00C9, 0x00E1, 0x00E1 }) + String("]") },
		{ "fake bidi lines", false, false, true, false, true, 0.0f, "ab\ncd",
				String("[") + chars({ RLO, 'a', 'b', PDF, '\n', RLO, 'c', 'd', PDF }) + String("]") },
		{ "fake bidi placeholder", false, false, true, false, true, 0.0f, "a%sb",
				String("[") + chars({ RLO, 'a', PDF, '%', 's', RLO, 'b', PDF }) + String("]") },
		{ "expansion counts the original length", false, true, false, false, true, 1.0f, "aaaa",
				"[__aaaaaaaa__]" },
	};
	for (const PseudoCase &c : cases) {
		domain->set_pseudolocalization_accents_enabled(c.accents);
		domain->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		domain->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
		domain->set_pseudolocalization_override_enabled(c.override_asterisks);
		domain->set_pseudolocalization_skip_placeholders_enabled(c.skip_placeholders);
		domain->set_pseudolocalization_expansion_ratio(c.ratio);
		EXPECT_EQ(utf8_of(domain->pseudolocalize(StringName(c.input))), utf8_of(c.expected)) << c.name;
	}
}

TEST_F(TranslationDomainTest, PseudolocalizationAffixesAndNegativeRatio) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_prefix("<<");
	domain->set_pseudolocalization_suffix(">>");
	EXPECT_EQ(domain->pseudolocalize("abc"), StringName("<<abc>>"));

	domain->set_pseudolocalization_expansion_ratio(-1.0f);
	StringName result;
	const std::string reports = capture_reports([&] { result = domain->pseudolocalize("abcd"); });
	EXPECT_EQ(result, StringName("<<abcd>>"));
	EXPECT_NE(reports, "") << "the repeat reports the negative count";
}

TEST_F(TranslationDomainTest, PropertiesAreRegisteredInOrder) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list("TranslationDomain", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &info : properties) {
		names.push_back(utf8_of(info.name));
	}
	const std::vector<std::string> expected = { "enabled", "pseudolocalization_enabled", "pseudolocalization_accents_enabled",
		"pseudolocalization_double_vowels_enabled", "pseudolocalization_fake_bidi_enabled", "pseudolocalization_override_enabled",
		"pseudolocalization_skip_placeholders_enabled", "pseudolocalization_expansion_ratio", "pseudolocalization_prefix",
		"pseudolocalization_suffix" };
	EXPECT_EQ(names, expected);

	domain->set("pseudolocalization_suffix", "}");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "}");
	EXPECT_EQ(StringName(domain->call("translate", "x")), StringName("x"));
}

} // namespace
