#!/usr/bin/python3
# Prints a workbook as JSON, read by openpyxl (a reader written by others): per sheet its
# name, column widths and every cell with its type ("n" number, "d" date-time, "s" text,
# "f" formula), value and number format.
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            value = c.value
            kind = c.data_type
            if isinstance(value, datetime.datetime):
                value = value.isoformat()
            cells[c.coordinate] = {"type": kind, "value": value, "format": c.number_format}
    widths = {k: d.width for k, d in ws.column_dimensions.items()}
    out.append({"name": ws.title, "widths": widths, "cells": cells, "rows": ws.max_row})
json.dump(out, sys.stdout)
