#include "core/io/resource_loader.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// ---------------------------------------------------------------------------
// ResourceFormatLoader defaults

void ResourceFormatLoader::_bind_methods() {
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
	BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
	BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_path;
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	if (r_error != nullptr) {
		*r_error = ERR_UNAVAILABLE;
	}
	return Ref<Resource>();
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	(void)p_extensions;
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	const String extension = p_path.get_extension();
	if (extension.is_empty()) {
		return false;
	}
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &E : extensions) {
		if (E.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	(void)p_type;
	return false;
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	(void)p_path;
	return String();
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	(void)p_path;
	return ResourceUID::INVALID_ID;
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	return FileAccess::exists(p_path);
}

// ---------------------------------------------------------------------------
// ResourceLoader

namespace {

struct LoaderRegistry {
	Mutex lock;
	Ref<ResourceFormatLoader> loaders[ResourceLoader::MAX_LOADERS];
	int32_t loader_count = 0;
};

LoaderRegistry &_registry() {
	static LoaderRegistry registry;
	return registry;
}

// The registered loaders at the time of the call. Loads run outside the
// registry's lock: a loader may load its dependencies through here.
LocalVector<Ref<ResourceFormatLoader>> _loaders_snapshot() {
	LoaderRegistry &registry = _registry();
	MutexLock lock(registry.lock);
	LocalVector<Ref<ResourceFormatLoader>> loaders;
	loaders.reserve(uint32_t(registry.loader_count));
	for (int32_t i = 0; i < registry.loader_count; i++) {
		loaders.push_back(registry.loaders[i]);
	}
	return loaders;
}

} // namespace

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	LoaderRegistry &registry = _registry();
	MutexLock lock(registry.lock);
	const int32_t loader_count = registry.loader_count;
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	if (p_at_front) {
		for (int32_t i = loader_count; i > 0; i--) {
			registry.loaders[i] = registry.loaders[i - 1];
		}
		registry.loaders[0] = p_format_loader;
	} else {
		registry.loaders[loader_count] = p_format_loader;
	}
	registry.loader_count++;
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());
	LoaderRegistry &registry = _registry();
	MutexLock lock(registry.lock);
	int32_t i = 0;
	while (i < registry.loader_count && registry.loaders[i] != p_format_loader) {
		i++;
	}
	ERR_FAIL_COND(i >= registry.loader_count);
	for (; i < registry.loader_count - 1; i++) {
		registry.loaders[i] = registry.loaders[i + 1];
	}
	registry.loaders[registry.loader_count - 1].unref();
	registry.loader_count--;
}

int32_t ResourceLoader::get_loader_count() {
	LoaderRegistry &registry = _registry();
	MutexLock lock(registry.lock);
	return registry.loader_count;
}

String ResourceLoader::_validate_local_path(const String &p_path) {
	if (p_path.begins_with("uid://")) {
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids != nullptr) {
			const ResourceUID::ID id = uids->text_to_id(p_path);
			if (id != ResourceUID::INVALID_ID && uids->has_id(id)) {
				return uids->get_id_path(id);
			}
		}
		return p_path;
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	// Absolute paths become project paths once the project settings exist.
	return p_path;
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode, Error *r_error) {
	if (r_error != nullptr) {
		*r_error = ERR_CANT_OPEN;
	}
	const String local_path = _validate_local_path(p_path);

	if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
		Ref<Resource> cached = ResourceCache::get_ref(local_path);
		if (cached.is_valid()) {
			if (r_error != nullptr) {
				*r_error = OK;
			}
			return cached;
		}
	}

	bool recognized = false;
	Error err = ERR_FILE_UNRECOGNIZED;
	Ref<Resource> res;
	for (const Ref<ResourceFormatLoader> &loader : _loaders_snapshot()) {
		if (!loader->recognize_path(local_path, p_type_hint)) {
			continue;
		}
		recognized = true;
		err = OK;
		res = loader->load(local_path, p_path, &err, false, nullptr, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	if (!recognized) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", local_path, p_type_hint));
	}
	if (res.is_null()) {
		if (r_error != nullptr) {
			*r_error = err != OK ? err : ERR_FILE_CANT_OPEN;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Failed loading resource: %s.", local_path));
	}

	switch (p_cache_mode) {
		case ResourceFormatLoader::CACHE_MODE_REUSE: {
			// Another thread may have cached the same path meanwhile: its
			// resource is the one everybody shares.
			Ref<Resource> cached = ResourceCache::get_ref(local_path);
			if (cached.is_valid() && cached != res) {
				res = cached;
			} else {
				res->set_path(local_path);
			}
		} break;
		case ResourceFormatLoader::CACHE_MODE_REPLACE:
		case ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP:
			res->set_path(local_path, true);
			break;
		case ResourceFormatLoader::CACHE_MODE_IGNORE:
		case ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP:
			// Knows where it came from without claiming the path in the cache.
			if (res->get_path().is_empty()) {
				res->set_path_cache(local_path);
			}
			break;
	}

	if (r_error != nullptr) {
		*r_error = OK;
	}
	return res;
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = _validate_local_path(p_path);
	if (ResourceCache::has(local_path)) {
		return true;
	}
	for (const Ref<ResourceFormatLoader> &loader : _loaders_snapshot()) {
		if (loader->recognize_path(local_path, p_type_hint) && loader->exists(local_path)) {
			return true;
		}
	}
	return false;
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (const Ref<ResourceFormatLoader> &loader : _loaders_snapshot()) {
		const String type = loader->get_resource_type(local_path);
		if (!type.is_empty()) {
			return type;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	ResourceUID *uids = ResourceUID::get_singleton();
	// Outside the editor the id table knows every path: no file is read.
	if (uids != nullptr && uids->is_ids_by_path_enabled()) {
		return uids->find_id_for_path(local_path);
	}
	for (const Ref<ResourceFormatLoader> &loader : _loaders_snapshot()) {
		if (!loader->recognize_path(local_path)) {
			continue;
		}
		const int64_t id = loader->get_resource_uid(local_path);
		if (id != ResourceUID::INVALID_ID) {
			return id;
		}
	}
	return ResourceUID::INVALID_ID;
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (const Ref<ResourceFormatLoader> &loader : _loaders_snapshot()) {
		loader->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}
