include(CMakePackageConfigHelpers)

set(package_folder "${CMAKE_INSTALL_LIBDIR}/cmake/ozn")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/oznConfigVersion.cmake" COMPATIBILITY SameMajorVersion)

install(TARGETS ozn EXPORT ozn INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY include/ozn TYPE INCLUDE)
install(EXPORT ozn NAMESPACE ozn:: FILE oznConfig.cmake DESTINATION "${package_folder}")
install(FILES "${PROJECT_BINARY_DIR}/oznConfigVersion.cmake" DESTINATION "${package_folder}")
