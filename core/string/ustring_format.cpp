// String::sprintf and String::format: the two ways of putting values into a
// text. They live apart from the rest of String because they read Variant
// values, which the text type itself must not depend on.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/math/vector4.h"
#include "core/os/memory.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cmath>

namespace {

// The pad and sign texts, made once and shared by every call so that a
// directive allocates nothing for them.
const String &_text_zero() {
	static const String text("0");
	return text;
}
const String &_text_space() {
	static const String text(" ");
	return text;
}
const String &_text_minus() {
	static const String text("-");
	return text;
}
const String &_text_plus() {
	static const String text("+");
	return text;
}

// One "used" flag per value; on the stack for the short lists messages use.
class UsedFlags {
	static constexpr int64_t LOCAL_COUNT = 32;
	bool _local[LOCAL_COUNT] = {};
	bool *_flags = _local;

public:
	explicit UsedFlags(int64_t p_count) {
		if (p_count > LOCAL_COUNT) {
			_flags = static_cast<bool *>(Memory::alloc_static(size_t(p_count) * sizeof(bool)));
			for (int64_t i = 0; i < p_count; i++) {
				_flags[i] = false;
			}
		}
	}
	~UsedFlags() {
		if (_flags != _local) {
			Memory::free_static(_flags);
		}
	}
	UsedFlags(const UsedFlags &) = delete;
	UsedFlags &operator=(const UsedFlags &) = delete;

	bool &operator[](int64_t p_index) { return _flags[p_index]; }
};

// Puts the sign in front of the digits and fills them to the width: behind
// when left-justified; otherwise in front, the sign going before the fill
// when zero-padding and between fill and digits when not.
String _sign_and_fill(const String &p_digits, bool p_negative, bool p_show_sign, bool p_pad_with_zeros, bool p_left_justified, int p_width, const String &p_pad) {
	const String *sign = nullptr;
	if (p_negative) {
		sign = &_text_minus();
	} else if (p_show_sign) {
		sign = &_text_plus();
	}
	const int width = sign ? p_width - 1 : p_width;

	if (p_left_justified) {
		const String filled = p_digits.rpad(width, p_pad);
		return sign ? *sign + filled : filled;
	}
	const String filled = p_digits.lpad(width, p_pad);
	if (!sign) {
		return filled;
	}
	if (p_pad_with_zeros) {
		return *sign + filled;
	}
	return filled.insert(int(filled.length() - p_digits.length()), *sign);
}

// The magnitude of a real number with p_decimals decimals, trailing zeros
// kept; infinity and NaN stay as they are and are never padded with zeros.
String _real_digits(double p_magnitude, int p_decimals, bool p_pad_with_zeros, const String *&r_pad) {
	String digits = String::num(p_magnitude, p_decimals);
	if (std::isfinite(p_magnitude)) {
		digits = digits.pad_decimals(p_decimals);
		r_pad = p_pad_with_zeros ? &_text_zero() : &_text_space();
	} else {
		r_pad = &_text_space();
	}
	return digits;
}

bool _is_vector_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

bool _is_number_type(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

int _vector_component_count(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		default:
			return 4;
	}
}

// Width and precision digits stop growing here rather than overflow.
constexpr int FIELD_LIMIT = 100000000;

int _append_digit(int p_value, char32_t p_digit) {
	if (p_value >= FIELD_LIMIT) {
		return p_value;
	}
	return p_value * 10 + int(p_digit - U'0');
}

} // namespace

String String::sprintf(const Array &p_values, bool *r_error) const {
	const std::pair<const Variant *, int64_t> view = p_values.elements_view();
	return sprintf(view.first, view.second, r_error);
}

String String::sprintf(const Variant *p_values, int64_t p_count, bool *r_error) const {
	if (r_error) {
		*r_error = true;
	}
	if (p_count < 0 || (p_values == nullptr && p_count > 0)) {
		p_count = 0;
	}

	String formatted;
	const char32_t *self = get_data();
	const int64_t len = length();
	UsedFlags used(p_count);
	int64_t value_index = 0;

	bool in_format = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
	int min_chars = 0;
	int min_decimals = 6;
	bool in_decimals = false;
	int64_t positional = -1;

	// The value a conversion (or "*") reads, or null past the last one.
	auto chosen_index = [&]() -> int64_t {
		return positional >= 0 ? positional : value_index;
	};
	auto consume = [&](int64_t p_index) {
		used[p_index] = true;
		if (positional < 0) {
			value_index++;
		}
	};
	auto fill_text = [&](const String &p_text) {
		return left_justified ? p_text.rpad(min_chars, _text_space()) : p_text.lpad(min_chars, _text_space());
	};

	int64_t plain_start = 0;
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = self[i];
		if (!in_format) {
			if (c == U'%') {
				formatted.append_unchecked(self + plain_start, i - plain_start);
				in_format = true;
				pad_with_zeros = false;
				left_justified = false;
				show_sign = false;
				as_unsigned = false;
				min_chars = 0;
				min_decimals = 6;
				in_decimals = false;
				positional = -1;
			}
			continue;
		}

		switch (c) {
			case U'%': {
				formatted += U'%';
				in_format = false;
			} break;

			case U'd':
			case U'o':
			case U'x':
			case U'X': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[index];
				if (!_is_number_type(value.get_type())) {
					return "a number is required";
				}
				int base = 10;
				if (c == U'o') {
					base = 8;
				} else if (c == U'x' || c == U'X') {
					base = 16;
				}
				const bool capitalize = c == U'X';
				const int64_t number = int64_t(value);

				String digits;
				bool negative = false;
				if (as_unsigned) {
					// A small negative number in hexadecimal reads as its 32-bit
					// two's complement, the way C code usually means it.
					uint64_t bits = uint64_t(number);
					if (base == 16 && number < 0 && number >= INT32_MIN) {
						bits = uint64_t(uint32_t(number));
					}
					digits = String::num_uint64(bits, base, capitalize);
				} else {
					negative = number < 0;
					// The magnitude as unsigned, so the most negative value keeps all its digits.
					const uint64_t magnitude = negative ? 0 - uint64_t(number) : uint64_t(number);
					digits = String::num_uint64(magnitude, base, capitalize);
				}
				const String &pad = pad_with_zeros ? _text_zero() : _text_space();
				formatted += _sign_and_fill(digits, negative, show_sign, pad_with_zeros, left_justified, min_chars, pad);
				consume(index);
				in_format = false;
			} break;

			case U'f': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[index];
				if (!_is_number_type(value.get_type())) {
					return "a number is required";
				}
				const double number = double(value);
				const bool negative = std::signbit(number);
				const String *pad = nullptr;
				const String digits = _real_digits(std::fabs(number), min_decimals, pad_with_zeros, pad);
				formatted += _sign_and_fill(digits, negative, show_sign, pad_with_zeros, left_justified, min_chars, *pad);
				consume(index);
				in_format = false;
			} break;

			case U'v': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[index];
				if (!_is_vector_type(value.get_type())) {
					return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}
				const Vector4 vector = Vector4(value);
				const int count = _vector_component_count(value.get_type());
				String text = "(";
				for (int component = 0; component < count; component++) {
					const double number = double(vector[component]);
					// Only a component below zero is signed: "+" and negative zero give none.
					const bool negative = number < 0.0;
					const String *pad = nullptr;
					const String digits = _real_digits(std::fabs(number), min_decimals, pad_with_zeros, pad);
					if (component > 0) {
						text += ", ";
					}
					text += _sign_and_fill(digits, negative, false, pad_with_zeros, left_justified, min_chars, *pad);
				}
				text += ")";
				formatted += text;
				consume(index);
				in_format = false;
			} break;

			case U's': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				formatted += fill_text(String(p_values[index]));
				consume(index);
				in_format = false;
			} break;

			case U'c': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[index];
				String character;
				if (_is_number_type(value.get_type())) {
					const int64_t code = int64_t(value);
					if (code < 0) {
						return "unsigned integer is lower than minimum";
					}
					if (code >= 0xd800 && code <= 0xdfff) {
						return "unsigned integer is invalid Unicode character";
					}
					if (code > 0x10ffff) {
						return "unsigned integer is greater than maximum";
					}
					const char32_t unit = char32_t(code);
					character.append_unchecked(&unit, 1);
				} else if (value.get_type() == Variant::STRING && String(value).length() == 1) {
					character = String(value);
				} else {
					return "%c requires number or single-character string";
				}
				formatted += fill_text(character);
				consume(index);
				in_format = false;
			} break;

			case U'0':
			case U'1':
			case U'2':
			case U'3':
			case U'4':
			case U'5':
			case U'6':
			case U'7':
			case U'8':
			case U'9': {
				if (in_decimals) {
					min_decimals = _append_digit(min_decimals, c);
				} else if (c == U'0' && min_chars == 0) {
					if (left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						pad_with_zeros = true;
					}
				} else {
					min_chars = _append_digit(min_chars, c);
				}
			} break;

			case U'.': {
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0;
			} break;

			case U'-': {
				left_justified = true;
			} break;

			case U'+': {
				show_sign = true;
			} break;

			case U'u': {
				as_unsigned = true;
			} break;

			case U'$': {
				// The digits read so far were a position, not a width.
				if (min_chars > 0) {
					positional = min_chars - 1;
				}
				min_chars = 0;
				pad_with_zeros = false;
			} break;

			case U'*': {
				const int64_t index = chosen_index();
				if (index >= p_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[index];
				const bool is_vector = _is_vector_type(value.get_type());
				if (!_is_number_type(value.get_type()) && !is_vector) {
					return "* wants number or vector";
				}
				const int size = is_vector ? 0 : int32_t(value);
				if (in_decimals) {
					min_decimals = size;
				} else {
					min_chars = size;
				}
				consume(index);
			} break;

			default: {
				return "unsupported format character";
			}
		}

		if (!in_format) {
			plain_start = i + 1;
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	formatted.append_unchecked(self + plain_start, len - plain_start);

	for (int64_t i = 0; i < p_count; i++) {
		if (!used[i]) {
			return "not all arguments converted during string formatting";
		}
	}

	if (r_error) {
		*r_error = false;
	}
	return formatted;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;

	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array values = p_values;
			const bool numbered = p_placeholder.find_char(U'_') >= 0;
			for (int i = 0; i < values.size(); i++) {
				const Variant &element = values[i];
				if (element.get_type() == Variant::ARRAY) {
					const Array pair = element;
					if (pair.size() != 2) {
						ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
						continue;
					}
					new_string = new_string.replace(p_placeholder.replace("_", String(pair[0])), String(pair[1]));
				} else if (numbered) {
					new_string = new_string.replace(p_placeholder.replace("_", String::num_int64(i)), String(element));
				} else {
					// "{}"-style placeholders are filled in order, one per element.
					new_string = new_string.replace_first(p_placeholder, String(element));
				}
			}
		} break;

		case Variant::DICTIONARY: {
			const Dictionary values = p_values;
			for (const KeyValue<Variant, Variant> &kv : values) {
				new_string = new_string.replace(p_placeholder.replace("_", String(kv.key)), String(kv.value));
			}
		} break;

		case Variant::OBJECT: {
			const Object *obj = p_values.get_validated_object();
			ERR_FAIL_NULL_V(obj, new_string);
			// Objects do not list their properties yet: the text stays as it is.
		} break;

		default: {
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
		} break;
	}

	return new_string;
}
