// The shared helpers of the fuzz targets.
#include "fuzz/support.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fuzz {

namespace {

// Path of the scratch folder; empty until ScratchDir first makes it, and RemoveScratch does
// nothing while it stays empty.
std::string scratch;

// Callback of nftw: removes each entry and returns 0 so the walk goes on even when a remove fails.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

void RemoveScratch() {
    // FTW_DEPTH visits a folder's contents before the folder, so each folder is already empty when
    // it is removed; FTW_PHYS does not follow symbolic links.
    if (!scratch.empty()) nftw(scratch.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

const std::string& ScratchDir() {
    if (scratch.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/telvio-fuzz-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
        // pattern.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (mkdtemp(name.data()) == nullptr) {
            perror("telvio fuzz: mkdtemp");
            abort();
        }
        scratch = name.data();
        // Registered only on the call that made the folder, so the folder is removed once, at
        // normal exit.
        atexit(RemoveScratch);
    }
    return scratch;
}

int SaveBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // good() after close also reflects a failed open, write or close, each giving 0.
    return out.good() ? 1 : 0;
}

std::string LoadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // When the file cannot be opened, nothing is inserted and the result is "".
    text << in.rdbuf();
    return text.str();
}

int CopyBytes(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    // Unlike LoadBytes, an unreadable source gives 0 instead of writing an empty target.
    if (!in) return 0;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return SaveBytes(to, bytes.str());
}

std::string Escaped(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c > 0x7E) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t lf = text.find('\n', begin);
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(begin, end - begin);
        // Only one CR is dropped: "a\r\r\n" gives "a\r". A text ending in LF gives no empty last
        // line, since the loop stops once begin reaches the size.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        begin = lf == std::string::npos ? text.size() : lf + 1;
    }
    return lines;
}

const char* FamilyFileName(int index) {
    static const char* const names[FUZZ_FAMILY_COUNT] = {"Ndxx", "Xx01", "Xx04",  "Xx03",
                                                         "Xx05", "Xx06", "Telvio"};
    // An index at or above the count wraps around, for example 8 gives "Xx01".
    return names[index % FUZZ_FAMILY_COUNT];
}

void Broken(const std::string& what) {
    fprintf(stderr, "\n==== property broken: %s\n", what.c_str());
    // Flushed before abort so the message reaches stderr.
    fflush(stderr);
    abort();
}

} // namespace fuzz
