# The GPU layer renders through EGL and OpenGL ES 3 (Mesa on a headless machine).
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET GLOBAL egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET GLOBAL glesv2)
target_link_libraries(obj_${_name} PUBLIC PkgConfig::EGL PkgConfig::GLESV2)
target_link_libraries(stelmar_${_name} PUBLIC PkgConfig::EGL PkgConfig::GLESV2)
