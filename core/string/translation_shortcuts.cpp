#include "core/string/translation_shortcuts.h"

#include "core/string/string_name.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

namespace {

String english_plural(const String &p_text, const String &p_text_plural, int32_t p_n) {
	return p_n == 1 ? p_text : p_text_plural;
}

// Class reference text is looked up without its indentation and surrounding blanks.
String clean_doc_text(const String &p_text) {
	return p_text.dedent().strip_edges();
}

String fill_docs_url(const String &p_text) {
	return p_text.replace("$DOCS_URL", ZORVO_DOCS_URL);
}

} // namespace

String translate_editor_text(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return p_text;
	}
	return server->get_editor_domain()->translate(p_text, p_context);
}

String translate_editor_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return english_plural(p_text, p_text_plural, p_n);
	}
	return server->get_editor_domain()->translate_plural(p_text, p_text_plural, p_n, p_context);
}

String translate_runtime_text(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return p_text;
	}
	// The editor's catalogue first; where it has nothing, the project's translations answer.
	const String editor_text = server->get_editor_domain()->translate(p_text, p_context);
	if (!editor_text.is_empty() && editor_text != p_text) {
		return editor_text;
	}
	return server->translate(p_text, p_context);
}

String translate_runtime_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return english_plural(p_text, p_text_plural, p_n);
	}
	const String editor_text = server->get_editor_domain()->translate_plural(p_text, p_text_plural, p_n, p_context);
	if (!editor_text.is_empty() && editor_text != p_text && editor_text != p_text_plural) {
		return editor_text;
	}
	return server->translate_plural(p_text, p_text_plural, p_n, p_context);
}

String translate_doc_text(const String &p_text, const String &p_context) {
	const String text = clean_doc_text(p_text);
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return fill_docs_url(text);
	}
	return fill_docs_url(server->get_documentation_domain()->translate(text, p_context));
}

String translate_doc_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context) {
	const String text = clean_doc_text(p_text);
	const String text_plural = clean_doc_text(p_text_plural);
	TranslationServer *server = TranslationServer::get_singleton();
	if (server == nullptr) {
		return fill_docs_url(english_plural(text, text_plural, p_n));
	}
	return fill_docs_url(server->get_documentation_domain()->translate_plural(text, text_plural, p_n, p_context));
}
