#!/usr/bin/env python3
"""A small web service for tests, bound to 127.0.0.1 on a port the system chooses.

Prints the port on its first line of output, then serves until it is killed, its parent
process ends, or --max-life seconds pass. The first path segment of a request names a route
in the routes file (JSON, read again for every request, so a test may change answers while
the service runs):

    {"name": {"status": 200, "body": "text", "content_type": "application/json"}}

The route "echo" answers {"errcode": 0, "result": <the request described as a JSON object>}. Every request is appended to the log file as one JSON line
(method, path, headers, body). With --cert and --key the service speaks HTTPS.
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--routes", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--max-life", type=float, default=120.0)
    return p.parse_args()


ARGS = parse_args()
LOG_LOCK = threading.Lock()


def load_routes():
    try:
        with open(ARGS.routes, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    timeout = 30

    def log_message(self, fmt, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length > 0 else ""
        record = {"method": self.command, "path": self.path,
                  "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}
        with LOG_LOCK, open(ARGS.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")

        name = self.path.lstrip("/").split("/", 1)[0].split("?", 1)[0]
        if name == "echo":
            self.answer(200, json.dumps({"errcode": 0, "result": record}), "application/json")
            return
        route = load_routes().get(name)
        if route is None:
            self.answer(404, "no such route", "text/plain")
            return
        self.answer(int(route.get("status", 200)), route.get("body", ""),
                    route.get("content_type", "application/json"))

    def answer(self, status, text, content_type):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_POST = handle_any
    do_GET = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    tls = None

    def finish_request(self, request, client_address):
        # The handshake happens on the connection's own thread, so a client that refuses
        # the certificate or never speaks cannot stall the service.
        if self.tls is not None:
            try:
                request.settimeout(30)
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


def watch_parent_and_life(parent):
    deadline = time.monotonic() + ARGS.max_life
    while time.monotonic() < deadline and os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if ARGS.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(ARGS.cert, ARGS.key)
        server.tls = ctx
    threading.Thread(target=watch_parent_and_life, args=(os.getppid(),), daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
