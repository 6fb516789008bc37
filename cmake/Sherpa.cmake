# The sherpa-onnx shared libraries come from a pinned npm package, checked and
# unpacked outside the source tree by scripts/fetch-sherpa. PARLENTA_SHERPA_DIR
# may point at a folder that already holds libsherpa-onnx-c-api.so and
# libonnxruntime.so of version 2.0.3.
set(PARLENTA_SHERPA_DIR "" CACHE PATH "Folder with the sherpa-onnx 2.0.3 libraries")
if(NOT PARLENTA_SHERPA_DIR)
  execute_process(
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fetch-sherpa"
    OUTPUT_VARIABLE _sherpa_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _sherpa_rc)
  if(NOT _sherpa_rc EQUAL 0)
    message(FATAL_ERROR "Fetching sherpa-onnx failed")
  endif()
  set(PARLENTA_SHERPA_DIR "${_sherpa_dir}" CACHE PATH "Folder with the sherpa-onnx 2.0.3 libraries" FORCE)
endif()

set(PARLENTA_SHERPA_LIBRARIES
  "${PARLENTA_SHERPA_DIR}/libsherpa-onnx-c-api.so"
  "${PARLENTA_SHERPA_DIR}/libonnxruntime.so")
foreach(_lib IN LISTS PARLENTA_SHERPA_LIBRARIES)
  if(NOT EXISTS "${_lib}")
    message(FATAL_ERROR "${_lib} is missing; clear PARLENTA_SHERPA_DIR to fetch it again")
  endif()
endforeach()

add_library(sherpa_onnx_c_api SHARED IMPORTED)
set_target_properties(sherpa_onnx_c_api PROPERTIES
  IMPORTED_LOCATION "${PARLENTA_SHERPA_DIR}/libsherpa-onnx-c-api.so"
  IMPORTED_SONAME "libsherpa-onnx-c-api.so")
