// Locale codes as the translation server reads them: the standard form,
// match scores between two locales, English locale names, plural rules and
// numbers written with a locale's own digits.

#include "core/string/translation_server.h"

#include "test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <string>

class LocaleStandardizationTest : public TranslationServerTest {};

TEST_F(LocaleStandardizationTest, StandardFormWithAndWithoutDefaults) {
	struct Case {
		const char *input;
		const char *plain;
		const char *with_defaults;
	};
	const Case cases[] = {
		{ "en-US", "en_US", "en_US" },
		{ "sr_RS@latin", "sr_Latn_RS", "sr_Latn_RS" },
		{ "iw_IL", "he_IL", "he_IL" },
		// A lower-case country is not recognized.
		{ "en_us", "en", "en" },
		{ "ca_ES_valencia", "ca_ES_valencia", "ca_ES_valencia" },
		{ "ca-ES-VALENCIA", "ca_ES_valencia", "ca_ES_valencia" },
		// The variant belongs to another language.
		{ "es_ES_valencia", "es_ES", "es_ES" },
		// Right form, but not a known script.
		{ "pt_Abcd", "pt", "pt" },
		{ "zh", "zh", "zh_Hans_CN" },
		{ "zh_TW", "zh_TW", "zh_Hant_TW" },
		{ "zh_SG", "zh_SG", "zh_Hans_SG" },
		{ "zh_Hans_SG", "zh_Hans_SG", "zh_Hans_SG" },
		{ "yue", "yue", "yue_Hans_CN" },
		{ "sr", "sr", "sr_Cyrl" },
		{ "az_IR", "az_IR", "az_Arab_IR" },
		{ "pa", "pa", "pa_Arab_PK" },
		{ "uz_AF", "uz_AF", "uz_Arab_AF" },
		// A script default whose country list misses the country is passed over.
		{ "ff_FR", "ff_FR", "ff_FR" },
		{ "en", "en", "en" },
		{ "", "", "" },
		// The language keeps its case.
		{ "EN", "EN", "EN" },
		// Renames happen once, after the parts are read.
		{ "no", "nb", "nb" },
		{ "C", "en", "en" },
		{ "en_UK", "en_GB", "en_GB" },
		{ "sr_KV", "sr_XK", "sr_Cyrl_XK" },
		{ "in_TP", "id_TL", "id_TL" },
		// The script word of the modifier ends the visit.
		{ "sr_RS@latin;ijekavsk", "sr_Latn_RS", "sr_Latn_RS" },
		{ "ca@valencia", "ca_valencia", "ca_valencia" },
		{ "tt@iqtelif;cyrillic", "tt_Cyrl_iqtelif", "tt_Cyrl_iqtelif" },
		{ "hi@DEVANAGARI", "hi_Deva", "hi_Deva" },
		// Only the text between the first and the second mark counts.
		{ "ca@x@valencia", "ca", "ca" },
		// A country in the third part wins over one in the second.
		{ "en_GB_US", "en_US", "en_US" },
		// The fourth part can only be a variant; later parts are ignored.
		{ "ca_Latn_ES_valencia_extra", "ca_Latn_ES_valencia", "ca_Latn_ES_valencia" },
		{ "es__ES", "es_ES", "es_ES" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(server->standardize_locale(c.input)), c.plain) << c.input;
		EXPECT_EQ(utf8_of(server->standardize_locale(c.input, true)), c.with_defaults) << c.input;
	}
}

TEST_F(LocaleStandardizationTest, CompareScoresAndMemo) {
	struct Case {
		const char *a;
		const char *b;
		int32_t score;
	};
	const Case cases[] = {
		{ "en", "en_US", 5 },
		{ "en_GB", "en_US", 4 },
		{ "zh_TW", "zh_HK", 5 },
		{ "zh", "zh_TW", 3 },
		{ "sr_Cyrl", "sr_Latn", 4 },
		{ "sr", "sr_Latn", 4 },
		{ "en_US", "en-US", 10 },
		{ "pt", "es", 0 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_AD_valencia", "ca_ES", 4 },
		{ "sr_Latn_RS", "sr_Latn_RS", 10 },
		{ "sr_Latn_RS", "sr_Latn_ME", 5 },
		{ "iw", "he", 10 },
		{ "", "en", 0 },
		{ "", "", 10 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->compare_locales(c.a, c.b), c.score) << c.a << " / " << c.b;
		// The memoized answer is the same.
		EXPECT_EQ(server->compare_locales(c.a, c.b), c.score) << c.a << " / " << c.b;
	}
}

TEST_F(LocaleStandardizationTest, LocaleNames) {
	struct Case {
		const char *locale;
		const char *name;
	};
	const Case cases[] = {
		{ "sr_Latn_RS", "Serbian (Latin), Serbia" },
		// No default script is added.
		{ "zh_TW", "Chinese, Taiwan" },
		{ "en-US", "English, United States of America" },
		{ "ca_ES_valencia", "Catalan, Spain" },
		{ "iw", "Hebrew" },
		{ "zh_Hant", "Chinese (Traditional Han)" },
		// Codes the tables lack stand for themselves.
		{ "xx_YY", "xx, YY" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(server->get_locale_name(c.locale)), c.name) << c.locale;
	}
}

TEST_F(LocaleStandardizationTest, PluralRulesByLocale) {
	const std::string one_form = "nplurals=1; plural=0;";
	const std::string not_one = "nplurals=2; plural=(n != 1);";
	const std::string above_one = "nplurals=2; plural=(n > 1);";
	struct Case {
		const char *locale;
		std::string rule;
	};
	const Case cases[] = {
		{ "en_US", not_one },
		{ "en", not_one },
		// Its own row first, then language and country, then the language.
		{ "pt_BR", above_one },
		{ "pt_PT", not_one },
		{ "pt-BR", above_one },
		{ "de_AT", not_one },
		{ "ja", one_form },
		{ "zh_Hant_TW", one_form },
		{ "fr_CA", above_one },
		{ "gd", "nplurals=4; plural=(n==1 || n==11 ? 0 : n==2 || n==12 ? 1 : (n>=3 && n<=10) || (n>=13 && n<=19) ? 2 : 3);" },
		{ "cy", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5);" },
		{ "cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;" },
		// "in" has a row of its own before being renamed.
		{ "in", one_form },
		{ "xx", "" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(server->get_plural_rules(c.locale)), c.rule) << c.locale;
	}
}

TEST_F(LocaleStandardizationTest, NumbersInArabicIndicDigitsRoundTrip) {
	const String formatted = server->format_number("-1.5e+3", "ar");
	const char32_t expected[] = { U'-', 0x0661, 0x066B, 0x0665, 0x0627, 0x0633, U'+', 0x0663, 0 };
	EXPECT_EQ(formatted, String(expected));
	EXPECT_EQ(utf8_of(server->parse_number(formatted, "ar")), "-1.5e+3");

	// Upper case E formats to the same text and comes back lower case.
	const String upper = server->format_number("2E9", "ar");
	const char32_t expected_upper[] = { 0x0662, 0x0627, 0x0633, 0x0669, 0 };
	EXPECT_EQ(upper, String(expected_upper));
	EXPECT_EQ(utf8_of(server->parse_number(upper, "ar")), "2e9");

	// Every ASCII digit maps; grouping commas come back as full stops.
	const String all_digits = server->format_number("0123456789,5", "fa_IR");
	const char32_t persian[] = { 0x06F0, 0x06F1, 0x06F2, 0x06F3, 0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9, 0x066B, 0x06F5, 0 };
	EXPECT_EQ(all_digits, String(persian));
	EXPECT_EQ(utf8_of(server->parse_number(all_digits, "fa_IR")), "0123456789.5");
}

TEST_F(LocaleStandardizationTest, NumbersOutsideTheTableOrBeyondBmp) {
	// No number system: unchanged both ways.
	EXPECT_EQ(utf8_of(server->format_number("1,234", "fr")), "1,234");
	EXPECT_EQ(utf8_of(server->parse_number("1,234", "fr")), "1,234");
	// Locales are matched as written.
	EXPECT_EQ(utf8_of(server->format_number("12", "ar-EG")), "12");
	EXPECT_NE(utf8_of(server->format_number("12", "ar_EG")), "12");

	// Bengali keeps a full stop as its separator.
	const String bengali = server->format_number("1,2e3", "bn");
	const char32_t expected_bengali[] = { 0x09E7, U'.', 0x09E8, U'e', 0x09E9, 0 };
	EXPECT_EQ(bengali, String(expected_bengali));

	// Digits beyond the basic plane (Adlam) and an exponent letter of their own.
	const String adlam = server->format_number("7.5E1", "ff");
	const char32_t expected_adlam[] = { 0x1E957, U'.', 0x1E955, 0x1E909, 0x1E951, 0 };
	EXPECT_EQ(adlam, String(expected_adlam));
	EXPECT_EQ(utf8_of(server->parse_number(adlam, "ff")), "7.5e1");
}

TEST_F(LocaleStandardizationTest, PercentSigns) {
	const char32_t arabic_percent[] = { 0x066A, 0 };
	EXPECT_EQ(server->get_percent_sign("fa_IR"), String(arabic_percent));
	EXPECT_EQ(server->get_percent_sign("ar"), String(arabic_percent));
	EXPECT_EQ(utf8_of(server->get_percent_sign("mr")), "%");
	EXPECT_EQ(utf8_of(server->get_percent_sign("xx")), "%");
}

TEST_F(LocaleStandardizationTest, EmptyLocaleIsReportedByNumberOperations) {
	String formatted;
	String parsed;
	String percent;
	const std::vector<Report> reports = collect_reports([&]() {
		formatted = server->format_number("1.5", "");
		parsed = server->parse_number("1.5", "");
		percent = server->get_percent_sign("");
	});
	EXPECT_EQ(utf8_of(formatted), "1.5");
	EXPECT_EQ(utf8_of(parsed), "1.5");
	EXPECT_EQ(utf8_of(percent), "%");
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0].condition, "Condition \"p_locale.is_empty()\" is true. Returning: p_string");
	EXPECT_EQ(reports[1].condition, "Condition \"p_locale.is_empty()\" is true. Returning: p_string");
	EXPECT_EQ(reports[2].condition, "Condition \"p_locale.is_empty()\" is true. Returning: \"%\"");
	for (const Report &report : reports) {
		EXPECT_EQ(report.file, "core/string/translation_server.cpp");
	}
}
