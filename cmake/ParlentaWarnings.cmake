# Strict warnings and Qt's safety defines for our own targets (not for whisper.cpp,
# whose headers come in as system headers). CI builds with PARLENTA_WERROR=ON,
# so that a warning fails the run.
option(PARLENTA_WERROR "Treat warnings in our own code as errors" OFF)

function(parlenta_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(PARLENTA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_TO_ASCII)
endfunction()
