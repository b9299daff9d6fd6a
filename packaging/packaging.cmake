# The toy as desktop software, and the Debian packages made by CPack
# (`cpack -G DEB` in the build folder):
#
#   fuurin           the toy and ovrun in lib/fuurin/ beside FUURIN.bmp (each
#                    finds its files beside its real executable), relative
#                    symlinks to them in bin/, ovpack in bin/, the desktop
#                    entry, icons, manual pages (component "toy")
#   libovengine-dev  headers, libraries, pkg-config file, CMake package
#                    (component "dev": every install rule without a component)
#
# The toy's package depends on what dpkg-shlibdeps finds its programs use; the
# development package on the -dev packages that own the pkg-config modules
# ovengine.pc requires, asked of pkg-config and dpkg at configure time.

set(OV_TOY_DIR ${CMAKE_INSTALL_LIBDIR}/fuurin)
set(OV_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${OV_PACKAGING_DIR}/bin)

if(TARGET fuurin AND TARGET ovrun)
    install(TARGETS fuurin ovrun RUNTIME DESTINATION ${OV_TOY_DIR} COMPONENT toy)
    install(FILES ${CMAKE_SOURCE_DIR}/assets/FUURIN.bmp DESTINATION ${OV_TOY_DIR} COMPONENT toy)
    # A symlink keeps the toy's base path right: the kernel resolves it for
    # /proc/self/exe, so the programs still look beside their real files.
    foreach(ov_program fuurin ovrun)
        file(RELATIVE_PATH ov_link_target /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${OV_TOY_DIR}/${ov_program})
        file(CREATE_LINK ${ov_link_target} ${OV_PACKAGING_DIR}/bin/${ov_program} SYMBOLIC)
        install(FILES ${OV_PACKAGING_DIR}/bin/${ov_program} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT toy)
    endforeach()

    install(FILES ${CMAKE_SOURCE_DIR}/packaging/fuurin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT toy)
    # The icons, drawn from the first face of the strip.
    add_executable(fuurin_icons tools/fuurin_icons.cpp tools/png_file.cpp)
    target_include_directories(fuurin_icons PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(fuurin_icons PRIVATE ov_warnings PkgConfig::PNG)
    set(ov_icons "")
    foreach(ov_size 16 32 48 64 128 256)
        list(APPEND ov_icons ${OV_PACKAGING_DIR}/icons/hicolor/${ov_size}x${ov_size}/apps/fuurin.png)
    endforeach()
    add_custom_command(OUTPUT ${ov_icons}
        COMMAND fuurin_icons ${CMAKE_SOURCE_DIR}/assets/FUURIN.bmp ${OV_PACKAGING_DIR}/icons 0
        DEPENDS fuurin_icons ${CMAKE_SOURCE_DIR}/assets/FUURIN.bmp
        COMMENT "Drawing the toy's icons")
    add_custom_target(fuurin_icon_files ALL DEPENDS ${ov_icons})
    install(DIRECTORY ${OV_PACKAGING_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT toy)
endif()
if(TARGET ovpack)
    install(TARGETS ovpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT toy)
endif()

# Manual pages, compressed as Debian keeps them (gzip -9n: no name or time stored).
find_program(OV_GZIP gzip)
if(OV_GZIP)
    set(ov_manuals "")
    foreach(ov_page ovpack.1 ovrun.1 fuurin.6)
        string(REGEX REPLACE ".*\\." "" ov_section ${ov_page})
        set(ov_out ${OV_PACKAGING_DIR}/man/man${ov_section}/${ov_page}.gz)
        add_custom_command(OUTPUT ${ov_out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${OV_PACKAGING_DIR}/man/man${ov_section}
            COMMAND ${OV_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/${ov_page} > ${ov_out}
            DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${ov_page})
        list(APPEND ov_manuals ${ov_out})
    endforeach()
    add_custom_target(manual_pages ALL DEPENDS ${ov_manuals})
    install(DIRECTORY ${OV_PACKAGING_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR} COMPONENT toy)
endif()

# ---- CPack: the Debian packages -------------------------------------------
set(OV_PACKAGE_MAINTAINER "fuurin maintainers <fuurin@localhost>" CACHE STRING
    "The Maintainer field of the Debian packages")
set(ov_dev_depends "")
find_program(OV_DPKG_QUERY dpkg-query)
if(OV_DPKG_QUERY)
    # The package that owns each required module's .pc file (libsdl2-dev for
    # sdl2, ...), and the one that owns pkg-config itself.
    set(ov_owned_files "")
    foreach(ov_module sdl2 ${OV_PKG_MODULES})
        execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --path ${ov_module}
            OUTPUT_VARIABLE ov_pc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ov_rc)
        if(NOT ov_rc EQUAL 0 OR ov_pc STREQUAL "")
            message(FATAL_ERROR "pkg-config does not know where ${ov_module}.pc is")
        endif()
        list(APPEND ov_owned_files ${ov_pc})
    endforeach()
    file(REAL_PATH ${PKG_CONFIG_EXECUTABLE} ov_pkg_config)
    list(APPEND ov_owned_files ${ov_pkg_config})
    foreach(ov_file IN LISTS ov_owned_files)
        file(REAL_PATH ${ov_file} ov_real)
        execute_process(COMMAND ${OV_DPKG_QUERY} -S ${ov_real}
            OUTPUT_VARIABLE ov_owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ov_rc ERROR_QUIET)
        if(NOT ov_rc EQUAL 0)  # dpkg knows the file under its unresolved name (merged /usr)
            execute_process(COMMAND ${OV_DPKG_QUERY} -S ${ov_file}
                OUTPUT_VARIABLE ov_owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE ov_rc ERROR_QUIET)
        endif()
        if(ov_rc EQUAL 0)
            string(REGEX REPLACE "[:,].*" "" ov_owner "${ov_owner}")
            list(APPEND ov_dev_depends ${ov_owner})
        else()
            message(WARNING "no Debian package owns ${ov_file}; libovengine-dev will not depend on it")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES ov_dev_depends)
endif()
string(REPLACE ";" ", " ov_dev_depends "${ov_dev_depends}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fuurin)
set(CPACK_PACKAGE_VENDOR "fuurin")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${OV_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL toy dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_TOY_PACKAGE_NAME fuurin)
set(CPACK_DEBIAN_TOY_PACKAGE_SECTION games)
set(CPACK_DEBIAN_TOY_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
# A description's first line is the package's summary.
set(CPACK_COMPONENT_TOY_DESCRIPTION "wind-chime fortune toy
風鈴くじ shows a wind chime that spins, slows down, flashes and stops on one \
of eleven faces, then the fortune's grade and two lines of advice. The \
package also holds ovrun, which runs the toy headless with scripted keys and \
screenshots, and ovpack, which builds the engine's graphics and sound packs.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libovengine-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${ov_dev_depends}")
set(CPACK_COMPONENT_DEV_DESCRIPTION "2D multimedia engine of the fuurin toy (development files)
ovSystem, ovDraw, ovSound and ovInput with SDL2 and headless backends: \
headers, static libraries, a pkg-config file and a CMake package \
(find_package(ovengine)).")
include(CPack)
