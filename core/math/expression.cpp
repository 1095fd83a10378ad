#include "core/math/expression.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

static_assert(ExpressionTokenizer::type_not_found == Variant::VARIANT_MAX, "The lexer's no-type answer must be the value type's.");

// The lexer's name classes come from the real tables.

static int64_t _expression_type_by_name(const String &p_name) {
	return int64_t(Variant::get_type_by_name(p_name));
}

static bool _expression_has_utility_function(const String &p_name) {
	return Variant::has_utility_function(StringName(p_name));
}

Expression::Expression() {
	lexer.names.get_type_by_name = &_expression_type_by_name;
	lexer.names.has_utility_function = &_expression_has_utility_function;
	// Nothing parsed yet counts as a parse error, so execute refuses to run.
	lexer.error_set = true;
}

Expression::~Expression() {
	_free_nodes();
}

void Expression::_free_nodes() {
	// One loop over the chain: freeing costs no stack whatever the text's length.
	while (node_chain != nullptr) {
		ENode *next = node_chain->next_allocated;
		memdelete(node_chain);
		node_chain = next;
	}
	root = nullptr;
}

Error Expression::read_token(Token &r_token) {
	ExpressionTokenizer::Token token;
	const Error err = lexer.read_token(token);
	r_token.type = token.type;
	switch (token.value.kind) {
		case ExpressionTokenizer::Value::NIL:
			r_token.value = Variant();
			break;
		case ExpressionTokenizer::Value::BOOL:
			r_token.value = token.value.boolean;
			break;
		case ExpressionTokenizer::Value::INT:
			r_token.value = token.value.integer;
			break;
		case ExpressionTokenizer::Value::FLOAT:
			r_token.value = token.value.real;
			break;
		case ExpressionTokenizer::Value::STRING:
			r_token.value = token.value.string;
			break;
	}
	return err;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

struct PendingEntry {
	bool is_op = false;
	Variant::Operator op = Variant::OP_ADD;
	Expression::ENode *node = nullptr;
};

constexpr int32_t PRIORITY_INVALID = -1;
constexpr int32_t PRIORITY_LOWEST = 14;

int32_t _operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return PRIORITY_INVALID;
	}
}

// The operator a token stands for in operator position.
Variant::Operator _token_operator(ExpressionTokenizer::TokenType p_type) {
	switch (p_type) {
		case ExpressionTokenizer::TK_OP_IN:
			return Variant::OP_IN;
		case ExpressionTokenizer::TK_OP_EQUAL:
			return Variant::OP_EQUAL;
		case ExpressionTokenizer::TK_OP_NOT_EQUAL:
			return Variant::OP_NOT_EQUAL;
		case ExpressionTokenizer::TK_OP_LESS:
			return Variant::OP_LESS;
		case ExpressionTokenizer::TK_OP_LESS_EQUAL:
			return Variant::OP_LESS_EQUAL;
		case ExpressionTokenizer::TK_OP_GREATER:
			return Variant::OP_GREATER;
		case ExpressionTokenizer::TK_OP_GREATER_EQUAL:
			return Variant::OP_GREATER_EQUAL;
		case ExpressionTokenizer::TK_OP_AND:
			return Variant::OP_AND;
		case ExpressionTokenizer::TK_OP_OR:
			return Variant::OP_OR;
		case ExpressionTokenizer::TK_OP_NOT:
			return Variant::OP_NOT;
		case ExpressionTokenizer::TK_OP_ADD:
			return Variant::OP_ADD;
		case ExpressionTokenizer::TK_OP_SUB:
			return Variant::OP_SUBTRACT;
		case ExpressionTokenizer::TK_OP_MUL:
			return Variant::OP_MULTIPLY;
		case ExpressionTokenizer::TK_OP_DIV:
			return Variant::OP_DIVIDE;
		case ExpressionTokenizer::TK_OP_MOD:
			return Variant::OP_MODULE;
		case ExpressionTokenizer::TK_OP_POW:
			return Variant::OP_POWER;
		case ExpressionTokenizer::TK_OP_SHIFT_LEFT:
			return Variant::OP_SHIFT_LEFT;
		case ExpressionTokenizer::TK_OP_SHIFT_RIGHT:
			return Variant::OP_SHIFT_RIGHT;
		case ExpressionTokenizer::TK_OP_BIT_AND:
			return Variant::OP_BIT_AND;
		case ExpressionTokenizer::TK_OP_BIT_OR:
			return Variant::OP_BIT_OR;
		case ExpressionTokenizer::TK_OP_BIT_XOR:
			return Variant::OP_BIT_XOR;
		case ExpressionTokenizer::TK_OP_BIT_INVERT:
			return Variant::OP_BIT_NEGATE;
		default:
			return Variant::OP_MAX;
	}
}

// The report names the parse entry point, whichever level found the fault.
void _report_parser_bug() {
	_err_print_error("_parse_expression", __FILE__, __LINE__, "Method/function failed. Returning: nullptr", "");
}

} // namespace

Expression::ENode *Expression::_parse_expression() {
	if (parse_depth >= MAX_DEPTH) {
		_set_error("Expression is nested too deeply.");
		return nullptr;
	}
	parse_depth++;
	ENode *node = _parse_level();
	parse_depth--;
	return node;
}

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	Token tk;
	while (true) {
		int32_t cofs = lexer.read_pos;
		read_token(tk);
		if (lexer.error_set) {
			return false;
		}
		if (tk.type == ExpressionTokenizer::TK_PARENTHESIS_CLOSE) {
			return true;
		}
		lexer.read_pos = cofs;

		ENode *argument = _parse_expression();
		if (argument == nullptr) {
			return false;
		}
		r_arguments.push_back(argument);

		cofs = lexer.read_pos;
		read_token(tk);
		if (lexer.error_set) {
			return false;
		}
		if (tk.type == ExpressionTokenizer::TK_COMMA) {
			continue;
		}
		if (tk.type == ExpressionTokenizer::TK_PARENTHESIS_CLOSE) {
			lexer.read_pos = cofs; // The next round ends the list.
			continue;
		}
		_set_error("Expected ',' or ')'");
		return false;
	}
}

Expression::ENode *Expression::_parse_level() {
	LocalVector<PendingEntry> pending;
	Token tk;

	while (true) {
		// Operand, with any unary prefixes before it.
		read_token(tk);
		if (lexer.error_set) {
			return nullptr;
		}

		ENode *expr = nullptr;
		switch (tk.type) {
			case ExpressionTokenizer::TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = alloc_node<DictionaryNode>();
				while (true) {
					int32_t cofs = lexer.read_pos;
					read_token(tk);
					if (lexer.error_set) {
						return nullptr;
					}
					if (tk.type == ExpressionTokenizer::TK_CURLY_BRACKET_CLOSE) {
						break;
					}
					lexer.read_pos = cofs;

					ENode *key = _parse_expression();
					if (key == nullptr) {
						return nullptr;
					}
					read_token(tk);
					if (lexer.error_set) {
						return nullptr;
					}
					if (tk.type != ExpressionTokenizer::TK_COLON) {
						_set_error("Expected ':'");
						return nullptr;
					}
					ENode *value = _parse_expression();
					if (value == nullptr) {
						return nullptr;
					}
					dn->entries.push_back(key);
					dn->entries.push_back(value);

					cofs = lexer.read_pos;
					read_token(tk);
					if (lexer.error_set) {
						return nullptr;
					}
					if (tk.type == ExpressionTokenizer::TK_COMMA) {
						continue;
					}
					if (tk.type == ExpressionTokenizer::TK_CURLY_BRACKET_CLOSE) {
						lexer.read_pos = cofs;
						continue;
					}
					_set_error("Expected ',' or '}'");
					return nullptr;
				}
				expr = dn;
			} break;
			case ExpressionTokenizer::TK_BRACKET_OPEN: {
				ArrayNode *an = alloc_node<ArrayNode>();
				while (true) {
					int32_t cofs = lexer.read_pos;
					read_token(tk);
					if (lexer.error_set) {
						return nullptr;
					}
					if (tk.type == ExpressionTokenizer::TK_BRACKET_CLOSE) {
						break;
					}
					lexer.read_pos = cofs;

					ENode *element = _parse_expression();
					if (element == nullptr) {
						return nullptr;
					}
					an->elements.push_back(element);

					cofs = lexer.read_pos;
					read_token(tk);
					if (lexer.error_set) {
						return nullptr;
					}
					if (tk.type == ExpressionTokenizer::TK_COMMA) {
						continue;
					}
					if (tk.type == ExpressionTokenizer::TK_BRACKET_CLOSE) {
						lexer.read_pos = cofs;
						continue;
					}
					_set_error("Expected ',' or ']'");
					return nullptr;
				}
				expr = an;
			} break;
			case ExpressionTokenizer::TK_PARENTHESIS_OPEN: {
				expr = _parse_expression();
				if (lexer.error_set) {
					return nullptr;
				}
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type != ExpressionTokenizer::TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
			} break;
			case ExpressionTokenizer::TK_IDENTIFIER: {
				const String identifier = tk.value;
				const int32_t cofs = lexer.read_pos;
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type == ExpressionTokenizer::TK_PARENTHESIS_OPEN) {
					CallNode *call = alloc_node<CallNode>();
					call->base = alloc_node<SelfNode>();
					call->method = StringName(identifier);
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					expr = call;
					break;
				}
				lexer.read_pos = cofs;

				int32_t input_index = -1;
				for (int64_t i = 0; i < input_names.size(); i++) {
					if (input_names[i] == identifier) {
						input_index = int32_t(i);
						break;
					}
				}
				if (input_index != -1) {
					InputNode *input = alloc_node<InputNode>();
					input->input_index = input_index;
					expr = input;
				} else {
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = alloc_node<SelfNode>();
					index->name = StringName(identifier);
					expr = index;
				}
			} break;
			case ExpressionTokenizer::TK_BUILTIN_FUNC: {
				const String name = tk.value;
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type != ExpressionTokenizer::TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *bifunc = alloc_node<BuiltinFuncNode>();
				bifunc->function = StringName(name);
				if (!_parse_arguments(bifunc->arguments)) {
					return nullptr;
				}
				if (!Variant::is_utility_function_vararg(bifunc->function)) {
					const int expected = Variant::get_utility_function_argument_count(bifunc->function);
					if (expected != bifunc->arguments.size()) {
						_set_error("Builtin func '" + name + "' expects " + String::num_int64(expected) + " argument(s).");
						return nullptr;
					}
				}
				expr = bifunc;
			} break;
			case ExpressionTokenizer::TK_SELF: {
				expr = alloc_node<SelfNode>();
			} break;
			case ExpressionTokenizer::TK_CONSTANT: {
				ConstantNode *constant = alloc_node<ConstantNode>();
				constant->value = tk.value;
				expr = constant;
			} break;
			case ExpressionTokenizer::TK_BASIC_TYPE: {
				const Variant::Type type = Variant::Type(int64_t(tk.value));
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type != ExpressionTokenizer::TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = alloc_node<ConstructorNode>();
				constructor->type = type;
				if (!_parse_arguments(constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case ExpressionTokenizer::TK_OP_SUB: {
				PendingEntry e;
				e.is_op = true;
				e.op = Variant::OP_NEGATE;
				pending.push_back(e);
				continue;
			}
			case ExpressionTokenizer::TK_OP_NOT: {
				PendingEntry e;
				e.is_op = true;
				e.op = Variant::OP_NOT;
				pending.push_back(e);
				continue;
			}
			case ExpressionTokenizer::TK_INPUT: {
				InputNode *input = alloc_node<InputNode>();
				input->input_index = int32_t(int64_t(tk.value));
				expr = input;
			} break;
			default: {
				_set_error("Expected expression.");
				return nullptr;
			}
		}

		// Postfix accesses.
		while (true) {
			const int32_t cofs = lexer.read_pos;
			read_token(tk);
			if (lexer.error_set) {
				return nullptr;
			}
			if (tk.type == ExpressionTokenizer::TK_BRACKET_OPEN) {
				IndexNode *index = alloc_node<IndexNode>();
				index->base = expr;
				index->key = _parse_expression();
				if (index->key == nullptr) {
					return nullptr;
				}
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type != ExpressionTokenizer::TK_BRACKET_CLOSE) {
					_set_error("Expected ']' at end of index.");
					return nullptr;
				}
				expr = index;
			} else if (tk.type == ExpressionTokenizer::TK_PERIOD) {
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type != ExpressionTokenizer::TK_IDENTIFIER && tk.type != ExpressionTokenizer::TK_BUILTIN_FUNC) {
					_set_error("Expected identifier after '.'");
					return nullptr;
				}
				const StringName name = String(tk.value);
				const int32_t cofs2 = lexer.read_pos;
				read_token(tk);
				if (lexer.error_set) {
					return nullptr;
				}
				if (tk.type == ExpressionTokenizer::TK_PARENTHESIS_OPEN) {
					CallNode *call = alloc_node<CallNode>();
					call->base = expr;
					call->method = name;
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					expr = call;
				} else {
					lexer.read_pos = cofs2;
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = expr;
					index->name = name;
					expr = index;
				}
			} else {
				lexer.read_pos = cofs;
				break;
			}
		}

		PendingEntry operand;
		operand.node = expr;
		pending.push_back(operand);

		// An operator continues the level; anything else ends it.
		const int32_t cofs = lexer.read_pos;
		read_token(tk);
		if (lexer.error_set) {
			return nullptr;
		}
		if (tk.type >= ExpressionTokenizer::TK_OP_IN && tk.type <= ExpressionTokenizer::TK_OP_BIT_INVERT) {
			PendingEntry e;
			e.is_op = true;
			e.op = _token_operator(tk.type);
			pending.push_back(e);
			continue;
		}
		lexer.read_pos = cofs;
		break;
	}

	// Fold. Lowest priority number first, leftmost first among equals: once a
	// priority's operators are all folded no new ones of it appear, so one
	// left-to-right pass per priority keeps that order at linear cost.
	for (const PendingEntry &entry : pending) {
		bool unary = false;
		if (entry.is_op && _operator_priority(entry.op, unary) == PRIORITY_INVALID) {
			_set_error("Parser bug, invalid operator in expression: " + String::num_int64(entry.op));
			return nullptr;
		}
	}

	LocalVector<PendingEntry> folded;
	for (int32_t priority = 0; priority <= PRIORITY_LOWEST && pending.size() > 1; priority++) {
		folded.clear();
		for (uint32_t i = 0; i < pending.size(); i++) {
			const PendingEntry &entry = pending[i];
			bool unary = false;
			if (!entry.is_op || _operator_priority(entry.op, unary) != priority) {
				folded.push_back(entry);
				continue;
			}
			if (unary) {
				uint32_t operand = i + 1;
				while (operand < pending.size() && pending[operand].is_op) {
					operand++;
				}
				if (operand == pending.size()) {
					_set_error("Unexpected end of expression...");
					return nullptr;
				}
				// A run of unary operators applies from the innermost outward.
				ENode *node = pending[operand].node;
				for (uint32_t k = operand; k-- > i;) {
					OperatorNode *op = alloc_node<OperatorNode>();
					op->op = pending[k].op;
					op->left = node;
					node = op;
				}
				PendingEntry result;
				result.node = node;
				folded.push_back(result);
				i = operand;
				continue;
			}
			if (folded.is_empty() || i + 1 == pending.size() || folded[folded.size() - 1].is_op) {
				_set_error("Parser bug...");
				_report_parser_bug();
				return nullptr;
			}
			if (pending[i + 1].is_op) {
				_set_error("Unexpected two consecutive operators.");
				return nullptr;
			}
			OperatorNode *op = alloc_node<OperatorNode>();
			op->op = entry.op;
			op->left = folded[folded.size() - 1].node;
			op->right = pending[i + 1].node;
			folded[folded.size() - 1].node = op;
			i++;
		}
		pending = folded;
	}

	if (pending.size() != 1 || pending[0].is_op) {
		// Operands left side by side: "a ~ b" and "a not b" end here.
		_set_error("Yet another parser bug....");
		_report_parser_bug();
		return nullptr;
	}
	return pending[0].node;
}

int32_t Expression::_tree_depth(const ENode *p_node) {
	struct Visit {
		const ENode *node;
		int32_t depth;
	};
	LocalVector<Visit> stack;
	stack.push_back({ p_node, 1 });
	int32_t deepest = 0;
	auto push = [&](const ENode *p_child, int32_t p_depth) {
		if (p_child != nullptr) {
			stack.push_back({ p_child, p_depth });
		}
	};
	auto push_all = [&](const Vector<ENode *> &p_children, int32_t p_depth) {
		for (const ENode *child : p_children) {
			push(child, p_depth);
		}
	};
	while (!stack.is_empty()) {
		const Visit visit = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (visit.depth > deepest) {
			deepest = visit.depth;
		}
		const int32_t below = visit.depth + 1;
		switch (visit.node->kind) {
			case ENode::TYPE_OPERATOR: {
				const OperatorNode *op = static_cast<const OperatorNode *>(visit.node);
				push(op->left, below);
				push(op->right, below);
			} break;
			case ENode::TYPE_INDEX: {
				const IndexNode *index = static_cast<const IndexNode *>(visit.node);
				push(index->base, below);
				push(index->key, below);
			} break;
			case ENode::TYPE_NAMED_INDEX:
				push(static_cast<const NamedIndexNode *>(visit.node)->base, below);
				break;
			case ENode::TYPE_ARRAY:
				push_all(static_cast<const ArrayNode *>(visit.node)->elements, below);
				break;
			case ENode::TYPE_DICTIONARY:
				push_all(static_cast<const DictionaryNode *>(visit.node)->entries, below);
				break;
			case ENode::TYPE_CONSTRUCTOR:
				push_all(static_cast<const ConstructorNode *>(visit.node)->arguments, below);
				break;
			case ENode::TYPE_BUILTIN_FUNC:
				push_all(static_cast<const BuiltinFuncNode *>(visit.node)->arguments, below);
				break;
			case ENode::TYPE_CALL: {
				const CallNode *call = static_cast<const CallNode *>(visit.node);
				push(call->base, below);
				push_all(call->arguments, below);
			} break;
			default:
				break;
		}
	}
	return deepest;
}

Error Expression::parse(const String &p_expression, const PackedStringArray &p_input_names) {
	_free_nodes();
	lexer.error_text = String();
	lexer.error_set = false;
	lexer.read_pos = 0;
	parse_depth = 0;
	input_names = p_input_names;
	lexer.text = p_expression;

	root = _parse_expression();
	// Unary runs, postfix chains and operator chains grow the tree without
	// nesting the parse; evaluation recurses per level, so bound it here.
	if (!lexer.error_set && root != nullptr && _tree_depth(root) > MAX_DEPTH) {
		_set_error("Expression is nested too deeply.");
	}
	if (lexer.error_set) {
		root = nullptr;
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// Evaluated arguments and the pointer list the calls take.
struct EvaluatedArguments {
	LocalVector<Variant> values;
	LocalVector<const Variant *> pointers;

	void point() {
		pointers.resize(values.size());
		for (uint32_t i = 0; i < values.size(); i++) {
			pointers[i] = &values[i];
		}
	}
	const Variant **ptr() { return pointers.is_empty() ? nullptr : pointers.ptr(); }
	int count() const { return int(values.size()); }
};

} // namespace

bool Expression::evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str) {
	auto evaluate_all = [&](const Vector<ENode *> &p_nodes, EvaluatedArguments &r_args) -> bool {
		r_args.values.resize(uint32_t(p_nodes.size()));
		for (int64_t i = 0; i < p_nodes.size(); i++) {
			if (evaluate_node(p_inputs, p_instance, p_nodes[i], r_args.values[uint32_t(i)], p_const_calls_only, r_error_str)) {
				return true;
			}
		}
		r_args.point();
		return false;
	};

	switch (p_node->kind) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->input_index < 0 || in->input_index >= p_inputs.size()) {
				r_error_str = vformat("Invalid input %d (not passed) in expression", in->input_index);
				return true;
			}
			r_ret = p_inputs[in->input_index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (p_instance == nullptr) {
				r_error_str = "self can't be used because instance is null (not passed)";
				return true;
			}
			r_ret = Variant(static_cast<const Object *>(p_instance));
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (evaluate_node(p_inputs, p_instance, op->left, a, p_const_calls_only, r_error_str)) {
				return true;
			}
			Variant b;
			if (op->right != nullptr && evaluate_node(p_inputs, p_instance, op->right, b, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			Variant key;
			if (evaluate_node(p_inputs, p_instance, index->key, key, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get(key, &valid);
			if (!valid) {
				r_error_str = vformat("Invalid index of type %s for base type %s", Variant::get_type_name(key.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get_named(index->name, valid);
			if (!valid) {
				r_error_str = vformat("Invalid named index '%s' for base type %s", String(index->name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(int(array->elements.size()));
			for (int64_t i = 0; i < array->elements.size(); i++) {
				Variant value;
				if (evaluate_node(p_inputs, p_instance, array->elements[i], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				arr.set(int(i), value);
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (int64_t i = 0; i + 1 < dictionary->entries.size(); i += 2) {
				Variant key;
				if (evaluate_node(p_inputs, p_instance, dictionary->entries[i], key, p_const_calls_only, r_error_str)) {
					return true;
				}
				Variant value;
				if (evaluate_node(p_inputs, p_instance, dictionary->entries[i + 1], value, p_const_calls_only, r_error_str)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			EvaluatedArguments args;
			if (evaluate_all(constructor->arguments, args)) {
				return true;
			}
			Callable::CallError ce;
			Variant::construct(constructor->type, r_ret, args.ptr(), args.count(), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat("Invalid arguments to construct '%s'", Variant::get_type_name(constructor->type));
				return true;
			}
		} break;
		case ENode::TYPE_BUILTIN_FUNC: {
			const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
			EvaluatedArguments args;
			if (evaluate_all(bifunc->arguments, args)) {
				return true;
			}
			r_ret = Variant();
			Callable::CallError ce;
			Variant::call_utility_function(bifunc->function, &r_ret, args.ptr(), args.count(), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->function, args.ptr(), args.count(), ce);
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);
			Variant base;
			if (evaluate_node(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str)) {
				return true;
			}
			EvaluatedArguments args;
			if (evaluate_all(call->arguments, args)) {
				return true;
			}
			Callable::CallError ce;
			if (p_const_calls_only) {
				base.call_const(call->method, args.ptr(), args.count(), r_ret, ce);
			} else {
				base.callp(call->method, args.ptr(), args.count(), r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat("On call to '%s':", String(call->method));
				return true;
			}
		} break;
	}
	return false;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	if (lexer.error_set) {
		_err_print_error_string_message(FUNCTION_STR, __FILE__, __LINE__, "Condition \"error_set\" is true. Returning: Variant()", vformat("There was previously a parse error: %s.", lexer.error_text));
		return Variant();
	}

	execute_failed = false;
	Variant output;
	String error_txt;
	const bool err = evaluate_node(p_inputs, p_base, root, output, p_const_calls_only, error_txt);
	if (err) {
		execute_failed = true;
		lexer.error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), lexer.error_text);
	}
	return output;
}

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, DEFVAL(PackedStringArray()));
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, DEFVAL(Array()), DEFVAL(Variant()), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}
