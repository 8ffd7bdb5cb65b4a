# Runs the program (inside Xvfb) with a fresh data folder and a pictures folder, and
# checks that it exits 0 after writing DIR/shots/800x500/main.png of 800 x 500 pixels.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/data)
execute_process(COMMAND ${PROGRAM} --data ${DIR}/data --shots ${DIR}/shots --only main --size 800x500
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit code ${code}, wanted 0; standard error:\n${err}")
endif()
set(png ${DIR}/shots/800x500/main.png)
if(NOT EXISTS ${png})
  message(FATAL_ERROR "no picture ${png}; standard error:\n${err}")
endif()
# The PNG signature, then the IHDR chunk: width and height as big-endian words.
file(READ ${png} signature LIMIT 8 HEX)
file(READ ${png} size OFFSET 16 LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "00000320000001f4")
  message(FATAL_ERROR "${png} is not an 800 x 500 PNG (${signature}, ${size})")
endif()
