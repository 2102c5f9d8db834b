#!/usr/bin/env python3
"""Writes the release page's text (Markdown) to standard output: the downloads of FOLDER, what
each is, and how to verify them, the user's guide's own section "Verify a download", so that the
page and the guide cannot tell a user two different things.

Usage: release_page.py --version X.Y.Z --homepage URL --contact-address ADDRESS --guide FILE
                       --folder RELEASE_FOLDER
"""

import argparse
import os
import re
import sys

KINDS = [
    (r"^korvastel-hash-[\d.]+\.tar\.gz$", "the source"),
    (r"\.tar\.gz\.asc$", "the source's OpenPGP signature (for uscan)"),
    (r"-Linux-([^.]+)\.tar\.gz$", "the programs for Linux on {0}, static: any Linux of that CPU"),
    (r"-Windows-x86_64\.msi$", "the Windows installer (x64)"),
    (r"-Windows-x86_64\.zip$", "the Windows programs (x64), to run from any folder"),
    (r"^korvastel-hash-dbgsym_.*_([^_]+)\.deb$", "the Debian package's debug symbols ({0})"),
    (r"^korvastel-hash_.*_([^_]+)\.deb$", "the Debian 12 package ({0})"),
    (r"\.orig\.tar\.gz$|\.dsc$|\.debian\.tar\.\w+$", "the Debian source package"),
    (r"\.spdx\.json$", "the SBOM (SPDX 2.3) of the download it is named after"),
    (r"^SHA256SUMS$", "the SHA-256 checksum of every download"),
    (r"^SHA256SUMS\.asc$", "its OpenPGP signature"),
    (r"^SHA256SUMS\.sig$", "its SSH signature"),
]


def guide_section(guide, heading, values):
    lines = open(guide, encoding="utf-8").read().splitlines()
    start = lines.index(heading) + 2
    end = len(lines)
    for i in range(start, len(lines) - 1):
        if re.match(r"^\d+\. ", lines[i]) and re.match(r"^-+$", lines[i + 1]):
            end = i
            break
    text = "\n".join(lines[start:end]).strip("\n")
    for name, value in values.items():
        text = text.replace(f"@{name}@", value)
    if re.search(r"@[A-Z_]+@", text):
        sys.exit(f"release_page.py: a setting of {guide} is not filled in: {text}")
    return text


def main():
    parser = argparse.ArgumentParser()
    for option in ("--version", "--homepage", "--contact-address", "--guide", "--folder"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    print(f"# korvastel-hash {arguments.version}\n")
    print("| download | what it is |\n|---|---|")
    for name in sorted(os.listdir(arguments.folder)):
        if not os.path.isfile(os.path.join(arguments.folder, name)):
            continue
        for pattern, text in KINDS:
            found = re.search(pattern, name)
            if found:
                print(f"| `{name}` | {text.format(*found.groups())} |")
                break
        else:
            sys.exit(f"release_page.py: {name} is a download of no known kind")
    section = guide_section(
        arguments.guide,
        "6. Verify a download",
        {
            "PROJECT_VERSION": arguments.version,
            "KORVASTEL_HOMEPAGE": arguments.homepage,
            "KORVASTEL_CONTACT_ADDRESS": arguments.contact_address,
        },
    )
    print("\n## Verify a download\n")
    # The guide's indented commands are a code block in Markdown as they are.
    print(section)


if __name__ == "__main__":
    main()
