# Included by an install before it writes anything: notes the folders it is
# about to make, so that scripts/uninstall.sh removes those and no folder that
# was there before.
cmake_policy(VERSION 3.25)

# Writes to <record> the folders of <folders> (relative to the prefix) that are
# not there yet, with the folders above them up to the prefix itself. A folder
# that a former install into the same prefix made, and that is still there,
# stays the install's own.
function(pelorin_note_install_folders record folders)
  string(REGEX REPLACE "/+$" "" root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(candidates "${root}")
  foreach(folder IN LISTS folders)
    while(NOT folder STREQUAL "")
      list(APPEND candidates "${root}/${folder}")
      cmake_path(GET folder PARENT_PATH folder)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES candidates)

  set(formerly_made "")
  if(EXISTS "${record}")
    file(STRINGS "${record}" formerly_made)
  endif()
  set(made "")
  foreach(folder IN LISTS candidates)
    if(NOT IS_DIRECTORY "${folder}" OR folder IN_LIST formerly_made)
      string(APPEND made "${folder}\n")
    endif()
  endforeach()
  file(WRITE "${record}" "${made}")
endfunction()
