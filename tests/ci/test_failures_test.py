#!/usr/bin/env python3
"""tools/test-failures.py over a LastTest.log as ctest writes it: which runs it calls failed, which
flaky, and what of their output it shows."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None  # the path of tools/test-failures.py, from the command line


def record(index, name, output, passed, seconds="0.50", by_output=False):
    """One run of one test, laid out as ctest 3.25 writes it into Testing/Temporary/LastTest.log; a test
    passed by its output (PASS_REGULAR_EXPRESSION) has a verdict of its own."""
    verdict = "Test Passed." if passed else "Test Failed."
    if passed and by_output:
        verdict = "Test Pass Reason:\nRequired regular expression found. Regex=[^tool 1.0.0\n$]"
    return (f"{index}/4 Testing: {name}\n{index}/4 Test: {name}\n"
            f'Command: "/bin/{name}"\nDirectory: /tmp\n"{name}" start time: Dec 14 02:11 UTC\n'
            f"Output:\n{'-' * 58}\n{output}<end of output>\nTest time = {seconds:>6} sec\n{'-' * 58}\n"
            f'{verdict}\n"{name}" end time: Dec 14 02:11 UTC\n"{name}" time elapsed: 00:00:00\n{"-" * 58}\n\n')


GTEST_FAILURE = "".join(f"line {i}\n" for i in range(50)) + "[  FAILED  ] Suite.Case (12 ms)\n" + "".join(
    f"after {i}\n" for i in range(40))

LOG = ("Start testing: Dec 14 02:11 UTC\n" + "-" * 58 + "\n"
       + record(1, "steady", "fine\n", True)
       + record(2, "flaky", "port taken\n", False)
       + record(2, "flaky", "fine\n", True)
       + record(3, "broken", GTEST_FAILURE, False)
       + record(3, "broken", "hung here\n", False, "300.01")
       + record(4, "quiet", "", True)
       + record(4, "version", "tool 1.0.0\n", True, by_output=True)
       + "End testing: Dec 14 02:12 UTC\n")


def report(build, *args):
    return subprocess.run([sys.executable, SCRIPT, *args, str(build), "5"], capture_output=True, text=True,
                          check=True).stdout


class TestFailures(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.build = pathlib.Path(self.folder.name) / "linux"
        (self.build / "Testing" / "Temporary").mkdir(parents=True)
        (self.build / "Testing" / "Temporary" / "LastTest.log").write_text(LOG)

    def tearDown(self):
        self.folder.cleanup()

    def test_failed_runs_with_their_times_last_lines_and_gtest_failures(self):
        out = report(self.build)
        self.assertTrue(out.startswith("1 failed in linux: broken\n"), out)
        self.assertIn("--- broken: Test Failed. after 0.50 sec; the last 5 lines", out)
        self.assertIn("--- broken: Test Failed. after 300.01 sec; the last 1 lines", out)
        # The gtest case's failure line is far from the end of the first run's output and shown all the same.
        self.assertIn("  [  FAILED  ] Suite.Case (12 ms)\n", out)
        self.assertIn("  after 39\n", out)
        self.assertNotIn("after 34\n", out)
        self.assertNotIn("flaky", out)
        self.assertNotIn("steady", out)
        self.assertNotIn("version", out)

    def test_flaky_names_what_passed_only_when_run_again(self):
        out = report(self.build, "--flaky")
        self.assertEqual(out, "1 failed in linux and passed when run again: flaky\n"
                              "--- flaky: Test Failed. after 0.50 sec; the last 1 lines of its output\n"
                              "  port taken\n")

    def test_a_log_where_all_passed_or_none_at_all(self):
        log = self.build / "Testing" / "Temporary" / "LastTest.log"
        log.write_text(record(1, "steady", "fine\n", True))
        self.assertEqual(report(self.build, "--flaky"), "")
        self.assertIn("no failed test in", report(self.build))
        log.unlink()
        self.assertEqual(report(self.build, "--flaky"), "")
        self.assertIn("its build failed or its tests did not start", report(self.build))


if __name__ == "__main__":
    SCRIPT = sys.argv.pop(1)
    unittest.main()
