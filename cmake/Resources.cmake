# Compiled-in resources whose pictures are drawn as SVG sources in the tree.
#
# pictavo_add_resources(<target> NAME <name> QRC <file.qrc> [ART <art.txt>] [GENERATED <path>...]
#                       [SINGLE_SIZE])
#
# <file.qrc> is the deliverable's one hand-written resource list; every path in it is relative
# to the .qrc's folder. A path that the art manifest produces is rendered from its SVG at build
# time; every other path is copied from the source tree. The staged tree is compiled with rcc
# into <target>. A static library's resources must be pulled in with Q_INIT_RESOURCE(<name>).
#
# Art manifest lines (blank lines and lines starting with # are skipped):
#   <svg, relative to the manifest>  <path as listed in the .qrc>  [WxH] [#from=#to ...]
# Without a size the SVG's own size is used; an output ending in .ico is written as an icon.
# Each #from=#to draws the SVG with one colour swapped (a button's hover or pressed state).
# Every drawn .png also gets a twice-as-large <name>@2x.png beside it, listed in the compiled
# resources next to its original: Qt picks it on screens of two device pixels per pixel, and
# a sheet scaled to a high DPI names it instead of stretching the small one. SINGLE_SIZE leaves
# the twins out, for art that is already drawn at every size it is used at (an icon theme).
#
# GENERATED names .qrc paths that a custom command of the calling folder writes into the
# staging folder (pictavo_resource_stage gives it), for art that is not drawn from an SVG.
function(pictavo_resource_stage name out)
  set(${out} ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources PARENT_SCOPE)
endfunction()

function(pictavo_add_resources target)
  cmake_parse_arguments(R "SINGLE_SIZE" "NAME;QRC;ART" "GENERATED" ${ARGN})
  get_filename_component(qrc ${R_QRC} ABSOLUTE)
  get_filename_component(qrc_dir ${qrc} DIRECTORY)
  pictavo_resource_stage(${R_NAME} stage)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qrc})

  set(rendered ${R_GENERATED})
  set(doubled "")
  set(staged "")
  foreach(path IN LISTS R_GENERATED)
    list(APPEND staged ${stage}/${path})
  endforeach()
  if(R_ART)
    get_filename_component(art ${R_ART} ABSOLUTE)
    get_filename_component(art_dir ${art} DIRECTORY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${art})
    file(STRINGS ${art} lines)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line STREQUAL "" OR line MATCHES "^#")
        continue()
      endif()
      separate_arguments(parts UNIX_COMMAND "${line}")
      list(LENGTH parts count)
      if(count LESS 2)
        message(FATAL_ERROR "${art}: cannot read the line '${line}'")
      endif()
      list(GET parts 0 svg)
      list(GET parts 1 out)
      set(options "")
      if(count GREATER 2)
        list(SUBLIST parts 2 -1 options)
      endif()
      set(outputs ${stage}/${out})
      if(out MATCHES "\\.png$" AND NOT R_SINGLE_SIZE)
        string(REGEX REPLACE "\\.png$" "@2x.png" out2x ${out})
        list(APPEND outputs ${stage}/${out2x})
        list(APPEND options --with-2x)
        list(APPEND doubled ${out})
      endif()
      add_custom_command(OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E env ${PICTAVO_RUN_ENV}
                $<TARGET_FILE:pictavo_svgrender> ${art_dir}/${svg} ${stage}/${out} ${options}
        DEPENDS pictavo_svgrender ${art_dir}/${svg}
        COMMENT "Drawing ${out}"
        VERBATIM)
      list(APPEND rendered ${out})
      list(APPEND staged ${outputs})
    endforeach()
  endif()

  # Every file the .qrc lists that is not drawn is copied as it is.
  file(READ ${qrc} qrc_text)
  string(REGEX MATCHALL "<file[^>]*>[^<]+</file>" entries "${qrc_text}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "<file[^>]*>([^<]+)</file>" "\\1" path "${entry}")
    string(STRIP "${path}" path)
    list(FIND rendered ${path} drawn)
    if(drawn EQUAL -1)
      if(NOT EXISTS ${qrc_dir}/${path})
        message(FATAL_ERROR "${qrc} lists ${path}, which is neither in the tree nor drawn")
      endif()
      add_custom_command(OUTPUT ${stage}/${path}
        COMMAND ${CMAKE_COMMAND} -E copy ${qrc_dir}/${path} ${stage}/${path}
        DEPENDS ${qrc_dir}/${path}
        VERBATIM)
      list(APPEND staged ${stage}/${path})
    endif()
  endforeach()

  # The compiled list is the hand-written one with each drawn picture's @2x twin added.
  foreach(path IN LISTS doubled)
    string(REGEX REPLACE "\\.png$" "@2x.png" path2x ${path})
    string(REPLACE "<file>${path}</file>" "<file>${path}</file><file>${path2x}</file>"
           qrc_text "${qrc_text}")
  endforeach()
  get_filename_component(qrc_name ${qrc} NAME)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${R_NAME}.cpp)
  file(GENERATE OUTPUT ${stage}/${qrc_name} CONTENT "${qrc_text}")
  add_custom_command(OUTPUT ${cpp}
    COMMAND Qt5::rcc --name ${R_NAME} --output ${cpp} ${stage}/${qrc_name}
    DEPENDS ${stage}/${qrc_name} ${staged}
    COMMENT "Compiling the ${R_NAME} resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
