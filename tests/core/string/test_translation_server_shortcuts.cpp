// The one-call translations of the engine's own texts: which domains they
// ask, what they fall back to, and how documentation text is cleaned.

#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/string/translation_shortcuts.h"

#include "test_translation_server_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string DOCS_URL = ZORVO_DOCS_URL;

Ref<Translation> plural_translation(const String &p_locale, const char *p_source, const char *p_singular, const char *p_plural) {
	Ref<Translation> translation;
	translation.instantiate();
	translation->set_locale(p_locale);
	Vector<String> forms;
	forms.push_back(p_singular);
	forms.push_back(p_plural);
	translation->add_plural_message(p_source, forms);
	return translation;
}

} // namespace

class TranslationShortcutsWithoutServerTest : public ObjectModelTest {};

TEST_F(TranslationShortcutsWithoutServerTest, AnswerUntranslated) {
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	EXPECT_EQ(utf8_of(translate_editor_text("Open", "")), "Open");
	EXPECT_EQ(utf8_of(translate_runtime_text("Open", "menu")), "Open");
	struct Case {
		int32_t n;
		const char *expected;
	};
	const Case cases[] = { { 0, "files" }, { 1, "file" }, { 2, "files" }, { -1, "files" } };
	for (const Case &c : cases) {
		EXPECT_EQ(utf8_of(translate_editor_text_plural("file", "files", c.n, "")), c.expected) << c.n;
		EXPECT_EQ(utf8_of(translate_runtime_text_plural("file", "files", c.n, "")), c.expected) << c.n;
	}

	// Documentation text is still cleaned and its address filled in.
	EXPECT_EQ(utf8_of(translate_doc_text("\n\t\tSee $DOCS_URL/a.\n\t\tAnd $DOCS_URL.\n\t", "")), "See " + DOCS_URL + "/a.\nAnd " + DOCS_URL + ".");
	EXPECT_EQ(utf8_of(translate_doc_text_plural("\t one $DOCS_URL", "\t many ", 1, "")), "one " + DOCS_URL);
	EXPECT_EQ(utf8_of(translate_doc_text_plural("\t one ", "\t many ", 4, "")), "many");
	// The placeholder is matched exactly.
	EXPECT_EQ(utf8_of(translate_doc_text("$docs_url", "")), "$docs_url");
}

TEST(TranslationShortcutsDocsUrl, IsTheVersionedEnglishDocumentation) {
	const std::string suffix = "/en/" + std::to_string(ZORVO_VERSION_MAJOR) + "." + std::to_string(ZORVO_VERSION_MINOR);
	ASSERT_GE(DOCS_URL.size(), suffix.size());
	EXPECT_EQ(DOCS_URL.substr(DOCS_URL.size() - suffix.size()), suffix);
	EXPECT_EQ(DOCS_URL.rfind("https://", 0), 0u);
}

class TranslationShortcutsTest : public TranslationServerTest {};

TEST_F(TranslationShortcutsTest, EditorTextAsksOnlyTheEditorDomain) {
	server->set_locale("de");
	server->get_editor_domain()->add_translation(make_translation("de", { { "Open", "Öffnen" } }));
	server->add_translation(make_translation("de", { { "Close", "Schließen" } }));

	EXPECT_EQ(translate_editor_text("Open", ""), String::from_utf8("Öffnen"));
	// The project's translations are not asked.
	EXPECT_EQ(utf8_of(translate_editor_text("Close", "")), "Close");

	server->get_editor_domain()->add_translation(plural_translation("de", "file", "Datei", "Dateien"));
	EXPECT_EQ(utf8_of(translate_editor_text_plural("file", "files", 1, "")), "Datei");
	EXPECT_EQ(utf8_of(translate_editor_text_plural("file", "files", 5, "")), "Dateien");
}

TEST_F(TranslationShortcutsTest, RuntimeTextPrefersTheEditorThenTheProject) {
	server->set_locale("fr");
	server->get_editor_domain()->add_translation(make_translation("fr", { { "Cancel", "Annuler" } }));
	server->add_translation(make_translation("fr", { { "Cancel", "Abandonner" }, { "Score", "Points" } }));

	EXPECT_EQ(utf8_of(translate_runtime_text("Cancel", "")), "Annuler");
	EXPECT_EQ(utf8_of(translate_runtime_text("Score", "")), "Points");
	EXPECT_EQ(utf8_of(translate_runtime_text("Unknown", "")), "Unknown");
}

TEST_F(TranslationShortcutsTest, RuntimePluralFallsBackWhenTheEditorAnswersUnchanged) {
	server->set_locale("fr");
	server->add_translation(plural_translation("fr", "life", "vie", "vies"));
	// The editor domain has no entry: its answer is the plural text itself.
	EXPECT_EQ(utf8_of(translate_runtime_text_plural("life", "lives", 3, "")), "vies");
	EXPECT_EQ(utf8_of(translate_runtime_text_plural("life", "lives", 1, "")), "vie");

	server->get_editor_domain()->add_translation(plural_translation("fr", "life", "existence", "existences"));
	EXPECT_EQ(utf8_of(translate_runtime_text_plural("life", "lives", 3, "")), "existences");
}

TEST_F(TranslationShortcutsTest, DocTextIsLookedUpCleaned) {
	server->set_locale("es");
	server->get_documentation_domain()->add_translation(make_translation("es", { { "Returns the size.\nSee $DOCS_URL.", "Devuelve el tamaño.\nVer $DOCS_URL." } }));
	// Only the documentation domain answers.
	server->add_translation(make_translation("es", { { "Node", "Nodo" } }));

	const String translated = translate_doc_text("\n\t\tReturns the size.\n\t\tSee $DOCS_URL.\n\t", "");
	EXPECT_EQ(translated, String::from_utf8(("Devuelve el tamaño.\nVer " + DOCS_URL + ".").c_str()));
	EXPECT_EQ(utf8_of(translate_doc_text("Node", "")), "Node");

	server->get_documentation_domain()->add_translation(plural_translation("es", "One item.", "Un elemento.", "Varios elementos."));
	EXPECT_EQ(utf8_of(translate_doc_text_plural("  One item.\n", "\tMany items.", 2, "")), "Varios elementos.");
	EXPECT_EQ(utf8_of(translate_doc_text_plural("Missing.", "\tStill missing.\n", 2, "")), "Still missing.");
}
