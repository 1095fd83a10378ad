#include "core/string/node_path.h"

#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

bool NodePath::_ref_conditional(PathData *p_data) {
	uint32_t count = p_data->refcount.load(std::memory_order_acquire);
	while (count != 0) {
		if (p_data->refcount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
	return false;
}

void NodePath::unref() {
	if (data && data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		memdelete(data);
	}
	data = nullptr;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && _ref_conditional(p_path.data)) {
		data = p_path.data;
	}
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path || data == p_path.data) {
		return *this;
	}
	unref();
	if (p_path.data && _ref_conditional(p_path.data)) {
		data = p_path.data;
	}
	return *this;
}

NodePath::~NodePath() {
	unref();
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.size() == 0 && !p_absolute) {
		return;
	}
	data = memnew(PathData);
	data->absolute = p_absolute;
	data->names = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.size() == 0 && p_subpath.size() == 0 && !p_absolute) {
		return;
	}
	data = memnew(PathData);
	data->absolute = p_absolute;
	data->names = p_path;
	data->subnames = p_subpath;
}

NodePath::NodePath(const char *p_path) :
		NodePath(String(p_path)) {
}

NodePath::NodePath(const String &p_path) {
	const int length = int(p_path.length());
	if (length == 0) {
		return;
	}
	const char32_t *chars = p_path.get_data();
	const bool absolute = chars[0] == '/';

	// Subnames: everything after the first ':', split at every further ':'.
	Vector<StringName> subnames;
	int node_end = p_path.find_char(':');
	if (node_end != -1) {
		int from = node_end + 1;
		for (int i = from; i <= length; i++) {
			if (i < length && chars[i] != ':') {
				continue;
			}
			if (i == from) {
				if (i == length) {
					continue; // A trailing ':' is allowed.
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			subnames.push_back(StringName(p_path.substr(from, i - from)));
			from = i + 1;
		}
	} else {
		node_end = length;
	}

	// Names: the runs between '/' in the node part; repeated and trailing
	// slashes add nothing.
	const int names_from = absolute ? 1 : 0;
	int name_count = 0;
	bool last_is_slash = true;
	for (int i = names_from; i < node_end; i++) {
		if (chars[i] == '/') {
			last_is_slash = true;
		} else {
			if (last_is_slash) {
				name_count++;
			}
			last_is_slash = false;
		}
	}

	if (name_count == 0 && !absolute && subnames.size() == 0) {
		return;
	}

	data = memnew(PathData);
	data->absolute = absolute;
	data->subnames = subnames;
	if (name_count == 0) {
		return;
	}

	data->names.resize(name_count);
	StringName *names = data->names.ptrw();
	int slice = 0;
	int from = names_from;
	last_is_slash = true;
	for (int i = names_from; i <= node_end; i++) {
		if (i == node_end || chars[i] == '/') {
			if (!last_is_slash) {
				names[slice++] = StringName(p_path.substr(from, i - from));
			}
			from = i + 1;
			last_is_slash = true;
		} else {
			last_is_slash = false;
		}
	}
}

bool NodePath::is_absolute() const {
	return data && data->absolute;
}

int32_t NodePath::get_name_count() const {
	return data ? int32_t(data->names.size()) : 0;
}

int32_t NodePath::get_subname_count() const {
	return data ? int32_t(data->subnames.size()) : 0;
}

int32_t NodePath::get_total_count() const {
	return data ? int32_t(data->names.size() + data->subnames.size()) : 0;
}

StringName NodePath::get_name(int32_t p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	if (unlikely(p_idx < 0 || p_idx >= data->names.size())) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_idx, data->names.size(), "p_idx", "data->path.size()");
		return StringName();
	}
	return data->names[p_idx];
}

StringName NodePath::get_subname(int32_t p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	if (unlikely(p_idx < 0 || p_idx >= data->subnames.size())) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_idx, data->subnames.size(), "p_idx", "data->subpath.size()");
		return StringName();
	}
	return data->subnames[p_idx];
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->names : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subnames : Vector<StringName>();
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (data->joined_names.is_empty()) {
		String joined;
		for (int64_t i = 0; i < data->names.size(); i++) {
			if (i > 0) {
				joined += "/";
			}
			joined += String(data->names[i]);
		}
		data->joined_names = joined;
	}
	return data->joined_names;
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (data->joined_subnames.is_empty()) {
		String joined;
		for (int64_t i = 0; i < data->subnames.size(); i++) {
			if (i > 0) {
				joined += ":";
			}
			joined += String(data->subnames[i]);
		}
		data->joined_subnames = joined;
	}
	return data->joined_subnames;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String text = data->absolute ? "/" : "";
	text += String(get_concatenated_names());
	const String subnames = get_concatenated_subnames();
	if (!subnames.is_empty()) {
		text += ":" + subnames;
	}
	return text;
}

void NodePath::_update_hash() const {
	const uint64_t packed = (uint64_t(get_concatenated_names().hash()) << 32) | get_concatenated_subnames().hash();
	uint32_t h = hash_one_uint64(packed);
	if (!data->absolute) {
		h = ~h; // Keeps A and /A apart.
	}
	data->hash_value = h;
	data->hash_valid = true;
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (!data->hash_valid) {
		_update_hash();
	}
	return data->hash_value;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	// Cheap rejection when both hashes are already known.
	if (data->hash_valid && p_path.data->hash_valid && data->hash_value != p_path.data->hash_value) {
		return false;
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	const int64_t name_count = data->names.size();
	const int64_t subname_count = data->subnames.size();
	if (name_count != p_path.data->names.size() || subname_count != p_path.data->subnames.size()) {
		return false;
	}
	const StringName *l = data->names.ptr();
	const StringName *r = p_path.data->names.ptr();
	for (int64_t i = 0; i < name_count; i++) {
		if (l[i] != r[i]) {
			return false;
		}
	}
	l = data->subnames.ptr();
	r = p_path.data->subnames.ptr();
	for (int64_t i = 0; i < subname_count; i++) {
		if (l[i] != r[i]) {
			return false;
		}
	}
	return true;
}

bool NodePath::operator!=(const NodePath &p_path) const {
	return !(*this == p_path);
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	Vector<StringName> &names = data->names;
	for (int64_t i = 0; i < names.size(); i++) {
		if (names.size() == 1) {
			break;
		}
		if (names[i] == ".") {
			names.remove_at(i);
			i--; // Look at the same position again.
		} else if (i > 0 && names[i] == ".." && names[i - 1] != "." && names[i - 1] != "..") {
			// "name/.." cancels out.
			names.remove_at(i - 1);
			names.remove_at(i - 1);
			i -= 2;
			if (names.size() == 0) {
				names.push_back(".");
				break;
			}
		}
	}
	data->joined_names = StringName();
	data->hash_valid = false;
}

NodePath NodePath::get_simplified() const {
	if (!data) {
		return NodePath();
	}
	NodePath np(data->names, data->subnames, data->absolute);
	np.simplify();
	return np;
}

void NodePath::prepend_dot() {
	if (data && data->names.size() > 0 && data->names[0] != ".") {
		data->names.insert(0, ".");
		data->joined_names = StringName();
		data->hash_valid = false;
	}
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> &src = data->names;
	const Vector<StringName> &dst = p_np.data->names;

	int64_t common = 0;
	while (common < src.size() && common < dst.size() && src[common] == dst[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const StringName up("..");
	for (int64_t i = common; i < src.size(); i++) {
		relpath.push_back(up);
	}
	for (int64_t i = common; i < dst.size(); i++) {
		relpath.push_back(dst[i]);
	}
	if (relpath.size() == 0) {
		relpath.push_back(".");
	}

	return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->names.size() == 0) {
		return *this;
	}
	Vector<StringName> subnames = data->subnames;
	subnames.insert(0, get_concatenated_names());
	return NodePath(Vector<StringName>(), subnames, false);
}

NodePath NodePath::slice(int32_t p_begin, int32_t p_end) const {
	const int32_t name_count = get_name_count();
	const int32_t total_count = get_total_count();

	int32_t begin = CLAMP(p_begin, -total_count, total_count);
	if (begin < 0) {
		begin += total_count;
	}
	int32_t end = CLAMP(p_end, -total_count, total_count);
	if (end < 0) {
		end += total_count;
	}
	const int32_t sub_begin = MAX(begin - name_count, 0);
	const int32_t sub_end = MAX(end - name_count, 0);

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(sub_begin, sub_end);
	const bool absolute = is_absolute() && begin == 0;
	return NodePath(names, subnames, absolute);
}
