// Replies as the modules give them: each case sends the commands to modsim over its
// pseudo-terminal and compares the reply with the one the modules' manuals show, character for
// character.
#include "modsim.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int kReplyWaitMs = 3000; // generous: the tests may run under an emulator

// Reads up to and including a carriage return, or what came before the time was up.
std::string ReadLine(int fd, int timeoutMs = kReplyWaitMs) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.empty() || got.back() != '\r') {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char c;
        if (read(fd, &c, 1) != 1) break;
        got += c;
    }
    return got;
}

class RepliesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(bus_.Open(&error), 1) << error;
        bus_.SetWireTime(0);
        fd_ = open(bus_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd_, 0) << bus_.SlavePath() << ": " << strerror(errno);
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
        bus_.Close();
    }

    // Sends a command without checksum and returns the reply text without its CR.
    std::string Transact(const std::string& command) {
        std::string line = command + "\r";
        EXPECT_EQ(write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        EXPECT_EQ(bus_.Pump(kReplyWaitMs), 1) << command;
        std::string reply = ReadLine(fd_);
        EXPECT_FALSE(reply.empty()) << command << ": no reply";
        if (!reply.empty() && reply.back() == '\r') reply.pop_back();
        return reply;
    }

    // Sends each setting command; each must be acknowledged ("!AA" or ">").
    void SendSettings(const std::vector<std::string>& commands) {
        for (const std::string& command : commands) {
            std::string reply = Transact(command);
            EXPECT_TRUE(reply == ">" || reply == "!" + command.substr(1, 2))
                << command << " answered " << reply;
        }
    }

    modsim::Bus bus_;
    int fd_ = -1;
};

// A module, how a test set it up (commands as the driver sends them, then an edit of its state),
// a command and the reply the module gives.
struct ReplyCase {
    int address;
    const char* model;
    std::vector<std::string> setup;
    const char* command;
    const char* reply;
    std::function<void(modsim::Module&)> edit = nullptr;
};

// "$AAM": the module's name, its model number often with letters behind it; a user may give a
// module any name.
TEST_F(RepliesTest, ModuleNamesWithLetters) {
    const struct {
        int address;
        const char* model;
        const char* name; // "": none given
        const char* reply;
    } cases[] = {
        {0x01, "7018", "", "!017018"},       {0x01, "7017", "87017", "!0187017"},
        {0x03, "7011", "7011D", "!037011D"}, {0x01, "7017", "8017SC", "!018017SC"},
        {0x01, "6060", "9060M", "!019060M"}, {0x02, "6018", "Kessel-3", "!02Kessel-3"},
        {0x03, "7011", "", "!037011"}, // the name given back: the model text again
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bus_.AddModule(c.address, c.model, 0), 1);
        ASSERT_EQ(bus_.SetName(c.address, c.name), 1);
        char command[8];
        snprintf(command, sizeof command, "$%02XM", c.address);
        EXPECT_EQ(Transact(command), c.reply) << c.model << " named \"" << c.name << "\"";
    }
    // A profile with the model "" refuses "$AAM" until the module is given a name.
    static const modsim::Profile nameless = {"", "A1.0", 0x0E, 0x00, 8, "%+07.2f", nullptr};
    ASSERT_EQ(bus_.AddModule(4, nameless, 0), 1);
    EXPECT_EQ(Transact("$04M"), "?04");
    ASSERT_EQ(bus_.SetName(4, "6018"), 1);
    EXPECT_EQ(Transact("$04M"), "!046018");
    EXPECT_EQ(bus_.SetName(9, "6018"), 0) << "no module there";
}

// "@AARH", "@AARL": the limit in the engineering format of a reading of the module's range, a
// sign and six characters.
TEST_F(RepliesTest, AlarmLimitsInTheEngineeringFormatOfTheRange) {
    const ReplyCase cases[] = {
        // 7011, +/-2.5 V range (type code 05): "%+07.4f"
        {0x01, "7011", {"%0101050600", "@01HI+2.5000"}, "@01RH", "!01+2.5000"},
        // 7012, +/-10 V range (08): "%+07.3f"
        {0x01, "7012", {"@01HI+10.000"}, "@01RH", "!01+10.000"},
        // 7011, +/-20 mA range (06): "%+07.3f"
        {0x06, "7011", {"%0606060600", "@06LO+01.500"}, "@06RL", "!06+01.500"},
        // 7011, +/-1 V range (04): "%+07.4f"
        {0x01, "7011", {"%0101040600", "@01LO+1.2345"}, "@01RL", "!01+1.2345"},
        // 6012, +/-5 V range (09): "%+07.4f"; the limit sent with fewer decimals
        {0x01, "6012", {"%0101090600", "@01HI+4.5"}, "@01RH", "!01+4.5000"},
        // 6011, type K (0F): "%+07.1f"
        {0x01, "6011", {"%01010F0600", "@01HI+1000.0"}, "@01RH", "!01+1000.0"},
        // 7011 as it powers up, type J (0E): "%+07.2f"
        {0x01, "7011", {"@01LO-005.50"}, "@01RL", "!01-005.50"},
    };
    for (const ReplyCase& c : cases) {
        ASSERT_EQ(bus_.AddModule(c.address, c.model, 0), 1);
        SendSettings(c.setup);
        EXPECT_EQ(Transact(c.command), c.reply) << c.model << " " << c.setup.front();
    }
}

// The readings follow the same format as the limits: "#AA" of a 7011 in its +/-2.5 V range.
TEST_F(RepliesTest, AlarmInputReadingsInTheFormatOfTheRange) {
    const struct {
        const char* model;
        const char* configuration;
        double value;
        const char* reply;
    } cases[] = {
        {"7011", "%0101050600", 1.4567, ">+1.4567"},
        {"7012", "%0101080600", 2.513, ">+02.513"},
        {"7012", "%0101080600", -5.133, ">-05.133"},
        {"7011", "%01010E0600", 25.3, ">+025.30"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bus_.AddModule(1, c.model, 0), 1);
        SendSettings({c.configuration});
        bus_.SetChannel(1, 0, c.value);
        EXPECT_EQ(Transact("#01"), c.reply) << c.model << " " << c.configuration;
    }
}

// A thermocouple or RTD channel outside the range of its type code reads "+9999" above it (an
// open sensor among them) and "-0000" below it; voltage and current inputs read what they
// measure.
TEST_F(RepliesTest, TemperatureChannelsOutsideTheirRange) {
    const double open = std::nan("");
    const struct {
        const char* model;
        std::vector<std::string> setup;
        int channel;
        double value;
        const char* command;
        const char* reply;
    } cases[] = {
        // 6018, type K (0F): -270 to 1372 degrees C
        {"6018", {"%01010F0600"}, 1, 1400.0, "#011", ">+9999"},
        {"6018", {"%01010F0600"}, 2, -300.0, "#012", ">-0000"},
        {"6018", {"%01010F0600"}, 1, open, "#011", ">+9999"},
        {"6018", {"%01010F0600"}, 1, 1372.0, "#011", ">+1372.0"},
        {"6018", {"%01010F0600"}, 2, -270.0, "#012", ">-0270.0"},
        // 6018 as it powers up, type J (0E): -210 to 760
        {"6018", {}, 0, 761.0, "#010", ">+9999"},
        // 6018, +/-2.5 V (05): the value as measured
        {"6018", {"%0101050600"}, 1, 3.0, "#011", ">+3.0000"},
        // 6019, a type per channel: channel 0 type J, channel 1 +/-10 V
        {"6019", {"$017C0R0E", "$017C1R08"}, 0, 800.0, "#010", ">+9999"},
        {"6019", {"$017C0R0E", "$017C1R08"}, 1, 12.5, "#011", ">+12.500"},
        // 6015, Pt-100 -50 to 150 (20) per channel
        {"6015", {"$017C3R20"}, 3, 151.0, "#013", ">+9999"},
        {"6015", {"$017C3R20"}, 3, -51.0, "#013", ">-0000"},
        // 6013, Pt-100 -100 to 100 (20); 6033, Ni-120 -80 to 100 (28)
        {"6013", {}, 0, -120.0, "#010", ">-0000"},
        {"6033", {"%0101280600"}, 2, -85.0, "#012", ">-0000"},
        {"6033", {"%0101280600"}, 2, -75.0, "#012", ">-075.00"},
        // 7011, type J (0E): 0 to 760
        {"7011", {}, 0, -5.0, "#01", ">-0000"},
        {"7011", {"%0101060600"}, 0, -25.0, "#01", ">-25.000"}, // +/-20 mA: as measured
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bus_.AddModule(1, c.model, 0), 1);
        SendSettings(c.setup);
        bus_.SetChannel(1, c.channel, c.value);
        EXPECT_EQ(Transact(c.command), c.reply)
            << c.model << " channel " << c.channel << " at " << c.value;
    }
}

// In the reply of every channel, an out-of-range channel is five characters in its place; the
// others have type K's point ("+1372.0").
TEST_F(RepliesTest, OutOfRangeChannelsInTheReplyOfEveryChannel) {
    ASSERT_EQ(bus_.AddModule(1, "6018", 0), 1);
    SendSettings({"%01010F0600"}); // type K
    bus_.SetChannel(1, 0, 25.3);
    bus_.SetChannel(1, 1, 1500.0);
    bus_.SetChannel(1, 2, -300.0);
    bus_.SetChannel(1, 7, -1.5);
    EXPECT_EQ(Transact("#01"), ">+0025.3+9999-0000+0000.0+0000.0+0000.0+0000.0-0001.5");
}

// "$AA6" of the 28-line module: "!", the port flags "$AASnn" set, then the inputs, port A,
// port B and port C, two hexadecimal digits each; no address.
TEST_F(RepliesTest, LinesOf6058AfterItsPortFlags) {
    const struct {
        const char* flags; // "$01S" + this
        unsigned inputs;   // the input lines, in the layout of the image
        const char* write; // "#01T" + this: A, B, CL (low half) and CH (high half)
        const char* reply;
    } cases[] = {
        {"00", 0x00000005, "112221", "!0005112212"}, // every port an output
        {"0C", 0x00443305, "112221", "!0C05334412"}, // A and B inputs
        {"0F", 0x87443305, "112221", "!0F05334487"}, // every port an input
        {"03", 0x87443305, "112221", "!0305112287"}, // CL and CH inputs
    };
    ASSERT_EQ(bus_.AddModule(1, "6058", 0), 1);
    for (const auto& c : cases) {
        SendSettings({std::string("$01S") + c.flags, std::string("#01T") + c.write});
        bus_.SetDigitalInputs(1, c.inputs);
        EXPECT_EQ(Transact("$016"), c.reply) << "flags " << c.flags;
    }
}

// "@AADI" of the counter module: "!AASOO00", S the alarm status (bit 0 counter 0's alarm,
// bit 1 counter 1's), then the outputs.
TEST_F(RepliesTest, CounterAlarmStatus) {
    const struct {
        int address;
        std::vector<std::string> setup;
        const char* reply;
    } cases[] = {
        {0x01, {}, "!0100000"},
        {0x05, {"@05EA0", "@05EA1"}, "!0530000"},
        {0x05, {"@05EA0"}, "!0510000"},
        {0x05, {"@05EA1"}, "!0520000"},
        {0x05, {"@05EA0", "@05EA1", "@05DA0"}, "!0520000"},
        {0x05, {"@05DO03"}, "!0500300"}, // alarms off: the outputs as written
    };
    for (const auto& c : cases) {
        ASSERT_EQ(bus_.AddModule(c.address, "6080", 0), 1);
        // Alarm limits above the counts, so the outputs stay off.
        char p[16], a[16];
        snprintf(p, sizeof p, "@%02XPA00000100", c.address);
        snprintf(a, sizeof a, "@%02XSA00000100", c.address);
        SendSettings({p, a});
        SendSettings(c.setup);
        char command[8];
        snprintf(command, sizeof command, "@%02XDI", c.address);
        EXPECT_EQ(Transact(command), c.reply) << (c.setup.empty() ? "" : c.setup.back());
    }
}

// "$AAB" (input type), "$AAA" (gate mode), "$AA4" (digital filter): one digit.
TEST_F(RepliesTest, CounterSettingsOfOneDigit) {
    const ReplyCase cases[] = {
        {0x03, "6080", {}, "$03B", "!030"},        {0x01, "6080", {"$01B1"}, "$01B", "!011"},
        {0x03, "6080", {"$03A2"}, "$03A", "!032"}, {0x30, "7080", {"$30A1"}, "$30A", "!301"},
        {0x03, "6080", {}, "$034", "!030"},        {0x02, "6080", {"$0241"}, "$024", "!021"},
    };
    for (const ReplyCase& c : cases) {
        ASSERT_EQ(bus_.AddModule(c.address, c.model, 0), 1);
        SendSettings(c.setup);
        EXPECT_EQ(Transact(c.command), c.reply) << c.command;
    }
}

// Every other reply the manuals show, as modsim gives it.
TEST_F(RepliesTest, EveryOtherReplyAsTheModulesGiveIt) {
    auto value = [](double v) { return [v](modsim::Module& m) { m.channels[0] = v; }; };
    auto inputs = [](unsigned bits) {
        return [bits](modsim::Module& m) { m.digitalInputs = bits; };
    };
    auto events = [](int n) { return [n](modsim::Module& m) { m.events = n; }; };
    auto count = [](int n, unsigned v) { return [n, v](modsim::Module& m) { m.counters[n] = v; }; };
    const ReplyCase cases[] = {
        // analog inputs
        {0x01,
         "6018",
         {},
         "#01",
         ">+025.30+000.00+000.00+000.00+000.00+000.00+000.00+000.00",
         value(25.3)},
        {0x01, "6017", {}, "#010", ">-05.133", value(-5.133)},
        // a type K thermocouple: the point where the range's format puts it
        {0x01, "6018", {"%01010F0600"}, "#010", ">+0025.3", value(25.3)},
        {0x01, "6018", {"%01010F0600"}, "#010", ">-0000.5", value(-0.5)},
        {0x01, "6019", {"$017C0R0F"}, "#010", ">+0025.3", value(25.3)},
        {0x01, "6017", {"%0101090600"}, "#010", ">+2.5130", value(2.513)}, // +/-5 V
        {0x01, "7011", {}, "@01DI", "!0100001", inputs(1)},
        {0x02,
         "7011",
         {"@02EAM", "@02HI+100.00", "@02LO+050.00"},
         "@02DI",
         "!0210100",
         value(25.3)},
        {0x06,
         "7011",
         {"@06EAL", "@06HI+100.00", "@06LO-100.00"},
         "@06DI",
         "!0620301",
         [](modsim::Module& m) {
             m.alarm.latched = 3;
             m.digitalInputs = 1;
         }},
        {0x01, "7011", {}, "@01RE", "!0101234", events(1234)},
        {0x06, "7012", {}, "@06RE", "!0612345", events(12345)},
        {0x06, "6014", {}, "@06RE", "!0612345", events(12345)},
        {0x01, "7011", {}, "@01RE", "!0165535", events(-1)}, // a 16-bit counter
        {0x01, "6019", {"$017C0R09"}, "$018C0", "!01C0R09"},
        {0x01, "6019", {"$017C3R0B"}, "$018C3", "!01C3R0B"},
        {0x01, "6017", {"$015A5"}, "$016", "!01A5"},
        {0x01, "7017", {"$015F0"}, "$016", "!01F0"},
        {0x01, "7022", {"$019010"}, "$0190", "!0110"},
        // every module
        {0x01, "7018", {}, "$01F", "!01A2.0"},
        {0x45, "7011", {"%4545050600"}, "$452", "!45050600"},
        {0x01, "6018", {}, "%01010F0600", "!01"},
        {0x02, "6018", {}, "$02X", "?02"},
        {0x01, "6050", {}, "#010011", ">"},
        // digital modules
        {0x01, "6050", {"#010011"}, "$016", "!112200", inputs(0x22)},
        {0x01, "6052", {}, "$016", "!0F0000", inputs(0x0F)},
        {0x01, "6050", {"#0100BE"}, "$016", "!BEDE00", inputs(0xDE)},
        // counter modules
        {0x01, "6080", {}, "#010", ">000002FE", count(0, 0x2FE)},
        {0x01, "6080", {}, "#010", ">0000001E", count(0, 0x1E)},
        {0x01, "6080", {}, "#010D", ">0000065535", count(0, 65535)},
        {0x01, "6080", {}, "#011D", ">0000001234", count(1, 1234)},
        {0x01, "6080", {"$010L00002"}, "$010L", "!0100002"},
        {0x13, "6080", {"$130H00020"}, "$130H", "!1300020"},
        {0x02, "6080", {"$020L01000"}, "$020L", "!0201000"},
        {0x01, "6080", {}, "$011H", "!0124"},
        {0x01, "6080", {}, "$011L", "!0108"},
        {0x13, "6080", {"$131H30"}, "$131H", "!1330"},
        // the default family's modules: widths in four digits
        {0x30,
         "6080",
         {},
         "$300L",
         "!300010",
         [](modsim::Module& m) {
             m.counter.widthDigits = 4;
             m.counter.widthLow = 10;
         }},
        {0x12, "6080", {"@12P0000000FF"}, "@12G0", "!12000000FF"},
        {0x12, "6080", {"@12PA0000FFFF"}, "@12RP", "!120000FFFF"},
        {0x01, "6080", {}, "@01G1", "!0100000000"},
    };
    for (const ReplyCase& c : cases) {
        ASSERT_EQ(bus_.AddModule(c.address, c.model, 0), 1);
        SendSettings(c.setup);
        if (c.edit) bus_.EditModule(c.address, c.edit);
        EXPECT_EQ(Transact(c.command), c.reply) << c.model << " " << c.command;
    }
}

// modsim's command line serving until it is stopped: the process, the pipe of its output, the
// slave device it printed first (none when it refused its arguments and left) and that device
// opened (-1: not).
struct Served {
    pid_t pid = -1;
    int out = -1;
    std::string slave;
    int fd = -1;
};

Served Serve(std::vector<const char*> args) {
    Served s;
    int out[2];
    if (pipe(out) != 0) return s;
    args.insert(args.begin(), MODSIM_BINARY);
    args.push_back(nullptr);
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(out[0]);
        close(out[1]);
        execv(MODSIM_BINARY, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(out[1]);
    s.out = out[0];
    // The program prints the slave device it serves, then a newline.
    char c = 0;
    pollfd p = {s.out, POLLIN, 0};
    while (s.pid > 0 && poll(&p, 1, 10000) > 0 && read(s.out, &c, 1) == 1 && c != '\n')
        s.slave += c;
    if (!s.slave.empty()) s.fd = open(s.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return s;
}

// Stops it; its exit status, -1 when it did not exit.
int Stop(Served& s) {
    if (s.pid <= 0) return -1;
    if (s.fd >= 0) close(s.fd);
    kill(s.pid, SIGTERM);
    int status = 0;
    waitpid(s.pid, &status, 0);
    close(s.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A line sent to a served port, and the reply.
std::string Ask(int fd, const std::string& line) {
    const std::string framed = line + "\r";
    if (write(fd, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size())) return "";
    return ReadLine(fd);
}

// The command line gives a module its own name: "--name ADDR=NAME".
TEST(ModsimCommandLine, NameGivesTheModuleItsOwnName) {
    Served s = Serve({"--instant", "--module", "3:7011", "--name", "3=7011D", "--quiet"});
    ASSERT_GT(s.pid, 0);
    EXPECT_GE(s.fd, 0) << "\"" << s.slave << "\"";
    if (s.fd >= 0) {
        EXPECT_EQ(Ask(s.fd, "$03M"), "!037011D\r");
    }
    EXPECT_EQ(0, Stop(s));

    // A name with a space, an empty one, and one for an address without a module are refused.
    for (const char* bad : {"3=70 11", "3=", "4=7011D"}) {
        Served refused = Serve({"--module", "3:7011", "--name", bad});
        EXPECT_EQ(2, Stop(refused)) << bad;
    }
}

// ":w4" after a counter's model: the module takes and answers its minimum signal widths in
// four digits, as the modules of the default family do; without it, in five.
TEST(ModsimCommandLine, W4GivesACounterWidthsOfFourDigits) {
    Served s = Serve({"--instant", "--module", "0x30:6080:w4", "--module", "1:6080", "--quiet"});
    ASSERT_GT(s.pid, 0);
    EXPECT_GE(s.fd, 0) << "\"" << s.slave << "\"";
    if (s.fd >= 0) {
        EXPECT_EQ(Ask(s.fd, "$300L"), "!300004\r");
        EXPECT_EQ(Ask(s.fd, "$300L00010"), "?30\r");
        EXPECT_EQ(Ask(s.fd, "$300L0010"), "!30\r");
        EXPECT_EQ(Ask(s.fd, "$300L"), "!300010\r");
        EXPECT_EQ(Ask(s.fd, "$010L"), "!0100004\r");
        EXPECT_EQ(Ask(s.fd, "$010L0010"), "?01\r");
    }
    EXPECT_EQ(0, Stop(s));
}

} // namespace
