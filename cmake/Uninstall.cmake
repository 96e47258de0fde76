# cmake -DBUILD=<build dir> -DPREFIX=<prefix> -P Uninstall.cmake, with DESTDIR in the
# environment as for installing: removes exactly what installing this build puts there. The
# list comes from installing into a scratch directory, so it follows the install rules and
# needs no record of an earlier install.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=dir -DPREFIX=prefix -P Uninstall.cmake")
endif()
set(stage "${BUILD}/uninstall-stage")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
                        ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE staged)
if(NOT staged EQUAL 0)
  message(FATAL_ERROR "cannot list the installed files from ${BUILD}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${stage}" "${stage}/*")
set(root "$ENV{DESTDIR}")
foreach(file IN LISTS files)
  if(EXISTS "${root}/${file}" OR IS_SYMLINK "${root}/${file}")
    message(STATUS "Removing: ${root}/${file}")
    file(REMOVE "${root}/${file}")
  endif()
endforeach()
# The directories of Karel's own data and documents go too once they are empty; the shared
# ones (bin, man) stay.
set(dirs "")
foreach(file IN LISTS files)
  get_filename_component(dir "${file}" DIRECTORY)
  while(dir MATCHES "/share/(doc/)?karel(-server)?(/|$)")
    list(APPEND dirs "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(dir IN LISTS dirs)
  file(GLOB left "${root}/${dir}/*" "${root}/${dir}/.*")
  if(IS_DIRECTORY "${root}/${dir}" AND NOT left)
    message(STATUS "Removing: ${root}/${dir}/")
    file(REMOVE_RECURSE "${root}/${dir}")
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
