# Strict warnings for the project's own targets (never for the SDK's sources).
function(tarrabel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        $<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)
endfunction()
