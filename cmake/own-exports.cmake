# Writes the module-definition file that the Windows program is linked with: it exports every
# function of the tool's own namespace defined in the given archives, and `main`, which calls
# them, and nothing else, so that the trace of calls can name the tool's functions without the
# .exe exporting the C and C++ runtimes or libgcrypt.
# Usage: cmake -DNM=<nm> -DARCHIVES=<archive;...> -DOUTPUT=<file.def> -P own-exports.cmake
if(NOT ARCHIVES)
  message(FATAL_ERROR "own-exports.cmake: no archives given")
endif()

execute_process(COMMAND ${NM} --defined-only --extern-only ${ARCHIVES}
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# Code symbols (type T) whose mangled names open a name nested in the namespace `korvastel`, a
# const or reference-qualified member function's included; a template of the standard library
# instantiated for the tool's types lies in `std` and stays out.
string(REGEX MATCHALL "[0-9a-f]+ T _ZN[KVRO]*9korvastel[^\n]*" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "own-exports.cmake: no function of the tool's namespace in ${ARCHIVES}")
endif()
# The entry point is the program's own too, and the outermost frame of the tool's in every trace.
list(APPEND names main)
list(JOIN names "\n  " exports)
file(WRITE "${OUTPUT}" "EXPORTS\n  ${exports}\n")
