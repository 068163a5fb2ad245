# Fails when a file of the editor includes a plug-in format's header: the VST 3 SDK's
# (pluginterfaces/, public.sdk/, base/), LV2's (lv2/), CLAP's (clap/) or one of the
# project's format folders (Vst3/, Lv2/, Lv2Ui/, Clap/). The editor reaches a plug-in only
# through the editor model. Run as: cmake -DEDITOR_DIR=<source/Editor> -P <this file>
file(GLOB_RECURSE _files "${EDITOR_DIR}/*.h" "${EDITOR_DIR}/*.cpp")
if(NOT _files)
    message(FATAL_ERROR "no editor files under ${EDITOR_DIR}")
endif()
set(_format_include
    "^[ \t]*#[ \t]*include[ \t]*[<\"](pluginterfaces/|public\\.sdk/|base/source/|base/thread/|lv2/|clap/|Vst3/|Lv2/|Lv2Ui/|Clap/)")
set(_found "")
foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _lines REGEX "#[ \t]*include")
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "${_format_include}")
            file(RELATIVE_PATH _shown "${EDITOR_DIR}" "${_file}")
            string(APPEND _found "\n  ${_shown}: ${_line}")
        endif()
    endforeach()
endforeach()
if(_found)
    message(FATAL_ERROR "editor files include a plug-in format's header:${_found}")
endif()
list(LENGTH _files _count)
message(STATUS "${_count} editor files, none includes a format header")
