#!/usr/bin/env python3
"""Writes the SPDX 2.3 SBOM (JSON) of one download of a release to standard output.

A .tar.gz or .zip of static programs: its components are those its own third-party notices name
(written at the link from the linker's map and the package database, cmake/third-party-notices.cmake),
each linked statically. A .deb: its components are the packages of its Depends field, linked
dynamically, at the versions its build was made and tested with (the build's .buildinfo), with
the licence of each as the notices give it for the same Debian source package.

Usage: sbom.py --homepage URL --downloads URL --epoch SECONDS --debian-builds FOLDER DOWNLOAD
"""

import argparse
import datetime
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import tarfile
import urllib.parse
import zipfile

TOOL = "korvastel-hash"
SUPPLIER = "Organization: the korvastel-hash developers"
NOTICES_CMAKE = os.path.join(os.path.dirname(__file__), "..", "cmake", "third-party-notices.cmake")


def fail(message):
    sys.exit(f"sbom.py: {message}")


def purl(name, version, arch=None):
    """A package URL of a Debian package (pkg:deb/debian/NAME@VERSION?arch=ARCH)."""
    url = f"pkg:deb/debian/{urllib.parse.quote(name, safe='')}@{urllib.parse.quote(version, safe='')}"
    return url + (f"?arch={arch}" if arch else "")


def spdx_id(text):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", text)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def notices_of(download):
    """The third-party notices in a .tar.gz or .zip of the programs, as text."""
    if download.endswith(".zip"):
        with zipfile.ZipFile(download) as archive:
            names = [n for n in archive.namelist() if n.endswith("/THIRD-PARTY-NOTICES.txt")]
            if len(names) != 1:
                fail(f"{download} holds no THIRD-PARTY-NOTICES.txt")
            return archive.read(names[0]).decode("utf-8")
    with tarfile.open(download) as archive:
        names = [n for n in archive.getnames() if n.endswith("/share/doc/korvastel-hash/THIRD-PARTY-NOTICES")]
        if len(names) != 1:
            fail(f"{download} holds no share/doc/korvastel-hash/THIRD-PARTY-NOTICES")
        return archive.extractfile(names[0]).read().decode("utf-8")


def components_of_notices(text, default_arch):
    """The notices' numbered components: name, SPDX licence, source package and version, binaries."""
    components = []
    pattern = re.compile(
        r"^\d+\. (?P<name>.+)\n"
        r"   Licence: (?P<prose>.+)\n"
        r"   SPDX licence expression: (?P<spdx>.+)\n"
        r"   Linked from: .+\n"
        r"   Debian packages: (?P<packages>.+)\n"
        r"   Source: Debian source package (?P<source>\S+), version (?P<version>\S+)\n",
        re.MULTILINE,
    )
    for match in pattern.finditer(text):
        binaries = []
        for entry in match["packages"].split(", "):
            package, version = entry.split(" ")
            name, _, arch = package.partition(":")
            binaries.append((name, version, arch or default_arch))
        components.append(
            {
                "name": match["name"],
                "licence": match["spdx"],
                "prose": match["prose"],
                "source": match["source"],
                "version": match["version"],
                "binaries": binaries,
                "relationship": "STATIC_LINK",
            }
        )
    # Every component the notices number must have been read: a change of their form must not
    # leave one out of the SBOM unnoticed.
    numbered = len(re.findall(r"^\d+\. .*\n   Licence: ", text, re.MULTILINE))
    if not components or len(components) != numbered:
        fail(f"read {len(components)} of the {numbered} components of the third-party notices")
    return components


def licences_by_source():
    """The notices' SPDX expression of each Debian source package (cmake/third-party-notices.cmake)."""
    text = open(NOTICES_CMAKE, encoding="utf-8").read()
    settings = dict(re.findall(r'^set\(([A-Za-z0-9_-]+) "(.*)"\)$', text, re.MULTILINE))
    components = re.search(r"^set\(components (.*)\)$", text, re.MULTILINE).group(1).split()
    return [(settings[c + "_source"].replace("\\\\", "\\"), settings[c + "_spdx"]) for c in components]


def components_of_deb(download, builds):
    """The .deb's Depends, each at the version its build had installed."""
    fields = {}
    for field in ("Package", "Architecture", "Depends"):
        fields[field] = subprocess.run(
            ["dpkg-deb", "--field", download, field], check=True, capture_output=True, text=True
        ).stdout.strip()
    arch = fields["Architecture"]
    installed = {}
    buildinfos = glob.glob(os.path.join(builds, arch, f"korvastel-hash_*_{arch}.buildinfo"))
    if len(buildinfos) != 1:
        fail(f"no single .buildinfo for {arch} in {builds}/{arch}")
    text = open(buildinfos[0], encoding="utf-8").read()
    block = re.search(r"^Installed-Build-Depends:\n((?: .*\n)+)", text, re.MULTILINE)
    for line in block.group(1).splitlines():
        found = re.match(r"\s*([^\s:]+)(?::(\S+))? \(= ([^)]+)\)", line)
        if found:
            installed[(found[1], found[2] or "")] = found[3]
    sources = licences_by_source()
    components = []
    for dependency in fields["Depends"].split(","):
        # "libc6 (>= 2.34)"; an alternative ("a | b") names the first, which the build had.
        name = dependency.split("|")[0].split("(")[0].strip()
        if not name:
            continue
        if name == TOOL:
            # The debug symbols' package: the tool's own package of the same build.
            version = re.search(r"\(= ([^)]+)\)", dependency).group(1)
            components.append(
                {"name": name, "licence": "MIT", "prose": None, "source": TOOL, "version": version,
                 "binaries": [(name, version, arch)], "relationship": "DEPENDS_ON"}
            )
            continue
        version = installed.get((name, arch)) or installed.get((name, ""))
        if version is None:
            fail(f"{download}: its build had no {name} installed ({buildinfos[0]})")
        source = subprocess.run(
            ["dpkg-query", "--show", "--showformat=${source:Package}", name],
            capture_output=True,
            text=True,
        ).stdout.strip()
        licence = next((spdx for pattern, spdx in sources if source and re.search(pattern, source)), "NOASSERTION")
        components.append(
            {
                "name": name,
                "licence": licence,
                "prose": None,
                "source": source or None,
                "version": version,
                "binaries": [(name, version, arch)],
                "relationship": "DYNAMIC_LINK",
            }
        )
    return fields["Package"], components


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--homepage", required=True)
    parser.add_argument("--downloads", required=True, help="the URL of the release's downloads, ending in /")
    parser.add_argument("--epoch", required=True, type=int)
    parser.add_argument("--debian-builds", required=True)
    parser.add_argument("download")
    arguments = parser.parse_args()
    download = arguments.download
    file_name = os.path.basename(download)
    digest = sha256(download)

    version = re.match(r"korvastel-hash(?:-dbgsym)?[-_](\d+\.\d+\.\d+)", file_name)
    if not version:
        fail(f"{file_name} is not named as a download of a release")
    version = version.group(1)
    if file_name.endswith(".deb"):
        package_name, components = components_of_deb(download, arguments.debian_builds)
        deb = re.match(r"[^_]+_([^_]+)_([^_.]+)\.deb$", file_name)
        product_version = deb.group(1)
        product_purl = purl(package_name, product_version, deb.group(2))
    else:
        default_arch = {"x86_64": "amd64", "aarch64": "arm64", "armhf": "armhf"}.get(
            (re.search(r"-Linux-([^.]+)\.tar\.gz$", file_name) or [None, None])[1]
        )
        components = components_of_notices(notices_of(download), default_arch)
        package_name, product_version = TOOL, version
        product_purl = (
            f"pkg:generic/{TOOL}@{version}?download_url="
            + urllib.parse.quote(arguments.downloads + file_name, safe="")
        )

    product = {
        "SPDXID": "SPDXRef-Download",
        "name": package_name,
        "versionInfo": product_version,
        "packageFileName": file_name,
        "downloadLocation": arguments.downloads + file_name,
        "homepage": arguments.homepage,
        "supplier": SUPPLIER,
        "filesAnalyzed": False,
        "checksums": [{"algorithm": "SHA256", "checksumValue": digest}],
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": "MIT",
        "copyrightText": "NOASSERTION",
        "primaryPackagePurpose": "ARCHIVE" if not file_name.endswith(".deb") else "INSTALL",
        "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl", "referenceLocator": product_purl}],
    }
    packages = [product]
    relationships = [{"spdxElementId": "SPDXRef-DOCUMENT", "relationshipType": "DESCRIBES", "relatedSpdxElement": "SPDXRef-Download"}]
    references = set()
    for component in components:
        identifier = spdx_id(f"{component['source'] or component['name']}-{component['name']}")
        references.update(re.findall(r"LicenseRef-[A-Za-z0-9.-]+", component["licence"]))
        refs = []
        if component["source"]:
            refs.append(purl(component["source"], component["version"], "source"))
        refs += [purl(*binary) for binary in component["binaries"]]
        package = {
            "SPDXID": identifier,
            "name": component["name"],
            "versionInfo": component["version"],
            "supplier": "Organization: Debian",
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": component["licence"],
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": "LIBRARY",
            "externalRefs": [
                {"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl", "referenceLocator": ref} for ref in refs
            ],
        }
        if component["prose"]:
            package["licenseComments"] = component["prose"]
        packages.append(package)
        relationships.append(
            {"spdxElementId": "SPDXRef-Download", "relationshipType": component["relationship"], "relatedSpdxElement": identifier}
        )

    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": file_name,
        "documentNamespace": f"{arguments.homepage}spdx/{file_name}-{digest}",
        "creationInfo": {
            "created": datetime.datetime.fromtimestamp(arguments.epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "creators": ["Tool: korvastel-hash release/sbom.py", SUPPLIER],
        },
        "packages": packages,
        "relationships": relationships,
    }
    if references:
        document["hasExtractedLicensingInfos"] = [
            {
                "licenseId": reference,
                "extractedText": "The parts of this component under other licences, as Debian's copyright file "
                "of its package lists them; THIRD-PARTY-NOTICES reproduces that file.",
            }
            for reference in sorted(references)
        ]
    json.dump(document, sys.stdout, indent=2, sort_keys=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
