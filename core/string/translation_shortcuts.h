#pragma once

// One-call translation of the engine's own user-visible texts. The editor
// family asks the editor domain; the runtime family asks the editor domain
// and then the project's main domain; the documentation family asks the
// documentation domain for cleaned class reference text and fills in the
// documentation address. Before the translation server exists they answer
// with the untranslated text (plural forms by the English rule).

#include "core/config/engine_build_info.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <cstdint>

// The online documentation of this engine version; a build setting.
#ifndef ZORVO_DOCS_URL
#define ZORVO_DOCS_URL "https://docs.zorvoengine.org/en/" _MKSTR(ZORVO_VERSION_MAJOR) "." _MKSTR(ZORVO_VERSION_MINOR)
#endif

String translate_editor_text(const String &p_text, const String &p_context = String());
String translate_editor_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context = String());

String translate_runtime_text(const String &p_text, const String &p_context = String());
String translate_runtime_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context = String());

String translate_doc_text(const String &p_text, const String &p_context = String());
String translate_doc_text_plural(const String &p_text, const String &p_text_plural, int32_t p_n, const String &p_context = String());
