#pragma once

// Expression: parses a one-line expression in the script language's syntax
// into a tree of nodes and evaluates it against input values and an optional
// base object. Operators, indexing, member reads, construction and calls are
// the value type's own; bare function names are the registered utility
// functions.

#include "core/math/expression_tokenizer.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	ZVCLASS(Expression, RefCounted);

public:
	// Deepest nesting a parse accepts, counted both in recursive reads and in
	// the depth of the finished tree. Evaluation recurses once per tree level,
	// so this bounds the stack any text can make the engine use.
	static constexpr int32_t MAX_DEPTH = 512;

	struct Token {
		ExpressionTokenizer::TokenType type = ExpressionTokenizer::TK_EOF;
		Variant value; // Nil unless the kind carries a value.
	};

	struct ENode {
		enum Type {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL,
		};

		ENode *next_allocated = nullptr;
		Type kind = TYPE_INPUT;

		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		int32_t input_index = 0;
		InputNode() { kind = TYPE_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { kind = TYPE_CONSTANT; }
	};

	struct SelfNode : public ENode {
		SelfNode() { kind = TYPE_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		ENode *left = nullptr;
		ENode *right = nullptr; // Empty for a unary operator.
		OperatorNode() { kind = TYPE_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *key = nullptr;
		IndexNode() { kind = TYPE_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
		NamedIndexNode() { kind = TYPE_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		Vector<ENode *> elements;
		ArrayNode() { kind = TYPE_ARRAY; }
	};

	struct DictionaryNode : public ENode {
		Vector<ENode *> entries; // Key and value alternating.
		DictionaryNode() { kind = TYPE_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type type = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { kind = TYPE_CONSTRUCTOR; }
	};

	struct BuiltinFuncNode : public ENode {
		StringName function;
		Vector<ENode *> arguments;
		BuiltinFuncNode() { kind = TYPE_BUILTIN_FUNC; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		Vector<ENode *> arguments;
		CallNode() { kind = TYPE_CALL; }
	};

private:
	// The lexer holds `text`, `read_pos` and the first-error-wins record
	// (`error_text`, `error_set`) that the parser shares with it.
	ExpressionTokenizer lexer;
	ENode *root = nullptr;
	ENode *node_chain = nullptr;
	PackedStringArray input_names;
	bool execute_failed = false;
	// Recursive reads of the parse in progress.
	int32_t parse_depth = 0;

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next_allocated = node_chain;
		node_chain = node;
		return node;
	}
	void _free_nodes();
	void _set_error(const String &p_text) { lexer.set_error(p_text); }
	// Counts the nesting and refuses to go deeper than MAX_DEPTH.
	ENode *_parse_expression();
	ENode *_parse_level();
	// Reads the arguments after an opening parenthesis; false after an error.
	bool _parse_arguments(Vector<ENode *> &r_arguments);
	// Depth of the tree under p_node, walked without recursion.
	static int32_t _tree_depth(const ENode *p_node);

protected:
	static void _bind_methods();

	// The text and position the lexer works on, for subclasses that read tokens their own way.
	String &get_text() { return lexer.text; }
	int32_t &get_read_pos() { return lexer.read_pos; }
	void set_error(const String &p_text) { _set_error(p_text); }

public:
	// Reads the next token at the current position; a subclass may bring a lexer of its own.
	virtual Error read_token(Token &r_token);

	// Returns true on failure, after writing r_error_str.
	bool evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str);

	Error parse(const String &p_expression, const PackedStringArray &p_input_names = PackedStringArray());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execute_failed; }
	String get_error_text() const { return lexer.error_text; }

	Expression();
	~Expression() override;
};
