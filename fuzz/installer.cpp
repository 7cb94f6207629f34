// Fuzz target: the installer's edit of the host's INI file, and where it
// puts the files.
//
// An input's first byte chooses what is fuzzed:
//   even  the rest is the host's INI file as the installer finds it. The
//         installation runs on it (the plug-in and its help file from a
//         source folder of the target's own) and must succeed; afterwards
//         the entry DLL8 of section [Extend] names the plug-in, and every
//         line of the file is kept as it was, but for the one entry written:
//         the line of the entry replaced, or the entry added to its section,
//         or the section with the entry added at the end.
//   odd   the rest is the INI file's path and, after a NUL, the source
//         folder (none: the shipped one). The plan's folder, files and
//         copies are held against the paths made here.
#include "fuzz/support.h"

#include "installer/install.h"

#include <ctype.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string hostDir, sourceDir;

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The line of the entry as the installer writes it, under the name the file
// may spell in another case.
bool IsTheEntry(const std::string& line) {
    const size_t eq = line.find('=');
    return eq != std::string::npos && SameName(Trimmed(line.substr(0, eq)), INSTALL_INI_KEY) &&
           line.substr(eq + 1) == INSTALL_INI_VALUE &&
           line.substr(0, eq) == Trimmed(line.substr(0, eq));
}

void CheckEdit(const std::string& text) {
    const std::string ini = hostDir + "/Varnix.ini";
    if (!fuzz::SaveBytes(ini, text)) fuzz::Broken("cannot write " + ini);
    const std::string what = " (the file was " + fuzz::Escaped(text) + ")";
    InstallPlan plan;
    if (!InstallMakePlan(ini.c_str(), sourceDir.c_str(), &plan)) fuzz::Broken("no plan" + what);
    const char* failed = nullptr;
    DWORD error = 0;
    const int result = InstallRun(&plan, &failed, &error);
    if (result != INSTALL_DONE)
        fuzz::Broken("the installation failed (" + std::to_string(result) + ", " + failed + ")" +
                     what);
    char value[64];
    GetPrivateProfileStringA(INSTALL_INI_SECTION, INSTALL_INI_KEY, "", value, sizeof value,
                             ini.c_str());
    const std::string after = fuzz::LoadBytes(ini);
    if (strcmp(value, INSTALL_INI_VALUE) != 0)
        fuzz::Broken(std::string("the entry reads ") + fuzz::Escaped(value) + what + ", now " +
                     fuzz::Escaped(after));

    const std::vector<std::string> before = fuzz::TextLines(text);
    const std::vector<std::string> now = fuzz::TextLines(after);
    // The first line that differs, and whether the rest is the same behind it.
    size_t i = 0;
    while (i < before.size() && i < now.size() && before[i] == now[i])
        i++;
    auto sameFrom = [&](size_t b, size_t n) {
        return before.size() - b == now.size() - n &&
               std::equal(before.begin() + static_cast<long>(b), before.end(),
                          now.begin() + static_cast<long>(n));
    };
    bool kept = false;
    if (now.size() == before.size()) {
        // Nothing changed (the entry was there as written), or the entry's
        // line replaced.
        kept = i == now.size() || (IsTheEntry(now[i]) && sameFrom(i + 1, i + 1));
    } else if (now.size() == before.size() + 1) {
        kept = IsTheEntry(now[i]) && sameFrom(i, i + 1);
    } else if (now.size() == before.size() + 2) {
        kept = i == before.size() && SameName(now[i], "[" INSTALL_INI_SECTION "]") &&
               IsTheEntry(now[i + 1]);
    }
    if (!kept)
        fuzz::Broken("lines other than the entry's changed" + what + ", now " +
                     fuzz::Escaped(after));
}

// The folder of a path: everything up to its last separator; none when it
// has no separator or ends in one.
bool FolderOf(const std::string& path, std::string* folder) {
    const size_t last = path.find_last_of("\\/");
    if (last == std::string::npos || last + 1 == path.size()) return false;
    *folder = path.substr(0, last + 1);
    return true;
}

void CheckPlan(const std::string& ini, const std::string* source) {
    const std::string what = " (INI file " + fuzz::Escaped(ini) + ", source " +
                             (source ? fuzz::Escaped(*source) : "none") + ")";
    std::string folder;
    const bool hasFolder = FolderOf(ini, &folder) && folder.size() < MAX_PATH;
    char got[MAX_PATH];
    const int found = InstallTargetFolder(ini.c_str(), got, sizeof got);
    if (found != hasFolder || (found && folder != got) || (!found && got[0] != 0))
        fuzz::Broken("the folder " + fuzz::Escaped(got) + what);

    std::string from = source ? *source : INSTALL_SOURCE_FOLDER;
    bool fits = hasFolder && !from.empty() && ini.size() < MAX_PATH;
    if (!from.empty() && from.back() != '\\' && from.back() != '/') from += '\\';
    const std::string sources[INSTALL_COPY_COUNT] = {from + INSTALL_PLUGIN_SOURCE,
                                                     from + INSTALL_HELP_SOURCE};
    const std::string targets[INSTALL_COPY_COUNT] = {folder + INSTALL_PLUGIN_FILE,
                                                     folder + INSTALL_HELP_FILE};
    fits = fits && from.size() < MAX_PATH;
    for (int i = 0; i < INSTALL_COPY_COUNT; i++)
        fits = fits && sources[i].size() < MAX_PATH && targets[i].size() < MAX_PATH;

    InstallPlan plan;
    const int made = InstallMakePlan(ini.c_str(), source ? source->c_str() : nullptr, &plan);
    if (made != fits) fuzz::Broken(std::string(made ? "a plan" : "no plan") + what);
    if (!made) return;
    bool same = ini == plan.IniFile && folder == plan.Folder;
    for (int i = 0; i < INSTALL_COPY_COUNT; i++)
        same = same && sources[i] == plan.Copies[i].Source && targets[i] == plan.Copies[i].Target;
    if (!same)
        fuzz::Broken("the plan: " + fuzz::Escaped(plan.Folder) + " " +
                     fuzz::Escaped(plan.Copies[0].Source) + " " +
                     fuzz::Escaped(plan.Copies[0].Target) + what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = fuzz::ScratchDir();
    hostDir = dir + "/host";
    sourceDir = dir + "/source";
    mkdir(hostDir.c_str(), 0755);
    mkdir(sourceDir.c_str(), 0755);
    mkdir((sourceDir + "/Driver").c_str(), 0755);
    mkdir((sourceDir + "/Manual").c_str(), 0755);
    if (!fuzz::SaveBytes(sourceDir + "/Driver/Telvio.dll", "the plug-in") ||
        !fuzz::SaveBytes(sourceDir + "/Manual/EVEHZEM.HLP", "its help file"))
        fuzz::Broken("cannot make the source folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        CheckEdit(rest);
    } else {
        const size_t nul = rest.find('\0');
        std::string source = nul == std::string::npos ? "" : rest.substr(nul + 1);
        source = source.substr(0, source.find('\0'));
        CheckPlan(rest.substr(0, nul), nul == std::string::npos ? nullptr : &source);
    }
    return 0;
}
