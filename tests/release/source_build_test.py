#!/usr/bin/env python3
"""A source build as a distribution makes it, with the tests off: configured with plain cmake
-DBUILD_TESTING=OFF where neither Python nor GoogleTest can be found, built, and installed with
cmake --install; the installed tools run and the manual pages and licence are where they belong.
  source_build_test.py --cmake CMAKE --source DIR --work DIR"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check  # noqa: E402


def run(command):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    text = (result.stdout + result.stderr).decode("utf-8", "replace")
    check(result.returncode == 0, f"{' '.join(command)}: exit code {result.returncode}\n{text}")
    return text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    build, root = os.path.join(options.work, "build"), os.path.join(options.work, "root")
    missing = os.path.join(options.work, "missing")  # a folder that holds nothing
    os.makedirs(missing)
    try:
        run([options.cmake, "-S", options.source, "-B", build, "-DBUILD_TESTING=OFF",
             "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON", f"-DPython3_EXECUTABLE={missing}/python3",
             "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON", f"-DGTEST_SOURCE_DIR={missing}"])
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            found = [line for line in f if not line.startswith(("//", "#")) and "=" in line
                     and any(word in line.split("=", 1)[1].lower() for word in ("python", "gtest", "googletest"))
                     and missing not in line]
        check(not found, f"the configure looked for a test tool: {found}")
        run([options.cmake, "--build", build, "-j2"])
        check(not os.path.exists(os.path.join(build, "CTestTestfile.cmake")), "tests were configured")
        run([options.cmake, "--install", build, "--prefix", root])
        for program in ["vorrel-check", "vorrel"]:
            check(os.access(os.path.join(root, "bin", program), os.X_OK), f"bin/{program} is not installed")
        version = run([os.path.join(root, "bin", "vorrel-check"), "--version"])
        check(version.startswith("vorrel-check "), f"the installed vorrel-check printed {version!r}")
        for name in ["share/man/man1/vorrel.1.gz", "share/man/man1/vorrel-check.1.gz",
                     "share/doc/vorrel/copyright", "share/doc/vorrel/README"]:
            check(os.path.isfile(os.path.join(root, name)), f"{name} is not installed")
        print("ok   source build without the tests")
        return 0
    except Failure as failure:
        print(f"FAIL {failure}")
        return 1
    finally:
        shutil.rmtree(options.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
