#!/usr/bin/env python3
"""Prints deb-src lines for the Debian archive this machine installs from.

Reads the machine's own apt configuration (sources.list and sources.list.d,
one-line and deb822 forms) and keeps the enabled `deb` entries whose suites
belong to this release, so a private apt can fetch source packages from the
same archive without the machine's configuration changing.
"""
import glob
import os
import sys


def release_codename():
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("VERSION_CODENAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return ""


def one_line_entries(path):
    with open(path) as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] != "deb":
                continue
            words = words[1:]
            options = {}
            if words and words[0].startswith("["):
                opts = []
                while words:
                    w = words.pop(0)
                    opts.append(w)
                    if w.endswith("]"):
                        break
                for o in " ".join(opts).strip("[]").split():
                    if "=" in o:
                        k, v = o.split("=", 1)
                        options[k.lower()] = v
            if len(words) < 2:
                continue
            yield {"uris": [words[0]], "suites": [words[1]], "components": words[2:],
                   "signed-by": options.get("signed-by", "")}


def deb822_entries(path):
    with open(path) as f:
        text = f.read()
    for block in text.split("\n\n"):
        fields = {}
        key = None
        for raw in block.splitlines():
            if raw.startswith("#"):
                continue
            if raw[:1] in (" ", "\t") and key:
                fields[key] += " " + raw.strip()
                continue
            if ":" not in raw:
                continue
            key, value = raw.split(":", 1)
            key = key.strip().lower()
            fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split():
            continue
        if fields.get("enabled", "yes").lower() == "no":
            continue
        yield {"uris": fields.get("uris", "").split(), "suites": fields.get("suites", "").split(),
               "components": fields.get("components", "").split(),
               "signed-by": fields.get("signed-by", "")}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/etc/apt"
    codename = release_codename()
    entries = []
    main_list = os.path.join(root, "sources.list")
    if os.path.exists(main_list):
        entries += one_line_entries(main_list)
    for path in sorted(glob.glob(os.path.join(root, "sources.list.d", "*.list"))):
        entries += one_line_entries(path)
    for path in sorted(glob.glob(os.path.join(root, "sources.list.d", "*.sources"))):
        entries += deb822_entries(path)
    printed = 0
    for e in entries:
        for uri in e["uris"]:
            for suite in e["suites"]:
                if codename and not suite.startswith(codename):
                    continue
                opts = f"[signed-by={e['signed-by']}] " if e["signed-by"] and "\n" not in e["signed-by"] else ""
                print(f"deb-src {opts}{uri} {suite} {' '.join(e['components'])}")
                printed += 1
    if not printed:
        sys.exit(f"{root}: no enabled deb entry for release '{codename}' to take source packages from")


if __name__ == "__main__":
    main()
