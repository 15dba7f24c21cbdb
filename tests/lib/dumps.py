"""What the dump tests' checks share: the dumps of a run, an object's components, and checks
that are counted and reported together, so that one run shows every fault it has."""
import json
import sys


def load(path):
    """The dumps of a run, one JSON object a line, in order."""
    return [json.loads(line) for line in open(path)]


def objects(dump):
    """A dump's objects by path."""
    return {o["path"]: o for o in dump["objects"]}


def fields(obj, kind):
    """The fields of an object's first component of type `kind`, or None."""
    for c in obj["components"]:
        if c["type"] == kind:
            return c["fields"]
    return None


def enabled(obj, kind):
    """Whether the object has an enabled component of type `kind`."""
    return any(c["type"] == kind and c["enabled"] for c in obj["components"])


class Checks:
    """check(ok, what) records a failure without stopping; finish() reports and exits."""

    def __init__(self):
        self.count = 0
        self.failures = []

    def __call__(self, ok, what):
        self.count += 1
        if not ok:
            self.failures.append(what)

    def finish(self):
        for f in self.failures:
            print("FAIL:", f)
        print("%d passed, %d failed" % (self.count - len(self.failures), len(self.failures)))
        sys.exit(1 if self.failures else 0)
