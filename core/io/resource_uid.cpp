#include "core/io/resource_uid.h"

#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <cstring>
#include <random>

// Digit values 0 to 33; there is no 'z' and no '9' in a written id.
static constexpr char uuid_characters[] = "abcdefghijklmnopqrstuvwxy012345678";
static constexpr uint32_t uuid_base = 34;
static constexpr uint64_t id_value_mask = 0x7FFFFFFFFFFFFFFFULL;

// The project's data folder; the project settings will own this name.
static const char *project_data_path = "res://.zorvo";

ResourceUID *ResourceUID::singleton = nullptr;
void (*ResourceUID::unknown_id_hook)() = nullptr;

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

ResourceUID::~ResourceUID() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ResourceUID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("id_to_text", "id"), &ResourceUID::id_to_text);
	ClassDB::bind_method(D_METHOD("text_to_id", "text_id"), &ResourceUID::text_to_id);
	ClassDB::bind_method(D_METHOD("create_id"), &ResourceUID::create_id);
	ClassDB::bind_method(D_METHOD("create_id_for_path", "path"), &ResourceUID::create_id_for_path);
	ClassDB::bind_method(D_METHOD("has_id", "id"), &ResourceUID::has_id);
	ClassDB::bind_method(D_METHOD("add_id", "id", "path"), &ResourceUID::add_id);
	ClassDB::bind_method(D_METHOD("set_id", "id", "path"), &ResourceUID::set_id);
	ClassDB::bind_method(D_METHOD("get_id_path", "id"), &ResourceUID::get_id_path);
	ClassDB::bind_method(D_METHOD("remove_id", "id"), &ResourceUID::remove_id);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("uid_to_path", "uid"), &ResourceUID::uid_to_path);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("path_to_uid", "path"), &ResourceUID::path_to_uid);
	ClassDB::bind_static_method("ResourceUID", D_METHOD("ensure_path", "path_or_uid"), &ResourceUID::ensure_path);
	BIND_CONSTANT(INVALID_ID);
}

// ---------------------------------------------------------------------------
// Text form

String ResourceUID::id_to_text(ID p_id) const {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	// At most 13 digits for 63 bits; written least significant first.
	char32_t digits[16];
	int count = 0;
	uint64_t value = uint64_t(p_id);
	do {
		digits[count++] = char32_t(uuid_characters[value % uuid_base]);
		value /= uuid_base;
	} while (value != 0);

	String text = "uid://";
	for (int i = count - 1; i >= 0; i--) {
		text += digits[i];
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
	if (!p_text.begins_with("uid://") || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	const int64_t length = p_text.length();
	uint64_t value = 0;
	for (int64_t i = 6; i < length; i++) {
		value *= uuid_base;
		const char32_t c = p_text[i];
		if (c >= 'a' && c <= 'z') {
			value += uint64_t(c - 'a');
		} else if (c >= '0' && c <= '9') {
			value += uint64_t(c - '0' + 25);
		} else {
			return INVALID_ID;
		}
	}
	return ID(value & id_value_mask);
}

// ---------------------------------------------------------------------------
// Drawing ids

Error ResourceUID::_get_random_bytes(uint8_t *r_bytes, int p_count) {
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		return os->get_entropy(r_bytes, p_count);
	}
	// Before the OS layer exists (tools, tests) the C++ library's source
	// stands in.
	static std::random_device device;
	for (int i = 0; i < p_count; i++) {
		r_bytes[i] = uint8_t(device() & 0xFF);
	}
	return OK;
}

ResourceUID::ID ResourceUID::create_id() {
	while (true) {
		ID id = INVALID_ID;
		MutexLock lock(mutex);
		const Error err = _get_random_bytes(reinterpret_cast<uint8_t *>(&id), int(sizeof(id)));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		id &= ID(id_value_mask);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	// The project name joins the seed once the project settings exist; until
	// then it is the empty text.
	const String project_name;
	const uint64_t seed = project_name.hash64() * p_path.to_lower().hash64() * FileAccess::get_md5(p_path).hash64();
	RandomPCG rng(seed);
	while (true) {
		const uint64_t lo = rng.rand();
		const uint64_t hi = rng.rand();
		const ID id = ID(((hi << 32) | lo) & id_value_mask);
		MutexLock lock(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

// ---------------------------------------------------------------------------
// The table

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	Cache c;
	c.cs = p_path.utf8();
	c.in_cache_file = false;
	unique_ids[p_id] = c;
	if (ids_by_path_enabled) {
		ids_by_path[p_path] = p_id;
	}
	dirty = true;
	table_filled = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	const CharString cs = p_path.utf8();
	Cache &entry = unique_ids[p_id];
	const int64_t new_length = cs.length();
	if (new_length == entry.cs.length() && std::memcmp(cs.get_data(), entry.cs.get_data(), size_t(new_length)) == 0) {
		return;
	}
	entry.cs = cs;
	entry.in_cache_file = false;
	if (ids_by_path_enabled) {
		// The old path keeps resolving to the id until the table is rebuilt.
		ids_by_path[p_path] = p_id;
	}
	dirty = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	const Cache *entry = unique_ids.getptr(p_id);
	if (entry == nullptr && unknown_id_hook != nullptr) {
		// The hook may add ids on this thread; the lock is re-entrant.
		unknown_id_hook();
		entry = unique_ids.getptr(p_id);
	}
	if (entry != nullptr) {
		return String::from_utf8(entry->cs.get_data(), entry->cs.length());
	}
	if (table_filled) {
		ERR_FAIL_V_MSG(String(), vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	}
	return String();
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (ids_by_path_enabled) {
		const Cache &entry = unique_ids[p_id];
		ids_by_path.erase(String::from_utf8(entry.cs.get_data(), entry.cs.length()));
	}
	unique_ids.erase(p_id);
}

ResourceUID::ID ResourceUID::find_id_for_path(const String &p_path) const {
	MutexLock lock(mutex);
	const ID *id = ids_by_path.getptr(p_path);
	return id != nullptr ? *id : INVALID_ID;
}

void ResourceUID::clear() {
	MutexLock lock(mutex);
	unique_ids.clear();
	ids_by_path.clear();
	cache_file_count = 0;
	dirty = false;
}

// ---------------------------------------------------------------------------
// Static helpers

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(singleton->text_to_id(p_uid));
}

String ResourceUID::ensure_path(const String &p_path_or_uid) {
	if (p_path_or_uid.begins_with("uid://")) {
		return uid_to_path(p_path_or_uid);
	}
	return p_path_or_uid;
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	if (id == INVALID_ID || singleton == nullptr) {
		return p_path;
	}
	return singleton->id_to_text(id);
}

String ResourceUID::cache_file_path() {
	return String(project_data_path).path_join("uid_cache.bin");
}

static void _put_32(Vector<uint8_t> &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

static void _put_64(Vector<uint8_t> &r_bytes, uint64_t p_value) {
	for (int i = 0; i < 8; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

Vector<uint8_t> ResourceUID::encode_cache(const Vector<CacheRecord> &p_records) {
	Vector<uint8_t> bytes;
	_put_32(bytes, uint32_t(p_records.size()));
	for (const CacheRecord &record : p_records) {
		const CharString cs = record.path.utf8();
		_put_64(bytes, uint64_t(record.id));
		_put_32(bytes, uint32_t(cs.length()));
		for (int64_t i = 0; i < cs.length(); i++) {
			bytes.push_back(uint8_t(cs.get_data()[i]));
		}
	}
	return bytes;
}

// ---------------------------------------------------------------------------
// The cache file

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(cache_file_path(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock lock(mutex);
	if (p_reset) {
		ids_by_path.clear();
		unique_ids.clear();
	}

	const uint32_t entry_count = f->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID id = ID(f->get_64());
		const uint32_t len = f->get_32();
		Cache c;
		// Summed in 64 bits: a length of 2^32 - 1 must not wrap to 0.
		c.cs.resize(int64_t(len) + 1);
		ERR_FAIL_COND_V(c.cs.size() != int64_t(len) + 1, ERR_FILE_CORRUPT);
		c.cs.ptrw()[len] = 0;
		const uint64_t rl = f->get_buffer(reinterpret_cast<uint8_t *>(c.cs.ptrw()), len);
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
		c.in_cache_file = true;
		if (ids_by_path_enabled) {
			ids_by_path[String::from_utf8(c.cs.get_data(), int64_t(len))] = id;
		}
		unique_ids[id] = c;
	}
	cache_file_count = entry_count;
	dirty = false;
	table_filled = true;
	return OK;
}

Error ResourceUID::save_to_cache() {
	const String cache_file = cache_file_path();
	if (!FileAccess::exists(cache_file)) {
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		if (d.is_valid()) {
			(void)d->make_dir_recursive(cache_file.get_base_dir());
		}
	}
	Ref<FileAccess> f = FileAccess::open(cache_file, FileAccess::WRITE);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock lock(mutex);
	cache_file_count = 0;
	Vector<CacheRecord> records;
	for (KeyValue<ID, Cache> &E : unique_ids) {
		CacheRecord record;
		record.id = E.key;
		record.path = String::from_utf8(E.value.cs.get_data(), E.value.cs.length());
		records.push_back(record);
		E.value.in_cache_file = true;
		cache_file_count++;
	}
	f->store_buffer(encode_cache(records));
	dirty = false;
	return OK;
}

Error ResourceUID::flush_cache() {
	if (!dirty) {
		return OK;
	}
	if (cache_file_count == 0) {
		return save_to_cache();
	}

	MutexLock lock(mutex);
	Ref<FileAccess> f;
	for (KeyValue<ID, Cache> &E : unique_ids) {
		if (E.value.in_cache_file) {
			continue;
		}
		if (f.is_null()) {
			f = FileAccess::open(cache_file_path(), FileAccess::READ_WRITE);
			if (f.is_null()) {
				return ERR_CANT_OPEN;
			}
			f->seek_end();
		}
		const int64_t len = E.value.cs.length();
		f->store_64(uint64_t(E.key));
		f->store_32(uint32_t(len));
		f->store_buffer(reinterpret_cast<const uint8_t *>(E.value.cs.get_data()), uint64_t(len));
		E.value.in_cache_file = true;
		cache_file_count++;
	}
	if (f.is_valid()) {
		f->seek(0);
		f->store_32(cache_file_count);
	}
	dirty = false;
	return OK;
}

String ResourceUID::get_path_from_cache(const Ref<FileAccess> &p_cache_file, const String &p_uid) {
	if (singleton == nullptr) {
		return String();
	}
	const ID id = singleton->text_to_id(p_uid);
	if (id == INVALID_ID) {
		return String();
	}
	const uint32_t entry_count = p_cache_file->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		const ID file_id = ID(p_cache_file->get_64());
		const uint32_t len = p_cache_file->get_32();
		if (file_id == id) {
			CharString cs;
			cs.resize(int64_t(len) + 1);
			ERR_FAIL_COND_V(cs.size() != int64_t(len) + 1, String());
			cs.ptrw()[len] = 0;
			const uint64_t rl = p_cache_file->get_buffer(reinterpret_cast<uint8_t *>(cs.ptrw()), len);
			ERR_FAIL_COND_V(rl != len, String());
			return String::from_utf8(cs.get_data(), int64_t(len));
		}
		p_cache_file->seek(p_cache_file->get_position() + len);
		ERR_FAIL_COND_V(p_cache_file->eof_reached(), String());
	}
	return String();
}
