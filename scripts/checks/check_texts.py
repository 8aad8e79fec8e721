#!/usr/bin/env python3
"""Chinese text of app/ and host/ lives only in the .inc text tables.

Prints `path:line: Chinese text outside a .inc table` for every line of any other file that holds
a CJK ideograph, CJK punctuation or a full-width form, and exits 1 if there is any.
"""
import re
import sys
from pathlib import Path

CHINESE = re.compile("[\u3400-\u9fff\u3000-\u303f\uff00-\uffef]")


def main():
    default = Path(__file__).resolve().parents[2]
    root = Path(sys.argv[1] if len(sys.argv) > 1 else default).resolve()
    found = False
    for top in ("app", "host"):
        for file in sorted((root / top).rglob("*")):
            if file.suffix == ".inc" or not file.is_file():
                continue
            text = file.read_text(encoding="utf-8", errors="replace")
            path = file.relative_to(root).as_posix()
            for number, line in enumerate(text.splitlines(), 1):
                if CHINESE.search(line):
                    print(f"{path}:{number}: Chinese text outside a .inc table")
                    found = True
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
