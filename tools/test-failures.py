#!/usr/bin/env python3
"""Prints, for one build folder, the tests its last ctest run failed and the end of each one's output.

./run test calls it at its very end for each preset whose tests failed, so that whoever reads only the
last lines of a long CI log still sees which test failed and why; ctest's own report of a failure is
far above, among hundreds of passing tests. The test presets run a failed test once more: --flaky
names instead the tests that failed and then passed, with the output of their failure.

    test-failures.py [--flaky] BUILD_DIR [LINES]
"""
import pathlib
import re
import sys

MAX_TESTS = 6


def records(log_text):
    """(name, output, passed, verdict) of each run of a test in a LastTest.log, in the order they ran."""
    # Each test's record: "N/M Test: name" ... "Output:" / dashes / the output / "<end of output>",
    # then the time and a verdict line ("Test Passed." or "Test Failed.").
    record = re.compile(
        r"^\d+/\d+ Test: (?P<name>.+?)\n.*?^Output:\n-+\n(?P<output>.*?)^<end of output>\n"
        r"Test time = *(?P<time>[^\n]*)\n-+\n(?P<verdict>[^\n]*)\n", re.S | re.M)
    for match in record.finditer(log_text):
        # ctest calls a time-out "Test Failed." too: the time tells it. A test passed by its output
        # (PASS_REGULAR_EXPRESSION) has "Test Pass Reason:" and the regular expression instead.
        verdict = match.group("verdict").strip()
        passed = verdict == "Test Passed." or verdict.startswith("Test Pass Reason")
        yield (match.group("name"), match.group("output"), passed,
               f'{verdict} after {match.group("time").strip()}')


def failed_and_flaky(log_text):
    """The failures of tests whose last run failed, and of tests that passed when run again."""
    passed_last = {}
    failures = []
    for name, output, passed, verdict in records(log_text):
        passed_last[name] = passed
        if not passed:
            failures.append((name, output, verdict))
    failed = [f for f in failures if not passed_last[f[0]]]
    flaky = [f for f in failures if passed_last[f[0]]]
    return failed, flaky


def show(title, failures, lines, log):
    names = list(dict.fromkeys(name for name, _, _ in failures))
    print(f"{len(names)} {title}: " + ", ".join(names))
    for name, output, verdict in failures[:MAX_TESTS]:
        all_lines = output.rstrip("\n").splitlines()
        tail = all_lines[-lines:]
        # Of a gtest program, the lines of failing cases matter most: those above the tail follow it.
        failing = [line for line in all_lines[:-lines] if line.startswith("[  FAILED  ]")]
        print(f"--- {name}: {verdict}; the last {len(tail)} lines of its output")
        for line in tail + failing:
            print(f"  {line}")
    if len(failures) > MAX_TESTS:
        print(f"... and {len(failures) - MAX_TESTS} more failed runs, in {log}")


def main(argv):
    args = argv[1:]
    only_flaky = bool(args) and args[0] == "--flaky"
    if only_flaky:
        args = args[1:]
    if not args:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    build = pathlib.Path(args[0])
    lines = max(1, int(args[1])) if len(args) > 1 else 40
    log = build / "Testing" / "Temporary" / "LastTest.log"
    if not log.is_file():
        if not only_flaky:
            print(f"no test log in {build}: its build failed or its tests did not start (see above)")
        return 0
    failed, flaky = failed_and_flaky(log.read_text(encoding="utf-8", errors="replace"))
    if only_flaky:
        if flaky:
            show(f"failed in {build.name} and passed when run again", flaky, lines, log)
    elif failed:
        show(f"failed in {build.name}", failed, lines, log)
    else:
        print(f"no failed test in {log}: the failure was outside a test (see above)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
