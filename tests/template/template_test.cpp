// The shared frame of the block types on the thermocouple type: a new
// block's defaults, the full module table, a refused load, the class
// messages on channel layout, output names, schema and units, and the
// query of a start sequence.
#include "template_fixture.h"

#include "frame/fields.h"
#include "frame/loops.h"
#include "frame/start.h"
#include <algorithm>
#include "serial/watchdog.h"

namespace {

using modsim::Fault;
using modsim::FaultKind;
// The blocks' modules are on COM1's in-process line, on the manual clock.
using TemplateTest = templatetest::TemplateLineTest;

TEST_F(TemplateTest, ANewBlockHasOneChannelTypeJAndTheDefaultNames) {
    int answer = 0;
    // The answer slot receives the creation result, 1 for a block that was made; the checks after
    // it compare every default field of the new block's parameter record.
    hostsim::Block* b = NewBlock("Q7018_I_MODULE", &answer);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1, answer);
    const ND6018_Param* p = P(b);
    EXPECT_EQ(1, p->Version);
    EXPECT_EQ(1u, static_cast<UINT>(b->record.uOutputs));
    EXPECT_EQ(0u, static_cast<UINT>(b->record.uInputs));
    EXPECT_EQ(1, static_cast<int>(b->record.aiOutputChannel[0]));
    EXPECT_EQ(1, p->Channel_Mask);
    EXPECT_EQ(MinModuleAddress, p->Module_Address);
    EXPECT_EQ(14, p->TC_Type);
    EXPECT_EQ(1, p->Com.Port_Number);
    EXPECT_EQ(3, p->Com.Baud_Rate);
    // The defaults fill all 16 channel slots, not only the one set in mask 1. Each name is built
    // from its slot index, so slot 3 reads "Vin 3", and no copy flag is set.
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ("Vin " + std::to_string(i), p->Channel_Name[i]);
        EXPECT_STREQ("\260C", p->Unit[i]);
        EXPECT_EQ(0, p->Copy_Channel_Name[i]);
    }
    EXPECT_EQ(1.0, p->Mess.Sample_Distance);
    // Making the block also registers it in the module table, so the count is 1 and the one entry
    // reports model 6018.
    ASSERT_EQ(1, ModuleTableCount());
    EXPECT_EQ(6018, ModuleTableModel(0));
}

TEST_F(TemplateTest, TheSixtyFifthBlockIsRefused) {
    // Alternating the two class names fills the one table shared by both types, up to its
    // MODULE_TABLE_SIZE limit.
    for (int i = 0; i < MODULE_TABLE_SIZE; i++)
        ASSERT_NE(nullptr, NewBlock(i % 2 ? "Q7018P_I_MODULE" : "Q7018_I_MODULE")) << i;
    int answer = -1;
    // One block past the limit is refused. NewBlock returns null with answer 0, the table count
    // stays at the limit, and a warning is raised.
    EXPECT_EQ(nullptr, NewBlock("Q7018_I_MODULE", &answer));
    EXPECT_EQ(0, answer);
    EXPECT_EQ(MODULE_TABLE_SIZE, ModuleTableCount());
    EXPECT_NE(nullptr, LastWarning());
}

TEST_F(TemplateTest, AnOldRecordIsRefusedOnLoadAndStaysOutOfTheTable) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    // Removing the block from the table first leaves its return to the after-load message alone.
    ASSERT_EQ(1, ModuleTableRemove(&b->record));
    // Version 0 makes the load refuse the record with the error warning, and no table entry is
    // made. Setting Version back to 1 makes the same message answer 1 and register the block.
    P(b)->Version = 0;
    EXPECT_EQ(0, hostsim::SendClassMessage(b, MODMSG_AFTER_LOAD, 0, 0));
    ASSERT_NE(nullptr, LastWarning());
    EXPECT_EQ("Error", LastWarning()->caption);
    EXPECT_EQ("Old module format (not supported)", LastWarning()->text);
    EXPECT_EQ(0, ModuleTableCount());
    P(b)->Version = 1;
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_AFTER_LOAD, 0, 0));
    EXPECT_EQ(1, ModuleTableCount());
}

TEST_F(TemplateTest, LayoutCheckTakesOneToEightOutputsAndNoInputs) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    struct Case {
        UINT outputs, inputs;
        int answer;
    } cases[] = {{1, 0, 1}, {8, 0, 1}, {9, 0, 0}, {0, 0, 0}, {8, 1, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        // The layout reaches the block as a pointer through LPARAM. Only the output and input
        // counts of the zeroed record are filled.
        ModuleRecord other = {};
        other.uOutputs = c.outputs;
        other.uInputs = c.inputs;
        EXPECT_EQ(c.answer, hostsim::SendClassMessage(b, MODMSG_CHECK_LAYOUT, 0,
                                                      reinterpret_cast<LPARAM>(&other)))
            << c.outputs << " outputs, " << c.inputs << " inputs";
    }
}

TEST_F(TemplateTest, OutputNamesFollowTheSetBitsOfTheMask) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    b->record.uOutputs = 2;
    // Mask 0x6 sets bits 1 and 2. With two outputs, the names of slots 1 and 2 go to outputs 0 and
    // 1, and output 2 is left empty.
    P(b)->Channel_Mask = 0x6;
    snprintf(P(b)->Channel_Name[1], 24, "Oven");
    snprintf(P(b)->Channel_Name[2], 24, "Flue");
    // The count of default-action calls is taken before the message. The names message must then
    // be passed to the host's default action exactly once, after the names are filled.
    size_t before = hostsim::DefaultActionCalls().size();
    hostsim::SendClassMessage(b, MODMSG_OUTPUT_NAMES, 0, 0);
    EXPECT_STREQ("Oven", b->outputNames[0]);
    EXPECT_STREQ("Flue", b->outputNames[1]);
    EXPECT_STREQ("", b->outputNames[2]);
    ASSERT_EQ(before + 1, hostsim::DefaultActionCalls().size());
    EXPECT_EQ(static_cast<UINT>(MODMSG_OUTPUT_NAMES), hostsim::DefaultActionCalls().back().msg);
}

TEST_F(TemplateTest, TheSchemaDescribesTheParameterRecord) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    const ParamSchemaEntry* s = reinterpret_cast<const ParamSchemaEntry*>(
        static_cast<uintptr_t>(hostsim::SendClassMessage(b, MODMSG_GET_SCHEMA, 0, 0)));
    ASSERT_EQ(ND6018_ParamSchema, s);
    int rows = 0;
    // The rows are walked up to the first null name. Each row has reserved 0 and an offset above
    // the previous row's, so the rows follow the field order of the record.
    while (s[rows].name) {
        EXPECT_EQ(0, s[rows].reserved);
        if (rows > 0) {
            EXPECT_GT(s[rows].offset, s[rows - 1].offset) << s[rows].name;
        }
        rows++;
    }
    // There are 25 described rows, then a terminator row with null type, offset 0 and reserved 0.
    EXPECT_EQ(25, rows);
    EXPECT_EQ(nullptr, s[25].type);
    EXPECT_EQ(0, s[25].offset);
    EXPECT_EQ(0, s[25].reserved);
    EXPECT_STREQ("Error_Var_Nr", s[18].name);
    // Row 18 lies inside the nested Mess struct, 28 bytes past its start. Nested fields are
    // therefore given as absolute offsets into ND6018_Param.
    EXPECT_EQ(static_cast<int>(offsetof(ND6018_Param, Mess)) + 28, s[18].offset);
    EXPECT_EQ(static_cast<int>(offsetof(ND6018_Param, TC_Type)), s[3].offset);
    EXPECT_EQ(ND6018_ParamSchema, ND6018P_ParamSchema);
}

TEST_F(TemplateTest, ChannelIndexesFromTheHostAreChecked) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    // A valid index returns the address of that slot's unit string, cast to int. Indexes 16 and -1
    // fall outside the 16 slots and return 0.
    EXPECT_EQ(static_cast<int>(reinterpret_cast<uintptr_t>(P(b)->Unit[3])),
              hostsim::SendClassMessage(b, MODMSG_GET_UNIT, 3, 0));
    EXPECT_EQ(0, hostsim::SendClassMessage(b, MODMSG_GET_UNIT, 16, 0));
    EXPECT_EQ(0, hostsim::SendClassMessage(b, MODMSG_GET_UNIT, -1, 0));
    // Timing of an output the block does not have changes nothing.
    b->outputs[5].uBlockSize = 77;
    // Outputs 5 and 1000 lie beyond the block's one output. The message still answers 1, but the
    // block size of 77 placed there by hand survives.
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_CHANNEL_TIMING, 5, 0));
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_CHANNEL_TIMING, 1000, 0));
    EXPECT_EQ(77, static_cast<int>(b->outputs[5].uBlockSize));
    // With the block's own settings, output 0 gets block size 1 and its sample distance copied
    // from Sample_Distance, here 0.5.
    P(b)->Mess.Sample_Distance = 0.5;
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_CHANNEL_TIMING, 0, 0));
    EXPECT_EQ(1, static_cast<int>(b->outputs[0].uBlockSize));
    EXPECT_EQ(0.5, static_cast<double>(b->outputs[0].dSampleDistance));
}

// Messages the frame answers itself with fixed values, never asking the host.
TEST_F(TemplateTest, FixedAnswersAndTheActionStubs) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    struct Case {
        int msg, answer;
    } cases[] = {{MODMSG_QUERY1, 1},           {MODMSG_QUERY128, 1},  {MODMSG_QUERY172, 1},
                 {MODMSG_ACTION_SUPPORTED, 0}, {MODMSG_ACTION119, 0}, {MODMSG_ACTION_DESCRIBE, 0},
                 {MODMSG_ACTION_PERFORM, 1},   {MODMSG_ACTION120, 1}, {MODMSG_ACTION121, 1},
                 {MODMSG_ACTION122, 1},        {MODMSG_ACTION123, 1}};
    // The default action is set to answer 77, so a case that reached the host would see 77
    // instead. The call count must also stay unchanged.
    hostsim::SetDefaultActionAnswer(77);
    size_t before = hostsim::DefaultActionCalls().size();
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, hostsim::SendClassMessage(b, c.msg, 3, 4)) << "message " << c.msg;
    EXPECT_EQ(before, hostsim::DefaultActionCalls().size());
}

TEST_F(TemplateTest, ChannelTimingFollowsTheGlobalSettingsWhenTheBlockUsesThem) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    // With Use_Global_Settings on, timing takes the worksheet globals: blocks of 50 samples, and
    // 20 ms per sample, which becomes a sample distance of 0.02 s.
    P(b)->Mess.Use_Global_Settings = 1;
    fGlobalMilliSecondsPerSample = 20.0;
    uiGlobalBlockSize = 50;
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_CHANNEL_TIMING, 0, 0));
    EXPECT_EQ(50, static_cast<int>(b->outputs[0].uBlockSize));
    EXPECT_DOUBLE_EQ(0.02, static_cast<double>(b->outputs[0].dSampleDistance));
}

// Names and units leave through the partner's exchange record and come back
// into a new block, which is made with its defaults first.
TEST_F(TemplateTest, NamesAndUnitsTravelThroughTheExchangeRecord) {
    hostsim::Block* from = NewBlock();
    ASSERT_NE(nullptr, from);
    snprintf(P(from)->Channel_Name[0], 24, "Oven");
    snprintf(P(from)->Channel_Name[15], 24, "Last");
    snprintf(P(from)->Unit[15], 64, "K");
    ChannelExchange x;
    // Filling the exchange record with 0x5A bytes shows that each field checked afterwards was
    // written by the export and not merely left zeroed.
    memset(&x, 0x5A, sizeof x);
    ModuleRecord partner = {};
    // The exchange record travels in the partner's pParam, and the partner record itself is the
    // message's LPARAM.
    partner.pParam = &x;
    EXPECT_EQ(1, hostsim::SendClassMessage(from, MODMSG_EXPORT_NAMES, 0,
                                           reinterpret_cast<LPARAM>(&partner)));
    // After the export, the format is 1, names and units are flagged as offered, and the copy
    // flags are 0. Slots left untouched carry their defaults, so slot 1 holds "Vin 1".
    EXPECT_EQ(1u, x.dwFormat);
    EXPECT_EQ(1, x.bNames);
    EXPECT_EQ(1, x.bUnits);
    EXPECT_EQ(0, x.bCopyFlags);
    EXPECT_STREQ("Oven", x.aszNames[0]);
    EXPECT_STREQ("Vin 1", x.aszNames[1]);
    EXPECT_STREQ("K", x.aszUnits[15]);
    EXPECT_STREQ("\260C", x.aszUnits[0]);

    hostsim::Block* to = NewBlock();
    ASSERT_NE(nullptr, to);
    // The import's own registration is what must bring the count to 2 at the end.
    ASSERT_EQ(1, ModuleTableRemove(&to->record)); // imported blocks enter the table anew
    // A nonzero import mark lets the reset to 0 by the import be seen.
    to->record.wImportMark = 9;
    // Clearing bUnits withholds the units. The names are taken, but slot 15 keeps its default unit
    // instead of "K".
    x.bUnits = 0;
    EXPECT_EQ(1, hostsim::SendClassMessage(to, MODMSG_IMPORT_NAMES, 0,
                                           reinterpret_cast<LPARAM>(&partner)));
    EXPECT_EQ(0, static_cast<WORD>(to->record.wImportMark));
    EXPECT_STREQ("Oven", P(to)->Channel_Name[0]);
    EXPECT_STREQ("Last", P(to)->Channel_Name[15]);
    EXPECT_STREQ("\260C", P(to)->Unit[15]) << "units were not offered";
    EXPECT_EQ(1, P(to)->Version);
    EXPECT_EQ(2, ModuleTableCount());
}

TEST_F(TemplateTest, TheGlobalStringIsReportedOnlyWhenTheErrorPolicyWritesIt) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    struct Case {
        BOOL stop, setVar;
        int number;
        DWORD type, flags;
        const char* text;
    } cases[] = {{0, 1, 7, 2, 2, "Set global string if in wait mode"},
                 {1, 1, 7, 0, 1, "---"},
                 {0, 0, 7, 0, 1, "---"},
                 {0, 1, 0, 0, 1, "---"}};
    for (const Case& c : cases) {
        P(b)->Mess.Error_Stop = c.stop;
        P(b)->Mess.Error_Set_Var = c.setVar;
        P(b)->Mess.Error_Var_Nr = c.number;
        // The LPARAM of 4711 must come back unchanged as the notification's lGlvoParam.
        EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_REPORT_GLOBALS, 0, 4711));
        ASSERT_FALSE(hostsim::GlobalVarNotifications().empty());
        const GlvoNotifyRecord& r = hostsim::GlobalVarNotifications().back();
        // Every case carries code 169, count 1 and index -1, whichever case it is.
        EXPECT_EQ(169u, static_cast<DWORD>(r.dwGlvoCode));
        EXPECT_EQ(1u, static_cast<DWORD>(r.dwGlvoCount));
        EXPECT_EQ(4711, static_cast<LONG>(r.lGlvoParam));
        EXPECT_EQ(c.type, static_cast<DWORD>(r.dwGlvoType));
        EXPECT_EQ(c.type ? 7u : 0u, static_cast<DWORD>(r.dwGlvoNumber));
        EXPECT_EQ(c.type ? 2u : 0u, static_cast<DWORD>(r.dwGlvoMode));
        EXPECT_EQ(c.flags, static_cast<DWORD>(r.dwGlvoFlags));
        EXPECT_EQ(-1, static_cast<LONG>(r.lGlvoIndex));
        EXPECT_STREQ(c.text, r.szGlvoText);
    }
}

TEST_F(TemplateTest, RefreshTakesTheSettingsOfTheBlocksPortFromThePortTable) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    ComSettings row = enginetest::Row(1);
    // Merging the row for port 1 with baud 5 lets refresh copy it into the block's Com settings.
    row.Baud_Rate = 5;
    ASSERT_EQ(1, PortTableMerge(&row));
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_REFRESH_PARAMS, 0, 0));
    EXPECT_EQ(5, P(b)->Com.Baud_Rate);
    // Port 9 has no row, so refresh leaves alone the baud of 2 set by hand.
    P(b)->Com.Port_Number = 9; // no such row: nothing changes
    P(b)->Com.Baud_Rate = 2;
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_REFRESH_PARAMS, 0, 0));
    EXPECT_EQ(2, P(b)->Com.Baud_Rate);
}

// A type with one request per sweep on the shared turn loop: the host's values
// go into the request's cell before the turn, the request goes out when it
// is due, a ready request waits for the type's delivery, and the module's
// watchdog is kept alive at the idle turns and disarmed at the stop.
TEST_F(TemplateTest, TheSweepLoopOfTheOneRequestTypes) {
    ASSERT_EQ(1, bus->AddModule(1, "6050", 0));
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    TemplateType t = ND6018_Descriptor({.type = "TEST", .restartNote = "Restart test"});
    // These flags make the type send the watchdog keep-alive on idle turns and reset the watchdog
    // at the stop.
    t.watchdogTick = 1;
    t.watchdogResetAtStop = 1;
    // The step lambdas capture nothing, so they can serve as plain function pointers. They reach
    // the test's state through these statics, which are reset on each run.
    static int image;
    static int deliveries;
    static int refuse;
    image = 0x5A;
    deliveries = 0;
    refuse = 0;
    // The first step copies image into the runtime's Channel_Index, the cell the write request
    // sends. The second step is the delivery: it returns 0 while refuse is set and counts
    // otherwise.
    TemplateSweepSteps steps = {
        [](ModuleRecord* m, const TemplateType*) { TemplateRuntimeOf(m)->Channel_Index = image; },
        [](ModuleRecord*, const TemplateType*) {
            if (refuse) return 0;
            deliveries++;
            return 1;
        },
        nullptr, nullptr};
    ND6018_Runtime* rt = R(b);
    P(b)->Mess.Watchdog_On = 1;
    P(b)->Mess.Watchdog_Time = 2;
    ASSERT_EQ(1, OpenCom(1, "Test"));
    ASSERT_EQ(1, ScanListCreate());
    // The write request sends the byte at Channel_Index. Whatever the first step placed there is
    // what the module receives.
    rt->ScanHandle = ScanAddDoWrite(1, 1, reinterpret_cast<BYTE*>(&rt->Channel_Index), 0);
    ASSERT_GE(rt->ScanHandle, 0);
    // The request is due every 0.5 s, the first time at 0.
    rt->Poll_Interval = 0.5;
    rt->Next_Due = 0.0;
    // Arming with Watchdog_Time 2 lets the idle turns send the keep-alive, about half that time
    // after the last write.
    ASSERT_EQ(1, WatchdogArm(1, &P(b)->Mess));
    ModuleTableResetCursor();
    hostsim::StartExperimentClock();
    // 1 ms of the manual clock a call: the pause between writes passes.
    auto sweep = [&] { TemplateProcessSweep(&t, &b->record, &steps); };
    auto processUntil = [&](int count) {
        TurnUntil(sweep, [&] { return deliveries >= count; });
        ASSERT_EQ(1, HearAll());
    };
    // After the first delivery, the module's outputs hold 0x5A and Next_Due has moved from 0 to
    // 0.5.
    processUntil(1);
    ASSERT_EQ(1, deliveries);
    modsim::Module m;
    ASSERT_EQ(1, bus->GetModule(1, &m));
    EXPECT_EQ(0x5Au, m.digitalOutputs);
    EXPECT_DOUBLE_EQ(0.5, rt->Next_Due);
    // Nothing due before 0.5 s: the turn passes without traffic.
    bus->ClearLog();
    // At 0.1 s nothing is due. The sweep returns 0, no line is written, and the wire stays empty.
    WinapiAdvanceClock(100);
    unsigned long written = WinapiCommLinesWritten(1);
    EXPECT_EQ(0, TemplateProcessSweep(&t, &b->record, &steps));
    EXPECT_EQ(written, WinapiCommLinesWritten(1));
    ASSERT_EQ(1, HearAll());
    EXPECT_TRUE(Wire().empty());
    // Due again; a delivery the host has no room for keeps the turn waiting.
    WinapiAdvanceClock(400);
    image = 0x01;
    refuse = 1;
    // At 0.5 s the request is due again. The reply reaches READY, but the delivery refuses it, so
    // the sweep answers 0 and Next_Due stays at 0.5.
    TurnUntil(sweep, [] { return ScanState() == SS_READY; });
    ASSERT_EQ(SS_READY, ScanState());
    EXPECT_EQ(0, TemplateProcessSweep(&t, &b->record, &steps));
    EXPECT_DOUBLE_EQ(0.5, rt->Next_Due);
    refuse = 0;
    // Once the delivery is accepted, the sweep answers 1 and Next_Due advances by one interval to
    // 1.0.
    EXPECT_EQ(1, TemplateProcessSweep(&t, &b->record, &steps));
    EXPECT_DOUBLE_EQ(1.0, rt->Next_Due);
    ASSERT_EQ(1, bus->GetModule(1, &m));
    EXPECT_EQ(0x01u, m.digitalOutputs);
    // Half the watchdog time later the idle turn sends the keep-alive.
    ASSERT_EQ(1, HearAll());
    bus->ClearLog();
    WinapiAdvanceClock(600);
    // Sweeping on until a third delivery lets the idle turns reach the keep-alive time, so the
    // keep-alive line must appear on the wire.
    processUntil(3);
    std::vector<std::string> wire = Wire();
    EXPECT_NE(wire.end(), std::find(wire.begin(), wire.end(), "~**"));
    EXPECT_EQ(1, TemplateStopMeasurement(&b->record, &t));
    // Stopping with watchdogResetAtStop set leaves the port's watchdog entry with an interval of
    // 0.
    EXPECT_EQ(0.0, WatchdogTable[0].Interval) << "the stop disarms the ports";
}

// A record from a file keeps only the module's channels, and the block gets
// one output per channel in use, numbered after them.
TEST_F(TemplateTest, ALoadedRecordKeepsTheModulesChannelsAndTheBlockFollowsItsMask) {
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1, ModuleTableRemove(&b->record));
    // Loading drops the mask bits above those kept, leaving 0x0006. Outputs are numbered by bit
    // index plus one, so bit 1 gives channel 2 and bit 2 gives channel 3.
    P(b)->Channel_Mask = 0x0706; // channels 1 and 2, and three the module lacks
    b->record.uOutputs = 5;
    EXPECT_EQ(1, hostsim::SendClassMessage(b, MODMSG_AFTER_LOAD, 0, 0));
    EXPECT_EQ(0x0006, P(b)->Channel_Mask);
    EXPECT_EQ(2u, static_cast<UINT>(b->record.uOutputs));
    EXPECT_EQ(0u, static_cast<UINT>(b->record.uInputs));
    EXPECT_EQ(2, static_cast<int>(b->record.aiOutputChannel[0]));
    EXPECT_EQ(3, static_cast<int>(b->record.aiOutputChannel[1]));
}

// A type with one request per sweep whose start failed never polls: its
// request handle is invalid from the start on, whatever the record held.
TEST_F(TemplateTest, AOneRequestTypeWhoseStartFailedNeverPolls) {
    ASSERT_EQ(1, bus->AddModule(2, "6018", 0));
    hostsim::Block* other = NewBlock(); // a block whose request is handle 0
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, other);
    ASSERT_NE(nullptr, b);
    P(other)->Module_Address = 2;
    TemplateType t = ND6018_Descriptor({.type = "TEST", .restartNote = "Restart test"});
    // Clearing addRequest and giving addSweepRequest makes this a type with one request per sweep.
    t.addRequest = nullptr;
    t.addSweepRequest = [](ModuleRecord* m, const TemplateType* type) {
        return ScanAddDoWrite(TemplateCom(m, type)->Port_Number, *TemplateAddress(m, type),
                              reinterpret_cast<BYTE*>(&TemplateRuntimeOf(m)->Channel_Index), 0);
    };
    // The other block's start takes request handle 0, the handle b is then given by hand.
    ASSERT_EQ(1, TemplateStartMeasurement(&t, &other->record));
    ASSERT_EQ(0, R(other)->ScanHandle);
    // Handle 0 is valid but belongs to the other block. A failed start that kept it would poll
    // that block's request.
    R(b)->ScanHandle = 0; // left from before, or a zeroed record
    // No module answers at address 9, so the start fails and must set the handle to -1.
    P(b)->Module_Address = 9;
    EXPECT_EQ(0, TemplateStartMeasurement(&t, &b->record));
    EXPECT_EQ(-1, R(b)->ScanHandle);
    hostsim::StartExperimentClock();
    ASSERT_EQ(1, HearAll());
    bus->ClearLog();
    const unsigned long written = WinapiCommLinesWritten(1);
    ModuleTableResetCursor();
    // The other block was made first, so one step of the cursor brings b's turn.
    ModuleTableNext(); // the failed block's turn
    ASSERT_EQ(&b->record, ModuleTableCurrent());
    // Even with null steps the sweep answers 0, the scan stays idle, and no line goes out.
    EXPECT_EQ(0, TemplateProcessSweep(&t, &b->record, nullptr));
    EXPECT_EQ(SS_IDLE, ScanState());
    EXPECT_EQ(written, WinapiCommLinesWritten(1));
    ASSERT_EQ(1, HearAll());
    EXPECT_TRUE(Wire().empty());
    TemplateStopMeasurement(&b->record, &t);
    TemplateStopMeasurement(&other->record, &t);
}

// The query of a start sequence takes only a whole, clean reply with the
// expected form. Anything else is asked once more: a broken reply once costs
// that repeat, on every ask it fails the start.
TEST_F(TemplateTest, AStartQueryIsAskedOnceMoreAndFailsOnABrokenReplyTwice) {
    Module(1);
    ASSERT_EQ(1, OpenCom(1, "Test"));
    hostsim::Block* b = NewBlock();
    ASSERT_NE(nullptr, b);
    // A zeroed type with only comOffset set is enough: the query needs to know only where the Com
    // settings lie in the parameter record.
    TemplateType t = {};
    t.comOffset = offsetof(ND6018_Param, Com);
    struct Case {
        const char* what;
        FaultKind fault;
        int times; // replies broken; 0: none
        int answer;
        // Asks and answer follow from times: 0 gives one ask and success, 1 gives a repeat and
        // success, 2 gives two asks and failure. Silence with times 0 injects nothing.
        size_t asks;
    } cases[] = {{"clean", FaultKind::Silence, 0, 1, 1},
                 {"checksum error once", FaultKind::BadChecksum, 1, 1, 2},
                 {"checksum error twice", FaultKind::BadChecksum, 2, 0, 2},
                 {"never ended once", FaultKind::NeverEnded, 1, 1, 2},
                 {"never ended twice", FaultKind::NeverEnded, 2, 0, 2},
                 {"a character dropped once", FaultKind::Dropped, 1, 1, 2},
                 {"a character dropped twice", FaultKind::Dropped, 2, 0, 2},
                 {"silent once", FaultKind::Silence, 1, 1, 2},
                 {"silent twice", FaultKind::Silence, 2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus->ClearLog();
        if (c.times) {
            ASSERT_EQ(1, bus->InjectFault(1, Fault(c.fault, c.times)));
        }
        int stops = hostsim::StopExperimentCalls();
        // The buffer holds the query going out and receives the reply when the query succeeds.
        char text[TEMPLATE_QUERY_SIZE] = "$012";
        EXPECT_EQ(c.answer, TemplateSendAndExpect(&t, &b->record, text, REPLY_CONFIGURATION, 1, 0));
        // A failure must call StopExperiment exactly once more; a success must not call it.
        EXPECT_EQ(stops + (c.answer ? 0 : 1), hostsim::StopExperimentCalls());
        if (c.answer) {
            EXPECT_STREQ("!010E0640", text);
        } else {
            ASSERT_NE(nullptr, LastWarning());
            EXPECT_EQ("Q7018-I-00", LastWarning()->caption);
            EXPECT_EQ("Communication problem with this module occured.", LastWarning()->text);
        }
        // The module has heard the queries before its fault goes.
        ASSERT_EQ(1, HearAll());
        EXPECT_EQ(c.asks, bus->Log().size());
        bus->ClearFaults(1);
        // Discarding any reply still on the line lets the next case start on a quiet port.
        ComDiscardReply(1);
    }
}

} // namespace
