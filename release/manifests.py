#!/usr/bin/env python3
"""Writes the winget manifests (OUTPUT/winget/, schema 1.10.0, multi-file form) and the Scoop
manifest (OUTPUT/scoop/korvastel-hash.json) of a release, from the release's own files: the
installer's product and upgrade codes and manufacturer (its Property table), the SHA-256 of the
.msi and the .zip, the version, and the package's description (debian/control's synopsis).

Usage: manifests.py --homepage URL --downloads URL --version X.Y.Z --release-date YYYY-MM-DD
                    --msi FILE --zip FILE --output FOLDER
"""

import argparse
import hashlib
import json
import os
import re
import subprocess
import sys

import yaml

IDENTIFIER = "korvastel-hash.korvastel-hash"
MANIFEST_VERSION = "1.10.0"
SCHEMAS = "https://aka.ms/winget-manifest.{}.1.10.0.schema.json"
COMMANDS = ["korvastel-hash", "korvastel-hash-list"]
ROOT = os.path.join(os.path.dirname(__file__), "..")


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def msi_properties(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, capture_output=True, text=True).stdout
    # Three heading lines (names, types, table), then one "Property<TAB>Value" line each.
    return dict(line.split("\t", 1) for line in table.splitlines()[3:] if "\t" in line)


def synopsis():
    text = open(os.path.join(ROOT, "debian", "control"), encoding="utf-8").read()
    return re.search(r"^Description: (.+)$", text, re.MULTILINE).group(1)


def write_yaml(path, kind, document):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(f"# yaml-language-server: $schema={SCHEMAS.format(kind)}\n")
        file.write("# Written by release/make-release.\n")
        yaml.safe_dump(document, file, sort_keys=False, allow_unicode=True, width=100)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--homepage", "--downloads", "--version", "--release-date", "--msi", "--zip", "--output"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    properties = msi_properties(arguments.msi)
    for name in ("ProductCode", "UpgradeCode", "Manufacturer", "ProductVersion"):
        if name not in properties:
            sys.exit(f"manifests.py: {arguments.msi} has no {name} property")
    if properties["ProductVersion"] != arguments.version:
        sys.exit(f"manifests.py: {arguments.msi} is version {properties['ProductVersion']}, not {arguments.version}")
    publisher = properties["Manufacturer"]
    msi_name = os.path.basename(arguments.msi)
    zip_name = os.path.basename(arguments.zip)
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": arguments.version}

    folder = os.path.join(arguments.output, "winget")
    os.makedirs(folder, exist_ok=True)
    write_yaml(
        os.path.join(folder, f"{IDENTIFIER}.yaml"),
        "version",
        {**common, "DefaultLocale": "en-US", "ManifestType": "version", "ManifestVersion": MANIFEST_VERSION},
    )
    write_yaml(
        os.path.join(folder, f"{IDENTIFIER}.locale.en-US.yaml"),
        "defaultLocale",
        {
            **common,
            "PackageLocale": "en-US",
            "Publisher": publisher,
            "PublisherUrl": arguments.homepage,
            "PackageName": "korvastel-hash",
            "PackageUrl": arguments.homepage,
            "License": "MIT",
            "ShortDescription": synopsis(),
            "Moniker": "korvastel-hash",
            "ReleaseNotesUrl": arguments.downloads,
            "ManifestType": "defaultLocale",
            "ManifestVersion": MANIFEST_VERSION,
        },
    )
    write_yaml(
        os.path.join(folder, f"{IDENTIFIER}.installer.yaml"),
        "installer",
        {
            **common,
            "InstallerType": "msi",
            "Scope": "machine",
            "InstallModes": ["interactive", "silent", "silentWithProgress"],
            "InstallerSwitches": {
                "Silent": "/quiet /norestart",
                "SilentWithProgress": "/passive /norestart",
                "InstallLocation": 'INSTALLDIR="<INSTALLPATH>"',
            },
            "UpgradeBehavior": "install",
            "Commands": COMMANDS,
            "ProductCode": properties["ProductCode"],
            "ReleaseDate": arguments.release_date,
            "AppsAndFeaturesEntries": [
                {
                    "DisplayName": "korvastel-hash",
                    "Publisher": publisher,
                    "DisplayVersion": arguments.version,
                    "ProductCode": properties["ProductCode"],
                    "UpgradeCode": properties["UpgradeCode"],
                    "InstallerType": "msi",
                }
            ],
            "Installers": [
                {
                    "Architecture": "x64",
                    "InstallerUrl": arguments.downloads + msi_name,
                    "InstallerSha256": sha256(arguments.msi).upper(),
                }
            ],
            "ManifestType": "installer",
            "ManifestVersion": MANIFEST_VERSION,
        },
    )

    folder = os.path.join(arguments.output, "scoop")
    os.makedirs(folder, exist_ok=True)
    scoop = {
        "version": arguments.version,
        "description": synopsis(),
        "homepage": arguments.homepage,
        "license": "MIT",
        "architecture": {
            "64bit": {
                "url": arguments.downloads + zip_name,
                "hash": sha256(arguments.zip),
                "extract_dir": zip_name.removesuffix(".zip"),
            }
        },
        "bin": [command + ".exe" for command in COMMANDS],
    }
    with open(os.path.join(folder, "korvastel-hash.json"), "w", encoding="utf-8", newline="\n") as file:
        json.dump(scoop, file, indent=4)
        file.write("\n")


if __name__ == "__main__":
    main()
