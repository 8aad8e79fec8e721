#!/usr/bin/env python3
"""Runs one source-tree check over a fixture tree and compares what it prints with a file.

usage: run_check.py EXPECTED COMMAND...
An empty EXPECTED means the check must pass; otherwise it must fail and print exactly those lines.
"""
import difflib
import subprocess
import sys
from pathlib import Path


def main():
    expected = Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
    run = subprocess.run(sys.argv[2:], capture_output=True, text=True)
    printed = run.stdout.splitlines()
    failures = []
    if (run.returncode == 0) != (not expected):
        failures.append(f"exit status {run.returncode}, expected "
                        + ("0" if not expected else "non-zero"))
    if printed != expected:
        failures.append("output differs:\n" + "\n".join(
            difflib.unified_diff(expected, printed, "expected", "printed", lineterm="")))
    for failure in failures:
        print(failure)
    if failures and run.stderr:
        print("stderr:\n" + run.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
