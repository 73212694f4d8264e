// ZEOB_TunesessionParser and ZEOB_InstanceParser: the parser engine loaded
// with the grammars of the tuning-session and the instance definition files
// and their lexical settings (keywords in any case, "--" comments, both
// quotes for texts, a doubled quote for one, no escapes; prompts "Tune> "
// and "Instance> ").
#pragma once

#include "zepr_parser.h"

class ZEOB_TunesessionParser : public ZEPR_Parser {
public:
    explicit ZEOB_TunesessionParser(zepr_src_enum source);
    ~ZEOB_TunesessionParser() override = default;
};

class ZEOB_InstanceParser : public ZEPR_Parser {
public:
    explicit ZEOB_InstanceParser(zepr_src_enum source);
    ~ZEOB_InstanceParser() override = default;
};
