#include "core/io/file_access_os.h"

#include "core/error/error_macros.h"

#include <cerrno>
#include <chrono>
#include <cwchar>
#include <string>
#include <system_error>

// 64-bit stream positions: the C runtime's plain fseek/ftell take a long,
// which is 32 bits on Windows.
static int _seek64(FILE *p_file, int64_t p_offset, int p_whence) {
#ifdef _WIN32
	return _fseeki64(p_file, p_offset, p_whence);
#else
	return fseeko(p_file, off_t(p_offset), p_whence);
#endif
}

static int64_t _tell64(FILE *p_file) {
#ifdef _WIN32
	return _ftelli64(p_file);
#else
	return int64_t(ftello(p_file));
#endif
}

static FILE *_open_stream(const std::filesystem::path &p_path, const char *p_mode) {
#ifdef _WIN32
	std::wstring mode;
	for (const char *c = p_mode; *c; c++) {
		mode.push_back(wchar_t(*c));
	}
	return _wfopen(p_path.c_str(), mode.c_str());
#else
	return fopen(p_path.c_str(), p_mode);
#endif
}

std::filesystem::path FileAccessOS::to_native(const String &p_path) {
	const CharString utf8 = p_path.utf8();
	return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t *>(utf8.get_data()), size_t(utf8.length())));
}

String FileAccessOS::from_native(const std::filesystem::path &p_path) {
	const std::u8string text = p_path.generic_u8string();
	return String::from_utf8(reinterpret_cast<const char *>(text.data()), int64_t(text.size()));
}

FileAccessOS::~FileAccessOS() {
	_close();
}

Error FileAccessOS::open_internal(const String &p_path, int32_t p_mode_flags) {
	_close();

	const char *mode = nullptr;
	switch (p_mode_flags) {
		case READ:
			mode = "rb";
			break;
		case WRITE:
			mode = "wb";
			break;
		case READ_WRITE:
			mode = "rb+";
			break;
		case WRITE_READ:
			mode = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	source_path = p_path;
	path = fix_path(p_path);
	if (path.is_empty()) {
		return ERR_FILE_CANT_OPEN;
	}

	// Some C runtimes open a folder for reading; a folder is never a file here.
	std::error_code ec;
	if (std::filesystem::is_directory(to_native(path), ec)) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}

	String open_path = path;
	if (p_mode_flags == WRITE && is_backup_save_enabled()) {
		target_path = path;
		open_path = path + ".tmp";
	}

	errno = 0;
	f = _open_stream(to_native(open_path), mode);
	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		target_path = String();
		return last_error;
	}
	path = open_path;
	open_mode = p_mode_flags;
	last_operation = 0;
	last_error = OK;
	eof = false;
	return OK;
}

void FileAccessOS::_close() {
	if (f == nullptr) {
		return;
	}
	fclose(f);
	f = nullptr;
	open_mode = 0;
	last_operation = 0;
	eof = false;

	if (!target_path.is_empty()) {
		std::error_code ec;
		std::filesystem::rename(to_native(path), to_native(target_path), ec);
		const String target = target_path;
		target_path = String();
		ERR_FAIL_COND_MSG(ec, "Can't move the temporary file '" + path + "' to '" + target + "'.");
		path = target;
	}
}

void FileAccessOS::_check_errors(bool p_write) const {
	ERR_FAIL_NULL(f);
	last_error = OK;
	if (ferror(f)) {
		if (p_write) {
			last_error = ERR_FILE_CANT_WRITE;
			return;
		}
		last_error = ERR_FILE_CANT_READ;
	}
	if (!p_write && feof(f)) {
		last_error = ERR_FILE_EOF;
		eof = true;
	}
}

void FileAccessOS::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	last_operation = 0;
	eof = false;
	if (_seek64(f, int64_t(p_position), SEEK_SET) != 0) {
		_check_errors(false);
	} else {
		last_error = OK;
	}
}

void FileAccessOS::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	last_operation = 0;
	eof = false;
	if (_seek64(f, p_position, SEEK_END) != 0) {
		_check_errors(false);
	} else {
		last_error = OK;
	}
}

uint64_t FileAccessOS::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const int64_t position = _tell64(f);
	if (position < 0) {
		_check_errors(false);
	}
	return uint64_t(position);
}

uint64_t FileAccessOS::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const int64_t position = _tell64(f);
	_seek64(f, 0, SEEK_END);
	const int64_t length = _tell64(f);
	_seek64(f, position, SEEK_SET);
	// The seeks end any read or write run, as the C runtime requires.
	last_operation = 0;
	return length < 0 ? 0 : uint64_t(length);
}

uint64_t FileAccessOS::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, BUFFER_READ_FAILED, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, BUFFER_READ_FAILED);
	if (p_length == 0) {
		return 0;
	}
	if (open_mode == READ_WRITE || open_mode == WRITE_READ) {
		if (last_operation == 2) {
			fflush(f);
		}
		last_operation = 1;
	}
	const uint64_t read = fread(p_dst, 1, size_t(p_length), f);
	_check_errors(false);
	return read;
}

bool FileAccessOS::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	if (p_length == 0) {
		return true;
	}
	if (open_mode == READ_WRITE || open_mode == WRITE_READ) {
		if (last_operation == 1) {
			_seek64(f, 0, SEEK_CUR);
		}
		last_operation = 2;
	}
	const uint64_t written = fwrite(p_src, 1, size_t(p_length), f);
	last_error = ferror(f) ? ERR_FILE_CANT_WRITE : OK;
	return written == p_length;
}

void FileAccessOS::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	fflush(f);
	if (last_operation == 2) {
		last_operation = 0;
	}
}

Error FileAccessOS::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	ERR_FAIL_COND_V(p_length < 0, ERR_INVALID_PARAMETER);
	fflush(f);
	std::error_code ec;
	std::filesystem::resize_file(to_native(path), uint64_t(p_length), ec);
	if (ec) {
		return ec == std::errc::no_space_on_device ? ERR_OUT_OF_MEMORY : FAILED;
	}
	// Keep the position inside the file after shrinking it.
	if (get_position() > uint64_t(p_length)) {
		seek(uint64_t(p_length));
	}
	return OK;
}

bool FileAccessOS::file_exists(const String &p_name) {
	std::error_code ec;
	return std::filesystem::is_regular_file(to_native(fix_path(p_name)), ec);
}

uint64_t FileAccessOS::_get_modified_time(const String &p_file) {
	std::error_code ec;
	const std::filesystem::file_time_type time = std::filesystem::last_write_time(to_native(p_file), ec);
	if (ec) {
		return 0;
	}
	const auto system_time = std::chrono::file_clock::to_sys(time);
	const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(system_time.time_since_epoch()).count();
	return seconds > 0 ? uint64_t(seconds) : 0;
}
