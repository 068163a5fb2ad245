# Checks what the built module shows the system: the Linux shared object defines only
# the three entry points in its dynamic symbol table; the Windows DLL exports only its
# three entry points and imports only Windows system DLLs (no MinGW runtime).
# cmake -DPLATFORM=linux|windows -DTOOL=<nm or objdump> -DMODULE=<file> -P CheckModuleBinary.cmake
cmake_minimum_required(VERSION 3.25)

if(PLATFORM STREQUAL "linux")
    execute_process(COMMAND ${TOOL} -D --defined-only ${MODULE}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${TOOL} failed on ${MODULE}")
    endif()
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(exports "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^.* " "" name "${line}")
        list(APPEND exports "${name}")
    endforeach()
    set(expected GetPluginFactory ModuleEntry ModuleExit)
else()
    execute_process(COMMAND ${TOOL} -p ${MODULE}
        OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${TOOL} failed on ${MODULE}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
    set(allowed kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll gdi32.dll gdiplus.dll
        comdlg32.dll shell32.dll advapi32.dll shlwapi.dll uuid.dll)
    foreach(entry IN LISTS imports)
        string(REPLACE "DLL Name: " "" dll "${entry}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" lower)
        if(NOT lower IN_LIST allowed AND NOT lower MATCHES "^api-ms-win-")
            message(FATAL_ERROR "${MODULE} imports ${dll}, which is no Windows system DLL")
        endif()
        message(STATUS "imports ${dll}")
    endforeach()
    if(NOT imports)
        message(FATAL_ERROR "No import table found in ${MODULE}")
    endif()
    # The names after the export table's name pointer heading.
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)+)"
        table "${listing}")
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_@]*" entries "${CMAKE_MATCH_1}")
    set(exports "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
        list(APPEND exports "${name}")
    endforeach()
    set(expected ExitDll GetPluginFactory InitDll)
endif()

list(SORT exports)
if(NOT exports STREQUAL expected)
    message(FATAL_ERROR "${MODULE} exports [${exports}], expected [${expected}]")
endif()
message(STATUS "exports ${exports}")
