// The plug-in's sources bound to the stand-in host.
#include "fuzz/bound.h"
#include "fuzz/support.h"

#include "host/driver.h"
#include "host/host.h"
#include "hostsim/hostsim.h"
#include "winapi_headless.h"

#include <stdint.h>
#include <stdlib.h>

#include <string>

namespace fuzz {

// The static `bound` is set only as the last step, so the copy, the load and the binding run on
// the first call that gets through every check, and later calls return at once.
void BindPluginSources() {
    static int bound;
    if (bound) return;
    const std::string& dir = ScratchDir();
    if (!hostsim::Start()) Broken("the stand-in host does not start");
    hostsim::SetExeFileDir((dir + "/").c_str());
    const std::string copy = dir + "/Telvio.so";
    if (!CopyBytes(TELVIO_PLUGIN, copy)) Broken("cannot copy " TELVIO_PLUGIN);
    HMODULE module = LoadLibraryA(copy.c_str());
    if (module == nullptr) Broken("cannot load the copy of the plug-in");
    hostsim::SetVariableValue("hInstVarnix",
                              static_cast<DWORD>(reinterpret_cast<uintptr_t>(module)));
    if (ResolveHostInterface(hostsim::MainWindow()) != 1)
        Broken("the plug-in's sources do not bind to the stand-in host");
    hInstDriver = module;
    hwndHost = hostsim::MainWindow();
    // The last argument 1 overwrites any value the variable already has.
    setenv("TELVIO_COM_DIR", dir.c_str(), 1);
    // The last index is the last entry of the flag table, FAMILY_TELV.
    SelectFamilyIndex(FUZZ_FAMILY_COUNT - 1);
    bound = 1;
}

void SelectFamilyIndex(int index) {
    int* flags[FUZZ_FAMILY_COUNT] = {&FAMILY_ND,   &FAMILY_XX01, &FAMILY_XX04, &FAMILY_XX03,
                                     &FAMILY_XX05, &FAMILY_XX06, &FAMILY_TELV};
    // Every flag is cleared first so exactly one stays set; the index is taken modulo the count,
    // so with seven families index 9 selects 2, FAMILY_XX04.
    for (int* flag : flags)
        *flag = 0;
    *flags[index % FUZZ_FAMILY_COUNT] = 1;
}

} // namespace fuzz
