# Run with cmake -P: writes OUTPUT from TEMPLATE with the bytes of INPUT, its line ends made
# LINE_ENDINGS (LF or CRLF) whatever the checkout gave.
foreach(variable INPUT TEMPLATE OUTPUT LINE_ENDINGS)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "GenerateResourceUnit.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPLACE "0x0d," "" bytes "${bytes}")

if(LINE_ENDINGS STREQUAL "CRLF")
    string(REPLACE "0x0a," "0x0d,0x0a," bytes "${bytes}")
elseif(NOT LINE_ENDINGS STREQUAL "LF")
    message(FATAL_ERROR "LINE_ENDINGS must be LF or CRLF, not ${LINE_ENDINGS}")
endif()

# Every byte is five characters: "0xNN,".
string(LENGTH "${bytes}" characters)
math(EXPR RESOURCE_SIZE "${characters} / 5")

# Sixteen bytes a line (CMake's expressions have no counted repetition).
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " RESOURCE_BYTES "    ${bytes}")
set(RESOURCE_LINE_ENDINGS ${LINE_ENDINGS})
get_filename_component(RESOURCE_FILE_NAME "${INPUT}" NAME)

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
