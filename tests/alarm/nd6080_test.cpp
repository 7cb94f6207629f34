// The counter and frequency type ND6080 against a simulated module: the
// start sequence writing each setting only where the module differs, the
// watchdog forms, the counter and output values in both reply forms, the
// setup dialog's limits, a loaded block's channels and timing, and a failing
// block beside a healthy one.
#include "alarm_fixture.h"

#include <functional>

namespace {

using alarmtest::AlarmTest;
// Empty fixture on top of AlarmTest, so that every test below reports under the suite name Counter
// while sharing the fixture's bus, host and loader helpers.
class Counter : public AlarmTest {};
using alarmtest::kND6080;
using Lines = std::vector<std::string>;

TEST_F(Counter, TheCounterStartWritesOnlyWhatDiffers) {
    // Each case names a plugin family and a module model, edits the fresh block's parameters, and
    // lists the exact lines expected on the bus after the model line during the first start.
    struct Case {
        const char* what;
        const char* plugin;
        const char* model;
        std::function<void(ND6080_Param*)> block;
        Lines lines;
    } cases[] = {
        {"default family, 6080, counter mode: the module has every setting",
         "Plug.so",
         "6080",
         [](ND6080_Param* p) {
             // With the watchdog off, this case's expected lines include "~01200003" rather than
             // the "$01F" reads and different "~012" write of the next case.
             p->Mess.Watchdog_On = 0;
             p->Mess.Watchdog_Value = 0x0103;
         },
         {"$012", "$01B", "$01A", "$014", "$010L", "$010H", "$011L", "$011H", "@01G0", "$0160",
          "@01G1", "$0161", "@01DA0", "@01DA1", "~01200003", "$01500", "$01501", "$01510",
          "$01511"}},
        {"default family, 6080: the 6000 watchdog, widths of four digits",
         "Plug.so",
         "6080",
         [](ND6080_Param* p) {
             // Width_Low 100 appears as "$010L0100", four digits in this family. The zero load
             // values drop both "@01G" and "$016" pairs, and Start_Counter[1] = 0 drops the
             // trailing "$01511" seen in the first case.
             p->Width_Low = 100;
             p->Load_Value[0] = p->Load_Value[1] = 0;
             p->Start_Counter[1] = 0;
             p->Mess.Watchdog_On = 1;
             p->Mess.Watchdog_Time = 6;
             p->Mess.Watchdog_Value = 0x02;
         },
         {"$012", "$01B", "$01A", "$014", "$010L", "$010L0100", "$010H", "$011L", "$011H", "@01DA0",
          "@01DA1", "$01F", "$01F", "~01217102", "$01500", "$01501", "$01510"}},
        {"TELV, 6080 in frequency mode with the one-second gate: no watchdog",
         "Telvio.so",
         "6080",
         [](ND6080_Param* p) {
             // In frequency mode with this gate the start writes the "%" configuration and reads
             // only counter 1's trigger levels; no watchdog line appears although Watchdog_On is
             // 1.
             p->Freq_Mode = 1;
             p->Freq_Gate = 1;
             p->Mess.Watchdog_On = 1;
         },
         {"$012", "%0101510604", "$01B", "$011L", "$011H"}},
        {"TELV, photo-isolated frequency input: no trigger levels either",
         "Telvio.so",
         "7080",
         [](ND6080_Param* p) {
             // A photo-isolated input (Input 1) gives "$01B1" and no "$011L"/"$011H" reads at all,
             // unlike the non-isolated frequency case above.
             p->Freq_Mode = 1;
             p->Input = 1;
         },
         {"$012", "%0101510600", "$01B", "$01B1", "~011", "~013000"}},
        {"TELV, 7080: everything differs, the watchdog time of the dialog",
         "Telvio.so",
         "7080",
         [](ND6080_Param* p) {
             // Every setting differs from the module, so each read is followed by its write. In
             // this family widths take five digits ("$010L00100"), the preset 0x1234 goes out as
             // "@01P000001234", and the limit 500 goes out in hex as "@01SA000001F4" (500 =
             // 0x1F4).
             p->Input = 1;
             p->Gate_Mode = 2;
             p->Dig_Filter = 1;
             p->Width_Low = 100;
             p->Width_High = 200;
             p->Counter_Value[0] = 0x1234;
             p->Load_Value[1] = 0;
             p->Alarm_On[1] = 1;
             p->Alarm_Value[1] = 500;
             p->Start_Counter[1] = 0;
             p->Mess.Watchdog_On = 1;
             p->Mess.Watchdog_Time = 6;
         },
         {"$012",          "$01B",    "$01B1",      "$01A",   "$01A2",         "$014",
          "$0141",         "$010L",   "$010L00100", "$010H",  "$010H00200",    "@01G0",
          "@01P000001234", "$0160",   "@01DA0",     "@01RA",  "@01SA000001F4", "@01EA1",
          "~011",          "~01313C", "$01500",     "$01501", "$01510"}},
        {"TELV, 7080 holding a preset and an alarm limit the block wants",
         "Telvio.so",
         "7080",
         [](ND6080_Param* p) {
             // Counter 0 has its alarm on with limit 0: it is enabled with "@01EA0" after "@01RP"
             // but gets no "@01SA" line, while counter 1's limit 500 is written as "000001F4".
             p->Counter_Value[0] = 0x1234;
             p->Alarm_On[0] = 1;
             p->Alarm_Value[0] = 0;
             p->Alarm_On[1] = 1;
             p->Alarm_Value[1] = 500;
             p->Mess.Watchdog_On = 0;
         },
         {"$012",  "$01B",    "$01A",   "$014",          "$010L",         "$010H",
          "$011L", "$011H",   "@01G0",  "@01P000001234", "$0160",         "@01G1",
          "$0161", "@01RP",   "@01EA0", "@01RA",         "@01SA000001F4", "@01EA1",
          "~011",  "~013000", "$01500", "$01501",        "$01510",        "$01511"}},
    };
    // Each case starts from a freshly loaded plugin and a module at address 1; the module is
    // removed at the end so the next case finds none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseGuard guard(this);
        Load(c.plugin);
        ASSERT_EQ(1, bus.AddModule(1, c.model, 0));
        ASSERT_EQ(1, FamilyWidths(1, c.plugin));
        hostsim::Block* b = NewBlock(kND6080);
        ASSERT_NE(nullptr, b);
        c.block(P80(b));
        // Clearing the log here keeps block creation out of the compared traffic; only the start's
        // own lines are checked.
        bus.ClearLog();
        EXPECT_EQ(1, Start(b)) << (LastWarning() ? LastWarning()->text : "");
        EXPECT_EQ(c.lines, AfterModel());
        // The module now holds the block's settings: a second start writes
        // nothing but what it writes every time.
        modsim::Module m = ModuleAt(1);
        // After the start the simulated module reports type code 0x50 in counter mode and 0x51 in
        // frequency mode, and the input type the block asked for.
        EXPECT_EQ(0x50 + P80(b)->Freq_Mode, m.typeCode);
        EXPECT_EQ(P80(b)->Input, m.counter.inputType);
        Stop(b);
        bus.ClearLog();
        EXPECT_EQ(1, Start(b));
        for (const std::string& line : AfterModel()) {
            auto starts = [&](const char* head) {
                return line.compare(0, strlen(head), head) == 0;
            };
            // A line counts as a settings write if it is a "%" configuration, a five-character
            // write of input type, gate mode or filter (reads of these are four characters), a
            // width or trigger read extended by a value, a preset, or an alarm limit. None may
            // appear on the second start, because the module already holds them.
            bool set = line[0] == '%' ||
                       ((starts("$01B") || starts("$01A") || starts("$014")) && line.size() == 5) ||
                       ((starts("$010") || starts("$011")) && line.size() > 5) || starts("@01P") ||
                       starts("@01SA");
            EXPECT_FALSE(set) << line;
        }
        Stop(b);
        bus.RemoveModule(1);
    }
}

TEST_F(Counter, TheCounterStartFailsByItsOwnRules) {
    Load();
    ASSERT_EQ(1, bus.AddModule(1, "6080", 0));
    // Silence only the "$012" request, which opens every start, so the block gets no answer at
    // all.
    modsim::Fault silent(modsim::FaultKind::Silence, modsim::kAlways);
    silent.match = "$012";
    // A silent module: the start fails without stopping the experiment.
    hostsim::Block* b = NewBlock(kND6080);
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1, bus.InjectFault(1, silent));
    EXPECT_EQ(0, Start(b));
    // A module that does not answer fails the start without the plugin stopping the experiment;
    // the two later failures each add one stop.
    EXPECT_EQ(0, hostsim::StopExperimentCalls());
    ASSERT_NE(nullptr, LastWarning());
    EXPECT_EQ("Module does not reply!\n\267 Connected ?\n\267 Switched on ?", LastWarning()->text);
    Stop(b);
    ASSERT_EQ(1, bus.ClearFaults(1));
    // An address outside the module range.
    P80(b)->Module_Address = 300;
    bus.ClearLog();
    EXPECT_EQ(0, Start(b));
    EXPECT_EQ(1, hostsim::StopExperimentCalls());
    EXPECT_EQ("Module address not configurated.", LastWarning()->text);
    WaitHeard();
    EXPECT_TRUE(Wire().empty());
    Stop(b);
    // A strict command refused.
    P80(b)->Module_Address = 1;
    // Answering "$015" with '?' marks it refused. Being strict, it fails the start with a
    // communication warning and a second experiment stop.
    modsim::Fault refused(modsim::FaultKind::WrongFirstChar, modsim::kAlways);
    refused.match = "$015";
    refused.firstChar = '?';
    ASSERT_EQ(1, bus.InjectFault(1, refused));
    EXPECT_EQ(0, Start(b));
    EXPECT_EQ(2, hostsim::StopExperimentCalls());
    EXPECT_EQ("Communication problem with this module occured.", LastWarning()->text);
    Stop(b);
}

// In the family "XX01" the settings that are not strict pass whatever the
// module answers.
TEST_F(Counter, XX01PassesTheModuleSettingsItCannotRead) {
    // The "xx01" family against a 4080 module: "$01A" is refused, yet the start succeeds and still
    // writes the gate mode as "$01A1".
    Load("xx01.so");
    ASSERT_EQ(1, bus.AddModule(1, "4080", 0));
    modsim::Fault refused(modsim::FaultKind::WrongFirstChar, modsim::kAlways);
    refused.match = "$01A";
    refused.firstChar = '?';
    ASSERT_EQ(1, bus.InjectFault(1, refused));
    hostsim::Block* b = NewBlock(kND6080);
    ASSERT_NE(nullptr, b);
    P80(b)->Gate_Mode = 1;
    EXPECT_EQ(1, Start(b)) << (LastWarning() ? LastWarning()->text : "");
    Lines wire = Wire();
    EXPECT_NE(wire.end(), std::find(wire.begin(), wire.end(), "$01A1"));
    Stop(b);
}

// Counter readings as the family reads them: decimal in the default family,
// hexadecimal in the others; the outputs' states from one reply.
TEST_F(Counter, CounterAndFrequencyValuesAreDelivered) {
    struct Case {
        const char* what;
        const char* plugin;
        int frequency;
        // Bit 0 and bit 1 select counters 0 and 1, and bits 2 and 3 select outputs 0 and 1.
        // Released outputs are numbered in mask order, so 0x0A delivers counter 1 as output 0 and
        // digital output 1 as output 1.
        WORD mask;
        Lines requests;
        std::vector<float> values;
    } cases[] = {
        {"default family, counting",
         "Plug.so",
         0,
         0x0F,
         {"#010D", "#011D", "@01DI"},
         {1500.0f, 70000.0f, 0.0f, 5.0f}},
        {"TELV, counting",
         "Telvio.so",
         0,
         0x0F,
         {"#010", "#011", "@01DI"},
         {1500.0f, 70000.0f, 0.0f, 5.0f}},
        {"TELV, frequency", "Telvio.so", 1, 0x03, {"#010", "#011"}, {1500.0f, 70000.0f}},
        {"counter 1 and output 1", "Telvio.so", 0, 0x0A, {"#011", "@01DI"}, {70000.0f, 5.0f}},
        {"both outputs from one reply", "Telvio.so", 0, 0x0C, {"@01DI"}, {0.0f, 5.0f}},
        {"counter 0 and output 0", "Plug.so", 0, 0x05, {"#010D", "@01DI"}, {1500.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseGuard guard(this);
        Load(c.plugin);
        ASSERT_EQ(1, bus.AddModule(1, "6080", 0));
        ASSERT_EQ(1, FamilyWidths(1, c.plugin));
        // The two counters read 1500 and 70000. Digital outputs 0x02 set only output 1, which is
        // delivered as 5.0 while output 0 is 0.0.
        bus.SetChannel(1, 0, 1500.0);
        bus.SetChannel(1, 1, 70000.0);
        ASSERT_EQ(1, bus.EditModule(1, [](modsim::Module& m) { m.digitalOutputs = 0x02; }));
        hostsim::Block* b = NewBlock(kND6080);
        ASSERT_NE(nullptr, b);
        Channels(b, c.mask);
        P80(b)->Freq_Mode = c.frequency;
        ASSERT_EQ(1, Start(b));
        ClockFromZero();
        bus.ClearLog();
        // Process until as many output blocks are released as the case expects values. Cases with
        // both outputs still send one "@01DI", and the default family suffixes its counter reads
        // with "D".
        ProcessUntil(b, c.values.size());
        const std::vector<hostsim::ReleasedBlock>& out = hostsim::ReleasedOutputBlocks();
        ASSERT_EQ(c.values.size(), out.size());
        for (size_t j = 0; j < c.values.size(); j++) {
            EXPECT_EQ(static_cast<int>(j), out[j].output);
            EXPECT_FLOAT_EQ(c.values[j], out[j].samples[0]) << "output " << j;
        }
        // One processing slot yields exactly one block per selected channel; a further call must
        // release nothing.
        EXPECT_EQ(0, hostsim::ProcessBlock(b)) << "nothing more is due";
        EXPECT_EQ(c.requests, Wire());
        Stop(b);
        bus.RemoveModule(1);
    }
}

// With a counter's alarm on, the module answers "@AADI" with the alarm
// status before the outputs ("!AASOO00"), and drives an output while its
// counter has reached the alarm limit: the outputs are read all the same,
// at every slot, as the alarms leave them.
TEST_F(Counter, TheOutputsAreReadWithTheAlarmsOn) {
    struct Case {
        const char* what;
        DWORD limit0, limit1;
        const char* reply;
        float out0, out1;
    } cases[] = {
        {"both counters below their limits", 2000, 100000, "!0530000\r", 0.0f, 0.0f},
        {"counter 0 at its limit", 1500, 100000, "!0530100\r", 5.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseGuard guard(this);
        Load("Telvio.so");
        // Address 5 makes the requests "@05DI"; with no FamilyWidths call the TELV widths come
        // from the loader alone.
        ASSERT_EQ(1, bus.AddModule(5, "7080", 0));
        bus.SetChannel(5, 0, 1500.0);
        bus.SetChannel(5, 1, 70000.0);
        hostsim::Block* b = NewBlock(kND6080, 5);
        ASSERT_NE(nullptr, b);
        Channels(b, 0x0F);
        // Half-second samples over a 2.0-second run give four slots, hence four "@05DI" replies
        // and four samples checked per output.
        P80(b)->Mess.Sample_Distance = 0.5;
        P80(b)->Alarm_On[0] = P80(b)->Alarm_On[1] = 1;
        // With limit 1500 counter 0 sits exactly at its limit, and the module drives output 0,
        // read as 5.0. A limit of 2000 leaves both outputs at 0.0.
        P80(b)->Alarm_Value[0] = c.limit0;
        P80(b)->Alarm_Value[1] = c.limit1;
        bus.ClearLog();
        hostsim::ExperimentResult r = Run(2.0);
        EXPECT_EQ(0, r.stoppedByPlugin) << LastWarningText();
        EXPECT_TRUE(hostsim::Warnings().empty()) << LastWarningText();
        EXPECT_EQ(Lines(4, c.reply), RepliesTo("@05DI"));
        const float values[] = {1500.0f, 70000.0f, c.out0, c.out1};
        for (int k = 0; k < 4; k++) {
            SCOPED_TRACE("output " + std::to_string(k));
            experimenttest::ExpectEverySlot(Delivered(r, b, k), 4, 0.5, values[k]);
        }
        bus.RemoveModule(5);
    }
}

// The module answers its input type and its gate mode with one digit
// ("!030", "!032"): a setting it holds is not written again, one it does not
// hold is.
TEST_F(Counter, AOneDigitSettingIsReadAsTheModuleGivesIt) {
    struct Case {
        const char* what;
        int moduleInput, moduleGate;
        int input, gate;
        Lines replies; // to "$03B" and "$03A"
        Lines written;
    } cases[] = {
        {"the module holds both", 0, 2, 0, 2, {"!030\r", "!032\r"}, {}},
        {"the module holds another gate mode", 0, 1, 0, 2, {"!030\r", "!031\r"}, {"$03A2"}},
        {"the module holds another input type", 1, 2, 0, 2, {"!031\r", "!032\r"}, {"$03B0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseGuard guard(this);
        Load("Telvio.so");
        ASSERT_EQ(1, bus.AddModule(3, "7080", 0));
        ASSERT_EQ(1, bus.EditModule(3, [&](modsim::Module& m) {
            m.counter.inputType = c.moduleInput;
            m.counter.gateMode = c.moduleGate;
        }));
        hostsim::Block* b = NewBlock(kND6080, 3);
        ASSERT_NE(nullptr, b);
        P80(b)->Input = c.input;
        P80(b)->Gate_Mode = c.gate;
        bus.ClearLog();
        EXPECT_EQ(1, Start(b)) << LastWarningText();
        Lines replies, written;
        for (const modsim::LogEntry& e : bus.Log()) {
            if (e.line == "$03B" || e.line == "$03A") replies.push_back(e.reply);
            // rfind with position 0 tests for a prefix; a line longer than the four-character read
            // is a write.
            if ((e.line.rfind("$03B", 0) == 0 || e.line.rfind("$03A", 0) == 0) && e.line.size() > 4)
                written.push_back(e.line);
        }
        EXPECT_EQ(c.replies, replies);
        EXPECT_EQ(c.written, written);
        modsim::Module m = ModuleAt(3);
        // Whatever the module held before, after the start it holds the block's input type and
        // gate mode.
        EXPECT_EQ(c.input, m.counter.inputType);
        EXPECT_EQ(c.gate, m.counter.gateMode);
        Stop(b);
        bus.RemoveModule(3);
    }
}

// The dialog limits widths and trigger levels as it shows them; a preset
// typed for a counter is kept with that counter.
TEST_F(Counter, TheCounterDialogLimitsWhatIsTyped) {
    Load();
    struct Case {
        int id;
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {
        {IDC_ND6080_TRIG_HIGH, "2.47", 24, "2.4"},    {IDC_ND6080_TRIG_HIGH, "7", 50, "5.0"},
        {IDC_ND6080_TRIG_LOW, "0", 1, "0.1"},         {IDC_ND6080_WIDTH_HIGH, "2", 4, "4"},
        {IDC_ND6080_WIDTH_LOW, "5000", 1020, "1020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        hostsim::Block* b = NewBlock(kND6080);
        ASSERT_NE(nullptr, b);
        // Dialog input is queued before the setup message, so the dialog runs the queued actions
        // and closes with OK within SendClassMessage.
        WinapiDialogsReset();
        WinapiQueueType(c.id, c.typed);
        WinapiQueueOk();
        hostsim::SendClassMessage(b, MODMSG_SETUP_DIALOG, 0, 0);
        ND6080_Param* p = P80(b);
        int stored = c.id == IDC_ND6080_TRIG_HIGH    ? p->Trig_High
                     : c.id == IDC_ND6080_TRIG_LOW   ? p->Trig_Low
                     : c.id == IDC_ND6080_WIDTH_HIGH ? p->Width_High
                                                     : p->Width_Low;
        EXPECT_EQ(c.stored, stored);
        char text[32];
        WinapiDialogText("DLG_ND6080", c.id, text, sizeof text);
        EXPECT_STREQ(c.shown, text);
        hostsim::DeleteBlock(b);
    }
    // Counter 1's preset and alarm, typed after choosing it: they stay with
    // counter 1 when channel 0 is shown again.
    hostsim::Block* b = NewBlock(kND6080);
    ASSERT_NE(nullptr, b);
    WinapiDialogsReset();
    // The control ids 23003 and 23002 are used here as the channel-list entries for counter 1 and
    // channel 0, as the inline comment and the test's comment state.
    WinapiQueueDoubleClick(23003); // counter 1 in use and current
    WinapiQueueType(IDC_ND6080_PRESET, "1234");
    WinapiQueueClick(IDC_ND6080_ALARM_ON);
    WinapiQueueType(IDC_ND6080_ALARM_VALUE, "99");
    WinapiQueueMouseDown(23002);
    WinapiQueueOk();
    hostsim::SendClassMessage(b, MODMSG_SETUP_DIALOG, 0, 0);
    EXPECT_EQ(0, WinapiFailedActionCount());
    // Counters 0 and 1 are in use after the double click, so the mask becomes 0x3 and the record's
    // output count 2. The preset and alarm typed while counter 1 was current land only in its
    // slot.
    EXPECT_EQ(0x3, P80(b)->Channel_Mask);
    EXPECT_EQ(2u, static_cast<UINT>(b->record.uOutputs));
    EXPECT_EQ(0u, P80(b)->Counter_Value[0]);
    EXPECT_EQ(1234u, P80(b)->Counter_Value[1]);
    EXPECT_EQ(0, P80(b)->Alarm_On[0]);
    EXPECT_EQ(1, P80(b)->Alarm_On[1]);
    EXPECT_EQ(99u, P80(b)->Alarm_Value[1]);
}

// A new block shows defined values in every field; a loaded one carries its
// channel numbers, and its output channels take the global timing when it
// uses the global settings.
TEST_F(Counter, ACounterBlockIsDefinedAtCreationAndAfterALoad) {
    Load();
    hostsim::Block* b = NewBlock(kND6080);
    ASSERT_NE(nullptr, b);
    // A record the host hands over with garbage in it.
    memset(b->param.data(), 0x5A, b->param.size());
    b->record.uOutputs = 3;
    ASSERT_EQ(1, hostsim::SendClassMessage(b, MODMSG_CREATE, 0, 0));
    // Creation leaves channel 0 alone (mask 1) and resets the record to one output to match it.
    EXPECT_EQ(1u, static_cast<UINT>(b->record.uOutputs));
    EXPECT_EQ(1, P80(b)->Channel_Mask);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(0, P80(b)->Alarm_On[i]);
        EXPECT_EQ(0u, P80(b)->Alarm_Value[i]);
        EXPECT_EQ(1, P80(b)->Start_Counter[i]);
        EXPECT_EQ(1, P80(b)->Load_Value[i]);
    }
    EXPECT_STREQ("Counter 1", P80(b)->Channel_Name[1]);
    EXPECT_STREQ("V", P80(b)->Unit[3]);
    // Mask 0x0A selects channels 1 and 3; after the save and load the record lists them as output
    // channels 2 and 4, one-based.
    Channels(b, 0x0A);
    P80(b)->Mess.Use_Global_Settings = 1;
    std::string text, error;
    ASSERT_EQ(1, hostsim::WorksheetToText(&text, &error)) << error;
    ASSERT_EQ(1, hostsim::WorksheetFromText(text, &error)) << error;
    hostsim::Block* loaded = hostsim::BlockAt(0);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, loaded->afterLoadAnswer);
    EXPECT_EQ(2u, static_cast<UINT>(loaded->record.uOutputs));
    EXPECT_EQ(2, static_cast<int>(loaded->record.aiOutputChannel[0]));
    EXPECT_EQ(4, static_cast<int>(loaded->record.aiOutputChannel[1]));
    double ms = 20.0;
    UINT size = 50;
    // The plugin's global timing is set directly in its variables: 20 ms per sample must show up
    // as a sample distance of 0.02 seconds, and a block size of 50 on the output asked for.
    ASSERT_EQ(1, hostsim::WriteDllVariable("fGlobalMilliSecondsPerSample", &ms, sizeof ms));
    ASSERT_EQ(1, hostsim::WriteDllVariable("uiGlobalBlockSize", &size, sizeof size));
    EXPECT_EQ(1, hostsim::SendClassMessage(loaded, MODMSG_CHANNEL_TIMING, 1, 0));
    EXPECT_EQ(50, static_cast<int>(loaded->outputs[1].uBlockSize));
    EXPECT_DOUBLE_EQ(0.02, static_cast<double>(loaded->outputs[1].dSampleDistance));
}

// Settings a worksheet brings in beyond what the dialog offers are kept as
// saved by a load; the start tells the module bounded ones, and a mode
// beyond the two is the frequency mode for the counter actions too.
TEST_F(Counter, SettingsBeyondTheDialogAreKeptAndBoundedWhereTheyAreSent) {
    struct Case {
        const char* what;
        std::function<void(ND6080_Param*)> block;
        Lines lines; // after the model
        int frequency;
    } cases[] = {
        {"counter mode: gate mode, filter, widths and trigger levels",
         [](ND6080_Param* p) {
             // Out-of-range values the dialog would not allow. On start, Width_High 9999 is sent
             // as 1020, Trig_Low -5 as "01", Trig_High 99 as "50", gate mode 7 as 2 and filter 3
             // as "$0141".
             p->Freq_Gate = 4;
             p->Gate_Mode = 7;
             p->Dig_Filter = 3;
             p->Width_Low = -100;
             p->Width_High = 9999;
             p->Trig_Low = -5;
             p->Trig_High = 99;
         },
         {"$012",  "%0101500604", "$01B",   "$01A",    "$01A2",  "$014",    "$0141",  "$010L",
          "$010H", "$010H01020",  "$011L",  "$011L01", "$011H",  "$011H50", "@01G0",  "$0160",
          "@01G1", "$0161",       "@01DA0", "@01DA1",  "$01500", "$01501",  "$01510", "$01511"},
         0},
        {"a mode beyond the two, an input type beyond the two",
         [](ND6080_Param* p) {
             // Freq_Mode 5 acts as the frequency mode: the start stops after the input type, as in
             // the frequency cases above, and counter actions are refused.
             p->Freq_Mode = 5;
             p->Freq_Gate = -1;
             p->Input = 9;
         },
         {"$012", "%0101510600", "$01B", "$01B1"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaseGuard guard(this);
        Load();
        ASSERT_EQ(1, bus.AddModule(1, "6080", 0));
        hostsim::Block* b = NewBlock(kND6080);
        ASSERT_NE(nullptr, b);
        c.block(P80(b));
        // Copy the parameters before the save and reload, then compare every byte from Freq_Mode
        // up to Start_Counter, so the load must not bound or reset those fields.
        ND6080_Param saved = *P80(b);
        b = ReloadedUnchanged();
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(
            0, memcmp(&saved.Freq_Mode, &P80(b)->Freq_Mode,
                      offsetof(ND6080_Param, Start_Counter) - offsetof(ND6080_Param, Freq_Mode)));
        bus.ClearLog();
        EXPECT_EQ(1, Start(b)) << LastWarningText();
        EXPECT_EQ(c.lines, AfterModel());
        // The counter actions of the counter mode only.
        EXPECT_EQ(!c.frequency, hostsim::PerformAction(b, ND6080_RESET_COUNTER, 1));
        Stop(b);
        hostsim::DeleteBlock(b);
        bus.RemoveModule(1);
    }
}

TEST_F(Counter, AFailingCounterBlockLeavesTheHealthyOneItsRate) {
    Load();
    ASSERT_EQ(1, bus.AddModule(1, "6080", 0));
    ASSERT_EQ(1, bus.AddModule(2, "7080", 0));
    // Only module 1's counter 0 is given a value (250). Both blocks select channels 0 and 2, and
    // the helper checks the healthy block's delivery of 250 against the failing one.
    bus.SetChannel(1, 0, 250.0);
    hostsim::Block* healthy = NewBlock(kND6080, 1);
    hostsim::Block* failing = NewBlock(kND6080, 2);
    ASSERT_TRUE(healthy && failing);
    Channels(healthy, 0x05);
    Channels(failing, 0x05);
    ExpectTheHealthyKeepsItsRate(healthy, failing, 2, 250.0f);
}

} // namespace

namespace {

using alarmtest::kND6011;
using alarmtest::kND6012;

// The input form of the alarm input types and the counter type's own form:
// which messages each answers itself and which go to the host.
TEST_F(Counter, EachFormAnswersItsOwnMessages) {
    Load();
    hostsim::Block* other = NewBlock(kND6011);
    ASSERT_NE(nullptr, other);
    // The other block's record address is passed as the message's lParam, truncated to int, so
    // layout checks can look at its output count.
    int otherRecord = static_cast<int>(reinterpret_cast<uintptr_t>(&other->record));
    struct Case {
        int menu;
        int msg, wParam;
        int outputs; // of the other block, for MODMSG_CHECK_LAYOUT
        int answer;  // -1: the host's default action answers
    } cases[] = {
        {kND6011, MODMSG_CHECK_LAYOUT, 0, 5, 1},  {kND6011, MODMSG_CHECK_LAYOUT, 0, 6, 0},
        {kND6012, MODMSG_QUERY172, 0, 1, 1},      {kND6080, MODMSG_QUERY172, 0, 1, 1},
        {kND6080, MODMSG_CHECK_LAYOUT, 0, 1, -1}, {kND6080, MODMSG_EXPORT_NAMES, 0, 1, -1},
        {kND6080, MODMSG_IMPORT_NAMES, 0, 1, -1}, {kND6080, MODMSG_GET_UNIT, 4, 1, 0},
        {kND6080, MODMSG_QUERY128, 0, 1, 1},
    };
    // An answer of 77 can only come from the host's default action, which tells messages passed on
    // apart from those the plugin answers itself.
    hostsim::SetDefaultActionAnswer(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << " message " << c.msg);
        hostsim::Block* b = NewBlock(c.menu);
        ASSERT_NE(nullptr, b);
        // Only MODMSG_CHECK_LAYOUT reads this count: the 6011 input form accepts an other block
        // with 5 outputs and refuses one with 6.
        other->record.uOutputs = static_cast<UINT>(c.outputs);
        EXPECT_EQ(c.answer < 0 ? 77 : c.answer,
                  hostsim::SendClassMessage(b, c.msg, c.wParam, otherRecord));
        hostsim::DeleteBlock(b);
    }
    // The unit of each of the counter type's four channels is its own.
    hostsim::Block* b = NewBlock(kND6080);
    ASSERT_NE(nullptr, b);
    // The unit answer is a string pointer returned as an integer. Channel 3 gives "V", while index
    // 4, past the four channels, gives 0 in the table above.
    EXPECT_STREQ("V", reinterpret_cast<const char*>(static_cast<uintptr_t>(
                          hostsim::SendClassMessage(b, MODMSG_GET_UNIT, 3, 0))));
}

} // namespace
