#include "core/io/file_access.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/file_access_os.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"

#include <mbedtls/md5.h>

#include <cstring>

static_assert(int(FileAccess::COMPRESSION_FASTLZ) == int(Compression::MODE_FASTLZ));
static_assert(int(FileAccess::COMPRESSION_DEFLATE) == int(Compression::MODE_DEFLATE));
static_assert(int(FileAccess::COMPRESSION_ZSTD) == int(Compression::MODE_ZSTD));
static_assert(int(FileAccess::COMPRESSION_GZIP) == int(Compression::MODE_GZIP));
static_assert(int(FileAccess::COMPRESSION_BROTLI) == int(Compression::MODE_BROTLI));

// Until a platform registers its own, the host file system serves every
// ordinary access type; pipes have no implementation yet.
FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {
	FileAccess::_create_builtin<FileAccessOS>,
	FileAccess::_create_builtin<FileAccessOS>,
	FileAccess::_create_builtin<FileAccessOS>,
	nullptr,
};
bool FileAccess::backup_save = false;
String FileAccess::resource_root;
String FileAccess::user_data_root;
thread_local Error FileAccess::last_file_open_error = OK;

VARIANT_ENUM_CAST(FileAccess::ModeFlags);
VARIANT_ENUM_CAST(FileAccess::CompressionMode);

Ref<FileAccess> FileAccess::_open_bound(const String &p_path, ModeFlags p_mode_flags) {
	return open(p_path, p_mode_flags);
}

void FileAccess::_bind_methods() {
	ClassDB::bind_static_method("FileAccess", D_METHOD("open", "path", "flags"), &FileAccess::_open_bound);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_open_error"), &FileAccess::get_open_error);
	ClassDB::bind_static_method("FileAccess", D_METHOD("file_exists", "path"), &FileAccess::exists);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_file_as_bytes", "path"), &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_file_as_string", "path"), &FileAccess::_get_file_as_string);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_md5", "path"), &FileAccess::get_md5);
	ClassDB::bind_static_method("FileAccess", D_METHOD("get_modified_time", "file"), &FileAccess::get_modified_time);

	ClassDB::bind_method(D_METHOD("resize", "length"), &FileAccess::resize);
	ClassDB::bind_method(D_METHOD("flush"), &FileAccess::flush);
	ClassDB::bind_method(D_METHOD("get_path"), &FileAccess::get_path);
	ClassDB::bind_method(D_METHOD("get_path_absolute"), &FileAccess::get_path_absolute);
	ClassDB::bind_method(D_METHOD("is_open"), &FileAccess::is_open);
	ClassDB::bind_method(D_METHOD("seek", "position"), &FileAccess::seek);
	ClassDB::bind_method(D_METHOD("seek_end", "position"), &FileAccess::seek_end, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_position"), &FileAccess::get_position);
	ClassDB::bind_method(D_METHOD("get_length"), &FileAccess::get_length);
	ClassDB::bind_method(D_METHOD("eof_reached"), &FileAccess::eof_reached);
	ClassDB::bind_method(D_METHOD("get_8"), &FileAccess::get_8);
	ClassDB::bind_method(D_METHOD("get_16"), &FileAccess::get_16);
	ClassDB::bind_method(D_METHOD("get_32"), &FileAccess::get_32);
	ClassDB::bind_method(D_METHOD("get_64"), &FileAccess::get_64);
	ClassDB::bind_method(D_METHOD("get_float"), &FileAccess::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &FileAccess::get_double);
	ClassDB::bind_method(D_METHOD("get_buffer", "length"), static_cast<Vector<uint8_t> (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method(D_METHOD("get_line"), &FileAccess::get_line);
	ClassDB::bind_method(D_METHOD("get_as_text", "skip_cr"), &FileAccess::get_as_text, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_pascal_string"), &FileAccess::get_pascal_string);
	ClassDB::bind_method(D_METHOD("is_big_endian"), &FileAccess::is_big_endian);
	ClassDB::bind_method(D_METHOD("set_big_endian", "big_endian"), &FileAccess::set_big_endian);
	ClassDB::bind_method(D_METHOD("get_error"), &FileAccess::get_error);
	ClassDB::bind_method(D_METHOD("store_8", "value"), &FileAccess::store_8);
	ClassDB::bind_method(D_METHOD("store_16", "value"), &FileAccess::store_16);
	ClassDB::bind_method(D_METHOD("store_32", "value"), &FileAccess::store_32);
	ClassDB::bind_method(D_METHOD("store_64", "value"), &FileAccess::store_64);
	ClassDB::bind_method(D_METHOD("store_float", "value"), &FileAccess::store_float);
	ClassDB::bind_method(D_METHOD("store_double", "value"), &FileAccess::store_double);
	ClassDB::bind_method(D_METHOD("store_buffer", "buffer"), static_cast<bool (FileAccess::*)(const Vector<uint8_t> &)>(&FileAccess::store_buffer));
	ClassDB::bind_method(D_METHOD("store_line", "line"), &FileAccess::store_line);
	ClassDB::bind_method(D_METHOD("store_string", "string"), &FileAccess::store_string);
	ClassDB::bind_method(D_METHOD("store_pascal_string", "string"), &FileAccess::store_pascal_string);
	ClassDB::bind_method(D_METHOD("close"), &FileAccess::close);

	BIND_ENUM_CONSTANT(READ);
	BIND_ENUM_CONSTANT(WRITE);
	BIND_ENUM_CONSTANT(READ_WRITE);
	BIND_ENUM_CONSTANT(WRITE_READ);

	BIND_ENUM_CONSTANT(COMPRESSION_FASTLZ);
	BIND_ENUM_CONSTANT(COMPRESSION_DEFLATE);
	BIND_ENUM_CONSTANT(COMPRESSION_ZSTD);
	BIND_ENUM_CONSTANT(COMPRESSION_GZIP);
	BIND_ENUM_CONSTANT(COMPRESSION_BROTLI);
}

// ---------------------------------------------------------------------------
// Roots and paths.

void FileAccess::set_resource_root(const String &p_root) {
	resource_root = p_root.replace_char('\\', '/');
}

String FileAccess::get_resource_root() {
	return resource_root;
}

void FileAccess::set_user_data_root(const String &p_root) {
	user_data_root = p_root.replace_char('\\', '/');
}

String FileAccess::get_user_data_root() {
	return user_data_root;
}

String FileAccess::globalize_path(const String &p_path) {
	const String path = p_path.replace_char('\\', '/');
	// An unset root leaves the rest relative, to the process's current folder.
	if (path.begins_with("res://")) {
		return resource_root.is_empty() ? path.substr(6) : resource_root.path_join(path.substr(6));
	}
	if (path.begins_with("user://")) {
		return user_data_root.is_empty() ? path.substr(7) : user_data_root.path_join(path.substr(7));
	}
	return path;
}

String FileAccess::fix_path(const String &p_path) const {
	return globalize_path(p_path);
}

// ---------------------------------------------------------------------------
// Creation and whole-file helpers.

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<FileAccess>());
	if (create_func[p_access] == nullptr) {
		return Ref<FileAccess>();
	}
	Ref<FileAccess> ret = create_func[p_access]();
	ret->set_access_type(p_access);
	return ret;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	if (p_path.begins_with("pipe://")) {
		return create(ACCESS_PIPE);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<FileAccess> FileAccess::_open_quiet(const String &p_path, int32_t p_mode_flags, Error *r_error) {
	Ref<FileAccess> ret = create_for_path(p_path);
	if (ret.is_null()) {
		if (r_error) {
			*r_error = ERR_UNAVAILABLE;
		}
		return Ref<FileAccess>();
	}
	const Error err = ret->open_internal(p_path, p_mode_flags);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		ret.unref();
	}
	return ret;
}

Ref<FileAccess> FileAccess::open(const String &p_path, int32_t p_mode_flags, Error *r_error) {
	Error err = OK;
	Ref<FileAccess> ret = _open_quiet(p_path, p_mode_flags, &err);
	last_file_open_error = err;
	if (r_error) {
		*r_error = err;
	}
	return ret;
}

Error FileAccess::get_open_error() {
	return last_file_open_error;
}

bool FileAccess::exists(const String &p_name) {
	// Asks without touching the thread's last open error.
	Error err = OK;
	Ref<FileAccess> f = _open_quiet(p_name, READ, &err);
	return f.is_valid();
}

uint64_t FileAccess::get_modified_time(const String &p_file) {
	Ref<FileAccess> fa = create_for_path(p_file);
	ERR_FAIL_COND_V_MSG(fa.is_null(), 0, vformat("Cannot create FileAccess for path '%s'.", p_file));
	return fa->_get_modified_time(fa->fix_path(p_file));
}

Vector<uint8_t> FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error == nullptr) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", p_path));
		}
		return Vector<uint8_t>();
	}
	Vector<uint8_t> data;
	data.resize(int64_t(f->get_length()));
	if (data.size() > 0) {
		const uint64_t read = f->get_buffer(data.ptrw(), uint64_t(data.size()));
		data.resize(read == BUFFER_READ_FAILED ? 0 : int64_t(read));
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const Vector<uint8_t> data = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	ERR_FAIL_COND_V_MSG(err != OK, String(), vformat("Can't get file as string from path '%s'.", p_path));
	return String::from_utf8(reinterpret_cast<const char *>(data.ptr()), data.size());
}

String FileAccess::get_md5(const String &p_file) {
	Ref<FileAccess> f = open(p_file, READ);
	if (f.is_null()) {
		return String();
	}
	mbedtls_md5_context ctx;
	mbedtls_md5_init(&ctx);
#if MBEDTLS_VERSION_MAJOR >= 3
	(void)mbedtls_md5_starts(&ctx);
#else
	(void)mbedtls_md5_starts_ret(&ctx);
#endif
	constexpr uint64_t CHUNK = 32768;
	Vector<uint8_t> block;
	block.resize(int64_t(CHUNK));
	while (true) {
		const uint64_t read = f->get_buffer(block.ptrw(), CHUNK);
		if (read == BUFFER_READ_FAILED || read == 0) {
			break;
		}
#if MBEDTLS_VERSION_MAJOR >= 3
		(void)mbedtls_md5_update(&ctx, block.ptr(), size_t(read));
#else
		(void)mbedtls_md5_update_ret(&ctx, block.ptr(), size_t(read));
#endif
		if (read < CHUNK) {
			break;
		}
	}
	uint8_t digest[16];
#if MBEDTLS_VERSION_MAJOR >= 3
	(void)mbedtls_md5_finish(&ctx, digest);
#else
	(void)mbedtls_md5_finish_ret(&ctx, digest);
#endif
	mbedtls_md5_free(&ctx);
	return String::hex_encode_buffer(digest, 16);
}

// ---------------------------------------------------------------------------
// Typed reads.

Vector<uint8_t> FileAccess::get_buffer(int64_t p_length) const {
	Vector<uint8_t> data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	ERR_FAIL_COND_V_MSG(data.resize(p_length) != OK, data, "Can't resize data to " + int_to_string(p_length) + " elements.");
	const uint64_t read = get_buffer(data.ptrw(), uint64_t(p_length));
	data.resize(read == BUFFER_READ_FAILED ? 0 : int64_t(read));
	return data;
}

// Reads p_size bytes into an integer, honouring the file's byte order.
// Bytes past the end stay 0.
static uint64_t _read_integer(const FileAccess *p_file, int p_size) {
	uint8_t bytes[8] = {};
	p_file->get_buffer(bytes, uint64_t(p_size));
	uint64_t value = 0;
	if (p_file->is_big_endian()) {
		for (int i = 0; i < p_size; i++) {
			value = (value << 8) | bytes[i];
		}
	} else {
		for (int i = p_size - 1; i >= 0; i--) {
			value = (value << 8) | bytes[i];
		}
	}
	return value;
}

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, 1);
	return data;
}

uint16_t FileAccess::get_16() const {
	return uint16_t(_read_integer(this, 2));
}

uint32_t FileAccess::get_32() const {
	return uint32_t(_read_integer(this, 4));
}

uint64_t FileAccess::get_64() const {
	return _read_integer(this, 8);
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

String FileAccess::get_pascal_string() {
	const uint32_t size = get_32();
	if (size == 0) {
		return String();
	}
	const Vector<uint8_t> bytes = get_buffer(int64_t(size));
	return String::from_utf8(reinterpret_cast<const char *>(bytes.ptr()), bytes.size());
}

String FileAccess::get_line() const {
	FileLineBuffer line;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\n' || c == '\0') {
			break;
		}
		if (c == '\r') {
			// A lone CR ends the line too; CR LF takes both bytes. Peeking only
			// when bytes remain keeps the end flag for the next read.
			if (get_position() < get_length()) {
				const uint8_t next = get_8();
				if (next != '\n') {
					const_cast<FileAccess *>(this)->seek(get_position() - 1);
				}
			}
			break;
		}
		line.push_back(c);
		c = get_8();
	}
	line.push_back(0);
	return String::from_utf8(reinterpret_cast<const char *>(line.buffer), line.written - 1);
}

String FileAccess::get_as_utf8_string(bool p_skip_cr) const {
	const uint64_t position = get_position();
	const uint64_t length = get_length();
	if (position >= length) {
		return String();
	}
	Vector<uint8_t> bytes = get_buffer(int64_t(length - position));
	if (p_skip_cr) {
		int64_t out = 0;
		uint8_t *w = bytes.ptrw();
		for (int64_t i = 0; i < bytes.size(); i++) {
			if (w[i] != '\r') {
				w[out++] = w[i];
			}
		}
		bytes.resize(out);
	}
	return String::from_utf8(reinterpret_cast<const char *>(bytes.ptr()), bytes.size());
}

String FileAccess::get_as_text(bool p_skip_cr) const {
	const uint64_t original = get_position();
	const_cast<FileAccess *>(this)->seek(0);
	const String text = get_as_utf8_string(p_skip_cr);
	const_cast<FileAccess *>(this)->seek(original);
	return text;
}

// ---------------------------------------------------------------------------
// Typed writes.

bool FileAccess::store_buffer(const Vector<uint8_t> &p_buffer) {
	if (p_buffer.is_empty()) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), uint64_t(p_buffer.size()));
}

// Writes the low p_size bytes of p_value in the file's byte order.
static bool _store_integer(FileAccess *p_file, uint64_t p_value, int p_size) {
	uint8_t bytes[8];
	for (int i = 0; i < p_size; i++) {
		const int shift = p_file->is_big_endian() ? (p_size - 1 - i) * 8 : i * 8;
		bytes[i] = uint8_t(p_value >> shift);
	}
	return p_file->store_buffer(bytes, uint64_t(p_size));
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, 1);
}

bool FileAccess::store_16(uint16_t p_dest) {
	return _store_integer(this, p_dest, 2);
}

bool FileAccess::store_32(uint32_t p_dest) {
	return _store_integer(this, p_dest, 4);
}

bool FileAccess::store_64(uint64_t p_dest) {
	return _store_integer(this, p_dest, 8);
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString cs = p_string.utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(cs.get_data()), uint64_t(cs.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	return store_32(uint32_t(cs.length())) && store_buffer(reinterpret_cast<const uint8_t *>(cs.get_data()), uint64_t(cs.length()));
}

// ---------------------------------------------------------------------------
// Line buffer.

bool FileLineBuffer::grow() {
	int64_t new_size = 1;
	while (new_size <= written) {
		new_size <<= 1;
	}
	if (heap.resize(new_size) != OK) {
		return false;
	}
	if (buffer == inline_store) {
		memcpy(heap.ptrw(), inline_store, size_t(written));
	}
	buffer = heap.ptrw();
	capacity = heap.size();
	ERR_FAIL_COND_V(written >= capacity, false);
	return true;
}

void FileLineBuffer::push_back(uint8_t p_char) {
	if (written >= capacity) {
		ERR_FAIL_COND(!grow());
	}
	buffer[written++] = p_char;
}
