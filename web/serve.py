#!/usr/bin/env python3
"""Serves a web bundle on 127.0.0.1 for playing and testing it locally.

    web/serve.py PORT DIR

A file with a brotli (.br) or gzip (.gz) copy beside it is sent compressed to a browser that
accepts that encoding (Content-Encoding: br or gzip, brotli first), with its own type.
"""
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


class BundleHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        accepted = [part.split(';')[0].strip() for part in self.headers.get('Accept-Encoding', '').split(',')]
        for encoding, suffix in ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix):
                try:
                    body = open(path + suffix, 'rb')
                except OSError:
                    continue
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', encoding)
                self.send_header('Content-Length', str(os.fstat(body.fileno()).st_size))
                self.send_header('Vary', 'Accept-Encoding')
                self.send_header('Cache-Control', 'no-cache')
                self.end_headers()
                return body
        return super().send_head()

    def end_headers(self):
        if not self._headers_buffer or b'Cache-Control' not in b''.join(self._headers_buffer):
            self.send_header('Cache-Control', 'no-cache')
        super().end_headers()


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8080
    folder = sys.argv[2] if len(sys.argv) > 2 else '.'
    handler = lambda *args, **kwargs: BundleHandler(*args, directory=folder, **kwargs)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        server.serve_forever()


if __name__ == '__main__':
    main()
