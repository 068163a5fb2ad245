# What Debian asks of the binaries it ships (lintian's hardening checks): libc calls
# with checked buffer sizes and all symbols bound at load time, so the relocation table
# can be made read-only. Release builds for Linux only; sanitizer builds need neither.
if(NOT WIN32 AND NOT TARRABEL_SANITIZE AND NOT TARRABEL_FUZZ AND CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
