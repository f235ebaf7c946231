#!/usr/bin/env python3
"""The W3 peer: builds the same table report as vorrel, row by row, with a list join.

usage: table_peer.py DATA REPORT
bench/run imports the template pieces from here, so the peer and the workload agree.
"""
import sys

HEAD = b"{\\rtf1 {\\rtlch\\f0 \\fs20 Parts list}\\par\r\n"
ROW_MARKED = (b"{\\rtlch\\f0 \\fs20 #TABLERows#}\\par \\trowd \\lastrow \\ltrrow\\cellx2000"
              b"{\\rtlch\\f0 #ROW1#\\cell}{\\rtlch\\f0 #ROW2#\\cell}{\\rtlch\\f0 #ROW3#\\cell}\\row "
              b"{\\rtlch\\f0 \\fs20 #RowsTABLE#}")
TAIL = b"\\par}"
# The row as vorrel repeats it: the start marker's group opening, then "\ltrrow" up to the
# end marker's group. Each copy leaves one group open, which the writer closes at the end.
ROW = b"{\\rtlch\\f0 \\ltrrow\\cellx2000{\\rtlch\\f0 %s\\cell}{\\rtlch\\f0 %s\\cell}{\\rtlch\\f0 %s\\cell}\\row "


def main():
    data_name, report_name = sys.argv[1], sys.argv[2]
    with open(data_name, "rb") as f:
        lines = f.read().split(b"\r\n")
    count = int(lines[0].split(b":")[2])
    rows = []
    for line in lines[1:1 + count]:
        a, b, c = line.split(b":", 1)[1].split(b",")
        rows.append(ROW % (a, b, c))
    text = b"".join([HEAD, b"\r\n", b"\r\n".join(rows), TAIL, b"}" * len(rows)])
    with open(report_name, "wb") as f:
        f.write(text)


if __name__ == "__main__":
    main()
