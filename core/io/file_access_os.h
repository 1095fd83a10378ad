#pragma once

// FileAccessOS: files of the host file system through the C runtime's
// buffered streams. Paths are UTF-8; on Windows they are opened as wide
// paths so that any name works. Serves "res://" and "user://" through the
// roots set on FileAccess.

#include "core/io/file_access.h"

#include <cstdio>
#include <filesystem>

class FileAccessOS : public FileAccess {
	ZVCLASS(FileAccessOS, FileAccess);

	FILE *f = nullptr;
	int32_t open_mode = 0;
	// Read-write modes only: 0 none, 1 the last operation read, 2 it wrote.
	// The C runtime needs a flush or a seek when the direction changes.
	mutable int32_t last_operation = 0;
	mutable Error last_error = OK;
	// Set when a read went past the end; cleared by seeks. Kept apart from
	// the stream's own flag, which get_length's seeks would clear.
	mutable bool eof = false;
	String path; // the host path opened; the temporary file during a backup save
	String source_path; // the path as the caller gave it
	String target_path; // where a backup save moves the file on close; empty when none

	void _check_errors(bool p_write) const;
	void _close();

protected:
	Error open_internal(const String &p_path, int32_t p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override;

public:
	// The host path for a UTF-8 path text (wide on Windows).
	static std::filesystem::path to_native(const String &p_path);
	// A host path back as text, with "/" separators.
	static String from_native(const std::filesystem::path &p_path);

	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return source_path; }
	String get_path_absolute() const override { return path; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override { return eof; }
	Error get_error() const override { return last_error; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error resize(int64_t p_length) override;
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	void close() override { _close(); }
	bool file_exists(const String &p_name) override;

	FileAccessOS() {}
	~FileAccessOS() override;
};
