#include "core/io/json_resource_format.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/io/resource_uid.h"

static bool _is_editor() {
	const Engine *engine = Engine::get_singleton();
	return engine != nullptr && engine->is_editor_hint();
}

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	if (r_error != nullptr) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	if (!FileAccess::exists(p_path)) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	// In the editor the object keeps the file's exact text, so saving it
	// back keeps its formatting, key order and number forms.
	const bool editor = _is_editor();
	const Error err = json->parse(FileAccess::get_file_as_string(p_path), editor);
	if (err != OK) {
		const String message = "Error parsing JSON file at '" + p_path + "', on line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message();
		if (!editor) {
			if (r_error != nullptr) {
				*r_error = err;
			}
			ERR_PRINT(message);
			return Ref<Resource>();
		}
		// The editor still opens the file, so it can be fixed there.
		WARN_PRINT(message);
	}

	if (r_error != nullptr) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "json") {
		return "JSON";
	}
	return String();
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String &p_path) const {
	(void)p_path;
	return ResourceUID::INVALID_ID;
}
