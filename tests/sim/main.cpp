// simulate: the seeded simulation of whole experiments.
//
//   simulate run --seed S [--out DIR] [--plugin PATH] [--examples DIR] [--no-reference]
//       runs one seed in this process and prints what it found; with --out it
//       writes the worksheet, the scenario (its faults), the RS-232 monitor's
//       log and the invariants broken into DIR
//   simulate twice [--seeds N] [--from S] [--plugin PATH] [--examples DIR]
//       runs each of N seeds from S twice, each run in a process of its own,
//       and compares their monitor logs and traces byte for byte
//   simulate search [--seeds N] [--from S] [--jobs J] [--plugin PATH] [--examples DIR]
//                   [--findings DIR] [--first] [--baseline PATH [--ignore NAMES]]
//                   [--known FILE] [--write-known FILE]
//       runs N seeds from S (one process each, J at a time), prints each
//       finding with the command that replays it and, at the end, the seeds
//       run, the findings and how much faster than real time the simulation
//       ran on one core; --first stops at the first finding; --baseline counts
//       a seed where the plug-in at PATH breaks no invariant, and this one
//       breaks one, those named in --ignore aside on both (a mutant against
//       the shipped plug-in); --known
//       does not count a seed's findings of the invariants a line "SEED NAME"
//       of FILE names; --write-known writes such lines for every finding
// Answers 0 when every seed held, 1 when one did not, 2 for bad usage.
#include "child.h"
#include "sim.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: simulate run --seed S [--out DIR] [--plugin PATH] [--examples DIR] [--no-reference]\n"
    "       simulate twice [--seeds N] [--from S] [--plugin PATH] [--examples DIR]\n"
    "       simulate search [--seeds N] [--from S] [--jobs J] [--plugin PATH] [--examples DIR]\n"
    "                       [--findings DIR] [--first] [--baseline PATH [--ignore NAMES]]\n"
    "                       [--known FILE] [--write-known FILE]\n";

std::string Beside(const char* argv0, const char* name) {
    std::string self = argv0;
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        path[n] = 0;
        self = path;
    }
    size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

int Run(const sim::Options& options, uint64_t seed) {
    sim::Scenario scenario;
    sim::RunRecord record;
    std::vector<sim::Finding> findings;
    int held = sim::RunSeed(seed, options, &scenario, &record, &findings);
    printf("%s", scenario.Describe().c_str());
    printf("blocks %d, started %d, deliveries %zu, exchanges %zu, warnings %zu, simulated %.3f s\n",
           record.blocks, record.started, record.deliveries.size(), record.exchanges.size(),
           record.warnings.size(), record.simulated);
    for (const std::string& w : record.warnings)
        printf("  warning %s\n", w.c_str());
    if (!record.testBox.empty()) {
        std::string box = record.testBox;
        for (char& c : box)
            if (c == '\n') c = ' ';
        printf("  the Test button showed %s\n", box.c_str());
    }
    for (const sim::Finding& f : findings)
        printf("finding %s: %s\n", f.invariant.c_str(), f.detail.c_str());
    if (held) printf("held\n");
    return held ? 0 : 1;
}

struct Child {
    uint64_t seed;
    int pipe;
    std::string output;
    std::string errors; // its standard error, a file
};

// A seed in a process of its own: a crash or a sanitizer's report ends that
// process alone, and each seed begins from nothing.
int StartSeed(const sim::Options& options, uint64_t seed, const std::string& scratch, Child* c) {
    c->seed = seed;
    static unsigned started = 0;
    c->errors = scratch + "/stderr-" + std::to_string(seed) + "-" + std::to_string(++started);
    return static_cast<int>(sim::StartChild(
        [&options, seed]() {
            sim::Scenario scenario;
            sim::RunRecord record;
            std::vector<sim::Finding> findings;
            const int held = sim::RunSeed(seed, options, &scenario, &record, &findings);
            std::string text = "simulated " + std::to_string(record.simulated) + "\n";
            for (const sim::Finding& f : findings)
                text += "finding " + f.invariant + ": " + f.detail + "\n";
            return text + (held ? "held\n" : "broken\n");
        },
        &c->pipe, c->errors.c_str()));
}

// The findings of one seed, run in a process of its own and waited for.
std::vector<std::string> FindingsOf(const sim::Options& options, uint64_t seed,
                                    const std::string& scratch) {
    Child c;
    int pid = StartSeed(options, seed, scratch, &c);
    std::vector<std::string> out;
    if (pid <= 0) return out;
    c.output = sim::ReadAnswer(c.pipe);
    int status = 0;
    waitpid(pid, &status, 0);
    unlink(c.errors.c_str());
    size_t at = 0;
    while (at < c.output.size()) {
        size_t nl = c.output.find('\n', at);
        if (nl == std::string::npos) nl = c.output.size();
        const std::string l = c.output.substr(at, nl - at);
        if (l.compare(0, 8, "finding ") == 0) out.push_back(l.substr(8));
        at = nl + 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.push_back("crash");
    return out;
}

// A finding of an invariant named in `ignore` (names between commas).
bool Ignored(const std::string& finding, const std::string& ignore) {
    const std::string name = finding.substr(0, finding.find(':'));
    return ("," + ignore + ",").find("," + name + ",") != std::string::npos;
}

// What a search runs and how it judges.
struct Plan {
    uint64_t from = 1, seeds = 100;
    int jobs = 1;
    std::string findings = "build/simulate"; // where a finding's files go
    bool first = false;                      // stop at the first finding
    std::string baseline, ignore;            // a mutant's search (--baseline)
    // Findings known on a seed, by invariant: not counted (--known).
    std::map<uint64_t, std::vector<std::string>> known;
    std::string writeKnown; // where every finding's seed and invariant go
};

// The invariant a finding line names.
std::string InvariantOf(const std::string& finding) {
    return finding.substr(0, finding.find(':'));
}

int ReadKnown(const std::string& path, std::map<uint64_t, std::vector<std::string>>* out) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        unsigned long long seed = 0;
        int at = 0;
        if (line[0] == '#' || sscanf(line, "%llu %n", &seed, &at) != 1) continue;
        std::string name = line + at;
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        (*out)[seed].push_back(name);
    }
    fclose(f);
    return 1;
}

int Search(const sim::Options& options, const Plan& plan, const char* argv0) {
    const uint64_t from = plan.from, seeds = plan.seeds;
    const int jobs = plan.jobs;
    const std::string& findingsDir = plan.findings;
    const bool first = plan.first;
    const std::string& baseline = plan.baseline;
    const std::string& ignore = plan.ignore;
    uint64_t knownSeeds = 0;
    std::vector<std::pair<uint64_t, std::string>> every; // each finding's seed and invariant
    char scratchTemplate[] = "/tmp/telvio-search-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) return 2;
    std::map<int, Child> running;
    uint64_t next = from, done = 0, found = 0;
    double simulated = 0.0, cpu = 0.0;
    std::map<std::string, int> byInvariant;
    struct timespec wallStart;
    clock_gettime(CLOCK_MONOTONIC, &wallStart);
    bool stop = false;
    uint64_t lowest = 0; // the lowest seed with a finding
    while ((!stop && next < from + seeds) || !running.empty()) {
        while (!stop && next < from + seeds && static_cast<int>(running.size()) < jobs) {
            Child c;
            int pid = StartSeed(options, next, scratch, &c);
            if (pid <= 0) {
                fprintf(stderr, "simulate: cannot start a process for seed %llu\n",
                        static_cast<unsigned long long>(next));
                stop = true;
                break;
            }
            running[pid] = c;
            next++;
        }
        // A child writes its few lines once, at its end: the pipe holds them.
        int status = 0;
        struct rusage usage;
        pid_t pid = wait4(-1, &status, 0, &usage);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Child c = it->second;
        running.erase(it);
        c.output = sim::ReadAnswer(c.pipe);
        done++;
        cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        double s = 0.0;
        if (sscanf(c.output.c_str(), "simulated %lf", &s) == 1) simulated += s;
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < c.output.size()) {
            size_t nl = c.output.find('\n', at);
            if (nl == std::string::npos) nl = c.output.size();
            lines.push_back(c.output.substr(at, nl - at));
            at = nl + 1;
        }
        std::vector<std::string> broken;
        for (const std::string& l : lines)
            if (l.compare(0, 8, "finding ") == 0) broken.push_back(l.substr(8));
        const bool ended = !lines.empty() && (lines.back() == "held" || lines.back() == "broken");
        if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            char why[96];
            if (WIFSIGNALED(status))
                snprintf(why, sizeof why, "crash: the run ended on signal %d", WTERMSIG(status));
            else
                snprintf(why, sizeof why, "crash: the run ended with exit code %d",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            broken.push_back(why);
        }
        if (!broken.empty() && !baseline.empty()) {
            // A mutant is found on a seed where the shipped plug-in holds
            // every invariant but those of the faults known of it (`ignore`)
            // and the mutant breaks another: a mutant that only moves the
            // run on shows the shipped plug-in's known faults elsewhere.
            std::vector<std::string> fresh;
            for (const std::string& b : broken)
                if (!Ignored(b, ignore)) fresh.push_back(b);
            if (!fresh.empty()) {
                sim::Options shipped = options;
                shipped.plugin = baseline;
                for (const std::string& b : FindingsOf(shipped, c.seed, scratch))
                    if (!Ignored(b, ignore)) fresh.clear();
            }
            broken = fresh;
        }
        for (const std::string& b : broken)
            every.push_back({c.seed, InvariantOf(b)});
        auto known = plan.known.find(c.seed);
        if (known != plan.known.end() && !broken.empty()) {
            std::vector<std::string> unknown;
            for (const std::string& b : broken)
                if (std::find(known->second.begin(), known->second.end(), InvariantOf(b)) ==
                    known->second.end())
                    unknown.push_back(b);
            if (unknown.empty()) knownSeeds++;
            broken = unknown;
        }
        if (broken.empty()) {
            unlink(c.errors.c_str());
            continue;
        }
        if (!lowest || c.seed < lowest) lowest = c.seed;
        found++;
        const unsigned long long seed = static_cast<unsigned long long>(c.seed);
        std::string dir = findingsDir + "/seed-" + std::to_string(seed);
        printf("seed %llu:\n", seed);
        for (const std::string& b : broken) {
            printf("  %s\n", b.c_str());
            byInvariant[b.substr(0, b.find(':'))]++;
        }
        std::string mk = "mkdir -p '" + dir + "' && mv '" + c.errors + "' '" + dir + "/stderr.txt'";
        int rc = system(mk.c_str());
        (void)rc;
        printf("  replay: %s run --seed %llu --plugin %s --out %s\n", argv0, seed,
               options.plugin.c_str(), dir.c_str());
        if (first) stop = true;
    }
    struct timespec wallEnd;
    clock_gettime(CLOCK_MONOTONIC, &wallEnd);
    const double wall = static_cast<double>(wallEnd.tv_sec - wallStart.tv_sec) +
                        static_cast<double>(wallEnd.tv_nsec - wallStart.tv_nsec) / 1e9;
    std::string rm = std::string("rm -rf '") + scratch + "'";
    int rc = system(rm.c_str());
    (void)rc;
    printf("seeds %llu from %llu: %llu held, %llu with findings",
           static_cast<unsigned long long>(done), static_cast<unsigned long long>(from),
           static_cast<unsigned long long>(done - found - knownSeeds),
           static_cast<unsigned long long>(found));
    for (const auto& b : byInvariant)
        printf("%s %s %d", b.first == byInvariant.begin()->first ? " (" : ",", b.first.c_str(),
               b.second);
    printf("%s", byInvariant.empty() ? "" : ")");
    if (!plan.known.empty())
        printf(", %llu with the findings known of them",
               static_cast<unsigned long long>(knownSeeds));
    printf("\n");
    if (!plan.writeKnown.empty()) {
        std::sort(every.begin(), every.end());
        every.erase(std::unique(every.begin(), every.end()), every.end());
        if (FILE* f = fopen(plan.writeKnown.c_str(), "w")) {
            for (const auto& e : every)
                fprintf(f, "%llu %s\n", static_cast<unsigned long long>(e.first), e.second.c_str());
            fclose(f);
        }
    }
    printf("simulated %.0f s of experiments in %.0f s of processor time: %.1f times real time on "
           "one core (%.0f s on %d processes)\n",
           simulated, cpu, cpu > 0 ? simulated / cpu : 0.0, wall, jobs);
    if (first && lowest)
        printf("first finding at seed %llu, the %llu. seed of the search\n",
               static_cast<unsigned long long>(lowest),
               static_cast<unsigned long long>(lowest - from + 1));
    return found ? 1 : 0;
}

int Number(const char* text, unsigned long long* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 10);
    if (!end || *end || errno) return 0;
    *out = v;
    return 1;
}

// Two runs of each seed, each in a process of its own: their monitor logs
// and traces are the same, byte for byte. 0 when they are.
int Twice(const sim::Options& options, uint64_t from, uint64_t seeds) {
    char scratchTemplate[] = "/tmp/telvio-twice-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) return 2;
    int differ = 0;
    for (uint64_t seed = from; seed < from + seeds; seed++) {
        std::string texts[2][2];
        for (int run = 0; run < 2; run++) {
            sim::Options o = options;
            o.out = std::string(scratch) + "/" + std::to_string(seed) + "-" + std::to_string(run);
            FindingsOf(o, seed, scratch);
            const char* files[2] = {"/monitor.log", "/trace.txt"};
            for (int f = 0; f < 2; f++) {
                std::ifstream in(o.out + files[f], std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                texts[run][f] = text.str();
            }
        }
        const unsigned long long s = static_cast<unsigned long long>(seed);
        if (texts[0][0].empty()) {
            printf("seed %llu: no monitor log\n", s);
            differ++;
        } else if (texts[0][0] != texts[1][0] || texts[0][1] != texts[1][1]) {
            printf("seed %llu: the two runs differ (%s)\n", s,
                   texts[0][0] != texts[1][0] ? "monitor log" : "trace");
            differ++;
        } else {
            printf("seed %llu: the same monitor log, %zu bytes, twice\n", s, texts[0][0].size());
        }
    }
    std::string rm = std::string("rm -rf '") + scratch + "'";
    int rc = system(rm.c_str());
    (void)rc;
    return differ ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs(kUsage, stderr);
        return 2;
    }
    sim::Options options;
    options.plugin = Beside(argv[0], "Telvio.so");
    options.examples = TELVIO_EXAMPLES;
    const std::string command = argv[1];
    unsigned long long seed = 0, seeds = 100, from = 1, jobs = 0;
    bool haveSeed = false;
    Plan plan;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--seed" && more && Number(argv[i + 1], &seed)) {
            haveSeed = true;
            i++;
        } else if (a == "--seeds" && more && Number(argv[i + 1], &seeds)) {
            i++;
        } else if (a == "--from" && more && Number(argv[i + 1], &from)) {
            i++;
        } else if (a == "--jobs" && more && Number(argv[i + 1], &jobs)) {
            i++;
        } else if (a == "--plugin" && more) {
            options.plugin = argv[++i];
        } else if (a == "--examples" && more) {
            options.examples = argv[++i];
        } else if (a == "--out" && more) {
            options.out = argv[++i];
        } else if (a == "--findings" && more) {
            plan.findings = argv[++i];
        } else if (a == "--no-reference") {
            options.reference = false;
        } else if (a == "--first") {
            plan.first = true;
        } else if (a == "--baseline" && more) {
            plan.baseline = argv[++i];
        } else if (a == "--ignore" && more) {
            plan.ignore = argv[++i];
        } else if (a == "--known" && more) {
            if (!ReadKnown(argv[++i], &plan.known)) {
                fprintf(stderr, "simulate: cannot read %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--write-known" && more) {
            plan.writeKnown = argv[++i];
        } else {
            fprintf(stderr, "simulate: unknown argument \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    if (command == "run") {
        if (!haveSeed) {
            fputs(kUsage, stderr);
            return 2;
        }
        return Run(options, seed);
    }
    if (command == "twice") return Twice(options, from, seeds);
    if (command == "search") {
        if (jobs == 0) {
            long n = sysconf(_SC_NPROCESSORS_ONLN);
            jobs = n > 0 ? static_cast<unsigned long long>(n) : 1;
        }
        // Every family's classes once, before the seeds' processes fork.
        for (const char* family :
             {"Telvio.so", "Ndxx.so", "Xx01.so", "Xx03.so", "Xx04.so", "Xx05.so", "Xx06.so"})
            sim::LearnClasses(options, family);
        plan.from = from;
        plan.seeds = seeds;
        plan.jobs = static_cast<int>(jobs);
        return Search(options, plan, argv[0]);
    }
    fputs(kUsage, stderr);
    return 2;
}
