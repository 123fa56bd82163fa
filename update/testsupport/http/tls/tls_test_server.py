#!/usr/bin/env python3
"""The loopback TLS server of the tests: one port per certificate that
make_test_certificates.sh made (good, wronghost, expired, unknown), each
answering HTTP/1.0 GETs:

  /package    200 with the body "TLS PACKAGE" and its length
  /redirect   302 to https://127.0.0.1:<good port>/package (another host name)
  /signed     200 with the bytes of the file that ARVENDEL_TLS_SIGNED_PACKAGE
              names, read at each request (a test writes a signed package there)
  /signed-redirect   302 to https://127.0.0.1:<good port>/signed

It writes "NAME PORT" lines to PORTS_FILE once every port listens, and serves
until it is ended.

  tls_test_server.py DIR PORTS_FILE
"""
import http.server
import os
import ssl
import sys
import threading

directory, portsFile = sys.argv[1], sys.argv[2]
names = ["good", "wronghost", "expired", "unknown"]
ports = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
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
