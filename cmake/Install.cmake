# Install rules shared by the deliverables.
#
# The package keeps the layout of build/bin: every program and every library the bridge loads
# sits in one application folder, /usr/lib/pictavo, because the bridge loads its modules and
# the viewer starts Fileward from the program's own folder. RUNPATH $ORIGIN finds the private
# libraries there.
#
# pictavo_install_app_folder(<target>...) installs programs, shared libraries and modules into
# the application folder; the package's test expects exactly the files installed this way.
set(PICTAVO_INSTALL_APP_DIR lib/pictavo)

function(pictavo_install_app_folder)
  install(TARGETS ${ARGN}
    RUNTIME DESTINATION ${PICTAVO_INSTALL_APP_DIR}
    LIBRARY DESTINATION ${PICTAVO_INSTALL_APP_DIR})
  set_property(GLOBAL APPEND PROPERTY PICTAVO_APP_FOLDER_TARGETS ${ARGN})
endfunction()
