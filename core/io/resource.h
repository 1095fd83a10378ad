#pragma once

// Resource: the reference-counted base of every data asset. A resource has a
// path (where it was loaded from or saved to, empty when never saved), a name
// and a scene-unique id. ResourceCache is the process-wide table of the live
// resources by path; a resource enters it when its path is set.

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"

#include <cstdint>

template <typename E>
struct EnumQualifiedName;

class Resource : public RefCounted {
	ZVCLASS(Resource, RefCounted);
	ZVCLASS_TAG(Resource, CLASS_TAG_RESOURCE);

public:
	// How deep duplication treats the resources found inside values:
	// NONE shares them, INTERNAL copies the ones without a file of their own
	// (no path, or a path inside another file), ALL copies every one.
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE = 0,
		DEEP_DUPLICATE_INTERNAL = 1,
		DEEP_DUPLICATE_ALL = 2,
		DEEP_DUPLICATE_MAX = 3,
	};

private:
	friend class ResourceCache;

	String name;
	String path_cache;
	String scene_unique_id;
	bool local_to_scene = false;

	// While blocked, emit_changed only remembers that a change happened.
	uint32_t changed_block_depth = 0;
	bool changed_pending = false;

	void _set_path_bind(const String &p_path) { set_path(p_path); }
	// The copy of this resource, taken with the thread's remap table in place.
	Ref<Resource> _duplicate_with_table(bool p_deep, DeepDuplicateMode p_mode) const;

protected:
	static void _bind_methods();

	// Restores every property to its default before copy_from fills it.
	virtual void reset_state() {}

	// The overridable duplicate operation: a new resource of the same class
	// with this one's stored properties. With p_deep, nested arrays and
	// dictionaries are copied and sub-resources follow p_mode; without it the
	// containers are copied one level and sub-resources shared.
	virtual Ref<Resource> _duplicate(bool p_deep, DeepDuplicateMode p_mode) const;

public:
	Resource();
	~Resource() override;

	// Changes the path and the resource's entry in the resource cache. A
	// live resource cached under p_path keeps it (reported) unless
	// p_take_over, in which case that resource loses its path.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	void take_over_path(const String &p_path) { set_path(p_path, true); }
	// Sets the path text only, leaving the resource cache alone.
	void set_path_cache(const String &p_path);
	String get_path() const { return path_cache; }
	// A copy of the path taken under the cache lock, safe against a
	// concurrent set_path; empty when the resource has none.
	String get_path_copy() const;
	// True when the resource has no file of its own: no path, or a path
	// that names a part of another file ("file.res::id").
	bool is_built_in() const;

	void set_name(const String &p_name);
	String get_name() const { return name; }

	void set_scene_unique_id(const String &p_id) { scene_unique_id = p_id; }
	String get_scene_unique_id() const { return scene_unique_id; }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }

	// Emits "changed": right away on the main thread, deferred to it from
	// other threads, and held back while change notifications are blocked.
	void emit_changed();
	// Nested blocking of change notifications; the last unblock emits once
	// when a change was held back.
	void block_changed_notifications();
	void unblock_changed_notifications();

	// The server object the resource stands for; none for a plain resource.
	virtual RID get_rid() const { return RID(); }

	// Copies every stored property but the path from a resource of the same
	// class, after resetting this one.
	virtual Error copy_from(const Ref<Resource> &p_resource);

	// A new resource of the same class with the same properties; with
	// p_subresources, the sub-resources without a file of their own are
	// duplicated too. The source is not changed.
	Ref<Resource> duplicate(bool p_subresources = false) const;
	// A deep copy whose sub-resources follow p_mode.
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_mode = DEEP_DUPLICATE_INTERNAL) const;

	// The duplicate asked for by a value copy. Inside a container's deep
	// copy (p_recursion_count above 0) a resource met again gives the copy
	// already made, and under DEEP_DUPLICATE_INTERNAL a resource with a
	// file of its own is shared; otherwise _duplicate is asked.
	Ref<Resource> duplicate_for_value(bool p_deep, int p_mode, int p_recursion_count) const;
	// Ends the calling thread's table of the resources copied during the
	// current deep copy of values; does nothing when there is none or it
	// belongs to a resource's own duplicate call.
	static void release_thread_remap_table();

	// The file extension a resource of this class is saved under by default.
	virtual String get_base_extension() const { return "res"; }

	// The id this resource has within the file at p_referrer_path, recorded
	// for its current path.
	void set_id_for_path(const String &p_referrer_path, const String &p_id);
	// The id recorded for (p_referrer_path, current path), or empty.
	String get_id_for_path(const String &p_referrer_path) const;

	virtual bool editor_can_reload_from_file() { return true; }
	// Loads the file of this resource again, bypassing the cache, and takes
	// over its properties.
	virtual void reload_from_file();
};

// What VARIANT_ENUM_CAST declares, written out so this header stays light.
template <>
struct EnumQualifiedName<Resource::DeepDuplicateMode> {
	static constexpr const char *name = "Resource::DeepDuplicateMode";
};

// The process-wide table of the live resources by path.
class ResourceCache {
	friend class Resource;

public:
	// Whether a live resource is cached under the path.
	static bool has(const String &p_path);
	// A counted reference to the live resource cached under the path, or null.
	static Ref<Resource> get_ref(const String &p_path);
	// Every live cached resource.
	static void get_cached_resources(List<Ref<Resource>> *p_resources);
	static int32_t get_cached_resource_count();
};
