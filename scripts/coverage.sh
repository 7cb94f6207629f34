#!/usr/bin/env bash
# `make coverage`: line and branch coverage of the product code (host/,
# serial/, frame/, modules/, installer/) by the Linux tests. Builds the
# preset "coverage" (the Linux build with gcov's counts, build/coverage),
# forgets the counts of an earlier run, runs every test but the Windows ones
# (extra arguments go to ctest, `-R serial` say) and has gcovr read the
# counts:
#   build/coverage/report/index.html    every file, line by line, with its
#                                       branches
#   build/coverage/report/summary.txt   every file's lines
#   build/coverage/report/summary.json  the same as numbers
# and prints the lines and branches taken by folder. A test that fails is
# reported, and the report made all the same; the answer is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset coverage
cmake --build --preset coverage
find build/coverage -name '*.gcda' -delete
rc=0
ctest --preset coverage "$@" || rc=$?

report=build/coverage/report
rm -rf "$report"
mkdir -p "$report"
# Branches the compiler adds for exceptions, and those of lines that cannot
# run, are no decisions of the code: left out.
gcovr --root . --object-directory build/coverage \
  --filter 'host/' --filter 'serial/' --filter 'frame/' --filter 'modules/' --filter 'installer/' \
  --exclude-unreachable-branches --exclude-throw-branches -j "$(nproc)" \
  --html-details "$report/index.html" --txt "$report/summary.txt" \
  --json-summary-pretty --json-summary "$report/summary.json"

python3 - "$report/summary.json" <<'EOF'
import json, sys
files = json.load(open(sys.argv[1]))["files"]
folders = {}
for f in files:
    top = f["filename"].split("/")[0] + "/"
    t = folders.setdefault(top, [0, 0, 0, 0])
    t[0] += f["line_covered"]; t[1] += f["line_total"]
    t[2] += f["branch_covered"]; t[3] += f["branch_total"]
def share(a, b):
    return "%5.1f %% (%d/%d)" % (100.0 * a / b if b else 100.0, a, b)
print("coverage of the product code by the tests (build/coverage/report/index.html):")
print("  %-12s %-24s %s" % ("", "lines", "branches"))
total = [0, 0, 0, 0]
for name in ("host/", "serial/", "frame/", "modules/", "installer/"):
    t = folders.get(name, [0, 0, 0, 0])
    total = [x + y for x, y in zip(total, t)]
    print("  %-12s %-24s %s" % (name, share(t[0], t[1]), share(t[2], t[3])))
print("  %-12s %-24s %s" % ("all", share(total[0], total[1]), share(total[2], total[3])))
EOF
exit $rc
