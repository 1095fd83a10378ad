// The translation server: the current locale and its change notification,
// the named domains, forwarding to the main domain, start-up from the
// project settings, pseudolocalization settings, the tool locale, loading
// the project's translations, and the script interface.

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

#include "test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int TRANSLATION_CHANGED = MainLoop::NOTIFICATION_TRANSLATION_CHANGED;

} // namespace

class TranslationServerCoreTest : public TranslationServerTest {
protected:
	RecordingMainLoop *main_loop = nullptr;

	void SetUp() override {
		TranslationServerTest::SetUp();
		main_loop = memnew(RecordingMainLoop);
		// Only what the server sends counts, not the loop's own construction.
		main_loop->notifications.clear();
		os->main_loop = main_loop;
	}
	void TearDown() override {
		os->main_loop = nullptr;
		memdelete(main_loop);
		TranslationServerTest::TearDown();
	}
};

TEST_F(TranslationServerCoreTest, NewServerState) {
	EXPECT_EQ(TranslationServer::get_singleton(), server);
	EXPECT_EQ(utf8_of(server->get_locale()), "en");
	EXPECT_TRUE(server->get_fallback_locale().is_empty());
	for (const char *name : { "", "zorvo.editor", "zorvo.properties", "zorvo.documentation" }) {
		EXPECT_TRUE(server->has_domain(name)) << name;
	}
	EXPECT_FALSE(server->has_domain("zorvo.other"));

	// The named members are the domains the map holds; all four differ.
	EXPECT_EQ(server->get_or_add_domain("zorvo.editor"), server->get_editor_domain());
	EXPECT_EQ(server->get_or_add_domain("zorvo.properties"), server->get_property_domain());
	EXPECT_EQ(server->get_or_add_domain("zorvo.documentation"), server->get_documentation_domain());
	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	ASSERT_TRUE(main_domain.is_valid());
	EXPECT_NE(main_domain, server->get_editor_domain());
	EXPECT_NE(server->get_editor_domain(), server->get_property_domain());
	EXPECT_NE(server->get_property_domain(), server->get_documentation_domain());
	EXPECT_FALSE(server->is_pseudolocalization_enabled());

	server->set_fallback_locale("de");
	EXPECT_EQ(utf8_of(server->get_fallback_locale()), "de");
}

TEST_F(TranslationServerCoreTest, SetLocaleStandardizesAndNotifiesOnChange) {
	server->set_locale("en-US");
	EXPECT_EQ(utf8_of(server->get_locale()), "en_US");
	EXPECT_EQ(main_loop->notifications, std::vector<int>({ TRANSLATION_CHANGED }));

	// The same locale, written either way, changes nothing.
	server->set_locale("en_US");
	server->set_locale("en-US");
	EXPECT_EQ(main_loop->notifications.size(), 1u);

	// Stored without defaults.
	server->set_locale("zh");
	EXPECT_EQ(utf8_of(server->get_locale()), "zh");
	EXPECT_EQ(main_loop->notifications.size(), 2u);

	// Without a running main loop the change is still stored.
	os->main_loop = nullptr;
	server->set_locale("fr");
	EXPECT_EQ(utf8_of(server->get_locale()), "fr");
	os->main_loop = main_loop;
	EXPECT_EQ(main_loop->notifications.size(), 2u);
}

TEST_F(TranslationServerCoreTest, SetLocaleRefusesEmptyText) {
	server->set_locale("en_US");
	main_loop->notifications.clear();
	const std::vector<Report> reports = collect_reports([&]() { server->set_locale(""); });
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].file, "core/string/translation_server.cpp");
	EXPECT_EQ(reports[0].condition, "Condition \"p_locale.is_empty()\" is true.");
	EXPECT_EQ(reports[0].message, "Locale cannot be an empty string.");
	EXPECT_EQ(utf8_of(server->get_locale()), "en_US");
	EXPECT_TRUE(main_loop->notifications.empty());
}

TEST_F(TranslationServerCoreTest, DomainsAddRemoveAndKeepMembers) {
	const Ref<TranslationDomain> added = server->get_or_add_domain("game.ui");
	ASSERT_TRUE(added.is_valid());
	EXPECT_TRUE(server->has_domain("game.ui"));
	EXPECT_EQ(server->get_or_add_domain("game.ui"), added);

	std::vector<Report> reports = collect_reports([&]() {
		server->remove_domain("game.ui");
		server->remove_domain("never.added");
	});
	EXPECT_TRUE(reports.empty());
	EXPECT_FALSE(server->has_domain("game.ui"));
	// A domain asked for again after removal is a new one.
	const Ref<TranslationDomain> again = server->get_or_add_domain("game.ui");
	EXPECT_NE(again, added);

	// Removing a named domain of the server only drops the map's reference.
	const Ref<TranslationDomain> editor = server->get_editor_domain();
	server->remove_domain("zorvo.editor");
	EXPECT_FALSE(server->has_domain("zorvo.editor"));
	EXPECT_EQ(server->get_editor_domain(), editor);
	EXPECT_NE(server->get_or_add_domain("zorvo.editor"), editor);

	// The main domain cannot be removed.
	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	reports = collect_reports([&]() { server->remove_domain(StringName()); });
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].file, "core/string/translation_server.cpp");
	EXPECT_EQ(reports[0].condition, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(reports[0].message, "Cannot remove main translation domain.");
	EXPECT_TRUE(server->has_domain(StringName()));
	EXPECT_EQ(server->get_or_add_domain(StringName()), main_domain);
}

TEST_F(TranslationServerCoreTest, TranslationCallsGoToTheMainDomain) {
	const Ref<Translation> french = make_translation("fr", { { "Hello", "Bonjour" } });
	const Ref<Translation> german = make_translation("de", { { "Hello", "Hallo" } });
	const Ref<Translation> french_canada = make_translation("fr_CA");
	server->add_translation(french);
	server->add_translation(german);
	server->add_translation(french_canada);

	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	EXPECT_TRUE(main_domain->has_translation(french));
	EXPECT_FALSE(server->get_editor_domain()->has_translation(french));
	EXPECT_TRUE(server->has_translation(german));
	EXPECT_EQ(server->get_translations().size(), 3);
	EXPECT_EQ(server->find_translations("fr", false).size(), 2);
	EXPECT_EQ(server->find_translations("fr", true).size(), 1);
	EXPECT_TRUE(server->has_translation_for_locale("fr_FR", false));
	EXPECT_FALSE(server->has_translation_for_locale("fr_FR", true));
	const PackedStringArray locales = server->get_loaded_locales();
	ASSERT_EQ(locales.size(), 3);
	EXPECT_EQ(utf8_of(locales[0]), "fr");
	EXPECT_EQ(utf8_of(locales[1]), "de");
	EXPECT_EQ(utf8_of(locales[2]), "fr_CA");

	server->set_locale("de_AT");
	EXPECT_EQ(utf8_of(String(server->translate("Hello"))), "Hallo");
	EXPECT_EQ(server->get_translation_object("de_AT"), german);
	server->set_locale("fr");
	EXPECT_EQ(utf8_of(String(server->translate("Hello"))), "Bonjour");
	EXPECT_EQ(utf8_of(String(server->translate_plural("file", "files", 3))), "files");

	server->set_pseudolocalization_enabled(true);
	EXPECT_TRUE(main_domain->is_pseudolocalization_enabled());
	EXPECT_EQ(utf8_of(String(server->translate("Bye"))), utf8_of(String(main_domain->pseudolocalize("Bye"))));
	EXPECT_EQ(server->pseudolocalize("Bye"), main_domain->pseudolocalize("Bye"));
	server->set_pseudolocalization_enabled(false);

	server->remove_translation(german);
	EXPECT_FALSE(server->has_translation(german));
	server->clear();
	EXPECT_EQ(main_domain->get_translations().size(), 0);
}

TEST_F(TranslationServerCoreTest, PseudolocalizationSwitchAlwaysNotifies) {
	server->set_pseudolocalization_enabled(false);
	server->set_pseudolocalization_enabled(true);
	server->set_pseudolocalization_enabled(true);
	EXPECT_EQ(main_loop->notifications, std::vector<int>({ TRANSLATION_CHANGED, TRANSLATION_CHANGED, TRANSLATION_CHANGED }));
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
}

TEST_F(TranslationServerCoreTest, SetupReadsTheProjectSettings) {
	os->locale = "de_DE";
	settings->set_setting("internationalization/locale/test", " fr ");
	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings->set_setting("internationalization/pseudolocalization/prefix", 7);
	settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 1);
	server->setup();

	// The test locale wins over the system's.
	EXPECT_EQ(utf8_of(server->get_locale()), "fr");
	EXPECT_EQ(utf8_of(server->get_fallback_locale()), "en");
	EXPECT_EQ(utf8_of(String(settings->get_setting("internationalization/locale/fallback"))), "en");

	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	EXPECT_TRUE(main_domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(main_domain->is_pseudolocalization_accents_enabled());
	EXPECT_FALSE(main_domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(main_domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_FALSE(main_domain->is_pseudolocalization_override_enabled());
	EXPECT_TRUE(main_domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(main_domain->get_pseudolocalization_expansion_ratio(), 1.0f);
	// Non-text values are taken in their text form.
	EXPECT_EQ(utf8_of(main_domain->get_pseudolocalization_prefix()), "7");
	EXPECT_EQ(utf8_of(main_domain->get_pseudolocalization_suffix()), "]");

	// Every setting read is defined with its default.
	for (const char *key : { "internationalization/pseudolocalization/replace_with_accents", "internationalization/pseudolocalization/double_vowels", "internationalization/pseudolocalization/fake_bidi", "internationalization/pseudolocalization/override", "internationalization/pseudolocalization/suffix", "internationalization/pseudolocalization/skip_placeholders" }) {
		EXPECT_TRUE(settings->has_setting(key)) << key;
	}

	// Both locale settings get the locale editor in the settings dialog.
	for (const char *key : { "internationalization/locale/test", "internationalization/locale/fallback" }) {
		const PropertyInfo *info = settings->get_custom_property_info().getptr(key);
		ASSERT_NE(info, nullptr) << key;
		EXPECT_EQ(info->type, Variant::STRING);
		EXPECT_EQ(info->hint, PROPERTY_HINT_LOCALE_ID);
		EXPECT_EQ(int(PROPERTY_HINT_LOCALE_ID), 32);
		EXPECT_TRUE(info->hint_string.is_empty());
		EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	}
}

TEST_F(TranslationServerCoreTest, SetupFallsBackToTheSystemLocale) {
	os->locale = "pt-BR";
	settings->set_setting("internationalization/locale/test", "   ");
	settings->set_setting("internationalization/locale/fallback", "es-MX");
	server->setup();
	EXPECT_EQ(utf8_of(server->get_locale()), "pt_BR");
	// The fallback is kept as written.
	EXPECT_EQ(utf8_of(server->get_fallback_locale()), "es-MX");
}

TEST_F(TranslationServerCoreTest, ReloadPseudolocalizationKeepsTheEnabledFlag) {
	server->setup();
	main_loop->notifications.clear();
	const Ref<TranslationDomain> main_domain = server->get_or_add_domain(StringName());
	ASSERT_FALSE(main_domain->is_pseudolocalization_enabled());

	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings->set_setting("internationalization/pseudolocalization/double_vowels", true);
	settings->set_setting("internationalization/pseudolocalization/replace_with_accents", false);
	settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 0.25);
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	settings->set_setting("internationalization/pseudolocalization/suffix", ">>");
	server->reload_pseudolocalization();

	EXPECT_FALSE(main_domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(main_domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(main_domain->is_pseudolocalization_accents_enabled());
	EXPECT_EQ(main_domain->get_pseudolocalization_expansion_ratio(), 0.25f);
	EXPECT_EQ(utf8_of(main_domain->get_pseudolocalization_prefix()), "<<");
	EXPECT_EQ(utf8_of(main_domain->get_pseudolocalization_suffix()), ">>");
	EXPECT_EQ(main_loop->notifications, std::vector<int>({ TRANSLATION_CHANGED }));
}

TEST_F(TranslationServerCoreTest, ToolLocaleOutsideTheEditor) {
	// Nothing loaded: the fallback, empty before setup.
	EXPECT_TRUE(server->get_tool_locale().is_empty());
	server->set_fallback_locale("en");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en");

	server->add_translation(make_translation("es"));
	server->add_translation(make_translation("es_MX"));
	server->set_locale("es_MX");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "es_MX");
	// The best partial match.
	server->set_locale("es_AR");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "es");
	server->set_locale("de");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en");

	// Equal scores: the last translation visited wins.
	server->clear();
	server->add_translation(make_translation("en_US"));
	server->add_translation(make_translation("en_GB"));
	server->set_locale("en");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en_GB");
	// An equal record under a different spelling answers with the current locale.
	server->add_translation(make_translation("en-AU"));
	server->set_locale("en_AU");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en_AU");
}

TEST_F(TranslationServerCoreTest, ToolLocaleInTheEditorAsksTheEditorDomain) {
	engine->set_editor_hint(true);
	server->add_translation(make_translation("fr"));
	server->set_locale("fr");
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en");

	server->get_editor_domain()->add_translation(make_translation("fr_CA"));
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "en");
	server->get_editor_domain()->add_translation(make_translation("fr"));
	EXPECT_EQ(utf8_of(server->get_tool_locale()), "fr");
	engine->set_editor_hint(false);
}

TEST_F(TranslationServerCoreTest, LoadProjectTranslationsKeepsOnlyTranslations) {
	const Ref<Translation> french = make_translation("fr");
	french->set_path("res://trsrv_fr.translation");
	const Ref<Translation> german = make_translation("de");
	german->set_path("res://trsrv_de.translation");
	Ref<Resource> other;
	other.instantiate();
	other->set_path("res://trsrv_other.res");

	const Ref<TranslationDomain> domain = server->get_or_add_domain("game");
	const Ref<Translation> stale = make_translation("it");
	domain->add_translation(stale);

	// Without the setting the domain is only emptied.
	server->load_project_translations(domain);
	EXPECT_EQ(domain->get_translations().size(), 0);

	PackedStringArray paths;
	paths.push_back("res://trsrv_de.translation");
	paths.push_back("res://trsrv_other.res");
	paths.push_back("res://trsrv_missing.translation");
	paths.push_back("res://trsrv_fr.translation");
	settings->set_setting("internationalization/locale/translations", paths);
	domain->add_translation(stale);
	const std::vector<Report> reports = collect_reports([&]() { server->load_project_translations(domain); });
	for (const Report &report : reports) {
		EXPECT_NE(report.file, "core/string/translation_server.cpp") << report.message;
	}
	const TypedArray<Translation> loaded = domain->get_translations();
	ASSERT_EQ(loaded.size(), 2);
	EXPECT_EQ(Ref<Translation>(loaded[0]), german);
	EXPECT_EQ(Ref<Translation>(loaded[1]), french);
	EXPECT_FALSE(server->has_translation(french));
}

TEST_F(TranslationServerCoreTest, ScriptInterface) {
	const StringName class_name = TranslationServer::get_class_static();
	struct Case {
		const char *method;
		int arguments;
	};
	const Case methods[] = {
		{ "set_locale", 1 },
		{ "get_locale", 0 },
		{ "get_tool_locale", 0 },
		{ "compare_locales", 2 },
		{ "standardize_locale", 2 },
		{ "get_all_languages", 0 },
		{ "get_language_name", 1 },
		{ "get_all_scripts", 0 },
		{ "get_script_name", 1 },
		{ "get_all_countries", 0 },
		{ "get_country_name", 1 },
		{ "get_locale_name", 1 },
		{ "get_plural_rules", 1 },
		{ "translate", 2 },
		{ "translate_plural", 4 },
		{ "add_translation", 1 },
		{ "remove_translation", 1 },
		{ "get_translation_object", 1 },
		{ "get_translations", 0 },
		{ "find_translations", 2 },
		{ "has_translation_for_locale", 2 },
		{ "has_translation", 1 },
		{ "has_domain", 1 },
		{ "get_or_add_domain", 1 },
		{ "remove_domain", 1 },
		{ "clear", 0 },
		{ "get_loaded_locales", 0 },
		{ "format_number", 2 },
		{ "get_percent_sign", 1 },
		{ "parse_number", 2 },
		{ "is_pseudolocalization_enabled", 0 },
		{ "set_pseudolocalization_enabled", 1 },
		{ "reload_pseudolocalization", 0 },
		{ "pseudolocalize", 1 },
	};
	for (const Case &c : methods) {
		MethodBind *bind = ClassDB::get_method(class_name, c.method);
		ASSERT_NE(bind, nullptr) << c.method;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.method;
	}
	// Engine-only operations are not offered to scripts.
	for (const char *hidden : { "setup", "load_project_translations", "is_script_suitable_for_locale", "get_fallback_locale" }) {
		EXPECT_EQ(ClassDB::get_method(class_name, hidden), nullptr) << hidden;
	}

	// Calls by name, with the registered defaults.
	Callable::CallError error;
	const Variant locale = "en-US";
	const Variant *one[] = { &locale };
	EXPECT_EQ(utf8_of(String(server->callp("standardize_locale", one, 1, error))), "en_US");
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	const Variant zh = "zh";
	const Variant yes = true;
	const Variant *two[] = { &zh, &yes };
	EXPECT_EQ(utf8_of(String(server->callp("standardize_locale", two, 2, error))), "zh_Hans_CN");

	// The one-argument form kept for older scripts standardizes without defaults.
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes(class_name, "standardize_locale");
	ASSERT_EQ(hashes.size(), 1);
	MethodBind *old_form = ClassDB::find_method_by_hash(class_name, "standardize_locale", hashes[0]);
	ASSERT_NE(old_form, nullptr);
	EXPECT_EQ(old_form->get_argument_count(), 1);
	const Variant *zh_only[] = { &zh };
	EXPECT_EQ(utf8_of(String(old_form->call(server, zh_only, 1, error))), "zh");
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	// The property drives the main domain's flag.
	server->set("pseudolocalization_enabled", true);
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
	EXPECT_TRUE(server->get("pseudolocalization_enabled").booleanize());
	server->set("pseudolocalization_enabled", false);
	EXPECT_FALSE(server->is_pseudolocalization_enabled());
}
