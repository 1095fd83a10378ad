#pragma once

// ZVExtensionInterfaceDump: the machine-readable description of the native
// extension interface (every type and interface function, with argument
// names and documentation), carried compressed inside the program, written
// out as JSON or turned into the C header that extension authors compile
// against.

#include <cstdint>

class String;
template <typename T>
class Vector;

class ZVExtensionInterfaceDump {
public:
	// The stored description as UTF-8 JSON bytes; empty (reported) when the
	// stored stream does not decompress.
	static Vector<uint8_t> load_zvextension_interface_file();
	// Writes the stored description unchanged.
	static void generate_zvextension_interface_file(const String &p_path);
	// Writes the C header generated from the stored description.
	static void generate_zvextension_interface_header(const String &p_path);
	// Writes the C header generated from p_description (UTF-8 JSON bytes).
	static void generate_zvextension_interface_header_from(const String &p_path, const Vector<uint8_t> &p_description);
};
