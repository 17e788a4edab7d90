# Copies Camera.wav, Help/index.htm and, when the folder has none yet,
# HotKey.ini into the program folder.
# cmake -DRESOURCES=<resources folder> -DPROGRAM_FOLDER=<folder> -P fill-program-folder.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable RESOURCES PROGRAM_FOLDER)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${PROGRAM_FOLDER}/Help")
file(COPY_FILE "${RESOURCES}/Camera.wav" "${PROGRAM_FOLDER}/Camera.wav" ONLY_IF_DIFFERENT)
file(COPY_FILE "${RESOURCES}/Help/index.htm" "${PROGRAM_FOLDER}/Help/index.htm" ONLY_IF_DIFFERENT)

# The program finds its INI files without regard to case, so a "hotkey.ini"
# of the user's counts as present.
file(GLOB present RELATIVE "${PROGRAM_FOLDER}" "${PROGRAM_FOLDER}/*")
list(TRANSFORM present TOLOWER)
if(NOT "hotkey.ini" IN_LIST present)
  file(COPY_FILE "${RESOURCES}/HotKey.ini" "${PROGRAM_FOLDER}/HotKey.ini")
endif()
