// Helpers shared by the definition files of the tuning session's objects
// (tuning session, database, instance, environment): quoting of texts, the
// start of a file and the database options two statements write, the parser
// engine's lexical settings, the message that names the line of a statement
// that was not read, and the seam through which the user-rule subsystem
// writes and reads the user-rule file (".kr") that a definition file names,
// and the resolution of that name inside the definition file's directory.
#pragma once

#include <string>
#include <vector>

#include "zeex_exception.h"
#include "zeex_signal.h"
#include "zess_msgids.h"
#include "zepr_parser.h"
#include "zepr_tree.h"
#include "zest_string.h"

// text between single quotes, each embedded single quote doubled (the
// scanner reads a doubled quote as one), control characters made visible
// (zest_visible) so the literal stays on its line.
std::string zess_quote(const ZEST_String& text);

class ZEOB_Database;
class ZEWR_Report_writer;

// Starts a definition file on writer: the standard header as "--" comments
// (message title, the session and, when database is not null, the
// database), then opens it and writes two blank lines.
void zess_begin_file(ZEWR_Report_writer& writer, long title, const ZEST_String& session,
                     const ZEST_String* database = nullptr);

// The options of db's model that are set, as "<KEY> IS <value>" texts in
// the order MODEL_TYPE, MODEL_VERSION (quoted), TOTAL_DATAFILES.
std::vector<std::string> zess_model_options(const ZEOB_Database& db);
// The options PQO_INSTALLED, RGS_INSTALLED, DISTRIBUTED_INSTALLED and
// PROCEDURAL_INSTALLED of db that are set, as "<KEY> IS <value>" texts:
// TRUE and FALSE as keywords, any other value quoted so that it reads back.
std::vector<std::string> zess_installed_options(const ZEOB_Database& db);

// The complete name of a definition file: file completed from the setting
// default_kwf (writing: the file need not exist; reading: a missing file is
// 7029). default_kwf, when given, receives the setting's value.
ZEST_String zess_file_name(const ZEST_String& file, long writing, ZEST_String* default_kwf = nullptr);

// The input of a definition file's parser: completes file as
// zess_file_name does for reading (a missing file is 7029), makes it the
// parser's input file with default_kwf as the default for the files it
// names, and returns the complete name.
ZEST_String zess_input_file(ZEPR_Parser& parser, const ZEST_String& file);

// Keywords in any case, "--" comments to the end of the line, both quote
// characters delimit texts, a backslash is an ordinary character, the
// prompts (first and continuation line), goal "goal".
void zess_setup_parser(ZEPR_Parser& parser, const char* prompt);

// Runs f; a failure of the repository object classes (a text too long, a
// value out of range, a duplicate) gets message 11006 with the line of the
// statement's node after its own message and is passed on.
template <class F>
void zess_at_line(const zepr_tree* node, F f)
{
    try {
        f();
    } catch (const ZEPR_End_of_file&) {
        throw;
    } catch (const ZEEX_Exception&) {
        zemm_signal(ZESS_MSG_STATEMENT_LINE, static_cast<long>(node->line));
        throw;
    }
}

// The user-rule file of a definition file: the writer gets the file name
// and the owners whose rules go into it (the exported object first); the
// reader runs a named user-rule file for the object being filled (its
// lookups are bound to that object's tuning session; with owner 0 only base
// rules can be made). The object model installs the user rules' export
// script and import as both when the library is loaded
// (zess_rule_files.cpp); a null writer or reader writes or reads no
// user-rule file. Both run inside the caller's transaction, so a failing
// rule import undoes the definition file's import with it.
using zess_rules_writer_t = void (*)(const ZEST_String& file, const std::vector<long>& owners);
using zess_rules_reader_t = void (*)(const ZEST_String& file, long owner);
void zess_install_rule_files(zess_rules_writer_t writer, zess_rules_reader_t reader);
void zess_export_rules(const ZEST_String& file, const std::vector<long>& owners);
void zess_import_rules(const ZEST_String& file, long owner = 0);

// The statement UDR FILE IS '<name>' of an export whose user rules go to
// rules_file beside the definition file: the file is named by its file name
// alone, as zess_rule_file_in finds it.
std::string zess_udr_statement(const ZEST_String& rules_file);

// The user-rule file that a definition file names (UDR FILE IS ...), found
// only inside the definition file's own directory: definition is the
// definition file's complete name, named the text of the statement, which
// must be a relative path without a ".." part whose file, links followed,
// lies in that directory or below it. Returns the rule file's complete
// name. Otherwise message 11029 (named and the definition file) and
// ZEEX_Error 11029. Every import that runs the rule file a definition file
// names calls this before zess_import_rules.
ZEST_String zess_rule_file_in(const ZEST_String& definition, const ZEST_String& named);
// The user rules' own writer and reader (what the library installs).
void zess_write_rule_file(const ZEST_String& file, const std::vector<long>& owners);
void zess_read_rule_file(const ZEST_String& file, long owner);
