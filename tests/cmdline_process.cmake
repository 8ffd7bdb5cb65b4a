# Runs PROGRAM with ARGS (separated by |) and checks that it exits with code 2, writes
# nothing to standard output, and writes MESSAGE, an empty line and the usage text to
# standard error. SETTINGS_PLACE: the usage text's name of the settings folder on this
# system (default the Linux one).
if(NOT DEFINED SETTINGS_PLACE)
  set(SETTINGS_PLACE "~/.config")
endif()
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(usage [==[pulsewick [--data FOLDER] [--size WxH] [--no-focus] [--shots FOLDER [--only NAME,NAME]] [--selftest FILE]
  --data FOLDER    songs, kits and settings are in this folder (not in Documents and ~/.config)
  --size WxH       the size of the window in pixels
  --shots FOLDER   take a picture of each screen and state into this folder, then quit
  --only NAMES     with --shots: only these screens
  --selftest FILE  make mouse and key events, check the results, write the log to FILE, then quit
  --no-focus       the window does not take the keyboard at its start]==])
string(REPLACE "~/.config" "${SETTINGS_PLACE}" usage "${usage}")
set(expected "${MESSAGE}\n\n${usage}\n")
if(NOT code EQUAL 2)
  message(FATAL_ERROR "exit code ${code}, wanted 2; standard error:\n${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "unexpected standard output:\n${out}")
endif()
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "standard error:\n[${err}]\nwanted:\n[${expected}]")
endif()
