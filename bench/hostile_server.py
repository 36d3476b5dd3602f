#!/usr/bin/env python3
"""A loopback server that answers the game's online services the way a hostile or broken server
could, to measure what each answer costs the game (its memory and its longest frame).

    bench/hostile_server.py SCENARIO [--port N]

prints "port N" once it listens on 127.0.0.1 (a free port unless --port is given), logs every
request on stderr ("GET /messages"), and serves until killed. Point the game at it with
--remote-config-url http://127.0.0.1:N/config --database-url http://127.0.0.1:N/db
--messages-url http://127.0.0.1:N/messages --ads-url http://127.0.0.1:N/ads.

Scenarios:
  note        an update note of 1,000,000 characters in the remote settings
  note60k     the same, 60 KB
  headline    an ad creative whose headline is 60,000 characters
  names       two promoted games with 300 KB names
  icons       200 promoted games, each with a 700 x 700 icon of noise
  many        7,500 promoted games with small icons
  headers     an answer with 20,000,000 header lines (about 180 MB of head)
  drip        an answer's head dripped at one byte a second
  push500     the push stream answers 500 with an HTML page of "data:" lines
  pushlog     one push message whose title and body hold terminal controls and a forged line
  links       a promoted game whose icon link is plain http to 0.0.0.0 (reaches this machine)
"""
import http.server
import json
import os
import socketserver
import struct
import sys
import time
import zlib

SCENARIO = sys.argv[1] if len(sys.argv) > 1 else "note"
PORT = int(sys.argv[sys.argv.index("--port") + 1]) if "--port" in sys.argv else 0


def words(n):
    return ("word " * (n // 5 + 1))[:n]


def png(width, height, noise):
    rows = b"".join(b"\x00" + (os.urandom(width * 3) if noise else b"\x80" * (width * 3)) for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def games(count, name_bytes, icon):
    return {"adVersion": 1, "zorvikgames": [
        {"game_icon_url": icon(i), "game_name": (words(name_bytes) if name_bytes else "Game %d" % i),
         "game_playstore_url": "https://store.example/%d" % i} for i in range(count)]}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass  # each request is logged as it comes, in do_GET

    def answer(self, status, body, kind="application/json"):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        sys.stderr.write("GET %s\n" % self.path.split("?")[0])
        sys.stderr.flush()
        base = "http://127.0.0.1:%d" % self.server.server_address[1]
        path = self.path.split("?")[0]
        config = {"zorvikgames_status": 0, "ads_status": 0}
        if path == "/config" and SCENARIO == "headers":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n")
            line = b"X-A: 1\r\n" * 10000
            try:
                for _ in range(2000):
                    self.wfile.write(line)
                self.wfile.write(b"Content-Length: 2\r\n\r\n{}")
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            return
        if path == "/config" and SCENARIO == "drip":
            head = b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + b"X-Slow: 1\r\n" * 100
            try:
                for b in head:
                    self.wfile.write(bytes([b]))
                    self.wfile.flush()
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
            return
        if path == "/config":
            if SCENARIO in ("note", "note60k"):
                config.update({"android_version": "9", "android_note": words(1000000 if SCENARIO == "note" else 60000)})
            if SCENARIO == "headline":
                config.update({"ads_status": 1, "android_admob_banner": "unit/banner",
                               "android_admob_interstitial": "unit/inter",
                               "android_admob_app": "app\x1b]0;PWNED\x07\x1b[2J"})
            if SCENARIO in ("names", "icons", "many", "links"):
                config.update({"zorvikgames_status": 1, "zorvikgames_version": 1})
            return self.answer(200, json.dumps(config))
        if path == "/db/.json":
            if SCENARIO == "names":
                return self.answer(200, json.dumps(games(2, 300000, lambda i: base + "/icon/%d.png" % i)))
            if SCENARIO == "icons":
                return self.answer(200, json.dumps(games(200, 0, lambda i: base + "/icon/%d.png" % i)))
            if SCENARIO == "many":
                return self.answer(200, json.dumps(games(7500, 0, lambda i: base + "/small/%d.png" % i)))
            if SCENARIO == "links":
                port = self.server.server_address[1]
                return self.answer(200, json.dumps(games(1, 0, lambda i: "http://0.0.0.0:%d/icon/0.png" % port)))
            return self.answer(200, "null")
        if path.startswith("/icon/"):
            return self.answer(200, png(700, 700, True), "image/png")
        if path.startswith("/small/"):
            return self.answer(200, SMALL, "image/png")
        if path.startswith("/ads/"):
            return self.answer(200, json.dumps({"headline": words(60000), "body": "Play now",
                                                "link": "https://example.com/ad"}))
        if path == "/messages" and SCENARIO == "push500":
            return self.answer(500, "<html>\ndata: {\"title\":\"from a 500 page\"}\n\n</html>\n", "text/html")
        if path == "/messages" and SCENARIO == "pushlog":
            event = json.dumps({"title": "\x1b]0;PWNED\x07\x1b[2J", "body": "x\nGAME OVER"})
            body = ("data: %s\n\n" % event).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/event-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            time.sleep(30)
            return
        if path == "/messages":
            time.sleep(30)
            return self.answer(204, "")
        return self.answer(404, "{}")


SMALL = png(8, 8, False)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that gave up on an answer is what some scenarios are about


if __name__ == "__main__":
    server = Server(("127.0.0.1", PORT), Handler)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()
