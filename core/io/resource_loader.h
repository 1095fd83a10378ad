#pragma once

// Resource loading: ResourceFormatLoader is the base of the loaders of each
// file format; ResourceLoader keeps the registered loaders, asks them in turn
// by path and type, and files the results in the resource cache.

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

#include <cstdint>

class ResourceFormatLoader : public RefCounted {
	ZVCLASS(ResourceFormatLoader, RefCounted);

public:
	// How a load uses the resource cache. The deep forms apply the same
	// to every sub-resource the format loader loads for the resource.
	enum CacheMode {
		CACHE_MODE_IGNORE = 0, // neither reads nor fills the cache
		CACHE_MODE_REUSE = 1, // returns the cached resource, caches a fresh one
		CACHE_MODE_REPLACE = 2, // loads again; the new resource takes over the path
		CACHE_MODE_IGNORE_DEEP = 3,
		CACHE_MODE_REPLACE_DEEP = 4,
	};

protected:
	static void _bind_methods();

public:
	// Loads the resource at p_path (p_original_path is the path asked for,
	// before remapping); null with *r_error set on failure.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// Appends the file extensions this loader reads, without the dot.
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	// The extensions for one type: all of them when the loader handles it.
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	// Whether the path's extension is one this loader reads for p_for_type
	// (any type when empty).
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	// Whether this loader makes resources of the class or of a subclass of it.
	virtual bool handles_type(const String &p_type) const;
	// The class of the resource at the path, or empty when not this loader's.
	virtual String get_resource_type(const String &p_path) const;
	// The unique id stored in or beside the file, or -1.
	virtual int64_t get_resource_uid(const String &p_path) const;
	// Whether the file the path names exists for this loader.
	virtual bool exists(const String &p_path) const;
};

// What VARIANT_ENUM_CAST declares, written out so this header stays light.
template <>
struct EnumQualifiedName<ResourceFormatLoader::CacheMode> {
	static constexpr const char *name = "ResourceFormatLoader::CacheMode";
};

class ResourceLoader {
public:
	using CacheMode = ResourceFormatLoader::CacheMode;
	static constexpr int32_t MAX_LOADERS = 64;

	// Registers a loader, asked after the others (or first with p_at_front).
	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int32_t get_loader_count();

	// Loads the resource at the path (a "res://" path, a relative one or a
	// "uid://" text) and waits for it; null on failure, with *r_error set
	// when given.
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	// True when the path is cached or a format loader recognises it.
	static bool exists(const String &p_path, const String &p_type_hint = String());
	// The first non-empty type a format loader reports for the path.
	static String get_resource_type(const String &p_path);
	// The unique id the format loaders know for the path, or -1.
	static int64_t get_resource_uid(const String &p_path);
	// Appends every extension a registered loader recognises for the type.
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);

	// The path a load works with: a known "uid://" text gives its path, a
	// relative path is taken from "res://", other paths are kept.
	static String _validate_local_path(const String &p_path);
};
