# Every tst_*.cpp of the calling folder becomes one QtTest program and one ctest test.
# SUPPORT: extra sources compiled into each of them; LIBS: what they link.
function(orvane_glob_tests)
  cmake_parse_arguments(A "" "" "LIBS;SUPPORT;PROPERTIES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} ${A_SUPPORT})
    target_link_libraries(${name} PRIVATE Qt6::Test ${A_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(${name} PRIVATE
      ORVANE_FIXTURES_DIR="${ORVANE_SHARED_DIR}/fixtures"
      ORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(${name} localdata)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ORVANE_NO_MODAL_BOXES=1;QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/xdg-data/${name};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/xdg-config/${name};QT_LOGGING_RULES=*.debug=false"
      TIMEOUT 180 ${A_PROPERTIES})
  endforeach()
endfunction()

# A static library from globbed sources; an empty translation unit keeps a folder
# that holds only headers (so far) buildable.
function(orvane_library name)
  set(srcs ${ARGN})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// nothing yet\n")
    list(APPEND ARGN ${stub})
  endif()
  add_library(${name} STATIC ${ARGN})
endfunction()
