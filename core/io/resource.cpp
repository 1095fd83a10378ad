#include "core/io/resource.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

namespace {

// The resource cache: live resources by path. Function-local so that
// resources made during static initialisation find it ready.
struct CacheTable {
	Mutex lock;
	HashMap<String, Resource *> resources;
};

CacheTable &_cache() {
	static CacheTable table;
	return table;
}

// The ids that resources have inside the files that refer to them:
// resource path -> referrer path -> id.
struct IdTable {
	BinaryMutex lock;
	HashMap<String, HashMap<String, String>> ids;
};

IdTable &_id_table() {
	static IdTable table;
	return table;
}

// The resources met during a duplication and the copy made of each. The
// table holds a reference to both sides of every pair. A source is held with
// a plain reference, never adopting the construction reference, so that a
// resource nobody counted yet is not freed when the table goes.
struct RemapTable {
	HashMap<const Resource *, Ref<Resource>> copies;
	LocalVector<Resource *> held_sources;

	void add(const Resource *p_source, const Ref<Resource> &p_copy) {
		Resource *source = const_cast<Resource *>(p_source);
		if (source->reference()) {
			held_sources.push_back(source);
		}
		copies.insert(p_source, p_copy);
	}

	~RemapTable() {
		copies.clear();
		for (Resource *source : held_sources) {
			if (source->unreference()) {
				memdelete(source);
			}
		}
	}
};

// The calling thread's table of the resources copied during the current
// duplication, and whether it belongs to a deep copy of values (ended by the
// outermost container) rather than to a resource's own duplicate call.
thread_local RemapTable *thread_remap_table = nullptr;
thread_local bool thread_remap_for_values = false;

} // namespace

Resource::Resource() {
	_add_class_tags(CLASS_TAG_RESOURCE);
}

Resource::~Resource() {
	if (path_cache.is_empty()) {
		return;
	}
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	Resource **cached = cache.resources.getptr(path_cache);
	// Another resource may have taken the path over meanwhile.
	if (cached != nullptr && *cached == this) {
		cache.resources.erase(path_cache);
	}
}

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::_set_path_bind);
	ClassDB::bind_method(D_METHOD("take_over_path", "path"), &Resource::take_over_path);
	ClassDB::bind_method(D_METHOD("set_path_cache", "path"), &Resource::set_path_cache);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id", "id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::get_rid);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate", "subresources"), &Resource::duplicate, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("duplicate_deep", "deep_subresources_mode"), &Resource::duplicate_deep, DEFVAL(DEEP_DUPLICATE_INTERNAL));
	ClassDB::bind_method(D_METHOD("set_id_for_path", "path", "id"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path", "path"), &Resource::get_id_for_path);

	ADD_SIGNAL(MethodInfo("changed"));

	ADD_GROUP("Resource", "resource_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	// The path is where the resource lives, not part of its data: shown, not stored.
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	// Unique within one scene file, so a copy must not inherit it.
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_NONE);
	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_INTERNAL);
	BIND_ENUM_CONSTANT(DEEP_DUPLICATE_ALL);
}

// ---------------------------------------------------------------------------
// Path and cache

void Resource::set_path(const String &p_path, bool p_take_over) {
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	if (path_cache == p_path) {
		return;
	}
	if (!p_path.is_empty()) {
		Resource **cached = cache.resources.getptr(p_path);
		// A resource in its final release no longer holds its path.
		if (cached != nullptr && *cached != this && (*cached)->get_reference_count() > 0) {
			ERR_FAIL_COND_MSG(!p_take_over, vformat("Resource path '%s' is already held by another loaded resource.", p_path));
			(*cached)->path_cache = String();
		}
	}
	if (!path_cache.is_empty()) {
		Resource **mine = cache.resources.getptr(path_cache);
		if (mine != nullptr && *mine == this) {
			cache.resources.erase(path_cache);
		}
	}
	path_cache = p_path;
	if (!p_path.is_empty()) {
		cache.resources[p_path] = this;
	}
}

void Resource::set_path_cache(const String &p_path) {
	MutexLock lock(_cache().lock);
	path_cache = p_path;
}

String Resource::get_path_copy() const {
	MutexLock lock(_cache().lock);
	return path_cache;
}

bool Resource::is_built_in() const {
	const String path = get_path_copy();
	return path.is_empty() || path.find("::") >= 0 || path.begins_with("local://");
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

// ---------------------------------------------------------------------------
// Change notification

void Resource::emit_changed() {
	if (changed_block_depth > 0) {
		changed_pending = true;
		return;
	}
	if (!Thread::is_main_thread()) {
		// Listeners expect the main thread; the call finds the resource by id,
		// so a resource freed meanwhile is skipped.
		static const StringName emit_changed_name("emit_changed");
		Callable(this, emit_changed_name).call_deferredp(nullptr, 0);
		return;
	}
	static const StringName changed_name("changed");
	emit_signal(changed_name);
}

void Resource::block_changed_notifications() {
	changed_block_depth++;
}

void Resource::unblock_changed_notifications() {
	ERR_FAIL_COND(changed_block_depth == 0);
	changed_block_depth--;
	if (changed_block_depth == 0 && changed_pending) {
		changed_pending = false;
		emit_changed();
	}
}

// ---------------------------------------------------------------------------
// Copies

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}
	reset_state();

	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
			continue;
		}
		set(E.name, p_resource->get(E.name));
	}
	return OK;
}

Ref<Resource> Resource::_duplicate(bool p_deep, DeepDuplicateMode p_mode) const {
	Object *instance = ClassDB::instantiate(get_class_name());
	Resource *copy_ptr = Object::cast_to<Resource>(instance);
	if (copy_ptr == nullptr) {
		if (instance != nullptr) {
			memdelete(instance);
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Can't create a copy of a resource of class '%s'.", String(get_class_name())));
	}
	Ref<Resource> copy(copy_ptr);

	// Entered before the properties are copied so that a resource reached
	// again through them, itself included, gets this copy.
	if (thread_remap_table != nullptr) {
		thread_remap_table->add(this, copy);
	}

	// Nobody listens to a copy still being made: its setters' change
	// notifications are dropped, which also keeps a duplication on a worker
	// thread from queueing calls for the main thread.
	copy->block_changed_notifications();

	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || (E.usage & PROPERTY_USAGE_NEVER_DUPLICATE)) {
			continue;
		}
		Variant value = get(E.name);
		if (p_deep) {
			// Depth 1: the values are inside this resource, so shared
			// sub-resources follow the mode and copies are reused.
			value = value.recursive_duplicate(true, p_mode, 1);
		} else if (value.get_type() == Variant::ARRAY || value.get_type() == Variant::DICTIONARY) {
			// A copy must not write into the source's containers.
			value = value.duplicate(false);
		}
		copy->set(E.name, value);
	}
	copy->changed_pending = false;
	copy->unblock_changed_notifications();
	return copy;
}

Ref<Resource> Resource::_duplicate_with_table(bool p_deep, DeepDuplicateMode p_mode) const {
	const bool own_table = thread_remap_table == nullptr;
	if (own_table) {
		thread_remap_table = memnew(RemapTable);
		thread_remap_for_values = false;
	}
	Ref<Resource> copy = _duplicate(p_deep, p_mode);
	// An override of _duplicate may not have entered its copy.
	if (copy.is_valid() && !thread_remap_table->copies.has(this)) {
		thread_remap_table->add(this, copy);
	}
	if (own_table) {
		memdelete(thread_remap_table);
		thread_remap_table = nullptr;
	}
	return copy;
}

Ref<Resource> Resource::duplicate(bool p_subresources) const {
	return _duplicate_with_table(p_subresources, p_subresources ? DEEP_DUPLICATE_INTERNAL : DEEP_DUPLICATE_NONE);
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_mode) const {
	ERR_FAIL_INDEX_V(int(p_mode), int(DEEP_DUPLICATE_MAX), Ref<Resource>());
	return _duplicate_with_table(true, p_mode);
}

Ref<Resource> Resource::duplicate_for_value(bool p_deep, int p_mode, int p_recursion_count) const {
	const DeepDuplicateMode mode = DeepDuplicateMode(p_mode);
	if (p_recursion_count > 0) {
		if (mode == DEEP_DUPLICATE_INTERNAL && !is_built_in()) {
			// A resource with a file of its own is shared under this mode.
			return Ref<Resource>(const_cast<Resource *>(this));
		}
		if (thread_remap_table != nullptr) {
			const Ref<Resource> *done = thread_remap_table->copies.getptr(this);
			if (done != nullptr) {
				return *done;
			}
		} else {
			// Inside a container's deep copy: the outermost container ends it.
			thread_remap_table = memnew(RemapTable);
			thread_remap_for_values = true;
		}
	}
	return _duplicate_with_table(p_deep, mode);
}

void Resource::release_thread_remap_table() {
	if (thread_remap_table == nullptr || !thread_remap_for_values) {
		return;
	}
	RemapTable *table = thread_remap_table;
	// Forgotten first: releasing a copy may run code that duplicates again.
	thread_remap_table = nullptr;
	thread_remap_for_values = false;
	memdelete(table);
}

// ---------------------------------------------------------------------------
// Ids within referring files

void Resource::set_id_for_path(const String &p_referrer_path, const String &p_id) {
	const String path = get_path_copy();
	IdTable &table = _id_table();
	MutexLock lock(table.lock);
	if (p_id.is_empty()) {
		HashMap<String, String> *by_referrer = table.ids.getptr(path);
		if (by_referrer != nullptr) {
			by_referrer->erase(p_referrer_path);
			if (by_referrer->is_empty()) {
				table.ids.erase(path);
			}
		}
		return;
	}
	table.ids[path][p_referrer_path] = p_id;
}

String Resource::get_id_for_path(const String &p_referrer_path) const {
	const String path = get_path_copy();
	IdTable &table = _id_table();
	MutexLock lock(table.lock);
	const HashMap<String, String> *by_referrer = table.ids.getptr(path);
	if (by_referrer == nullptr) {
		return String();
	}
	const String *id = by_referrer->getptr(p_referrer_path);
	return id != nullptr ? *id : String();
}

void Resource::reload_from_file() {
	const String path = get_path_copy();
	if (!path.is_resource_file()) {
		return;
	}
	Ref<Resource> fresh = ResourceLoader::load(path, get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (fresh.is_null()) {
		return;
	}
	copy_from(fresh);
}

// ---------------------------------------------------------------------------
// ResourceCache

bool ResourceCache::has(const String &p_path) {
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	Resource **cached = cache.resources.getptr(p_path);
	return cached != nullptr && (*cached)->get_reference_count() > 0;
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	Resource **cached = cache.resources.getptr(p_path);
	if (cached == nullptr) {
		return Ref<Resource>();
	}
	// A resource in its final release refuses the reference: null.
	return Ref<Resource>(*cached);
}

void ResourceCache::get_cached_resources(List<Ref<Resource>> *p_resources) {
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	for (const KeyValue<String, Resource *> &E : cache.resources) {
		Ref<Resource> res(E.value);
		if (res.is_valid()) {
			p_resources->push_back(res);
		}
	}
}

int32_t ResourceCache::get_cached_resource_count() {
	CacheTable &cache = _cache();
	MutexLock lock(cache.lock);
	return int32_t(cache.resources.size());
}
