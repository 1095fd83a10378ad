#pragma once

// Shared set-up of the extension loader and manager tests: a scratch folder
// for configuration files, an engine object, and an OS object whose dynamic
// libraries are fakes. Opening a "library" succeeds when its file exists;
// its symbols are the entry functions a test lists by name, so a library
// can be loaded, initialised and reloaded on every target without a real
// dynamic library.

#include "core/config/engine.h"
#include "core/extension/zv_extension_interface.h"
#include "core/os/memory.h"
#include "tests/core/io/scratch_folder_fixture.h"
#include "tests/core/object/report_capture.h"
#include "tests/core/os/headless_test_os.h"

#include <map>
#include <string>
#include <vector>

class FakeLibraryOS : public TestOS {
public:
	// Symbol name -> address, the same for every library.
	std::map<std::string, void *> symbols;
	// One line per call: "open <path>", "close", "symbol <name>".
	std::vector<std::string> calls;
	String last_resolved_path_target;
	bool last_generate_temp_files = false;
	bool last_also_set_library_path = false;
	Vector<String> last_dependencies;
	int64_t open_count = 0;

	Error open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_data) override {
		calls.push_back("open " + std::string(p_path.utf8().get_data()));
		if (!FileAccess::exists(p_path)) {
			return ERR_FILE_NOT_FOUND;
		}
		open_count++;
		p_library_handle = reinterpret_cast<void *>(uintptr_t(0x1000 + open_count));
		if (p_data != nullptr) {
			last_generate_temp_files = p_data->generate_temp_files;
			last_also_set_library_path = p_data->also_set_library_path;
			last_dependencies = p_data->library_dependencies != nullptr ? *p_data->library_dependencies : Vector<String>();
			if (p_data->r_resolved_path != nullptr) {
				*p_data->r_resolved_path = p_path;
			}
		}
		return OK;
	}
	Error close_dynamic_library(void *p_library_handle) override {
		(void)p_library_handle;
		calls.push_back("close");
		return OK;
	}
	Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) override {
		(void)p_library_handle;
		(void)p_optional;
		const std::string name = p_name.utf8().get_data();
		calls.push_back("symbol " + name);
		const auto found = symbols.find(name);
		if (found == symbols.end()) {
			return ERR_CANT_RESOLVE;
		}
		p_symbol_handle = found->second;
		return OK;
	}
};

class ExtensionLoaderTest : public ScratchFolderTest {
protected:
	FakeLibraryOS *os = nullptr;
	Engine *engine = nullptr;

	ExtensionLoaderTest() :
			ScratchFolderTest("zorvo_extension_loader_") {}

	void SetUp() override {
		ScratchFolderTest::SetUp();
		Variant::register_types();
		os = memnew(FakeLibraryOS);
		engine = memnew(Engine);
	}
	void TearDown() override {
		memdelete(engine);
		memdelete(os);
		ScratchFolderTest::TearDown();
	}

	// A configuration file naming a library in the same folder for the
	// test OS's own platform, with the given extra configuration lines.
	void write_config(const std::string &p_name, const std::string &p_library, const std::string &p_configuration = "", const std::string &p_rest = "") {
		write_file(p_name, "[configuration]\n"
						   "entry_symbol=\"test_entry\"\n"
						   "compatibility_minimum=\"4.1\"\n" +
						p_configuration + "\n[libraries]\n" + os_tag() + "=\"" + p_library + "\"\n" + p_rest);
	}

	static std::string os_tag() {
#ifdef _WIN32
		return "windows";
#else
		return "linux";
#endif
	}
};
