#!/usr/bin/env python3
"""Serves the web build (build/web/) over HTTP, with the MIME type browsers need for WebAssembly.

    python3 web/serve.py [--dir build/web] [--host 127.0.0.1] [--port 8000]

--host 0.0.0.0 serves every address of this machine, so a phone or tablet on the same network
can open http://<this machine's address>:8000/.
"""
import argparse
import functools
import http.server
import socket
import subprocess
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html",
    }

    def end_headers(self):
        # A new build is seen at the next reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", default="build/web", help="folder to serve (default build/web)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every address)")
    parser.add_argument("--port", type=int, default=8000, help="port (default 8000)")
    parser.add_argument("--quiet", action="store_true", help="do not log each request")
    a = parser.parse_args()
    handler = functools.partial(Handler, directory=a.dir)
    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    except OSError as e:
        print(f"[web] Cannot listen on {a.host}:{a.port}: {e.strerror}", file=sys.stderr)
        return 1
    server.quiet = a.quiet
    shown = "127.0.0.1" if a.host in ("0.0.0.0", "") else a.host
    print(f"[web] Serving {a.dir} on http://{shown}:{server.server_address[1]}/", flush=True)
    if a.host in ("0.0.0.0", ""):
        addresses = []
        try:
            # The machine's own addresses, as its network set-up lists them (nothing is sent).
            out = subprocess.run(["hostname", "-I"], capture_output=True, text=True, timeout=5).stdout
            addresses = [x for x in out.split() if "." in x and not x.startswith("127.")]
        except (OSError, subprocess.SubprocessError):
            pass
        if not addresses:
            try:
                addresses = [x for x in socket.gethostbyname_ex(socket.gethostname())[2] if not x.startswith("127.")]
            except OSError:
                pass
        for address in addresses or ["<this machine's address>"]:
            print(f"[web] On another device of the same network: http://{address}:{a.port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
