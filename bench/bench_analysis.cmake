# The image-motion benchmarks compare against OpenCV's pyramids, Harris and FAST corners,
# pyrDown, optical flow and robust similarity when OpenCV is installed (benchmark-only
# dependency).
find_package(OpenCV QUIET COMPONENTS core imgproc video calib3d features2d)
if(OpenCV_FOUND)
  target_include_directories(${_name} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(${_name} PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(${_name} PRIVATE STELMAR_BENCH_OPENCV=1)
endif()
