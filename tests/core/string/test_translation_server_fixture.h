#pragma once

// A translation server standing on the services it uses: a headless OS with
// a chosen locale and main loop, the engine singleton (for the editor hint),
// the project settings and the registered value types. Reports made while a
// test runs can be collected with their source file.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

#include "../object/object_test_fixture.h"
#include "../os/headless_test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

inline std::string utf8_of(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// Records the notifications the server sends to the running main loop.
class RecordingMainLoop : public MainLoop {
	ZVCLASS(RecordingMainLoop, MainLoop);

public:
	std::vector<int> notifications;

protected:
	void _notification(int p_what) { notifications.push_back(p_what); }
};

class TranslationServerTest : public ObjectModelTest {
protected:
	TestOS *os = nullptr;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	TranslationServer *server = nullptr;

	void SetUp() override {
		ObjectModelTest::SetUp();
		Variant::register_types();
		os = memnew(TestOS);
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
		server = memnew(TranslationServer);
	}
	void TearDown() override {
		memdelete(server);
		memdelete(settings);
		memdelete(engine);
		memdelete(os);
		ObjectModelTest::TearDown();
	}

	// Messages are given as UTF-8.
	static Ref<Translation> make_translation(const String &p_locale, const std::vector<std::pair<const char *, const char *>> &p_messages = {}) {
		Ref<Translation> translation;
		translation.instantiate();
		translation->set_locale(p_locale);
		for (const std::pair<const char *, const char *> &message : p_messages) {
			translation->add_message(String::from_utf8(message.first), String::from_utf8(message.second));
		}
		return translation;
	}

	struct Report {
		std::string file;
		std::string condition;
		std::string message;
	};

	// Every error report the action makes, with the file it names.
	static std::vector<Report> collect_reports(const std::function<void()> &p_action) {
		struct Collector {
			std::vector<Report> reports;
			static void record(void *p_userdata, const char *, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
				static_cast<Collector *>(p_userdata)->reports.push_back({ p_file, p_error, p_message });
			}
		} collector;
		ErrorHandlerList handler;
		handler.errfunc = &Collector::record;
		handler.userdata = &collector;
		const bool was_ready = os_printing_ready;
		os_printing_ready = true;
		add_error_handler(&handler);
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		p_action();
		testing::internal::GetCapturedStdout();
		testing::internal::GetCapturedStderr();
		remove_error_handler(&handler);
		os_printing_ready = was_ready;
		return collector.reports;
	}
};
