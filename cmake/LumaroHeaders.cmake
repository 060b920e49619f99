# lumaro_headers(TARGET): makes the headers of the current folder, and only those,
# reachable as "<folder>/<Name>.h" for TARGET and for whatever links TARGET.
#
# Each library gets an include root of its own in the build tree, holding links to the
# headers of its folder (not of its subfolders, which are libraries of their own). A
# library therefore sees the headers of the libraries it links and nothing else: a
# header included against the direction of the layers is not found, and the build stops
# there rather than at the link or not at all.
function(lumaro_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Start afresh, so that a header removed from the folder is gone here too.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
