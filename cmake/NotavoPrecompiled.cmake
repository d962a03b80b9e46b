# Precompiled Qt headers, set up for every C++ target of the tree from this one place once
# all targets exist (notavo_precompile_qt_headers() at the end of the top-level file), so no
# folder's own CMakeLists.txt has to know about them.
#
# Parsing the Qt headers is most of the work of compiling one of our files: a widget file
# spends about two seconds on them, a QtTest file more. Targets that compile with the same
# flags share one precompiled header (REUSE_FROM): a header built for one target is only
# valid for files compiled with the same definitions that the Qt headers look at, so targets
# are grouped by folder (the folder's own definitions, and QtTest's QT_TESTCASE_BUILDDIR),
# by the Qt modules they compile against (QtTest includes more with QT_WIDGETS_LIB and
# QT_NETWORK_LIB defined) and by their own definitions, options and visibility. CMake
# compiles with -Winvalid-pch, so a header that did not fit would show, and fail a -Werror
# build, instead of slowing it down unseen.
#
# GCC only: clang rejects a precompiled header whose definitions differ at all, and the
# fuzzing builds, which use clang, are small.
option(NOTAVO_PCH "Precompile the Qt headers (GCC)" ON)

set(_notavo_pch_Core
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir>
    <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList>
    <QtCore/QLocale> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess>
    <QtCore/QRegularExpression> <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList>
    <QtCore/QTemporaryDir> <QtCore/QThread> <QtCore/QTimer> <QtCore/QVariant> <algorithm>
    <functional> <memory> <optional> <vector>)
set(_notavo_pch_Gui
    <QtGui/QAction> <QtGui/QColor> <QtGui/QFont> <QtGui/QFontMetrics> <QtGui/QGuiApplication>
    <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPalette> <QtGui/QScreen>
    <QtGui/QTextBlock> <QtGui/QTextCursor> <QtGui/QTextDocument>)
set(_notavo_pch_Widgets
    <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QMenu> <QtWidgets/QPlainTextEdit> <QtWidgets/QPushButton>
    <QtWidgets/QWidget>)
set(_notavo_pch_Network <QtNetwork/QHostAddress> <QtNetwork/QTcpServer> <QtNetwork/QTcpSocket>
                        <QtNetwork/QUdpSocket>)
set(_notavo_pch_Test <QtTest/QSignalSpy> <QtTest/QTest>)

# Every target defined in a folder and the folders below it.
function(_notavo_targets_below dir out)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _notavo_targets_below(${sub} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# The Qt modules whose headers a target compiles against: those it links, directly or
# through the usage requirements of the libraries it links. Libraries a static library links
# privately ($<LINK_ONLY:...>) give no headers and are left out.
function(_notavo_qt_modules target out)
    set(modules "")
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        if(t MATCHES "^Qt6::(Core|Gui|Widgets|Network|DBus|Test)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        set(links "")
        if(t STREQUAL target)
            get_target_property(links ${t} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
        foreach(lib IN LISTS links interface)
            if(lib AND NOT lib MATCHES "^\\$<" AND TARGET ${lib})
                list(APPEND queue ${lib})
            endif()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(notavo_precompile_qt_headers)
    if(NOT NOTAVO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    _notavo_targets_below(${PROJECT_SOURCE_DIR} targets)
    set(keys "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(own OR reused)
            continue() # set up by its own folder
        endif()
        _notavo_qt_modules(${target} modules)
        if(NOT modules)
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        get_target_property(definitions ${target} COMPILE_DEFINITIONS)
        get_target_property(options ${target} COMPILE_OPTIONS)
        get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
        string(MD5 key "${dir}|${modules}|${definitions}|${options}|${visibility}")
        if(NOT key IN_LIST keys)
            list(APPEND keys ${key})
            set(_group_${key} "")
            set(_modules_${key} ${modules})
        endif()
        list(APPEND _group_${key} ${target})
    endforeach()

    foreach(key IN LISTS keys)
        set(group ${_group_${key}})
        # The target with the most files builds the header; a lone target of one or two
        # files would spend more on the header than it saves.
        set(owner "")
        set(most 0)
        foreach(target IN LISTS group)
            get_target_property(sources ${target} SOURCES)
            list(FILTER sources INCLUDE REGEX "\\.cpp$")
            list(LENGTH sources count)
            if(count GREATER most)
                set(owner ${target})
                set(most ${count})
            endif()
        endforeach()
        list(LENGTH group members)
        if(members EQUAL 1 AND most LESS 3)
            continue()
        endif()
        set(headers "")
        foreach(module IN LISTS _modules_${key})
            if(DEFINED _notavo_pch_${module})
                list(APPEND headers ${_notavo_pch_${module}})
            endif()
        endforeach()
        target_precompile_headers(${owner} PRIVATE ${headers})
        foreach(target IN LISTS group)
            if(NOT target STREQUAL owner)
                target_precompile_headers(${target} REUSE_FROM ${owner})
            endif()
        endforeach()
    endforeach()
endfunction()
