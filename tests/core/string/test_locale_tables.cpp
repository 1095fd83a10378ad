// The fixed locale data behind the translation server: what the tables hold,
// in which order the server offers their keys, and the counts that show
// nothing was lost or repeated when the data was written down.

#include "core/string/locales.h"
#include "core/string/translation_server.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

#include "test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Distinct locales across every row of a space-separated locale list, failing
// the test when one occurs in two rows.
template <typename Row>
std::set<std::string> locales_of_rows(const Row *p_rows) {
	std::set<std::string> seen;
	for (int i = 0; p_rows[i].locales; i++) {
		for (const String &locale : String(p_rows[i].locales).split(" ")) {
			EXPECT_TRUE(seen.insert(utf8_of(locale)).second) << "repeated locale " << utf8_of(locale);
		}
	}
	return seen;
}

template <typename Row>
int count_rows(const Row *p_rows) {
	int rows = 0;
	while (p_rows[rows].from) {
		rows++;
	}
	return rows;
}

} // namespace

class LocaleTablesTest : public TranslationServerTest {};

TEST_F(LocaleTablesTest, KeyListsComeInTableOrder) {
	const PackedStringArray languages = server->get_all_languages();
	ASSERT_EQ(languages.size(), 616);
	EXPECT_EQ(utf8_of(languages[0]), "aa");
	EXPECT_EQ(utf8_of(languages[1]), "ab");
	EXPECT_EQ(utf8_of(languages[2]), "ace");
	EXPECT_EQ(utf8_of(languages[3]), "ach");
	EXPECT_EQ(utf8_of(languages[613]), "zu");
	EXPECT_EQ(utf8_of(languages[614]), "zun");
	EXPECT_EQ(utf8_of(languages[615]), "zza");
	// nan has two rows: the key stays at its first position, once.
	int nan_count = 0;
	int64_t nan_index = -1;
	for (int64_t i = 0; i < languages.size(); i++) {
		if (languages[i] == "nan") {
			nan_count++;
			nan_index = i;
		}
	}
	EXPECT_EQ(nan_count, 1);
	EXPECT_EQ(utf8_of(languages[nan_index - 1]), "nah");
	EXPECT_EQ(utf8_of(languages[nan_index + 1]), "nap");

	const PackedStringArray scripts = server->get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(utf8_of(scripts[0]), "Adlm");
	EXPECT_EQ(utf8_of(scripts[190]), "Zanb");

	const PackedStringArray countries = server->get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_EQ(utf8_of(countries[0]), "AC");
	EXPECT_EQ(utf8_of(countries[260]), "ZW");
	// The table keeps CR before CQ.
	EXPECT_EQ(countries.find("CR") + 1, countries.find("CQ"));
}

TEST_F(LocaleTablesTest, NamesAreEnglishAndDecodedFromUtf8) {
	struct Case {
		const char *code;
		const char *name; // UTF-8
	};
	const Case languages[] = {
		{ "aa", "Afar" },
		{ "en", "English" },
		{ "nan", "Min Nan Chinese" },
		{ "ase", "American Sign Language" },
		{ "tok", "Toki Pona" },
		{ "gd", "Scottish Gaelic" },
		{ "nb", "Norwegian Bokm\xC3\xA5l" },
		{ "gwi", "Gwich\xCA\xBCin" },
		{ "mi", "M\xC4\x81ori" },
		{ "vro", "V\xC3\xB5ro" },
	};
	for (const Case &c : languages) {
		EXPECT_EQ(utf8_of(server->get_language_name(c.code)), c.name) << c.code;
	}
	const Case scripts[] = {
		{ "Hant", "Traditional Han" },
		{ "Shrd", "Sharada" },
		{ "Nshu", "N\xC3\xBCshu" },
		{ "Mymr", "Myanmar / Burmese" },
	};
	for (const Case &c : scripts) {
		EXPECT_EQ(utf8_of(server->get_script_name(c.code)), c.name) << c.code;
	}
	const Case countries[] = {
		{ "XK", "Kosovo" },
		{ "GD", "Grenada" },
		{ "US", "United States of America" },
		{ "FX", "France, Metropolitan" },
		{ "CW", "Cura\xC3\xA7" "ao" },
		{ "AX", "\xC3\x85land Islands" },
	};
	for (const Case &c : countries) {
		EXPECT_EQ(utf8_of(server->get_country_name(c.code)), c.name) << c.code;
	}
	// Lookups are exact: other case or unknown codes answer with themselves.
	EXPECT_EQ(utf8_of(server->get_language_name("xx")), "xx");
	EXPECT_EQ(utf8_of(server->get_language_name("EN")), "EN");
	EXPECT_EQ(utf8_of(server->get_script_name("latn")), "latn");
	EXPECT_EQ(utf8_of(server->get_country_name("us")), "us");
}

TEST_F(LocaleTablesTest, RowCountsMatchTheData) {
	int language_rows = 0;
	std::set<std::string> language_keys;
	for (; locale_data::language_list[language_rows].code; language_rows++) {
		language_keys.insert(locale_data::language_list[language_rows].code);
	}
	EXPECT_EQ(language_rows, 617);
	EXPECT_EQ(language_keys.size(), 616u);

	int script_default_rows = 0;
	while (locale_data::script_default_list[script_default_rows].language) {
		script_default_rows++;
	}
	EXPECT_EQ(script_default_rows, 18);

	int language_script_rows = 0;
	std::set<std::string> language_script_keys;
	for (; locale_data::language_script_list[language_script_rows].language; language_script_rows++) {
		language_script_keys.insert(locale_data::language_script_list[language_script_rows].language);
	}
	EXPECT_EQ(language_script_rows, 615);
	EXPECT_EQ(language_script_keys.size(), 614u);
	// Every language with scripts has a name; only ase and tok have no scripts.
	for (const std::string &language : language_script_keys) {
		EXPECT_TRUE(language_keys.count(language)) << language;
	}
	EXPECT_FALSE(language_script_keys.count("ase"));
	EXPECT_FALSE(language_script_keys.count("tok"));

	EXPECT_EQ(count_rows(locale_data::locale_variant_list), 4);
	EXPECT_EQ(count_rows(locale_data::language_rename_list), 4);
	EXPECT_EQ(count_rows(locale_data::country_rename_list), 4);

	// Each locale in at most one plural-rule row and one number-system row.
	int plural_rows = 0;
	while (locale_data::plural_rule_list[plural_rows].locales) {
		plural_rows++;
	}
	EXPECT_EQ(plural_rows, 30);
	EXPECT_EQ(locales_of_rows(locale_data::plural_rule_list).size(), 219u);

	int number_rows = 0;
	while (locale_data::number_system_list[number_rows].locales) {
		number_rows++;
	}
	EXPECT_EQ(number_rows, 9);
	EXPECT_EQ(locales_of_rows(locale_data::number_system_list).size(), 92u);
	for (int i = 0; i < number_rows; i++) {
		// Ten digits and the decimal separator.
		EXPECT_EQ(String(locale_data::number_system_list[i].digits).length(), 11) << i;
	}
}

TEST_F(LocaleTablesTest, LanguageScriptsDecideScriptSuitability) {
	struct Case {
		const char *locale;
		const char *script;
		bool suitable;
	};
	const Case cases[] = {
		// nan's set joins its two rows.
		{ "nan", "Latn", true },
		{ "nan", "Hans", true },
		{ "nan", "Hani", true },
		{ "nan", "Cyrl", false },
		{ "en", "Latn", true },
		{ "en", "Shaw", true },
		{ "en", "Cyrl", false },
		// The default script counts even when the language's set lacks it.
		{ "sr", "Cyrl", true },
		{ "sr_ME", "Latn", true },
		{ "zh_TW", "Hant", true },
		{ "zh", "Bopo", true },
		{ "ja", "Kana", true },
		// Renamed before the look-up.
		{ "iw", "Hebr", true },
		// Languages without a set only accept the script they carry.
		{ "tok", "Latn", false },
		{ "ase_Latn", "Latn", true },
		{ "xx", "Latn", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->is_script_suitable_for_locale(c.locale, c.script), c.suitable) << c.locale << " " << c.script;
	}
}

TEST_F(LocaleTablesTest, ArgumentOptionsOfferQuotedCodes) {
	struct Case {
		const char *function;
		int64_t count;
		const char *first;
		const char *last;
	};
	const Case cases[] = {
		{ "get_language_name", 616, "\"aa\"", "\"zza\"" },
		{ "get_script_name", 191, "\"Adlm\"", "\"Zanb\"" },
		{ "get_country_name", 261, "\"AC\"", "\"ZW\"" },
	};
	for (const Case &c : cases) {
		List<String> options;
		server->get_argument_options(c.function, 0, &options);
		ASSERT_GE(int64_t(options.size()), c.count) << c.function;
		EXPECT_EQ(utf8_of(options.front()->get()), c.first) << c.function;
		int64_t index = 0;
		for (const String &option : options) {
			if (++index == c.count) {
				EXPECT_EQ(utf8_of(option), c.last) << c.function;
			}
		}
		// Object's own options follow the codes; none for these names.
		EXPECT_EQ(int64_t(options.size()), c.count) << c.function;
	}

	// Any other argument index adds nothing of the server's own.
	List<String> second_argument;
	server->get_argument_options("get_country_name", 1, &second_argument);
	EXPECT_EQ(second_argument.size(), 0);
	// Other functions still reach Object's options.
	List<String> signal_options;
	server->get_argument_options("connect", 0, &signal_options);
	List<String> plain_object;
	Object *object = memnew(Object);
	object->get_argument_options("connect", 0, &plain_object);
	memdelete(object);
	EXPECT_EQ(signal_options.size(), plain_object.size());
}

TEST_F(LocaleTablesTest, SecondServerRebuildsRatherThanAdds) {
	TranslationServer *second = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), second);
	EXPECT_EQ(second->get_all_languages().size(), 616);
	EXPECT_EQ(server->get_all_countries().size(), 261);
	memdelete(second);
	EXPECT_EQ(utf8_of(server->get_language_name("en")), "English");
}

TEST_F(LocaleTablesTest, OnlyTheKnownNamesLeaveAscii) {
	auto non_ascii_codes = [](const locale_data::LocaleNameRow *p_rows) {
		std::set<std::string> codes;
		for (int i = 0; p_rows[i].code; i++) {
			for (const char *c = p_rows[i].name; *c; c++) {
				if (static_cast<unsigned char>(*c) >= 0x80) {
					codes.insert(p_rows[i].code);
					break;
				}
			}
		}
		return codes;
	};
	EXPECT_EQ(non_ascii_codes(locale_data::language_list), std::set<std::string>({ "gwi", "mgo", "mi", "miq", "nb", "pro", "vo", "vro" }));
	EXPECT_EQ(non_ascii_codes(locale_data::country_list), std::set<std::string>({ "AX", "BL", "CI", "CW", "RE" }));
	// Decoded, each of these names is shorter than its UTF-8 form.
	for (const char *code : { "pro", "vo", "miq" }) {
		const String name = server->get_language_name(code);
		EXPECT_LT(name.length(), int64_t(name.utf8().length())) << code;
	}
}
