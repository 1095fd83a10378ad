// The core's start-up and shutdown phases, run as the main routine runs them.
// They set up and tear down the process-wide tables (names, classes, value
// types), which happens once per process, so every run is made in a child
// process: a fresh run of the test that stops with the body's verdict.

#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/extension/zv_extension.h"
#include "core/extension/zv_extension_interface.h"
#include "core/extension/zv_extension_manager.h"
#include "core/io/ip.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/os/time.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/translation_server.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include "io/net_platform_fixture.h"
#include "os/headless_test_os.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the body in a fresh child process and prints the failures it met
// to the child's standard error, which the parent shows when the verdict is
// wrong. The child exits normally, so the leak checker of a sanitised build
// looks at it too.
template <typename F>
[[noreturn]] void run_as_child(F p_body) {
	testing::TestPartResultArray failures;
	{
		testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
		p_body();
	}
	for (int i = 0; i < failures.size(); i++) {
		const testing::TestPartResult &result = failures.GetTestPartResult(i);
		fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(), result.message());
	}
	fflush(stdout);
	fflush(stderr);
	std::exit(failures.size() == 0 ? 0 : 1);
}

#define EXPECT_IN_CHILD(m_body)                     \
	GTEST_FLAG_SET(death_test_style, "threadsafe"); \
	EXPECT_EXIT(run_as_child(m_body), testing::ExitedWithCode(0), "")

std::string u8(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

size_t count_of(const std::string &p_text, const std::string &p_what) {
	size_t count = 0;
	for (size_t at = p_text.find(p_what); at != std::string::npos; at = p_text.find(p_what, at + 1)) {
		count++;
	}
	return count;
}

// Records the benchmark marks the phases set, in order.
class MarkingOS : public TestOS {
public:
	std::vector<std::string> marks;

	void benchmark_begin_measure(const String &p_context, const String &p_what) override {
		marks.push_back("begin " + u8(p_context) + ":" + u8(p_what));
		TestOS::benchmark_begin_measure(p_context, p_what);
	}
	void benchmark_end_measure(const String &p_context, const String &p_what) override {
		marks.push_back("end " + u8(p_context) + ":" + u8(p_what));
		TestOS::benchmark_end_measure(p_context, p_what);
	}
};

enum ClassKind {
	PLAIN,
	ABSTRACT,
	// Made by a factory a module installs; none is installed here.
	CUSTOM,
};

struct ExpectedClass {
	const char *name;
	ClassKind kind;
};

// Every class the core exposes, in registration order.
const ExpectedClass CORE_CLASSES[] = {
	{ "Object", PLAIN },
	{ "RefCounted", PLAIN },
	{ "WeakRef", PLAIN },
	{ "Resource", PLAIN },
	{ "Time", PLAIN },
	{ "ResourceFormatLoader", PLAIN },
	{ "Script", ABSTRACT },
	{ "ScriptLanguage", ABSTRACT },
	{ "ScriptBacktrace", PLAIN },
	{ "MissingResource", PLAIN },
	{ "InputEvent", ABSTRACT },
	{ "InputEventAction", PLAIN },
	{ "InputEventMIDI", PLAIN },
	{ "StreamPeer", ABSTRACT },
	{ "StreamPeerSocket", ABSTRACT },
	{ "SocketServer", ABSTRACT },
	{ "StreamPeerExtension", PLAIN },
	{ "StreamPeerBuffer", PLAIN },
	{ "StreamPeerGZIP", PLAIN },
	{ "StreamPeerTCP", PLAIN },
	{ "TCPServer", PLAIN },
	{ "StreamPeerUDS", PLAIN },
	{ "UDSServer", PLAIN },
	{ "PacketPeer", ABSTRACT },
	{ "PacketPeerExtension", PLAIN },
	{ "PacketPeerStream", PLAIN },
	{ "PacketPeerUDP", PLAIN },
	{ "UDPServer", PLAIN },
	{ "WorkerThreadPool", ABSTRACT },
	{ "HashingContext", PLAIN },
	{ "AESContext", PLAIN },
	{ "X509Certificate", CUSTOM },
	{ "CryptoKey", CUSTOM },
	{ "TLSOptions", ABSTRACT },
	{ "HMACContext", CUSTOM },
	{ "Crypto", CUSTOM },
	{ "StreamPeerTLS", CUSTOM },
	{ "PacketPeerDTLS", CUSTOM },
	{ "MainLoop", PLAIN },
	{ "Translation", PLAIN },
	{ "TranslationDomain", PLAIN },
	{ "OptimizedTranslation", PLAIN },
	{ "TriangleMesh", PLAIN },
	{ "FileAccess", ABSTRACT },
	{ "DirAccess", ABSTRACT },
	{ "JSON", PLAIN },
	{ "ConfigFile", PLAIN },
	{ "AStar3D", PLAIN },
	{ "AStar2D", PLAIN },
	{ "AStarGrid2D", PLAIN },
	{ "EncodedObjectAsID", PLAIN },
	{ "RandomNumberGenerator", PLAIN },
	{ "ZVExtension", PLAIN },
	{ "ZorvoInstance", ABSTRACT },
	{ "ZVExtensionManager", ABSTRACT },
	{ "ResourceUID", ABSTRACT },
	{ "EngineProfiler", PLAIN },
	{ "IP", ABSTRACT },
	{ "TranslationServer", PLAIN },
	{ "Input", ABSTRACT },
	{ "Expression", PLAIN },
	{ "ProjectSettings", PLAIN },
};

void check_classes() {
	std::vector<std::string> expected;
	for (const ExpectedClass &c : CORE_CLASSES) {
		expected.push_back(c.name);
		ASSERT_TRUE(ClassDB::class_exists(c.name)) << c.name;
		EXPECT_TRUE(ClassDB::is_class_exposed(c.name)) << c.name;
		EXPECT_FALSE(ClassDB::is_virtual(c.name)) << c.name;
		EXPECT_EQ(ClassDB::is_abstract(c.name), c.kind == ABSTRACT) << c.name;
		if (c.kind == CUSTOM) {
			// The factory answers, with nothing while no module installed an
			// implementation (some say why on the error stream).
			EXPECT_TRUE(ClassDB::can_instantiate(c.name)) << c.name;
			EXPECT_EQ(ClassDB::instantiate(c.name), nullptr) << c.name;
		} else {
			EXPECT_EQ(ClassDB::can_instantiate(c.name), c.kind == PLAIN) << c.name;
		}
	}
	// Classes that only come in as parents or through objects made here
	// (the format loaders) stay unexposed.
	LocalVector<StringName> all;
	ClassDB::get_class_list(all);
	std::vector<std::string> exposed;
	for (const StringName &name : all) {
		if (ClassDB::is_class_exposed(name)) {
			exposed.push_back(u8(name));
		}
	}
	std::sort(expected.begin(), expected.end());
	std::sort(exposed.begin(), exposed.end());
	EXPECT_EQ(exposed, expected);
}

void check_native_structs() {
	struct NativeStructCase {
		const char *name;
		const char *code;
		uint64_t size;
	};
	const NativeStructCase cases[] = {
		{ "ObjectID", "uint64_t id = 0", 8 },
		{ "AudioFrame", "float left;float right", 8 },
		{ "ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40 },
	};
	for (const NativeStructCase &c : cases) {
		EXPECT_EQ(ClassDB::get_native_struct_size(c.name), c.size) << c.name;
		EXPECT_EQ(u8(ClassDB::get_native_struct_code(c.name)), c.code) << c.name;
	}
}

void check_settings(ProjectSettings *p_settings) {
	struct SettingCase {
		const char *key;
		Variant value;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		bool restart;
	};
	const SettingCase cases[] = {
		{ "network/limits/tcp/connect_timeout_seconds", 30, Variant::INT, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/unix/connect_timeout_seconds", 30, Variant::INT, PROPERTY_HINT_RANGE, "1,1800,1", false },
		{ "network/limits/packet_peer_stream/max_buffer_po2", 16, Variant::INT, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true },
		{ "network/tls/certificate_bundle_override", String(), Variant::STRING, PROPERTY_HINT_FILE, "*.crt", false },
		{ "threading/worker_pool/max_threads", -1, Variant::INT, PROPERTY_HINT_NONE, nullptr, false },
		{ "threading/worker_pool/low_priority_thread_ratio", 0.3, Variant::FLOAT, PROPERTY_HINT_NONE, nullptr, false },
	};
	List<PropertyInfo> listed;
	p_settings->get_property_list(&listed);
	for (const SettingCase &c : cases) {
		ASSERT_TRUE(p_settings->has_setting(c.key)) << c.key;
		const Variant value = p_settings->get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.type) << c.key;
		EXPECT_TRUE(value == c.value) << c.key << " reads " << u8(value.stringify());
		const PropertyInfo *info = p_settings->get_custom_property_info().getptr(StringName(c.key));
		if (c.hint_string == nullptr) {
			EXPECT_EQ(info, nullptr) << c.key;
		} else if (info == nullptr) {
			ADD_FAILURE() << c.key << " has no property information";
		} else {
			EXPECT_EQ(info->type, c.type) << c.key;
			EXPECT_EQ(info->hint, c.hint) << c.key;
			EXPECT_EQ(u8(info->hint_string), c.hint_string) << c.key;
			EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT)) << c.key;
		}
		bool found = false;
		for (const PropertyInfo &p : listed) {
			if (p.name == c.key) {
				found = true;
				EXPECT_EQ((p.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, c.restart) << c.key;
			}
		}
		EXPECT_TRUE(found) << c.key;
	}
}

// Start-up and shutdown in the main routine's order, with or without the
// platform's address resolver installed.
void round_trip(bool p_with_resolver) {
	Thread::make_main_thread();
	MarkingOS *os = memnew(MarkingOS);
	Engine *engine = memnew(Engine);
	if (p_with_resolver) {
		net_platform::install();
	}

	testing::internal::CaptureStderr();
	register_core_types();
	const std::string startup_reports = testing::internal::GetCapturedStderr();
	// Without a resolver, the failed creation is the one report.
	EXPECT_EQ(count_of(startup_reports, "ERROR"), p_with_resolver ? 0u : 1u) << startup_reports;
	if (!p_with_resolver) {
		EXPECT_NE(startup_reports.find("Parameter \"_create\" is null."), std::string::npos) << startup_reports;
	}
	EXPECT_EQ(IP::get_singleton() != nullptr, p_with_resolver);

	check_classes();
	check_native_structs();

	// Loaders are appended, so their extensions come in registration order.
	EXPECT_EQ(ResourceLoader::get_loader_count(), 3);
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type(String(), &extensions);
	std::vector<std::string> seen;
	for (const String &e : extensions) {
		seen.push_back(u8(e));
	}
	EXPECT_EQ(seen, (std::vector<std::string>{ "crt", "key", "pub", "json", "zvextension" }));

	Time *time = Time::get_singleton();
	ResourceUID *uid = ResourceUID::get_singleton();
	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	EXPECT_NE(time, nullptr);
	EXPECT_NE(uid, nullptr);
	EXPECT_NE(manager, nullptr);
	EXPECT_NE(pool, nullptr);

	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	check_settings(settings);

	TranslationServer *translation_server = memnew(TranslationServer);
	register_early_core_singletons();
	register_core_extensions();
	EXPECT_GT(zvextension_get_interface_function_count(), 0);
	EXPECT_EQ(manager->get_initialization_level(), int32_t(ZVExtension::INITIALIZATION_LEVEL_CORE));
	register_core_singletons();

	struct SingletonCase {
		const char *name;
		Object *object;
		const char *class_name;
	};
	const SingletonCase singletons[] = {
		{ "ProjectSettings", settings, "" },
		{ "Time", time, "" },
		{ "IP", IP::get_singleton(), "IP" },
		{ "TranslationServer", translation_server, "" },
		{ "Input", nullptr, "" },
		{ "ZVExtensionManager", manager, "" },
		{ "ResourceUID", uid, "" },
		{ "WorkerThreadPool", pool, "" },
	};
	List<Engine::Singleton> published;
	engine->get_singletons(&published);
	EXPECT_EQ(published.size(), int(std::size(singletons)));
	int index = 0;
	for (const Engine::Singleton &s : published) {
		if (index >= int(std::size(singletons))) {
			break;
		}
		const SingletonCase &c = singletons[index++];
		EXPECT_EQ(u8(s.name), c.name);
		EXPECT_EQ(s.ptr, c.object) << c.name;
		EXPECT_EQ(u8(s.class_name), c.class_name) << c.name;
		EXPECT_FALSE(s.user_created) << c.name;
		EXPECT_FALSE(s.editor_only) << c.name;
	}

	// Shutdown: extensions, then the objects the main routine made, the
	// Engine, and the core types last.
	unregister_core_extensions();
	EXPECT_EQ(zvextension_get_interface_function_count(), 0);
	EXPECT_EQ(manager->get_initialization_level(), -1);
	memdelete(translation_server);
	memdelete(settings);
	memdelete(engine);

	// Verbose, the leak reports name every object and name left behind.
	_print_verbose_enabled = true;
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	unregister_core_types();
	const std::string shutdown_reports = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
	_print_verbose_enabled = false;
	EXPECT_EQ(shutdown_reports, "");

	EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
	EXPECT_EQ(Time::get_singleton(), nullptr);
	EXPECT_EQ(ResourceUID::get_singleton(), nullptr);
	EXPECT_EQ(ZVExtensionManager::get_singleton(), nullptr);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
	EXPECT_EQ(IP::get_singleton(), nullptr);
	EXPECT_FALSE(StringName::is_configured());
	LocalVector<StringName> remaining;
	ClassDB::get_class_list(remaining);
	EXPECT_EQ(remaining.size(), 0u);

	EXPECT_EQ(os->marks, (std::vector<std::string>{
								 "begin Core:Register Types",
								 "end Core:Register Types",
								 "begin Core:Register Extensions",
								 "end Core:Register Extensions",
								 "begin Core:Register Singletons",
								 "end Core:Register Singletons",
								 "begin Core:Unregister Extensions",
								 "end Core:Unregister Extensions",
								 "begin Core:Unregister Types",
								 "end Core:Unregister Types",
						 }));

	if (p_with_resolver) {
		net_platform::remove();
	}
	memdelete(os);
}

TEST(RegisterCoreTypesDeathTest, StartupAndShutdownWithoutResolverLeaveNothingBehind) {
	EXPECT_IN_CHILD([]() { round_trip(false); });
}

TEST(RegisterCoreTypesDeathTest, StartupAndShutdownWithResolverPublishAndDeleteIt) {
	EXPECT_IN_CHILD([]() { round_trip(true); });
}

// The extension phases in the three ways a run can reach shutdown.
TEST(RegisterCoreTypesDeathTest, ExtensionPhasesFollowWhatStartupReached) {
	struct ExtensionCase {
		const char *what;
		bool registered;
		bool recovery_mode;
		int32_t level_after_registering;
	};
	const ExtensionCase cases[] = {
		{ "normal start-up", true, false, 0 },
		{ "recovery mode", true, true, -1 },
		{ "start-up failed before the extensions", false, false, -1 },
	};
	for (const ExtensionCase &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_IN_CHILD([&c]() {
			Thread::make_main_thread();
			MarkingOS *os = memnew(MarkingOS);
			Engine *engine = memnew(Engine);
			engine->set_recovery_mode_hint(c.recovery_mode);
			register_core_types();
			ProjectSettings *settings = memnew(ProjectSettings);
			ZVExtensionManager *manager = ZVExtensionManager::get_singleton();

			if (c.registered) {
				register_core_extensions();
				EXPECT_GT(zvextension_get_interface_function_count(), 0);
			} else {
				// Whatever reached the table must go even so.
				ZVExtension::initialize_vedorodivazi();
			}
			EXPECT_EQ(manager->get_initialization_level(), c.level_after_registering);

			testing::internal::CaptureStderr();
			unregister_core_extensions();
			const std::string reports = testing::internal::GetCapturedStderr();
			EXPECT_EQ(reports, "");
			EXPECT_EQ(zvextension_get_interface_function_count(), 0);
			EXPECT_EQ(manager->get_initialization_level(), -1);

			memdelete(settings);
			memdelete(engine);
			unregister_core_types();
			memdelete(os);
		});
	}
}

} // namespace
