// Cutting a String into pieces at separators, and joining pieces back.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/templates/vector.h"

#include <cstring>

// ---------------------------------------------------------------------------
// General splitters.

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	if (is_empty()) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}

	const int len = (int)length();
	const int splitter_len = (int)p_splitter.length();
	int from = 0;
	while (true) {
		int end;
		if (splitter_len == 0) {
			// Every code point is a piece of its own.
			end = from + 1;
		} else {
			end = find(p_splitter, from);
			if (end < 0) {
				if (from == len && !p_allow_empty) {
					break;
				}
				end = len;
			}
		}

		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
				ret.push_back(substr(from));
				break;
			}
			ret.push_back(substr(from, end - from));
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	const int len = (int)length();
	const int splitter_len = (int)p_splitter.length();
	if (len == 0) {
		if (splitter_len == 0 || p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}

	// Pieces are collected right to left and put in order at the end.
	int end = len;
	bool finished = false;
	while (end >= splitter_len) {
		if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
			break;
		}
		int pos;
		if (splitter_len == 0) {
			if (end == 1) {
				break;
			}
			pos = end - 1;
		} else {
			pos = rfind(p_splitter, end - splitter_len);
			if (pos < 0) {
				ret.push_back(substr(0, end));
				finished = true;
				break;
			}
		}
		const int piece_from = pos + splitter_len;
		if (p_allow_empty || end > piece_from) {
			ret.push_back(substr(piece_from, end - piece_from));
		}
		end = pos;
	}
	if (!finished && (end > 0 || p_allow_empty)) {
		ret.push_back(substr(0, end));
	}
	ret.reverse();
	return ret;
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_spaces(int p_maxsplit) const {
	Vector<String> ret;
	const int len = (int)length();
	const char32_t *src = get_data();
	int i = 0;
	while (true) {
		while (i < len && src[i] <= 32) {
			i++;
		}
		if (i >= len) {
			break;
		}
		const int start = i;
		while (i < len && src[i] > 32) {
			i++;
		}
		if (p_maxsplit > 0 && ret.size() >= p_maxsplit) {
			// The rest of the text, trailing whitespace included.
			ret.push_back(substr(start));
			break;
		}
		ret.push_back(substr(start, i - start));
	}
	return ret;
}

// ---------------------------------------------------------------------------
// Numeric splitters.

namespace {

// Where the next piece of a numeric split ends, and how long the separator
// found there is.
struct SplitCut {
	int end;
	int splitter_len;
};

// One separator. An empty separator never matches.
struct SingleSplitter {
	const String &splitter;

	SplitCut next(const String &p_text, int p_from, int p_len) const {
		if (splitter.is_empty()) {
			return { p_len, 0 };
		}
		const int pos = p_text.find(splitter, p_from);
		return pos < 0 ? SplitCut{ p_len, 0 } : SplitCut{ pos, (int)splitter.length() };
	}
};

// The earliest of several separators, the first listed winning a tie.
struct MultiSplitter {
	// Empty separators are left out: they would match everywhere and never advance.
	Vector<String> splitters;

	explicit MultiSplitter(const Vector<String> &p_splitters) {
		bool has_empty = false;
		for (const String &s : p_splitters) {
			has_empty = has_empty || s.is_empty();
		}
		if (!has_empty) {
			splitters = p_splitters;
			return;
		}
		for (const String &s : p_splitters) {
			if (!s.is_empty()) {
				splitters.push_back(s);
			}
		}
	}

	SplitCut next(const String &p_text, int p_from, int p_len) const {
		int key = -1;
		const int pos = p_text.find_any_key(splitters, p_from, &key);
		if (pos < 0 || key < 0) {
			return { p_len, 0 };
		}
		return { pos, (int)splitters[key].length() };
	}
};

// Calls p_piece(from, end) for each piece the way split does without a limit.
template <typename S, typename F>
void _for_each_numeric_piece(const String &p_text, const S &p_splitter, bool p_allow_empty, F &&p_piece) {
	const int len = (int)p_text.length();
	int from = 0;
	while (true) {
		const SplitCut cut = p_splitter.next(p_text, from, len);
		if (cut.end == len && from == len && !p_allow_empty) {
			break;
		}
		if (p_allow_empty || cut.end > from) {
			p_piece(from, cut.end);
		}
		if (cut.end == len) {
			break;
		}
		from = cut.end + cut.splitter_len;
	}
}

template <typename S>
Vector<double> _split_floats_common(const String &p_text, const S &p_splitter, bool p_allow_empty) {
	Vector<double> ret;
	if (p_text.is_empty()) {
		return ret;
	}
	// One private copy; each piece is ended by a temporary 0 so the parser
	// needs no substring of its own.
	String buffer = p_text;
	char32_t *w = buffer.ptrw();
	_for_each_numeric_piece(p_text, p_splitter, p_allow_empty, [&](int p_from, int p_end) {
		const char32_t saved = w[p_end];
		w[p_end] = 0;
		ret.push_back(String::to_float(w + p_from));
		w[p_end] = saved;
	});
	return ret;
}

template <typename S>
Vector<int32_t> _split_ints_common(const String &p_text, const S &p_splitter, bool p_allow_empty) {
	Vector<int32_t> ret;
	if (p_text.is_empty()) {
		return ret;
	}
	const char32_t *src = p_text.get_data();
	_for_each_numeric_piece(p_text, p_splitter, p_allow_empty, [&](int p_from, int p_end) {
		ret.push_back((int32_t)String::to_int(src + p_from, p_end - p_from, false));
	});
	return ret;
}

} // namespace

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	return _split_floats_common(*this, SingleSplitter{ p_splitter }, p_allow_empty);
}

Vector<double> String::split_floats_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	return _split_floats_common(*this, MultiSplitter(p_splitters), p_allow_empty);
}

Vector<int32_t> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	return _split_ints_common(*this, SingleSplitter{ p_splitter }, p_allow_empty);
}

Vector<int32_t> String::split_ints_mk(const Vector<String> &p_splitters, bool p_allow_empty) const {
	return _split_ints_common(*this, MultiSplitter(p_splitters), p_allow_empty);
}

// ---------------------------------------------------------------------------
// Single pieces.

namespace {

int _splitter_length(const String &p_splitter) {
	return (int)p_splitter.length();
}

int _splitter_length(const char *p_splitter) {
	return p_splitter == nullptr ? 0 : (int)strlen(p_splitter);
}

template <typename T>
int _get_slice_count(const String &p_text, const T &p_splitter) {
	const int splitter_len = _splitter_length(p_splitter);
	if (p_text.is_empty() || splitter_len == 0) {
		return 0;
	}
	int count = 1;
	int pos = 0;
	while ((pos = p_text.find(p_splitter, pos)) >= 0) {
		count++;
		pos += splitter_len;
	}
	return count;
}

template <typename T>
String _get_slice(const String &p_text, const T &p_splitter, int p_slice) {
	const int splitter_len = _splitter_length(p_splitter);
	if (p_text.is_empty() || splitter_len == 0 || p_slice < 0) {
		return String();
	}
	int pos = p_text.find(p_splitter, 0);
	if (pos < 0) {
		return p_text;
	}
	int from = 0;
	for (int i = 0; i < p_slice; i++) {
		if (pos < 0) {
			return String(); // Past the last piece.
		}
		from = pos + splitter_len;
		pos = p_text.find(p_splitter, from);
	}
	const int end = pos < 0 ? (int)p_text.length() : pos;
	return p_text.substr(from, end - from);
}

} // namespace

int String::get_slice_count(const String &p_splitter) const {
	return _get_slice_count(*this, p_splitter);
}

int String::get_slice_count(const char *p_splitter) const {
	return _get_slice_count(*this, p_splitter);
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return _get_slice(*this, p_splitter, p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return _get_slice(*this, p_splitter, p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const char32_t *src = get_data();
	int from = 0;
	int count = 0;
	for (int i = 0;; i++) {
		const char32_t c = src[i];
		if (c == 0 || c == p_splitter) {
			if (count == p_slice) {
				return substr(from, i - from);
			}
			if (c == 0) {
				return String();
			}
			count++;
			from = i + 1;
		}
	}
}

// ---------------------------------------------------------------------------
// Joining.

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const int64_t separator_len = length();
	int64_t total = separator_len * (count - 1);
	for (const String &part : p_parts) {
		total += part.length();
	}
	if (total == 0) {
		return String();
	}

	String ret;
	ERR_FAIL_COND_V(ret._resize_text(total) != OK, String());
	char32_t *w = ret._cowdata.ptrw();
	const char32_t *separator = get_data();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0 && separator_len > 0) {
			memcpy(w, separator, (size_t)separator_len * sizeof(char32_t));
			w += separator_len;
		}
		const String &part = p_parts[i];
		const int64_t part_len = part.length();
		if (part_len > 0) {
			memcpy(w, part.get_data(), (size_t)part_len * sizeof(char32_t));
			w += part_len;
		}
	}
	*w = 0;
	return ret;
}
