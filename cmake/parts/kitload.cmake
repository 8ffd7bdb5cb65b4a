# Kit loading: no fused multiply-adds in the decoder and the resampler, whose f32 and f64
# results must round the same on every machine; libsoxr as a yardstick for the benchmark.
if(NOT MSVC)
  set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/src/kitdata.cpp
    ${CMAKE_SOURCE_DIR}/src/resample.cpp
    ${CMAKE_SOURCE_DIR}/tests/kitdata_test.cpp
    PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
endif()

if(TARGET kitdata_bench)
  pkg_check_modules(SOXR IMPORTED_TARGET soxr)
  if(SOXR_FOUND)
    target_link_libraries(kitdata_bench PRIVATE PkgConfig::SOXR)
    target_compile_definitions(kitdata_bench PRIVATE PULSEWICK_HAVE_SOXR=1)
  endif()
endif()
