# The FFT benchmarks compare against FFTW in single precision when it is installed.
if(FFTW3F_FOUND)
  target_link_libraries(${_name} PRIVATE PkgConfig::FFTW3F)
  target_compile_definitions(${_name} PRIVATE STELMAR_BENCH_FFTW=1)
endif()
