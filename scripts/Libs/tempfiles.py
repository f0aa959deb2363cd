# -*- coding: utf-8 -*-
# SPDX-License-Identifier: GPL-3.0-or-later
"""Temporary files the scripts hand out (export pictures, style previews).

TEMP_FILES lists every file GetTempFileName made; the program asks the gui
script for the list at exit (GetTempFiles) and deletes each file.
"""

import os
import tempfile

TEMP_FILES = []


def GetTempFileName(extension=".bmp"):
    """A new, empty temporary file "velmora-XXXX<extension>" in the system's
    temporary folder, remembered in TEMP_FILES for deletion at exit."""
    ext = str(extension or "")
    if ext and not ext.startswith("."):
        ext = "." + ext
    if len(ext) > 16 or not all(c.isalnum() or c in "._-" for c in ext):
        raise ValueError("invalid file extension \"%s\"" % (ext if len(ext) <= 40 else ext[:40] + "..."))
    fd, path = tempfile.mkstemp(prefix="velmora-", suffix=ext)
    os.close(fd)
    TEMP_FILES.append(path)
    return path
