# The camera benchmark compares against OpenCV's undistortPoints (calib3d) and
# perspectiveTransform when OpenCV is installed.
find_package(OpenCV QUIET COMPONENTS core imgproc calib3d)
if(OpenCV_FOUND)
  target_include_directories(${_name} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(${_name} PRIVATE ${OpenCV_LIBS})
  target_compile_definitions(${_name} PRIVATE STELMAR_BENCH_OPENCV=1)
endif()
