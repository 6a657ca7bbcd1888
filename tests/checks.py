"""The report of a test script made of named groups of checks, each filling a list of failures."""


def run_checks(checks, caught=()):
    """Runs each (name, check) with a fresh list of failures (an exception of a kind in `caught`
    counts as one), prints "ok" or "FAIL" and the failures of each; 1 when any failed, else 0."""
    failed = 0
    for name, check in checks:
        failures = []
        try:
            check(failures)
        except caught as fault:
            failures.append(str(fault))
        print(("FAIL " if failures else "ok   ") + name, flush=True)
        for f in failures:
            print("    " + f)
        failed += bool(failures)
    return 1 if failed else 0
