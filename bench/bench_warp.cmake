# The warp benchmark compares against OpenCV's remap when OpenCV is installed.
if(OpenCV_FOUND)
  target_include_directories(${_name} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(${_name} PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(${_name} PRIVATE STELMAR_BENCH_OPENCV=1)
endif()
