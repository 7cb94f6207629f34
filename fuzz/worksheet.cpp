// Fuzz target: a worksheet's stored records through the plug-in's load, and
// a save and load that give back what was saved.
//
// An input is a worksheet file in the stand-in host's text format. The
// plug-in is loaded under the file name of every family, so a block of any
// type of any family can stand in the file. The host loads the worksheet as
// it loads one from disk: every block's fields through its type's schema,
// then the type's check after a load (MODMSG_AFTER_LOAD). A worksheet that
// loads is saved, loaded again and saved again: the two saves must be the
// same text, and the saved worksheet must load. Then every block's setup
// dialog opens on what was loaded and is cancelled: the worksheet must save
// the same text still.
//
// With TELVIO_FUZZ_SEEDS=FOLDER the target writes its seeds there and ends:
// a worksheet of each class with a new block.
#include "fuzz/support.h"

#include "hostsim/hostsim.h"
#include "winapi_headless.h"

#include <stdlib.h>

#include <string>

namespace {

// The first line where two texts differ, with its number.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = fuzz::TextLines(a), y = fuzz::TextLines(b);
    for (size_t i = 0; i < x.size() || i < y.size(); i++) {
        const std::string left = i < x.size() ? x[i] : "(none)";
        const std::string right = i < y.size() ? y[i] : "(none)";
        if (left != right)
            return "line " + std::to_string(i + 1) + ": " + fuzz::Escaped(left) + " became " +
                   fuzz::Escaped(right);
    }
    return "none";
}

bool creationAsked;

void AnswerCreation(HWND dialog) {
    creationAsked = true;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// The seeds of this target: a worksheet of every class of every family, with
// a new block of it as the menu makes it (three of a type that presents one
// hardware module as several blocks, so each of its functions is there).
void WriteSeeds(const std::string& folder) {
    hostsim::AnswerCreationDialogs(AnswerCreation);
    for (int i = 0; i < hostsim::ClassCount(); i++) {
        const hostsim::ModuleClass* c = hostsim::ClassAt(i);
        if (hostsim::FindClassByName(c->className.c_str()) != c) continue; // a name given again
        creationAsked = false;
        for (int n = 0; n < (creationAsked ? 3 : 1); n++)
            hostsim::CreateBlock(c);
        std::string text, error;
        if (hostsim::BlockCount() > 0 && hostsim::WorksheetToText(&text, &error) &&
            !fuzz::SaveBytes(folder + "/" + c->className + ".wks", text))
            fuzz::Broken("cannot write the seeds into " + folder);
        hostsim::CloseWorksheet();
    }
    hostsim::AnswerCreationDialogs(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = fuzz::ScratchDir();
    if (!hostsim::Start()) fuzz::Broken("the stand-in host does not start");
    hostsim::SetExeFileDir((dir + "/").c_str());
    // No module answers: a load never reaches one.
    setenv("TELVIO_COM_DIR", dir.c_str(), 1);
    for (int family = 0; family < FUZZ_FAMILY_COUNT; family++) {
        const std::string path = dir + "/" + fuzz::FamilyFileName(family) + ".so";
        if (!fuzz::CopyBytes(TELVIO_PLUGIN, path)) fuzz::Broken("cannot copy " TELVIO_PLUGIN);
        static hostsim::Plugin plugins[FUZZ_FAMILY_COUNT];
        if (!hostsim::LoadPlugin(path.c_str(), &plugins[family]) ||
            plugins[family].setupResult != 1)
            fuzz::Broken("the plug-in does not bind as " + path);
    }
    if (const char* seeds = getenv("TELVIO_FUZZ_SEEDS")) {
        WriteSeeds(seeds);
        exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (hostsim::WorksheetFromText(text, &error)) {
        const std::string what = " (the worksheet " + fuzz::Escaped(text) + ")";
        std::string saved, again;
        if (!hostsim::WorksheetToText(&saved, &error))
            fuzz::Broken("a loaded worksheet does not save: " + error + what);
        if (!hostsim::WorksheetFromText(saved, &error))
            fuzz::Broken("the saved worksheet does not load: " + error + what + ", saved " +
                         fuzz::Escaped(saved));
        if (!hostsim::WorksheetToText(&again, &error))
            fuzz::Broken("a loaded worksheet does not save: " + error + what);
        if (again != saved)
            fuzz::Broken("saved, loaded and saved again it differs, " +
                         FirstDifference(saved, again) + what);
        // Each block's setup dialog opens on what was loaded, and closes
        // without a change: cancelled, it leaves every block as it was.
        for (int i = 0; i < hostsim::BlockCount(); i++)
            hostsim::SendClassMessage(hostsim::BlockAt(i), MODMSG_SETUP_DIALOG, 0, 0);
        std::string after;
        if (!hostsim::WorksheetToText(&after, &error))
            fuzz::Broken("a worksheet does not save after its dialogs: " + error + what);
        if (after != saved)
            fuzz::Broken("a cancelled setup dialog changed its block, " +
                         FirstDifference(saved, after) + what);
    }
    hostsim::CloseWorksheet();
    hostsim::ForgetWarnings();
    WinapiDialogsReset();
    return 0;
}
