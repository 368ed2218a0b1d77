# moc must rerun when a globbed header appears, but its depfile only names the files it saw
# last time. A list file that changes with the set of headers, read in the directory of the
# target (so autogen depends on it), makes it rerun.
function(kv_watch_globbed_headers)
    list(JOIN ARGN "\n# " header_list)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kv_globbed_files.cmake
         CONTENT "# ${header_list}\n")
    include(${CMAKE_CURRENT_BINARY_DIR}/kv_globbed_files.cmake)
endfunction()

# Each subsystem folder is one static library of every .cpp in it (not in subfolders),
# so adding a class means adding its files, not editing a list.
function(kv_add_subsystem target)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
        kv_watch_globbed_headers(${headers})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    endif()
endfunction()
