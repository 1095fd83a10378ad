#pragma once

// Files with the extension "json" as resources of type JSON: plain JSON
// text, no header, no resource id. In the editor a file keeps its text and
// loads even when it fails to parse; in a running game it does not load.

#include "core/io/resource_loader.h"

#include <cstdint>

class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	ZVCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	// Only "JSON" itself.
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// JSON files carry no id, in the file or beside it.
	int64_t get_resource_uid(const String &p_path) const override;
	// Always true: the loader makes no ".uid" side file for JSON files.
	bool handles_uids_itself() const { return true; }
};
