"""The RTF that the Python tests expect vorrel to write, spelled once and independently of the
code under test: the group a picture is embedded as, and the balance of a text's groups."""

CRLF = b"\r\n"

# A picture's group as vorrel writes it in place of its marker: the PNG's bytes as upper-case hex
# on a line of their own between these two.
PICTURE_OPEN = rb"{\*\shppict{\pict\pngblip" + CRLF
PICTURE_CLOSE = CRLF + b"}}"


def picture_group(png):
    r"""The whole group of a picture with these bytes.
    Example: picture_group(b"\x89P") == PICTURE_OPEN + b"8950" + PICTURE_CLOSE."""
    return PICTURE_OPEN + png.hex().upper().encode() + PICTURE_CLOSE


def open_groups(text):
    r"""Unescaped "{" minus unescaped "}", for texts without binary data.
    Example: open_groups(rb"{\rtf1 \{ {a}") == 1."""
    text = text.replace(b"\\\\", b"").replace(b"\\{", b"").replace(b"\\}", b"")
    return text.count(b"{") - text.count(b"}")
