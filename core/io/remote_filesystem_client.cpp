#include "core/io/remote_filesystem_client.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

// Received file data goes to disk in chunks of this size, so a length the
// server announces costs no memory up front.
static constexpr uint64_t FILE_CHUNK_SIZE = 64 * 1024;
// How long a connection attempt is waited for: this many waits of 100 ms.
static constexpr int CONNECT_WAIT_STEPS = 300;
static constexpr int CONNECT_WAIT_MSEC = 100;

static const char *CACHE_LIST_FILE = "remote_filesystem_cache.txt";
static const char *PROJECT_FOLDER = "project";

// Names that Windows opens as devices whatever folder they are in.
static bool _is_device_name(const String &p_part) {
	static const char *const DEVICES[] = { "con", "prn", "aux", "nul", "com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9" };
	const int64_t dot = p_part.find(".");
	const String stem = (dot < 0 ? p_part : p_part.substr(0, dot)).to_lower();
	for (const char *device : DEVICES) {
		if (stem == device) {
			return true;
		}
	}
	return false;
}

bool RemoteFilesystemClient::is_safe_relative_path(const String &p_path) {
	if (p_path.is_empty()) {
		return false;
	}
	for (int64_t i = 0; i < p_path.length(); i++) {
		const char32_t c = p_path[i];
		// A colon would start a drive ("C:") or a scheme ("res://"); control
		// characters (a zero above all) have no place in a file name.
		if (c == ':' || c < 0x20) {
			return false;
		}
	}
	const Vector<String> parts = p_path.replace("\\", "/").split("/");
	for (const String &part : parts) {
		// An empty part also catches a leading separator (an absolute path).
		if (part.is_empty()) {
			return false;
		}
		// Windows drops trailing dots and spaces, which would turn ".. " into
		// "..", so no part may end in either; this rules out "." and ".." too.
		const char32_t last = part[part.length() - 1];
		if (last == '.' || last == ' ') {
			return false;
		}
		if (_is_device_name(part)) {
			return false;
		}
	}
	return true;
}

String RemoteFilesystemClient::_get_cache_root() const {
	String base = cache_base_dir;
	if (base.is_empty() && OS::get_singleton()) {
		base = OS::get_singleton()->get_cache_dir();
	}
	if (base.is_empty()) {
		return String();
	}
	return base.path_join("remote_filesystem");
}

static Error _read_u32(const Ref<StreamPeerTCP> &p_peer, uint32_t &r_value) {
	uint8_t buf[4];
	const Error err = p_peer->get_data(buf, 4);
	r_value = decode_uint32(buf);
	return err;
}

static Error _read_u64(const Ref<StreamPeerTCP> &p_peer, uint64_t &r_value) {
	uint8_t buf[8];
	const Error err = p_peer->get_data(buf, 8);
	r_value = decode_uint64(buf);
	return err;
}

Error RemoteFilesystemClient::_store_file(const Ref<StreamPeerTCP> &p_peer, const String &p_path, uint64_t p_length) {
	Error err = DirAccess::make_dir_recursive_absolute(p_path.get_base_dir());
	ERR_FAIL_COND_V_MSG(err != OK, err, "Remote file system: cannot create the folder of '" + p_path + "'.");
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(f.is_null(), err, "Remote file system: cannot write '" + p_path + "'.");

	Vector<uint8_t> chunk;
	chunk.resize(int64_t(MIN(p_length, FILE_CHUNK_SIZE)));
	uint64_t left = p_length;
	while (left > 0) {
		const int step = int(MIN(left, FILE_CHUNK_SIZE));
		err = p_peer->get_data(chunk.ptrw(), step);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while receiving '" + p_path + "'.");
		ERR_FAIL_COND_V_MSG(!f->store_buffer(chunk.ptr(), uint64_t(step)), ERR_FILE_CANT_WRITE, "Remote file system: cannot write '" + p_path + "'.");
		left -= uint64_t(step);
	}
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_project_path) {
	const String root = _get_cache_root();
	ERR_FAIL_COND_V_MSG(root.is_empty(), ERR_UNCONFIGURED, "Remote file system: no cache folder available.");
	const String project_dir = root.path_join(PROJECT_FOLDER);
	const String list_path = root.path_join(CACHE_LIST_FILE);
	Error err = DirAccess::make_dir_recursive_absolute(project_dir);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Remote file system: cannot create the cache folder '" + project_dir + "'.");

	// What the cache holds: path relative to the project, and the time the server gave it.
	HashMap<String, uint64_t> cached;
	if (FileAccess::exists(list_path)) {
		const Vector<String> lines = FileAccess::get_file_as_string(list_path).split("\n");
		for (const String &line : lines) {
			const Vector<String> parts = line.split("::");
			if (parts.size() != 2 || !is_safe_relative_path(parts[0]) || !parts[1].is_valid_int()) {
				continue;
			}
			cached[parts[0]] = uint64_t(parts[1].to_int());
		}
	}

	// The request: header, password, tags and the compressed cache list.
	Ref<StreamPeerBuffer> request;
	request.instantiate();
	request->put_data(reinterpret_cast<const uint8_t *>("ZRFS"), 4);
	request->put_u32(PROTOCOL_VERSION);
	uint8_t password[PASSWORD_LENGTH] = {};
	for (int i = 0; i < PASSWORD_LENGTH && i < p_password.length(); i++) {
		password[i] = uint8_t(p_password[i]);
	}
	request->put_data(password, PASSWORD_LENGTH);
	request->put_u32(uint32_t(tags.size()));
	for (const String &tag : tags) {
		request->put_utf8_string(tag);
	}
	String list_text;
	for (const KeyValue<String, uint64_t> &entry : cached) {
		list_text += entry.key + "::" + String::num_uint64(entry.value) + "\n";
	}
	const CharString list_utf8 = list_text.utf8();
	request->put_u32(uint32_t(list_utf8.length()));
	if (list_utf8.length() > 0) {
		Vector<uint8_t> compressed;
		compressed.resize(Compression::get_max_compressed_buffer_size(list_utf8.length(), Compression::MODE_ZSTD));
		const int64_t size = Compression::compress(compressed.ptrw(), reinterpret_cast<const uint8_t *>(list_utf8.get_data()), list_utf8.length(), Compression::MODE_ZSTD);
		ERR_FAIL_COND_V_MSG(size < 0, FAILED, "Remote file system: cannot compress the cache list.");
		request->put_u32(uint32_t(size));
		request->put_data(compressed.ptr(), int(size));
	}

	// Connect.
	IPAddress ip;
	if (p_host.is_valid_ip_address()) {
		ip = IPAddress(p_host);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_host);
	}
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_CANT_RESOLVE, "Remote file system: cannot resolve host '" + p_host + "'.");

	Ref<StreamPeerTCP> tcp;
	tcp.instantiate();
	err = tcp->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Remote file system: cannot connect to " + p_host + ":" + String::num_int64(p_port) + ".");
	for (int i = 0; i < CONNECT_WAIT_STEPS && tcp->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		tcp->wait(NetSocket::POLL_TYPE_OUT, CONNECT_WAIT_MSEC);
		tcp->poll();
	}
	ERR_FAIL_COND_V_MSG(tcp->get_status() != StreamPeerSocket::STATUS_CONNECTED, ERR_CANT_CONNECT, "Remote file system: cannot connect to " + p_host + ":" + String::num_int64(p_port) + ".");

	const Vector<uint8_t> request_bytes = request->get_data_array();
	err = tcp->put_data(request_bytes.ptr(), int(request_bytes.size()));
	ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while sending the request.");

	// The reply. The server closes without a word on a wrong password or header.
	uint32_t entry_count = 0;
	err = _read_u32(tcp, entry_count);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the server closed the connection before sending its file list (wrong password?).");

	struct Entry {
		String path;
		uint64_t time = 0;
	};
	// Grows with the entries that really arrive, whatever count was announced.
	Vector<Entry> entries;
	for (uint32_t i = 0; i < entry_count; i++) {
		uint32_t path_len = 0;
		err = _read_u32(tcp, path_len);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while receiving the file list.");
		ERR_FAIL_COND_V_MSG(path_len == 0 || path_len > MAX_PATH_BYTES, ERR_INVALID_DATA, "Remote file system: the server sent a path of invalid length " + String::num_int64(path_len) + ".");
		uint8_t path_buf[MAX_PATH_BYTES];
		err = tcp->get_data(path_buf, int(path_len));
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while receiving the file list.");
		Entry entry;
		entry.path = String::from_utf8(reinterpret_cast<const char *>(path_buf), path_len);
		err = _read_u64(tcp, entry.time);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while receiving the file list.");
		// A path that could leave the cache folder ends the synchronisation.
		ERR_FAIL_COND_V_MSG(!is_safe_relative_path(entry.path), ERR_INVALID_DATA, "Remote file system: the server sent an unsafe path '" + entry.path + "'.");
		entries.push_back(entry);
	}

	for (const Entry &entry : entries) {
		if (entry.time != 0) {
			continue;
		}
		const String full = project_dir.path_join(entry.path);
		if (FileAccess::exists(full)) {
			DirAccess::remove_absolute(full);
		}
		cached.erase(entry.path);
	}

	for (const Entry &entry : entries) {
		if (entry.time == 0) {
			continue;
		}
		uint64_t length = 0;
		err = _read_u64(tcp, length);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote file system: the connection ended while receiving '" + entry.path + "'.");
		err = _store_file(tcp, project_dir.path_join(entry.path), length);
		if (err != OK) {
			return err;
		}
		cached[entry.path] = entry.time;
	}
	// The closing mark is not read: the server closes the connection after it.

	Ref<FileAccess> list = FileAccess::open(list_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(list.is_null(), err, "Remote file system: cannot write the cache list '" + list_path + "'.");
	String new_list;
	for (const KeyValue<String, uint64_t> &entry : cached) {
		new_list += entry.key + "::" + String::num_uint64(entry.value) + "\n";
	}
	list->store_string(new_list);
	list.unref();

	cache_path = project_dir;
	r_project_path = project_dir;
	return OK;
}
