# The AVX2 kernels' object may define only code of its own instruction set: a shared inline
# function or template compiled here could be picked by the linker for the baseline code
# too, and run AVX2 instructions on a processor without them. It may also hold nothing that
# runs when the module loads. Run as: cmake -DNM=... -DOBJDUMP=... -DOBJECTS=... -P this file
foreach(object ${OBJECTS})
    execute_process(COMMAND ${NM} -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    set(shared "")
    foreach(line ${lines})
        # Defined global or weak code: T, W, V, u, i (the address may be missing in a COFF).
        if(line MATCHES "^[0-9a-fA-F]* *[TWVui] (.*)$")
            set(name "${CMAKE_MATCH_1}")
            if(NOT name MATCHES "avx2|^DW\\.ref\\.|^\\.refptr\\.|^\\.weak\\.")
                string(APPEND shared "  ${name}\n")
            endif()
        endif()
    endforeach()
    if(shared)
        message(FATAL_ERROR "${object} defines code shared with other files:\n${shared}")
    endif()
    execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections)
    if(sections MATCHES "init_array|\\.ctors")
        message(FATAL_ERROR "${object} holds code that runs at load time")
    endif()
endforeach()
message(STATUS "AVX2 kernels isolated")
