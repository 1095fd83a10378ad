#pragma once

// Makes ".zvextension" files loadable as resources: loading one loads the
// extension through the manager (or finds the one already loaded) and
// yields its ZVExtension.

#include "core/io/resource_loader.h"
#include "core/templates/hash_set.h"

class ZVExtension;

class ZVExtensionResourceLoader : public ResourceFormatLoader {
	ZVCLASS(ZVExtensionResourceLoader, ResourceFormatLoader);

public:
	// Loads the path through the manager into r_extension; refuses an
	// extension whose library is open already.
	static Error load_zvextension_resource(const String &p_path, Ref<ZVExtension> &r_extension);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Adds the engine classes the extension at the path uses, as far as the
	// class database knows them.
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
};
