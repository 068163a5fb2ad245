# Fails when any of the given binaries holds a symbol of the VST 3 SDK: the LV2 plug-in, its
# Turtle writer and the format-free libraries below them build on no SDK code.
# cmake -DTOOL=<nm> "-DBINARIES=a;b;..." -P CheckNoSdkSymbols.cmake
cmake_minimum_required(VERSION 3.25)

foreach(binary IN LISTS BINARIES)
    execute_process(COMMAND ${TOOL} -C ${binary} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${TOOL} failed on ${binary}")
    endif()
    string(REGEX MATCHALL "[^\n]*Steinberg::[^\n]*" found "${listing}")
    list(LENGTH found count)
    if(count GREATER 0)
        list(SUBLIST found 0 5 first)
        list(JOIN first "\n  " shown)
        message(FATAL_ERROR "${binary} holds ${count} symbols of the VST 3 SDK, such as\n  ${shown}")
    endif()
    message(STATUS "no SDK symbol in ${binary}")
endforeach()
