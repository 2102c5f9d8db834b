# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): rewrites each one so
# that the same sources give the same bytes wherever and whenever they are built. CPack alone
# takes time stamps from the build, lists the archives' members in the order the file system gives
# them, and counts the sizes of folders (which differ between file systems) in the .deb's
# Installed-Size. Here every time stamp is the release's (the latest changelog entry's, or the
# caller's SOURCE_DATE_EPOCH), members are sorted by name, owned by root, with modes that do not
# depend on the umask, and Installed-Size is counted as dpkg-gencontrol counts it.

# Set by cmake/cpack_per_generator.cmake where the caller did not set it.
set(epoch $ENV{SOURCE_DATE_EPOCH})

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Unpacks PACKAGE into a fresh folder whose name goes into FOLDER_VARIABLE; its members get the
# release's time and modes of u=rw(x),go=r(x).
function(unpack_normalised package folder_variable)
  set(folder ${package}.unpacked)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  if(package MATCHES "\\.d?deb$")
    run(dpkg-deb --raw-extract ${package} ${folder})
  else()
    run(${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${folder})
  endif()
  run(chmod -R u=rwX,go=rX ${folder})
  run(find ${folder} -exec touch -h -d @${epoch} {} +)
  set(${folder_variable} ${folder} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  unpack_normalised(${package} folder)
  file(GLOB top_level RELATIVE ${folder} ${folder}/*)
  list(REMOVE_ITEM top_level DEBIAN)
  file(REMOVE ${package})
  if(package MATCHES "\\.tar\\.gz$")
    run(tar --create --file=${package}.tar --format=gnu --sort=name --owner=0 --group=0
            --numeric-owner --mtime=@${epoch} --directory=${folder} ${top_level})
    run(gzip -9n ${package}.tar)
    file(RENAME ${package}.tar.gz ${package})
  elseif(package MATCHES "\\.zip$")
    # zip takes the members in the order given, and writes local times: UTC here.
    run(sh -c "find \"$1\" | LC_ALL=C sort | TZ=UTC zip -X -9 -q -@ \"$2\"" sh ${top_level}
        ${package} WORKING_DIRECTORY ${folder})
  elseif(package MATCHES "\\.d?deb$")
    file(READ ${folder}/DEBIAN/control control)
    # A debug symbols package takes its copyright and changelog from the package it serves, as
    # Debian's dbgsym packages do: its doc folder is a link to that one's.
    if(control MATCHES "\nAuto-Built-Package: debug-symbols\n"
       AND control MATCHES "(^|\n)Package: ([^\n]+)-dbgsym\n")
      file(MAKE_DIRECTORY ${folder}/usr/share/doc)
      file(CREATE_LINK ${CMAKE_MATCH_2} ${folder}/usr/share/doc/${CMAKE_MATCH_2}-dbgsym SYMBOLIC)
      run(find ${folder}/usr/share -exec touch -h -d @${epoch} {} +)
    endif()
    # The checksums of the files, and their size: one kibibyte per started kibibyte of each file
    # and one per folder or link.
    file(GLOB_RECURSE members LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
    list(SORT members)
    set(kibibytes 0)
    set(md5sums "")
    foreach(member IN LISTS members)
      if(member MATCHES "^DEBIAN(/|$)")
        continue()
      endif()
      if(IS_DIRECTORY ${folder}/${member} OR IS_SYMLINK ${folder}/${member})
        math(EXPR kibibytes "${kibibytes} + 1")
      else()
        file(SIZE ${folder}/${member} size)
        math(EXPR kibibytes "${kibibytes} + (${size} + 1023) / 1024")
        file(MD5 ${folder}/${member} md5)
        string(APPEND md5sums "${md5}  ${member}\n")
      endif()
    endforeach()
    string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kibibytes}\n" control
                         "${control}")
    file(WRITE ${folder}/DEBIAN/control "${control}")
    file(WRITE ${folder}/DEBIAN/md5sums "${md5sums}")
    run(touch -d @${epoch} ${folder}/DEBIAN/control ${folder}/DEBIAN/md5sums)
    run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
        dpkg-deb --root-owner-group -Zxz --build ${folder} ${package} OUTPUT_QUIET)
  endif()
  file(REMOVE_RECURSE ${folder})
endforeach()
