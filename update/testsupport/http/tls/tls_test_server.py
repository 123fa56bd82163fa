#!/usr/bin/env python3
"""The loopback TLS server of the tests: one port per certificate that
make_test_certificates.sh made (good, wronghost, expired, unknown), each
answering HTTP/1.0 GETs:

  /package    200 with the body "TLS PACKAGE" and its length
  /redirect   302 to https://127.0.0.1:<good port>/package (another host name)
  /signed     200 with the bytes of the file that ARVENDEL_TLS_SIGNED_PACKAGE
              names, read at each request (a test writes a signed package there)
  /signed-redirect   302 to https://127.0.0.1:<good port>/signed
  /ranged     the 10,000 bytes "00000" "00001" ... "01999" with ETag "tls-1",
              honouring one byte range ("bytes=A-B", "A-", "-N") and If-Range:
              206 with the slice, 416 when it starts past the end, 200 whole
              when there is no range or the If-Range is another validator
  /ranged-cut the same, but the body stops after half of it and the
              connection closes

It writes "NAME PORT" lines to PORTS_FILE once every port listens, and serves
until it is ended.

  tls_test_server.py DIR PORTS_FILE
"""
import http.server
import os
import re
import ssl
import sys
import threading

directory, portsFile = sys.argv[1], sys.argv[2]
names = ["good", "wronghost", "expired", "unknown"]
ports = {}
ranged = b"".join(b"%05d" % i for i in range(2000))
etag = '"tls-1"'


def rangedAnswer(handler, cut):
    """Sends the ranged body's answer to the handler's request."""
    size = len(ranged)
    status, body, lines = 200, ranged, []
    rangeText = handler.headers.get("Range", "")
    ifRange = handler.headers.get("If-Range")
    match = re.fullmatch(r"bytes=(\d*)-(\d*)", rangeText.strip())
    if match and match.group(0) != "bytes=-" and (ifRange is None or ifRange == etag):
        first, last = match.group(1), match.group(2)
        if first == "":
            first, last = max(size - int(last), 0), size - 1
        else:
            first, last = int(first), min(int(last) if last else size - 1, size - 1)
        if first >= size:
            status, body = 416, b""
            lines.append(("Content-Range", "bytes */%d" % size))
        elif first <= last:
            status, body = 206, ranged[first:last + 1]
            lines.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
    handler.send_response(status)
    for name, value in lines + [("ETag", etag), ("Accept-Ranges", "bytes")]:
        handler.send_header(name, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body[:len(body) // 2] if cut else body)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        if self.path in ("/ranged", "/ranged-cut"):
            rangedAnswer(self, self.path == "/ranged-cut")
            return
        if self.path == "/package":
            body = b"TLS PACKAGE"
            self.send_response(200)
        elif self.path == "/redirect":
            body = b"moved"
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.1:%d/package" % ports["good"])
        elif self.path == "/signed":
            with open(os.environ["ARVENDEL_TLS_SIGNED_PACKAGE"], "rb") as package:
                body = package.read()
            self.send_response(200)
        elif self.path == "/signed-redirect":
            body = b"moved"
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.1:%d/signed" % ports["good"])
        else:
            body = b"not here"
            self.send_response(404)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *arguments):
        pass


servers = []
for name in names:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(directory, name + ".pem"),
                            os.path.join(directory, name + ".key"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    ports[name] = server.server_address[1]
    servers.append(server)
with open(portsFile + ".part", "w") as out:
    for name in names:
        out.write("%s %d\n" % (name, ports[name]))
os.rename(portsFile + ".part", portsFile)
for server in servers[1:]:
    threading.Thread(target=server.serve_forever, daemon=True).start()
servers[0].serve_forever()
