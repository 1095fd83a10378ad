#include "core/object/object.h"
#include "core/string/translation_domain.h"

#include "../string/test_translation_server_fixture.h"

#include <gtest/gtest.h>

namespace {

class ObjectTranslationTest : public TranslationServerTest {
protected:
	Object *object = nullptr;

	void SetUp() override {
		TranslationServerTest::SetUp();
		object = memnew(Object);
		server->set_locale("fr");
		Ref<Translation> main = make_translation("fr", { { "Open", "Ouvrir" } });
		Vector<String> forms;
		forms.push_back("un fichier");
		forms.push_back("des fichiers");
		main->add_plural_message("file", forms);
		server->add_translation(main);
		server->get_or_add_domain("tools")->add_translation(make_translation("fr", { { "Open", "Ouvrir (outils)" } }));
	}
	void TearDown() override {
		memdelete(object);
		TranslationServerTest::TearDown();
	}
};

TEST_F(ObjectTranslationTest, MessagesGoThroughTheObjectsDomain) {
	EXPECT_EQ(utf8_of(object->tr("Open")), "Ouvrir");
	EXPECT_EQ(utf8_of(object->tr_n("file", "files", 1)), "un fichier");
	EXPECT_EQ(utf8_of(object->tr_n("file", "files", 3)), "des fichiers");
	object->set_translation_domain("tools");
	EXPECT_EQ(utf8_of(object->tr("Open")), "Ouvrir (outils)");
	// A domain the server did not know yet is made, empty.
	object->set_translation_domain("fresh");
	EXPECT_EQ(utf8_of(object->tr("Open")), "Open");
	EXPECT_TRUE(server->has_domain("fresh"));
}

TEST_F(ObjectTranslationTest, WithoutTranslationMessagesComeBackAsGiven) {
	object->set_message_translation(false);
	EXPECT_EQ(utf8_of(object->tr("Open")), "Open");
	EXPECT_EQ(utf8_of(object->tr_n("file", "files", 1)), "file");
	EXPECT_EQ(utf8_of(object->tr_n("file", "files", 0)), "files");
	// The locale does not depend on the switch.
	EXPECT_EQ(utf8_of(object->get_effective_locale()), "fr");
}

TEST_F(ObjectTranslationTest, EffectiveLocaleFollowsTheDomainOverride) {
	EXPECT_EQ(utf8_of(object->get_effective_locale()), "fr");
	server->get_or_add_domain("tools")->set_locale_override("de");
	object->set_translation_domain("tools");
	EXPECT_EQ(utf8_of(object->get_effective_locale()), "de");
	// An unknown domain is not created by asking for the locale.
	object->set_translation_domain("unknown");
	EXPECT_EQ(utf8_of(object->get_effective_locale()), "fr");
	EXPECT_FALSE(server->has_domain("unknown"));
}

TEST_F(ObjectTranslationTest, NoServerMeansNoTranslationAndNoLocale) {
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(utf8_of(object->tr("Open")), "Open");
	EXPECT_EQ(utf8_of(object->tr_n("file", "files", 2)), "files");
	std::string locale = "unset";
	const std::vector<Report> reports = collect_reports([&]() { locale = utf8_of(object->get_effective_locale()); });
	EXPECT_EQ(locale, "");
	ASSERT_EQ(reports.size(), 1u);
	server = memnew(TranslationServer);
}

} // namespace
