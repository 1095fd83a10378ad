#pragma once

// ResourceUID: the table of stable 64-bit identifiers of resource files,
// written "uid://" + base-34 digits, and its cache file on disk. One
// engine-wide instance; every operation is safe from any thread.

#include "core/error/error_list.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

#include <cstdint>

class FileAccess;
template <typename T>
class Ref;

class ResourceUID : public Object {
	ZVCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

	// One (id, path) record of the cache file.
	struct CacheRecord {
		ID id = INVALID_ID;
		String path;
	};

private:
	// One entry of the id table: the path as NUL-terminated UTF-8, and
	// whether the cache file holds this exact record.
	struct Cache {
		CharString cs;
		bool in_cache_file = false;
	};

	Mutex mutex;
	HashMap<ID, Cache> unique_ids;
	bool ids_by_path_enabled = false;
	HashMap<String, ID> ids_by_path;
	uint32_t cache_file_count = 0;
	bool dirty = false;
	bool table_filled = false;

	static ResourceUID *singleton;

	// Fills p_bytes from the system's cryptographic random source.
	Error _get_random_bytes(uint8_t *r_bytes, int p_count);

protected:
	static void _bind_methods();

public:
	// Lets the editor fill the table on demand when an id is not found.
	static void (*unknown_id_hook)();

	static ResourceUID *get_singleton() { return singleton; }

	String id_to_text(ID p_id) const;
	ID text_to_id(const String &p_text) const;

	// A fresh random id not in the table, or INVALID_ID.
	ID create_id();
	// An id derived from the project, the path and the file's content: the
	// same inputs give the same id on every machine.
	ID create_id_for_path(const String &p_path);
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	// Reverse lookup; INVALID_ID when absent or the reverse table is off.
	ID find_id_for_path(const String &p_path) const;

	// The reverse table is kept only while enabled (outside the editor).
	void set_ids_by_path_enabled(bool p_enabled) { ids_by_path_enabled = p_enabled; }
	bool is_ids_by_path_enabled() const { return ids_by_path_enabled; }

	[[nodiscard]] Error load_from_cache(bool p_reset);
	[[nodiscard]] Error save_to_cache();
	[[nodiscard]] Error flush_cache();
	void clear();

	static String uid_to_path(const String &p_uid);
	static String ensure_path(const String &p_path_or_uid);
	static String path_to_uid(const String &p_path);
	static String cache_file_path();
	// The whole cache file for the records, in order.
	static Vector<uint8_t> encode_cache(const Vector<CacheRecord> &p_records);
	// Finds one id in an open cache file (left at its start) without loading it.
	static String get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid);

	ResourceUID();
	~ResourceUID() override;
};
