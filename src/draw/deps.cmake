# Image files are decoded with stb_image and written with stb_image_write; both are
# header-only and compiled into ImageFile.cpp.
pkg_check_modules(STB REQUIRED stb)
target_include_directories(obj_${_name} SYSTEM PUBLIC ${STB_INCLUDE_DIRS})
target_include_directories(stelmar_${_name} SYSTEM PUBLIC ${STB_INCLUDE_DIRS})
