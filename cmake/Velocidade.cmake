# Build speed: precompiled headers, unity builds and a faster linker, applied in one
# place to every target of the tree once all of them are declared.
#
# One set of precompiled headers (the standard library, Qt and GoogleTest, which
# most units parse again and again) is compiled once for the libraries and once for
# the executables, and reused by every target of the same kind: a PCH carries the
# position-independence flags it was made with, and libraries and executables differ
# there. A target with other Qt modules or definitions still gets the shared PCH;
# where the compiler finds it does not fit, it reads the headers as text, so the
# result never depends on it. The moc file of each target (mocs_compilation.cpp,
# empty in nearly every test program) is compiled without it: loading the headers
# took some 3 s a program, for nothing.
#
# Every library of the areas (a korvanto_* library declared under src/, a new area's
# included as soon as its folder arrives) and any other library named in
# KORVANTO_UNITY_ALVOS is a unity build: its sources are compiled a few at a time
# in one unit, in batches small enough that a change rebuilds little. A source that
# cannot share a unit with the others of its library is listed in
# KORVANTO_FORA_DA_UNIDADE below, with the reason, and is compiled on its own
# (SKIP_UNITY_BUILD_INCLUSION). File-local helpers (in an anonymous namespace) are
# named apart from those of the other sources of the same library (a form's cx()
# is cxCadforn() in frmcadforn.cpp), since in one unit the same name is a
# redefinition or, worse, an overload of the other that the compiler may pick
# silently; so the batches can be cut anywhere. A new source whose helper clashes
# fails to compile with "redefinition of" or "ambiguous": its helper is renamed
# (or, if it cannot be, the source is added to the list). scripts/windows-check
# checks the same units for Windows.
#
# A test program whose sources declare no Q_OBJECT (nor Q_GADGET, Q_NAMESPACE or an
# included .moc) gets no automatic moc step: its generated moc file was empty, and
# its step and compile cost some 0.6 s a program; it also let the program compile
# only once every library it links was built.

option(KORVANTO_PCH "Precompiled headers shared by the targets" ON)
option(KORVANTO_UNITY "Unity builds of the areas' libraries" ON)
set(KORVANTO_UNITY_BATCH 6 CACHE STRING "Sources per unit of a unity build")
set(KORVANTO_UNITY_ALVOS korvanto_platform korvanto_core korvanto_widgets korvanto_schema korvanto_reports korvanto_shell
    korvanto_registers korvanto_products korvanto_taxation korvanto_taxation_forms korvanto_nfe_monitor
    korvanto_nfe_codigos korvanto_nfe_entry korvanto_nfe_transmission korvanto_programa korvanto_stock
    korvanto_stock_xml_import korvanto_finance_receivables korvanto_sales korvanto_helpdesk korvanto_finance_slips
    korvanto_nfe_legacy_entry korvanto_nfe_legacy_transmission korvanto_finance_payables)

# <target>|<source, from the target's folder>|why it is compiled on its own.
set(KORVANTO_FORA_DA_UNIDADE
    "korvanto_platform|instalacao.cpp|includes <windows.h> on Windows, whose macros would reach the sources after it"
    "korvanto_widgets|impressoras.cpp|includes <windows.h> on Windows, whose macros would reach the sources after it"
    "korvanto_core|odbc.cpp|includes <windows.h> on Windows, whose macros would reach the sources after it"
    "korvanto_widgets|sons.cpp|includes <windows.h> on Windows, whose macros would reach the sources after it"
    "korvanto_nfe_transmission|modulocte.cpp|using namespace detalhe (its DataBr() against secoesnfe.cpp's), FimDeLinha"
    "korvanto_nfe_transmission|valorescte.cpp|using namespace detalhe, which would reach the sources after it"
)

# The linker: lld, else gold, when the compiler can use them; a test program links
# in about half the time of the default one, and there are a hundred and fifty.
# KORVANTO_LINKER names another (the -fuse-ld= word), or "default" for the compiler's.
set(KORVANTO_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: lld, else gold, when they work)")
if(NOT MSVC AND NOT KORVANTO_LINKER STREQUAL "default")
    include(CheckLinkerFlag)
    set(candidatos ${KORVANTO_LINKER})
    if(NOT candidatos)
        set(candidatos lld gold)
    endif()
    foreach(ld IN LISTS candidatos)
        string(MAKE_C_IDENTIFIER "KORVANTO_LD_${ld}" teste)
        check_linker_flag(CXX -fuse-ld=${ld} ${teste})
        if(${teste})
            add_link_options(-fuse-ld=${ld})
            break()
        elseif(KORVANTO_LINKER)
            message(WARNING "KORVANTO_LINKER: the compiler cannot link with -fuse-ld=${ld}; using its own linker")
        endif()
    endforeach()
endif()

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

# Whether a target's sources (and the headers beside them of the same name, which
# AUTOMOC reads too) declare anything moc must see.
function(korvanto_precisa_moc alvo out)
    get_target_property(fontes ${alvo} SOURCES)
    get_target_property(pasta ${alvo} SOURCE_DIR)
    set(resposta OFF)
    foreach(f IN LISTS fontes)
        if(f MATCHES "^\\$<")
            set(resposta ON)
            break()
        endif()
        if(NOT IS_ABSOLUTE "${f}")
            set(f "${pasta}/${f}")
        endif()
        get_filename_component(base "${f}" NAME_WE)
        get_filename_component(dir "${f}" DIRECTORY)
        foreach(arquivo "${f}" "${dir}/${base}.h" "${dir}/${base}_p.h")
            if(EXISTS "${arquivo}" AND NOT IS_DIRECTORY "${arquivo}")
                file(STRINGS "${arquivo}" achados REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include[ \t]+[\"<][^\">]*\\.moc[\">]")
                if(achados)
                    set(resposta ON)
                    break()
                endif()
            endif()
        endforeach()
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
        get_target_property(pasta ${alvo} SOURCE_DIR)
        get_target_property(pasta_build ${alvo} BINARY_DIR)
        string(FIND "${pasta}/" "${PROJECT_SOURCE_DIR}/src/" em_src)
        if(alvo IN_LIST KORVANTO_UNITY_ALVOS OR (em_src EQUAL 0 AND alvo MATCHES "^korvanto_"
                AND tipo MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY)$"))
            set(unidade ON)
        else()
            set(unidade OFF)
        endif()
        if(KORVANTO_UNITY AND unidade)
            set_target_properties(${alvo} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANTO_UNITY_BATCH})
            foreach(linha IN LISTS KORVANTO_FORA_DA_UNIDADE)
                string(REPLACE "|" ";" campos "${linha}")
                list(GET campos 0 dono)
                list(GET campos 1 fonte)
                if(dono STREQUAL alvo)
                    set_source_files_properties(${pasta}/${fonte} TARGET_DIRECTORY ${alvo}
                        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endforeach()
        endif()
        string(FIND "${pasta}/" "${PROJECT_SOURCE_DIR}/tests/" em_tests)
        get_target_property(automoc ${alvo} AUTOMOC)
        if(automoc AND (em_tests EQUAL 0 OR alvo STREQUAL "korvanto_pch_testes"))
            korvanto_precisa_moc(${alvo} precisa)
            if(NOT precisa)
                set_target_properties(${alvo} PROPERTIES AUTOMOC OFF)
                set(automoc OFF)
            endif()
        endif()
        if(KORVANTO_PCH AND automoc)
            set_source_files_properties(${pasta_build}/${alvo}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${alvo}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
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
