#!/usr/bin/env python3
"""A source build as a distribution makes it, with the tests off: configured with plain cmake
-DBUILD_TESTING=OFF where neither Python nor GoogleTest can be found, built in a folder of its own,
and installed with cmake --install. The installed programs are, once stripped, the same bytes as
the build tree's own (no path of either folder gets into them), and the release's documents are
where they belong.
  source_build_test.py --cmake CMAKE --source DIR --work DIR --build-type TYPE --cxx-flags FLAGS
                       --strip STRIP --compare BUILD_TREE [--toolchain FILE]"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check  # noqa: E402

# Installed file -> the same file in the build tree, and the documents each install holds.
NATIVE = {"bin/vorrel": "vorrel", "bin/vorrel-check": "vorrel-check"}
NATIVE_DOCS = ["share/man/man1/vorrel.1.gz", "share/man/man1/vorrel-check.1.gz", "share/doc/vorrel/copyright",
               "share/doc/vorrel/changelog.gz", "share/doc/vorrel/README"]
WINDOWS = {"vorrel.exe": "vorrel.exe", "vorrel-check.exe": "vorrel-check.exe", "offset.dll": "offset.dll",
           "offset-demo.exe": "offset-demo.exe", "lib/liboffset.dll.a": "offset/liboffset.dll.a"}
WINDOWS_DOCS = ["README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "CHANGELOG.md", "include/offset.h"]


def run(command, env=None):
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, env=env)
    text = (result.stdout + result.stderr).decode("utf-8", "replace")
    check(result.returncode == 0, f"{' '.join(command)}: exit code {result.returncode}\n{text}")
    return text


def stripped(strip, path, work):
    copy = os.path.join(work, "stripped")
    # Stripping dates a Windows file by the clock unless SOURCE_DATE_EPOCH gives a date: the two
    # files compared would differ whenever their strips fell in different seconds.
    run([strip, "-o", copy, path], env={**os.environ, "SOURCE_DATE_EPOCH": "0"})
    with open(copy, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--build-type", required=True, help="the build tree's, so that the two can be compared")
    parser.add_argument("--cxx-flags", required=True, help="the build tree's (its warnings change the debug data)")
    parser.add_argument("--strip", required=True)
    parser.add_argument("--compare", required=True, help="the build tree whose programs the source build must match")
    parser.add_argument("--toolchain", help="the build tree's toolchain file, for a cross build")
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    build, root = os.path.join(options.work, "build"), os.path.join(options.work, "root")
    missing = os.path.join(options.work, "missing")  # a folder that holds nothing
    os.makedirs(missing)
    installed, docs = (WINDOWS, WINDOWS_DOCS) if options.toolchain else (NATIVE, NATIVE_DOCS)
    try:
        configure = [options.cmake, "-S", options.source, "-B", build, "-DBUILD_TESTING=OFF",
                     f"-DCMAKE_BUILD_TYPE={options.build_type}", f"-DCMAKE_CXX_FLAGS={options.cxx_flags}",
                     "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON",
                     f"-DPython3_EXECUTABLE={missing}/python3", "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
                     f"-DGTEST_SOURCE_DIR={missing}"]
        if options.toolchain:
            configure.append(f"-DCMAKE_TOOLCHAIN_FILE={options.toolchain}")
        run(configure)
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            found = [line for line in f if not line.startswith(("//", "#")) and "=" in line
                     and any(word in line.split("=", 1)[1].lower() for word in ("python", "gtest", "googletest"))
                     and missing not in line]
        check(not found, f"the configure looked for a test tool: {found}")
        run([options.cmake, "--build", build, "-j2"])
        check(not os.path.exists(os.path.join(build, "CTestTestfile.cmake")), "tests were configured")
        run([options.cmake, "--install", build, "--prefix", root])
        for name in docs:
            check(os.path.isfile(os.path.join(root, name)), f"{name} is not installed")
        for name, in_tree in installed.items():
            path = os.path.join(root, name)
            check(os.path.isfile(path), f"{name} is not installed")
            ours = stripped(options.strip, path, options.work)
            theirs = stripped(options.strip, os.path.join(options.compare, in_tree), options.work)
            first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
            check(ours == theirs, f"{name} built in another folder differs from the build tree's {in_tree}: "
                                  f"{len(ours)} and {len(theirs)} bytes stripped, the first difference at {first}")
        print(f"ok   source build without the tests, {len(installed)} files as the build tree's")
        return 0
    except Failure as failure:
        print(f"FAIL {failure}")
        return 1
    finally:
        shutil.rmtree(options.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
