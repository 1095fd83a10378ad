#pragma once

// Lexer of the one-line expression language: cuts the text into tokens,
// recognises keywords and reads number and string literals. The expression
// parser drives it token by token and may move `read_pos` back to re-read.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

class ExpressionTokenizer {
public:
	// The numbers are the kinds' values; `token_name` follows this order.
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	// Display names of the token kinds, indexed by TokenType.
	static const char *const token_name[TK_MAX];

	// The value a token carries. It holds exactly the kinds of value the lexer
	// produces, so the expression class can turn it into its own value type.
	struct Value {
		enum Kind {
			NIL,
			BOOL,
			INT,
			FLOAT,
			STRING,
		};
		Kind kind = NIL;
		bool boolean = false;
		int64_t integer = 0;
		double real = 0.0;
		String string;

		static Value make_nil() { return Value(); }
		static Value make_bool(bool p_value);
		static Value make_int(int64_t p_value);
		static Value make_float(double p_value);
		static Value make_string(const String &p_value);
	};

	struct Token {
		TokenType type = TK_EOF;
		Value value; // Nil unless the kind carries a value.
	};

	// Name classes that live outside the lexer: the value types' names and the
	// registered utility functions. Null hooks match nothing, so such names
	// come out as plain identifiers.
	struct NameLookup {
		// The value type number of a type name, or `type_not_found` when none has it.
		int64_t (*get_type_by_name)(const String &p_name) = nullptr;
		// Whether a utility function of that name is registered.
		bool (*has_utility_function)(const String &p_name) = nullptr;
	};
	// What the type-name lookup returns for a name no value type has.
	static constexpr int64_t type_not_found = 39;

	String text;
	// Index of the next code point to read; the parser saves and restores it.
	int32_t read_pos = 0;
	String error_text;
	bool error_set = false;
	NameLookup names;

	// Records p_text unless an error is already recorded (the first error wins).
	void set_error(const String &p_text);
	// Reads the next token into r_token. ERR_PARSE_ERROR when it is TK_ERROR.
	Error read_token(Token &r_token);

private:
	Error _fail(Token &r_token, const char *p_message);
	// p_first is the code point just read.
	void _read_number(char32_t p_first, Token &r_token);
	Error _read_string(char32_t p_quote, Token &r_token);
	// The name starts at the code point just read.
	void _read_name(Token &r_token);
};
