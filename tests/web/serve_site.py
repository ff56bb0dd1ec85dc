#!/usr/bin/env python3
"""make serve's server (scripts/serve-site) on the built site: what compresses is sent gzipped
to a browser that takes it, with the headers that say so, and decompresses to the file's bytes;
the same file is sent as it is to one that does not; what does not compress, and a file that is
not there, are sent as any static server sends them.

    serve_site.py SITE
"""
import gzip
import pathlib
import subprocess
import sys
import unittest
import urllib.error
import urllib.request

ROOT = pathlib.Path(__file__).resolve().parents[2]
SITE = None


class ServeSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, str(ROOT / "scripts" / "serve-site"),
                                       str(SITE), "0"], stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.server.wait, 30)
        cls.addClassCleanup(cls.server.terminate)
        cls.base = cls.server.stdout.readline().strip()

    def get(self, path, encodings):
        request = urllib.request.Request(self.base + path, headers={"Accept-Encoding": encodings})
        with urllib.request.urlopen(request, timeout=30) as response:
            return response.headers, response.read()

    def test_the_files_that_compress_are_sent_gzipped_to_a_browser_that_takes_it(self):
        # path, its file, the type sent
        cases = [("/polivista.wasm", "polivista.wasm", "application/wasm"),
                 ("/page.js", "page.js", "text/javascript"),
                 ("/", "index.html", "text/html"),
                 ("/models/toro.asc", "models/toro.asc", "text/plain; charset=utf-8")]
        for path, name, kind in cases:
            with self.subTest(path):
                original = (SITE / name).read_bytes()
                headers, body = self.get(path, "gzip, deflate, br")
                self.assertEqual(headers["Content-Encoding"], "gzip")
                self.assertEqual(headers["Vary"], "Accept-Encoding")
                self.assertTrue(headers["Content-Type"].startswith(kind), headers["Content-Type"])
                self.assertEqual(int(headers["Content-Length"]), len(body))
                self.assertLess(len(body), len(original))
                self.assertEqual(gzip.decompress(body), original)
                headers, body = self.get(path, "identity")
                self.assertIsNone(headers["Content-Encoding"])
                self.assertEqual(body, original)

    def test_a_picture_is_sent_as_it_is_and_a_missing_file_is_not_found(self):
        headers, body = self.get("/icon-192.png", "gzip")
        self.assertIsNone(headers["Content-Encoding"])
        self.assertEqual(body, (SITE / "icon-192.png").read_bytes())
        with self.assertRaises(urllib.error.HTTPError) as missing:
            self.get("/nada.wasm", "gzip")
        self.assertEqual(missing.exception.code, 404)


if __name__ == "__main__":
    SITE = pathlib.Path(sys.argv[1]).resolve()
    if not (SITE / "index.html").exists():
        sys.exit(f"{SITE}/index.html is missing: run make web")
    unittest.main(argv=sys.argv[:1], verbosity=2)
