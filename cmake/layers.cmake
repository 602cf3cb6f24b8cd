# kelp_layers(folder...): one static library kelp_<folder> per folder, bottom first. Each library
# links the one before it and compiles with an include directory of its own that holds a link
# to its folder and to every folder below it, and nothing else: the project root is not on its
# include path, so "#include \"output/x.h\"" from automaton/ is a missing file, not a silent
# reach upward. The folders support/ and runtime/ take their sources from the runtime lists
# (KELP_RUNTIME_DEFINITION_FILES), which must name every source those folders hold.
# driver/main.cpp and driver/app.cpp belong to the executables: the appinfo record that
# support/ prints is defined by the program that links it (kelp here, a parser program its own).
function(kelp_layers)
  set(kelp_below "")
  set(kelp_previous "")
  foreach(kelp_folder ${ARGN})
    file(GLOB kelp_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${kelp_folder}/*.cpp)
    list(FILTER kelp_sources EXCLUDE REGEX ".*_test\\.cpp$")
    list(FILTER kelp_sources EXCLUDE REGEX ".*/driver/(main|app)\\.cpp$")
    if(kelp_folder STREQUAL "support" OR kelp_folder STREQUAL "runtime")
      set(kelp_listed "")
      foreach(kelp_file ${KELP_RUNTIME_DEFINITION_FILES})
        if(kelp_file MATCHES "^${kelp_folder}/")
          list(APPEND kelp_listed ${PROJECT_SOURCE_DIR}/${kelp_file})
        endif()
      endforeach()
      foreach(kelp_file ${kelp_sources})
        if(NOT kelp_file IN_LIST kelp_listed)
          message(FATAL_ERROR "${kelp_file}: ${kelp_folder}/ is what parser programs carry; list the "
                              "file in output/templates/runtime_sources.cmake or move it up a layer")
        endif()
      endforeach()
      set(kelp_sources ${kelp_listed})
    endif()
    list(APPEND kelp_below ${kelp_folder})
    set(kelp_include ${PROJECT_BINARY_DIR}/layers/${kelp_folder})
    file(MAKE_DIRECTORY ${kelp_include})
    foreach(kelp_reachable ${kelp_below})
      if(NOT EXISTS ${kelp_include}/${kelp_reachable})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${kelp_reachable} ${kelp_include}/${kelp_reachable} SYMBOLIC)
      endif()
    endforeach()
    add_library(kelp_${kelp_folder} STATIC ${kelp_sources})
    target_include_directories(kelp_${kelp_folder} PRIVATE ${kelp_include})
    if(kelp_previous)
      target_link_libraries(kelp_${kelp_folder} PUBLIC kelp_${kelp_previous})
    endif()
    set(kelp_previous ${kelp_folder})
  endforeach()
endfunction()
