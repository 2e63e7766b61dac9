# The layers' includes: a layer includes only itself and the layers below it,
# no toolkit stands outside the front ends, and Xlib and the Windows API stay
# in their backends.
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
# Layers, lowest first: calc and platform (side by side), table, tracker.
set(layers calc platform table tracker)
# What each layer may not include, as regular expressions on the include line.
set(forbidden_calc "\"(platform|table|tracker|ui)/" "\"(desktop|recognizer|card_library|table_finder|hand_tracker|front_end|main_form)\\.h\"")
set(forbidden_platform "\"(table|tracker|ui)/" "\"(main_core|evaluator|cards|window_model)\\.h\"")
set(forbidden_table "\"(tracker|ui)/" "\"(hand_tracker|front_end|main_form|trace)\\.h\"")
set(forbidden_tracker "\"ui/" "\"(main_form|about_box|results_grid)\\.h\"")
# No layer below the front ends uses a toolkit.
set(toolkit "<Q[A-Za-z]*>" "<Qt[A-Za-z]*/" "<gtk/")

set(problems "")
foreach(layer IN LISTS layers)
    file(GLOB_RECURSE files "${SOURCE_DIR}/src/${layer}/*.h" "${SOURCE_DIR}/src/${layer}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
        get_filename_component(name "${file}" NAME)
        foreach(line IN LISTS includes)
            foreach(pattern IN LISTS forbidden_${layer} toolkit)
                if(line MATCHES "${pattern}")
                    string(APPEND problems "\n  src/${layer}/${name}: ${line}")
                endif()
            endforeach()
            # Xlib belongs to the X11 backend's own files.
            if(line MATCHES "<X11/" AND NOT (layer STREQUAL "platform" AND name MATCHES "^x11_"))
                string(APPEND problems "\n  src/${layer}/${name}: ${line}")
            endif()
            # The Windows API belongs to the Win32 backend's sources, not even its header.
            if(line MATCHES "<(windows|winuser|wingdi|tlhelp32|psapi)\\.h>" AND
               NOT (layer STREQUAL "platform" AND name MATCHES "^win32_.*\\.cpp$"))
                string(APPEND problems "\n  src/${layer}/${name}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(problems)
    message(FATAL_ERROR "includes that cross the layers:${problems}")
endif()
message(STATUS "every layer includes only what lies below it")
