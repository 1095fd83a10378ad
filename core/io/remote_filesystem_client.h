#pragma once

// RemoteFilesystemClient: the device side of the remote file system. It
// connects to the editor's file server, says which files its local cache
// already holds, and receives the files that changed since plus the list of
// files to delete, so that a game can run from a project served over the
// network. Everything the server sends is untrusted: lengths are bounded and
// every path must stay inside the cache folder.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdint>

class StreamPeerTCP;
template <typename T>
class Ref;

class RemoteFilesystemClient {
public:
	// Longest path, in UTF-8 bytes, accepted from the server.
	static constexpr uint32_t MAX_PATH_BYTES = 4096;
	static constexpr int PASSWORD_LENGTH = 32;
	static constexpr uint32_t PROTOCOL_VERSION = 1;

private:
	// Folder of the synchronised project; empty until a synchronisation set it.
	String cache_path;
	// Folder the cache goes in; the OS cache folder when empty.
	String cache_base_dir;
	// The device's feature tags, sent to the server to pick remapped imports.
	Vector<String> tags;

	String _get_cache_root() const;
	Error _store_file(const Ref<StreamPeerTCP> &p_peer, const String &p_path, uint64_t p_length);

public:
	// Whether the path from the server is a plain relative path that cannot
	// leave the folder it is joined to.
	static bool is_safe_relative_path(const String &p_path);

	void set_cache_base_dir(const String &p_dir) { cache_base_dir = p_dir; }
	void set_tags(const Vector<String> &p_tags) { tags = p_tags; }
	Vector<String> get_tags() const { return tags; }

	// Brings the local cache up to date with the server and gives the folder
	// the project can then be read from.
	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path);

	bool is_configured() const { return !cache_path.is_empty(); }
	String get_cache_path() const { return cache_path; }
};
