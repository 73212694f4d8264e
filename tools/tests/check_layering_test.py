#!/usr/bin/env python3
"""Tests of tools/check_layering on scratch trees.

A small tree in the suite's shape (platform stand-ins, foundation, rules,
the two model folders of libzeobj.so (four in one case), resources, om, gui/dpkocx, gui/shell,
import; Qt as installed, found by the suite's cmake files) is configured with
the suite's own cmake/ZeBuild.cmake; each case edits it, configures it again and runs the
check on the build. A refused case must give exactly its lines, each naming
the file and line, the part and the rule; the untouched tree passes.

Usage: check_layering_test.py [--work DIR]   (default: a temporary folder)
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
SUITE = os.path.realpath(os.path.join(HERE, "..", ".."))
CHECK = os.path.join(SUITE, "tools", "check_layering")

# The scratch tree: path -> text.
BASE = {
    "CMakeLists.txt": """\
cmake_minimum_required(VERSION 3.25)
project(scratch LANGUAGES CXX)
include(cmake/ZeBuild.cmake)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
set(DIRS platform foundation rules model resources om gui import)
foreach(dir IN LISTS DIRS)
  add_subdirectory(${dir})
endforeach()
ze_finish_message_catalogues()
""",
    "platform/CMakeLists.txt": "foreach(d ole cvn73 console qtui)\n  add_subdirectory(${d})\nendforeach()\n",
    "platform/ole/CMakeLists.txt": "ze_add_library(zeole SOURCES src/zeole_v.cpp)\n",
    "platform/ole/include/zeole_v.h": "#pragma once\nint zeole_v();\n",
    "platform/ole/src/zeole_v.cpp": '#include "zeole_v.h"\nint zeole_v() { return 1; }\n',
    "platform/cvn73/CMakeLists.txt": "ze_add_library(cvn73 SOURCES src/cvn_call.cpp)\n",
    "platform/cvn73/include/cvn_call.h": "#pragma once\nint cvn_call();\n",
    "platform/cvn73/src/cvn_call.cpp": '#include "cvn_call.h"\nint cvn_call() { return 1; }\n',
    "platform/console/CMakeLists.txt": "ze_add_library(zeconsole SOURCES src/zeconsole_c.cpp LINKS zeole)\n",
    "platform/console/include/zeconsole_c.h": "#pragma once\nint zeconsole_c();\n",
    "platform/console/src/zeconsole_c.cpp": '#include "zeconsole_c.h"\n#include "zeole_v.h"\n'
                                            "int zeconsole_c() { return zeole_v(); }\n",
    "platform/qtui/CMakeLists.txt": "ze_add_library(zeqtui SOURCES src/zeqtui_w.cpp LINKS zeole Qt6::Widgets)\n",
    "platform/qtui/include/zeqtui_w.h": "#pragma once\nint zeqtui_w();\n",
    "platform/qtui/src/zeqtui_w.cpp": '#include "zeqtui_w.h"\n#include <QWidget>\nint zeqtui_w() { return 1; }\n',
    "foundation/CMakeLists.txt": """\
ze_add_library(zeut SOURCES src/zeut_s.cpp PRIVATE_LINKS cvn73)
ze_add_gtest(zeut_tests SOURCES tests/zeut_test.cpp LINKS zeut)
""",
    "foundation/include/zeut_s.h": "#pragma once\nint zeut_s();\n",
    "foundation/src/zeut_s.cpp": '#include "zeut_s.h"\n#include "cvn_call.h"\nint zeut_s() { return cvn_call(); }\n',
    "foundation/tests/shared/ze_helper.h": "#pragma once\n",
    "foundation/tests/zeut_test.cpp": '#include <gtest/gtest.h>\n#include "ze_helper.h"\n#include "zeut_s.h"\n'
                                      "TEST(S, S) { EXPECT_EQ(zeut_s(), 1); }\n",
    "rules/CMakeLists.txt": "ze_add_library(zekb SOURCES src/zekb_e.cpp LINKS zeut)\n",
    "rules/include/zekb_e.h": "#pragma once\nint zekb_e();\n",
    "rules/src/zekb_e.cpp": '#include "zekb_e.h"\n#include "zeut_s.h"\nint zekb_e() { return zeut_s(); }\n',
    "model/CMakeLists.txt": """\
ze_add_library(zeobj LINKS zeut zekb)
foreach(part IN ITEMS core session)
  ze_library_part(zeobj FOLDER ${part})
endforeach()
""",
    "model/core/include/zeob_base.h": "#pragma once\nint zeob_base();\n",
    "model/core/src/zeob_priv.h": "#pragma once\n",
    "model/core/src/zeob_base.cpp": '#include "zeob_base.h"\n#include "zeob_priv.h"\n#include "zekb_e.h"\n'
                                    "int zeob_base() { return zekb_e(); }\n",
    "model/session/include/zeob_database.h": "#pragma once\nint zeob_database();\n",
    "model/session/src/zeob_database.cpp": '#include "zeob_database.h"\n#include "zeob_base.h"\n'
                                           "int zeob_database() { return zeob_base(); }\n",
    "om/CMakeLists.txt": """\
add_library(dpk SHARED src/om_c.cpp)
target_include_directories(dpk PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src/include)
target_link_libraries(dpk PUBLIC cvn73 PRIVATE zeconsole)
ze_add_gtest(dpk_tests NO_TUNING_HELPERS SOURCES src/tests/om_test.cpp LINKS dpk)
""",
    "om/src/include/om_c.h": "#pragma once\nint om_c();\n",
    "om/src/om_c.cpp": '#include "om_c.h"\n#include "cvn_call.h"\n#include "zeconsole_c.h"\n'
                       "int om_c() { return cvn_call() + zeconsole_c(); }\n",
    "om/src/tests/om_test.cpp": '#include <gtest/gtest.h>\n#include "om_c.h"\nTEST(O, O) { EXPECT_EQ(om_c(), 2); }\n',
    "resources/CMakeLists.txt": "ze_add_library(zeres SOURCES src/zeres_r.cpp LINKS zeut zeqtui)\n",
    "resources/include/zeres_r.h": "#pragma once\nint zeres_r();\n",
    "resources/src/zeres_r.cpp": '#include "zeres_r.h"\n#include "zeut_s.h"\n#include "zeqtui_w.h"\n'
                                 "int zeres_r() { return zeut_s() + zeqtui_w(); }\n",
    "import/CMakeLists.txt": "ze_add_library(gant SOURCES src/gant_i.cpp LINKS cvn73 zeqtui)\n",
    "import/include/gant_i.h": "#pragma once\nint gant_i();\n",
    "import/src/gant_i.cpp": '#include "gant_i.h"\n#include "cvn_call.h"\n#include "zeqtui_w.h"\n'
                             "#include <QWidget>\nint gant_i() { return cvn_call() + zeqtui_w(); }\n",
    "gui/CMakeLists.txt": "add_subdirectory(dpkocx)\nadd_subdirectory(shell)\nadd_subdirectory(pages)\n",
    # DPK's control module: one library of a Qt-free folder (tables) and
    # the controls on the dialog layer that use it.
    "gui/dpkocx/CMakeLists.txt": "ze_add_library(dpkocx SOURCES src/dpkocx_t.cpp LINKS dpk zeqtui)\n"
                                 "ze_library_part(dpkocx FOLDER tables)\n",
    "gui/dpkocx/include/dpkocx_t.h": "#pragma once\nint dpkocx_t();\n",
    "gui/dpkocx/src/dpkocx_t.cpp": '#include "dpkocx_t.h"\n#include "dpk_table.h"\n#include "om_c.h"\n'
                                   '#include "zeqtui_w.h"\n'
                                   "#include <QWidget>\nint dpkocx_t() { return dpk_table() + zeqtui_w(); }\n",
    "gui/dpkocx/tables/include/dpk_table.h": "#pragma once\nint dpk_table();\n",
    "gui/dpkocx/tables/src/dpk_table.cpp": '#include "dpk_table.h"\n#include "om_c.h"\n'
                                           "int dpk_table() { return om_c(); }\n",
    # The shell: its Qt-free logic in a library of its own, the program
    # with the windows on it.
    "gui/shell/CMakeLists.txt": "ze_add_library(zeshell LINKS zeobj)\n"
                                "ze_library_part(zeshell FOLDER logic)\n"
                                "ze_add_program(zeui SOURCES src/zeui_app.cpp LINKS zeshell zeqtui)\n",
    "gui/shell/logic/include/zesh_logic.h": "#pragma once\nint zesh_logic();\n",
    "gui/shell/logic/src/zesh_logic.cpp": '#include "zesh_logic.h"\n#include "zeob_database.h"\n'
                                          "int zesh_logic() { return zeob_database(); }\n",
    "gui/shell/src/zeui_app.cpp": '#include "zeob_database.h"\n#include "zesh_logic.h"\n#include "zeqtui_w.h"\n'
                                  "int main() { return zeob_database() + zesh_logic() + zeqtui_w(); }\n",
    # The pages: logic and windows in one library (the logic folder is
    # Qt-free by its name, without a line in the table).
    "gui/pages/CMakeLists.txt": "ze_add_library(zepages SOURCES src/zepg_view.cpp LINKS zeshell zeqtui)\n"
                                "ze_library_part(zepages FOLDER logic)\n",
    "gui/pages/logic/include/zepg_logic.h": "#pragma once\nint zepg_logic();\n",
    "gui/pages/logic/src/zepg_logic.cpp": '#include "zepg_logic.h"\n#include "zesh_logic.h"\n'
                                          "int zepg_logic() { return zesh_logic(); }\n",
    "gui/pages/src/zepg_view.cpp": '#include "zepg_logic.h"\n#include "zeqtui_w.h"\n#include <QWidget>\n'
                                   "int zepg_view() { return zepg_logic() + zeqtui_w(); }\n",
}

MAY_USE = {
    "om": "om may use only platform/basis35, platform/cmdline, platform/console, platform/cvn73, platform/ole, platform/registry",
    "platform/cvn73": "platform/cvn73 may use only platform/basis35, platform/cmdline, platform/ole, platform/registry",
    "foundation": "foundation may use only platform/basis35, platform/cmdline, platform/cvn73, platform/ole, platform/registry",
    "model/core": "model/core may use only foundation, platform/basis35, platform/cmdline, platform/cvn73, platform/ole, "
                  "platform/registry, rules",
    "model/session": "model/session may use only foundation, model/core, platform/basis35, platform/cmdline, platform/cvn73, "
                     "platform/ole, platform/registry, rules",
    "resources": "resources may use only Qt, foundation, platform/basis35, platform/cmdline, platform/cvn73, platform/ole, "
                 "platform/qtui, platform/registry",
    "gui/dpkocx": "gui/dpkocx may use only Qt, gui/dpkocx/commands, gui/dpkocx/generators, gui/dpkocx/interp, "
                  "gui/dpkocx/reports, gui/dpkocx/tables, om, platform/basis35, platform/catlib, platform/catmgr, "
                  "platform/cmdline, platform/console, platform/cvn73, platform/ole, platform/pickdir, platform/qtui, "
                  "platform/registry, platform/scriba",
    "gui/dpkocx/tables": "gui/dpkocx/tables may use only gui/dpkocx/commands, gui/dpkocx/generators, "
                         "gui/dpkocx/interp, gui/dpkocx/reports, gui/dpkocx/tables, om, platform/basis35, "
                         "platform/catlib, platform/catmgr, platform/cmdline, platform/console, platform/cvn73, "
                         "platform/ole, platform/registry, platform/scriba",
    "gui/shell/logic": "gui/shell/logic may use only foundation, model/core, model/schema, model/session, "
                       "model/statement, model/storage, model/workload, platform/basis35, platform/cmdline, "
                       "platform/cvn73, platform/ole, platform/registry, resources, rules",
    "gui/pages/logic": "gui/pages/logic may use only foundation, gui/shell, gui/shell/logic, gui/shell/view, "
                       "model/core, model/schema, model/session, "
                       "model/statement, model/storage, model/tools, model/workload, platform/basis35, "
                       "platform/cmdline, platform/console, platform/cvn73, platform/ole, platform/registry, "
                       "resources, rules",
    "model/statement": "model/statement may use only foundation, model/core, model/session, platform/basis35, "
                       "platform/cmdline, platform/cvn73, platform/ole, platform/registry, rules",
    "gui/shell": "gui/shell may use only Qt, foundation, model/core, model/schema, model/session, "
                 "model/statement, model/storage, model/workload, platform/basis35, platform/cmdline, "
                 "platform/console, platform/cvn73, "
                 "platform/ole, platform/qtui, platform/registry, resources, rules",
}


# The control module's Qt-free folders besides tables/, which the base tree
# does not hold.
DPKOCX_OTHER_LOGIC = ("interp", "reports", "commands", "generators")


def add_line(path, text, after=None):
    """An edit: adds a line to a file (at the end, or after the first line containing `after`)."""
    def edit(files):
        lines = files.get(path, "").splitlines(keepends=True)
        at = len(lines) if after is None else next(i for i, l in enumerate(lines) if after in l) + 1
        lines.insert(at, text + "\n")
        files[path] = "".join(lines)
    return edit


def replace(path, old, new):
    def edit(files):
        assert old in files[path], (path, old)
        files[path] = files[path].replace(old, new)
    return edit


def new_file(path, text):
    def edit(files):
        files[path] = text
    return edit


def at(path, marker, message):
    """An expected line: `message` at the line of `path` holding `marker`."""
    return (path, marker, message)


# The tree compiled in unity batches, as the suite is: every library of two
# sources or more compiles batch files of the build folder that include its
# sources (the shell's logic gets a second source to make one).
UNITY = [
    replace("CMakeLists.txt", "ze_finish_message_catalogues()", "ze_finish_message_catalogues()\nze_finish_unity_batches()"),
    replace("gui/shell/CMakeLists.txt", "ze_add_library(zeshell LINKS zeobj)",
            "ze_add_library(zeshell SOURCES logic/src/zesh_more.cpp LINKS zeobj)"),
    new_file("gui/shell/logic/src/zesh_more.cpp", '#include "zesh_logic.h"\nint zesh_more() { return zesh_logic(); }\n'),
]

# name -> (edits, expected lines); no expected line: the tree passes.
CASES = {
    # The dialog layer used from gui/shell, gui/dpkocx, import and resources.
    "the tree in the suite's shape passes": ([], []),
    "om including a foundation header through an include path added in CMake": (
        [add_line("om/CMakeLists.txt", "target_include_directories(dpk PRIVATE ${CMAKE_SOURCE_DIR}/foundation/include)"),
         add_line("om/src/om_c.cpp", '#include "zeut_s.h"', after='"om_c.h"')],
        [at("om/CMakeLists.txt", "target_include_directories(dpk PRIVATE",
            "dpk (om) has the include path foundation/include of foundation: " + MAY_USE["om"]),
         at("om/src/om_c.cpp", '"zeut_s.h"',
            "om includes foundation/include/zeut_s.h of foundation: " + MAY_USE["om"])]),
    "cvn73 including a console header": (
        [add_line("platform/cvn73/src/cvn_call.cpp", '#include "../../console/include/zeconsole_c.h"')],
        [at("platform/cvn73/src/cvn_call.cpp", "zeconsole_c.h",
            "platform/cvn73 includes platform/console/include/zeconsole_c.h of platform/console: "
            + MAY_USE["platform/cvn73"])]),
    "an unknown folder using the model": (
        [replace("CMakeLists.txt", "gui import)", "gui import extra)"),
         new_file("extra/CMakeLists.txt", "ze_add_program(extra SOURCES main.cpp LINKS zeobj)\n"),
         new_file("extra/main.cpp", '#include "zeob_base.h"\nint main() { return zeob_base(); }\n')],
        [("extra/CMakeLists.txt", None,
          "extra is no part of the layering table (tools/check_layering): "
          "a folder gets its line in the table before it holds sources")]),
    "gui/dpkocx using the model": (
        [replace("gui/dpkocx/CMakeLists.txt", "LINKS dpk zeqtui", "LINKS dpk zeqtui zeobj"),
         add_line("gui/dpkocx/src/dpkocx_t.cpp", '#include "zeob_base.h"', after='"om_c.h"')],
        [at("gui/dpkocx/CMakeLists.txt", "ze_add_library(dpkocx",
            "dpkocx (gui/dpkocx, gui/dpkocx/tables) links zeobj (model/core, model/session): " + MAY_USE["gui/dpkocx"]),
         at("gui/dpkocx/src/dpkocx_t.cpp", '"zeob_base.h"',
            "gui/dpkocx includes model/core/include/zeob_base.h of model/core: " + MAY_USE["gui/dpkocx"])]),
    # The Qt-free parts refuse Qt and the dialog layer, also where their
    # library links them for the windows beside them.
    "Qt in gui/dpkocx/tables": (
        [add_line("gui/dpkocx/tables/src/dpk_table.cpp", "#include <QWidget>")],
        [at("gui/dpkocx/tables/src/dpk_table.cpp", "<QWidget>",
            "gui/dpkocx/tables includes the Qt header QWidget: " + MAY_USE["gui/dpkocx/tables"])]),
    "the dialog layer in gui/dpkocx/tables": (
        [add_line("gui/dpkocx/tables/src/dpk_table.cpp", '#include "zeqtui_w.h"', after='"om_c.h"')],
        [at("gui/dpkocx/tables/src/dpk_table.cpp", '"zeqtui_w.h"',
            "gui/dpkocx/tables includes platform/qtui/include/zeqtui_w.h of platform/qtui: "
            + MAY_USE["gui/dpkocx/tables"])]),
    "Qt in the shell's logic": (
        [add_line("gui/shell/logic/src/zesh_logic.cpp", "#include <QWidget>"),
         replace("gui/shell/CMakeLists.txt", "LINKS zeobj)", "LINKS zeobj Qt6::Widgets)")],
        [at("gui/shell/logic/src/zesh_logic.cpp", "<QWidget>",
            "gui/shell/logic includes the Qt header QWidget: " + MAY_USE["gui/shell/logic"]),
         at("gui/shell/CMakeLists.txt", "ze_add_library(zeshell",
            "zeshell (gui/shell/logic) links Qt (libQt6Widgets.so): " + MAY_USE["gui/shell/logic"])]),
    # The other Qt-free folders of the control module, each a part of the
    # library that links Qt for its windows.
    "Qt in each of the control module's other Qt-free folders": (
        [edit for folder in DPKOCX_OTHER_LOGIC for edit in (
            add_line("gui/dpkocx/CMakeLists.txt", f"ze_library_part(dpkocx FOLDER {folder})"),
            new_file(f"gui/dpkocx/{folder}/include/dpk_{folder}.h", f"#pragma once\nint dpk_{folder}();\n"),
            new_file(f"gui/dpkocx/{folder}/src/dpk_{folder}.cpp",
                     f'#include "dpk_{folder}.h"\n#include <QWidget>\nint dpk_{folder}() {{ return 0; }}\n'))],
        [at(f"gui/dpkocx/{folder}/src/dpk_{folder}.cpp", "<QWidget>",
            f"gui/dpkocx/{folder} includes the Qt header QWidget: "
            + MAY_USE["gui/dpkocx/tables"].replace("gui/dpkocx/tables may use", f"gui/dpkocx/{folder} may use", 1))
         for folder in DPKOCX_OTHER_LOGIC]),
    "the dialog layer and Qt in the pages' logic, which the table does not list": (
        [add_line("gui/pages/logic/src/zepg_logic.cpp", '#include "zeqtui_w.h"', after='"zesh_logic.h"'),
         add_line("gui/pages/logic/src/zepg_logic.cpp", "#include <QWidget>")],
        [at("gui/pages/logic/src/zepg_logic.cpp", '"zeqtui_w.h"',
            "gui/pages/logic includes platform/qtui/include/zeqtui_w.h of platform/qtui: "
            + MAY_USE["gui/pages/logic"]),
         at("gui/pages/logic/src/zepg_logic.cpp", "<QWidget>",
            "gui/pages/logic includes the Qt header QWidget: " + MAY_USE["gui/pages/logic"])]),
    "a logic part including its windows": (
        [new_file("gui/pages/include/zepg_view.h", "#pragma once\nint zepg_view();\n"),
         add_line("gui/pages/logic/src/zepg_logic.cpp", '#include "../../include/zepg_view.h"')],
        [at("gui/pages/logic/src/zepg_logic.cpp", "zepg_view.h",
            "gui/pages/logic includes gui/pages/include/zepg_view.h of gui/pages: " + MAY_USE["gui/pages/logic"])]),
    "a dpkocx header elsewhere in gui": (
        [add_line("gui/shell/src/zeui_app.cpp", '#include "../../dpkocx/include/dpkocx_t.h"')],
        [at("gui/shell/src/zeui_app.cpp", "dpkocx_t.h",
            "gui/shell includes gui/dpkocx/include/dpkocx_t.h of gui/dpkocx: " + MAY_USE["gui/shell"])]),
    "the foundation linking the model through a variable": (
        [add_line("foundation/CMakeLists.txt", "set(more zeobj)"),
         add_line("foundation/CMakeLists.txt", "target_link_libraries(zeut_tests PRIVATE ${more})")],
        [at("foundation/CMakeLists.txt", "target_link_libraries(zeut_tests",
            "zeut_tests (foundation) links zeobj (model/core, model/session): " + MAY_USE["foundation"])]),
    "the foundation seeing rules through CMAKE_CURRENT_SOURCE_DIR/..": (
        [add_line("foundation/CMakeLists.txt",
                  "target_include_directories(zeut PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../rules/include)"),
         add_line("foundation/src/zeut_s.cpp", '#include "zekb_e.h"', after='"zeut_s.h"')],
        [at("foundation/CMakeLists.txt", "target_include_directories(zeut",
            "zeut (foundation) has the include path rules/include of rules: " + MAY_USE["foundation"]),
         at("foundation/src/zeut_s.cpp", '"zekb_e.h"',
            "foundation includes rules/include/zekb_e.h of rules: " + MAY_USE["foundation"])]),
    "a model/core source including a session header": (
        [add_line("model/core/src/zeob_base.cpp", '#include "zeob_database.h"', after='"zeob_base.h"')],
        [at("model/core/src/zeob_base.cpp", '"zeob_database.h"',
            "model/core includes model/session/include/zeob_database.h of model/session: " + MAY_USE["model/core"])]),
    # The statement model lies below the workload, which uses it.
    "the statement model including a workload header": (
        [replace("model/CMakeLists.txt", "IN ITEMS core session)", "IN ITEMS core session statement workload)"),
         new_file("model/statement/include/zesm_sql.h", "#pragma once\nint zesm_sql();\n"),
         new_file("model/statement/src/zesm_sql.cpp",
                  '#include "zesm_sql.h"\n#include "zewk_request.h"\nint zesm_sql() { return 1; }\n'),
         new_file("model/workload/include/zewk_request.h", "#pragma once\nint zewk_request();\n"),
         new_file("model/workload/src/zewk_request.cpp",
                  '#include "zewk_request.h"\n#include "zesm_sql.h"\nint zewk_request() { return zesm_sql(); }\n')],
        [at("model/statement/src/zesm_sql.cpp", '"zewk_request.h"',
            "model/statement includes model/workload/include/zewk_request.h of model/workload: "
            + MAY_USE["model/statement"])]),
    "a model/session source including a private header of model/core": (
        [add_line("model/session/src/zeob_database.cpp", '#include "../../core/src/zeob_priv.h"')],
        [at("model/session/src/zeob_database.cpp", "zeob_priv.h",
            "model/session includes model/core/src/zeob_priv.h, a private (src/) header of model/core: "
            "only model/core includes the headers of its src/ folders")]),
    "Qt in the model": (
        [replace("model/CMakeLists.txt", "LINKS zeut zekb)", "LINKS zeut zekb Qt6::Widgets)"),
         add_line("model/core/src/zeob_base.cpp", "#include <QWidget>")],
        [at("model/CMakeLists.txt", "ze_add_library(zeobj",
            "zeobj (model/core, model/session) links Qt (libQt6Widgets.so): " + MAY_USE["model/core"]),
         at("model/core/src/zeob_base.cpp", "<QWidget>",
            "model/core includes the Qt header QWidget: " + MAY_USE["model/core"])]),
    "the dialog layer in om": (
        [replace("om/CMakeLists.txt", "PRIVATE zeconsole)", "PRIVATE zeconsole zeqtui)"),
         add_line("om/src/om_c.cpp", '#include "zeqtui_w.h"', after='"om_c.h"')],
        [at("om/CMakeLists.txt", "target_link_libraries(dpk",
            "dpk (om) links zeqtui (platform/qtui): " + MAY_USE["om"]),
         at("om/src/om_c.cpp", '"zeqtui_w.h"',
            "om includes platform/qtui/include/zeqtui_w.h of platform/qtui: " + MAY_USE["om"])]),
    "the dialog layer in the model": (
        [replace("model/CMakeLists.txt", "LINKS zeut zekb)", "LINKS zeut zekb zeqtui)"),
         add_line("model/session/src/zeob_database.cpp", '#include "zeqtui_w.h"', after='"zeob_base.h"')],
        [at("model/CMakeLists.txt", "ze_add_library(zeobj",
            "zeobj (model/core, model/session) links zeqtui (platform/qtui): " + MAY_USE["model/core"]),
         at("model/session/src/zeob_database.cpp", '"zeqtui_w.h"',
            "model/session includes platform/qtui/include/zeqtui_w.h of platform/qtui: "
            + MAY_USE["model/session"])]),
    "resources using the model": (
        [replace("resources/CMakeLists.txt", "LINKS zeut zeqtui)", "LINKS zeut zeqtui zeobj)"),
         add_line("resources/src/zeres_r.cpp", '#include "zeob_base.h"', after='"zeut_s.h"')],
        [at("resources/CMakeLists.txt", "ze_add_library(zeres",
            "zeres (resources) links zeobj (model/core, model/session): " + MAY_USE["resources"]),
         at("resources/src/zeres_r.cpp", '"zeob_base.h"',
            "resources includes model/core/include/zeob_base.h of model/core: " + MAY_USE["resources"])]),
    "om's tests given the tuning tool's test helpers": (
        [add_line("om/CMakeLists.txt",
                  "target_include_directories(dpk_tests PRIVATE ${CMAKE_SOURCE_DIR}/foundation/tests/shared)")],
        [at("om/CMakeLists.txt", "target_include_directories(dpk_tests",
            "dpk_tests (om) has the include path foundation/tests/shared of foundation: " + MAY_USE["om"])]),
    # ze_add_gtest leaves the helpers out below om/, platform/, import/ and
    # gui/dpkocx/ even when the test does not ask.
    "om's tests without NO_TUNING_HELPERS pass": (
        [replace("om/CMakeLists.txt", "dpk_tests NO_TUNING_HELPERS", "dpk_tests")], []),
    # A second build folder in the tree while CMake is still configuring it
    # (no cache yet): its compiler checks' sources are no part of the tree.
    "a build folder being configured beside the sources": (
        [new_file("build-asan/.cmake/api/v1/query/client-tunivar/codemodel-v2", ""),
         new_file("build-asan/CMakeFiles/3.25.1/CompilerIdC/CMakeCCompilerId.c", "int main() { return 0; }\n"),
         new_file("build-other/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp", "int main() { return 0; }\n")],
        []),
    # In unity batches a source is compiled through a batch file of the build
    # folder: it is checked with that file's include paths, and an include
    # its paths do not find is looked up on every include path of the build.
    "the tree in unity batches passes": (UNITY, []),
    "Qt in the shell's logic, in unity batches": (
        UNITY + [add_line("gui/shell/logic/src/zesh_logic.cpp", "#include <QWidget>")],
        [at("gui/shell/logic/src/zesh_logic.cpp", "<QWidget>",
            "gui/shell/logic includes the Qt header QWidget: " + MAY_USE["gui/shell/logic"])]),
    "Qt in gui/dpkocx/tables, in unity batches": (
        UNITY + [add_line("gui/dpkocx/tables/src/dpk_table.cpp", "#include <QWidget>")],
        [at("gui/dpkocx/tables/src/dpk_table.cpp", "<QWidget>",
            "gui/dpkocx/tables includes the Qt header QWidget: " + MAY_USE["gui/dpkocx/tables"])]),
    "a GUI header in the model, in unity batches": (
        UNITY + [add_line("model/session/src/zeob_database.cpp", '#include "zesh_logic.h"', after='"zeob_base.h"')],
        [at("model/session/src/zeob_database.cpp", '"zesh_logic.h"',
            "model/session includes gui/shell/logic/include/zesh_logic.h of gui/shell/logic: "
            + MAY_USE["model/session"])]),
    "an unknown platform folder": (
        [new_file("platform/newpart/src/newpart.cpp", "int newpart() { return 0; }\n")],
        [("platform/newpart/src/newpart.cpp", None,
          "platform/newpart is no part of the layering table (tools/check_layering): "
          "a folder gets its line in the table before it holds sources")]),
}


class ScratchTree:
    """One source tree and build folder, rewritten and configured per case."""

    def __init__(self, work):
        self.work = work
        self.source = os.path.join(work, "tree")
        self.build = os.path.join(work, "build")

    def write(self, files):
        if os.path.isdir(self.source):
            shutil.rmtree(self.source)
        shutil.copytree(os.path.join(SUITE, "cmake"), os.path.join(self.source, "cmake"))
        for path, text in files.items():
            full = os.path.join(self.source, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)

    def configure(self):
        # The codemodel query before the first run, as ./setup writes it.
        query = os.path.join(self.build, ".cmake", "api", "v1", "query", "client-tunivar")
        os.makedirs(query, exist_ok=True)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        run = subprocess.run(["cmake", "-S", self.source, "-B", self.build, "-G", "Ninja"],
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("the scratch tree does not configure:\n" + run.stdout + run.stderr)

    def check(self):
        run = subprocess.run([sys.executable, CHECK, self.build], capture_output=True, text=True)
        return run.returncode, [l for l in run.stdout.splitlines() if l and not l.startswith("check_layering:")]


def line_of(text, marker):
    for n, line in enumerate(text.splitlines(), 1):
        if marker in line:
            return n
    raise AssertionError(f"no line holds {marker!r}")


class CheckLayeringTest(unittest.TestCase):
    work = None
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.tmp = None
        if cls.work is None:
            cls.tmp = tempfile.TemporaryDirectory(prefix="check_layering_")
            cls.work = cls.tmp.name
        elif os.path.isdir(cls.work):
            shutil.rmtree(cls.work)
        cls.tree = ScratchTree(cls.work)

    @classmethod
    def tearDownClass(cls):
        if cls.tmp:
            cls.tmp.cleanup()

    def test_cases(self):
        for name, (edits, expected) in CASES.items():
            with self.subTest(case=name):
                files = dict(BASE)
                for edit in edits:
                    edit(files)
                self.tree.write(files)
                self.tree.configure()
                status, lines = self.tree.check()
                wanted = []
                for path, marker, message in expected:
                    where = f"{path}:{line_of(files[path], marker)}" if marker else path
                    wanted.append(f"{where}: {message}")
                self.assertEqual(sorted(lines), sorted(wanted))
                self.assertEqual(status, 1 if expected else 0)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", help="folder for the scratch tree and its build (emptied first)")
    args, rest = parser.parse_known_args()
    CheckLayeringTest.work = args.work
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
