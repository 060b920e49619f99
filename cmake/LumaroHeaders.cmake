# lumaro_headers(TARGET): makes the headers of the current folder, and only those,
# reachable as "<folder>/<Name>.h" for TARGET and for whatever links TARGET.
#
# Each library gets an include root of its own in the build tree, holding links to the
# headers of its folder (not of its subfolders, which are libraries of their own). A
# library therefore sees the headers of the libraries it links and nothing else: a
# header included against the direction of the layers is not found, and the build stops
# there rather than at the link or not at all.
#
# The root is brought up to date, not made afresh: every configure (each run of
# scripts/build.sh is one) would otherwise give the links and the files generated into
# the root (Product.h) a new time, and everything that includes them would be compiled
# again although nothing changed.
function(lumaro_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(links ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(MAKE_DIRECTORY ${links})
  set(wanted "")
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    list(APPEND wanted ${name})
    set(link ${links}/${name})
    # A link that already points at the header stays as it is.
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} points_at)
      if(points_at STREQUAL header)
        continue()
      endif()
    endif()
    file(REMOVE ${link})
    file(CREATE_LINK ${header} ${link} SYMBOLIC)
  endforeach()
  # A header removed from the folder is gone here too; files generated into the root
  # (not links) are left to whoever writes them.
  file(GLOB present LIST_DIRECTORIES false ${links}/*.h)
  foreach(entry IN LISTS present)
    get_filename_component(name ${entry} NAME)
    if(IS_SYMLINK ${entry} AND NOT name IN_LIST wanted)
      file(REMOVE ${entry})
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
