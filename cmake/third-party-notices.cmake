# Writes the third-party notices of statically linked programs (the Windows .exe, the Linux
# .tar.gz's tools): every component the linker took code from, as the programs' map files show,
# with the Debian package it came from, where that package's source is, its licence and the
# licence's text. Made at each link from the package database, so that it names what the
# programs really contain, at the versions they were built with.
# Usage: cmake -DMAPS=<linker map;...> -DPROGRAMS=<file name;...> -DOUTPUT=<notices file>
#              -DPROJECT_DIRS=<dir;dir> -DHOMEPAGE=<where the releases are published>
#              -DBUILD_GUIDE=<the section of doc/DEVELOPMENT.md on building them>
#              -DLICENSE_FILE=<the name the tool's own licence has beside the notices> -P this file

# The components the notices know, by the Debian source packages that ship them (a pattern: the
# cross compilers' runtimes and C library come from sources of their own); a file name pattern
# tells winpthreads from the rest of the mingw-w64 runtime. The common licence texts are those the
# component's licence asks to travel with it that its copyright file only refers to. The SPDX
# expression is the licence as the release's SBOMs give it (release/sbom.py reads it from the
# notices); a LicenseRef- stands for the parts that the component's copyright file lists.
set(components libgcrypt libgpg-error gcc_runtime glibc winpthreads mingw_runtime)
set(libgcrypt_name "libgcrypt")
set(libgcrypt_source "^libgcrypt20$")
set(libgcrypt_files ".*")
set(libgcrypt_licence "LGPL-2.1-or-later")
set(libgcrypt_spdx "LGPL-2.1-or-later")
set(libgcrypt_texts LGPL-2.1)
set(libgpg-error_name "libgpg-error")
set(libgpg-error_source "^libgpg-error$")
set(libgpg-error_files ".*")
set(libgpg-error_licence "LGPL-2.1-or-later")
set(libgpg-error_spdx "LGPL-2.1-or-later")
set(libgpg-error_texts LGPL-2.1)
set(gcc_runtime_name "GCC runtime libraries (libstdc++, libgcc)")
set(gcc_runtime_source "^gcc-(mingw-w64|[0-9]+(-cross)?)$")
set(gcc_runtime_files ".*")
set(gcc_runtime_licence "GPL-3.0-or-later with the GCC Runtime Library Exception")
set(gcc_runtime_spdx "GPL-3.0-or-later WITH GCC-exception-3.1")
set(gcc_runtime_texts GPL-3)
set(glibc_name "the GNU C Library (glibc)")
set(glibc_source "^(glibc|cross-toolchain-base)$")
set(glibc_files ".*")
set(glibc_licence "LGPL-2.1-or-later, with parts under other free licences (its copyright file)")
set(glibc_spdx "LGPL-2.1-or-later AND LicenseRef-glibc-other-parts")
set(glibc_texts LGPL-2.1)
set(winpthreads_name "winpthreads")
set(winpthreads_source "^mingw-w64$")
set(winpthreads_files "^lib(win)?pthread\\.a$")
set(winpthreads_licence "MIT (expat), with parts under BSD-3-Clause and in the public domain")
set(winpthreads_spdx "MIT AND BSD-3-Clause AND LicenseRef-winpthreads-public-domain-parts")
set(winpthreads_texts "")
set(mingw_runtime_name "mingw-w64 runtime (start-up code, C runtime support, import libraries)")
set(mingw_runtime_source "^mingw-w64$")
set(mingw_runtime_files ".*")
set(mingw_runtime_licence "ZPL-2.1, with parts under permissive licences and in the public domain")
set(mingw_runtime_spdx "ZPL-2.1 AND LicenseRef-mingw-w64-other-parts")
set(mingw_runtime_texts "")
set(LGPL-2.1_title "GNU Lesser General Public License, version 2.1")
set(GPL-3_title "GNU General Public License, version 3")

function(dpkg_query output)
  execute_process(COMMAND dpkg-query ${ARGN} OUTPUT_VARIABLE result RESULT_VARIABLE status
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(result "")
  endif()
  set(${output} "${result}" PARENT_SCOPE)
endfunction()

# What the linker took: the archives it included members of, and the objects it loaded whole.
set(map_lines)
foreach(map IN LISTS MAPS)
  file(STRINGS "${map}" lines REGEX "^(/|LOAD /)")
  list(APPEND map_lines ${lines})
endforeach()
set(linked)
foreach(line IN LISTS map_lines)
  if(line MATCHES "^(/[^ (]+\\.a)\\([^)]+\\)$")
    list(APPEND linked "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^LOAD (/[^ ]+\\.o)$")
    list(APPEND linked "${CMAKE_MATCH_1}")
  endif()
endforeach()
set(system_files)
foreach(file IN LISTS linked)
  file(REAL_PATH "${file}" file)
  set(own OFF)
  foreach(dir IN LISTS PROJECT_DIRS)
    cmake_path(IS_PREFIX dir "${file}" NORMALIZE own)
    if(own)
      break()
    endif()
  endforeach()
  if(NOT own)
    list(APPEND system_files "${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES system_files)
if(NOT system_files)
  message(FATAL_ERROR "${MAPS} name no library the programs were linked with")
endif()

# Each file to its component.
foreach(file IN LISTS system_files)
  dpkg_query(owner --search "${file}")
  # A package of several architectures is named with its own: "libc6-dev:amd64: /usr/...".
  if(NOT owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
    message(FATAL_ERROR "No Debian package holds ${file}, which the program was linked with")
  endif()
  set(package "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  dpkg_query(source --show "--showformat=\${source:Package}" "${package}")
  cmake_path(GET file FILENAME name)
  set(found "")
  foreach(component IN LISTS components)
    if(source MATCHES "${${component}_source}" AND name MATCHES "${${component}_files}")
      set(found ${component})
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "The program links ${file} from Debian package ${package} (source "
                        "${source}), which the third-party notices do not describe: add it to "
                        "${CMAKE_CURRENT_LIST_FILE}")
  endif()
  list(APPEND ${found}_names "${name}")
  list(APPEND ${found}_packages "${package}")
endforeach()

list(JOIN PROGRAMS " and " programs)
list(LENGTH PROGRAMS program_count)
if(program_count EQUAL 1)
  set(is_are "is")
  set(it_they "it contains")
  set(new_programs "a new ${programs}")
else()
  set(is_are "are")
  set(it_they "they contain")
  set(new_programs "new programs")
endif()
set(lgpl_components)
foreach(component IN ITEMS libgcrypt libgpg-error glibc)
  if(${component}_packages)
    list(APPEND lgpl_components "${${component}_name}")
  endif()
endforeach()
list(POP_BACK lgpl_components last_lgpl_component)
list(JOIN lgpl_components ", " lgpl_components)
if(lgpl_components)
  set(lgpl_components "${lgpl_components} and ${last_lgpl_component} are")
  set(either "any of them")
else()
  set(lgpl_components "${last_lgpl_component} is")
  set(either "it")
endif()
set(title "Third-party components in ${programs}")
string(REGEX REPLACE "." "=" title_rule "${title}")
string(CONCAT notices
  "${title}\n${title_rule}\n\n"
  "${programs} ${is_are} linked statically. Besides the tool's own code (MIT licence, see\n"
  "${LICENSE_FILE}) ${it_they} the components below, taken from Debian's packages of them.\n"
  "This file was written at the build, from the files the linker took and the Debian\n"
  "packages that held them.\n\n"
  "${lgpl_components} under the GNU Lesser General Public\n"
  "License, version 2.1 or later. You may use a changed build of ${either}: the source of\n"
  "korvastel-hash, and the Debian source packages named below, are published beside each\n"
  "release's downloads at\n"
  "${HOMEPAGE}\n"
  "and building from that source (doc/DEVELOPMENT.md, \"${BUILD_GUIDE}\") against your\n"
  "build of the libraries links them into ${new_programs}.\n")
set(copyright_files)
set(licence_texts)
set(number 0)
foreach(component IN LISTS components)
  if(NOT ${component}_packages)
    continue()
  endif()
  math(EXPR number "${number} + 1")
  list(REMOVE_DUPLICATES ${component}_names)
  list(REMOVE_DUPLICATES ${component}_packages)
  list(JOIN ${component}_names ", " names)
  string(APPEND notices "\n${number}. ${${component}_name}\n"
                        "   Licence: ${${component}_licence}\n"
                        "   SPDX licence expression: ${${component}_spdx}\n"
                        "   Linked from: ${names}\n")
  # The component's packages come from one source package, and so share its version.
  set(packages)
  foreach(package IN LISTS ${component}_packages)
    dpkg_query(version --show "--showformat=\${Version}" "${package}")
    list(APPEND packages "${package} ${version}")
  endforeach()
  list(JOIN packages ", " packages)
  list(GET ${component}_packages 0 package)
  dpkg_query(source_version --show "--showformat=\${source:Version}" "${package}")
  dpkg_query(built_using --show "--showformat=\${Built-Using}" "${package}")
  dpkg_query(source --show "--showformat=\${source:Package}" "${package}")
  string(REPLACE "+" "%2B" url_version "${source_version}")
  string(APPEND notices
    "   Debian packages: ${packages}\n"
    "   Source: Debian source package ${source}, version ${source_version}\n"
    "     (apt-get source ${source}=${source_version};\n"
    "     https://snapshot.debian.org/package/${source}/${url_version}/)\n")
  if(built_using)
    string(APPEND notices "     built with the sources of Debian's ${built_using}\n")
  endif()
  # Components of one source share one copyright file, which appears once, under the name of
  # the package that first referred to it.
  string(REGEX REPLACE ":.*" "" package_name "${package}")
  file(REAL_PATH /usr/share/doc/${package_name}/copyright copyright_file)
  list(FIND copyright_files "${copyright_file}" index)
  if(index EQUAL -1)
    list(LENGTH copyright_files index)
    list(APPEND copyright_files "${copyright_file}")
    set(copyright_title_${index} "Debian copyright file of ${package_name}")
  endif()
  string(APPEND notices "   Copyright and licence: \"${copyright_title_${index}}\" below\n")
  foreach(text IN LISTS ${component}_texts)
    string(APPEND notices "   Licence text: \"${${text}_title}\" below\n")
    list(APPEND licence_texts ${text})
  endforeach()
endforeach()

set(index 0)
foreach(copyright_file IN LISTS copyright_files)
  file(READ "${copyright_file}" text)
  set(title "${copyright_title_${index}}")
  string(REGEX REPLACE "." "=" rule "${title}")
  string(APPEND notices "\n\n${title}\n${rule}\n\n${text}")
  math(EXPR index "${index} + 1")
endforeach()
list(REMOVE_DUPLICATES licence_texts)
foreach(text IN LISTS licence_texts)
  file(READ /usr/share/common-licenses/${text} licence)
  string(REGEX REPLACE "." "=" rule "${${text}_title}")
  string(APPEND notices "\n\n${${text}_title}\n${rule}\n\n${licence}")
endforeach()

file(WRITE "${OUTPUT}" "${notices}")
