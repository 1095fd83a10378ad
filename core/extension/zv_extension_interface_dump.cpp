#include "core/extension/zv_extension_interface_dump.h"

#include "core/error/error_macros.h"
#include "core/extension/zv_extension_interface_dump.gen.h"
#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

namespace {

// A C declaration of p_name with type p_type; the star of a pointer type is
// written against the name, as C headers usually do.
String declare(const String &p_type, const String &p_name) {
	if (p_type.ends_with("*")) {
		return p_type.substr(0, p_type.length() - 1) + " *" + p_name;
	}
	return p_name.is_empty() ? p_type : p_type + " " + p_name;
}

String deprecation_text(const Dictionary &p_deprecated) {
	String text = vformat("Deprecated in Zorvo %s.", p_deprecated.get("since", String()));
	if (p_deprecated.has("message")) {
		text += String(" ") + String(p_deprecated["message"]);
	}
	if (p_deprecated.has("replace_with")) {
		text += String(" ") + vformat("Use `%s` instead.", p_deprecated["replace_with"]);
	}
	return text;
}

String trailer(const Dictionary &p_type) {
	if (!p_type.has("deprecated")) {
		return String();
	}
	return String(" /* ") + deprecation_text(p_type["deprecated"]) + " */";
}

// The comment of a type, member or value: one line stays on one line; more
// lines start right after the opening "/*".
String doc_comment(const Array &p_lines, const String &p_prefix) {
	if (p_lines.size() == 1) {
		return p_prefix + "/* " + String(p_lines[0]) + " */\n";
	}
	String out = p_prefix + "/*";
	for (int i = 0; i < p_lines.size(); i++) {
		if (i > 0) {
			out += p_prefix + " *";
		}
		const String line = p_lines[i];
		out += line.is_empty() ? String("\n") : String(" ") + line + "\n";
	}
	return out + p_prefix + " */\n";
}

String function_type(const Dictionary &p_function) {
	String return_type = "void";
	if (p_function.has("return_value")) {
		return_type = Dictionary(p_function["return_value"])["type"];
	}
	String arguments;
	const Array args = p_function.get("arguments", Array());
	for (int i = 0; i < args.size(); i++) {
		const Dictionary arg = args[i];
		if (i > 0) {
			arguments += ", ";
		}
		arguments += declare(arg["type"], arg.get("name", String()));
	}
	const String name = p_function["name"];
	return String("typedef ") + declare(return_type, "(*" + name + ")(" + arguments + ")") + ";" + trailer(p_function) + "\n";
}

String type_definition(const Dictionary &p_type) {
	String out;
	if (p_type.has("description")) {
		out += doc_comment(p_type["description"], "");
	}
	const String kind = p_type["kind"];
	const String name = p_type["name"];
	if (kind == "handle") {
		const bool is_const = p_type.has("is_const") && p_type["is_const"].booleanize();
		out += String("typedef ") + declare(is_const ? "const void*" : "void*", name) + ";" + trailer(p_type) + "\n";
	} else if (kind == "alias") {
		out += String("typedef ") + declare(p_type["type"], name) + ";" + trailer(p_type) + "\n";
	} else if (kind == "enum") {
		out += "typedef enum {\n";
		const Array values = p_type.get("values", Array());
		for (int i = 0; i < values.size(); i++) {
			const Dictionary value = values[i];
			if (value.has("description")) {
				out += doc_comment(value["description"], "\t");
			}
			out += String("\t") + String(value["name"]) + " = " + String::num_int64(int64_t(value["value"])) + ",\n";
		}
		out += String("} ") + name + ";" + trailer(p_type) + "\n\n";
	} else if (kind == "struct") {
		out += "typedef struct {\n";
		const Array members = p_type.get("members", Array());
		for (int i = 0; i < members.size(); i++) {
			const Dictionary member = members[i];
			if (member.has("description")) {
				out += doc_comment(member["description"], "\t");
			}
			out += String("\t") + declare(member["type"], member["name"]) + ";\n";
		}
		out += String("} ") + name + ";" + trailer(p_type) + "\n\n";
	} else if (kind == "function") {
		out += function_type(p_type);
	}
	return out;
}

// "variant_get_ptr_getter" becomes "ZVExtensionInterfaceVariantGetPtrGetter".
String interface_type_name(const String &p_name) {
	String out = "ZVExtensionInterface";
	const Vector<String> parts = p_name.split("_");
	for (const String &part : parts) {
		if (part.is_empty()) {
			continue;
		}
		out += part.substr(0, 1).to_upper() + part.substr(1);
	}
	return out;
}

String interface_definition(const Dictionary &p_entry) {
	Vector<String> lines;
	lines.push_back(String("@name ") + String(p_entry["name"]));
	lines.push_back(String("@since ") + String(p_entry["since"]));
	if (p_entry.has("deprecated")) {
		lines.push_back(String("@deprecated ") + deprecation_text(p_entry["deprecated"]));
	}
	const Array description = p_entry.get("description", Array());
	for (int i = 0; i < description.size(); i++) {
		// The first line is the brief; an empty line sets it off from the rest.
		if (i < 2) {
			lines.push_back(String());
		}
		lines.push_back(description[i]);
	}
	const Array arguments = p_entry.get("arguments", Array());
	if (!arguments.is_empty()) {
		lines.push_back(String());
		for (int i = 0; i < arguments.size(); i++) {
			const Dictionary argument = arguments[i];
			String line = String("@param ") + String(argument["name"]);
			const Array argument_lines = argument.get("description", Array());
			for (int j = 0; j < argument_lines.size(); j++) {
				line += String(" ") + String(argument_lines[j]);
			}
			lines.push_back(line);
		}
	}
	if (p_entry.has("return_value")) {
		lines.push_back(String());
		String line = "@return";
		const Array return_lines = Dictionary(p_entry["return_value"]).get("description", Array());
		for (int j = 0; j < return_lines.size(); j++) {
			line += String(" ") + String(return_lines[j]);
		}
		lines.push_back(line);
	}
	const Array see = p_entry.get("see", Array());
	if (!see.is_empty()) {
		lines.push_back(String());
		for (int i = 0; i < see.size(); i++) {
			lines.push_back(String("@see ") + String(see[i]));
		}
	}

	String out = "/**\n";
	for (const String &line : lines) {
		out += line.is_empty() ? String(" *\n") : String(" * ") + line + "\n";
	}
	out += " */\n";

	// The typedef carries no deprecation trailer: the comment above says it.
	Dictionary function = p_entry.duplicate();
	function.erase("deprecated");
	function["name"] = p_entry.has("legacy_type_name") ? String(p_entry["legacy_type_name"]) : interface_type_name(p_entry["name"]);
	out += function_type(function);
	return out + "\n";
}

const char *const header_preamble[] = {
	"",
	"#pragma once",
	"",
	"/* This is a C class header, you can copy it and use it directly in your own binders.",
	" * Together with the `extension_api.json` file, you should be able to generate any binder.",
	" */",
	"",
	"#ifndef __cplusplus",
	"#include <stddef.h>",
	"#include <stdint.h>",
	"",
	"typedef uint32_t char32_t;",
	"typedef uint16_t char16_t;",
	"#else",
	"#include <cstddef>",
	"#include <cstdint>",
	"",
	"extern \"C\" {",
	"#endif",
	"",
};

} // namespace

Vector<uint8_t> ZVExtensionInterfaceDump::load_zvextension_interface_file() {
	Vector<uint8_t> data;
	data.resize(ZVEXTENSION_INTERFACE_UNCOMPRESSED_SIZE);
	const int64_t ret = Compression::decompress(data.ptrw(), ZVEXTENSION_INTERFACE_UNCOMPRESSED_SIZE, zvextension_interface_compressed, ZVEXTENSION_INTERFACE_COMPRESSED_SIZE, Compression::MODE_DEFLATE);
	ERR_FAIL_COND_V_MSG(ret == -1, Vector<uint8_t>(), "Compressed file is corrupt.");
	return data;
}

void ZVExtensionInterfaceDump::generate_zvextension_interface_file(const String &p_path) {
	Ref<FileAccess> fa = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(fa.is_null(), vformat("Cannot open file '%s' for writing.", p_path));
	const Vector<uint8_t> data = load_zvextension_interface_file();
	if (!data.is_empty()) {
		fa->store_buffer(data.ptr(), uint64_t(data.size()));
	}
}

void ZVExtensionInterfaceDump::generate_zvextension_interface_header(const String &p_path) {
	generate_zvextension_interface_header_from(p_path, load_zvextension_interface_file());
}

void ZVExtensionInterfaceDump::generate_zvextension_interface_header_from(const String &p_path, const Vector<uint8_t> &p_description) {
	Ref<FileAccess> fa = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(fa.is_null(), vformat("Cannot open file '%s' for writing.", p_path));

	const String text = p_description.is_empty() ? String() : String::from_utf8(reinterpret_cast<const char *>(p_description.ptr()), p_description.size());
	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(text);
	ERR_FAIL_COND(err);
	const Dictionary data = json->get_data().get_type() == Variant::DICTIONARY ? Dictionary(json->get_data()) : Dictionary();
	ERR_FAIL_COND(data.is_empty());

	String out = "/**************************************************************************/\n"
				 "/*  zvextension_interface.h                                               */\n";
	const Array copyright = data.get("_copyright", Array());
	for (int i = 0; i < copyright.size(); i++) {
		out += String(copyright[i]) + "\n";
	}
	for (const char *line : header_preamble) {
		out += String(line) + "\n";
	}

	const Array types = data.get("types", Array());
	for (int i = 0; i < types.size(); i++) {
		out += type_definition(types[i]);
	}
	const Array interface = data.get("interface", Array());
	for (int i = 0; i < interface.size(); i++) {
		out += interface_definition(interface[i]);
	}
	out += "#ifdef __cplusplus\n}\n#endif\n";
	fa->store_string(out);
}
