// ZEOB_DatabaseParser: the parser engine loaded with the grammar of the
// database definition file and its lexical settings (keywords in any case,
// "--" comments, both quotes for texts, no escapes, prompt "db> ").
#pragma once

#include "zepr_parser.h"

class ZEOB_DatabaseParser : public ZEPR_Parser {
public:
    explicit ZEOB_DatabaseParser(zepr_src_enum source);
    ~ZEOB_DatabaseParser() override = default;
};
