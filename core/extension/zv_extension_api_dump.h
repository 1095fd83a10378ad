#pragma once

// ZVExtensionAPIDump: writes the description of the engine's scripting
// interface (extension_api.json) from the live registries, and checks an
// older description against the running engine so that a binding generated
// from it is known to still resolve.

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class StringName;
class Dictionary;
class Variant;

class ZVExtensionAPIDump {
public:
	// The whole document; with p_include_docs the descriptions of the class
	// reference are added where the editor's documentation data is available.
	static Dictionary generate_extension_api(bool p_include_docs = false);
	// The document as tab-indented JSON with keys in insertion order.
	static void generate_extension_json_file(const String &p_path, bool p_include_docs = false);

	// OK when everything the description at p_path lists still exists with the
	// same values and signatures; ERR_INVALID_DATA after printing every difference.
	[[nodiscard]] static Error validate_extension_json_file(const String &p_path);

	// Compares the array p_base_array of two documents entry by entry; the
	// field names may carry the markers "*", "+", "$" and "@".
	static bool compare_dict_array(const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, const String &p_outer_path = String(), bool p_compare_operators = false, bool p_compare_enum_value = false);
	// compare_dict_array for the inner array of every entry of the outer array.
	static bool compare_sub_dict_array(HashSet<String> &r_removed_classes_registered, const String &p_outer, const String &p_outer_name, const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, bool p_compare_operators = false);
	// Recursive comparison of one field; with p_skip_name, "name" keys of
	// dictionaries inside the value are not compared.
	static bool compare_field_values(const String &p_path, const String &p_field, const Variant &p_old_value, const Variant &p_new_value, bool p_skip_name = false);
};
