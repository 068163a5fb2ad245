# The CLAP headers as Debian ships them with DPF (package dpf-source). Only their clap/
# folder goes on the include path, through a folder of the build tree that holds nothing
# but a link to it, so that nothing else of DPF can be included by accident.
set(TARRABEL_CLAP_HEADERS_DIR "/usr/share/dpf/distrho/src/clap"
    CACHE PATH "The folder holding the CLAP headers (entry.h, plugin.h, ext/...)")

if(NOT EXISTS "${TARRABEL_CLAP_HEADERS_DIR}/entry.h" OR
   NOT EXISTS "${TARRABEL_CLAP_HEADERS_DIR}/ext/params.h")
    message(FATAL_ERROR "CLAP headers not found in ${TARRABEL_CLAP_HEADERS_DIR} "
        "(package dpf-source; or set TARRABEL_CLAP_HEADERS_DIR)")
endif()

set(_clap_include "${PROJECT_BINARY_DIR}/clap-include")
file(MAKE_DIRECTORY "${_clap_include}")
file(CREATE_LINK "${TARRABEL_CLAP_HEADERS_DIR}" "${_clap_include}/clap" SYMBOLIC)

add_library(clap_headers INTERFACE)
target_include_directories(clap_headers SYSTEM INTERFACE "${_clap_include}")
