#!/usr/bin/env python3
"""Writes board-timing variants of the fixture levels for long bot runs.

    bench/level-variants.py OUT_DIR FIELD=VALUE [FIELD=VALUE...]

Copies levels/ to OUT_DIR/levels and sets each FIELD of every Board in the
fixture levels (levels/test/*.json) to VALUE, so that the copies keep their
includes and assets. Prints the paths of the variant levels, one a line:

    out=$(mktemp -d)
    for level in $(bench/level-variants.py "$out" fillMoveTime=1.5); do
      build/release/tools/sim/match3-sim bot "$level" --plays 1000 --think 0 --check --jobs 4
    done
"""
import json
import pathlib
import shutil
import sys


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    out = pathlib.Path(argv[1]) / "levels"
    settings = {}
    for arg in argv[2:]:
        field, sep, value = arg.partition("=")
        if not sep or not field:
            print(f"level-variants: expected FIELD=VALUE, found {arg!r}", file=sys.stderr)
            return 2
        settings[field] = json.loads(value)
    source = pathlib.Path(__file__).resolve().parent.parent / "levels"
    if out.exists():
        shutil.rmtree(out)
    shutil.copytree(source, out)
    for level in sorted((out / "test").glob("*.json")):
        scene = json.loads(level.read_text())
        boards = 0
        stack = list(scene.get("objects", []))
        while stack:
            obj = stack.pop()
            stack.extend(obj.get("children", []))
            for component in obj.get("components", []):
                if component.get("type") == "Board":
                    component.update(settings)
                    boards += 1
        if boards:
            level.write_text(json.dumps(scene, indent=2) + "\n")
            print(level)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
