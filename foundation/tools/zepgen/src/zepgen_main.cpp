// zepgen: the grammar table generator run by the build. It reads one grammar
// text and writes <symbol>.cpp and <symbol>.h defining the constant
// zepr_grammar descriptor <symbol>, optionally a readable report.
//
//   zepgen GRAMMAR [--symbol NAME --out-dir DIR] [--report FILE]
//                  [--werror] [--verbose] [--stats]
//
// Exit status: 0 done, 1 errors in the grammar (or warnings with --werror)
// or a file that cannot be read or written, 2 bad command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "zecl_command_line.h"
#include "zepgen_emit.h"
#include "zepgen_grammar.h"
#include "zepgen_tables.h"

namespace {

// Writes to a temporary name beside the target and then renames it, so the target keeps its old
// content until the new text has been written in full. Failures are reported here, and callers
// only need to pass on the failed status.
bool Write_file(const std::string& path, const std::string& text)
{
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename. The explicit flush makes buffered
        // write errors, such as a full disk, show up while they can still be reported.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f || !(f << text) || !f.flush()) {
            std::cerr << "zepgen: cannot write " << tmp << "\n";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << "zepgen: cannot replace " << path << "\n";
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// A path without a slash is returned whole; otherwise the part after the last slash is used, so
// "a/b/c.txt" gives "c.txt".
std::string Base_name(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string grammar_path, symbol, out_dir = ".", report_path;
    bool werror = false, verbose = false, stats = false;
    zecl::CommandLine line("zepgen", "The parser table generator: reads a grammar and writes its tables.",
                           {"ZEPGEN-1", 2});
    line.Positional("GRAMMAR", &grammar_path, "the grammar file")
        .Option("--symbol", &symbol, "name of the zepr_grammar constant; writes DIR/NAME.cpp and DIR/NAME.h", "NAME")
        .Option("--out-dir", &out_dir, "where the two files go (default: the current directory)", "DIR")
        .Option("--report", &report_path, "writes the symbols, FIRST/FOLLOW sets, productions and conflicts", "FILE")
        .Flag("--werror", &werror, "treats warnings (unexpected conflicts among them) as errors")
        .Flag("--verbose", &verbose, "also prints notes (expected conflicts, conflicts of the augmented FOLLOW)")
        .Flag("--stats", &stats, "prints the counts of the generated tables");
    if (const auto status = line.Parse(argc, argv))
        return *status;
    // The name becomes both a C++ object and part of two file names, so it is checked before any
    // work is done. An empty name is allowed and means that no tables are written.
    if (!symbol.empty() && !zepgen::Is_identifier(symbol)) {
        std::cerr << "zepgen: --symbol " << symbol << " is not a C++ identifier\n";
        return 2;
    }

    // Binary mode hands the bytes over unchanged; the lexer skips carriage returns itself.
    std::ifstream in(grammar_path, std::ios::binary);
    if (!in) {
        std::cerr << "zepgen: cannot read " << grammar_path << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    zepgen::Diagnostics diags(grammar_path);
    zepgen::Grammar grammar = zepgen::Read_grammar(text.str(), diags);
    zepgen::Tables tables;
    // Tables are built only from a grammar without errors. Build_tables receives the same diags,
    // which is why the messages are printed and counted after it.
    if (diags.Count(zepgen::Diagnostic::Error) == 0)
        tables = zepgen::Build_tables(grammar, diags);
    for (const zepgen::Diagnostic& d : diags.All())
        if (d.kind != zepgen::Diagnostic::Note || verbose)
            std::cerr << diags.Format(d) << "\n";
    int errors = diags.Count(zepgen::Diagnostic::Error);
    int warnings = diags.Count(zepgen::Diagnostic::Warning);
    // Returning before the first write leaves the output files of an earlier run as they were.
    if (errors > 0 || (werror && warnings > 0)) {
        std::cerr << "zepgen: " << grammar_path << ": " << errors << " error(s), " << warnings
                  << " warning(s); no tables written\n";
        return 1;
    }

    std::string grammar_name = Base_name(grammar_path);
    if (stats) {
        int conflicts = 0;
        for (const zepgen::Conflict& c : tables.conflicts)
            conflicts += c.real;
        std::cout << grammar_name << ": " << tables.NT << " terminals, " << tables.NSY - tables.NT << " nonterminals, "
                  << tables.Nprod << " productions, " << tables.Rhs.size() << " Rhs, " << tables.Init.size()
                  << " runs, " << tables.Prod_num.size() << " Prod_num, " << tables.Terminal_heads.size()
                  << " terminal heads, " << conflicts << " conflicts resolved\n";
    }
    // The report does not depend on --symbol, so a grammar can be examined without generating
    // code. It is written first, and a failure here means no tables are written.
    if (!report_path.empty() && !Write_file(report_path, zepgen::Emit_report(tables, grammar_name)))
        return 1;
    if (!symbol.empty()) {
        // With "--symbol foo --out-dir gen" the files are gen/foo.h and gen/foo.cpp. The source is
        // given the bare name "foo.h" for its include, so the pair can be moved together. If the
        // header fails, the source is not attempted.
        std::string base = out_dir + "/" + symbol;
        if (!Write_file(base + ".h", zepgen::Emit_header(tables, symbol, grammar_name)) ||
            !Write_file(base + ".cpp", zepgen::Emit_source(tables, symbol, symbol + ".h", grammar_name)))
            return 1;
    }
    return 0;
}
