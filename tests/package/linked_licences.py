#!/usr/bin/python3
"""Lists the shared libraries a program loads (ldd), the Debian package that owns each
(dpkg -S) and that package's main licence (/usr/share/doc/<package>/copyright), and fails when
one of them is under a GPL alone: a program that is not free software may link a library under
the LGPL, under a GPL with a linking exception, or offered under a GPL or another licence, but
not one under a GPL only.

The main licence is that of the copyright file's "Files: *" paragraph (or of a paragraph for the
library's own folder, as "Files: libmount/*"), else of its first "Files:" paragraph; a copyright
file not in the machine-readable form counts as GPL only when it names the GNU General Public
License and neither the Lesser or Library one nor an exception.

Usage: linked_licences.py PROGRAM    Exit 0: none GPL only; 1: some, or a library of no package."""
import os
import re
import subprocess
import sys

GPL_ALONE = re.compile(r"^GPL(-[0-9.]+\+?)?$", re.IGNORECASE)


def linked_libraries(program):
    out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    return sorted({m.group(1) for m in re.finditer(r"=> (/\S+)", out)})


def owning_package(path):
    """dpkg knows a file by the path it installed, before or after /usr was merged."""
    real = os.path.realpath(path)
    candidates = [path, real]
    for p in (path, real):
        candidates.append(p[len("/usr"):] if p.startswith("/usr/") else "/usr" + p)
    for candidate in candidates:
        out = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if ": " in line and not line.startswith("diversion"):
                return line.split(": ", 1)[0].split(",")[0].split(":")[0]
    return None


def paragraphs(text):
    """The copyright file's paragraphs as lists of (field, value), continuation lines below the first."""
    result = []
    for block in re.split(r"\n\s*\n", text):
        fields = []
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and fields:
                fields[-1] = (fields[-1][0], fields[-1][1] + "\n" + line.strip())
            elif ":" in line:
                name, value = line.split(":", 1)
                fields.append((name.strip(), value.strip()))
        if fields:
            result.append(fields)
    return result


def field(paragraph, name):
    return next((value for key, value in paragraph if key.lower() == name.lower()), None)


def main_licence(text, library):
    """The licence expression that covers the library, from a machine-readable copyright file."""
    stem = re.sub(r"\.so.*$", "", os.path.basename(library))
    files_paragraphs = [p for p in paragraphs(text) if field(p, "Files") is not None]
    own = [p for p in files_paragraphs
           if any(pattern.split("/")[0] in (stem, stem[3:]) and "/" in pattern
                  for pattern in field(p, "Files").split())]
    star = [p for p in files_paragraphs if field(p, "Files").split() == ["*"]]
    for chosen in (own, star, files_paragraphs):
        if chosen and field(chosen[0], "License"):
            return field(chosen[0], "License").split("\n")[0].strip()
    return None


def gpl_alone(expression):
    """True when no alternative of the expression lets a program that is not free link it."""
    alternatives = re.split(r"\s+or\s+|\s*\|\s*", expression, flags=re.IGNORECASE)
    return all(any(GPL_ALONE.match(part.strip(" ,;()")) for part in re.split(r"\s+and\s+|,", alt,
                                                                            flags=re.IGNORECASE))
               for alt in alternatives)


def free_text_gpl_alone(text):
    names_gpl = re.search(r"GNU General Public Licen[cs]e", text, re.IGNORECASE)
    allows_linking = re.search(r"Lesser General Public|Library General Public|exception", text, re.IGNORECASE)
    return bool(names_gpl) and not allows_linking


def verdict(library):
    package = owning_package(library)
    if package is None:
        return None, "no Debian package owns it", True
    path = "/usr/share/doc/%s/copyright" % package
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return package, "no %s" % path, True
    if text.startswith("Format:") and "copyright-format" in text.split("\n", 1)[0]:
        licence = main_licence(text, library)
        if licence is None:
            return package, "no licence in %s" % path, True
        return package, licence, gpl_alone(licence)
    return package, "(free text)", free_text_gpl_alone(text)


def main():
    failed = []
    for library in linked_libraries(sys.argv[1]):
        package, licence, forbidden = verdict(library)
        print("%-4s %-48s %-24s %s" % ("GPL!" if forbidden else "ok", library, package or "-", licence))
        if forbidden:
            failed.append(library)
    if failed:
        print("FAIL: linked under a GPL alone, or of unknown licence: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
