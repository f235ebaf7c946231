"""What the Python test scripts share: a failed check, and a run of named cases that tells of each."""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run_cases(cases, failures=(Failure,)):
    """Runs each (name, case) in turn and prints "ok   NAME" or "FAIL NAME: why"; a case fails by
    raising one of failures, and may return a detail for its ok line. Returns how many failed.
    Example: run_cases([("empty", lambda: check(not [], "not empty"))]) prints "ok   empty", returns 0."""
    failed = 0
    for name, case in cases:
        try:
            detail = case()
            print(f"ok   {name}" + (f" ({detail})" if detail else ""))
        except failures as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
    return failed
