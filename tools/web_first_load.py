#!/usr/bin/env python3
"""The web client's first load: the files a first start downloads (the page's service worker and every file it
keeps, as tools/web-stage.py listed them in it) and what each costs compressed, as the service sends it from the
copies the build made. Run it on build-web/play for a table and the totals; `first_load(folder)` gives the rows.

    web_first_load.py [FOLDER]   (default build-web/play)"""

import json
import os
import re
import sys

WORKER = "service-worker.js"


def first_load(folder):
    """Rows (name, bytes, gzip bytes, brotli bytes): a file without a copy in a coding is sent as it is."""
    worker = open(os.path.join(folder, WORKER), encoding="utf-8").read()
    listed = re.search(r"^const files = (\[.*\]);$", worker, re.MULTILINE)
    if not listed:
        sys.exit("web_first_load: %s lists no files; was it made by tools/web-stage.py?" % WORKER)
    rows = []
    for name in [WORKER] + json.loads(listed.group(1)):
        path = os.path.join(folder, name)
        size = os.path.getsize(path)
        sent = [os.path.getsize(path + s) if os.path.exists(path + s) else size for s in (".gz", ".br")]
        rows.append((name, size, sent[0], sent[1]))
    return rows


def main(folder):
    rows = first_load(folder)
    print("%-32s %10s %10s %10s" % ("file", "bytes", "gzip", "brotli"))
    for row in rows:
        print("%-32s %10d %10d %10d" % row)
    totals = [sum(row[i] for row in rows) for i in (1, 2, 3)]
    print("%-32s %10d %10d %10d" % ("total", *totals))
    print("%-32s %10.2f %10.2f %10.2f" % ("total MiB", *(t / 1048576 for t in totals)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build-web", "play"))
