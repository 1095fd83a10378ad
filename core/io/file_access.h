#pragma once

// FileAccess: one open file, read and written through a byte cursor. The
// static side picks the implementation registered for a path's access type
// ("res://", "user://" or a plain file-system path) and offers whole-file
// helpers. Integers are little-endian unless the file is switched to
// big-endian.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdint>

class FileAccess : public RefCounted {
	ZVCLASS(FileAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES, // 0: paths under the project's resource root
		ACCESS_USERDATA, // 1: paths under the user data root
		ACCESS_FILESYSTEM, // 2: any path of the host file system
		ACCESS_PIPE, // 3: named pipes (no implementation yet)
		ACCESS_MAX
	};

	enum ModeFlags : int32_t {
		READ = 1,
		WRITE = 2, // creates or truncates
		READ_WRITE = 3, // the file must exist
		WRITE_READ = 7, // creates or truncates, then reads and writes
	};

	// Same values as the modes of Compression.
	enum CompressionMode : int32_t {
		COMPRESSION_FASTLZ = 0,
		COMPRESSION_DEFLATE = 1,
		COMPRESSION_ZSTD = 2,
		COMPRESSION_GZIP = 3,
		COMPRESSION_BROTLI = 4,
	};

	typedef Ref<FileAccess> (*CreateFunc)();

	// Returned by get_buffer when the read fails outright.
	static constexpr uint64_t BUFFER_READ_FAILED = UINT64_MAX;

private:
	static CreateFunc create_func[ACCESS_MAX];
	static bool backup_save;
	static String resource_root;
	static String user_data_root;

	AccessType _access_type = ACCESS_FILESYSTEM;
	bool big_endian = false;

	template <typename T>
	static Ref<FileAccess> _create_builtin() { return memnew(T); }

	static Ref<FileAccess> _open_quiet(const String &p_path, int32_t p_mode_flags, Error *r_error);
	// Script-facing open: the error goes to the thread's last open error.
	static Ref<FileAccess> _open_bound(const String &p_path, ModeFlags p_mode_flags);

protected:
	static void _bind_methods();

	// Turns backslashes into "/" and maps "res://" and "user://" onto their
	// host roots; other paths pass through unchanged.
	virtual String fix_path(const String &p_path) const;

	// Opens p_path (as the caller gave it; the implementation fixes it) in
	// the given mode, closing any file still open.
	virtual Error open_internal(const String &p_path, int32_t p_mode_flags) = 0;
	// Modification time of a host path, seconds since the epoch; 0 when unknown.
	virtual uint64_t _get_modified_time(const String &p_file) = 0;

public:
	// Default bodies: only platform file accesses with attribute streams override them.
	virtual Vector<uint8_t> _get_extended_attribute(const String & /*p_file*/, const String & /*p_attribute_name*/) { return Vector<uint8_t>(); }
	virtual Error _set_extended_attribute(const String & /*p_file*/, const String & /*p_attribute_name*/, const Vector<uint8_t> & /*p_data*/) { return ERR_UNAVAILABLE; }
	virtual Error _remove_extended_attribute(const String & /*p_file*/, const String & /*p_attribute_name*/) { return ERR_UNAVAILABLE; }
	virtual Vector<String> _get_extended_attributes_list(const String & /*p_file*/) { return Vector<String>(); }

	AccessType get_access_type() const { return _access_type; }
	void set_access_type(AccessType p_access) { _access_type = p_access; }

	virtual bool is_open() const = 0;
	// The path the file was opened with, and the host path it was resolved to.
	virtual String get_path() const = 0;
	virtual String get_path_absolute() const = 0;

	virtual void seek(uint64_t p_position) = 0;
	// Moves to p_position bytes from the end (negative goes back).
	virtual void seek_end(int64_t p_position = 0) = 0;
	virtual uint64_t get_position() const = 0;
	virtual uint64_t get_length() const = 0;
	// True once a read has gone past the end of the file.
	virtual bool eof_reached() const = 0;
	// OK, ERR_FILE_EOF after reading past the end, or the last failure.
	virtual Error get_error() const = 0;

	// Reads up to p_length bytes; the count read, or BUFFER_READ_FAILED.
	// Bytes past the end of the file are left untouched.
	virtual uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const = 0;
	Vector<uint8_t> get_buffer(int64_t p_length) const;

	uint8_t get_8() const;
	uint16_t get_16() const;
	uint32_t get_32() const;
	uint64_t get_64() const;
	float get_float() const;
	double get_double() const;
	// Reads a 32-bit length, then that many bytes of UTF-8.
	String get_pascal_string();
	// One line without its end (LF, CR LF, lone CR, zero byte or end of file), from UTF-8.
	String get_line() const;
	// The rest of the file from the current position, as UTF-8 text.
	String get_as_utf8_string(bool p_skip_cr = false) const;
	// The whole file from the start, as UTF-8 text.
	String get_as_text(bool p_skip_cr = false) const;

	virtual bool is_big_endian() const { return big_endian; }
	virtual void set_big_endian(bool p_big_endian) { big_endian = p_big_endian; }

	virtual Error resize(int64_t p_length) = 0;
	virtual void flush() = 0;
	virtual bool store_buffer(const uint8_t *p_src, uint64_t p_length) = 0;
	bool store_buffer(const Vector<uint8_t> &p_buffer);
	bool store_8(uint8_t p_dest);
	bool store_16(uint16_t p_dest);
	bool store_32(uint32_t p_dest);
	bool store_64(uint64_t p_dest);
	bool store_float(float p_dest);
	bool store_double(double p_dest);
	// The text as UTF-8 with no terminator; nothing for an empty string.
	bool store_string(const String &p_string);
	// The text as UTF-8 followed by a line feed.
	bool store_line(const String &p_line);
	// A 32-bit byte length, then the UTF-8 bytes.
	bool store_pascal_string(const String &p_string);

	virtual void close() = 0;
	// Whether a file exists at the (fixed) path, for this access type.
	virtual bool file_exists(const String &p_name) = 0;

	// A new, unopened file access for the access type; null when none is registered.
	static Ref<FileAccess> create(AccessType p_access);
	// A new, unopened file access of the type the path's prefix selects.
	static Ref<FileAccess> create_for_path(const String &p_path);
	// Opens a file; null with the error in r_error (and in the thread's last open error).
	static Ref<FileAccess> open(const String &p_path, int32_t p_mode_flags, Error *r_error = nullptr);
	// The calling thread's last open error.
	static Error get_open_error();
	// Whether the path can be opened for reading.
	static bool exists(const String &p_name);
	// Seconds since the epoch; 0 with a report when no file access can be made for the path.
	static uint64_t get_modified_time(const String &p_file);

	static Vector<uint8_t> get_file_as_bytes(const String &p_path, Error *r_error = nullptr);
	static String get_file_as_string(const String &p_path, Error *r_error = nullptr);
	// Script-facing forms: the error goes to the calling thread's last open error.
	static Vector<uint8_t> _get_file_as_bytes(const String &p_path) { return get_file_as_bytes(p_path, &last_file_open_error); }
	static String _get_file_as_string(const String &p_path) { return get_file_as_string(p_path, &last_file_open_error); }

	// The MD5 of the whole file as 32 lower-case hex digits; empty when it can't be opened.
	static String get_md5(const String &p_file);

	// While set, a file opened for writing is written to its path plus ".tmp"
	// and moved into place when closed.
	static void set_backup_save(bool p_enable) { backup_save = p_enable; }
	static bool is_backup_save_enabled() { return backup_save; }

	// Host folders that "res://" and "user://" map to; while one is empty its
	// paths are relative to the process's current folder. Set at start-up.
	static void set_resource_root(const String &p_root);
	static String get_resource_root();
	static void set_user_data_root(const String &p_root);
	static String get_user_data_root();
	// Maps "res://" and "user://" onto the roots (backslashes become "/");
	// other paths pass through.
	static String globalize_path(const String &p_path);

	// Registers T as the implementation for an access type.
	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	static thread_local Error last_file_open_error;

	FileAccess() {}
	virtual ~FileAccess() {}
};

// Growable byte store for one line being read: inline until the line passes
// 256 bytes, then a heap vector doubled as needed.
struct FileLineBuffer {
	Vector<uint8_t> heap;
	uint8_t inline_store[256];
	uint8_t *buffer = inline_store;
	int64_t capacity = 256;
	int64_t written = 0;

	FileLineBuffer() = default;
	// buffer may point into this object, so it must not be copied.
	FileLineBuffer(const FileLineBuffer &) = delete;
	FileLineBuffer &operator=(const FileLineBuffer &) = delete;

	bool grow();
	void push_back(uint8_t p_char);
};
