# Build speed: precompiled headers and unity builds, applied in one place to every
# target of the tree once all of them are declared.
#
# One set of precompiled headers (the standard library, Qt and GoogleTest, which
# most units parse again and again) is compiled once for the libraries and once for
# the executables, and reused by every target of the same kind: a PCH carries the
# position-independence flags it was made with, and libraries and executables differ
# there. A target with other Qt modules or definitions still gets the shared PCH;
# where the compiler finds it does not fit, it reads the headers as text, so the
# result never depends on it.
#
# The libraries named in KORVANTO_UNITY_ALVOS are unity builds: their sources are
# compiled a few at a time in one unit, in batches small enough that a change
# rebuilds little. The others keep one unit per source: their forms each carry
# file-local helpers under the same names (ehEnter, cx, TABELA, atencao, ...), which
# would clash in one unit. A source of a listed library that cannot share a unit
# sets SKIP_UNITY_BUILD_INCLUSION in its own CMakeLists.txt, with a comment saying why.

option(KORVANTO_PCH "Precompiled headers shared by the targets" ON)
option(KORVANTO_UNITY "Unity builds of the areas' libraries" ON)
set(KORVANTO_UNITY_BATCH 6 CACHE STRING "Sources per unit of a unity build")
set(KORVANTO_UNITY_ALVOS korvanto_platform korvanto_schema korvanto_reports korvanto_programa
    korvanto_nfe_monitor korvanto_taxation)

set(KORVANTO_PCH_COMUNS
    <algorithm> <array> <functional> <map> <memory> <optional> <string> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout>
    <QKeyEvent> <QLabel> <QLineEdit> <QPushButton> <QTabWidget> <QTableWidget> <QVBoxLayout>
    <QWidget>)
set(KORVANTO_PCH_TESTES <gtest/gtest.h> <QTest> <QTemporaryDir>)

function(korvanto_alvos_de dir out)
    get_property(alvos DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        korvanto_alvos_de(${sub} deles)
        list(APPEND alvos ${deles})
    endforeach()
    set(${out} ${alvos} PARENT_SCOPE)
endfunction()

# Links Qt Widgets, directly or through the areas it links.
function(korvanto_usa_widgets alvo out)
    get_target_property(libs ${alvo} LINK_LIBRARIES)
    set(resposta OFF)
    foreach(l IN LISTS libs)
        if(l STREQUAL "Qt6::Widgets" OR l MATCHES "^korvanto_" AND TARGET ${l})
            if(l STREQUAL "Qt6::Widgets")
                set(resposta ON)
            else()
                get_property(visto GLOBAL PROPERTY KORVANTO_WIDGETS_${l} SET)
                if(NOT visto)
                    korvanto_usa_widgets(${l} dele)
                    set_property(GLOBAL PROPERTY KORVANTO_WIDGETS_${l} ${dele})
                endif()
                get_property(dele GLOBAL PROPERTY KORVANTO_WIDGETS_${l})
                if(dele)
                    set(resposta ON)
                endif()
            endif()
        endif()
        if(resposta)
            break()
        endif()
    endforeach()
    set(${out} ${resposta} PARENT_SCOPE)
endfunction()

function(korvanto_acelera_build)
    if(CMAKE_VERSION VERSION_LESS 3.16)
        return()
    endif()
    # Qt Test defines each program's source and build folders for QFINDTESTDATA,
    # which no test here uses (they run under GoogleTest's main); a definition that
    # differs from folder to folder would keep the test programs from sharing their
    # headers.
    if(KORVANTO_PCH AND TARGET Qt6::Test)
        get_target_property(definicoes Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
        list(FILTER definicoes EXCLUDE REGEX "^QT_TESTCASE_")
        set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definicoes}")
    endif()
    # The test programs' shared headers are made by a program of their own, with
    # only the flags every test program has.
    if(KORVANTO_PCH AND TARGET korvanto_testsupport)
        file(WRITE ${PROJECT_BINARY_DIR}/pch_testes.cpp "int main() { return 0; }\n")
        add_executable(korvanto_pch_testes EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/pch_testes.cpp)
        target_link_libraries(korvanto_pch_testes PRIVATE korvanto_testsupport GTest::gtest GTest::gmock)
        korvanto_test_warnings(korvanto_pch_testes)
        target_precompile_headers(korvanto_pch_testes PRIVATE ${KORVANTO_PCH_COMUNS} ${KORVANTO_PCH_TESTES})
    endif()
    korvanto_alvos_de(${PROJECT_SOURCE_DIR} alvos)
    set(dono_lib "")
    set(dono_exe "")
    foreach(alvo IN LISTS alvos)
        get_target_property(tipo ${alvo} TYPE)
        if(NOT tipo MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(fontes ${alvo} SOURCES)
        list(FILTER fontes INCLUDE REGEX "\\.cpp$")
        if(NOT fontes)
            continue()
        endif()
        korvanto_usa_widgets(${alvo} widgets)
        if(KORVANTO_UNITY AND alvo IN_LIST KORVANTO_UNITY_ALVOS)
            set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANTO_UNITY_BATCH})
        endif()
        # A shared library's own <name>_EXPORTS definition would make every other
        # target's compiler refuse the shared headers; nothing here reads it.
        if(tipo STREQUAL "SHARED_LIBRARY")
            set_target_properties(${alvo} PROPERTIES DEFINE_SYMBOL "")
        endif()
        # Targets without Qt Widgets (the platform layer's tools, the data-only
        # programs) keep their own headers: the shared set would not even be found.
        if(NOT KORVANTO_PCH OR NOT widgets)
            continue()
        endif()
        if(tipo STREQUAL "EXECUTABLE")
            get_target_property(libs ${alvo} LINK_LIBRARIES)
            if(NOT "korvanto_testsupport" IN_LIST libs OR alvo STREQUAL "korvanto_pch_testes")
                continue()
            endif()
            target_precompile_headers(${alvo} REUSE_FROM korvanto_pch_testes)
        else()
            if(dono_lib STREQUAL "")
                target_precompile_headers(${alvo} PRIVATE ${KORVANTO_PCH_COMUNS})
                set(dono_lib ${alvo})
            else()
                target_precompile_headers(${alvo} REUSE_FROM ${dono_lib})
            endif()
        endif()
    endforeach()
endfunction()
