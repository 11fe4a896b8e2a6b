# Resource units: a text file compiled into an object library as the KelvarisLumGuiData unit,
# regenerated at build time whenever the file or the template changes.
set(KELVARIS_RESOURCE_UNIT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GenerateResourceUnit.cmake)

# kelvaris_add_resource_unit(<target> SOURCE <file> TEMPLATE <file.cpp.in> LINE_ENDINGS LF|CRLF)
function(kelvaris_add_resource_unit target)
    cmake_parse_arguments(ARG "" "SOURCE;TEMPLATE;LINE_ENDINGS" "" ${ARGN})

    get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
    get_filename_component(template ${ARG_TEMPLATE} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}/KelvarisLumGuiData.cpp)

    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND}
            -DINPUT=${source}
            -DTEMPLATE=${template}
            -DOUTPUT=${output}
            -DLINE_ENDINGS=${ARG_LINE_ENDINGS}
            -P ${KELVARIS_RESOURCE_UNIT_SCRIPT}
        DEPENDS ${source} ${template} ${KELVARIS_RESOURCE_UNIT_SCRIPT}
        COMMENT "Embedding ${ARG_SOURCE} with ${ARG_LINE_ENDINGS} line ends"
        VERBATIM)

    add_library(${target} OBJECT ${output})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE kelvaris_settings)
    kelvaris_hide_symbols(${target})
endfunction()
