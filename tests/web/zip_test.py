#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the web page's ZIP (scripts/web-zip.sh): one folder named after the
ZIP holding the page's files byte for byte as DIST has them, every file
index.html loads, README.txt and LICENSE.txt with CR LF line ends, entries
sorted by name with fixed times and permissions and no extra fields.

Usage: zip_test.py ZIP DIST"""

import html.parser
import pathlib
import sys
import zipfile


class Loads(html.parser.HTMLParser):
    """The files a page loads: its scripts' src and its links' href."""

    def __init__(self):
        super().__init__()
        self.files = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script" and "src" in attrs:
            self.files.append(attrs["src"])
        elif tag == "link" and "href" in attrs:
            self.files.append(attrs["href"])


def main():
    path, dist = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    folder = path.name[:-len(".zip")]
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None, "damaged entry"
        infos = z.infolist()
        names = [info.filename for info in infos]
        assert all(n.startswith(folder + "/") for n in names), "not all in %s/: %r" % (folder, names)
        assert names == sorted(names), "entries not sorted: %r" % names
        files = [n[len(folder) + 1:] for n in names]
        page = sorted(p.name for p in dist.iterdir())
        assert files == sorted(page + ["LICENSE.txt", "README.txt"]), files
        for name in page:
            assert z.read(folder + "/" + name) == (dist / name).read_bytes(), name + " differs from DIST"
        loader = Loads()
        loader.feed(z.read(folder + "/index.html").decode())
        missing = [f for f in loader.files if f not in files]
        assert loader.files and not missing, "index.html loads files not in the ZIP: %r" % missing
        assert len({info.date_time for info in infos}) == 1, "entries of different times"
        for info in infos:
            assert info.external_attr >> 16 == 0o100644, "%s: mode %o" % (info.filename, info.external_attr >> 16)
            assert info.extra == b"", info.filename + ": extra fields"
        readme = z.read(folder + "/README.txt")
        licence = z.read(folder + "/LICENSE.txt")
        for text in (readme, licence):
            assert text.count(b"\r\n") == text.count(b"\n") > 10, "not CR LF throughout"
        assert b"index.html" in readme and b"Web Serial" in readme, "not the web page's README"
        assert b"MIT License" in licence and b"Emscripten" in licence, "licence notices missing"
    print("%s: %s, as %s has them" % (path, ", ".join(files), dist))


if __name__ == "__main__":
    main()
