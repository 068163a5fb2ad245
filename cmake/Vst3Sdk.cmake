# The VST 3 SDK as Debian ships it with JUCE: interfaces, base library and the
# public helper classes we build on. Compiled once into a static library with
# the SDK's own warnings left alone.
set(TARRABEL_VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST 3 SDK sources")

if(NOT EXISTS "${TARRABEL_VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
    message(FATAL_ERROR "VST 3 SDK not found in ${TARRABEL_VST3_SDK_DIR} (package juce-modules-source-data)")
endif()

set(_sdk "${TARRABEL_VST3_SDK_DIR}")
add_library(vst3sdk STATIC
    ${_sdk}/pluginterfaces/base/conststringtable.cpp
    ${_sdk}/pluginterfaces/base/coreiids.cpp
    ${_sdk}/pluginterfaces/base/funknown.cpp
    ${_sdk}/pluginterfaces/base/ustring.cpp
    ${_sdk}/base/source/baseiids.cpp
    ${_sdk}/base/source/fbuffer.cpp
    ${_sdk}/base/source/fdebug.cpp
    ${_sdk}/base/source/fobject.cpp
    ${_sdk}/base/source/fstreamer.cpp
    ${_sdk}/base/source/fstring.cpp
    ${_sdk}/base/source/updatehandler.cpp
    ${_sdk}/base/thread/source/flock.cpp
    ${_sdk}/public.sdk/source/common/memorystream.cpp
    ${_sdk}/public.sdk/source/common/pluginview.cpp
    ${_sdk}/public.sdk/source/vst/vstbus.cpp
    ${_sdk}/public.sdk/source/vst/vstcomponent.cpp
    ${_sdk}/public.sdk/source/vst/vstcomponentbase.cpp
    ${_sdk}/public.sdk/source/vst/vsteditcontroller.cpp
    ${_sdk}/public.sdk/source/vst/vstinitiids.cpp
    ${_sdk}/public.sdk/source/vst/vstparameters.cpp
    # Ids the installed SDK's id sources leave out but its own sources use: part of this
    # library, so that each is defined once and no second library closes a link loop.
    ${PROJECT_SOURCE_DIR}/cmake/vst3sdk/InterfaceIds.cpp
)
target_include_directories(vst3sdk SYSTEM PUBLIC ${_sdk})
target_compile_features(vst3sdk PUBLIC cxx_std_20)
target_compile_definitions(vst3sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
target_compile_options(vst3sdk PRIVATE -w)
set_target_properties(vst3sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(WIN32)
    target_link_libraries(vst3sdk PUBLIC ole32)
else()
    find_package(Threads REQUIRED)
    target_link_libraries(vst3sdk PUBLIC Threads::Threads)
endif()

# The classes of the SDK's public part that the installed SDK lacks (cmake/vst3sdk/): the
# audio-effect base and the class factory, written for this project. Included as
# "vst3sdk/...".
add_library(vst3sdk_additions STATIC
    ${PROJECT_SOURCE_DIR}/cmake/vst3sdk/AudioEffect.cpp
    ${PROJECT_SOURCE_DIR}/cmake/vst3sdk/PluginFactory.cpp)
target_include_directories(vst3sdk_additions PUBLIC ${PROJECT_SOURCE_DIR}/cmake)
target_link_libraries(vst3sdk_additions PUBLIC vst3sdk)
set_target_properties(vst3sdk_additions PROPERTIES POSITION_INDEPENDENT_CODE ON)
tarrabel_warnings(vst3sdk_additions)

# The SDK's own host-side message and attribute list classes, for the project's host.
add_library(vst3sdk_hosting STATIC
    ${_sdk}/public.sdk/source/vst/hosting/hostclasses.cpp
    ${_sdk}/public.sdk/source/vst/hosting/pluginterfacesupport.cpp)
target_link_libraries(vst3sdk_hosting PUBLIC vst3sdk)
target_compile_options(vst3sdk_hosting PRIVATE -w)
set_target_properties(vst3sdk_hosting PROPERTIES POSITION_INDEPENDENT_CODE ON)
