#pragma once

// Build information compiled into the program: the version, the source
// revision and time stamp of the build, and the credit, copyright and
// licence tables that the engine offers to scripts and the editor.

#include <cstdint>

#define ZORVO_VERSION_MAJOR 4
#define ZORVO_VERSION_MINOR 7
#define ZORVO_VERSION_PATCH 2
#define ZORVO_VERSION_HEX (ZORVO_VERSION_MAJOR * 65536 + ZORVO_VERSION_MINOR * 256 + ZORVO_VERSION_PATCH)
#define ZORVO_VERSION_STATUS "stable"
#define ZORVO_VERSION_BUILD "kilna"

// The source revision (40 hexadecimal digits, empty when unknown) and the
// build's time stamp in seconds since the Unix epoch.
const char *zorvo_build_hash();
int64_t zorvo_build_timestamp();

// Name lists, each ended by a null entry.
extern const char *const AUTHORS_LEAD_DEVELOPERS[];
extern const char *const AUTHORS_PROJECT_MANAGERS[];
extern const char *const AUTHORS_FOUNDERS[];
extern const char *const AUTHORS_DEVELOPERS[];
extern const char *const DONORS_PATRONS[];
extern const char *const DONORS_SPONSORS_PLATINUM[];
extern const char *const DONORS_SPONSORS_GOLD[];
extern const char *const DONORS_SPONSORS_SILVER[];
extern const char *const DONORS_MEMBERS_DIAMOND[];
extern const char *const DONORS_MEMBERS_TITANIUM[];
extern const char *const DONORS_MEMBERS_PLATINUM[];
extern const char *const DONORS_MEMBERS_GOLD[];

struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
	int file_count;
	int copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int part_count;
};

extern const ComponentCopyright COPYRIGHT_INFO[];
extern const int COPYRIGHT_INFO_COUNT;

extern const int LICENSE_COUNT_TOTAL;
extern const char *const *const LICENSE_NAME_TABLE;
extern const char *const *const LICENSE_BODY_TABLE;

// The engine's own licence.
extern const char *const ZORVO_LICENSE_TEXT;
