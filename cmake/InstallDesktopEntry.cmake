# Run by `cmake --install`: writes <prefix>/share/applications/parlenta.desktop
# from resources/app/parlenta.desktop.in for the prefix given then, so that the
# entry starts <prefix>/bin/parlenta whatever characters the prefix holds.
#
# Quoting follows the desktop entry specification 1.4: Exec holds the program
# as one double-quoted argument in which '"', '`', '$' and '\' are escaped with
# a backslash, a literal '%' is written "%%", and then the escape rule of string
# values doubles every backslash; TryExec is a string value, so only the
# backslash is doubled there. A prefix with control characters has no safe
# form in a launcher and is refused.
get_filename_component(_parlenta_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(_parlenta_program "${_parlenta_prefix}/bin/parlenta")
foreach(_parlenta_code RANGE 1 31)
  string(ASCII ${_parlenta_code} _parlenta_control)
  string(FIND "${_parlenta_program}" "${_parlenta_control}" _parlenta_at)
  if(NOT _parlenta_at EQUAL -1)
    message(FATAL_ERROR "The install prefix must not hold control characters: ${_parlenta_prefix}")
  endif()
endforeach()

set(_parlenta_argument "${_parlenta_program}")
string(REPLACE "\\" "\\\\" _parlenta_argument "${_parlenta_argument}")
string(REPLACE "\"" "\\\"" _parlenta_argument "${_parlenta_argument}")
string(REPLACE "`" "\\`" _parlenta_argument "${_parlenta_argument}")
string(REPLACE "$" "\\$" _parlenta_argument "${_parlenta_argument}")
string(REPLACE "\\" "\\\\" _parlenta_argument "${_parlenta_argument}")
string(REPLACE "%" "%%" _parlenta_argument "${_parlenta_argument}")
set(PARLENTA_DESKTOP_EXEC "\"${_parlenta_argument}\"")
string(REPLACE "\\" "\\\\" PARLENTA_DESKTOP_TRY_EXEC "${_parlenta_program}")

set(_parlenta_entry "$ENV{DESTDIR}${_parlenta_prefix}/share/applications/parlenta.desktop")
message(STATUS "Installing: ${_parlenta_entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/../resources/app/parlenta.desktop.in" "${_parlenta_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_parlenta_entry}")
