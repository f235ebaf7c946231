#!/usr/bin/env python3
"""vorrel-check given a word processor's document: how it starts the converter and what it says.

A stand-in soffice (this script, run as a program) takes LibreOffice's place, so that each way a
conversion can end is replayed: no converter, output that is or is not RTF, a converter that runs
past the time limit with a child of its own, a run interrupted meanwhile, two documents of one name
converted at once. With --wine, vorrel-check.exe finds a stand-in soffice.exe (--stand-in-exe)
under %ProgramW6432% or %ProgramFiles%. Real conversions are in tests/writers.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import Failure, check, run_cases  # noqa: E402

RTF = b"{\\rtf1\\ansi Dear #NAME#,\\par}"
# What the stand-in converts: not RTF itself, and the RTF it makes after this prefix.
DOCUMENT = b"DOC:"


def stand_in():
    """As soffice: records its arguments in $STAND_IN_LOG, then does what $STAND_IN_MODE says."""
    arguments = sys.argv[1:]
    with open(os.environ["STAND_IN_LOG"], "w") as log:
        json.dump({"arguments": arguments, "pid": os.getpid()}, log)
    mode = os.environ.get("STAND_IN_MODE", "copy")
    outdir, source = arguments[arguments.index("--outdir") + 1], arguments[-1]
    if mode == "hang":
        child = subprocess.Popen(["/bin/sleep", "600"])
        with open(os.environ["STAND_IN_LOG"] + ".child", "w") as log:
            log.write(str(child.pid))
        time.sleep(600)
    os.makedirs(outdir, exist_ok=True)
    if mode == "slow":
        time.sleep(0.5)
    stem = os.path.splitext(os.path.basename(source))[0]
    if mode != "none":
        with open(source, "rb") as f, open(os.path.join(outdir, stem + ".rtf"), "wb") as out:
            out.write(f.read()[len(DOCUMENT):] if mode in ("copy", "slow") else b"plain text, not RTF")


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    with open("/proc/%d/stat" % pid) as f:  # a zombie is as good as gone
        return f.read().split(")")[-1].split()[0] != "Z"


class Native:
    def __init__(self, options):
        self.checker = os.path.abspath(options.checker)
        self.work = os.path.abspath(options.work)
        self.bin = os.path.join(self.work, "bin")
        self.empty_bin = os.path.join(self.work, "empty-bin")
        self.tmp = os.path.join(self.work, "tmp")
        for folder in (self.bin, self.empty_bin, self.tmp):
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(self.bin, "soffice"), "w") as f:
            f.write("#!%s\nimport sys\nsys.dont_write_bytecode = True\nsys.path.insert(0, %r)\nimport convert_test\nconvert_test.stand_in()\n"
                    % (sys.executable, os.path.dirname(os.path.abspath(__file__))))
        os.chmod(os.path.join(self.bin, "soffice"), 0o755)
        self.log = os.path.join(self.work, "stand-in.json")

    def env(self, mode="copy", converter=True, **extra):
        return dict(os.environ, **dict(dict(PATH=self.bin if converter else self.empty_bin, TMPDIR=self.tmp,
                                            STAND_IN_MODE=mode, STAND_IN_LOG=self.log), **extra))

    def start(self, arguments, env, cwd=None):
        return subprocess.Popen([self.checker] + arguments, cwd=cwd or self.work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def run(self, arguments, env, cwd=None):
        process = self.start(arguments, env, cwd)
        out = process.communicate(timeout=60)[0].decode("latin-1")
        return process.returncode, out

    def document(self, name, content=DOCUMENT + RTF):
        path = os.path.join(self.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def recorded(self):
        with open(self.log) as f:
            return json.load(f)

    def left_over(self):
        return os.listdir(self.tmp)

    def cases(self):
        def not_converted(name, content):
            """RTF by its content whatever its name, and a file that is no document by its name,
            are checked as they are, with no converter at hand."""
            def case():
                self.document(name, content)
                got, out = self.run([name], self.env(converter=False))
                check(got != 2 and "Converted" not in out and "cannot convert" not in out, "%d: %s" % (got, out))
            return case

        def no_converter():
            self.document("letter.odt", b"PK\x03\x04 zip")
            code, out = self.run(["letter.odt"], self.env(converter=False))
            check(code == 2 and "apt-get install libreoffice-writer" in out and "save the document as RTF" in out, out)

        def converted():
            self.document("-letter.odt")
            code, out = self.run(["--fix", "./-letter.odt", "fixed.rtf"], self.env())
            check(code == 0 and out.startswith('Converted "./-letter.odt" to RTF with LibreOffice in '), out)
            arguments = self.recorded()["arguments"]
            source, outdir = arguments[-1], arguments[arguments.index("--outdir") + 1]
            check(source.startswith("/") and source.endswith("/-letter.odt"), "source %s" % source)
            profile = [a for a in arguments if a.startswith("-env:UserInstallation=file://")]
            check(profile and os.path.dirname(profile[0][len("-env:UserInstallation=file://"):]) ==
                  os.path.dirname(outdir) and outdir.startswith(self.tmp + "/"), "folders in %s" % arguments)
            check(not self.left_over(), "left in the temporary folder: %s" % self.left_over())
            with open(os.path.join(self.work, "fixed.rtf"), "rb") as f:
                check(f.read() == RTF, "the fixed template is not the converted one")

        def kept():
            """The fixed template never takes the document's place, however FIXED is spelled."""
            document = self.document("keep.odt")
            code, out = self.run(["--fix", "keep.odt", "./keep.odt"], self.env())
            check(code == 2 and "would take the place of the document" in out, out)
            with open(document, "rb") as f:
                check(f.read() == DOCUMENT + RTF, "the document was replaced")

        def refused(mode, says):
            def case():
                self.document("letter.docx")
                code, out = self.run(["letter.docx"], self.env(mode))
                check(code == 2 and says in out, "%d: %s" % (code, out))
                check(not self.left_over(), "left in the temporary folder: %s" % self.left_over())
            return case

        def hanging(interrupt):
            """Past the time limit, or on SIGTERM, the converter and its child end and the folder goes."""
            def case():
                self.document("letter.doc")
                for leftover in (self.log, self.log + ".child"):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                process = self.start(["letter.doc"], self.env("hang", VORREL_CONVERT_SECONDS="2"))
                deadline = time.time() + 20
                while not os.path.exists(self.log + ".child") and time.time() < deadline:
                    time.sleep(0.05)
                with open(self.log + ".child") as f:
                    child = int(f.read())
                if interrupt:
                    process.send_signal(signal.SIGTERM)
                out = process.communicate(timeout=30)[0].decode("latin-1")
                if interrupt:
                    check(process.returncode == -signal.SIGTERM, "ended with %d: %s" % (process.returncode, out))
                else:
                    check(process.returncode == 2 and "did not finish within 2 seconds" in out, out)
                # The group was sent its end before the checker exited; a loaded machine may take
                # a moment to carry it out.
                gone_by = time.time() + 10
                while (alive(self.recorded()["pid"]) or alive(child)) and time.time() < gone_by:
                    time.sleep(0.05)
                check(not alive(self.recorded()["pid"]) and not alive(child), "the converter's group lives on")
                check(not self.left_over(), "left in the temporary folder: %s" % self.left_over())
            return case

        def same_names():
            """Two documents of one name converted at once each get their own RTF."""
            a = self.document("a/letter.odt", DOCUMENT + RTF.replace(b"Dear", b"A"))
            b = self.document("b/letter.odt", DOCUMENT + RTF.replace(b"Dear", b"B"))
            runs = [self.start(["--fix", path, path[:-4] + "-fixed.rtf"],
                               self.env("slow", STAND_IN_LOG=path + ".json")) for path in (a, b)]
            for run in runs:
                run.communicate(timeout=60)
            for path in (a, b):
                with open(path, "rb") as source, open(path[:-4] + "-fixed.rtf", "rb") as fixed:
                    check(DOCUMENT + fixed.read() == source.read(), "%s came out as another's" % path)

        return [
            ("RTF content under a document's name", not_converted("rtf-inside.odt", RTF)),
            ("a data file's name is not converted", not_converted("data.txt", b"NAME:Ann\r\n")),
            ("no converter: exit 2, what to install", no_converter),
            ("converted with full names in a private folder", converted),
            ("the document is never FIXED", kept),
            ("output that is not RTF", refused("text", "LibreOffice made no RTF of it")),
            ("no output", refused("none", "LibreOffice made no RTF of it")),
            ("past the time limit", hanging(False)),
            ("interrupted by SIGTERM", hanging(True)),
            ("two documents of one name at once", same_names),
        ]


def wine_cases(options):
    """vorrel-check.exe finds soffice.exe under the install folders that the environment names; a
    batch file sets them, since Wine sets its own over those of the Unix environment."""
    work = os.path.abspath(options.work)
    wine = os.path.abspath(options.wine)
    checker = "Z:" + os.path.abspath(options.checker).replace("/", "\\")
    installed = os.path.join(work, "installed")
    program = os.path.join(installed, "LibreOffice", "program")
    os.makedirs(program)
    shutil.copy(options.stand_in_exe, os.path.join(program, "soffice.exe"))
    for name, content in (("letter.odt", DOCUMENT + RTF), ("hangs.odt", b"HANG")):
        with open(os.path.join(work, name), "wb") as f:
            f.write(content)

    own_temp = os.path.join(work, "temp")
    os.makedirs(own_temp)
    temp = "Z:" + own_temp.replace("/", "\\")

    def run(variables, document):
        """The checker's output and exit code, then whether a private folder is left in %TEMP%."""
        # A 32-bit program's %ProgramFiles% is made from %ProgramFiles(x86)% when it starts; a
        # 64-bit one's is %ProgramFiles% itself.
        lines = ["@echo off", "set ProgramW6432=Z:\\none", "set ProgramFiles(x86)=Z:\\none", "set ProgramFiles=Z:\\none",
                 # A %TEMP% of its own: other tests in the same prefix make and remove their folders too.
                 "set TEMP=" + temp, "set TMP=" + temp]
        folder = "Z:" + installed.replace("/", "\\")
        lines += ["set PATH=%PATH%;" + folder + "\\LibreOffice\\program" if name == "PATH" else "set %s=%s" % (name, folder)
                  for name in variables]
        lines += ["set VORREL_CONVERT_SECONDS=2", '"%s" %s' % (checker, document), "echo exit %errorlevel%",
                  'if exist "%TEMP%\\vorrel-*" echo left over']
        with open(os.path.join(work, "run.bat"), "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        return subprocess.run([wine, "cmd.exe", "/c", "run.bat"], cwd=work, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120).stdout.decode("latin-1")

    def case(variables, document, says, code):
        def checked():
            out = run(variables, document)
            check(says in out and "exit %d" % code in out and "left over" not in out, out)
        return checked

    def interrupted():
        """Ctrl+C (which Wine makes of SIGINT) ends the converter's job and removes the folder."""
        marker = os.path.join(work, "hangs.odt.outdir")
        if os.path.exists(marker):
            os.remove(marker)
        env = dict(os.environ, WINEPATH="Z:" + program.replace("/", "\\"), VORREL_CONVERT_SECONDS="100")
        run = subprocess.Popen([wine, checker, "hangs.odt"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while not os.path.exists(marker) and time.time() < deadline:
            time.sleep(0.1)
        check(os.path.exists(marker), "the stand-in never started")
        with open(marker) as f:
            outdir = f.read()
        time.sleep(0.5)
        run.send_signal(signal.SIGINT)
        check(run.wait(timeout=60) == 0xC000013A & 0xFF, "exit code %d" % run.returncode)
        # C: is drive_c of the project's prefix, which wine-run keeps in build/wine (wine-run64 in
        # build/wine64).
        own = "wine64" if os.path.basename(wine).endswith("64") else "wine"
        prefix = os.environ.get("WINEPREFIX") or os.path.join(os.path.dirname(wine), "..", "build", own)
        folder = os.path.join(prefix, "drive_c", *outdir[3:].split("\\")[:-1])
        check(outdir.startswith("C:\\") and os.path.isdir(os.path.dirname(folder)), "no such folder: " + outdir)
        check(not os.path.exists(folder), "left over: " + folder)

    return [("not found: exit 2", case([], "letter.odt", "Program Files", 2)),
            ("found on the PATH", case(["PATH"], "letter.odt", "#NAME#", 0)),
            ("found under %ProgramW6432%", case(["ProgramW6432"], "letter.odt", "#NAME#", 0)),
            # The x86 folder: a 32-bit program's %ProgramFiles%, a 64-bit one's %ProgramFiles(x86)%.
            ("found under the x86 program folder", case(["ProgramFiles(x86)"], "letter.odt", "#NAME#", 0)),
            ("past the time limit", case(["ProgramFiles(x86)"], "hangs.odt", "did not finish within 2 seconds", 2)),
            ("the document is never FIXED", case(["PATH"], "--fix letter.odt .\\LETTER.ODT", "take the place", 2)),
            ("Ctrl+C", interrupted)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--stand-in-exe")
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    cases = wine_cases(options) if options.wine else Native(options).cases()
    return 1 if run_cases(cases, (Failure, subprocess.TimeoutExpired, OSError)) else 0


if __name__ == "__main__":
    sys.exit(main())
