# The program's icon: one drawing, which every rendering of it is made from
# at build time (the window's pixels, the installed PNGs, the Windows .ico).
set(RAVOLT_ICON_SVG ${PROJECT_SOURCE_DIR}/data/ravolt.svg)

# ravolt_render_icon(<png> <size>): a build rule for the icon as a PNG of
# size by size pixels.
function(ravolt_render_icon png size)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  cmake_path(GET png PARENT_PATH dir)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${RAVOLT_ICON_SVG}
    DEPENDS ${RAVOLT_ICON_SVG} VERBATIM)
endfunction()
