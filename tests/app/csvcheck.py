#!/usr/bin/env python3
"""Reads a CSV file or a spreadsheet for the CSV export test, and prints its
rows as JSON.

    csvcheck.py csv FILE SEPARATOR   rows of the CSV file as Python's csv module reads it
    csvcheck.py ods FILE             rows of the first sheet of an .ods file, each cell as
                                     [type, value]: ["string", text], ["float", number],
                                     ["date", "yyyy-mm-dd"] or ["empty", null]
"""
import csv
import json
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def read_csv(path, separator):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return [row for row in csv.reader(f, delimiter=separator)]


def paragraph_text(p):
    """The text of a paragraph, its spaces (text:s) and line breaks included."""
    parts = [p.text or ""]
    for child in p:
        if child.tag == f"{{{TEXT}}}s":
            parts.append(" " * int(child.get(f"{{{TEXT}}}c", "1")))
        elif child.tag == f"{{{TEXT}}}line-break":
            parts.append("\n")
        else:
            parts.append(paragraph_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def cell_value(cell):
    kind = cell.get(f"{{{OFFICE}}}value-type")
    if kind is None:
        return ["empty", None]
    if kind == "float":
        return ["float", float(cell.get(f"{{{OFFICE}}}value"))]
    if kind == "date":
        return ["date", cell.get(f"{{{OFFICE}}}date-value")[:10]]
    paragraphs = cell.findall(f"{{{TEXT}}}p")
    return [kind, "\n".join(paragraph_text(p) for p in paragraphs)]


def read_ods(path):
    root = ElementTree.fromstring(zipfile.ZipFile(path).read("content.xml"))
    table = root.find(f".//{{{TABLE}}}table")
    rows = []
    for row in table.findall(f"{{{TABLE}}}table-row"):
        cells = []
        for cell in row:
            if cell.tag not in (f"{{{TABLE}}}table-cell", f"{{{TABLE}}}covered-table-cell"):
                continue
            repeat = int(cell.get(f"{{{TABLE}}}number-columns-repeated", "1"))
            cells.extend([cell_value(cell)] * min(repeat, 64))
        while cells and cells[-1][0] == "empty":
            cells.pop()
        repeat = int(row.get(f"{{{TABLE}}}number-rows-repeated", "1"))
        if cells:
            rows.extend([cells] * repeat)
    return rows


if __name__ == "__main__":
    if sys.argv[1] == "csv":
        rows = read_csv(sys.argv[2], sys.argv[3])
    else:
        rows = read_ods(sys.argv[2])
    json.dump(rows, sys.stdout, ensure_ascii=False)
