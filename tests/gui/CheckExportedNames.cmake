# Run with cmake -P -DLIBRARY=<shared library> -DNM=<nm>: fails unless the library's dynamic
# symbol table defines every name of the embedded description's accessor.
foreach(variable LIBRARY NM)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckExportedNames.cmake needs -D${variable}=...")
    endif()
endforeach()

execute_process(
    COMMAND ${NM} -D -C --defined-only ${LIBRARY}
    OUTPUT_VARIABLE symbols
    ERROR_VARIABLE nm_errors
    RESULT_VARIABLE nm_result)

if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}: ${nm_errors}")
endif()

set(missing "")
foreach(name
        "KelvarisLumGuiData::kelvarislum_gui_json"
        "KelvarisLumGuiData::namedResourceList"
        "KelvarisLumGuiData::originalFilenames"
        "KelvarisLumGuiData::getNamedResource(char const*, int&)"
        "KelvarisLumGuiData::getNamedResourceOriginalFilename(char const*)")
    string(FIND "${symbols}" " ${name}\n" position)
    if(position EQUAL -1)
        list(APPEND missing "${name}")
    endif()
endforeach()

if(missing)
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "${LIBRARY} does not export: ${missing_text}")
endif()

message(STATUS "${LIBRARY} exports the embedded description's accessor")
