// The installer on the headless Win32 layer: where the files go, and the
// whole program run as a user runs it (the file dialog answered, the error
// message read back) on real files in a folder of the test's own.
#include "installer/inilink.h"
#include "installer/install.h"

#include <windows.h>

#include <commdlg.h>

#include "winapi_headless.h"

#include "tests/winapi_kernel32/temp_dir.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- Where the files go ----

struct FolderCase {
    // The path given to InstallTargetFolder. The other two fields hold the expected return value
    // and the expected folder text.
    const char* iniFile;
    int ok;
    const char* folder;
};

// The folder is the path up to and including its last separator, whether that is '\' or '/'. A
// path with no separator, or with nothing after its last separator, is refused.
const FolderCase kFolders[] = {
    {"D:\\Apps\\Host\\Varnix.ini", 1, "D:\\Apps\\Host\\"},
    // The file's name in another case, or another name: still its folder.
    {"D:\\Apps\\Host\\VARNIX.INI", 1, "D:\\Apps\\Host\\"},
    {"D:\\Apps\\Host\\varnix.ini", 1, "D:\\Apps\\Host\\"},
    {"D:\\Apps\\Host\\Other.ini", 1, "D:\\Apps\\Host\\"},
    // The name in the folder's path stays there.
    {"C:\\Varnix.ini\\Varnix.ini", 1, "C:\\Varnix.ini\\"},
    {"C:\\Varnix.ini", 1, "C:\\"},
    {"\\\\lab\\share\\Varnix\\Varnix.ini", 1, "\\\\lab\\share\\Varnix\\"},
    {"Z:/work/host/Varnix.ini", 1, "Z:/work/host/"},
    {"C:\\Program Files\\Varnix/Varnix.ini", 1, "C:\\Program Files\\Varnix/"},
    // No file, or no folder to put the copies in.
    {"", 0, ""},
    {"Varnix.ini", 0, ""},
    {"C:\\Host\\", 0, ""},
};

TEST(InstallTargetFolder, IsTheFolderOfTheChosenFileWhateverItsName) {
    for (const FolderCase& c : kFolders) {
        // The buffer is filled with junk first, so the test shows that a refusal empties it to "".
        char folder[MAX_PATH] = "junk";
        EXPECT_EQ(c.ok, InstallTargetFolder(c.iniFile, folder, sizeof folder)) << c.iniFile;
        EXPECT_STREQ(c.folder, folder) << c.iniFile;
    }
    char folder[8] = "junk";
    // A null path is refused in the same way as an empty one, with the buffer set to "".
    EXPECT_EQ(0, InstallTargetFolder(nullptr, folder, sizeof folder));
    EXPECT_STREQ("", folder);
}

// "C:\abc\" is 7 characters plus its terminator, exactly the 8-byte buffer. One more letter needs
// 9 bytes and is refused.
TEST(InstallTargetFolder, AFolderThatDoesNotFitIsRefused) {
    char folder[8];
    EXPECT_EQ(1, InstallTargetFolder("C:\\abc\\Varnix.ini", folder, sizeof folder));
    EXPECT_STREQ("C:\\abc\\", folder);
    EXPECT_EQ(0, InstallTargetFolder("C:\\abcd\\Varnix.ini", folder, sizeof folder));
    EXPECT_STREQ("", folder);
}

TEST(InstallMakePlan, CopiesFromTheShippedFolderIntoTheIniFilesFolder) {
    InstallPlan plan;
    // A null source folder makes the plan use the default shipped folder. The plug-in comes from
    // its Driver subfolder and the help file from Manual.
    ASSERT_EQ(1, InstallMakePlan("D:\\Apps\\Host\\VARNIX.INI", nullptr, &plan));
    EXPECT_STREQ("D:\\Apps\\Host\\VARNIX.INI", plan.IniFile);
    EXPECT_STREQ("D:\\Apps\\Host\\", plan.Folder);
    EXPECT_STREQ("C:\\Ardane\\TRAX Varnix\\Driver\\Telvio.dll", plan.Copies[0].Source);
    EXPECT_STREQ("D:\\Apps\\Host\\Telvio.dll", plan.Copies[0].Target);
    EXPECT_STREQ("C:\\Ardane\\TRAX Varnix\\Manual\\EVEHZEM.HLP", plan.Copies[1].Source);
    EXPECT_STREQ("D:\\Apps\\Host\\EVEHZEM.HLP", plan.Copies[1].Target);
}

// The subfolder is joined with exactly one separator whether or not the source folder already ends
// in one.
TEST(InstallMakePlan, AnotherSourceFolderWithOrWithoutItsSeparator) {
    const char* const folders[] = {"E:\\Setup", "E:\\Setup\\"};
    for (const char* folder : folders) {
        InstallPlan plan;
        ASSERT_EQ(1, InstallMakePlan("D:\\Host\\Varnix.ini", folder, &plan)) << folder;
        EXPECT_STREQ("E:\\Setup\\Driver\\Telvio.dll", plan.Copies[0].Source) << folder;
        EXPECT_STREQ("E:\\Setup\\Manual\\EVEHZEM.HLP", plan.Copies[1].Source) << folder;
    }
}

TEST(InstallMakePlan, NamesTooLongForAPathAreRefused) {
    InstallPlan plan;
    // The INI file's name fits, the help file's name beside it does not.
    std::string folder = "D:\\" + std::string(MAX_PATH - 10, 'h') + "\\";
    std::string ini = folder + "V.ini";
    ASSERT_LT(ini.size(), static_cast<size_t>(MAX_PATH));
    EXPECT_EQ(0, InstallMakePlan(ini.c_str(), nullptr, &plan));
    std::string longIni = "D:\\Host\\" + std::string(MAX_PATH, 'v') + ".ini";
    EXPECT_EQ(0, InstallMakePlan(longIni.c_str(), nullptr, &plan));
    // This source is MAX_PATH - 7 characters, so adding the Driver subfolder and the plug-in's
    // file name goes past MAX_PATH. An empty source is refused as well.
    std::string longSource = "E:\\" + std::string(MAX_PATH - 10, 's');
    EXPECT_EQ(0, InstallMakePlan("D:\\Host\\Varnix.ini", longSource.c_str(), &plan));
    EXPECT_EQ(0, InstallMakePlan("D:\\Host\\Varnix.ini", "", &plan));
}

// ---- The arguments ----

struct ArgsCase {
    std::vector<const char*> argv;
    int ok;
    const char* ini;
    const char* source;
    // The first argument that was refused. Unknown says whether that argument is no option at all,
    // rather than a known option that is missing its value or is repeated.
    const char* wrong = nullptr;
    int unknown = 0; // the argument refused is no option Inilink has
};

TEST(InilinkParseArgs, NamesTheIniFileAndTheSourceFolder) {
    // A missing value, an empty value or a repeat of a known option gives Unknown 0. A bare path,
    // a slash form or a different letter case gives Unknown 1, because the options match exactly.
    const ArgsCase cases[] = {
        {{}, 1, nullptr, nullptr},
        {{"--ini", "D:\\Host\\Varnix.ini"}, 1, "D:\\Host\\Varnix.ini", nullptr},
        {{"--source", "E:\\Setup"}, 1, nullptr, "E:\\Setup"},
        {{"--source", "E:\\S", "--ini", "D:\\V.ini"}, 1, "D:\\V.ini", "E:\\S"},
        {{"--ini"}, 0, nullptr, nullptr, "--ini"},
        {{"--ini", ""}, 0, nullptr, nullptr, "--ini"},
        {{"--ini", "a.ini", "--ini", "b.ini"}, 0, nullptr, nullptr, "--ini"},
        {{"--source", "E:\\S", "--ini", "a.ini", "--source", "F:\\S"},
         0,
         nullptr,
         nullptr,
         "--source"},
        {{"D:\\Host\\Varnix.ini"}, 0, nullptr, nullptr, "D:\\Host\\Varnix.ini", 1},
        {{"/ini", "D:\\Host\\Varnix.ini"}, 0, nullptr, nullptr, "/ini", 1},
        {{"--bogus"}, 0, nullptr, nullptr, "--bogus", 1},
        {{"--ini", "a.ini", "--bogus", "x"}, 0, nullptr, nullptr, "--bogus", 1},
        {{"--INI", "a.ini"}, 0, nullptr, nullptr, "--INI", 1},
    };
    for (const ArgsCase& c : cases) {
        std::vector<char*> argv;
        for (const char* a : c.argv)
            argv.push_back(const_cast<char*>(a));
        InilinkArgs args;
        // The vector holds only the options, with no program name in front.
        int ok = InilinkParseArgs(static_cast<int>(argv.size()), argv.data(), &args);
        EXPECT_EQ(c.ok, ok) << c.argv.size() << " arguments";
        // A refusal names the first argument it could not take.
        EXPECT_STREQ(c.wrong, args.Wrong) << c.argv.size() << " arguments";
        EXPECT_EQ(c.unknown, args.Unknown) << c.argv.size() << " arguments";
        // The parsed paths are compared only when the parse both was expected to succeed and did
        // succeed.
        if (!ok || !c.ok) continue;
        EXPECT_STREQ(c.ini, args.IniFile);
        EXPECT_STREQ(c.source, args.SourceFolder);
    }
}

// The program's answer to arguments it cannot take: 2, nothing done, and on
// standard error what was wrong and the usage.
TEST(InilinkProgram, NamesAnUnknownOptionAndExplainsARepeatedOne) {
    const std::string kUsage = "usage: Inilink [--ini FILE] [--source FOLDER]";
    const std::string kRepeated =
        "is not understood (a second --ini or --source, or one without its value)";
    struct Case {
        const char* args;
        std::string first; // line of standard error
    } cases[] = {
        {"--bogus", "Inilink: unknown option \"--bogus\""},
        {"--ini a.ini --bogus x", "Inilink: unknown option \"--bogus\""},
        {"--ini a.ini --ini b.ini", "Inilink: \"--ini\" " + kRepeated},
        {"--source E: --source F:", "Inilink: \"--source\" " + kRepeated},
        {"--ini", "Inilink: \"--ini\" " + kRepeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Standard error alone, into the pipe.
        std::string command =
            std::string("'") + TELVIO_INILINK + "' " + c.args + " 2>&1 >/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string err;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            err += buffer;
        // pclose gives the wait status. WIFEXITED checks that the program ended normally before
        // its exit code is read.
        int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(INILINK_USAGE, WEXITSTATUS(status));
        EXPECT_EQ(c.first + "\n" + kUsage + "\n", err);
    }
}

// ---- The program on real files ----

void removeTree(const std::string& path) {
    // FTW_DEPTH visits a folder's contents before the folder, so remove finds it already empty.
    // FTW_PHYS keeps the walk from following symbolic links, and the first failing remove stops
    // the walk.
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); },
        16, FTW_DEPTH | FTW_PHYS);
}

// Names that begin with '.' are skipped, including . and ... The rest are sorted so they can be
// compared with sorted expectations.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent64* e = readdir64(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char kPluginBytes[] = "MZ\x90\0\3\0\0\0 Telvio\r\n\x1a";
// The length is given explicitly, so the embedded zero byte stays in the string and the copied
// file is compared byte for byte. The minus 1 drops only the terminator.
const std::string kPlugin(kPluginBytes, sizeof kPluginBytes - 1);
const std::string kHostIni = "[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\n"
                             "[Recent Files]\r\nFile1=D:\\oven.wks\r\n";
// Differs from kHostIni only by the DLL8 line, which is added at the end of [Extend], before the
// next section.
const std::string kInstalledIni = "[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\n"
                                  "DLL8=Telvio.DLL\r\n[Recent Files]\r\nFile1=D:\\oven.wks\r\n";

// A source folder as shipped (the plug-in in Driver, the help file in
// Manual) and a host folder with its INI file.
class Installer : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears the queued dialog answers and the recorded dialog and message box calls, which
        // the tests count.
        WinapiDialogsReset();
        ASSERT_FALSE(dir_.path().empty());
        source_ = dir_.file("TRAX Varnix");
        host_ = dir_.file("Host");
        ASSERT_EQ(0, mkdir(source_.c_str(), 0755));
        ASSERT_EQ(0, mkdir((source_ + "/Driver").c_str(), 0755));
        ASSERT_EQ(0, mkdir((source_ + "/Manual").c_str(), 0755));
        ASSERT_EQ(0, mkdir(host_.c_str(), 0755));
        writeText(source_ + "/Driver/Telvio.dll", kPlugin);
        // The help file is a real file. It must not be empty, or the comparison of copy and
        // original could pass on two empty strings.
        help_ = fileText(TELVIO_TEST_HELP_FILE);
        ASSERT_FALSE(help_.empty());
        writeText(source_ + "/Manual/EVEHZEM.HLP", help_);
        writeText(host_ + "/Varnix.ini", kHostIni);
    }
    void TearDown() override { WinapiDialogsReset(); }

    // The program as a user starts it: the dialog answered with `chosen`
    // (null: cancelled).
    int runWithDialog(const char* chosen) {
        // The file dialog's answer is queued, where null means Cancel. The OK answer is queued in
        // case the installer shows its error box.
        WinapiQueueFileName(chosen);
        WinapiQueueMessageBoxAnswer(IDOK);
        // No INI file is given, so Form_Load has to ask with the file dialog.
        InilinkArgs args = {nullptr, source_.c_str(), nullptr, 0};
        return Form_Load(&args);
    }
    int runUnattended(const std::string& ini) {
        InilinkArgs args = {ini.c_str(), source_.c_str(), nullptr, 0};
        return Form_Load(&args);
    }
    // Every failure tested here shows this one box, with the same caption and text whatever the
    // cause was.
    void expectOneErrorMessage() {
        ASSERT_EQ(1, WinapiMessageBoxCount());
        WinapiMessageBoxCall box;
        ASSERT_EQ(1, WinapiMessageBoxAt(0, &box));
        EXPECT_STREQ("Fatal Error!!", box.caption);
        EXPECT_STREQ("Driver cannt find the Varnix.ini .Please modify the file in correct "
                     "directory by manual",
                     box.text);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.type);
    }
    // The host folder must still hold only its INI file, with the content it was given in SetUp.
    void expectHostUntouched() {
        EXPECT_EQ(std::vector<std::string>{"Varnix.ini"}, folderEntries(host_));
        EXPECT_EQ(kHostIni, fileText(host_ + "/Varnix.ini"));
    }

    TempDir dir_;
    std::string source_, host_, help_;
};

TEST_F(Installer, CopiesBesideTheChosenIniFileAndRegistersThePlugin) {
    // The dialog answer is a path with '/' separators, and the copies go into that same folder.
    EXPECT_EQ(INILINK_INSTALLED, runWithDialog((host_ + "/Varnix.ini").c_str()));
    EXPECT_EQ(kPlugin, fileText(host_ + "/Telvio.dll"));
    EXPECT_EQ(help_, fileText(host_ + "/EVEHZEM.HLP"));
    EXPECT_EQ(kInstalledIni, fileText(host_ + "/Varnix.ini"));
    EXPECT_EQ(0, WinapiMessageBoxCount());
}

TEST_F(Installer, TheDialogAsksWithTheInstallersTexts) {
    runWithDialog((host_ + "/Varnix.ini").c_str());
    ASSERT_EQ(1, WinapiFileDialogCount());
    WinapiFileDialogCall call;
    ASSERT_EQ(1, WinapiFileDialogAt(0, &call));
    EXPECT_EQ(0, call.save);
    EXPECT_STREQ("Please select the \"Varnix.ini\"  in Varnix directory ...      ", call.title);
    EXPECT_STREQ("Varnix.ini", call.initialFile);
    EXPECT_STREQ("Varnix.ini|Varnix.ini|", call.filter);
    EXPECT_STREQ("C:\\Program Files\\", call.initialDir);
    EXPECT_STREQ("exe", call.defExt);
    // OFN_FILEMUSTEXIST is checked next, because the installer accepts a name whose file does not
    // exist yet.
    EXPECT_GE(call.maxFile, static_cast<DWORD>(MAX_PATH));
    // An INI file that is not there yet may be named: the entry makes it.
    EXPECT_EQ(0u, call.flags & OFN_FILEMUSTEXIST);
}

// An INI file not there yet, chosen in the dialog, is made by the entry.
TEST_F(Installer, AnIniFileNotThereYetIsMadeByTheEntry) {
    EXPECT_EQ(INILINK_INSTALLED, runWithDialog((host_ + "/New.ini").c_str()));
    EXPECT_EQ((std::vector<std::string>{"EVEHZEM.HLP", "New.ini", "Telvio.dll", "Varnix.ini"}),
              folderEntries(host_));
    // The file it creates holds only the section and the entry, while the existing INI file beside
    // it is left as it was.
    EXPECT_EQ("[Extend]\r\nDLL8=Telvio.DLL\r\n", fileText(host_ + "/New.ini"));
    EXPECT_EQ(kHostIni, fileText(host_ + "/Varnix.ini"));
    EXPECT_EQ(0, WinapiMessageBoxCount());
}

// The INI file's name in another case: the copies still go into its folder,
// not to names that begin with the file's name.
TEST_F(Installer, TheIniFilesNameInAnotherCaseLeavesTheFolderAlone) {
    // The INI file gets an upper-case name, so any folder derived by matching the file's name,
    // rather than by its last separator, would show up.
    ASSERT_EQ(0, rename((host_ + "/Varnix.ini").c_str(), (host_ + "/VARNIX.INI").c_str()));
    EXPECT_EQ(INILINK_INSTALLED, runWithDialog((host_ + "/VARNIX.INI").c_str()));
    EXPECT_EQ((std::vector<std::string>{"EVEHZEM.HLP", "Telvio.dll", "VARNIX.INI"}),
              folderEntries(host_));
    EXPECT_EQ(kInstalledIni, fileText(host_ + "/VARNIX.INI"));
}

struct IniCase {
    const char* name;
    const char* before;
    const char* after;
};

// What the entry does to the host's INI file: only its own line changes.
const IniCase kIniFiles[] = {
    {"an earlier value is replaced in place",
     "[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\nDLL8=Oldtel.DLL\r\n"
     "DLL9=Plotx.DLL\r\n",
     "[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\nDLL8=Telvio.DLL\r\n"
     "DLL9=Plotx.DLL\r\n"},
    {"section and key in another case are the same ones",
     "[extend]\r\ndll8=Oldtel.DLL\r\n[Paths]\r\nData=D:\\Data\r\n",
     "[extend]\r\ndll8=Telvio.DLL\r\n[Paths]\r\nData=D:\\Data\r\n"},
    {"DLL8 of another section stays",
     "[Plugins]\r\nDLL8=Other.DLL\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\n\r\n[Paths]\r\n"
     "Data=D:\\Data\r\n",
     "[Plugins]\r\nDLL8=Other.DLL\r\n[Extend]\r\nDLL1=Mathpack.DLL\r\nDLL8=Telvio.DLL\r\n"
     "\r\n[Paths]\r\nData=D:\\Data\r\n"},
    {"comments, blanks and lines without a key stay",
     "; Varnix settings\r\n[Varnix]\r\nVersion = 5.1\r\nNoKey\r\n[Extend]\r\n;DLL8=Off.DLL\r\n"
     "DLL8 = Oldtel.DLL\r\n",
     "; Varnix settings\r\n[Varnix]\r\nVersion = 5.1\r\nNoKey\r\n[Extend]\r\n;DLL8=Off.DLL\r\n"
     "DLL8=Telvio.DLL\r\n"},
    {"no section yet", "[Varnix]\r\nVersion=5.1\r\n",
     "[Varnix]\r\nVersion=5.1\r\n[Extend]\r\nDLL8=Telvio.DLL\r\n"},
    {"an empty file", "", "[Extend]\r\nDLL8=Telvio.DLL\r\n"},
    {"no file yet: the entry makes it", nullptr, "[Extend]\r\nDLL8=Telvio.DLL\r\n"},
};

// Each case either writes its starting text or removes the file. For example, "DLL8 = Oldtel.DLL"
// with spaces becomes "DLL8=Telvio.DLL", while the commented ";DLL8" line and a DLL8 of another
// section stay as they are.
TEST_F(Installer, TheEntryChangesOnlyItsOwnLine) {
    for (const IniCase& c : kIniFiles) {
        if (c.before)
            writeText(host_ + "/Varnix.ini", c.before);
        else
            ASSERT_EQ(0, remove((host_ + "/Varnix.ini").c_str())) << c.name;
        EXPECT_EQ(INILINK_INSTALLED, runUnattended(host_ + "/Varnix.ini")) << c.name;
        EXPECT_EQ(c.after, fileText(host_ + "/Varnix.ini")) << c.name;
    }
}

TEST_F(Installer, EarlierCopiesAreReplaced) {
    // The old plug-in text is longer than the new one, so a copy that did not cut the file short
    // would leave bytes behind and fail the comparison.
    writeText(host_ + "/Telvio.dll", "old plug-in, longer than the new one ......................");
    writeText(host_ + "/EVEHZEM.HLP", "old help");
    EXPECT_EQ(INILINK_INSTALLED, runUnattended(host_ + "/Varnix.ini"));
    EXPECT_EQ(kPlugin, fileText(host_ + "/Telvio.dll"));
    EXPECT_EQ(help_, fileText(host_ + "/EVEHZEM.HLP"));
}

// A missing source, an INI file whose folder is missing or one that cannot
// be written: the error message, and the host's folder as it was (nothing
// copied).
enum Missing { MISSING_SOURCE_FOLDER, MISSING_HELP_FILE, MISSING_INI_FOLDER, READ_ONLY_INI_FILE };

// Reuses the Installer fixture, once for each Missing value.
class InstallerMissing : public Installer, public ::testing::WithParamInterface<Missing> {};

TEST_P(InstallerMissing, IsReportedBeforeAnythingChanges) {
    std::string chosen = host_ + "/Varnix.ini";
    switch (GetParam()) {
    case MISSING_SOURCE_FOLDER: removeTree(source_); break;
    // Only the help file goes. The plug-in is still present, yet nothing may be copied, so the
    // check comes before any copy.
    case MISSING_HELP_FILE: remove((source_ + "/Manual/EVEHZEM.HLP").c_str()); break;
    case MISSING_INI_FOLDER: chosen = host_ + "/Absent/Varnix.ini"; break;
    // The INI file is made read-only, so the entry cannot be written.
    case READ_ONLY_INI_FILE: ASSERT_EQ(0, chmod(chosen.c_str(), 0444)); break;
    }
    EXPECT_EQ(INILINK_FAILED, runWithDialog(chosen.c_str()));
    expectOneErrorMessage();
    expectHostUntouched();
}

INSTANTIATE_TEST_SUITE_P(SourceFolderHelpFileIniFile, InstallerMissing,
                         ::testing::Values(MISSING_SOURCE_FOLDER, MISSING_HELP_FILE,
                                           MISSING_INI_FOLDER, READ_ONLY_INI_FILE));

// A copy that fails stops the installation: nothing is registered.
TEST_F(Installer, ACopyThatFailsIsReportedAndNothingIsRegistered) {
    // A folder with the help file's name makes that copy fail. Only the INI file is checked
    // afterwards, not the rest of the folder.
    ASSERT_EQ(0, mkdir((host_ + "/EVEHZEM.HLP").c_str(), 0755));
    EXPECT_EQ(INILINK_FAILED, runWithDialog((host_ + "/Varnix.ini").c_str()));
    expectOneErrorMessage();
    EXPECT_EQ(kHostIni, fileText(host_ + "/Varnix.ini"));
}

// Without a chosen file nothing can be installed: the user is told so.
TEST_F(Installer, CancellingTheDialogShowsTheErrorMessageAndChangesNothing) {
    // A null answer cancels the dialog. Even so, the error box is shown and INILINK_CANCELLED is
    // returned.
    EXPECT_EQ(INILINK_CANCELLED, runWithDialog(nullptr));
    EXPECT_EQ(1, WinapiFileDialogCount());
    expectOneErrorMessage();
    expectHostUntouched();
}

// Named on the command line: no dialog and no message box; the plan on
// standard output, the error message on standard error.
TEST_F(Installer, UnattendedItAsksAndShowsNothing) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(INILINK_INSTALLED, runUnattended(host_ + "/Varnix.ini"));
    std::string out = ::testing::internal::GetCapturedStdout();
    // The source path is joined with '\' separators, while the target uses the folder of the given
    // INI path, which has '/'.
    EXPECT_NE(std::string::npos, out.find("will copy " + source_ + "\\Driver\\Telvio.dll to " +
                                          host_ + "/Telvio.dll\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("\ninstalled\n")) << out;

    // The source folder is removed, so the second unattended run fails before it can change
    // anything.
    removeTree(source_);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(INILINK_FAILED, runUnattended(host_ + "/Varnix.ini"));
    std::string err = ::testing::internal::GetCapturedStderr();
    // Found at position 0 means the caption and the text, joined by a space, open standard error.
    EXPECT_EQ(0u, err.find("Fatal Error!! Driver cannt find the Varnix.ini .Please modify the file "
                           "in correct directory by manual\n"))
        << err;
    // Both counts cover the two runs together, since nothing resets them in between.
    EXPECT_EQ(0, WinapiFileDialogCount());
    EXPECT_EQ(0, WinapiMessageBoxCount());
}

} // namespace
