// String: paths, file names and identifiers. Pure text work: nothing here
// looks at the file system.

#include "core/io/ip_address.h"
#include "core/math/color.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

namespace {
struct UnicodeCodePointRange {
	char32_t first;
	char32_t last;
};
#include "core/string/ustring_identifier_ranges.gen.inc"
} // namespace

// In this order; both lists are part of the scripting interface.
static constexpr char32_t invalid_filename_characters[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };
static constexpr char32_t invalid_node_name_characters[] = { '.', ':', '@', '/', '"', '%' };

static _FORCE_INLINE_ bool _is_separator(char32_t p_char) {
	return p_char == '/' || p_char == '\\';
}

static _FORCE_INLINE_ bool _is_ascii_alnum(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9');
}

static _FORCE_INLINE_ bool _is_ascii_identifier_char(char32_t p_char) {
	return _is_ascii_alnum(p_char) || p_char == '_';
}

static _FORCE_INLINE_ bool _is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

template <size_t N>
static bool _in_ranges(const UnicodeCodePointRange (&p_ranges)[N], char32_t p_char) {
	// The last range whose first code point is not above p_char.
	size_t lo = 0;
	size_t hi = N;
	while (lo < hi) {
		const size_t mid = lo + (hi - lo) / 2;
		if (p_ranges[mid].first <= p_char) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo > 0 && p_char <= p_ranges[lo - 1].last;
}

bool is_unicode_identifier_start(char32_t p_char) {
	return _in_ranges(xid_start_ranges, p_char);
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return _in_ranges(xid_continue_ranges, p_char);
}

template <size_t N>
static _FORCE_INLINE_ bool _is_one_of(const char32_t (&p_set)[N], char32_t p_char) {
	for (char32_t c : p_set) {
		if (c == p_char) {
			return true;
		}
	}
	return false;
}

// Index of the last "/" or backslash, or -1.
static int64_t _last_separator(const String &p_path) {
	const char32_t *text = p_path.get_data();
	for (int64_t i = p_path.length() - 1; i >= 0; i--) {
		if (_is_separator(text[i])) {
			return i;
		}
	}
	return -1;
}

bool String::is_absolute_path() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = get_data();
	if (_is_separator(text[0])) {
		return true;
	}
	return len > 1 && (find(":/") != -1 || find(":\\") != -1);
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

bool String::is_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

String String::get_base_dir() const {
	// Where the root ends: after "scheme://", after a drive's ":/", after
	// "//server/share/", or after a leading "/". 0 means no root.
	int64_t end = 0;
	int64_t pos = find("://");
	if (pos != -1) {
		end = pos + 3;
	} else {
		pos = find(":/");
		if (pos == -1) {
			pos = find(":\\");
		}
		if (pos != -1) {
			end = pos + 2;
		} else {
			if (is_share_path()) {
				int64_t server_end = find_char('/', 2);
				if (server_end == -1) {
					server_end = find_char('\\', 2);
				}
				if (server_end != -1) {
					int64_t share_end = find_char('/', server_end + 1);
					if (share_end == -1) {
						share_end = find_char('\\', server_end + 1);
					}
					if (share_end != -1) {
						end = share_end + 1;
					}
				}
			}
			if (end == 0 && begins_with("/")) {
				end = 1;
			}
		}
	}

	const String root = substr(0, end);
	const String rest = substr(end);
	const int64_t sep = _last_separator(rest);
	if (sep == -1) {
		return root;
	}
	return root + rest.substr(0, sep);
}

String String::get_file() const {
	const int64_t sep = _last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_basename() const {
	const int64_t pos = rfind_char('.');
	if (pos == -1 || pos < _last_separator(*this)) {
		return *this;
	}
	return substr(0, pos);
}

String String::get_extension() const {
	const int64_t pos = rfind_char('.');
	if (pos == -1 || pos < _last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::path_join(const String &p_path) const {
	if (is_empty()) {
		return p_path;
	}
	if (ends_with("/") || p_path.begins_with("/")) {
		return *this + p_path;
	}
	return *this + "/" + p_path;
}

String String::simplify_path() const {
	// Split off the part that stays untouched: a scheme, the leading
	// separators, or a drive.
	int64_t drive_len = 0;
	const int64_t scheme_end = find("://");
	bool plain_scheme = scheme_end > 0;
	for (int64_t i = 0; plain_scheme && i < scheme_end; i++) {
		plain_scheme = _is_ascii_alnum(get_data()[i]);
	}
	if (plain_scheme) {
		drive_len = scheme_end + 3;
	} else if (is_share_path()) {
		drive_len = 2;
	} else if (begins_with("/") || begins_with("\\")) {
		drive_len = 1;
	} else {
		int64_t pos = find(":/");
		if (pos == -1) {
			pos = find(":\\");
		}
		// Only when no "/" comes before the drive: "a/b:/c" has no drive.
		if (pos != -1 && pos < find_char('/')) {
			drive_len = pos + 2;
		}
	}
	const String drive = substr(0, drive_len);

	// Splitting with empty parts dropped also folds repeated separators.
	Vector<String> dirs = substr(drive_len).replace_char('\\', '/').split("/", false);

	// ".." may climb above the start of a relative path, and above "res://"
	// (whose parts are relative to the project), but not above a real root.
	const bool keep_leading_up = !(is_absolute_path() && !begins_with("res://"));

	int64_t i = 0;
	while (i < dirs.size()) {
		const String &dir = dirs[i];
		if (dir == ".") {
			dirs.remove_at(i);
		} else if (dir == "..") {
			if (i == 0) {
				if (keep_leading_up) {
					i++;
				} else {
					dirs.remove_at(i);
				}
			} else if (dirs[i - 1] == "..") {
				i++;
			} else {
				dirs.remove_at(i);
				dirs.remove_at(i - 1);
				i--;
			}
		} else {
			i++;
		}
	}

	String result = drive;
	for (int64_t j = 0; j < dirs.size(); j++) {
		if (j > 0) {
			result += "/";
		}
		result += dirs[j];
	}
	return result;
}

// The parts of a directory path that starts and ends with "/", between those
// two; "/" alone gives one empty part.
static Vector<String> _inner_parts(const String &p_dir) {
	const int64_t len = p_dir.length();
	return (len > 2 ? p_dir.substr(1, len - 2) : String()).split("/");
}

String String::relative_path_to(const String &p_path) const {
	String src = replace_char('\\', '/');
	String dst = p_path.replace_char('\\', '/');
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both on the same root already.
	} else {
		// Drive letters and other roots: only a path on the same one has a relation.
		const String src_root = src.substr(0, src.find_char('/'));
		const String dst_root = dst.substr(0, dst.find_char('/'));
		if (src_root != dst_root) {
			return p_path;
		}
		src = src.substr(src_root.length());
		dst = dst.substr(dst_root.length());
	}

	const Vector<String> src_dirs = _inner_parts(src);
	const Vector<String> dst_dirs = _inner_parts(dst);

	int64_t common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String result;
	for (int64_t i = common; i < src_dirs.size(); i++) {
		result += "../";
	}
	for (int64_t i = common; i < dst_dirs.size(); i++) {
		result += dst_dirs[i] + "/";
	}
	if (result.is_empty()) {
		result = "./";
	}
	return result;
}

String String::relative_path_to_file(const String &p_path) const {
	const String src = replace_char('\\', '/');
	const String dst = p_path.replace_char('\\', '/');
	const String base_dir = dst.get_base_dir();
	const String relative = src.relative_path_to(base_dir);
	if (relative == base_dir) {
		return p_path; // No relation between the two.
	}
	return relative + dst.get_file();
}

String String::validate_filename() const {
	String name = strip_edges();
	const int64_t len = name.length();
	for (int64_t i = 0; i < len; i++) {
		if (_is_one_of(invalid_filename_characters, name[i])) {
			name.ptrw()[i] = '_';
		}
	}
	return name;
}

bool String::is_valid_filename() const {
	if (is_empty() || *this != strip_edges()) {
		return false;
	}
	const char32_t *text = get_data();
	const int64_t len = length();
	for (int64_t i = 0; i < len; i++) {
		if (_is_one_of(invalid_filename_characters, text[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_node_name() const {
	// A name that is already valid is returned shared, without a copy.
	String name = *this;
	const int64_t len = length();
	const char32_t *text = get_data();
	char32_t *w = nullptr;
	for (int64_t i = 0; i < len; i++) {
		if (_is_one_of(invalid_node_name_characters, text[i])) {
			if (w == nullptr) {
				w = name.ptrw();
			}
			w[i] = '_';
		}
	}
	return name;
}

String String::get_invalid_node_name_characters(bool p_allow_internal) {
	String result;
	for (char32_t c : invalid_node_name_characters) {
		if (p_allow_internal && c == '@') {
			continue;
		}
		if (!result.is_empty()) {
			result += U' ';
		}
		result += c;
	}
	return result;
}

bool String::is_valid_ascii_identifier() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = get_data();
	if (_is_digit(text[0])) {
		return false;
	}
	for (int64_t i = 0; i < len; i++) {
		if (!_is_ascii_identifier_char(text[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_unicode_identifier() const {
	const int64_t len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *text = get_data();
	if (!is_unicode_identifier_start(text[0])) {
		return false;
	}
	for (int64_t i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(text[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_ascii_identifier(const String &p_identifier) {
	if (p_identifier.is_empty()) {
		return "_";
	}
	String result;
	if (_is_digit(p_identifier[0])) {
		result = "_";
	}
	result += p_identifier;
	const int64_t len = result.length();
	char32_t *w = result.ptrw();
	for (int64_t i = 0; i < len; i++) {
		if (!_is_ascii_identifier_char(w[i])) {
			w[i] = '_';
		}
	}
	return result;
}

String String::validate_unicode_identifier(const String &p_identifier) {
	if (p_identifier.is_empty()) {
		return "_";
	}
	String result;
	if (!is_unicode_identifier_start(p_identifier[0])) {
		result = "_";
	}
	result += p_identifier;
	const int64_t len = result.length();
	char32_t *w = result.ptrw();
	for (int64_t i = 0; i < len; i++) {
		if (!is_unicode_identifier_continue(w[i])) {
			w[i] = '_';
		}
	}
	return result;
}

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_ip_address(*this);
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}
