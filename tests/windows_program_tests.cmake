# The Windows program under Wine (run by tools/test_windows.sh, which makes the Wine
# prefix): the self-test, and every picture scene at 1366x768 taken once and then checked
# by the same scripts and probes as on Linux; the checkers that compute positions are
# Windows programs too, so they measure with the Windows texts and fonts.
# Each Windows program gets a small launcher in wine/, so the scripts run it as they run
# the Linux one (inside xvfb-run, with the arguments as they are: Unix paths reach the
# program through Wine's Z: drive).
function(pulsewick_wine_launcher target)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/wine/${target}
    CONTENT "#!/bin/sh\nexec \"${PULSEWICK_WINE64}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
foreach(target pulsewick grid_picture_check transport_probes dialog_shots_check section_shots_check)
  pulsewick_wine_launcher(${target})
endforeach()
set(wine ${CMAKE_CURRENT_BINARY_DIR}/wine)
# png_check only reads pixels: the native one (no Wine start per picture), and then the
# Windows one is not built.
if(EXISTS ${PULSEWICK_HOST_TOOLS}/png_check)
  set(png_check ${PULSEWICK_HOST_TOOLS}/png_check)
  set_target_properties(png_check PROPERTIES EXCLUDE_FROM_ALL TRUE)
else()
  pulsewick_wine_launcher(png_check)
  set(png_check ${wine}/png_check)
endif()
set(scripts ${CMAKE_CURRENT_SOURCE_DIR})
find_program(XVFB_RUN xvfb-run REQUIRED)
set(shots ${CMAKE_CURRENT_BINARY_DIR}/wine_shots)

# Skipped (77) when the checks that come late with slow frames fail twice, in a run whose
# frames were slower than the script's waits assume.
add_test(NAME wine_selftest COMMAND ${scripts}/selftest_run_test.sh ${wine}/pulsewick)
set_tests_properties(wine_selftest PROPERTIES TIMEOUT 800 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)

# All 39 scenes once; the checks below read these pictures (PULSEWICK_SHOTS).
add_test(NAME wine_shots_all
  COMMAND ${scripts}/shots_all_test.sh ${wine}/pulsewick ${png_check} 1366 768)
set_tests_properties(wine_shots_all PROPERTIES TIMEOUT 400 RESOURCE_LOCK xvfb
  FIXTURES_SETUP wine_shots ENVIRONMENT "PULSEWICK_KEEP_SHOTS=${shots}")
set(checks
  "wine_shots_grid|shots_grid_test.sh|${wine}/grid_picture_check"
  "wine_shots_sections|shots_sections_test.sh|${wine}/section_shots_check"
  "wine_shots_dialogs|shots_dialogs_test.sh|${wine}/dialog_shots_check"
  "wine_shots_transport|shots_transport_test.sh|${png_check}|${wine}/transport_probes")
foreach(check ${checks})
  string(REPLACE "|" ";" parts "${check}")
  list(POP_FRONT parts name script)
  add_test(NAME ${name} COMMAND ${scripts}/${script} ${wine}/pulsewick ${parts})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine_shots
    ENVIRONMENT "PULSEWICK_SHOTS=${shots};PULSEWICK_SIZES=1366x768")
endforeach()

# The command line's errors: the window program still prints the message and the usage
# text (with the Windows name of the settings folder) and ends with 2. Under Xvfb and in
# turn with the other window tests: Wine's desktop process, started by the first window
# program of the prefix, needs a display that lasts.
foreach(case ${PULSEWICK_CMDLINE_CASES})
  pulsewick_cmdline_case("${case}")
  add_test(NAME wine_cmdline_process_${case_name}
    COMMAND ${XVFB_RUN} -a ${CMAKE_COMMAND} -DPROGRAM=${wine}/pulsewick "-DARGS=${case_args}"
            "-DMESSAGE=${case_message}" "-DSETTINGS_PLACE=%APPDATA%"
            -P ${scripts}/cmdline_process.cmake)
  set_tests_properties(wine_cmdline_process_${case_name} PROPERTIES RESOURCE_LOCK xvfb)
endforeach()

# The next two change the settings of a prefix: each in turn in a second prefix of the leg
# (PULSEWICK_WINE_SETTINGS_PREFIX), beside the other tests, on displays found from a
# number of their own.
# Display scaling: the window keeps the wanted size in pixels at 96, 120 and 144 dpi, and
# the interactive window, grown on its second frame, stays centred on a 1920x1080 screen
# and fits a 1366x768 one.
add_test(NAME wine_dpi COMMAND ${scripts}/wine_dpi_test.sh ${wine}/pulsewick ${png_check} ${PULSEWICK_WINE64})
set_tests_properties(wine_dpi PROPERTIES TIMEOUT 400 RESOURCE_LOCK wine_settings_prefix
  ENVIRONMENT PULSEWICK_XVFB_FROM=300)

# The Windows fonts folder with stand-in font files under the Windows names.
add_test(NAME wine_fonts COMMAND ${scripts}/wine_fonts_test.sh ${wine}/pulsewick
  ${wine}/dialog_shots_check ${shots}/1366x768/main.png)
set_tests_properties(wine_fonts PROPERTIES TIMEOUT 400 RESOURCE_LOCK wine_settings_prefix
  FIXTURES_REQUIRED wine_shots ENVIRONMENT PULSEWICK_XVFB_FROM=300)

# ctest starts the costliest tests first; a fresh build folder has no timings yet, so the
# long runs under Wine say theirs (seconds on 2 processors): the pictures, which the checks
# and the fonts test wait for, the display-scaling test, which shares the second prefix with
# the fonts test, then the longest test programs. ctest starts a test that runs alone only
# when nothing else runs, so at the end, after the others have drained; the pictures wait
# for the self-test instead, which then runs first.
set_tests_properties(wine_shots_all PROPERTIES DEPENDS wine_selftest)
set(wine_costs
  wine_shots_all=60 wine_dpi=50 wine_fonts=21 song_dialogs_app_test=13 dialogs_test=7
  app_test=7 track_grid_test=6 section_band_test=6 app_engine_link_test=5 engine_sdl_test=5
  transport_test=5 wine_shots_transport=4)
foreach(entry ${wine_costs})
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 test)
  list(GET entry 1 cost)
  set_tests_properties(${test} PROPERTIES COST ${cost})
endforeach()
