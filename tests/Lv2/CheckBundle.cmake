# lv2info over the built bundle: an instrument with the event input, two outputs, the
# notification output to its editor and the
# 48 controls, its state extension, the URID map as its one required feature and the 20
# factory presets. Run as cmake -DLV2_PATH=... -P CheckBundle.cmake.
set(ENV{LV2_PATH} "${LV2_PATH}")
execute_process(COMMAND lv2info urn:hollowfen:tarrabel OUTPUT_VARIABLE info
    ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "lv2info failed (${status}): ${errors}")
endif()

function(expect what regex)
    if(NOT info MATCHES "${regex}")
        message(FATAL_ERROR "lv2info does not show ${what} (${regex}):\n${info}")
    endif()
endfunction()
expect("the instrument class" "Class: +Instrument")
expect("the state interface" "Extension Data: +http://lv2plug.in/ns/ext/state#interface")
expect("the URID map as the one required feature"
    "Required Features: +http://lv2plug.in/ns/ext/urid#map\n\tOptional")
expect("the last port" "Port 51:")
expect("the enabled designation" "Symbol: +enabled\n\t\tName: +Enabled \\(Bypass off\\)\n\t\tDesignation: +http://lv2plug.in/ns/lv2core#enabled")

string(REGEX MATCHALL "\n\tPort [0-9]+:" ports "${info}")
list(LENGTH ports portCount)
string(REGEX MATCHALL "\n\t\tName: " names "${info}")
list(LENGTH names nameCount)
string(REGEX MATCHALL "\n\t +[0-9][0-9]  [^\n]+" presetLines "${info}")
list(LENGTH presetLines presetCount)
if(NOT portCount EQUAL 52 OR NOT nameCount EQUAL 52 OR NOT presetCount EQUAL 20)
    message(FATAL_ERROR "lv2info lists ${portCount} ports, ${nameCount} names and "
        "${presetCount} presets (expected 52, 52 and 20):\n${info}")
endif()
