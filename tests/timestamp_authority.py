#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp authority on loopback for a test release:
`openssl ts -reply` behind a small HTTP server. It takes time-stamp queries
POSTed to any path and answers with the reply signed by the given key.
Prints its URL on the first line once it listens; ends after LIFETIME
seconds at the latest, or when ended.

Usage: timestamp_authority.py FOLDER CERT KEY CHAIN LIFETIME
  FOLDER   a private folder for its configuration and serial numbers
  CERT     the time-stamping certificate, KEY its key, CHAIN the certificates to include
"""

import http.server
import os
import subprocess
import sys
import tempfile
import threading

folder, certificate, key, chain, lifetime = sys.argv[1:6]

CONFIG = os.path.join(folder, 'tsa.cnf')
with open(CONFIG, 'w') as config:
    config.write(f'''[tsa]
default_tsa = test_tsa
[test_tsa]
serial = {os.path.join(folder, 'tsa-serial')}
crypto_device = builtin
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256, sha384, sha512, sha1
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
''')
with open(os.path.join(folder, 'tsa-serial'), 'w') as serial:
    serial.write('01\n')


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with tempfile.TemporaryDirectory(dir=folder) as work:
            query_file = os.path.join(work, 'query')
            reply_file = os.path.join(work, 'reply')
            with open(query_file, 'wb') as f:
                f.write(query)
            made = subprocess.run(
                ['openssl', 'ts', '-reply', '-config', CONFIG, '-queryfile', query_file,
                 '-signer', certificate, '-inkey', key, '-chain', chain, '-out', reply_file],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if made.returncode != 0:
                self.send_error(500, made.stderr.decode(errors='replace')[-200:])
                return
            with open(reply_file, 'rb') as f:
                reply = f.read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/timestamp-reply')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
threading.Timer(float(lifetime), server.shutdown).start()
print('http://127.0.0.1:%d/' % server.server_address[1], flush=True)
server.serve_forever()
