#!/usr/bin/env python3
"""The README's table of UCI options, made from the engine's own option table (its "help" listing).

    python3 tools/readme_options.py --engine build/keldra --write   # rewrites the table in README.md
    python3 tools/readme_options.py --engine build/keldra --check   # fails when README.md differs

The table stands in README.md between BEGIN and END; everything else there is left alone.
"""

import argparse
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
README = os.path.join(ROOT, "README.md")
BEGIN = "<!-- UCI options: written by tools/readme_options.py from the engine's option table -->"
END = "<!-- end of the UCI options -->"
OPTIONS_HEADING = "Options ("
TIMEOUT = 30


def engine_options(engine):
    """(name, values, default, what it does) of each option, as the engine's "help" lists them."""
    out = subprocess.run([engine], input="uci\nhelp\nquit\n", capture_output=True, text=True,
                         timeout=TIMEOUT).stdout.splitlines()
    start = next(i for i, line in enumerate(out) if line.startswith(OPTIONS_HEADING)) + 1
    rows = []
    for line in out[start:]:
        if not line.startswith("  "):
            break
        rows.append([field.strip() for field in line.split("|")])
    return rows


def table(rows):
    """The Markdown table of the options."""
    lines = ["| option | values | default | what it does |", "|---|---|---|---|"]
    lines += [f"| `{name}` | {values} | {default} | {what} |" for name, values, default, what in rows]
    return "\n".join(lines)


def with_table(text, rows):
    """README text with the table between its markers replaced."""
    begin = text.index(BEGIN) + len(BEGIN)
    end = text.index(END)
    return text[:begin] + "\n" + table(rows) + "\n" + text[end:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--write", action="store_true")
    mode.add_argument("--check", action="store_true")
    args = parser.parse_args()
    with open(README, encoding="utf-8") as f:
        text = f.read()
    wanted = with_table(text, engine_options(args.engine))
    if args.write:
        with open(README, "w", encoding="utf-8") as f:
            f.write(wanted)
        return 0
    if wanted != text:
        print("README.md's table of UCI options differs from the engine's: "
              "python3 tools/readme_options.py --engine build/keldra --write")
        return 1
    print("README.md lists the engine's UCI options")
    return 0


if __name__ == "__main__":
    sys.exit(main())
