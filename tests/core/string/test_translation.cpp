#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/string/plural_rules.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
// The server header needs the domain class complete.
#include "core/string/translation_domain.h"
#include "tests/core/io/script_stub_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/string/test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char32_t EOT = 0x04;

// A script that answers "_get_message" with a set value and
// "_get_plural_message" with a text naming its arguments.
class LookupScriptInstance : public StubScriptInstance {
public:
	Variant message_answer;
	bool answers_plural = true;
	std::vector<std::string> calls;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const String method = p_method;
		if (method == "_get_message" && p_argcount == 2) {
			calls.push_back(std::string(String(*p_args[0]).utf8().get_data()) + "|" + String(*p_args[1]).utf8().get_data());
			r_error.error = Callable::CallError::CALL_OK;
			return message_answer;
		}
		if (method == "_get_plural_message" && p_argcount == 4 && answers_plural) {
			r_error.error = Callable::CallError::CALL_OK;
			return vformat("%s/%s/%d/%s", *p_args[0], *p_args[1], *p_args[2], *p_args[3]);
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

class TranslationTest : public TranslationServerTest {
protected:
	Ref<Translation> tr;

	void SetUp() override {
		TranslationServerTest::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		tr.instantiate();
	}
	void TearDown() override {
		tr.unref();
		TranslationServerTest::TearDown();
	}

	static std::vector<std::string> strings_of(const PackedStringArray &p_array) {
		std::vector<std::string> result;
		for (const String &s : p_array) {
			result.push_back(utf8_of(s));
		}
		return result;
	}
	std::vector<std::string> message_list() const { return strings_of(tr->call("get_message_list")); }
	Dictionary saved() const { return tr->get("messages"); }
	void load(const Dictionary &p_messages) { tr->set("messages", p_messages); }

	static Array array_of(const std::vector<Variant> &p_values) {
		Array array;
		for (const Variant &value : p_values) {
			array.push_back(value);
		}
		return array;
	}
};

TEST_F(TranslationTest, NewTranslationIsEmptyEnglish) {
	EXPECT_EQ(tr->get_locale(), "en");
	EXPECT_EQ(tr->get_message_count(), 0);
	EXPECT_EQ(tr->get_plural_rules_override(), "");
	EXPECT_EQ(tr->get_message("Hello"), StringName());
	EXPECT_EQ(tr->get_base_extension(), "translation");
	EXPECT_EQ(String(tr->get_class_name()), "Translation");
}

TEST_F(TranslationTest, MessagesAreKeyedByContextAndSource) {
	tr->add_message("Open", "Ouvrir");
	tr->add_message("Open", "Ouverte", "adjective");
	EXPECT_EQ(tr->get_message("Open"), StringName("Ouvrir"));
	EXPECT_EQ(tr->get_message("Open", "adjective"), StringName("Ouverte"));
	EXPECT_EQ(tr->get_message("Open", "verb"), StringName());
	EXPECT_EQ(tr->get_message("Close"), StringName());
	EXPECT_EQ(tr->get_message_count(), 2);

	tr->erase_message("Open", "adjective");
	EXPECT_EQ(tr->get_message("Open", "adjective"), StringName());
	EXPECT_EQ(tr->get_message("Open"), StringName("Ouvrir"));
	tr->erase_message("Never added"); // Nothing happens.
	EXPECT_EQ(tr->get_message_count(), 1);
}

TEST_F(TranslationTest, ReaddingReplacesFormsInPlace) {
	tr->add_message("a", "1");
	tr->add_message("b", "2");
	tr->add_plural_message("a", { "x", "y" });
	EXPECT_EQ(tr->get_message_count(), 2);
	EXPECT_EQ(message_list(), (std::vector<std::string>{ "a", "b" }));
	EXPECT_EQ(strings_of(tr->get_translated_message_list()), (std::vector<std::string>{ "x", "y", "2" }));
	// A singular lookup of a plural entry answers its first form.
	EXPECT_EQ(tr->get_message("a"), StringName("x"));
}

TEST_F(TranslationTest, MessageListJoinsContextAndSourceWithEot) {
	tr->add_message("Save", "Enregistrer", "menu");
	tr->add_message("Quit", "Quitter");
	const std::vector<std::string> list = message_list();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0], utf8_of(String("menu") + EOT + String("Save")));
	EXPECT_EQ(list[1], "Quit");

	List<StringName> names;
	names.push_back("already there");
	tr->get_message_list(&names);
	EXPECT_EQ(names.size(), 3) << "the list-filling form appends";
}

struct PluralCase {
	Vector<String> forms;
	int32_t n;
	const char *expected;
	const char *report; // Empty when none is expected.
};

TEST_F(TranslationTest, PluralLookupUsesTheDefaultRules) {
	const PluralCase cases[] = {
		{ { "one" }, 1, "one", "" },
		{ { "one" }, 0, "", "Index index = 1 is out of bounds (msgstrs->size() = 1)." },
		{ { "one" }, 2, "", "Index index = 1 is out of bounds (msgstrs->size() = 1)." },
		{ { "one", "many" }, 0, "many", "" },
		{ { "one", "many" }, 1, "one", "" },
		{ { "one", "many" }, 7, "many", "" },
		{ { "one", "many" }, -1, "", "Condition \"p_n < 0\" is true. Returning: StringName() | N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers." },
	};
	for (const PluralCase &c : cases) {
		Ref<Translation> t;
		t.instantiate();
		t->add_plural_message("file", c.forms);
		StringName result;
		const std::string reports = capture_reports([&] { result = t->get_plural_message("file", "files", c.n); });
		EXPECT_EQ(result, StringName(c.expected)) << "n=" << c.n << " forms=" << c.forms.size();
		if (c.report[0] == 0) {
			EXPECT_EQ(reports, "") << "n=" << c.n;
		} else {
			EXPECT_NE(reports.find(c.report), std::string::npos) << "n=" << c.n << "\n" << reports;
		}
	}
	// The index error carries its own message too.
	tr->add_message("file", "fichier");
	const std::string reports = capture_reports([&] { tr->get_plural_message("file", "files", 2); });
	EXPECT_NE(reports.find("Plural index returned or number of plural translations is not valid."), std::string::npos) << reports;
}

TEST_F(TranslationTest, PluralLookupIgnoresThePluralSourceAndMissingKeys) {
	tr->add_plural_message("cat", { "chat", "chats" }, "animal");
	EXPECT_EQ(tr->get_plural_message("cat", "anything", 3, "animal"), StringName("chats"));
	std::string reports = capture_reports([&] { EXPECT_EQ(tr->get_plural_message("dog", "dogs", 3, "animal"), StringName()); });
	EXPECT_EQ(reports, "");
	EXPECT_EQ(tr->get_plural_message("cat", "cats", 1), StringName()) << "the context is part of the key";
}

TEST_F(TranslationTest, EmptyPluralListIsRefused) {
	const std::string reports = capture_reports([&] { tr->add_plural_message("x", Vector<String>()); });
	EXPECT_NE(reports.find("Condition \"p_plural_xlated_texts.is_empty()\" is true. | Parameter vector p_plural_xlated_texts passed in is empty."), std::string::npos) << reports;
	EXPECT_EQ(tr->get_message_count(), 0);
}

TEST_F(TranslationTest, OverrideRulesDecideTheFormsWhateverTheLocale) {
	tr->add_plural_message("day", { "den", "dny", "dní" });
	tr->set_plural_rules_override("nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;");
	EXPECT_EQ(tr->get_plural_form_count(), 3);
	EXPECT_EQ(tr->get_plural_message("day", "days", 1), StringName("den"));
	EXPECT_EQ(tr->get_plural_message("day", "days", 3), StringName("dny"));
	EXPECT_EQ(tr->get_plural_message("day", "days", 5), StringName("dní"));

	// Changing the locale keeps rules that came from an override.
	tr->set_locale("ja");
	EXPECT_EQ(tr->get_plural_form_count(), 3);
}

TEST_F(TranslationTest, LocaleRulesFollowTheLocaleUntilOverridden) {
	const String japanese_rules = server->get_plural_rules("ja");
	if (japanese_rules.is_empty()) {
		GTEST_SKIP() << "the server has no plural rules for ja";
	}
	EXPECT_EQ(tr->get_plural_form_count(), 2);
	tr->set_locale("ja");
	// Without an override, the locale change drops the cached rules.
	EXPECT_EQ(tr->get_plural_form_count(), 1);
	tr->set_plural_rules_override("nplurals=4; plural=n%4;");
	EXPECT_EQ(tr->get_plural_form_count(), 4);
	tr->set_plural_rules_override("");
	EXPECT_EQ(tr->get_plural_form_count(), 1);
}

TEST_F(TranslationTest, BrokenOverrideFallsBackAfterItsReport) {
	tr->set_plural_rules_override("nplurals=zero; plural=0;");
	int32_t count = 0;
	const std::string reports = capture_reports([&] { count = tr->get_plural_form_count(); });
	EXPECT_EQ(count, 2);
	EXPECT_NE(reports.find("`nplurals` should be an integer."), std::string::npos) << reports;
	// The fallback is cached: no second report.
	EXPECT_EQ(capture_reports([&] { tr->get_plural_form_count(); }), "");
}

TEST_F(TranslationTest, SetLocaleStoresTheStandardForm) {
	const char *inputs[] = { "en-US", "EN_us", "fr", "zh-Hant-TW", "" };
	for (const char *input : inputs) {
		tr->set_locale(input);
		EXPECT_EQ(tr->get_locale(), server->standardize_locale(input, false)) << input;
	}
	tr->set_locale("en-US");
	EXPECT_EQ(tr->get_locale(), "en_US");
}

TEST_F(TranslationTest, SuspiciousKeysWarnButAreStored) {
	struct WarningCase {
		String context;
		String source;
		std::vector<std::string> warnings;
	};
	const WarningCase cases[] = {
		{ "", "", { "Both context and the untranslated string are empty. This may cause issues with the translation system and external tools." } },
		{ String("a") + EOT + String("b"), "src", { "Found EOT character (0x04) within context 'a" "\x04" "b'. This may cause issues with the translation system and external tools." } },
		{ "", String("s") + EOT, { "Found EOT character (0x04) within untranslated string 's" "\x04" "'. This may cause issues with the translation system and external tools." } },
		{ String() + EOT, String() + EOT, { "within context", "within untranslated string" } },
		{ "ctx", "fine", {} },
	};
	for (const WarningCase &c : cases) {
		Ref<Translation> t;
		t.instantiate();
		const std::string reports = capture_reports([&] { t->add_message(StringName(c.source), "x", StringName(c.context)); });
		for (const std::string &warning : c.warnings) {
			EXPECT_NE(reports.find(warning), std::string::npos) << reports;
		}
		if (c.warnings.empty()) {
			EXPECT_EQ(reports, "");
		} else {
			EXPECT_NE(reports.find("WARNING"), std::string::npos) << reports;
		}
		EXPECT_EQ(t->get_message(StringName(c.source), StringName(c.context)), StringName("x"));
	}
}

TEST_F(TranslationTest, SavedFormUsesContextSourceKeysAndFormArrays) {
	tr->add_message("Hello", "Bonjour");
	tr->add_plural_message("apple", { "pomme", "pommes" }, "fruit");
	const Dictionary messages = saved();
	ASSERT_EQ(messages.size(), 2);
	EXPECT_EQ(Variant(messages.get_key_at_position(0)), Variant(array_of({ StringName(), StringName("Hello") })));
	EXPECT_EQ(Variant(messages.get_value_at_position(0)), Variant(array_of({ StringName("Bonjour") })));
	EXPECT_EQ(Variant(messages.get_key_at_position(1)), Variant(array_of({ StringName("fruit"), StringName("apple") })));
	EXPECT_EQ(Variant(messages.get_value_at_position(1)), Variant(array_of({ StringName("pomme"), StringName("pommes") })));

	// Loading what was saved gives the same translation back.
	Ref<Translation> copy;
	copy.instantiate();
	copy->set("messages", messages);
	EXPECT_EQ(copy->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(copy->get_plural_message("apple", "apples", 2, "fruit"), StringName("pommes"));
	EXPECT_EQ(Variant(Dictionary(copy->get("messages"))), Variant(messages));
}

TEST_F(TranslationTest, LoadingAcceptsBothKeyFormsAndSkipsBadEntries) {
	tr->add_message("stale", "gone");
	Dictionary messages;
	messages["plain"] = "simple";
	messages[StringName("named")] = StringName("nom");
	messages[array_of({ "ctx", "three", "ignored" })] = array_of({ "trois" });
	messages[array_of({ "", "packed" })] = PackedStringArray{ "p1", "p2" };
	messages["number"] = 42;
	messages[array_of({ "c", "empty" })] = Array();
	messages[array_of({ "short" })] = array_of({ "x" });
	messages[7] = "seven";

	const std::string reports = capture_reports([&] { load(messages); });
	EXPECT_NE(reports.find("No translated strings for untranslated string 'empty' with context 'c'."), std::string::npos) << reports;
	EXPECT_NE(reports.find("Invalid key type in messages dictionary: int."), std::string::npos) << reports;

	EXPECT_EQ(tr->get_message("stale"), StringName()) << "loading replaces every message";
	EXPECT_EQ(tr->get_message("plain"), StringName("simple"));
	EXPECT_EQ(tr->get_message("named"), StringName("nom"));
	EXPECT_EQ(tr->get_message("three", "ctx"), StringName("trois"));
	EXPECT_EQ(tr->get_plural_message("packed", "", 5), StringName("p2"));
	// A value that is not text stores the empty name.
	EXPECT_EQ(tr->get_message("number"), StringName());
	EXPECT_EQ(tr->get_message_count(), 5);
	EXPECT_EQ(message_list(), (std::vector<std::string>{ "plain", "named", utf8_of(String("ctx") + EOT + String("three")), "packed", "number" }));
}

TEST_F(TranslationTest, PropertiesAreRegisteredInOrder) {
	List<PropertyInfo> properties;
	tr->get_property_list(&properties);
	std::vector<const PropertyInfo *> mine;
	for (const PropertyInfo &info : properties) {
		if (info.name == "messages" || info.name == "locale" || info.name == "plural_rules_override") {
			mine.push_back(&info);
		}
	}
	ASSERT_EQ(mine.size(), 3u);
	EXPECT_EQ(mine[0]->name, "messages");
	EXPECT_EQ(mine[0]->type, Variant::DICTIONARY);
	EXPECT_EQ(mine[0]->usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(mine[1]->name, "locale");
	EXPECT_EQ(mine[1]->hint, PROPERTY_HINT_LOCALE_ID);
	EXPECT_EQ(mine[1]->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(mine[2]->name, "plural_rules_override");
	EXPECT_EQ(mine[2]->type, Variant::STRING);

	tr->set("locale", "fr-FR");
	EXPECT_EQ(tr->get_locale(), server->standardize_locale("fr-FR"));
	tr->set("plural_rules_override", "nplurals=1; plural=0;");
	EXPECT_EQ(tr->get_plural_form_count(), 1);
}

TEST_F(TranslationTest, ScriptInterfaceCallsReachTheMessages) {
	tr->call("add_message", "Yes", "Oui");
	tr->call("add_plural_message", "egg", PackedStringArray{ "oeuf", "oeufs" });
	EXPECT_EQ(StringName(tr->call("get_message", "Yes")), StringName("Oui"));
	EXPECT_EQ(StringName(tr->call("get_plural_message", "egg", "eggs", 2)), StringName("oeufs"));
	EXPECT_EQ(int64_t(tr->call("get_message_count")), 2);
	tr->call("erase_message", "Yes");
	EXPECT_EQ(int64_t(tr->call("get_message_count")), 1);
}

TEST_F(TranslationTest, ScriptOverridesAnswerBeforeTheStoredMessages) {
	tr->add_message("a", "stored");
	tr->add_plural_message("p", { "one", "many" });
	LookupScriptInstance *script = memnew(LookupScriptInstance);
	script->owner = tr.ptr();
	script->message_answer = "scripted";
	tr->set_script_instance(script);

	EXPECT_EQ(tr->get_message("a", "ctx"), StringName("scripted"));
	EXPECT_EQ(script->calls, (std::vector<std::string>{ "a|ctx" }));
	script->message_answer = StringName("named");
	EXPECT_EQ(tr->get_message("zzz"), StringName("named"));
	// An answer that is not text counts as no translation.
	script->message_answer = 42;
	EXPECT_EQ(tr->get_message("a"), StringName());

	// The plural override receives a negative count unchecked.
	std::string reports = capture_reports([&] { EXPECT_EQ(tr->get_plural_message("p", "ps", -4, "c"), StringName("p/ps/-4/c")); });
	EXPECT_EQ(reports, "");

	// A script without the plural method leaves the stored forms to answer.
	script->answers_plural = false;
	EXPECT_EQ(tr->get_plural_message("p", "ps", 3), StringName("many"));
	reports = capture_reports([&] { EXPECT_EQ(tr->get_plural_message("p", "ps", -4), StringName()); });
	EXPECT_NE(reports.find("p_n < 0"), std::string::npos) << reports;
}

TEST_F(TranslationTest, OverridableLookupsAreRegistered) {
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("Translation", &virtuals, true);
	std::vector<std::string> names;
	const MethodInfo *plural = nullptr;
	for (const MethodInfo &info : virtuals) {
		names.push_back(utf8_of(info.name));
		if (info.name == "_get_plural_message") {
			plural = &info;
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "_get_plural_message", "_get_message" }));
	ASSERT_NE(plural, nullptr);
	ASSERT_EQ(plural->arguments.size(), 4);
	EXPECT_EQ(plural->arguments[0].name, "src_message");
	EXPECT_EQ(plural->arguments[2].name, "n");
	EXPECT_EQ(plural->arguments[2].type, Variant::INT);
	EXPECT_EQ(plural->return_value.type, Variant::STRING_NAME);
	EXPECT_TRUE(plural->flags & METHOD_FLAG_CONST);
}

} // namespace
