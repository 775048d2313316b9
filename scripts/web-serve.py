#!/usr/bin/env python3
"""Serves the browser build on this machine.

  scripts/web-serve.py FOLDER [--port N] [--host ADDRESS]

Listens on 127.0.0.1:8000 unless told otherwise. A file with a gzip twin
(name.gz) goes out compressed to a browser that accepts gzip. Every answer
asks the browser to check back before reusing what it has, so a new build is
seen at once; the service worker keeps the copy for offline play.
"""
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".html": "text/html; charset=utf-8", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        zipped = path + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(zipped) and os.path.isfile(path):
            ext = os.path.splitext(path)[1]
            # A browser that has the file already asks whether it is still
            # the same; the answer is a few bytes instead of the file again.
            st = os.stat(zipped)
            tag = f'"{st.st_mtime_ns:x}-{st.st_size:x}-gz"'
            if self.headers.get("If-None-Match") == tag:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.end_headers()
                return None
            f = open(zipped, "rb")
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, self.guess_type(path)))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("ETag", tag)
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.end_headers()
            return f
        return super().send_head()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], super().guess_type(path))

    def log_message(self, format, *args):
        if os.environ.get("MATCH3_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    args = sys.argv[1:]
    if any(a in ("-h", "--help") for a in args):
        print(__doc__.strip())
        return
    port, host, folder = 8000, "127.0.0.1", None
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("--port", "--host") and i + 1 < len(args):
            if a == "--port":
                if not args[i + 1].isdigit() or not 0 <= int(args[i + 1]) <= 65535:
                    sys.exit(f"web-serve.py: --port needs a number from 0 (any free one) to 65535, found \"{args[i + 1]}\"")
                port = int(args[i + 1])
            else:
                host = args[i + 1]
            i += 2
        elif folder is None and not a.startswith("-"):
            folder = a
            i += 1
        else:
            sys.exit(f"web-serve.py: unknown argument \"{a}\" (try --help)")
    if folder is None or not os.path.isfile(os.path.join(folder, "index.html")):
        sys.exit(f"web-serve.py: {folder or 'give a folder'}: no built page there (run scripts/web.sh)")
    handler = lambda *a, **kw: Handler(*a, directory=folder, **kw)
    try:
        server = http.server.ThreadingHTTPServer((host, port), handler)
    except OSError as e:
        sys.exit(f"web-serve.py: cannot listen on {host}:{port}: {e.strerror}")
    print(f"Serving {folder} at http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
