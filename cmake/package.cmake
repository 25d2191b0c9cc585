# What `cmake --install` puts in place: the core's static libraries and
# headers with a CMake package (find_package(quarvel) gives quarvel::core),
# and the programs.
include(CMakePackageConfigHelpers)

# quarvel::core brings the three core libraries and what they need.
add_library(quarvel_core INTERFACE)
target_link_libraries(quarvel_core INTERFACE quarvel_training)
add_library(quarvel::core ALIAS quarvel_core)
set_target_properties(quarvel_engine PROPERTIES EXPORT_NAME engine)
set_target_properties(quarvel_datafiles PROPERTIES EXPORT_NAME datafiles)
set_target_properties(quarvel_training PROPERTIES EXPORT_NAME training)
set_target_properties(quarvel_core PROPERTIES EXPORT_NAME core)

# The headers keep their folders under include/quarvel, so that they are
# included as in the tree: #include "engine/network.h".
install(TARGETS quarvel_engine quarvel_datafiles quarvel_training quarvel_core
  EXPORT quarvelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quarvel)
set(quarvel_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/quarvel)
install(EXPORT quarvelTargets NAMESPACE quarvel:: DESTINATION ${quarvel_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/quarvelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/quarvelConfig.cmake INSTALL_DESTINATION ${quarvel_package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/quarvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quarvelConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/quarvelConfigVersion.cmake
  DESTINATION ${quarvel_package_dir})

install(TARGETS quarvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quarvel)
  install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
