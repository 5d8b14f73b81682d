# What the three action and value plug-ins share: a MODULE library without a shared-object
# name, staged into the build's plug-in folder and installed to the program's, with the run
# path that finds the contacts library.
function(tavix_add_action_plugin name)
    add_library(${name} MODULE ${ARGN})
    target_link_libraries(${name} PRIVATE tavix-plugin-interface tavix-contacts)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${TAVIX_STAGE_SHARE_DIR}/tavix/plugins
        NO_SONAME ON
        INSTALL_RPATH "$ORIGIN/../lib:/usr/share/tavix/opt/qtm11/lib:/usr/share/tavix/opt/qtm11/plugins:/usr/share/tavix/opt/qtm11/plugins/mediaservice:/usr/share/tavix/opt/qtm11/plugins/playlistformats:/usr/share/tavix/opt/qtm11/plugins/versit:/usr/share/tavix/opt/qtm11/plugins/audio:/usr/share/tavix/opt/qtm11/plugins/serviceframework:/usr/share/tavix/opt/qtm11/plugins/contacts:/usr/share/tavix/lib")
    install(TARGETS ${name} LIBRARY DESTINATION share/tavix/plugins)
endfunction()
