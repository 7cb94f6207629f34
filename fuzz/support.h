// What the fuzz targets share: a scratch folder of the process's own, files
// written and read whole, bytes shown as C escapes, and the report of a
// broken property.
#ifndef TELVIO_FUZZ_SUPPORT_H
#define TELVIO_FUZZ_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

// The module families, in the order of the plug-in's tables: the default
// family, XX01, XX04, XX03, XX05, XX06, TELV.
#define FUZZ_FAMILY_COUNT 7
// The file name (without ".so") that makes the plug-in serve family `index`
// (mod FUZZ_FAMILY_COUNT): "Ndxx", "Xx01", ..., "Telvio".
const char* FamilyFileName(int index);

// A folder of this process's own under $TMPDIR (or /tmp), made on the first
// call and removed with everything in it when the process exits.
const std::string& ScratchDir();
// 1 when the file holds exactly `bytes` afterwards.
int SaveBytes(const std::string& path, const std::string& bytes);
// The whole file; "" when it cannot be read.
std::string LoadBytes(const std::string& path);
int CopyBytes(const std::string& from, const std::string& to);
// The bytes with every quote, backslash and byte outside printable ASCII as
// a C escape, in quotes.
std::string Escaped(const std::string& bytes);
// The lines of a text file as a reader of INI files sees them: split at each
// LF, one CR before it dropped; no line after a final LF.
std::vector<std::string> TextLines(const std::string& text);
// A property of the code under test does not hold: prints `what` and aborts,
// so libFuzzer keeps the input as a finding.
[[noreturn]] void Broken(const std::string& what);

} // namespace fuzz

#endif
