#include "core/config/engine_build_info.h"

#include "core/config/license_texts.gen.h"

// The build system passes the revision and time stamp of the sources; a
// build outside a checkout has neither.
#ifndef ZORVO_BUILD_HASH
#define ZORVO_BUILD_HASH ""
#endif
#ifndef ZORVO_BUILD_TIMESTAMP
#define ZORVO_BUILD_TIMESTAMP 0
#endif

const char *zorvo_build_hash() {
	return ZORVO_BUILD_HASH;
}

int64_t zorvo_build_timestamp() {
	return int64_t(ZORVO_BUILD_TIMESTAMP);
}

const char *const AUTHORS_LEAD_DEVELOPERS[] = { "Zorvo contributors", nullptr };
const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
const char *const AUTHORS_FOUNDERS[] = { nullptr };
const char *const AUTHORS_DEVELOPERS[] = { nullptr };
const char *const DONORS_PATRONS[] = { nullptr };
const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
const char *const DONORS_MEMBERS_GOLD[] = { nullptr };

namespace {

const char *const ALL_FILES[] = { "*" };

const char *const ENGINE_COPYRIGHT[] = { "Zorvo contributors" };
const char *const MBEDTLS_COPYRIGHT[] = { "The Mbed TLS Contributors" };
const char *const ZLIB_COPYRIGHT[] = { "1995-2013 Jean-loup Gailly and Mark Adler" };
const char *const ZSTD_COPYRIGHT[] = { "Yann Collet", "Przemyslaw Skibinski" };
const char *const BROTLI_COPYRIGHT[] = { "2009, 2010, 2013-2015 by the Brotli Authors" };
const char *const CLIPPER_COPYRIGHT[] = { "2010-2013 Angus Johnson" };

const ComponentCopyrightPart ENGINE_PARTS[] = { { "Expat", ALL_FILES, ENGINE_COPYRIGHT, 1, 1 } };
const ComponentCopyrightPart MBEDTLS_PARTS[] = { { "Apache-2.0", ALL_FILES, MBEDTLS_COPYRIGHT, 1, 1 } };
const ComponentCopyrightPart ZLIB_PARTS[] = { { "Zlib", ALL_FILES, ZLIB_COPYRIGHT, 1, 1 } };
const ComponentCopyrightPart ZSTD_PARTS[] = { { "BSD-3-clause", ALL_FILES, ZSTD_COPYRIGHT, 1, 2 } };
const ComponentCopyrightPart BROTLI_PARTS[] = { { "Expat", ALL_FILES, BROTLI_COPYRIGHT, 1, 1 } };
const ComponentCopyrightPart CLIPPER_PARTS[] = { { "BSL-1.0", ALL_FILES, CLIPPER_COPYRIGHT, 1, 1 } };

} // namespace

const ComponentCopyright COPYRIGHT_INFO[] = {
	{ "Zorvo Engine", ENGINE_PARTS, 1 },
	{ "Mbed TLS", MBEDTLS_PARTS, 1 },
	{ "zlib", ZLIB_PARTS, 1 },
	{ "Zstandard", ZSTD_PARTS, 1 },
	{ "Brotli", BROTLI_PARTS, 1 },
	{ "Clipper", CLIPPER_PARTS, 1 },
};
const int COPYRIGHT_INFO_COUNT = int(sizeof(COPYRIGHT_INFO) / sizeof(COPYRIGHT_INFO[0]));

const int LICENSE_COUNT_TOTAL = LICENSE_COUNT;
const char *const *const LICENSE_NAME_TABLE = LICENSE_NAMES;
const char *const *const LICENSE_BODY_TABLE = LICENSE_BODIES;

const char *const ZORVO_LICENSE_TEXT = "Copyright (c) Zorvo contributors.\n\n"
									   "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
									   "of this software and associated documentation files (the \"Software\"), to deal\n"
									   "in the Software without restriction, including without limitation the rights\n"
									   "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
									   "copies of the Software, and to permit persons to whom the Software is\n"
									   "furnished to do so, subject to the following conditions:\n\n"
									   "The above copyright notice and this permission notice shall be included in\n"
									   "all copies or substantial portions of the Software.\n\n"
									   "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
									   "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
									   "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
									   "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
									   "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
									   "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN\n"
									   "THE SOFTWARE.\n";
