# Run by CPack after it has made the archives (CPACK_POST_BUILD_SCRIPTS): rewrites each .tar.gz
# and .zip so that the same sources give the same bytes wherever and whenever they are built.
# CPack alone takes time stamps from the build and lists the archives' members in the order the
# file system gives them. Here every time stamp is the release's (the latest changelog entry's, or
# the caller's SOURCE_DATE_EPOCH), members are sorted by name, owned by root, with modes that do
# not depend on the umask. (The Debian packages are debhelper's, reproducible by its own steps.)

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
  run(${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${folder})
  run(chmod -R u=rwX,go=rX ${folder})
  run(find ${folder} -exec touch -h -d @${epoch} {} +)
  set(${folder_variable} ${folder} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  unpack_normalised(${package} folder)
  file(GLOB top_level RELATIVE ${folder} ${folder}/*)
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
  endif()
  file(REMOVE_RECURSE ${folder})
endforeach()
