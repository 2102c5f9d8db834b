#!/usr/bin/env python3
"""Checks the documents a release writes beside its downloads (release/make-release).

  sbom FOLDER SCHEMAS        every .tar.gz of programs, .zip and .deb has its SPDX 2.3 SBOM, valid
                             against SPDX's JSON schema and SPDX's rules that the schema cannot
                             state, describing that very file, with each library linked
  manifests FOLDER SCHEMAS   the winget manifests and the Scoop manifest, valid against their
                             published schemas and true to the release's files
  static-versions SBOM...    the static .tar.gz's SBOMs name the same glibc, libgcrypt and
                             libgpg-error versions

Prints what it checked; exits 1 with every fault found.
"""

import hashlib
import json
import os
import re
import subprocess
import sys

import jsonschema
import yaml

faults = []


def fault(message):
    faults.append(message)


def load_schema(folder, name):
    with open(os.path.join(folder, name), encoding="utf-8") as file:
        return json.load(file)


def validate(document, schema, what):
    validator = jsonschema.validators.validator_for(schema)(schema)
    errors = sorted(validator.iter_errors(document), key=lambda error: list(error.path))
    for error in errors:
        fault(f"{what}: {'/'.join(map(str, error.path)) or '(top)'}: {error.message}")
    return not errors


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


# An SPDX licence expression: identifiers, LicenseRef-s, WITH, AND, OR and parentheses.
LICENCE_TOKEN = re.compile(r"\(|\)|AND|OR|WITH|LicenseRef-[A-Za-z0-9.-]+|[A-Za-z0-9][A-Za-z0-9.+-]*")


def licence_expression_ok(expression):
    if expression in ("NOASSERTION", "NONE"):
        return True
    tokens = expression.split()
    depth, expect_operand = 0, True
    for token in re.findall(r"\(|\)|[^\s()]+", expression):
        if not LICENCE_TOKEN.fullmatch(token):
            return False
        if token == "(":
            depth += 1
        elif token == ")":
            depth -= 1
            if depth < 0 or expect_operand:
                return False
        elif token in ("AND", "OR", "WITH"):
            if expect_operand:
                return False
            expect_operand = True
        else:
            if not expect_operand:
                return False
            expect_operand = False
    return bool(tokens) and depth == 0 and not expect_operand


def programs_downloads(folder):
    return sorted(
        name
        for name in os.listdir(folder)
        if re.search(r"-Linux-[^.]+\.tar\.gz$|-Windows-x86_64\.zip$|\.deb$", name)
    )


def check_sbom(folder, schemas):
    schema = load_schema(schemas, "spdx-2.3.schema.json")
    downloads = programs_downloads(folder)
    if not downloads:
        fault(f"{folder} holds no program download")
    for name in downloads:
        path = os.path.join(folder, name + ".spdx.json")
        if not os.path.isfile(path):
            fault(f"{name} has no SBOM {name}.spdx.json")
            continue
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        if not validate(document, schema, path):
            continue
        packages = {package["SPDXID"]: package for package in document["packages"]}
        if len(packages) != len(document["packages"]):
            fault(f"{path}: two packages share an SPDXID")
        described = [r["relatedSpdxElement"] for r in document["relationships"]
                     if r["spdxElementId"] == "SPDXRef-DOCUMENT" and r["relationshipType"] == "DESCRIBES"]
        if len(described) != 1 or described[0] not in packages:
            fault(f"{path}: does not describe exactly one of its packages")
            continue
        download = packages[described[0]]
        checksums = {c["algorithm"]: c["checksumValue"] for c in download.get("checksums", [])}
        if download.get("packageFileName") != name or checksums.get("SHA256") != sha256(os.path.join(folder, name)):
            fault(f"{path}: describes another file than {name} (its name or SHA-256 differ)")
        for relationship in document["relationships"]:
            for end in ("spdxElementId", "relatedSpdxElement"):
                if relationship[end] != "SPDXRef-DOCUMENT" and relationship[end] not in packages:
                    fault(f"{path}: a relationship names {relationship[end]}, which is no package of it")
        declared_refs = {info["licenseId"] for info in document.get("hasExtractedLicensingInfos", [])}
        for package in document["packages"]:
            for field in ("licenseDeclared", "licenseConcluded"):
                expression = package.get(field, "NOASSERTION")
                if not licence_expression_ok(expression):
                    fault(f"{path}: {package['SPDXID']}'s {field} is no SPDX licence expression: {expression}")
                for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", expression):
                    if ref not in declared_refs:
                        fault(f"{path}: {ref} is used but not declared in hasExtractedLicensingInfos")
        static = not name.endswith(".deb")
        wanted = "STATIC_LINK" if static else "DYNAMIC_LINK"
        linked = {r["relatedSpdxElement"] for r in document["relationships"]
                  if r["spdxElementId"] == described[0] and r["relationshipType"] == wanted}
        libraries = [packages[i] for i in linked if i in packages]
        names = " ".join(p["name"] for p in libraries)
        # What every program download links, by its form: the Linux ones a C library, libgcrypt and
        # libgpg-error (the .deb through libgcrypt20's package, which brings libgpg-error0).
        expected = ["libgcrypt", "libgpg-error", "glibc", "GCC runtime"] if static else ["libgcrypt20", "libc6", "libstdc++6"]
        if "-Windows-" in name:
            expected = ["libgcrypt", "libgpg-error", "GCC runtime", "mingw-w64 runtime"]
        if "dbgsym" in name:
            expected = []
        for library in expected:
            if library not in names:
                fault(f"{path}: no {wanted} to {library} (it has: {names or 'none'})")
        for library in libraries:
            purls = [r["referenceLocator"] for r in library.get("externalRefs", []) if r["referenceType"] == "purl"]
            if not library.get("versionInfo") or not any(u.startswith("pkg:deb/debian/") for u in purls):
                fault(f"{path}: {library['name']} has no version or no pkg:deb/debian/ package URL")
            if library.get("licenseDeclared", "NOASSERTION") == "NOASSERTION":
                fault(f"{path}: {library['name']} has no licence")
        print(f"{name}.spdx.json: valid SPDX 2.3, {len(libraries)} libraries linked ({wanted})")


def check_manifests(folder, schemas):
    msi = [n for n in os.listdir(folder) if n.endswith("-Windows-x86_64.msi")]
    archive = [n for n in os.listdir(folder) if n.endswith("-Windows-x86_64.zip")]
    if len(msi) != 1 or len(archive) != 1:
        fault(f"{folder} does not hold one .msi and one .zip")
        return
    version = re.search(r"korvastel-hash-(\d+\.\d+\.\d+)-", msi[0]).group(1)
    properties = dict(
        line.split("\t", 1)
        for line in subprocess.run(["msiinfo", "export", os.path.join(folder, msi[0]), "Property"],
                                   check=True, capture_output=True, text=True).stdout.splitlines()[3:]
        if "\t" in line
    )
    winget = os.path.join(folder, "winget")
    documents = {}
    for kind, schema_name in (("version", "version"), ("installer", "installer"), ("locale.en-US", "defaultLocale")):
        path = os.path.join(winget, f"korvastel-hash.korvastel-hash.{kind}.yaml".replace(".version.yaml", ".yaml"))
        if not os.path.isfile(path):
            fault(f"no winget manifest {path}")
            continue
        with open(path, encoding="utf-8") as file:
            document = yaml.safe_load(file)
        documents[kind] = document
        if validate(document, load_schema(schemas, f"winget-manifest.{schema_name}.1.10.0.schema.json"), path):
            print(f"{os.path.relpath(path, folder)}: valid against the winget {schema_name} 1.10.0 schema")
        if document.get("PackageVersion") != version:
            fault(f"{path}: version {document.get('PackageVersion')}, not {version}")
    installer = documents.get("installer")
    if installer:
        entry = installer["Installers"][0]
        if entry["InstallerSha256"].lower() != sha256(os.path.join(folder, msi[0])):
            fault("the winget installer manifest's InstallerSha256 is not the .msi's")
        if not entry["InstallerUrl"].endswith("/" + msi[0]):
            fault(f"the winget installer manifest's InstallerUrl names another file: {entry['InstallerUrl']}")
        if installer.get("ProductCode") != properties.get("ProductCode"):
            fault("the winget installer manifest's ProductCode is not the .msi's")
        apps = installer.get("AppsAndFeaturesEntries", [{}])[0]
        if apps.get("UpgradeCode") != properties.get("UpgradeCode"):
            fault("the winget installer manifest's UpgradeCode is not the .msi's")
        if sorted(installer.get("Commands", [])) != ["korvastel-hash", "korvastel-hash-list"]:
            fault(f"the winget installer manifest's Commands are {installer.get('Commands')}")
        if "/quiet" not in installer.get("InstallerSwitches", {}).get("Silent", ""):
            fault("the winget installer manifest has no silent switch")
    path = os.path.join(folder, "scoop", "korvastel-hash.json")
    if not os.path.isfile(path):
        fault(f"no Scoop manifest {path}")
        return
    with open(path, encoding="utf-8") as file:
        scoop = json.load(file)
    if validate(scoop, load_schema(schemas, "scoop-manifest.schema.json"), path):
        print("scoop/korvastel-hash.json: valid against Scoop's manifest schema")
    build = scoop.get("architecture", {}).get("64bit", {})
    if scoop.get("version") != version or build.get("hash") != sha256(os.path.join(folder, archive[0])):
        fault("the Scoop manifest's version or hash is not the release's .zip's")
    if not build.get("url", "").endswith("/" + archive[0]):
        fault(f"the Scoop manifest's url names another file: {build.get('url')}")
    if sorted(scoop.get("bin", [])) != ["korvastel-hash-list.exe", "korvastel-hash.exe"]:
        fault(f"the Scoop manifest's bin is {scoop.get('bin')}")


def check_static_versions(paths):
    versions = {}
    for path in paths:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        found = {}
        for package in document["packages"]:
            for library, pattern in (("glibc", r"glibc"), ("libgcrypt", r"^libgcrypt$"), ("libgpg-error", r"^libgpg-error$")):
                if re.search(pattern, package["name"]):
                    found[library] = package.get("versionInfo")
        for library in ("glibc", "libgcrypt", "libgpg-error"):
            if library not in found:
                fault(f"{path} names no {library}")
        versions[os.path.basename(path)] = found
        print(f"{os.path.basename(path)}: " + ", ".join(f"{k} {v}" for k, v in sorted(found.items())))
    for library in ("glibc", "libgcrypt", "libgpg-error"):
        seen = {name: found.get(library) for name, found in versions.items()}
        if len(set(seen.values())) > 1:
            fault(f"the static .tar.gz link different {library} versions: {seen}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command = sys.argv[1]
    if command == "sbom" and len(sys.argv) == 4:
        check_sbom(sys.argv[2], sys.argv[3])
    elif command == "manifests" and len(sys.argv) == 4:
        check_manifests(sys.argv[2], sys.argv[3])
    elif command == "static-versions":
        check_static_versions(sys.argv[2:])
    else:
        sys.exit(__doc__)
    for message in faults:
        print(f"FAULT: {message}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
