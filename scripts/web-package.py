#!/usr/bin/env python3
"""Puts the browser build's page together in OUT from the built program.

  scripts/web-package.py BUILD OUT

BUILD is the emcmake build folder (its page/ holds match3.js and match3.wasm,
and the level editor's worker program match3-editor.js and .wasm), OUT the
folder that is served (build/web). The editor's page and scripts
(app/web/editor) go beside the game's. The level package holds what the
game reads under levels/, made smaller for a phone's first download: sounds
as 4-bit IMA ADPCM at 22.05 kHz (SDL decodes it), the font cut to the glyphs
the game's texts use. The service worker gets the list of files and a
version made from their contents, so every new build replaces the cached one;
the editor's files it keeps once the editor is first opened.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SHELL = os.path.join(ROOT, "app", "web")
EDITOR = os.path.join(SHELL, "editor")
PROGRAMS = ("match3.js", "match3.wasm", "match3-editor.js", "match3-editor.wasm")
FILE_PACKAGER = "/usr/share/emscripten/tools/file_packager.py"
# What levels/ holds that the game never reads.
SKIP_SUFFIXES = (".md", ".schema.json")
SKIP_NAMES = ("LICENSE",)


def fail(message):
    sys.exit("web-package.py: " + message)


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        fail(" ".join(command[:2]) + " failed:\n" + result.stdout)


def game_text_characters():
    """Every character outside ASCII that a level file or the game's code
    could show, so the cut font still has it."""
    chars = set()
    for folder in ("levels", "game", "board", "pieces", "hud", "fx", "platform"):
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in files:
                if name.endswith((".json", ".cpp", ".h")):
                    with open(os.path.join(base, name), encoding="utf-8") as f:
                        chars.update(c for c in f.read() if ord(c) > 0x7E)
    return "".join(sorted(chars))


def stage_levels(stage):
    source = os.path.join(ROOT, "levels")
    if os.path.exists(stage):
        shutil.rmtree(stage)
    for base, _, files in os.walk(source):
        for name in sorted(files):
            if name.endswith(SKIP_SUFFIXES) or name in SKIP_NAMES:
                continue
            src = os.path.join(base, name)
            dst = os.path.join(stage, os.path.relpath(src, source))
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            # The page's sound runs at this rate too (index.html): the game
            # then plays its clips as they are, without resampling them.
            if name.endswith(".wav"):
                run(["sox", "-q", src, "-r", "22050", "-c", "1", "-e", "ima-adpcm", dst])
            elif name.endswith(".ttf"):
                text_file = dst + ".text"
                with open(text_file, "w", encoding="utf-8") as f:
                    f.write(game_text_characters())
                run(["pyftsubset", src, "--unicodes=U+0020-007E", "--text-file=" + text_file,
                     "--output-file=" + dst, "--no-hinting", "--layout-features=kern"])
                os.remove(text_file)
            else:
                shutil.copyfile(src, dst)


def main():
    args = sys.argv[1:]
    if any(a in ("-h", "--help") for a in args):
        print(__doc__.strip())
        return
    if len(args) != 2:
        fail("give the build folder and the output folder (see --help)")
    build, out = args
    program = os.path.join(build, "page")
    for name in PROGRAMS:
        if not os.path.isfile(os.path.join(program, name)):
            fail(f"{program}/{name} is missing: build the match3-web and match3-editor targets first")
    tmp = out + ".new"
    if os.path.exists(tmp):
        shutil.rmtree(tmp)
    os.makedirs(os.path.join(tmp, "icons"))

    stage = os.path.join(build, "package", "levels")
    stage_levels(stage)
    # The package loader comes in its own script, which the page runs first.
    run([sys.executable, FILE_PACKAGER, os.path.join(tmp, "match3.data"), "--preload",
         stage + "@/levels", "--js-output=" + os.path.join(tmp, "match3-data.js"), "--no-node"])
    with open(os.path.join(tmp, "match3-data.js"), encoding="utf-8") as f:
        loader = f.read()
    # The packager names the folder it ran in; the page needs only the file's own name.
    loader = loader.replace(os.path.join(tmp, "match3.data"), "match3.data")
    with open(os.path.join(tmp, "match3-data.js"), "w", encoding="utf-8") as f:
        f.write(loader)

    for name in PROGRAMS:
        shutil.copyfile(os.path.join(program, name), os.path.join(tmp, name))
    for name in ("index.html", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(SHELL, name), os.path.join(tmp, name))
    for name in sorted(os.listdir(EDITOR)):
        if name.endswith((".html", ".js", ".mjs", ".css")):
            shutil.copyfile(os.path.join(EDITOR, name), os.path.join(tmp, name))
    for name in sorted(os.listdir(os.path.join(SHELL, "icons"))):
        shutil.copyfile(os.path.join(SHELL, "icons", name), os.path.join(tmp, "icons", name))

    files = []
    digest = hashlib.sha256()
    for base, _, names in os.walk(tmp):
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(base, name), tmp).replace(os.sep, "/")
            files.append(rel)
    files.sort()
    for rel in files:
        digest.update(rel.encode() + b"\0")
        with open(os.path.join(tmp, rel), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(SHELL, "sw.js.in"), encoding="utf-8") as f:
        worker = f.read()
    # The editor's files wait until the editor is first opened: a player's
    # first visit downloads only the game.
    later = [f for f in files if f.startswith(("editor", "match3-editor"))]
    listed = ["./"] + [f for f in files if f != "index.html" and f not in later]
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace(
        "@FILES@", ", ".join(json.dumps(f) for f in listed)).replace(
        "@LATER@", ", ".join(json.dumps(f) for f in later))
    with open(os.path.join(tmp, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    files.append("sw.js")

    # Compressed twins for a server that sends them to browsers that take gzip.
    for rel in files:
        if re.search(r"\.(png)$", rel):
            continue
        with open(os.path.join(tmp, rel), "rb") as f, open(os.path.join(tmp, rel + ".gz"), "wb") as g:
            g.write(gzip.compress(f.read(), 9, mtime=0))

    if os.path.exists(out):
        shutil.rmtree(out)
    os.rename(tmp, out)
    total = sum(os.path.getsize(os.path.join(out, f)) for f in files)
    print(f"Page in {out}: {len(files)} files, {total / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
