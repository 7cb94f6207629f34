// The plug-in's own sources (host, serial and frame layers, linked into the
// fuzz target) bound to the stand-in host as the host binds the plug-in.
#ifndef TELVIO_FUZZ_BOUND_H
#define TELVIO_FUZZ_BOUND_H

#include "fuzz/support.h"

namespace fuzz {

// Binds the sources once: a copy of the built plug-in in the scratch folder
// gives the resources (strings, dialog templates) and stands for the host's
// own module, so the driver INI file lives in the scratch folder, which is
// the COM-port folder too. The family TELV is selected.
void BindPluginSources();
// Sets exactly the flag of family `index` (0..FUZZ_FAMILY_COUNT-1).
void SelectFamilyIndex(int index);

} // namespace fuzz

#endif
