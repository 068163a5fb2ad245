# Compiles through ccache when it is installed (its cache lives outside the clone, in
# ccache's own folder, ~/.cache/ccache unless CCACHE_DIR says otherwise). Paths are hashed
# relative to the source tree, so that a fresh clone of the same sources hits the cache.
# Without ccache the compilers run as they are.
find_program(TARRABEL_CCACHE ccache)
if(TARRABEL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=true ${TARRABEL_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
