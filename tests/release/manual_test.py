#!/usr/bin/env python3
"""The manual pages as man shows them: each renders with groff's and man's warnings on and says
nothing on stderr, names the program in its NAME section, and vorrel-check's page describes
every option that vorrel-check --help lists, while the help names the manual.
  manual_test.py --man DIR --vorrel-check PROGRAM"""

import argparse
import gzip
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, run_cases  # noqa: E402

PAGES = ["vorrel.1", "vorrel-check.1"]


def rendered(command, page=None):
    """The page's text; any warning on stderr fails the check."""
    result = subprocess.run(command, input=page, capture_output=True,
                            env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
    check(result.returncode == 0 and result.stderr == b"",
          f"{' '.join(command)}: exit code {result.returncode}\n{result.stderr.decode('utf-8', 'replace')}")
    return result.stdout.decode("utf-8")


def check_page(path):
    """The page at path, plain or compressed as installed."""
    with open(path, "rb") as f:
        page = f.read()
    rendered(["groff", "-man", "-ww", "-z"], gzip.decompress(page) if path.endswith(".gz") else page)
    text = rendered(["man", "--warnings", "-E", "UTF-8", "-l", path])
    program = os.path.basename(path).removesuffix(".gz").removesuffix(".1")
    check(re.search(rf"^NAME\n\s+{re.escape(program)} - \S", text, re.MULTILINE),
          f"{path}: no NAME line for {program}")
    return text


def check_options(page, checker):
    """Every option of the help is in the page (the text man shows, where roff's \\- is a plain -)."""
    help_text = subprocess.run([checker, "--help"], capture_output=True, check=True).stdout.decode("utf-8")
    options = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", help_text))
    check({"--fix", "--json", "--help", "--version"} <= options, f"the help lists {sorted(options)}")
    text = check_page(page)
    missing = [option for option in sorted(options) if not re.search(rf"(?<![\w-]){re.escape(option)}\b", text)]
    check(not missing, f"{page} does not describe {missing}")
    check("man vorrel-check" in help_text, "vorrel-check --help does not name its manual")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--man", required=True, help="the folder of the manual pages")
    parser.add_argument("--vorrel-check", required=True)
    options = parser.parse_args()
    pages = [os.path.join(options.man, page) for page in PAGES]
    cases = [(os.path.basename(page), lambda page=page: check_page(page) and None) for page in pages]
    cases.append(("vorrel-check options", lambda: check_options(pages[1], options.vorrel_check)))
    return 1 if run_cases(cases) else 0


if __name__ == "__main__":
    sys.exit(main())
