#!/usr/bin/env python3
"""vorrel-check's folders include only what their job may: prints each include that breaks it.

reading/ (RTF as a reader sees it) and result/ (the model and its wording) stand on their own;
diagnosis/ reads; repair/ may ask diagnosis, never the other way round; output/ reads only the
result. Exit code 1 when an include breaks the rule.
"""
import pathlib
import re
import sys

ALLOWED = {
    "result": {"result"},
    "reading": {"reading", "result"},
    "diagnosis": {"diagnosis", "reading", "result"},
    "repair": {"repair", "diagnosis", "reading", "result"},
    "output": {"output", "result"},
}
# What each job may include from the rest of the project: the result holds the kinds that
# vorrel's rules name (and words numbers with the toolkit); the output only the model and its
# wording; the other jobs ask vorrel's own code and rules.
OUTSIDE = {
    "result": ("report/rules/", "toolkit/"),
    "output": (),
}

root = pathlib.Path(__file__).resolve().parents[2]
check = root / "report" / "check"
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
broken = []
for job, allowed in ALLOWED.items():
    for source in sorted((check / job).glob("*")):
        for name in include.findall(source.read_text()):
            parts = name.split("/")
            if parts[:2] == ["report", "check"]:
                ok = len(parts) > 3 and parts[2] in allowed
            else:
                ok = job not in OUTSIDE or name.startswith(OUTSIDE[job])
            if not ok:
                broken.append(f"{source.relative_to(root)}: includes {name}")
for line in broken:
    print(line)
sys.exit(1 if broken else 0)
